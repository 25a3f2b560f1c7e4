// The scan-number syntax shared by the command line and the leading field of
// every file record: that of the C library's "%d" conversion, without its
// wrap-around. Leading white space is skipped, an optional sign and decimal
// digits are read, and reading stops at the first other character.
//
// The scanner is resumable so that a record's leading field may be scanned
// across the blocks a file is read in, and it never accumulates more than
// MAX_SCAN_NUMBER, so no digit string can overflow it.
#ifndef AIMTRIM_SCANNUMBER_H
#define AIMTRIM_SCANNUMBER_H

#include <cstdint>

#include "aimtrim.h"

namespace aimtrim {

struct numberscan {
    enum phase : std::uint8_t {
        leading,    ///< skipping white space; nothing else seen yet
        signseen,   ///< a sign was read, a digit must follow
        digits,     ///< inside the digits
        complete,   ///< a number ended; value and outofrange are final
        notnumber,  ///< no digit where one was needed
    };
    phase at = leading;
    bool negative = false;
    bool outofrange = false;  ///< magnitude above MAX_SCAN_NUMBER, or below 0
    std::int32_t value = 0;   ///< magnitude so far, kept at most MAX_SCAN_NUMBER
};

/// True for the characters the C library's isspace takes in the "C" locale.
inline bool isscanspace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

/// Marks the number as ended; a nonzero negative number is out of range.
inline void endnumber(numberscan& scan) {
    scan.at = numberscan::complete;
    if (scan.negative && scan.value != 0) scan.outofrange = true;
}

/// Feeds [p, end) to the scan and returns where it stopped: the character
/// that ended the number or showed there is none, or end if undecided.
inline const char* scannumber(numberscan& scan, const char* p, const char* end) {
    for (; p != end; ++p) {
        const char c = *p;
        const bool isdigit = c >= '0' && c <= '9';
        switch (scan.at) {
            case numberscan::leading:
                if (isscanspace(c)) continue;
                if (c == '+' || c == '-') {
                    scan.negative = c == '-';
                    scan.at = numberscan::signseen;
                    continue;
                }
                [[fallthrough]];
            case numberscan::signseen:
                if (!isdigit) {
                    scan.at = numberscan::notnumber;
                    return p;
                }
                scan.at = numberscan::digits;
                [[fallthrough]];
            case numberscan::digits:
                if (!isdigit) {
                    endnumber(scan);
                    return p;
                }
                if (!scan.outofrange) {
                    scan.value = scan.value * 10 + (c - '0');
                    if (scan.value > MAX_SCAN_NUMBER) scan.outofrange = true;
                }
                continue;
            case numberscan::complete:
            case numberscan::notnumber:
                return p;
        }
    }
    return p;
}

/// Ends the scan at the end of its text: digits read so far make a number.
inline void finishnumber(numberscan& scan) {
    if (scan.at == numberscan::digits) endnumber(scan);
    else if (scan.at != numberscan::complete) scan.at = numberscan::notnumber;
}

/// True if the scan yielded a number in 0..MAX_SCAN_NUMBER.
inline bool inrange(const numberscan& scan) {
    return scan.at == numberscan::complete && !scan.outofrange;
}

}  // namespace aimtrim

#endif
