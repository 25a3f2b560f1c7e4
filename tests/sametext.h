// The one comparison of a text with the text expected that the C++ tests
// share, for what the tool prints and what the documents show. A failure
// shows where the two first differ, line and column, with that line of
// each, then both texts whole, escaped as GoogleTest prints strings.
//
// The sign convention of every suite: "-" marks the actual text, what the
// tool printed, and "+" the expected one, what the test or the document
// says it prints. GoogleTest's own diff of EXPECT_EQ(actual, expected),
// the order of every other comparison in the tests, marks them the same
// way.
#ifndef AIMTRIM_TESTS_SAMETEXT_H
#define AIMTRIM_TESTS_SAMETEXT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>

namespace aimtrimtest {

/// text with a newline, tab or carriage return written as \n, \t or \r,
/// a backslash as \\ and every other byte outside printable ASCII as \xNN.
inline std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n' || c == '\t' || c == '\r' || c == '\\') {
            out += '\\';
            out += c == '\n' ? 'n' : c == '\t' ? 't' : c == '\r' ? 'r' : '\\';
        } else if (byte >= 0x20 && byte < 0x7f) {
            out += c;
        } else {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", byte);
            out += code;
        }
    }
    return out;
}

/// Where actual first differs from expected, and the line of each that
/// holds the place: "first differ at line L, column C" and the two lines,
/// "-" the actual one and "+" the expected one, with a caret under the
/// place; "" if the texts are the same.
inline std::string firstdifference(const std::string& actual, const std::string& expected) {
    const auto [a, e] = std::ranges::mismatch(actual, expected);
    const auto at = static_cast<std::size_t>(a - actual.begin());
    if (at == actual.size() && at == expected.size()) return "";
    const std::size_t start = at == 0 ? 0 : std::min(at, actual.rfind('\n', at - 1) + 1);
    const auto lineof = [&](const std::string& text) {
        const std::size_t end = text.find('\n', start);
        const std::string line =
            text.substr(start, end == std::string::npos ? end : end + 1 - start);
        return line.empty() ? std::string("(the text ends here)") : escaped(line);
    };
    const std::size_t linenumber =
        1 +
        static_cast<std::size_t>(
            std::count(actual.begin(), actual.begin() + static_cast<std::ptrdiff_t>(start), '\n'));
    const std::size_t column = at - start;
    return "first differ at line " + std::to_string(linenumber) + ", column " +
           std::to_string(column + 1) + ":\n- " + lineof(actual) + "\n+ " + lineof(expected) +
           "\n  " + std::string(escaped(actual.substr(start, column)).size(), ' ') + "^\n";
}

/// For EXPECT_PRED_FORMAT2(aimtrimtest::sametext, actual, expected): the
/// texts are the same, or the failure shows where they first differ and
/// both whole.
inline ::testing::AssertionResult sametext(const char* actualcode, const char* expectedcode,
                                           const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actualcode << " (-) and " << expectedcode << " (+) "
           << firstdifference(actual, expected) << actualcode << ", whole:\n  "
           << ::testing::PrintToString(actual) << "\n"
           << expectedcode << ", whole:\n  " << ::testing::PrintToString(expected);
}

}  // namespace aimtrimtest

#endif
