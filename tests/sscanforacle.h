// The oracle of the scan-number scanner, which the unit tests and the fuzz
// target share: the C library's "%d" on the same text for whether there is
// a number, where it ends and its value, and the plain reader's leading
// number, which never wraps, for whether it is a scan number a run can want.
#ifndef AIMTRIM_TESTS_SSCANFORACLE_H
#define AIMTRIM_TESTS_SSCANFORACLE_H

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>

#include "plainreader.h"
#include "scannumber.h"

namespace aimtrimplain {

/// What a finished scan that stopped stop bytes into text gets wrong,
/// against "%d" on text, which its first NUL ends as it ends a C string;
/// empty if nothing. The caller gives as text what the scan should see: a
/// record's field is the line up to its newline.
inline std::string sscanfdisagreement(const aimtrim::numberscan& scan, std::ptrdiff_t stop,
                                      const std::string& text) {
    int value = 0;
    int consumed = -1;
    const int converted = std::sscanf(text.c_str(), "%d%n", &value, &consumed);
    if ((scan.at == aimtrim::numberscan::complete) != (converted == 1)) return "a number or not";
    if (converted != 1) return "";
    if (stop != consumed) {
        return "where the number ends: at " + std::to_string(stop) + ", not " +
               std::to_string(consumed);
    }
    const std::optional<long long> exact = leadingnumber(text.c_str());
    if (!exact.has_value() || aimtrim::inrange(scan) != inscanrange(*exact))
        return "in range or not";
    if (aimtrim::inrange(scan) && scan.value != value) {
        return "the value: " + std::to_string(scan.value) + ", not " + std::to_string(value);
    }
    return "";
}

}  // namespace aimtrimplain

#endif
