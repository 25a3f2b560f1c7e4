#include "convertrecord.h"

#include <charconv>
#include <cstdint>
#include <cstdio>

#include "scannumber.h"

namespace aimtrim {

namespace {

enum class outcome { used, unused, unsure };

/// True where a numeric field may end for the fast path to be sure of it:
/// a blank or the end of the record. Anything else ("1.5" read as an
/// integer, "1e" or "0x10" as a real) is left to the C library.
bool endsfield(char c) { return c == '\0' || isscanspace(c); }

const char* skipdigits(const char* p) {
    while (isscandigit(*p)) ++p;
    return p;
}

/// An integer field of the form [+-]digits; its value if it fits in 32 bits.
outcome integerfield(const char*& p, bool kept, int& value) {
    const char* q = p + (*p == '+' || *p == '-' ? 1 : 0);  // one sign at most
    const char* end = skipdigits(q);
    if (end == q || !endsfield(*end)) return outcome::unsure;
    if (kept) {
        if (end - q > 9) return outcome::unsure;  // could leave the 32-bit range
        std::int64_t v = 0;
        for (const char* d = q; d != end; ++d) v = v * 10 + (*d - '0');
        value = static_cast<int>(*p == '-' ? -v : v);
    }
    p = end;
    return outcome::used;
}

/// A real field of the form [+-](digits[.digits]|.digits)[(e|E)[+-]digits],
/// converted to the nearest float as strtof does.
outcome realfield(const char*& p, bool kept, float& value) {
    const char* q = p + (*p == '+' || *p == '-' ? 1 : 0);  // one sign at most
    const char* start = p + (*p == '+' ? 1 : 0);           // from_chars takes no '+'
    const char* intend = skipdigits(q);
    const char* end = intend;
    if (*end == '.') end = skipdigits(end + 1);
    if (intend == q && end - intend < 2) return outcome::unsure;  // no digit at all
    if (*end == 'e' || *end == 'E') {
        const char* exp = end + 1 + (end[1] == '+' || end[1] == '-' ? 1 : 0);
        const char* expend = skipdigits(exp);
        if (expend == exp) return outcome::unsure;
        end = expend;
    }
    if (!endsfield(*end)) return outcome::unsure;
    if (kept) {
        const auto [stop, error] = std::from_chars(start, end, value);
        if (error != std::errc{} || stop != end) return outcome::unsure;
    }
    p = end;
    return outcome::used;
}

outcome fastconvert(const char* p, const recordlayout& layout, int& scan, pointpair& values) {
    float* kept[2] = {&values.first, &values.second};
    int nkept = 0;
    for (int i = 0; i < layout.count; ++i) {
        while (isscanspace(*p)) ++p;
        // The record ends before this field: the conversion stops here.
        if (*p == '\0') return nkept == 2 ? outcome::used : outcome::unused;
        outcome field = outcome::used;
        switch (layout.kinds[i]) {
            case 'D':
                field = integerfield(p, true, scan);
                break;
            case 'd': {
                int ignored = 0;
                field = integerfield(p, false, ignored);
                break;
            }
            case 'F':
                field = realfield(p, true, *kept[nkept]);
                ++nkept;
                break;
            case 'f': {
                float ignored = 0.0F;
                field = realfield(p, false, ignored);
                break;
            }
            default:  // 's': any run of characters that are not blanks
                while (*p != '\0' && !isscanspace(*p)) ++p;
                break;
        }
        if (field != outcome::used) return field;
    }
    return outcome::used;
}

}  // namespace

recordlayout layoutof(const char* format) {
    recordlayout layout{};
    layout.plain = true;
    const char* p = format;
    while (*p != '\0' && layout.plain) {
        if (p != format) {
            if (*p != ' ') break;
            ++p;
        }
        const bool suppressed = p[0] == '%' && p[1] == '*';
        const char* kind = p + (suppressed ? 2 : 1);
        const bool known = p[0] == '%' && (*kind == 'd' || *kind == 'f' || *kind == 's') &&
                           !(*kind == 's' && !suppressed);
        if (!known || layout.count == static_cast<int>(sizeof layout.kinds)) {
            layout.plain = false;
            break;
        }
        layout.kinds[layout.count++] = suppressed ? *kind : static_cast<char>(*kind - 'a' + 'A');
        p = kind + 1;
    }
    if (*p != '\0') layout.plain = false;
    // The fast path fills a scan number and then two values, in that order.
    int kept = 0;
    for (int i = 0; i < layout.count; ++i) {
        const char k = layout.kinds[i];
        if (k == 'D' && kept != 0) layout.plain = false;
        if (k == 'F' && kept == 0) layout.plain = false;
        if (k == 'D' || k == 'F') ++kept;
    }
    if (kept != 3) layout.plain = false;
    return layout;
}

bool convertrecord(const char* record, const char* format, const recordlayout& layout, int& scan,
                   pointpair& values) {
    if (layout.plain) {
        const outcome fast = fastconvert(record, layout, scan, values);
        if (fast != outcome::unsure) return fast == outcome::used;
    }
    return std::sscanf(record, format, &scan, &values.first, &values.second) == 3;
}

}  // namespace aimtrim
