// The wanted set: the scan numbers a file is read for, and the filter on
// the first two bytes of a line with which the line search passes over
// most other lines at a glance.
#ifndef AIMTRIM_WANTEDSCANS_H
#define AIMTRIM_WANTEDSCANS_H

#include <array>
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
        if (!inrange(scan)) return false;
        const auto value = static_cast<std::size_t>(scan.value);
        return (scans[value / 64] >> (value % 64) & 1) != 0;
    }
    bool maystart(const char* line) const {
        return prefixes[pairindex(static_cast<unsigned char>(line[0]),
                                  static_cast<unsigned char>(line[1]))] != 0;
    }

    /// One bit for each scan number 0..MAX_SCAN_NUMBER, so a lookup costs
    /// the same for one reference as for a hundred. Every number a run can
    /// want lies in that range. Scan n is bit n % 64 of word n / 64: plain
    /// words, which the AVX2 search fetches one for each of four lines.
    std::array<std::uint64_t, (MAX_SCAN_NUMBER + 64) / 64> scans{};
    /// Nonzero for each pair of first bytes that a line for a wanted scan
    /// can begin with: the first two digits of a wanted number (a one-digit
    /// number followed by any byte but a digit), and any pair that begins
    /// with a blank, a sign or a '0', whose number only the full scan can
    /// tell, unless its second byte ends the line. A pair that begins with a
    /// newline, an empty line's, is zero whatever its second byte.
    std::array<std::uint8_t, pairindex(255, 255) + 1> prefixes{};
};

}  // namespace aimtrim

#endif
