// The wanted set: the scan numbers a file is read for, and the filter on
// the first bytes of a line with which the line search passes over most
// other lines at a glance.
#ifndef AIMTRIM_WANTEDSCANS_H
#define AIMTRIM_WANTEDSCANS_H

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
/// of a line, and on its third after two digits, that lets the search pass
/// over most other lines at a glance.
struct wantedscans {
    /// Wants no scan: only the pairs whose number only the full scan can
    /// tell pass the filter.
    wantedscans();

    /// Wants scan, which must lie in 0..MAX_SCAN_NUMBER.
    void add(std::int32_t scan);

    bool has(const numberscan& scan) const {
        return inrange(scan) && scans[static_cast<std::size_t>(scan.value)];
    }
    /// The filter's entry for a line's first two bytes, at line; where it
    /// is zero, the line is for no wanted scan.
    unsigned filterentry(const char* line) const {
        return prefixes[pairindex(static_cast<unsigned char>(line[0]),
                                  static_cast<unsigned char>(line[1]))];
    }

    /// The class of a line's third byte that the filter tells apart: its
    /// digit where that is below 7, else 7: for 7, 8, 9 and every byte that
    /// is no digit.
    static constexpr unsigned thirdclass(char third) {
        const unsigned digit =
            static_cast<unsigned>(static_cast<unsigned char>(third)) - unsigned{'0'};
        return digit < 7 ? digit : 7;
    }
    /// Whether a line whose first two bytes have the filter's entry and
    /// whose third byte is third may be for a wanted scan.
    static constexpr bool passesthird(unsigned entry, char third) {
        return (entry >> thirdclass(third) & 1) != 0;
    }

    /// One bit for each scan number 0..MAX_SCAN_NUMBER, so a lookup costs
    /// the same for one reference as for a hundred. Every number a run can
    /// want lies in that range.
    std::bitset<MAX_SCAN_NUMBER + 1> scans;
    /// Nonzero for each pair of first bytes that a line for a wanted scan
    /// can begin with: the first two digits of a wanted number (a one-digit
    /// number followed by any byte but a digit), and any pair that begins
    /// with a blank, a sign or a '0', whose number only the full scan can
    /// tell, unless its second byte ends the line. A pair that begins with a
    /// newline, an empty line's, is zero whatever its second byte. The
    /// entry of the first two digits of wanted numbers has a bit for the
    /// thirdclass of each one's third byte: of its third digit, or of the
    /// byte after a two-digit number, which is no digit; every other
    /// nonzero entry has all eight bits, as its third byte tells nothing.
    std::array<std::uint8_t, pairindex(255, 255) + 1> prefixes{};
};

}  // namespace aimtrim

#endif
