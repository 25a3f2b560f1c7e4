// The record converter must agree with std::sscanf on every record, for
// both record formats: whether the line is used, and then the scan number
// and the bits of both values.
#include "convertrecord.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "readers.h"

namespace {

/// Tokens that real files hold, and the ones that trip up a converter.
const char* const TOKENS[] = {
    "0",
    "42",
    "+42",
    "-42",
    "-0",
    "0042",
    "999999",
    "1000000",
    "2147483647",
    "2147483648",
    "-2147483649",
    "99999999999",
    "1.5",
    "-1.5",
    "+1.5",
    ".5",
    "-.5",
    "+.5",
    "5.",
    "1e5",
    "1E+05",
    "1e-5",
    "1.5e3",
    "1e",
    "1e+",
    "1.5e",
    "inf",
    "-inf",
    "nan",
    "nan(1)",
    "infinity",
    "infinit",
    "0x10",
    "0x1p3",
    "+",
    "-",
    ".",
    "+-5",
    "-+5",
    "--5",
    "1.5.3",
    "10.25-3.5",
    "1.0-0.5",
    "abc",
    "SRC",
    "TRACK",
    "1e50",
    "-1e50",
    "1e-50",
    "1e-40",
    "3.4028235e38",
    "3.4028236e38",
    "1.17549435e-38",
    "0.1000000000000000055511151231257827",
    "123456789012345678901234567890",
    "0.15",
    "0.45",
    "12.34x",
    "5,5",
    "\302\2405",
    "٣",
};

// The empty gap glues neighbouring tokens together: "1.5" followed by "-1.5" becomes "1.5-1.5",
// where the converter must end one number and start the next exactly where sscanf does. The others
// are all white space to sscanf, the newline included.
const char* const GAPS[] = {" ", "  ", "\t", "", " \r", "\v", "\n"};

// A xorshift generator, so the same seed draws the same numbers on each run. The state must start
// nonzero, since zero shifted and xored stays zero, and n must not be 0, as it is a divisor.
struct rng {
    std::uint64_t state;
    std::uint64_t below(std::uint64_t n) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state % n;
    }
};

std::string randomrecord(rng& r) {
    std::string record;
    // From 0 to 17 fields, so that empty, cut-off and overlong records are drawn as well as whole
    // ones.
    const std::uint64_t fields = r.below(18);
    for (std::uint64_t i = 0; i < fields; ++i) {
        // A gap always stands between fields, though it may be the empty one; before the first
        // field it comes one time in four.
        if (i > 0 || r.below(4) == 0) record += GAPS[r.below(std::size(GAPS))];
        // Mostly plain numbers, as in real files, so that whole records get through.
        record += r.below(3) == 0 ? TOKENS[r.below(std::size(TOKENS))]
                                  : std::to_string(static_cast<int>(r.below(2000)) - 100) +
                                        (r.below(2) == 0 ? "" : "." + std::to_string(r.below(100)));
    }
    if (r.below(4) == 0) record += GAPS[r.below(std::size(GAPS))];
    return record;
}

// Takes sscanf's answer as the truth for one record. An ASSERT leaves only this function, so
// callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
void expectagreement(const std::string& record, const char* format) {
    int want_scan = -1;
    float want_first = 0.0F;
    float want_second = 0.0F;
    // Only a count of 3 means that the scan number and both values were stored; a smaller count,
    // or EOF for an empty record, means the line is not used.
    const bool want =
        std::sscanf(record.c_str(), format, &want_scan, &want_first, &want_second) == 3;
    int scan = -1;
    aimtrim::pointpair values{};
    const bool got =
        aimtrim::convertrecord(record.c_str(), format, aimtrim::layoutof(format), scan, values);
    ASSERT_EQ(got, want) << "record \"" << record << "\" format " << format;
    // On a rejected record sscanf may have stored some of the values already, so they are not
    // compared.
    if (!want) return;
    EXPECT_EQ(scan, want_scan) << record;
    // Comparing bits lets a nan match an identical nan, which == never would, and tells -0 from 0,
    // which == would not.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(values.first), std::bit_cast<std::uint32_t>(want_first))
        << record;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(values.second),
              std::bit_cast<std::uint32_t>(want_second))
        << record;
}

TEST(ConvertRecord, AgreesWithSscanfOnRandomRecords) {
    rng r{12345};
    for (int i = 0; i < 200000; ++i) {
        const std::string record = randomrecord(r);
        ASSERT_NO_FATAL_FAILURE(expectagreement(record, aimtrim::MODEL_FORMAT));
        ASSERT_NO_FATAL_FAILURE(expectagreement(record, aimtrim::CAL_FORMAT));
    }
}

TEST(ConvertRecord, AgreesWithSscanfOnEveryTokenInEveryField) {
    // A valid record, with each field in turn replaced by each token.
    const std::string fields[] = {"42",  "2026", "352", "3",   "20.5",  "SRC",   "1.5",  "2.5",
                                  "3.5", "4.5",  "5.5", "6.5", "TRACK", "12.25", "-4.75"};
    for (std::size_t at = 0; at < std::size(fields); ++at) {
        for (const char* token : TOKENS) {
            std::string record;
            for (std::size_t i = 0; i < std::size(fields); ++i) {
                record += (i == at ? token : fields[i]);
                record += ' ';
            }
            // Either format may reject the record; what counts is that both converters decide
            // alike.
            ASSERT_NO_FATAL_FAILURE(expectagreement(record, aimtrim::MODEL_FORMAT));
            ASSERT_NO_FATAL_FAILURE(expectagreement(record, aimtrim::CAL_FORMAT));
        }
    }
}

// A format the fast path does not know is still converted, by sscanf.
TEST(ConvertRecord, OtherFormatsFallBackToSscanf) {
    const char* format = "%d,%f,%f";
    EXPECT_FALSE(aimtrim::layoutof(format).plain);
    int scan = 0;
    aimtrim::pointpair values{};
    // Fatal on failure, since the checks below mean nothing unless the values were stored. 1.5 and
    // 2.5 are exact in a float, so plain equality will do.
    ASSERT_TRUE(
        aimtrim::convertrecord("7,1.5,2.5", format, aimtrim::layoutof(format), scan, values));
    EXPECT_EQ(scan, 7);
    EXPECT_EQ(values.first, 1.5F);
    EXPECT_EQ(values.second, 2.5F);
}

}  // namespace
