// The messages the tool writes, taken from the string literals of src/, and
// the check that a document lists exactly those: the manual page's
// DIAGNOSTICS (manpage_test.cpp) and the README's tables of messages
// (readme_test.cpp) both hold to it.
#ifndef AIMTRIM_TESTS_DOCUMENTEDMESSAGES_H
#define AIMTRIM_TESTS_DOCUMENTEDMESSAGES_H

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "runtool.h"

#ifndef AIMTRIM_SOURCE_DIR
#error "AIMTRIM_SOURCE_DIR must name the source tree whose src/ writes the messages"
#endif

namespace aimtrimtest {

/// The messages src/ writes, as the page and the README show them.
inline std::set<std::string> writtenmessages() {
    // Every string literal of src/, escapes as written (a comment or character
    // literal gives an empty string). Tokens are taken leftmost first, so
    // quotes in a comment and comment markers in a literal are only text.
    static const std::regex TOKEN(
        R"re(//[^\n]*|/\*[\s\S]*?\*/|'(?:[^'\\\n]|\\.)*'|"((?:[^"\\\n]|\\.)*)")re");
    std::vector<std::string> literals;
    for (const auto& file :
         std::filesystem::directory_iterator(std::string(AIMTRIM_SOURCE_DIR) + "/src")) {
        if (file.path().extension() != ".cpp" && file.path().extension() != ".h") continue;
        const std::string code = readfile(file.path().string());
        literals.insert(literals.end(),
                        std::sregex_token_iterator(code.begin(), code.end(), TOKEN, 1),
                        std::sregex_token_iterator());
    }
    // The error messages only mean what the documents say if printabort
    // prints them after this prefix.
    EXPECT_NE(std::ranges::find(literals, std::string(R"(ERROR:  %s\n)")), literals.end())
        << "no format ERROR:  %s\\n in src/";

    // The usage line and the warnings are written whole, less their closing
    // \n, a warning's scan number shown as N. An error message is a plain
    // sentence, a literal with a blank and no conversion (the report's
    // formats have conversions).
    std::set<std::string> written;
    for (const std::string& l : literals) {
        if (l.starts_with("Usage:  ") || l.starts_with("WARNING:  "))
            written.insert(std::regex_replace(l.substr(0, l.size() - 2), std::regex("%d"), "N"));
        else if (l.find(' ') != std::string::npos && l.find('%') == std::string::npos)
            written.insert("ERROR:  " + l);
    }
    return written;
}

/// Checks that a document, where, lists exactly the messages of the sources.
inline void expectthemessagesofthesources(const std::set<std::string>& documented,
                                          const std::string& where) {
    const std::set<std::string> written = writtenmessages();
    std::vector<std::string> documentonly;
    std::vector<std::string> sourceonly;
    std::ranges::set_difference(documented, written, std::back_inserter(documentonly));
    std::ranges::set_difference(written, documented, std::back_inserter(sourceonly));
    EXPECT_EQ(documentonly, std::vector<std::string>{})
        << "in " << where << ", not written by src/";
    EXPECT_EQ(sourceonly, std::vector<std::string>{}) << "written by src/, not in " << where;

    // Each kind was found at all, in the document and so in the sources: the
    // comparison is not of two empty sets, and each kind is told apart.
    for (const std::string kind : {"Usage:  ", "ERROR:  ", "WARNING:  "})
        EXPECT_TRUE(std::ranges::any_of(documented, [&](auto& m) { return m.starts_with(kind); }))
            << kind << " in " << where;
}

}  // namespace aimtrimtest

#endif
