// The search at the heart of reading: from a run of lines in the block,
// find the first line that may begin with a wanted scan number. Most lines
// of a long file concern no scan of the run, so this is where a run spends
// its time; it is kept small, with one version for each instruction set
// it pays to use. linesearch.cpp holds the portable version and the
// choice between versions; linesearch_x86.cpp, which the build adds only
// on x86-64, holds the SIMD ones.
#ifndef AIMTRIM_LINESEARCH_H
#define AIMTRIM_LINESEARCH_H

#include <array>
#include <cstdint>

#include "wantedscans.h"

namespace aimtrim {

/// The versions of the search. Each finds the same lines; they differ in
/// how many bytes they look at for newlines in one step.
enum class linesearch : std::uint8_t {
    portable,  ///< the C library's memchr, on every machine
    sse2,      ///< 16 bytes at a time; every x86-64 has it
    avx2,      ///< 32 bytes at a time, where the processor has it
};

/// Every version, narrowest first.
inline constexpr std::array<linesearch, 3> LINESEARCHES = {linesearch::portable, linesearch::sse2,
                                                           linesearch::avx2};

/// Examines the lines that begin after each newline in [from, end) and
/// returns the start of the first one that may be for a wanted scan, or
/// nullptr if none may be. A line passed over is certainly not wanted; a
/// line returned may still not be, and a line whose first bytes lie at or
/// past end is returned undecided. Bytes before end must be readable.
using searchfunction = const char* (*)(const char* from, const char* end,
                                       const wantedscans& wanted);

/// The fastest version this machine can run, chosen when called.
linesearch bestlinesearch();

/// Whether this machine can run a version.
bool cansearch(linesearch search);

/// "portable", "sse2" or "avx2".
const char* linesearchname(linesearch search);

/// The code of a version; search must be one cansearch allows.
searchfunction searchfor(linesearch search);

}  // namespace aimtrim

#endif
