// The manual page against the tool it documents: its DIAGNOSTICS are exactly
// the messages the sources write, its examples are what the built tool
// prints, and its version is the build's. The page is read as groff prints
// it on a terminal, so what is compared is what a reader sees.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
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

// ---- The manual page, as printed -------------------------------------------

/// How far the man macros indent body text; tagged paragraphs' bodies and
/// the indented example blocks go deeper.
constexpr std::size_t BODY_INDENT = 7;

struct pageline {
    std::string section;  ///< the heading of the section the line is in
    std::string text;     ///< as printed, indent included; empty between paragraphs
    std::size_t indent() const { return text.empty() ? 0 : text.find_first_not_of(' '); }
};

/// The page in plain text, with neither hyphenation nor a line break within
/// a paragraph, so that no message or command is split; nothing if groff is
/// not installed.
std::optional<std::vector<pageline>> renderpage() {
    const std::string command = "groff -man -T utf8 -P -cbou -rHY=0 -rLL=1000n '" + SOURCE_DIR +
                                "/man/aimtrim.1'";
    // A fixed command line through the shell, whose status 127 says that
    // there is no groff.
    FILE* groff = popen(command.c_str(), "r");  // NOLINT(cert-env33-c)
    if (groff == nullptr) throw std::runtime_error("cannot run " + command);
    std::string text;
    std::array<char, 4096> block{};
    for (std::size_t n = 0; (n = std::fread(block.data(), 1, block.size(), groff)) > 0;)
        text.append(block.data(), n);
    const int status = pclose(groff);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return std::nullopt;
    if (status != 0) throw std::runtime_error(command + " failed");

    std::vector<pageline> page;
    std::istringstream lines(text);
    std::string section;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] != ' ') section = line;
        page.push_back({section, line});
    }
    return page;
}

const std::optional<std::vector<pageline>>& page() {
    static const std::optional<std::vector<pageline>> rendered = renderpage();
    return rendered;
}

/// The DIAGNOSTICS tags: lines at the body indent whose next line, the
/// tag's description, is indented deeper.
std::vector<std::string> diagnostics() {
    const std::vector<pageline>& lines = *page();
    std::vector<std::string> tags;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].section == "DIAGNOSTICS" && lines[i].indent() == BODY_INDENT &&
            lines[i + 1].indent() > BODY_INDENT)
            tags.push_back(lines[i].text.substr(BODY_INDENT));
    }
    return tags;
}

/// The indented example blocks of a section, in order: runs of lines deeper
/// than the body text, each without the indent of its first line and ending
/// in a newline.
std::vector<std::string> examples(const std::string& section) {
    std::vector<std::string> blocks;
    std::size_t indent = std::string::npos;  // of the block being read, npos between blocks
    for (const pageline& line : *page()) {
        if (line.section != section || line.indent() <= BODY_INDENT) {
            indent = std::string::npos;
            continue;
        }
        if (indent == std::string::npos) {
            indent = line.indent();
            blocks.emplace_back();
        }
        blocks.back() += line.text.substr(std::min(indent, line.indent())) + "\n";
    }
    return blocks;
}

/// The tests that read the page skip, as the lint of the page does, when
/// there is no groff to print it.
class ManualPage : public testing::Test {
protected:
    void SetUp() override {
        if (!page()) GTEST_SKIP() << "reading the manual page needs groff (groff-base)";
    }
};

// ---- The sources -----------------------------------------------------------

/// Every string literal of a C++ source, adjacent literals joined, outside
/// comments, character literals and #include lines. Escapes stay as
/// written, so a message with one other than its closing \n would show as
/// a mismatch with the page.
std::vector<std::string> stringliterals(const std::string& code) {
    // Tokens are taken leftmost first, so quotes in a comment and comment
    // markers in a literal are no more than text.
    static const std::regex TOKEN(
        R"re(#include[^\n]*|//[^\n]*|/\*[\s\S]*?\*/|'(?:[^'\\\n]|\\.)*'|"((?:[^"\\\n]|\\.)*)")re");
    std::vector<std::string> literals;
    std::size_t literalend = std::string::npos;  // where the previous token ended, if a literal
    for (auto t = std::sregex_iterator(code.begin(), code.end(), TOKEN); t != std::sregex_iterator();
         ++t) {
        const std::ssub_match body = (*t)[1];
        const auto start = static_cast<std::size_t>(t->position());
        if (body.matched && code.find_first_not_of(" \t\n", literalend) == start) {
            literals.back() += body.str();  // only blanks since the previous literal
        } else if (body.matched) {
            literals.push_back(body.str());
        }
        literalend = body.matched ? start + static_cast<std::size_t>(t->length()) : std::string::npos;
    }
    return literals;
}

std::vector<std::string> sourceliterals() {
    std::vector<std::string> literals;
    for (const auto& entry : std::filesystem::directory_iterator(SOURCE_DIR + "/src")) {
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h") continue;
        const std::vector<std::string> found = stringliterals(readfile(entry.path().string()));
        literals.insert(literals.end(), found.begin(), found.end());
    }
    return literals;
}

/// The messages the sources write, as the page shows them: without the
/// newline, and with the scan number of a warning as N. The usage line and
/// the warnings are written whole; an error message is a plain sentence (a
/// literal with a blank and no conversion) handed to printabort, which
/// prints it after "ERROR:  ". Formats, such as the report's, have
/// conversions.
std::set<std::string> sourcemessages(const std::vector<std::string>& literals) {
    std::set<std::string> messages;
    for (const std::string& l : literals) {
        if (l.rfind("Usage:  ", 0) == 0 || l.rfind("WARNING:  ", 0) == 0) {
            messages.insert(std::regex_replace(std::regex_replace(l, std::regex(R"(\\n$)"), ""),
                                               std::regex("%d"), "N"));
        } else if (l.find(' ') != std::string::npos && l.find('%') == std::string::npos) {
            messages.insert("ERROR:  " + l);
        }
    }
    return messages;
}

/// The messages of a that are not in b, one to a line.
std::string without(const std::set<std::string>& a, const std::set<std::string>& b) {
    std::vector<std::string> rest;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(rest));
    std::string text;
    for (const std::string& m : rest) text += m + "\n";
    return text;
}

// ---- The tests -------------------------------------------------------------

TEST_F(ManualPage, DiagnosticsAreExactlyTheMessagesOfTheSources) {
    const std::vector<std::string> literals = sourceliterals();
    // The error messages only mean what the page says if printabort prints
    // them after this prefix.
    EXPECT_NE(std::count(literals.begin(), literals.end(), R"(ERROR:  %s\n)"), 0)
        << "no format ERROR:  %s\\n in src/";

    const std::set<std::string> written = sourcemessages(literals);
    const std::vector<std::string> tags = diagnostics();
    const std::set<std::string> documented(tags.begin(), tags.end());
    EXPECT_EQ(documented.size(), tags.size()) << "a message is documented twice";
    EXPECT_EQ(without(written, documented), "") << "written by the sources but not in DIAGNOSTICS";
    EXPECT_EQ(without(documented, written), "") << "in DIAGNOSTICS but not written by the sources";

    // Each kind was found at all, so the comparison above is not of two
    // empty sets.
    for (const char* kind : {"Usage:  ", "ERROR:  ", "WARNING:  "}) {
        EXPECT_TRUE(std::any_of(documented.begin(), documented.end(),
                                [&](const std::string& m) { return m.rfind(kind, 0) == 0; }))
            << kind;
    }
}

TEST(ManualPageSources, MessageExtraction) {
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

TEST_F(ManualPage, ExampleRunIsWhatTheToolPrints) {
    const std::vector<std::string> blocks = examples("EXAMPLES");
    const auto run = std::find_if(blocks.begin(), blocks.end(), [](const std::string& b) {
        return b.rfind("$ aimtrim ", 0) == 0;
    });
    ASSERT_NE(run, blocks.end()) << "no example run in EXAMPLES";
    const std::size_t commandend = run->find('\n');
    const std::vector<std::string> args = toolargs(run->substr(2, commandend - 2));

    // As on a terminal: the report, then the result line.
    const toolresult shared = runtool(args, stdoutmode::sharedfile);
    EXPECT_EQ(shared.status, 0);
    EXPECT_EQ(run->substr(commandend + 1), shared.err);

    // OUTPUT shows the two streams of the same run apart.
    const toolresult apart = runtool(args);
    EXPECT_EQ(examples("OUTPUT"), (std::vector<std::string>{apart.err, apart.out}));
}

TEST_F(ManualPage, LoopExampleCollectsWhatTheToolPrints) {
    const std::vector<std::string> blocks = examples("EXAMPLES");
    const std::regex loop(
        R"(^for target in ([0-9 ]+); do\n +(aimtrim [^\n]*?) *\\\n +([^\n]*) 2>/dev/null\n)");
    std::smatch parts;
    const auto found = std::find_if(blocks.begin(), blocks.end(), [&](const std::string& b) {
        return std::regex_search(b, parts, loop);
    });
    ASSERT_NE(found, blocks.end()) << "no loop over targets in the examples";
    ASSERT_NE(found + 1, blocks.end()) << "the loop's results are not shown";

    std::istringstream targets(parts[1].str());
    const std::string command = parts[2].str() + " " + parts[3].str();
    std::string collected;
    for (std::string target; targets >> target;) {
        std::vector<std::string> args = toolargs(command);
        std::replace(args.begin(), args.end(), std::string("\"$target\""), target);
        const toolresult r = runtool(args);
        EXPECT_EQ(r.status, 0) << target;
        collected += r.out;
    }
    EXPECT_EQ(*(found + 1), collected);
}

TEST_F(ManualPage, VersionIsTheBuilds) {
    // The footer gives the version at its left, then the date.
    const std::vector<pageline>& lines = *page();
    const auto footer = std::find_if(lines.rbegin(), lines.rend(),
                                     [](const pageline& l) { return !l.text.empty(); });
    ASSERT_NE(footer, lines.rend());
    EXPECT_EQ(footer->text.substr(0, footer->text.find("  ")),
              std::string("aimtrim ") + AIMTRIM_VERSION);
    EXPECT_NE(readfile(SOURCE_DIR + "/README.md").find(std::string("version ") + AIMTRIM_VERSION),
              std::string::npos)
        << "README.md does not give version " << AIMTRIM_VERSION;
}

}  // namespace
