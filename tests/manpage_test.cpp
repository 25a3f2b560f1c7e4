// The manual page against the tool it documents: its DIAGNOSTICS are exactly
// the messages the sources write, its examples are what the built tool
// prints, and its version is the build's. The page is read as groff prints
// it on a terminal, so what is compared is what a reader sees. A
// difference of texts shows what the tool printed as "-" and what the page
// shows as "+".
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtool.h"
#include "sametext.h"

namespace {

using aimtrimtest::readfile;
using aimtrimtest::runtool;
using aimtrimtest::sametext;

const std::string SOURCE_DIR = AIMTRIM_SOURCE_DIR;

/// How far the man macros indent body text; tagged paragraphs' bodies and
/// the example blocks go deeper.
constexpr std::size_t BODY_INDENT = 7;

std::size_t indent(const std::string& line) {
    const std::size_t text = line.find_first_not_of(' ');
    return text == std::string::npos ? 0 : text;
}

/// The page in plain text, a line to an element, with neither hyphenation
/// nor a line break within a paragraph, so that no message or command is
/// split; nothing if groff is not installed. Rendered once.
const std::optional<std::vector<std::string>>& page() {
    static const auto lines = []() -> std::optional<std::vector<std::string>> {
        const std::string command =
            "groff -man -T utf8 -P -cbou -rHY=0 -rLL=1000n '" + SOURCE_DIR + "/man/aimtrim.1'";
        // A fixed command line through the shell, whose status 127 says that
        // there is no groff.
        FILE* groff = popen(command.c_str(), "r");  // NOLINT(cert-env33-c)
        if (groff == nullptr) throw std::runtime_error("cannot run " + command);
        std::string text;
        for (int c = 0; (c = std::fgetc(groff)) != EOF;) text += static_cast<char>(c);
        const int status = pclose(groff);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return std::nullopt;
        if (status != 0) throw std::runtime_error(command + " failed");
        std::vector<std::string> split;
        std::istringstream stream(text);
        for (std::string line; std::getline(stream, line);) split.push_back(line);
        return split;
    }();
    return lines;
}

/// The lines of a section, subsections included: those after its heading
/// up to the next heading, a line that starts unindented.
std::vector<std::string> section(const std::string& heading) {
    std::vector<std::string> lines;
    bool inside = false;
    for (const std::string& line : *page()) {
        if (!line.empty() && line[0] != ' ')
            inside = line == heading;
        else if (inside)
            lines.push_back(line);
    }
    return lines;
}

/// The indented example blocks of a section, in order: runs of lines deeper
/// than the body text, each without the indent of its first line and ending
/// in a newline.
std::vector<std::string> blocks(const std::string& heading) {
    std::vector<std::string> found;
    std::size_t depth = 0;  // the indent of the block being read, 0 between blocks
    for (const std::string& line : section(heading)) {
        if (indent(line) <= BODY_INDENT) {
            depth = 0;
            continue;
        }
        if (depth == 0) {
            depth = indent(line);
            found.emplace_back();
        }
        found.back() += line.substr(std::min(depth, indent(line))) + "\n";
    }
    return found;
}

/// The tests skip, as the lint of the page does, without groff. They run the
/// examples where the page runs them, in the directory above examples/.
class ManualPage : public testing::Test {
protected:
    void SetUp() override {
        if (!page()) GTEST_SKIP() << "reading the manual page needs groff (groff-base)";
        std::filesystem::current_path(SOURCE_DIR);
    }
};

/// The messages src/ writes, as the page shows them.
std::set<std::string> writtenmessages() {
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
    // The error messages only mean what the page says if printabort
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

/// Checks that the page's section where lists exactly the messages of the
/// sources.
void expectthemessagesofthesources(const std::set<std::string>& documented,
                                   const std::string& where) {
    const std::set<std::string> written = writtenmessages();
    std::vector<std::string> documentonly;
    std::vector<std::string> sourceonly;
    std::ranges::set_difference(documented, written, std::back_inserter(documentonly));
    std::ranges::set_difference(written, documented, std::back_inserter(sourceonly));
    EXPECT_EQ(documentonly, std::vector<std::string>{})
        << "in " << where << ", not written by src/";
    EXPECT_EQ(sourceonly, std::vector<std::string>{}) << "written by src/, not in " << where;

    // Each kind was found at all, in the page and so in the sources: the
    // comparison is not of two empty sets, and each kind is told apart.
    for (const std::string kind : {"Usage:  ", "ERROR:  ", "WARNING:  "})
        EXPECT_TRUE(std::ranges::any_of(documented, [&](auto& m) { return m.starts_with(kind); }))
            << kind << " in " << where;
}

TEST_F(ManualPage, DiagnosticsAreExactlyTheMessagesOfTheSources) {
    // The DIAGNOSTICS tags: lines at the body indent whose next line, the
    // tag's description, is indented deeper.
    const std::vector<std::string> lines = section("DIAGNOSTICS");
    std::set<std::string> documented;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        if (indent(lines[i]) == BODY_INDENT && indent(lines[i + 1]) > BODY_INDENT) {
            EXPECT_TRUE(documented.insert(lines[i].substr(BODY_INDENT)).second)
                << "documented twice: " << lines[i];
        }
    }
    expectthemessagesofthesources(documented, "DIAGNOSTICS");
}

/// The arguments of a command shown in the page: its words after the first.
std::vector<std::string> toolargs(const std::string& command) {
    std::istringstream words(command.substr(command.find(' ') + 1));
    return {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
}

TEST_F(ManualPage, ExampleRunIsWhatTheToolPrints) {
    const std::vector<std::string> shown = blocks("EXAMPLES");
    const auto run = std::ranges::find_if(shown, [](const std::string& b) {
        return b.starts_with("$ aimtrim ");
    });
    ASSERT_NE(run, shown.end()) << "no example run in EXAMPLES";
    const std::size_t commandend = run->find('\n');
    const std::vector<std::string> args = toolargs(run->substr(2, commandend - 2));

    // As on a terminal: the report, then the result line.
    const auto shared = runtool(args, aimtrimtest::stdoutmode::sharedfile);
    EXPECT_EQ(shared.status, 0);
    EXPECT_PRED_FORMAT2(sametext, shared.err, run->substr(commandend + 1));

    // OUTPUT shows the two streams of the same run apart.
    const auto apart = runtool(args);
    const std::vector<std::string> output = blocks("OUTPUT");
    ASSERT_EQ(output.size(), 2U) << "OUTPUT should show two blocks, the report and the result line";
    EXPECT_PRED_FORMAT2(sametext, apart.err, output[0]);
    EXPECT_PRED_FORMAT2(sametext, apart.out, output[1]);
}

/// The names of the entries of a directory, its subdirectories not entered.
std::set<std::string> entries(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

TEST_F(ManualPage, LoopExampleCollectsWhatTheToolPrints) {
    // The script as the page shows it, run by the shell where the example
    // run is run, with the built tool as aimtrim and the temporary
    // directories under one of the test's own: the page shows the result
    // lines it collects, then the warnings grep finds in the reports.
    const std::vector<std::string> shown = blocks("EXAMPLES");
    const auto found = std::ranges::find_if(shown, [](const std::string& b) {
        return b.find("for target in ") != std::string::npos;
    });
    ASSERT_NE(found, shown.end()) << "no loop over targets in EXAMPLES";
    const auto loopat = static_cast<std::size_t>(found - shown.begin());
    ASSERT_LT(loopat + 2, shown.size()) << "the loop's results and warnings are not shown";

    const aimtrimtest::tempdir scratch;
    std::filesystem::create_directory(scratch.path("bin"));
    std::filesystem::create_directory(scratch.path("tmp"));
    // Under an emulator, as runtool runs the tool.
    const std::string tool =
        scratch.write("bin/aimtrim",
                      "#!/bin/sh\nexec $AIMTRIM_TEST_EMULATOR '" AIMTRIM_BINARY "' \"$@\"\n");
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    const std::string script = scratch.write("loop.sh", *found);

    const std::set<std::string> top = entries(SOURCE_DIR);
    const std::set<std::string> examples = entries(SOURCE_DIR + "/examples");
    const std::string command = "PATH='" + scratch.path("bin") + "':\"$PATH\" TMPDIR='" +
                                scratch.path("tmp") + "' sh -e '" + script + "' 2>&1";
    // A fixed command line through the shell.
    FILE* shell = popen(command.c_str(), "r");  // NOLINT(cert-env33-c)
    ASSERT_NE(shell, nullptr) << command;
    std::string printed;
    for (int c = 0; (c = std::fgetc(shell)) != EOF;) printed += static_cast<char>(c);
    EXPECT_EQ(pclose(shell), 0) << printed;
    EXPECT_PRED_FORMAT2(sametext, printed, shown[loopat + 2]) << "what grep shows";

    // It wrote nothing where it was run, and its files all in the one
    // directory it made: the collected result lines and the reports.
    EXPECT_EQ(entries(SOURCE_DIR), top);
    EXPECT_EQ(entries(SOURCE_DIR + "/examples"), examples);
    std::smatch targets;
    std::smatch report;
    std::smatch results;
    ASSERT_TRUE(std::regex_search(*found, targets, std::regex("for target in ([0-9 ]+);")));
    ASSERT_TRUE(std::regex_search(*found, report, std::regex(R"re(2>"([^"]*)\$target([^"]*)")re")));
    ASSERT_TRUE(std::regex_search(*found, results, std::regex("done >([^ \n]+)")));
    std::set<std::string> written = {results[1]};
    std::istringstream each(targets[1].str());
    for (std::string target; each >> target;)
        written.insert(report[1].str() + target + report[2].str());
    const std::set<std::string> made = entries(scratch.path("tmp"));
    ASSERT_EQ(made.size(), 1U) << "the loop should make one directory and write there";
    const std::string dir = scratch.path("tmp/" + *made.begin());
    EXPECT_EQ(entries(dir), written);
    EXPECT_PRED_FORMAT2(sametext, readfile(dir + "/" + results[1].str()), shown[loopat + 1]);
}

TEST_F(ManualPage, VersionIsTheBuilds) {
    // The footer, the last line, gives the version at its left, then the date.
    const std::string& footer = page()->back();
    EXPECT_EQ(footer.substr(0, footer.find("  ")), std::string("aimtrim ") + AIMTRIM_VERSION);
}

}  // namespace
