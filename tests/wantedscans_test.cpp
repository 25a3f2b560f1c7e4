// The wanted set's filter on the first bytes of a line, on which the line
// search passes over most lines of a file at a glance.
#include "wantedscans.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "readcheck.h"

namespace {

// The two-byte filter passes over a line that ends at its first or second
// byte without a number: an empty line, whatever follows it, and a lone
// blank or sign. A lone digit is a number, passed on only when wanted.
// Every line that may begin a wanted number passes.
TEST(WantedScans, FilterPassesOverLinesThatEndAtOnce) {
    const struct {
        const char* start;
        bool nonewanted;  ///< passes with no scan wanted
        bool somewanted;  ///< passes with 0, 5, 37, 40 and 42 wanted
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
    const aimtrim::wantedscans& some = aimtrimplain::wantedset({0, 5, 37, 40, 42});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.start)));
        EXPECT_EQ(none.filterentry(c.start) != 0, c.nonewanted);
        EXPECT_EQ(some.filterentry(c.start) != 0, c.somewanted);
    }
}

// After two digits, the filter tells the third byte's class: each digit up
// to 6 is one, and 7, 8, 9 and every byte that is no digit share the last,
// which the byte after a two-digit number falls in. A line passes where a
// wanted number begins with its two digits and has its third byte's class.
// Every other line the first two bytes pass, whatever its third byte.
TEST(WantedScans, FilterTellsTheThirdByteAfterTwoDigits) {
    const struct {
        const char* start;
        bool passes;
    } cases[] = {
        // 42 and 4289: the two-digit number, and a third digit of the last class.
        {"42 ", true},
        {"42\n", true},
        {"42x", true},
        {"420", false},
        {"426", false},
        {"427", true},
        {"429", true},
        // 1005 and 106: the first and the highest class of its own.
        {"100", true},
        {"106", true},
        {"101", false},
        {"105", false},
        {"107", false},
        {"10 ", false},
        // 500000.
        {"500", true},
        {"501", false},
        {"50 ", false},
        // A one-digit number, blanks, signs and zeros: the third byte tells nothing.
        {"5 0", true},
        {"5\t9", true},
        {" 40", true},
        {"+40", true},
        {"-42", true},
        {"040", true},
        {"43 ", false},
        {"7 1", false},
    };
    const aimtrim::wantedscans& wanted = aimtrimplain::wantedset({5, 42, 4289, 1005, 106, 500000});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.start)));
        const unsigned entry = wanted.filterentry(c.start);
        EXPECT_EQ(entry != 0 && aimtrim::wantedscans::passesthird(entry, c.start[2]), c.passes);
    }
}

}  // namespace
