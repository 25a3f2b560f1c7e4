// Compares the hand-written scan-number scanner with the C library's "%d"
// on the same bytes and stops at the first disagreement. For every number
// that "%d" reads, the scanner must end it at the same character, and must
// take it as a wanted scan number exactly when its true value (the plain
// reader's, which does not wrap) lies in 0..MAX_SCAN_NUMBER, with the value
// "%d" gives.
// Fed in two pieces, as a leading field split across blocks is, the scanner
// must decide as it does on the whole text; and where the one-load check of
// a short field decides, it must decide the same. As a record's field, the
// text must read as "%d" reads it up to its first newline, and the scan
// must stop there at the latest.
//
// Input: one byte that chooses where the text is cut, then the text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzzcheck.h"
#include "scannumber.h"
#include "sscanforacle.h"

using aimtrim::fieldkind;
using aimtrim::numberscan;
using aimtrimfuzz::check;

namespace {

/// Checks a finished scan that stopped at stop against "%d" on the same
/// text, which is ended by a NUL, or by the newline of a record's line.
void checkwithsscanf(const numberscan& scan, std::ptrdiff_t stop, const std::string& text) {
    const std::string wrong = aimtrimplain::sscanfdisagreement(scan, stop, text);
    check(wrong.empty(), wrong);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const char* begin = text.data();
    const char* end = begin + text.size();
    const char* cut = begin + data[0] % size;

    numberscan whole;
    const char* stop = aimtrim::scannumber<fieldkind::argument>(whole, begin, end);
    aimtrim::finishnumber(whole);
    checkwithsscanf(whole, stop - begin, text);

    const std::string line = text.substr(0, text.find('\n'));
    numberscan record;
    const char* recordstop = aimtrim::scannumber<fieldkind::record>(record, begin, end);
    aimtrim::finishnumber(record);
    checkwithsscanf(record, recordstop - begin, line);
    check(recordstop - begin <= static_cast<std::ptrdiff_t>(line.size()),
          "a record's field ends at its newline");

    numberscan pieces;
    const char* p = aimtrim::scannumber<fieldkind::argument>(pieces, begin, cut);
    if (p == cut) p = aimtrim::scannumber<fieldkind::argument>(pieces, p, end);
    aimtrim::finishnumber(pieces);
    check(p == stop, "fed in two pieces: where the scan stops");
    check(pieces.at == whole.at && pieces.outofrange == whole.outofrange &&
              (!aimtrim::inrange(whole) || pieces.value == whole.value),
          "fed in two pieces: the number");

    numberscan shortscan;
    if (text.size() >= 8 && aimtrim::scanshortnumber(shortscan, begin)) {
        check(shortscan.at == whole.at && shortscan.outofrange == whole.outofrange &&
                  (!aimtrim::inrange(whole) || shortscan.value == whole.value),
              "the one-load check of a short field");
    }
    return 0;
}
