// The wanted set's two-byte filter, on which the line search passes over
// most lines of a file at a glance.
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
        EXPECT_EQ(none.maystart(c.start), c.nonewanted);
        EXPECT_EQ(some.maystart(c.start), c.somewanted);
    }
}

}  // namespace
