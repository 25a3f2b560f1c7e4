// The search at the heart of reading: from a run of lines in the block,
// find the first line that may begin with a wanted scan number. Most lines
// of a long file concern no scan of the run, so this is where a run spends
// its time; it is kept small and in one place, with one version for each
// instruction set it pays to use.
#ifndef AIMTRIM_LINESEARCH_H
#define AIMTRIM_LINESEARCH_H

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>

#include "aimtrim.h"
#include "scannumber.h"

namespace aimtrim {

/// The index in the filter table of a line's first two bytes, each 0..255.
constexpr std::size_t pairindex(unsigned first, unsigned second) {
    return first + std::size_t{256} * second;
}

/// The scan numbers a file is read for, and a filter on the first two bytes
/// of a line that lets the search pass over most other lines at a glance.
struct wantedscans {
    /// Wants no scan: only the pairs whose number only the full scan can
    /// tell pass the filter.
    wantedscans();

    /// Wants scan, which must lie in 0..MAX_SCAN_NUMBER.
    void add(std::int32_t scan);

    bool has(const numberscan& scan) const {
        return inrange(scan) && scans[static_cast<std::size_t>(scan.value)];
    }
    bool maystart(const char* line) const {
        return prefixes[pairindex(static_cast<unsigned char>(line[0]),
                                  static_cast<unsigned char>(line[1]))] != 0;
    }

    /// One bit for each scan number 0..MAX_SCAN_NUMBER, so a lookup costs
    /// the same for one reference as for a hundred. Every number a run can
    /// want lies in that range.
    std::bitset<MAX_SCAN_NUMBER + 1> scans;
    /// Nonzero for each pair of first bytes that a line for a wanted scan
    /// can begin with: the first two digits of a wanted number (a one-digit
    /// number followed by any byte but a digit), and any pair that begins
    /// with a blank, a sign or a '0', whose number only the full scan can
    /// tell.
    std::array<std::uint8_t, pairindex(255, 255) + 1> prefixes{};
};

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
