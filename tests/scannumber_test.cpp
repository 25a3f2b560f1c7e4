// The scan-number scanner must read every string as the C library's "%d"
// does, except that it never wraps a number too large for 32 bits: an
// argument whole, a record's field as the line up to its newline.
#include "scannumber.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <memory>
#include <string>

#include "sscanforacle.h"

namespace {

using aimtrim::fieldkind;
using aimtrim::numberscan;

/// The scanner alone, without the one-load path, over the whole text.
template <fieldkind kind = fieldkind::argument>
numberscan fullscan(const std::string& text) {
    numberscan scan;
    aimtrim::scannumber<kind>(scan, text.data(), text.data() + text.size());
    aimtrim::finishnumber(scan);
    return scan;
}

// For every string whose number fits in 32 bits, the scanner and sscanf
// agree on whether there is a number, on its value when in range, and on
// where the number ends; the number is in range where its exact value is.
// An argument is read whole; a record's field only up to the line's
// newline, where its scan stops.
TEST(ScanNumber, AgreesWithSscanf) {
    // Packed by hand: clang-format would give each text a line of its own.
    // clang-format off
    const char* texts[] = {
        "0", "42", "+42", "-0", "-42", "0042", "+0042", "  \t\v\f\r\n7", "12abc", "0x10",
        "999999", "1000000", "-999999", "2147483647", "-2147483648", "", " ", "abc", "+",
        "-", "+-1", "--1", "- 1", "+ 1", "1.5", "1e5", "\0015", "5\x01", "00000000000000000042",
        "-00000000000000000000", "9 8", "\xff", "٣", "\n", "\n\n42", " \t\n 42", "+\n1",
        "-\n1", "42\n", "7\n8", "\r\n", "  \v\f\r",
    };
    // clang-format on
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const char* end = text + std::strlen(text);
        numberscan argument;
        const char* stop = aimtrim::scannumber<fieldkind::argument>(argument, text, end);
        aimtrim::finishnumber(argument);
        EXPECT_EQ(aimtrimplain::sscanfdisagreement(argument, stop - text, text), "");

        const std::string line(text, std::strcspn(text, "\n"));
        numberscan record;
        stop = aimtrim::scannumber<fieldkind::record>(record, text, end);
        aimtrim::finishnumber(record);
        EXPECT_EQ(aimtrimplain::sscanfdisagreement(record, stop - text, line), "");
        EXPECT_LE(stop - text, static_cast<std::ptrdiff_t>(line.size()));
    }
}

// A record's scan never goes past its line's newline, however much white
// space follows it; an argument's skips it all.
TEST(ScanNumber, ARecordsFieldEndsAtItsNewline) {
    const std::string text = " \t\n" + std::string(4096, '\n') + "   42";
    const char* end = text.data() + text.size();
    numberscan record;
    EXPECT_EQ(aimtrim::scannumber<fieldkind::record>(record, text.data(), end) - text.data(), 2);
    EXPECT_EQ(record.at, numberscan::notnumber);
    numberscan argument;
    EXPECT_EQ(aimtrim::scannumber<fieldkind::argument>(argument, text.data(), end), end);
    aimtrim::finishnumber(argument);
    EXPECT_EQ(argument.value, 42);
}

// The one-load fast path decides exactly as the scanner whenever it decides.
TEST(ScanNumber, ShortNumberPathAgrees) {
    const char* heads[] = {"0",        "7", "42", "0042", "999999", "1000000", "9999999", "0000001",
                           "12345678", "1", "-5", "+5",   " 5",     "x",       ""};
    const char* tails[] = {" 2026", "\n", "", "abc", ".5", "\t1", "\r\n", "0000000000"};
    int decided = 0;
    for (const char* head : heads) {
        for (const char* tail : tails) {
            const std::string text = std::string(head) + tail + "        ";  // eight readable bytes
            SCOPED_TRACE(text);
            numberscan fast;
            if (!aimtrim::scanshortnumber(fast, text.data())) continue;
            ++decided;
            const numberscan slow = fullscan(text);
            EXPECT_EQ(fast.at, slow.at);
            EXPECT_EQ(fast.outofrange, slow.outofrange);
            if (!slow.outofrange) {
                EXPECT_EQ(fast.value, slow.value);
            }
        }
    }
    // The common forms take the fast path. Where the load does not put the
    // first byte lowest it declines every field, and scannumber decides.
    if constexpr (std::endian::native == std::endian::little) {
        EXPECT_GT(decided, 50);
    } else {
        EXPECT_EQ(decided, 0);
    }
}

// The one load holds eight bytes: a field of seven digits and the byte that
// ends it is decided there, one of eight digits is left to scannumber.
TEST(ScanNumber, ShortNumberPathTakesUpToSevenDigits) {
    if constexpr (std::endian::native != std::endian::little) GTEST_SKIP() << "big-endian";
    numberscan seven;
    ASSERT_TRUE(aimtrim::scanshortnumber(seven, "9999999 "));
    EXPECT_TRUE(seven.outofrange);
    numberscan six;
    ASSERT_TRUE(aimtrim::scanshortnumber(six, "999999\t "));
    EXPECT_EQ(six.value, 999999);
    EXPECT_FALSE(six.outofrange);
    numberscan eight;
    EXPECT_FALSE(aimtrim::scanshortnumber(eight, "12345678"));
    EXPECT_EQ(eight.at, numberscan::leading);
}

// Numbers past 32 bits, which "%d" wraps, are out of range however long.
TEST(ScanNumber, NeverWraps) {
    for (const char* text :
         {"4294967338", "4294967296", "99999999999", "-4294967296", "184467440737095516160042"}) {
        SCOPED_TRACE(text);
        const numberscan scan = fullscan(text);
        EXPECT_EQ(scan.at, numberscan::complete);
        EXPECT_TRUE(scan.outofrange);
    }
}

// A field that runs up to the end of what may be read: the one-load path
// must not read past it. Each text lies in an allocation of exactly its
// size, so a sanitizer build sees any byte read beyond.
TEST(ScanNumber, WholeFieldReadsNothingPastItsText) {
    for (const std::string text : {"7", "1234567", "12345678", "0000042", " 999999", "1000000"}) {
        SCOPED_TRACE(text);
        const auto bytes = std::make_unique<char[]>(text.size());
        std::memcpy(bytes.get(), text.data(), text.size());
        const char* end = bytes.get() + text.size();
        const numberscan scan = aimtrim::scanwhole<fieldkind::record>(bytes.get(), end, end);
        const numberscan expected = fullscan(text);
        EXPECT_EQ(scan.at, expected.at);
        EXPECT_EQ(scan.outofrange, expected.outofrange);
        EXPECT_EQ(scan.value, expected.value);
    }
}

// Fed in pieces, as a line that spans blocks is, the scan decides the same.
TEST(ScanNumber, ResumesAcrossPieces) {
    const std::string text = "   +000123 rest";
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        numberscan scan;
        const char* p =
            aimtrim::scannumber<fieldkind::record>(scan, text.data(), text.data() + cut);
        if (p == text.data() + cut)
            p = aimtrim::scannumber<fieldkind::record>(scan, p, text.data() + text.size());
        aimtrim::finishnumber(scan);
        EXPECT_EQ(p - text.data(), 10) << "cut at " << cut;
        EXPECT_TRUE(aimtrim::inrange(scan));
        EXPECT_EQ(scan.value, 123);
    }
}

}  // namespace
