// The manual page against the tool it documents: its DIAGNOSTICS are exactly
// the messages the sources write, its examples are what the built tool
// prints, and its version is the build's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "runtool.h"

#ifndef AIMTRIM_SOURCE_DIR
#error "AIMTRIM_SOURCE_DIR must name the source tree"
#endif
#ifndef AIMTRIM_VERSION
#error "AIMTRIM_VERSION must give the project's version"
#endif

namespace {

using aimtrimtest::readfile;
using aimtrimtest::runtool;
using aimtrimtest::stdoutmode;
using aimtrimtest::toolresult;

const std::string SOURCE_DIR = AIMTRIM_SOURCE_DIR;

// ---- The manual page -------------------------------------------------------

/// The text a line of roff prints, with the escapes the page uses resolved.
/// Any other escape is left as it stands, so that it shows in a mismatch.
std::string unescape(const std::string& roff) {
    static const std::vector<std::pair<std::string, std::string>> ESCAPES = {
        {"\\(aq", "'"}, {"\\(dq", "\""}, {"\\(en", "-"}, {"\\-", "-"}, {"\\e", "\\"},
        {"\\~", " "},   {"\\ ", " "},    {"\\%", ""},    {"\\&", ""},  {"\\|", ""},
        {"\\fB", ""},   {"\\fI", ""},    {"\\fR", ""},   {"\\fP", ""}};
    std::string text;
    for (std::size_t i = 0; i < roff.size();) {
        const auto known = std::find_if(ESCAPES.begin(), ESCAPES.end(), [&](const auto& e) {
            return roff.compare(i, e.first.size(), e.first) == 0;
        });
        if (known != ESCAPES.end()) {
            text += known->second;
            i += known->first.size();
        } else {
            text += roff[i++];
        }
    }
    return text;
}

/// The arguments of a macro line, quotes removed.
std::vector<std::string> macroargs(const std::string& line) {
    std::vector<std::string> args;
    std::size_t i = line.find_first_of(" \t");
    while (i != std::string::npos && i < line.size()) {
        i = line.find_first_not_of(" \t", i);
        if (i == std::string::npos) break;
        std::string arg;
        if (line[i] == '"') {
            for (++i; i < line.size() && line[i] != '"'; ++i) arg += line[i];
            ++i;
        } else {
            for (; i < line.size() && line[i] != ' ' && line[i] != '\t'; ++i) arg += line[i];
        }
        args.push_back(arg);
    }
    return args;
}

/// What a line prints: the text of a text line or of a font macro; nothing
/// for any other request or macro.
std::optional<std::string> printed(const std::string& line) {
    if (line.empty() || (line[0] != '.' && line[0] != '\'')) return unescape(line);
    const std::string name = line.substr(1, line.find_first_of(" \t") - 1);
    const std::vector<std::string> args = macroargs(line);
    std::string text;
    if (name == "B" || name == "I") {
        for (const std::string& a : args) text += (text.empty() ? "" : " ") + a;
    } else if (name == "BI" || name == "IB" || name == "BR" || name == "RB" || name == "IR" ||
               name == "RI") {
        for (const std::string& a : args) text += a;  // alternating fonts, no blanks between
    } else {
        return std::nullopt;
    }
    return unescape(text);
}

struct exblock {
    std::string section;
    std::string text;  ///< the lines as printed, each ending in a newline
};

struct manpage {
    std::vector<std::string> diagnostics;  ///< the DIAGNOSTICS tags, as printed
    std::vector<exblock> examples;         ///< the .EX blocks, in order
    std::vector<std::string> title;        ///< the arguments of .TH
};

manpage readmanpage() {
    manpage page;
    std::istringstream in(readfile(SOURCE_DIR + "/man/aimtrim.1"));
    std::string section;
    std::string line;
    bool tagnext = false;
    std::optional<exblock> block;
    std::string joined;  // a line ended in \c continues on the next
    while (std::getline(in, line)) {
        if (line.rfind(".TH ", 0) == 0) page.title = macroargs(line);
        if (line.rfind(".SH ", 0) == 0) {
            const std::vector<std::string> args = macroargs(line);
            section = args.empty() ? "" : args[0];
        }
        if (line == ".EX") {
            block = exblock{section, ""};
            continue;
        }
        if (line == ".EE" && block) {
            page.examples.push_back(*block);
            block.reset();
            continue;
        }
        if (block) {
            const bool continues = line.size() >= 2 && line.compare(line.size() - 2, 2, "\\c") == 0;
            if (continues) line.resize(line.size() - 2);
            if (const std::optional<std::string> text = printed(line)) joined += *text;
            if (!continues) {
                block->text += joined + "\n";
                joined.clear();
            }
            continue;
        }
        if (tagnext) {
            const std::optional<std::string> tag = printed(line);
            if (!tag) continue;  // a request before the tag
            if (section == "DIAGNOSTICS") page.diagnostics.push_back(*tag);
            tagnext = false;
        }
        if (line == ".TP") tagnext = true;
    }
    return page;
}

// ---- The sources -----------------------------------------------------------

/// The value of a C++ string literal's body.
std::string literalvalue(const std::string& body) {
    std::string value;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] != '\\' || i + 1 == body.size()) {
            value += body[i];
            continue;
        }
        const char c = body[++i];
        value += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    }
    return value;
}

/// Every string literal of a C++ source, adjacent literals joined, outside
/// comments, character literals and #include lines.
std::vector<std::string> stringliterals(const std::string& code) {
    std::vector<std::string> literals;
    bool adjacent = false;  // only blanks since the last literal ended
    for (std::size_t i = 0; i < code.size();) {
        if (code.compare(i, 8, "#include") == 0) {
            i = code.find('\n', i);
            adjacent = false;
        } else if (code.compare(i, 2, "//") == 0) {
            i = code.find('\n', i);
        } else if (code.compare(i, 2, "/*") == 0) {
            i = code.find("*/", i + 2);
            if (i != std::string::npos) i += 2;
        } else if (code[i] == '"' || code[i] == '\'') {
            const char quote = code[i];
            std::size_t end = i + 1;
            while (end < code.size() && code[end] != quote) end += code[end] == '\\' ? 2 : 1;
            if (quote == '"') {
                const std::string value = literalvalue(code.substr(i + 1, end - i - 1));
                if (adjacent) {
                    literals.back() += value;
                } else {
                    literals.push_back(value);
                }
            }
            adjacent = quote == '"';
            i = end + 1;
            continue;
        } else {
            if (std::isspace(static_cast<unsigned char>(code[i])) == 0) adjacent = false;
            ++i;
        }
        if (i == std::string::npos) break;
    }
    return literals;
}

std::vector<std::string> sourceliterals() {
    std::vector<std::string> literals;
    for (const auto& entry : std::filesystem::directory_iterator(SOURCE_DIR + "/src")) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        for (std::string& l : stringliterals(readfile(entry.path().string())))
            literals.push_back(std::move(l));
    }
    return literals;
}

/// A message as the manual page shows it: without its newline, and with the
/// scan number of a warning as N.
std::string asdocumented(std::string message) {
    if (!message.empty() && message.back() == '\n') message.pop_back();
    return std::regex_replace(message, std::regex("%d"), "N");
}

/// The messages the sources write. The usage line and the warnings are
/// written whole; an error message is a plain sentence (a literal with a
/// blank and no conversion) handed to printabort, which prints it after
/// "ERROR:  ". Formats, such as the report's, have conversions.
std::set<std::string> sourcemessages(const std::vector<std::string>& literals) {
    std::set<std::string> messages;
    for (const std::string& l : literals) {
        if (l.rfind("Usage:  ", 0) == 0 || l.rfind("WARNING:  ", 0) == 0) {
            messages.insert(asdocumented(l));
        } else if (l.find(' ') != std::string::npos && l.find('%') == std::string::npos) {
            messages.insert("ERROR:  " + l);
        }
    }
    return messages;
}

std::string describe(const std::set<std::string>& messages) {
    std::string text;
    for (const std::string& m : messages) text += "\n  " + m;
    return text;
}

std::set<std::string> without(const std::set<std::string>& a, const std::set<std::string>& b) {
    std::set<std::string> rest;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::inserter(rest, rest.end()));
    return rest;
}

// ---- The tests -------------------------------------------------------------

TEST(ManualPage, DiagnosticsAreExactlyTheMessagesOfTheSources) {
    const std::vector<std::string> literals = sourceliterals();
    // The error messages only mean what the page says if printabort prints
    // them after this prefix.
    EXPECT_NE(std::find(literals.begin(), literals.end(), "ERROR:  %s\n"), literals.end());

    const std::set<std::string> written = sourcemessages(literals);
    const std::vector<std::string> tags = readmanpage().diagnostics;
    const std::set<std::string> documented(tags.begin(), tags.end());
    EXPECT_EQ(documented.size(), tags.size()) << "a message is documented twice";
    EXPECT_EQ(without(written, documented), std::set<std::string>{})
        << "written by the sources but not in DIAGNOSTICS:" << describe(without(written, documented));
    EXPECT_EQ(without(documented, written), std::set<std::string>{})
        << "in DIAGNOSTICS but not written by the sources:" << describe(without(documented, written));

    // Each kind was found at all, so the comparison above is not of two
    // empty sets.
    for (const char* kind : {"Usage:  ", "ERROR:  ", "WARNING:  "}) {
        EXPECT_TRUE(std::any_of(documented.begin(), documented.end(),
                                [&](const std::string& m) { return m.rfind(kind, 0) == 0; }))
            << kind;
    }
}

TEST(ManualPage, SourceMessageExtraction) {
    // Comments, includes and character literals hide no message and make
    // none; adjacent literals are one; conversions mark formats.
    const std::string code =
        "#include \"a b.h\"\n"
        "// printabort(\"In a comment\");\n"
        "/* \"Also a comment\" */ char q = '\"';\n"
        "printabort(\"Couldn't \" \"go on\");\n"
        "std::fputs(\"Usage:  tool file\\n\", stderr);\n"
        "std::fprintf(stderr, \"WARNING:  Scan %d\\n\", s);\n"
        "std::fprintf(stderr, \"value = %.1f\\n\", v);\n";
    EXPECT_EQ(sourcemessages(stringliterals(code)),
              (std::set<std::string>{"ERROR:  Couldn't go on", "Usage:  tool file",
                                     "WARNING:  Scan N"}));
}

/// A command shown in the page, its example paths made absolute.
std::vector<std::string> toolargs(const std::string& command) {
    std::istringstream words(command);
    std::vector<std::string> args;
    std::string word;
    words >> word;  // the tool's name
    while (words >> word) {
        if (word.rfind("examples/", 0) == 0) word.insert(0, SOURCE_DIR + "/");
        args.push_back(word);
    }
    return args;
}

TEST(ManualPage, ExampleRunIsWhatTheToolPrints) {
    const std::vector<exblock> blocks = readmanpage().examples;
    const auto run = std::find_if(blocks.begin(), blocks.end(), [](const exblock& b) {
        return b.section == "EXAMPLES" && b.text.rfind("$ aimtrim ", 0) == 0;
    });
    ASSERT_NE(run, blocks.end()) << "no example run in EXAMPLES";
    const std::size_t commandend = run->text.find('\n');
    const std::vector<std::string> args = toolargs(run->text.substr(2, commandend - 2));

    // As on a terminal: the report, then the result line.
    const toolresult shared = runtool(args, stdoutmode::sharedfile);
    EXPECT_EQ(shared.status, 0);
    EXPECT_EQ(run->text.substr(commandend + 1), shared.err);

    // OUTPUT shows the two streams of the same run apart.
    const toolresult apart = runtool(args);
    std::vector<std::string> output;
    for (const exblock& b : blocks) {
        if (b.section == "OUTPUT") output.push_back(b.text);
    }
    EXPECT_EQ(output, (std::vector<std::string>{apart.err, apart.out}));
}

TEST(ManualPage, LoopExampleCollectsWhatTheToolPrints) {
    const std::vector<exblock> blocks = readmanpage().examples;
    const std::regex loop(R"(^for target in ([0-9 ]+); do\n +(aimtrim [^\n]*?) *\\\n +([^\n]*) 2>/dev/null\n)");
    std::smatch parts;
    const auto found = std::find_if(blocks.begin(), blocks.end(), [&](const exblock& b) {
        return std::regex_search(b.text, parts, loop);
    });
    ASSERT_NE(found, blocks.end()) << "no loop over targets in the examples";
    ASSERT_NE(found + 1, blocks.end()) << "the loop's results are not shown";

    std::istringstream targets(parts[1].str());
    const std::string command = parts[2].str() + " " + parts[3].str();
    std::string collected;
    std::string target;
    while (targets >> target) {
        std::vector<std::string> args = toolargs(command);
        std::replace(args.begin(), args.end(), std::string("\"$target\""), target);
        const toolresult r = runtool(args);
        EXPECT_EQ(r.status, 0) << target;
        collected += r.out;
    }
    EXPECT_EQ((found + 1)->text, collected);
}

TEST(ManualPage, VersionIsTheBuilds) {
    const std::vector<std::string> title = readmanpage().title;
    ASSERT_GE(title.size(), 4U);
    EXPECT_EQ(title[3], std::string("aimtrim ") + AIMTRIM_VERSION);
    EXPECT_NE(readfile(SOURCE_DIR + "/README.md").find(std::string("version ") + AIMTRIM_VERSION),
              std::string::npos)
        << "README.md does not give version " << AIMTRIM_VERSION;
}

}  // namespace
