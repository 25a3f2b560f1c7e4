// The code of each version of the line search, which linesearch.cpp
// chooses from, and the judgement of a line that every version makes.
// Only linesearch.cpp and linesearch_x86.cpp include this, and the test
// that each version's name gives its own code; everything else goes
// through linesearch.h.
#ifndef AIMTRIM_LINESEARCH_VERSIONS_H
#define AIMTRIM_LINESEARCH_VERSIONS_H

#include "scannumber.h"
#include "wantedscans.h"

namespace aimtrim {

/// The versions, each a searchfunction (linesearch.h); linesearch_x86.cpp
/// defines the SIMD ones, on x86-64 only.
const char* searchportable(const char* from, const char* end, const wantedscans& wanted);
const char* searchsse2(const char* from, const char* end, const wantedscans& wanted);
const char* searchavx2(const char* from, const char* end, const wantedscans& wanted);

/// Whether a line that the filter passed may be for a wanted
/// scan: the scan of the line's number, which stops at the line's newline.
/// A line whose number runs to end is left to the caller, which sees the
/// rest of it. Bytes before end must be readable.
inline bool passedmaybewanted(const char* line, const char* end, const wantedscans& wanted) {
    return judgefield<fieldkind::record>(line, end, end, [&wanted](const numberscan& scan) {
        return !isdecided(scan) || wanted.has(scan);
    });
}

/// Whether the line at line may be for a wanted scan, judged with as little
/// work as possible: first the filter on its first two bytes, which passes
/// over nearly every line of a file read for a few nearby scans, and on its
/// third where that lies before end, then the scan of the line's number.
/// Bytes before end must be readable.
inline bool maybewanted(const char* line, const char* end, const wantedscans& wanted) {
    if (end - line < 2) return true;
    const unsigned entry = wanted.filterentry(line);
    if (entry == 0) return false;
    if (end - line > 2 && !wantedscans::passesthird(entry, line[2])) return false;
    return passedmaybewanted(line, end, wanted);
}

}  // namespace aimtrim

#endif
