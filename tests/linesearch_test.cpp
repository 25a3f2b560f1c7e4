// The versions of the line search: which one the tool takes, that each
// name gives that version's code, and what each returns at the end of the
// bytes it is given. On random files they are held against each other and
// a plain reader in randomfiles_test.cpp.
#include "linesearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "linesearch_versions.h"
#include "readcheck.h"

namespace {

// The tool takes the widest search the processor runs, within what the
// build allows: a narrower one finds the same lines at up to half the
// speed, and nothing else would show it. The processor is asked here
// directly, not through cansearch.
TEST(LineSearch, BestIsTheWidestTheProcessorRuns) {
#if AIMTRIM_X86_64
    const aimtrim::linesearch processor =
        __builtin_cpu_supports("avx2") ? aimtrim::linesearch::avx2 : aimtrim::linesearch::sse2;
#else
    const aimtrim::linesearch processor = aimtrim::linesearch::portable;
#endif
    const aimtrim::linesearch widest =
        std::min(processor, aimtrim::linesearch::AIMTRIM_WIDEST_LINESEARCH);
    EXPECT_EQ(aimtrim::bestlinesearch(), widest)
        << aimtrim::linesearchname(aimtrim::bestlinesearch());
    for (const aimtrim::linesearch search : aimtrim::LINESEARCHES)
        EXPECT_EQ(aimtrim::cansearch(search), search <= widest) << aimtrim::linesearchname(search);
}

// Each version's name gives that version's own code: the versions find the
// same lines, so a version handed out for another shows in no result.
TEST(LineSearch, EachVersionIsItsOwnCode) {
    const struct {
        aimtrim::linesearch search;
        const char* name;
        aimtrim::searchfunction code;
    } versions[] = {
        {aimtrim::linesearch::portable, "portable", aimtrim::searchportable},
#if AIMTRIM_X86_64
        {aimtrim::linesearch::sse2, "sse2", aimtrim::searchsse2},
        {aimtrim::linesearch::avx2, "avx2", aimtrim::searchavx2},
#endif
    };
    for (const auto& v : versions) {
        SCOPED_TRACE(v.name);
        EXPECT_STREQ(aimtrim::linesearchname(v.search), v.name);
        if (aimtrim::cansearch(v.search)) {
            EXPECT_EQ(aimtrim::searchfor(v.search), v.code);
        }
    }
}

// A last line that runs to the end of the bytes searched may go on in the
// next block, so the search must return it for the reader to judge whole,
// whatever its first bytes; on either side of a 64-byte step.
TEST(LineSearch, ReturnsALastLineItCannotJudge) {
    const aimtrim::wantedscans& wanted = aimtrimplain::wantedset({0, 5, 37, 40, 42});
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

}  // namespace
