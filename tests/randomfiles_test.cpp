// Reading checked against a plain reader on random files. The line search
// passes over most lines of a file on its own judgement, and hand-written
// fixtures rarely make it judge the lines that matter: a line right after
// one that was handed out, or the last line of a block, always gets the
// full check. So the files here are made from a fixed seed, mostly of lines
// that look like wanted ones without being theirs, with the wanted lines
// scattered among them in every form "%d" reads. Each file is read with
// every line search this machine runs over many block sizes, and through
// the tool's own readers, and must give exactly what the plain reader
// (plainreader.h) gives; each search is also called on its own at every
// end near each line's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "aimtrim.h"
#include "linesearch.h"
#include "plainreader.h"
#include "randomdraws.h"
#include "readcheck.h"
#include "scratch.h"

namespace {

using aimtrimplain::conversion;

/// One random file and the scans it is read for: the target first.
struct randomfile {
    std::string content;
    std::vector<int> scans;
};

/// Numbers whose digit counts and first digits test the filter on a line's
/// first bytes: 106 and 107 the third digit on each side of the highest
/// that it tells apart from the rest.
constexpr std::array<int, 14> EDGE_SCANS = {0,    1,     9,      10,     11, 99,  100,
                                            1005, 99999, 100000, 999999, 40, 106, 107};

class filemaker : aimtrimtest::randomdraws {
public:
    explicit filemaker(std::uint32_t seed) : randomdraws(seed) {}

    randomfile make() {
        randomfile file;
        // Few scans, mostly, so that their first digits seldom coincide and
        // the filter must tell each one apart; now and then a target and
        // the most references a run may have.
        const int nscans = chance(10) ? aimtrim::MAX_REF_SCANS + 1 : pick(1, chance(2) ? 3 : 12);
        scans_.clear();
        for (int i = 0; i < nscans; ++i)
            scans_.push_back(chance(2) ? EDGE_SCANS[pickindex(EDGE_SCANS.size())] : anynumber());
        file.scans = scans_;
        const int nlines = pick(20, 300);
        if (chance(4)) file.content += blankrun();
        for (int i = 0; i < nlines; ++i) file.content += chance(25) ? blankrun() : line(i);
        if (chance(4)) file.content += blankrun();
        if (chance(2) && !file.content.empty()) file.content.pop_back();  // no final newline
        return file;
    }

private:
    /// A number of one to six digits, each length as likely as another.
    int anynumber() {
        static constexpr std::array<int, 7> POWERS = {1, 10, 100, 1000, 10000, 100000, 1000000};
        const std::size_t digits = pickindex(6) + 1;
        return pick(digits == 1 ? 0 : POWERS[digits - 1], POWERS[digits] - 1);
    }

    int wantedscan() { return scans_[pickindex(scans_.size())]; }

    /// A leading field that reads as scan, in one of the forms "%d" takes.
    std::string wantedfield(int scan) {
        std::string digits = std::to_string(scan);
        switch (pick(0, 7)) {
            case 0:
                return std::string(pickindex(4) + 1, '0') + digits;  // leading zeros
            case 1:
                return "+" + std::string(pickindex(3), '0') + digits;
            case 2:
                return scan == 0 ? "-" + std::string(pickindex(3) + 1, '0') : digits;
            case 3: {  // right-aligned in a column
                const std::size_t width = pickindex(3) == 0 ? 3 : 8;
                return std::string(width > digits.size() ? width - digits.size() : 1, ' ') + digits;
            }
            case 4:
                return std::string(1, anyof("\t\v\f\r ")) + digits;
            default:
                return digits;
        }
    }

    /// A leading field that shares its first bytes with a wanted number, or
    /// its length, without being it (mostly: the plain reader decides).
    std::string nearfield(int scan) {
        const std::string digits = std::to_string(scan);
        switch (pick(0, 8)) {
            case 0:
                return digits + std::to_string(pick(0, 9));  // one digit longer
            case 1:
                return digits.size() > 1 ? digits.substr(0, digits.size() - 1) : "1" + digits;
            case 2:
                return "-" + digits;
            case 3:
                return std::to_string(pick(1, 9)) + digits;
            case 4: {
                std::string other = digits;
                other.back() = static_cast<char>('0' + (other.back() - '0' + pick(1, 9)) % 10);
                return other;
            }
            case 5:
                return "0" + digits + std::to_string(pick(0, 9));
            case 6:
                return digits.substr(0, 1) + anyof("x.:/-+");
            case 7:
                return digits + "0000000000";  // far beyond 32 bits
            default:
                return std::string(pickindex(3) + 1, anyof(" \t")) + "-" + digits;
        }
    }

    /// What follows the leading field: the record's other fields, with the
    /// line's index as its kept values, so that every line converts apart.
    std::string rest(int index) {
        const std::string kept = std::to_string(index);
        std::string out;
        switch (pick(0, 19)) {
            case 0:
                break;  // the field alone
            case 1:
                out = std::string(1, anyof("x.\r\t"));
                break;
            case 2: {  // a long line, wider than most blocks
                out = " 2026 352 3 20.5 SRC 1 2 3 4 5 6 TRACK " + kept +
                      std::string(pickindex(1200) + 1, ' ') + kept;
                break;
            }
            default:
                out = " 2026 352 3 20.5 SRC 120 35 180 " + kept + " 2.3 1.7 TRACK " + kept + " " +
                      kept;
                break;
        }
        if (chance(12) && !out.empty()) out.insert(pickindex(out.size()), 1, '\0');
        if (chance(8)) out += '\r';
        return out + "\n";
    }

    std::string garbage() {
        std::string out(pickindex(40), ' ');
        for (char& c : out) {
            c = static_cast<char>(pick(0, 255));
            if (c == '\n') c = '\0';
        }
        return out + "\n";
    }

    /// A run of lines that hold no field: empty lines, lines of blanks, or
    /// of every kind of white space but the newline; each short, or now and
    /// then wider than most blocks.
    std::string blankrun() {
        const int kind = pick(0, 2);
        const int lines = chance(4) ? pick(100, 400) : pick(1, 20);
        std::string out;
        for (int i = 0; i < lines; ++i) {
            const std::size_t width = kind == 0 ? 0 : chance(100) ? pickindex(1500) : pickindex(8);
            for (std::size_t j = 0; j < width; ++j) out += kind == 1 ? ' ' : anyof(" \t\r\v\f");
            out += '\n';
        }
        return out;
    }

    std::string line(int index) {
        const int kind = pick(0, 19);
        if (kind < 3) return wantedfield(wantedscan()) + rest(index);
        if (kind < 12) return nearfield(wantedscan()) + rest(index);
        if (kind < 16) return wantedfield(anynumber()) + rest(index);
        if (kind < 18) return garbage();
        return std::string(pickindex(3), ' ') + "\n";
    }

    std::vector<int> scans_;  ///< the scans of the file being made
};

constexpr std::array<std::size_t, 33> BLOCK_SIZES = {2,   3,   4,   5,    6,    7,    8,   9,   10,
                                                     11,  13,  16,  17,   24,   31,   32,  33,  47,
                                                     48,  63,  64,  65,   66,   96,   127, 128, 129,
                                                     200, 256, 257, 1000, 4096, 65536};

constexpr int FILES = 40;

TEST(RandomFiles, EverySearchAndBlockSizeAgreesWithAPlainReader) {
    filemaker maker(aimtrimtest::SEED);
    for (int n = 0; n < FILES; ++n) {
        SCOPED_TRACE("file " + std::to_string(n));
        const randomfile file = maker.make();
        const aimtrimtest::scratchfile scratch(file.content);
        ASSERT_GE(scratch.fd(), 0);
        EXPECT_EQ(aimtrimplain::smallblockmismatch(scratch.fd(), file.content, file.scans,
                                                   BLOCK_SIZES),
                  "");
    }
}

/// The line starts that search finds from the start of bytes to their end,
/// each search resumed at the line the last one found, as the reader does;
/// the first place where search and the portable search part, or where a
/// line the search passed over is one the plain reader wants, judged on the
/// whole line in content, which holds bytes at offset. "" if neither.
std::string searchmismatch(aimtrim::linesearch search, std::string_view bytes,
                           std::string_view content, std::size_t offset,
                           const aimtrim::wantedscans& wanted, const std::vector<int>& scans) {
    const char* end = bytes.data() + bytes.size();
    const aimtrim::searchfunction portable = aimtrim::searchfor(aimtrim::linesearch::portable);
    const aimtrim::searchfunction code = aimtrim::searchfor(search);
    const char* from = bytes.data();
    for (;;) {
        const char* found = code(from, end, wanted);
        const char* want = portable(from, end, wanted);
        const std::string where = std::string(aimtrim::linesearchname(search)) + " from " +
                                  std::to_string(from - bytes.data() + offset) + " to " +
                                  std::to_string(bytes.size() + offset) + ": ";
        if (found != want) {
            return where + "found " +
                   (found == nullptr ? "none" : std::to_string(found - bytes.data() + offset)) +
                   ", the portable search " +
                   (want == nullptr ? "none" : std::to_string(want - bytes.data() + offset));
        }
        // Every line passed over begins after a newline in [from, found).
        const char* stop = found == nullptr ? end : found - 1;
        for (const char* p = from; p < stop; ++p) {
            if (*p != '\n') continue;
            const std::size_t start = static_cast<std::size_t>(p + 1 - bytes.data()) + offset;
            const std::string_view line = content.substr(start, content.find('\n', start) - start);
            const std::optional<long long> number = aimtrimplain::leadingnumber(line);
            if (number && aimtrimplain::inscanrange(*number) &&
                std::ranges::find(scans, *number) != scans.end())
                return where + "passed over the wanted line at " + std::to_string(start);
        }
        if (found == nullptr) return "";
        from = found;
    }
}

// Each search on its own, on the bytes before every end from the newline
// of each line to nine bytes after it, so that lines end within eight bytes
// of the end and the lean loop's last step falls at every place, from a
// start up to 1500 bytes before. The bytes are copied
// to a heap block of their exact size, so that a read past the end is a
// sanitizer's finding.
TEST(RandomFiles, EverySearchAgreesWithThePortableOneAtEveryEnd) {
    filemaker maker(aimtrimtest::SEED + 2);
    for (int n = 0; n < FILES; ++n) {
        SCOPED_TRACE("file " + std::to_string(n));
        const randomfile file = maker.make();
        const aimtrim::wantedscans& wanted = aimtrimplain::wantedset(file.scans);
        for (std::size_t newline = file.content.find('\n'); newline != std::string::npos;
             newline = file.content.find('\n', newline + 1)) {
            for (std::size_t size = newline + 1;
                 size <= newline + 10 && size <= file.content.size(); ++size) {
                // A start from 0 to 1500 bytes back, spread by a multiplicative hash.
                const std::size_t back = size * 2654435761U % 1501;
                const std::size_t offset = size > back ? size - back : 0;
                const auto bytes = std::make_unique<char[]>(size - offset);
                std::memcpy(bytes.get(), file.content.data() + offset, size - offset);
                for (const aimtrim::linesearch search : aimtrimplain::runnablesearches()) {
                    const std::string mismatch =
                        searchmismatch(search, {bytes.get(), size - offset}, file.content, offset,
                                       wanted, file.scans);
                    ASSERT_EQ(mismatch, "");
                }
            }
        }
    }
}

// The tool's own readers, with their own wanted set, block and search,
// fill exactly the slots the plain reader's last usable line for each scan
// fills.
TEST(RandomFiles, ReadersFillWhatAPlainReaderFinds) {
    filemaker maker(aimtrimtest::SEED + 1);
    for (int n = 0; n < FILES; ++n) {
        SCOPED_TRACE("file " + std::to_string(n));
        const randomfile file = maker.make();
        const aimtrimtest::scratchfile scratch(file.content);
        ASSERT_GE(scratch.fd(), 0);

        // The target, then the other scans as references; a lone target is
        // its own reference.
        std::vector<int> refscans(file.scans.begin() + 1, file.scans.end());
        if (refscans.empty()) refscans.push_back(file.scans.front());
        static aimtrim::runstate state;  // static: too large for a small test stack
        EXPECT_EQ(aimtrimplain::readersmismatch(scratch.path(), file.content, file.scans.front(),
                                                refscans, state),
                  "");
    }
}

}  // namespace
