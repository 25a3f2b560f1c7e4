// The line reader over blocks of every small size, so that lines straddle
// block boundaries at every offset and many lines are longer than a block.
// What counts is that each wanted line converts exactly as the whole line
// would, and that no unwanted line is handed out.
#include "linereader.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "fixtures.h"
#include "plainreader.h"
#include "randomdraws.h"
#include "readcheck.h"
#include "scratch.h"

// The unit tests' memchr, memmove and read: the linker's --wrap
// (tests/CMakeLists.txt) sends here every call of them in this program, the
// line reader's among them, and these call the C library's. Where a
// readercount is open in the calling thread, it counts what the calls did:
// the bytes each search for a newline looked at (up to and with the newline
// found, or all it was given), the bytes moved, and the reads and where
// they put a file's bytes.
namespace {

class readercount;
thread_local readercount* openedcount = nullptr;

/// Counts the line reader's work in this thread while it lives.
class readercount {
public:
    readercount() { openedcount = this; }
    ~readercount() { openedcount = nullptr; }
    readercount(const readercount&) = delete;
    readercount& operator=(const readercount&) = delete;

    std::size_t searched = 0;   ///< bytes memchr looked at for a newline
    std::size_t moved = 0;      ///< bytes memmove moved
    std::size_t reads = 0;      ///< read calls
    std::size_t misplaced = 0;  ///< of them, those whose bytes from a file sit at another offset
                                ///< from a READ_ALIGNMENT boundary than in the file
};

}  // namespace

// The names the linker gives the wrappers and the wrapped functions.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" void* __real_memchr(const void* s, int c, std::size_t n);
extern "C" void* __wrap_memchr(const void* s, int c, std::size_t n) {
    void* found = __real_memchr(s, c, n);
    if (openedcount != nullptr && c == '\n') {
        openedcount->searched += found != nullptr
                                     ? static_cast<std::size_t>(static_cast<const char*>(found) -
                                                                static_cast<const char*>(s)) +
                                           1
                                     : n;
    }
    return found;
}
extern "C" void* __real_memmove(void* to, const void* from, std::size_t n);
extern "C" void* __wrap_memmove(void* to, const void* from, std::size_t n) {
    if (openedcount != nullptr) openedcount->moved += n;
    return __real_memmove(to, from, n);
}
extern "C" ssize_t __real_read(int fd, void* to, std::size_t n);
extern "C" ssize_t __wrap_read(int fd, void* to, std::size_t n) {
    const off_t from = openedcount != nullptr ? lseek(fd, 0, SEEK_CUR) : -1;
    const ssize_t got = __real_read(fd, to, n);
    if (openedcount != nullptr) {
        ++openedcount->reads;
        const auto offset =
            reinterpret_cast<std::uintptr_t>(to) - static_cast<std::uintptr_t>(from);
        if (got > 0 && from >= 0 && offset % aimtrim::READ_ALIGNMENT != 0) ++openedcount->misplaced;
    }
    return got;
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace {

using namespace std::string_literals;  // "..."s keeps a NUL inside a literal

using aimtrimplain::conversion;
using aimtrimtest::descriptor;
using aimtrimtest::scratchfile;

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
    // theirs, around lines that are: the filter on their first bytes must
    // pass these on to the full check and never drop a wanted one.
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

TEST(LineReader, EveryBlockSizeGivesTheSameRecords) {
    const scratchfile file(CONTENT);
    ASSERT_GE(file.fd(), 0);

    ASSERT_EQ(expected().size(), 15U);  // the fixture's wanted lines, as a check on the fixture
    std::vector<std::size_t> blocksizes;
    for (std::size_t size = 2; size <= CONTENT.size() + 2; ++size) blocksizes.push_back(size);
    EXPECT_EQ(aimtrimplain::smallblockmismatch(file.fd(), CONTENT, WANTED_SCANS, blocksizes), "");
}

// A wanted line longer than the block is held up to its newline or its
// first NUL, whichever comes first, and no further. Here it is a record of
// scan 42 without its two values, whose newline falls at each offset
// around the start of a refill, the first byte of a refill included; the
// line after it has values, and a NUL may follow that. Should the held
// line take in the next line's text, its conversion would find the values
// it lacks there.
TEST(LineReader, HeldLineEndsAtItsNewlineAtEveryOffsetOfABlock) {
    const std::vector<int> scans = {7, 42};
    for (const std::size_t blocksize : {48, 64, 65}) {
        // A block holds one byte less than its size; a line of more than
        // that is held.
        const std::size_t filled = blocksize - 1;
        for (const std::size_t refill : {filled, 2 * filled}) {
            for (std::size_t newline = refill - 2; newline <= refill + 2; ++newline) {
                if (newline < filled) continue;  // the line fits the block, and is not held
                for (const std::string& after : {""s, "\0"s, "\0 8 9\n"s}) {
                    const std::string content = aimtrimtest::valuelessheldline(newline, after);
                    SCOPED_TRACE("block of " + std::to_string(blocksize) + ", newline at " +
                                 std::to_string(newline) + ", " + std::to_string(after.size()) +
                                 " bytes after");
                    const scratchfile file(content);
                    ASSERT_GE(file.fd(), 0);
                    const std::size_t sizes[] = {blocksize};
                    EXPECT_EQ(aimtrimplain::smallblockmismatch(file.fd(), content, scans, sizes),
                              "");
                }
            }
        }
    }
}

/// A wanted line of scan 42, its values 3 and 4, widened with blanks after
/// them to size bytes, newline not counted.
std::string widerecord(std::size_t size) {
    std::string line = "42 1 2 3 4 w 5 6 7 8 9 10 w 3 4";
    line.resize(size, ' ');
    return line;
}

/// The descriptor of file, read from its start.
int fromstart(const scratchfile& file) {
    return lseek(file.fd(), 0, SEEK_SET) == 0 ? file.fd() : -1;
}

/// The next line of reader, as a string; empty at the end of the file.
std::string nextline(aimtrim::linereader& reader) {
    const char* line = reader.next();
    return line != nullptr ? line : "";
}

// The room a held line grew to is its owner's, and is kept: a long line
// after a shorter one, or after a line that fits the block, in the same
// file or the next, goes into that room as it is, with no allocation, as a
// plain reader keeps its getline buffer. A room given back after each line,
// or between files, would have each of its pages faulted in anew.
TEST(LineReader, HeldRoomIsKeptForTheNextLineAndFile) {
    const std::string shortline = "42 1 2 3 4 w 5 6 7 8 9 10 w 1 2";
    const std::string first = widerecord(50000) + "\n" + shortline + "\n" + "99 " +
                              std::string(70000, 'x') + "\n" + widerecord(30000) + "\n";
    const std::string second = widerecord(40000) + "\n" + widerecord(100000) + "\n";
    const aimtrim::wantedscans& wanted = aimtrimplain::wantedset({42});
    std::vector<char> block(4096);
    aimtrim::heldroom room;
    const char* grown = nullptr;
    std::size_t grownsize = 0;
    {
        const scratchfile file(first);
        ASSERT_GE(fromstart(file), 0);
        aimtrim::linereader reader(file.fd(), block, room, wanted, aimtrim::bestlinesearch());
        EXPECT_EQ(nextline(reader), widerecord(50000));
        grown = room.text;
        grownsize = room.capacity;
        EXPECT_GT(grownsize, 50000U);
        EXPECT_EQ(nextline(reader), shortline);
        EXPECT_EQ(nextline(reader), widerecord(30000));
        EXPECT_EQ(room.text, grown);
        EXPECT_EQ(room.capacity, grownsize);
        EXPECT_EQ(reader.next(), nullptr);
        EXPECT_FALSE(reader.failed());
    }
    EXPECT_EQ(room.text, grown);
    EXPECT_EQ(room.capacity, grownsize);
    const scratchfile file(second);
    ASSERT_GE(fromstart(file), 0);
    aimtrim::linereader reader(file.fd(), block, room, wanted, aimtrim::bestlinesearch());
    EXPECT_EQ(nextline(reader), widerecord(40000));
    EXPECT_EQ(room.text, grown);
    EXPECT_EQ(room.capacity, grownsize);
    // A longer line than any before grows the room.
    EXPECT_EQ(nextline(reader), widerecord(100000));
    EXPECT_GT(room.capacity, grownsize);
    EXPECT_EQ(reader.next(), nullptr);
    EXPECT_FALSE(reader.failed());
}

// A held line's room grows by half, and stops at each power of two and two
// pages, as a doubling buffer such as getline's does: for a line of n
// bytes and its terminator, from 32 KiB up, it is never more than
// 1.5 (n + 1) bytes, nor more than the smallest power of two and two pages
// that holds them. Each line is read into a room of its own. Among seeded
// random lengths are those at which the room meets either bound: just past
// a power of two and two pages, where half as large again would be the
// room's next size, and just past half as large again, where the next
// power would be.
TEST(LineReader, HeldRoomGrowsByHalfToEachPowerOfTwo) {
    constexpr std::size_t PAGES = 8192;
    std::vector<std::size_t> held = {std::size_t{1} << 15,
                                     (std::size_t{1} << 17) + 1,
                                     (std::size_t{1} << 17) + PAGES,
                                     (std::size_t{1} << 17) + PAGES + 1,
                                     (std::size_t{3} << 16) + 3 * PAGES / 2,
                                     (std::size_t{3} << 16) + 3 * PAGES / 2 + 1};
    aimtrimtest::randomdraws draws(aimtrimtest::SEED);
    for (int i = 0; i < 40; ++i)
        held.push_back((std::size_t{1} << 15) + draws.pickindex(std::size_t{2} << 20));
    const aimtrim::wantedscans& wanted = aimtrimplain::wantedset({42});
    std::vector<char> block(4096);
    for (const std::size_t bytes : held) {
        SCOPED_TRACE(std::to_string(bytes) + " bytes held");
        const std::string line = widerecord(bytes - 1);
        const scratchfile file(line + "\n");
        ASSERT_GE(fromstart(file), 0);
        aimtrim::heldroom room;
        aimtrim::linereader reader(file.fd(), block, room, wanted, aimtrim::bestlinesearch());
        EXPECT_EQ(nextline(reader), line);
        std::size_t power = 1;
        while (power + PAGES < bytes) power *= 2;
        EXPECT_GE(room.capacity, bytes);
        EXPECT_LE(room.capacity, std::min(bytes + bytes / 2, power + PAGES));
    }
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

/// Of block, the bytes from its first READ_ALIGNMENT boundary on.
std::span<char> alignedpart(std::vector<char>& block) {
    const auto misalignment =
        reinterpret_cast<std::uintptr_t>(block.data()) % aimtrim::READ_ALIGNMENT;
    return std::span<char>(block).subspan(static_cast<std::size_t>(
        (aimtrim::READ_ALIGNMENT - misalignment) % aimtrim::READ_ALIGNMENT));
}

// A slow input hands the reader a few bytes at a time. The search for an
// unfinished line's newline must go on from where the last one stopped,
// not from the line's start, and the line must stay where it is: else a
// line of n bytes read in pieces of k costs n * n / 2k bytes of search or
// of moves. Here a line of 1 MiB, within one block, comes through a pipe
// that holds 4 KiB at most, so that no read takes more: 256 reads or more,
// and some 128 MiB of search or of moves should each of them go back to the
// line's start, against 1 MiB once. It comes after a line of 100 bytes, so
// that it is moved once, to just off the block's front, where the next
// read is aligned as the file. The work is counted, not timed (see
// readercount above): the bytes searched must be at least the line's, as
// every byte is looked at once, and at most twice what was read, and so
// must the bytes moved.
TEST(LineReader, SlowInputIsSearchedAndMovedOnce) {
    constexpr std::size_t LINE = std::size_t{1} << 20;
    const std::string wanted = "42 1 2 3 4 w 5 6 7 8 9 10 w 3 4\n";
    const std::string content =
        std::string(99, '9') + "\n" + "99 " + std::string(LINE - 4, 'x') + "\n" + wanted;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const descriptor readend(fds[0]);
    descriptor writeend(fds[1]);
    ASSERT_GT(fcntl(writeend.get(), F_SETPIPE_SZ, 4096), 0);
    std::thread writer([&content, &writeend] {
        for (std::size_t at = 0; at < content.size(); at += 4096) {
            const std::size_t n = std::min<std::size_t>(4096, content.size() - at);
            if (write(writeend.get(), content.data() + at, n) != static_cast<ssize_t>(n)) break;
        }
        writeend.reset();
    });
    std::vector<char> block(2 * LINE + aimtrim::READ_ALIGNMENT);
    aimtrim::heldroom room;
    aimtrim::linereader lines(readend.get(), alignedpart(block), room,
                              aimtrimplain::wantedset({42}), aimtrim::bestlinesearch());
    std::string got;
    std::size_t searched = 0;
    std::size_t moved = 0;
    {
        const readercount count;
        if (const char* line = lines.next()) got = line;
        EXPECT_EQ(lines.next(), nullptr);
        searched = count.searched;
        moved = count.moved;
    }
    // Whatever the reader left unread, so that the writer ends.
    char rest[4096];
    while (read(readend.get(), rest, sizeof rest) > 0) {
    }
    writer.join();
    EXPECT_EQ(got + "\n", wanted);
    EXPECT_FALSE(lines.failed());
    EXPECT_GE(searched, LINE);
    EXPECT_LE(searched, 2 * content.size());
    EXPECT_GT(moved, 0U);
    EXPECT_LE(moved, 2 * content.size());
}

// Each read from a file puts its bytes at the offset from a READ_ALIGNMENT
// boundary that they have in the file, where the kernel copies faster,
// starting with the first, into a block that starts on a boundary: the
// unfinished line at a block's end is moved just far enough off the front,
// and so is each block's worth of a line longer than the block. A line
// that nearly fills the block goes to the front itself, as a line that may
// fill the block must, and the read after it may be misplaced: at most one
// such read for each line longer than the block less a boundary's worth.
// The lines are of random lengths, some of them long, or past the block,
// which is held; the records must come out as the plain reader's.
TEST(LineReader, EveryReadOfAFileIsAlignedAsTheFile) {
    constexpr std::size_t BLOCK = 1024;
    constexpr std::size_t LONG = BLOCK - 1 - aimtrim::READ_ALIGNMENT;
    for (const int longlineoneout : {0, 20}) {
        SCOPED_TRACE("a long line one in " + std::to_string(longlineoneout));
        aimtrimtest::randomdraws draws(aimtrimtest::SEED);
        std::string content;
        std::size_t longlines = 0;
        while (content.size() < 200 * BLOCK) {
            std::string line = std::to_string(draws.pick(0, 60)) + " 1 2 3 4 w 5 6 7 8 9 10 w 3 4";
            line.resize(static_cast<std::size_t>(draws.chance(longlineoneout)
                                                     ? draws.pick(400, 1200)
                                                     : draws.pick(1, 120)),
                        ' ');
            if (line.size() > LONG) ++longlines;
            content += line + "\n";
        }
        const scratchfile file(content);
        const std::vector<int> scans = {3, 42};
        std::vector<char> block(BLOCK + aimtrim::READ_ALIGNMENT);
        aimtrim::heldroom room;
        aimtrim::linereader reader(fromstart(file), alignedpart(block).first(BLOCK), room,
                                   aimtrimplain::wantedset(scans), aimtrim::bestlinesearch());
        std::vector<conversion> got;
        const readercount count;
        while (const char* record = reader.next()) got.push_back(aimtrimplain::convert(record));
        EXPECT_FALSE(reader.failed());
        EXPECT_EQ(got, aimtrimplain::wantedrecords(content, scans));
        EXPECT_GT(count.reads, content.size() / BLOCK);
        EXPECT_LE(count.misplaced, longlines);
        if (longlineoneout == 0) {
            EXPECT_EQ(longlines, 0U);
        }
    }
}

// A line that holds no field, only blanks up to its newline, is judged
// within itself: every search the reader may take passes over it, however
// the lines after it begin. Should its judgement read on past its newline
// into a wanted line's number, as an argument's scan would, it would be
// returned as maybe wanted, and a run of such lines would cost the square
// of its length; here the line the search returns shows it, where a
// run of the tool on megabytes of them could show it only in time.
TEST(LineReader, ALineWithoutAFieldIsJudgedWithinIt) {
    const std::string after = "42 1 2 3 4 w 5 6 7 8 9 10 w 3 4\n";
    for (const std::string blank : {"   \n", " \t\r\v\f \n", "\t\n"}) {
        for (const aimtrim::linesearch search : aimtrimplain::runnablesearches()) {
            SCOPED_TRACE(testing::PrintToString(blank) + ", " + aimtrim::linesearchname(search));
            const std::string text = std::string("\n").append(blank).append(blank).append(after);
            const char* found = aimtrim::searchfor(search)(text.data(), text.data() + text.size(),
                                                           aimtrimplain::wantedset({42}));
            EXPECT_EQ(found - text.data(), static_cast<std::ptrdiff_t>(1 + 2 * blank.size()));
        }
    }
}

TEST(LineReader, ReadErrorIsReported) {
    const descriptor dir{open("/", O_RDONLY | O_DIRECTORY)};
    ASSERT_GE(dir.get(), 0);
    std::vector<char> block(64);
    aimtrim::heldroom room;
    aimtrim::linereader reader(dir.get(), block, room, aimtrimplain::wantedset(WANTED_SCANS),
                               aimtrim::bestlinesearch());
    EXPECT_EQ(reader.next(), nullptr);
    EXPECT_TRUE(reader.failed());
}

}  // namespace
