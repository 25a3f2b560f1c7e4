// What the files of the line search share: the judgement of one line and
// the code of each version. Only linesearch.cpp and linesearch_x86.cpp
// include this; everything else goes through linesearch.h.
#ifndef AIMTRIM_LINESEARCH_VERSIONS_H
#define AIMTRIM_LINESEARCH_VERSIONS_H

#include "linesearch.h"
#include "scannumber.h"
#include "wantedscans.h"

namespace aimtrim {

/// Whether the line at line may be for a wanted scan, judged with as little
/// work as possible: first the two-byte filter, which passes over nearly
/// every line of a file read for a few nearby scans, then the scan of the
/// line's number. A line whose number runs to end is left to the caller,
/// which sees the rest of it.
inline bool maybewanted(const char* line, const char* end, const wantedscans& wanted) {
    if (end - line < 2) return true;
    if (!wanted.maystart(line)) return false;
    return judgefield(line, end, end, [&wanted](const numberscan& scan) {
        return !isdecided(scan) || wanted.has(scan);
    });
}

/// The versions, each a searchfunction; linesearch_x86.cpp defines the
/// SIMD ones, on x86-64 only.
const char* searchportable(const char* from, const char* end, const wantedscans& wanted);
const char* searchsse2(const char* from, const char* end, const wantedscans& wanted);
const char* searchavx2(const char* from, const char* end, const wantedscans& wanted);

}  // namespace aimtrim

#endif
