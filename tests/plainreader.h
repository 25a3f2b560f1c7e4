// The plain reader that the unit tests and the fuzz targets hold the tool's
// reading against: a file split at newlines, each line's leading number
// read as "%d" reads it but never wrapped, and each line converted whole by
// the C library with both record formats, which it spells out itself from
// README.md's tables of fields. It is slow and obvious on purpose; nothing
// of the tool's own reading is used here, its formats included.
#ifndef AIMTRIM_TESTS_PLAINREADER_H
#define AIMTRIM_TESTS_PLAINREADER_H

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "aimtrim.h"

namespace aimtrimplain {

using aimtrim::pointpair;

/// Where a long number stops growing: beyond 32 bits, and far outside the
/// scan numbers, so a saturated number is never mistaken for a wanted one.
inline constexpr long long SATURATED = 10'000'000'000LL;

/// The leading number of text as "%d" reads it (white space, an optional
/// sign, then digits, whatever follows them), but saturated at SATURATED
/// instead of wrapped; nullopt if there is none. A NUL is a character like
/// any other that is neither white space nor a digit.
inline std::optional<long long> leadingnumber(std::string_view text) {
    const auto isdigit = [text](std::size_t at) {
        return at < text.size() && text[at] >= '0' && text[at] <= '9';
    };
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!isdigit(i)) return std::nullopt;
    long long value = 0;
    for (; isdigit(i); ++i) value = std::min(value * 10 + (text[i] - '0'), SATURATED);
    return negative ? -value : value;
}

/// True if value is a scan number a run can want, 0..MAX_SCAN_NUMBER.
inline bool inscanrange(long long value) { return value >= 0 && value <= aimtrim::MAX_SCAN_NUMBER; }

/// The lines of content without their newlines; a last line without one
/// counts.
inline std::vector<std::string> splitlines(std::string_view content) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string_view::npos) end = content.size();
        lines.emplace_back(content.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

/// Equal floats to the bit, so that a NaN equals itself.
inline bool samebits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

inline bool samebits(pointpair a, pointpair b) {
    return samebits(a.first, b.first) && samebits(a.second, b.second);
}

/// The kinds of field in README.md's tables of the two record formats.
enum class fieldtype { integer, real, word };

// The two tables of README.md, a row to a line.
// clang-format off

/// The fields of a model file line, in order.
inline constexpr fieldtype MODEL_FIELDS[] = {
    fieldtype::integer,                                          // 1, the scan number
    fieldtype::integer, fieldtype::integer, fieldtype::integer,  // 2-4
    fieldtype::real,                                             // 5
    fieldtype::word,                                             // 6
    fieldtype::real, fieldtype::real, fieldtype::real,
    fieldtype::real, fieldtype::real, fieldtype::real,           // 7-12
    fieldtype::word,                                             // 13
    fieldtype::real, fieldtype::real,                            // 14, 15, the values
};

/// The fields of a calibration reference file line, in order.
inline constexpr fieldtype CAL_FIELDS[] = {
    fieldtype::integer,                                          // 1, the scan number
    fieldtype::integer, fieldtype::integer, fieldtype::integer,  // 2-4
    fieldtype::real, fieldtype::real,
    fieldtype::real, fieldtype::real,                            // 5-8
    fieldtype::real, fieldtype::real,                            // 9, 10, the values
};

// clang-format on
static_assert(std::size(MODEL_FIELDS) == 15 && std::size(CAL_FIELDS) == 10);

/// The sscanf format that converts these fields in turn, blanks between
/// them: "%d" an integer, "%f" a real, "%s" a word. The first field and the
/// last two are kept, and every other is converted and thrown away ("%*").
inline std::string recordformat(std::span<const fieldtype> fields) {
    std::string format;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) format += ' ';
        format += i == 0 || i + 2 >= fields.size() ? "%" : "%*";
        format += fields[i] == fieldtype::integer ? 'd' : fields[i] == fieldtype::real ? 'f' : 's';
    }
    return format;
}

/// The two formats, made once.
inline const char* modelrecord() {
    static const std::string format = recordformat(MODEL_FIELDS);
    return format.c_str();
}
inline const char* calrecord() {
    static const std::string format = recordformat(CAL_FIELDS);
    return format.c_str();
}

/// A line converted with both record formats: what each sscanf returned
/// and filled.
struct conversion {
    int modelcount = 0;
    int modelscan = 0;
    pointpair model{};
    int calcount = 0;
    int calscan = 0;
    pointpair cal{};
};

inline conversion convert(const char* line) {
    conversion c;
    c.modelcount = std::sscanf(line, modelrecord(), &c.modelscan, &c.model.first, &c.model.second);
    c.calcount = std::sscanf(line, calrecord(), &c.calscan, &c.cal.first, &c.cal.second);
    return c;
}

/// Equal conversions, the values to the bit.
inline bool operator==(const conversion& a, const conversion& b) {
    return a.modelcount == b.modelcount && a.modelscan == b.modelscan &&
           samebits(a.model, b.model) && a.calcount == b.calcount && a.calscan == b.calscan &&
           samebits(a.cal, b.cal);
}

inline std::ostream& operator<<(std::ostream& out, const conversion& c) {
    return out << "{model " << c.modelcount << ": " << c.modelscan << " " << c.model.first << " "
               << c.model.second << ", cal " << c.calcount << ": " << c.calscan << " "
               << c.cal.first << " " << c.cal.second << "}";
}

/// What a reader for scans must hand out of content, in file order: every
/// line whose leading number is one of them, converted.
inline std::vector<conversion> wantedrecords(std::string_view content,
                                             const std::vector<int>& scans) {
    std::vector<conversion> out;
    for (const std::string& line : splitlines(content)) {
        const std::optional<long long> number = leadingnumber(line);
        if (number && inscanrange(*number) && std::ranges::find(scans, *number) != scans.end())
            out.push_back(convert(line.c_str()));
    }
    return out;
}

/// The slots of a run that the two readers fill: the target's model values,
/// and each reference's model and calibration values.
struct slots {
    pointpair targetmodel;
    std::vector<pointpair> model;
    std::vector<pointpair> cal;
};

/// The slots as content, read as both the model file and the calibration
/// reference file, fills them: each from the last line for its scan that
/// converts whole with the slot's format; NO_INFO where none does.
inline slots expectedslots(std::string_view content, int target, const std::vector<int>& refs) {
    constexpr pointpair NONE = {aimtrim::NO_INFO, aimtrim::NO_INFO};
    slots s{NONE, std::vector<pointpair>(refs.size(), NONE),
            std::vector<pointpair>(refs.size(), NONE)};
    for (const std::string& line : splitlines(content)) {
        const std::optional<long long> number = leadingnumber(line);
        if (!number) continue;
        const conversion c = convert(line.c_str());
        if (*number == target && c.modelcount == 3) s.targetmodel = c.model;
        for (std::size_t i = 0; i < refs.size(); ++i) {
            if (refs[i] != *number) continue;
            if (c.modelcount == 3) s.model[i] = c.model;
            if (c.calcount == 3) s.cal[i] = c.cal;
        }
    }
    return s;
}

/// The first slot in which state differs from want, or "" if none does.
inline std::string slotmismatch(const aimtrim::runstate& state, const slots& want) {
    if (!samebits(state.targetmodel, want.targetmodel)) return "the target's model values";
    const aimtrim::reftable& refs = state.reftable;
    for (std::size_t i = 0; i < want.model.size(); ++i) {
        const std::string which = "reference " + std::to_string(refs.refscan[i]);
        if (!samebits({refs.refmodelfirst[i], refs.refmodelsecond[i]}, want.model[i]))
            return which + ": model values";
        if (!samebits({refs.refcalfirst[i], refs.refcalsecond[i]}, want.cal[i]))
            return which + ": calibration values";
    }
    return "";
}

}  // namespace aimtrimplain

#endif
