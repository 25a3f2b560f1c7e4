#include "wantedscans.h"

namespace aimtrim {

namespace {

/// The filter's entry for a pair whose third byte tells nothing.
constexpr std::uint8_t ANY_THIRD = 0xFF;

}  // namespace

wantedscans::wantedscans() {
    // A blank, a sign or a leading zero may stand before any number, so a
    // line that begins so is left to the full scan, unless the line ends at
    // its second byte: a lone blank or sign is no number, and a lone '0' is
    // scan 0, which add lets through if it is wanted. A newline is no blank
    // here, as it ends the line.
    for (unsigned first = 0; first < 256; ++first) {
        const auto lead = static_cast<char>(first);
        if (!isleadingspace<fieldkind::record>(lead) && lead != '+' && lead != '-' && lead != '0')
            continue;
        for (unsigned second = 0; second < 256; ++second) {
            if (second != '\n') prefixes[pairindex(first, second)] = ANY_THIRD;
        }
    }
}

void wantedscans::add(std::int32_t scan) {
    scans[static_cast<std::size_t>(scan)] = true;
    const auto digit = [](std::int32_t d) { return static_cast<unsigned>('0' + d); };
    if (scan < 10) {
        // The number's one digit, then anything that ends it.
        for (unsigned second = 0; second < 256; ++second) {
            if (!isscandigit(static_cast<char>(second)))
                prefixes[pairindex(digit(scan), second)] = ANY_THIRD;
        }
        return;
    }
    // The first two digits, and the byte after them: the third digit, or
    // for a two-digit number whatever ends it, which is no digit.
    char third = ' ';
    if (scan >= 100) {
        while (scan >= 1000) scan /= 10;
        third = static_cast<char>(digit(scan % 10));
        scan /= 10;
    }
    prefixes[pairindex(digit(scan / 10), digit(scan % 10))] |=
        static_cast<std::uint8_t>(1U << thirdclass(third));
}

}  // namespace aimtrim
