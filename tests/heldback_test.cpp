// A build held to a narrower line search takes and offers nothing wider,
// so that the tests of such a build check that version alone. This program
// links the choice between versions compiled held to the portable search.
#include <gtest/gtest.h>

#include "linesearch.h"

namespace {

TEST(HeldBackSearch, PortableCoreOffersNothingWider) {
    EXPECT_TRUE(aimtrim::cansearch(aimtrim::linesearch::portable));
    EXPECT_FALSE(aimtrim::cansearch(aimtrim::linesearch::sse2));
    EXPECT_FALSE(aimtrim::cansearch(aimtrim::linesearch::avx2));
    EXPECT_EQ(aimtrim::bestlinesearch(), aimtrim::linesearch::portable);
}

}  // namespace
