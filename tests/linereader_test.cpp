// The line reader over blocks of every small size, so that lines straddle
// block boundaries at every offset and many lines are longer than a block.
// What counts is that each wanted line converts exactly as the whole line
// would, and that no unwanted line is handed out.
#include "linereader.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "plainreader.h"
#include "readcheck.h"

namespace {

using namespace std::string_literals;  // "..."s keeps a NUL inside a literal

using aimtrimplain::conversion;

const std::string PADDING(150, ' ');

const std::string CONTENT =
    "40 2026 352 3 20.5 SRC 120 35 180 20 2.3 1.7 TRACK 10.0 -5.0\n"
    "41 2026 352 3 20.5 SRC 120 35 180 20 2.3 1.7 TRACK 1 1\n"
    "\n"
    "# a comment line\n"
    // Blank-only lines of every kind of white space, and a blank one wider
    // than most blocks, right before a wanted line.
    "   \n \t\r\v\f \n\n\n" +
    PADDING + "\n" +
    "+0037 2026 352 3 20.5 SRC 120 35 180 20 2.3 1.7 TRACK 0.5 0.25 and trailing words\n" +
    PADDING + "37 2026 352 3 20.5 SRC 120 35 180 20 2.3 1.7 TRACK 7 8\n" +
    "000000000000000000000000000000000000000000000000000042 1 2 3 4 w 5 6 7 8 9 10 w 3 4\n"
    "42" +
    PADDING + "1 2 3 4 w 5 6 7 8 9 10 w 5 6\n" +
    "42 1 2 3 4 w 5 6 7 8 9 10 w 1.5e1 2\n"
    "-0 1 2 3 4 w 5 6 7 8 9 10 w 9 9\n"
    "42 1 2\0 3 4 w 5 6 7 8 9 10 w 9 9\n"s +
    "37\0 1 2 3 4 w 5 6 7 8 9 10 w 9 9\n"s + "99 1 2 3 4 w 5 6 7 8 9 10 w 9 9" + PADDING +
    "\n"
    "\t37 1 2 3 4 w 5 6 7 8 9 10 w 11 12\r\n"
    // Lines that share their first bytes with wanted numbers but are not
    // theirs, around lines that are: the two-byte filter must pass these
    // on to the full check and never drop a wanted one.
    "4012 1 2 3 4 w 5 6 7 8 9 10 w 9 9\n"
    "5 1 2 3 4 w 5 6 7 8 9 10 w 13 14\n"
    "50 1 2 3 4 w 5 6 7 8 9 10 w 9 9\n"
    "5\t1 2 3 4 w 5 6 7 8 9 10 w 15 16\n"
    "05 1 2 3 4 w 5 6 7 8 9 10 w 17 18\n"
    "3 1 2 3 4 w 5 6 7 8 9 10 w 9 9\n"
    "370 1 2 3 4 w 5 6 7 8 9 10 w 9 9\n"
    "42000000 1 2 3 4 w 5 6 7 8 9 10 w 9 9\n"
    // Numbers that "%d" wraps to 42 in 32 bits: far out of range, not 42.
    "4294967338 1 2 3 4 w 5 6 7 8 9 10 w 9 9\n"
    "-4294967254 1 2 3 4 w 5 6 7 8 9 10 w 9 9\n"
    "\n\n\n5\n"
    "37";

/// The scans the reader is checked with.
const std::vector<int> WANTED_SCANS = {0, 5, 37, 40, 42};

/// What the reader must hand out of CONTENT: each wanted line, converted
/// whole.
std::vector<conversion> expected() { return aimtrimplain::wantedrecords(CONTENT, WANTED_SCANS); }

/// Closes a descriptor when the test ends, however it ends.
struct openfd {
    explicit openfd(int descriptor) : fd(descriptor) {}
    ~openfd() {
        if (fd >= 0) close(fd);
    }
    openfd(const openfd&) = delete;
    openfd& operator=(const openfd&) = delete;
    const int fd;
};

// The two-byte filter passes over a line that ends at its first or second
// byte without a number: an empty line, whatever follows it, and a lone
// blank or sign. A lone digit is a number, passed on only when wanted.
// Every line that may begin a wanted number passes.
TEST(WantedScans, FilterPassesOverLinesThatEndAtOnce) {
    const struct {
        const char* start;
        bool nonewanted;  ///< passes with no scan wanted
        bool somewanted;  ///< passes with WANTED_SCANS
    } cases[] = {
        {"\n4", false, false}, {"\n\n", false, false}, {"\n ", false, false},
        {" \n", false, false}, {"\t\n", false, false}, {"\r\n", false, false},
        {"+\n", false, false}, {"-\n", false, false},  {"0\n", false, true},
        {"5\n", false, true},  {"7\n", false, false},  {"  ", true, true},
        {" 4", true, true},    {"\r4", true, true},    {"+4", true, true},
        {"-0", true, true},    {"04", true, true},     {"42", false, true},
        {"43", false, false},
    };
    static const aimtrim::wantedscans none;  // static: too large for a small test stack
    const aimtrim::wantedscans& some = aimtrimplain::wantedset(WANTED_SCANS);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.start)));
        EXPECT_EQ(none.maystart(c.start), c.nonewanted);
        EXPECT_EQ(some.maystart(c.start), c.somewanted);
    }
}

// A last line that runs to the end of the bytes searched may go on in the
// next block, so the search must return it for the reader to judge whole,
// whatever its first bytes; on either side of a 64-byte step.
TEST(LineSearch, ReturnsALastLineItCannotJudge) {
    const aimtrim::wantedscans& wanted = aimtrimplain::wantedset(WANTED_SCANS);
    for (const std::string last : {"4", "40", "  4", "-", "000", "3"}) {
        for (std::size_t padding = 0; padding < 140; ++padding) {
            const std::string bytes = "99 " + std::string(padding, 'x') + "\n" + last;
            SCOPED_TRACE("last line \"" + last + "\" after " + std::to_string(padding));
            for (const aimtrim::linesearch search : aimtrimplain::runnablesearches()) {
                const char* found =
                    aimtrim::searchfor(search)(bytes.data(), bytes.data() + bytes.size(), wanted);
                EXPECT_EQ(found, bytes.data() + bytes.size() - last.size())
                    << aimtrim::linesearchname(search);
            }
        }
    }
}

TEST(LineReader, EveryBlockSizeGivesTheSameRecords) {
    char path[] = "/tmp/aimtrim-linereader-XXXXXX";
    const openfd file{mkstemp(path)};
    const int fd = file.fd;
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, CONTENT.data(), CONTENT.size()), static_cast<ssize_t>(CONTENT.size()));
    unlink(path);

    ASSERT_EQ(expected().size(), 15U);  // the fixture's wanted lines, as a check on the fixture
    std::vector<std::size_t> blocksizes;
    for (std::size_t size = 2; size <= CONTENT.size() + 2; ++size) blocksizes.push_back(size);
    EXPECT_EQ(aimtrimplain::smallblockmismatch(fd, CONTENT, WANTED_SCANS, blocksizes), "");
}

// A pipe hands the reader short reads at arbitrary points.
TEST(LineReader, ShortReadsFromAPipe) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::thread writer([&] {
        for (std::size_t at = 0; at < CONTENT.size(); at += 7) {
            const std::size_t n = std::min<std::size_t>(7, CONTENT.size() - at);
            if (write(fds[1], CONTENT.data() + at, n) != static_cast<ssize_t>(n)) break;
        }
        close(fds[1]);
    });
    EXPECT_EQ(aimtrimplain::readmismatch(fds[0], 100, aimtrimplain::wantedset(WANTED_SCANS),
                                         aimtrim::bestlinesearch(), expected()),
              "");
    writer.join();
    close(fds[0]);
}

TEST(LineReader, ReadErrorIsReported) {
    const openfd dir{open("/", O_RDONLY | O_DIRECTORY)};
    ASSERT_GE(dir.fd, 0);
    std::vector<char> block(64);
    aimtrim::linereader reader(dir.fd, block, aimtrimplain::wantedset(WANTED_SCANS),
                               aimtrim::bestlinesearch());
    EXPECT_EQ(reader.next(), nullptr);
    EXPECT_TRUE(reader.failed());
}

}  // namespace
