// The scan-number syntax shared by the command line and the leading field of
// every file record: that of the C library's "%d" conversion, without its
// wrap-around. Leading white space is skipped, an optional sign and decimal
// digits are read, and reading stops at the first other character.
//
// The scanner is resumable so that a record's leading field may be scanned
// across the blocks a file is read in, and it stops accumulating once the
// number is out of range, so no digit string can overflow it.
//
// An argument may begin with any white space, a newline included. A record
// is one line, so in a file a newline ends the leading field: a record whose
// white space runs to its newline holds no number, and the scan of it looks
// at no byte of the lines after it.
#ifndef AIMTRIM_SCANNUMBER_H
#define AIMTRIM_SCANNUMBER_H

#include <bit>
#include <cstdint>
#include <cstring>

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
    /// Magnitude so far; meaningful only while in range. Once above
    /// MAX_SCAN_NUMBER it grows no more, so it stays below 10 times that.
    std::int32_t value = 0;
};

/// What a leading field belongs to, which decides whether a newline may
/// stand in its leading white space.
enum class fieldkind : std::uint8_t {
    argument,  ///< a command-line argument: a newline is white space
    record,    ///< a line of a file: a newline ends the field
};

/// True for the characters the C library's isspace takes in the "C" locale.
inline bool isscanspace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

/// True for the white space that may stand before a field's number.
template <fieldkind kind>
inline bool isleadingspace(char c) {
    if constexpr (kind == fieldkind::record) {
        if (c == '\n') return false;
    }
    return isscanspace(c);
}

/// Marks the number as ended; a nonzero negative number is out of range.
inline void endnumber(numberscan& scan) {
    scan.at = numberscan::complete;
    if (scan.negative && scan.value != 0) scan.outofrange = true;
}

inline bool isscandigit(char c) { return c >= '0' && c <= '9'; }

/// Feeds [p, end) to the scan and returns where it stopped: the character
/// that ended the number or showed there is none, or end if undecided.
/// Each phase is a loop of its own rather than one loop over a switch:
/// most fields begin with a digit and go straight to the digit loop.
template <fieldkind kind>
inline const char* scannumber(numberscan& scan, const char* p, const char* end) {
    switch (scan.at) {
        case numberscan::leading:
            while (p != end && isleadingspace<kind>(*p)) ++p;
            if (p == end) return p;
            if (*p == '+' || *p == '-') {
                scan.negative = *p == '-';
                scan.at = numberscan::signseen;
                ++p;
            }
            [[fallthrough]];
        case numberscan::signseen:
            if (p == end) return p;
            if (!isscandigit(*p)) {
                scan.at = numberscan::notnumber;
                return p;
            }
            scan.at = numberscan::digits;
            [[fallthrough]];
        case numberscan::digits:
            for (; p != end && isscandigit(*p); ++p) {
                if (scan.outofrange) continue;
                scan.value = scan.value * 10 + (*p - '0');
                if (scan.value > MAX_SCAN_NUMBER) scan.outofrange = true;
            }
            if (p != end) endnumber(scan);
            return p;
        case numberscan::complete:
        case numberscan::notnumber:
            break;
    }
    return p;
}

/// The common case of scannumber, for a field that begins with one to seven
/// digits and no blank or sign: the field is judged with one 8-byte load and
/// a few multiplications instead of a loop over its characters. It runs for
/// each line that the filter on its first bytes passes, which with
/// references spread over the scan range is a line in eight or so of a
/// file, and without the third byte nearly every line; CONTRIBUTING.md's
/// performance section gives what it saves there. p must have eight
/// readable bytes. Returns false, leaving the scan untouched, for any other
/// field; scannumber then decides.
inline bool scanshortnumber(numberscan& scan, const char* p) {
    if constexpr (std::endian::native != std::endian::little) return false;
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);  // little-endian: p[0] in the low byte
    const std::uint64_t values = word ^ 0x3030303030303030ULL;  // a digit byte becomes 0..9
    // High bit of each byte that is not a digit. A carry out of a byte that
    // is not a digit can only disturb the bytes after it, and only the first
    // byte that is not a digit counts.
    const std::uint64_t nondigit =
        ((values + 0x7676767676767676ULL) | values) & 0x8080808080808080ULL;
    if (nondigit == 0) return false;
    const int digits = std::countr_zero(nondigit) / 8;
    if (digits == 0) return false;
    // Shift the digits to the top so the bytes before them read as leading
    // zeros, then combine pairs, quads and octets of digits.
    std::uint64_t x = values << (8 * (8 - digits));
    x = (x * 10 + (x >> 8)) & 0x00FF00FF00FF00FFULL;
    x = (x * 100 + (x >> 16)) & 0x0000FFFF0000FFFFULL;
    x = (x * 10000 + (x >> 32)) & 0xFFFFFFFFULL;
    scan.at = numberscan::complete;
    scan.outofrange = x > static_cast<std::uint64_t>(MAX_SCAN_NUMBER);
    scan.value = scan.outofrange ? 0 : static_cast<std::int32_t>(x);
    return true;
}

/// Ends the scan at the end of its text: digits read so far make a number.
inline void finishnumber(numberscan& scan) {
    if (scan.at == numberscan::digits)
        endnumber(scan);
    else if (scan.at != numberscan::complete)
        scan.at = numberscan::notnumber;
}

/// True once the scan has decided: a number ended, or there is none.
inline bool isdecided(const numberscan& scan) {
    return scan.at == numberscan::complete || scan.at == numberscan::notnumber;
}

/// Scans a leading field that runs at most to end, reading nothing at or
/// past readable (end <= readable), and returns judge(scan): with one load
/// where the field is short and eight bytes are readable, else in full, and
/// then undecided if the field runs up to end. Each path judges its own
/// scan, so the judgement on the short path sees a scan known to be
/// complete. The judgement is a parameter, not left to the caller, for the
/// line search: with references spread over the scan range it judges
/// nearly every line, and there one scan judged after either path ran
/// measurably slower (CONTRIBUTING.md's performance section).
template <fieldkind kind, class judgement>
inline auto judgefield(const char* p, const char* end, const char* readable, judgement judge) {
    numberscan scan;
    if (readable - p >= 8 && scanshortnumber(scan, p)) return judge(scan);
    scannumber<kind>(scan, p, end);
    return judge(scan);
}

/// The scan of the leading field of a whole text, a line or an argument,
/// that ends at end; reads nothing at or past readable (end <= readable).
template <fieldkind kind>
inline numberscan scanwhole(const char* p, const char* end, const char* readable) {
    return judgefield<kind>(p, end, readable, [](numberscan scan) {
        finishnumber(scan);
        return scan;
    });
}

/// True if the scan yielded a number in 0..MAX_SCAN_NUMBER.
inline bool inrange(const numberscan& scan) {
    return scan.at == numberscan::complete && !scan.outofrange;
}

}  // namespace aimtrim

#endif
