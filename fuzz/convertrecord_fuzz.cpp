// Compares the hand-written record converter with std::sscanf on the same
// bytes, for both record formats, and stops at the first disagreement: on
// whether the record is used, and for a used record on the scan number and
// on both values to the bit.
//
// Input: one byte whose lowest bit chooses the format, then the record; like
// the record the line reader hands out, it ends at the first NUL.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "aimtrim.h"
#include "convertrecord.h"
#include "fuzzcheck.h"
#include "readers.h"

using aimtrimfuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const char* format = (data[0] & 1U) != 0 ? aimtrim::CAL_FORMAT : aimtrim::MODEL_FORMAT;
    static const aimtrim::recordlayout MODEL_LAYOUT = aimtrim::layoutof(aimtrim::MODEL_FORMAT);
    static const aimtrim::recordlayout CAL_LAYOUT = aimtrim::layoutof(aimtrim::CAL_FORMAT);
    const aimtrim::recordlayout& layout = (data[0] & 1U) != 0 ? CAL_LAYOUT : MODEL_LAYOUT;
    const std::string record(reinterpret_cast<const char*>(data) + 1, size - 1);

    int wantscan = 0;
    aimtrim::pointpair want{};
    const bool wantused =
        std::sscanf(record.c_str(), format, &wantscan, &want.first, &want.second) == 3;
    int scan = 0;
    aimtrim::pointpair values{};
    const bool used = aimtrim::convertrecord(record.c_str(), format, layout, scan, values);

    check(used == wantused, wantused ? "sscanf uses the record, the converter does not"
                                     : "the converter uses a record that sscanf does not");
    if (!used) return 0;
    check(scan == wantscan, "the scan number");
    check(aimtrimfuzz::samebits(values.first, want.first), "the first value");
    check(aimtrimfuzz::samebits(values.second, want.second), "the second value");
    return 0;
}
