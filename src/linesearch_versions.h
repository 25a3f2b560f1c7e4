// The code of each version of the line search, which linesearch.cpp
// chooses from. Only linesearch.cpp and linesearch_x86.cpp include this,
// and the test that each version's name gives its own code; everything
// else goes through linesearch.h.
#ifndef AIMTRIM_LINESEARCH_VERSIONS_H
#define AIMTRIM_LINESEARCH_VERSIONS_H

#include "linesearch.h"
#include "wantedscans.h"

namespace aimtrim {

/// The versions, each a searchfunction; linesearch_x86.cpp defines the
/// SIMD ones, on x86-64 only.
const char* searchportable(const char* from, const char* end, const wantedscans& wanted);
const char* searchsse2(const char* from, const char* end, const wantedscans& wanted);
const char* searchavx2(const char* from, const char* end, const wantedscans& wanted);

}  // namespace aimtrim

#endif
