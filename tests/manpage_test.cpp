// The manual page against the tool it documents: its DIAGNOSTICS are exactly
// the messages the sources write, its examples are what the built tool
// prints, and its version is the build's. The page is read as groff prints
// it on a terminal, so what is compared is what a reader sees.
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

#include "documentedmessages.h"
#include "runtool.h"

namespace {

using aimtrimtest::readfile;
using aimtrimtest::runtool;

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
    aimtrimtest::expectthemessagesofthesources(documented, "DIAGNOSTICS");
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
    EXPECT_EQ(run->substr(commandend + 1), shared.err);

    // OUTPUT shows the two streams of the same run apart.
    const auto apart = runtool(args);
    EXPECT_EQ(blocks("OUTPUT"), (std::vector<std::string>{apart.err, apart.out}));
}

TEST_F(ManualPage, LoopExampleCollectsWhatTheToolPrints) {
    // The loop writes each run's report to a file named after its target,
    // and grep then reads those files: the page shows the result lines, then
    // the warnings.
    const std::vector<std::string> shown = blocks("EXAMPLES");
    const std::regex loop(R"re(^for target in ([0-9 ]+); do\n +(aimtrim [^\\\n]*)\\\n +([^\n]*) )re"
                          R"re(2>"([^"$\n]*)\$target([^"\n]*)"\n)re"
                          R"re(done >[^\n]+\ngrep WARNING ([^*\n]*)\*([^\n]*)\n$)re");
    std::smatch parts;
    const auto found = std::ranges::find_if(shown, [&](const std::string& b) {
        return std::regex_search(b, parts, loop);
    });
    ASSERT_NE(found, shown.end()) << "no loop over targets in EXAMPLES";
    const auto loopat = static_cast<std::size_t>(found - shown.begin());
    ASSERT_LT(loopat + 2, shown.size()) << "the loop's results and warnings are not shown";
    EXPECT_EQ(parts[6].str() + "*" + parts[7].str(), parts[4].str() + "*" + parts[5].str())
        << "grep reads other files than the reports";

    const std::string command = parts[2].str() + parts[3].str();
    std::istringstream targets(parts[1].str());
    std::string collected;
    std::map<std::string, std::string> reports;  // by file name, as the shell lists them
    for (std::string target; targets >> target;) {
        const auto r =
            runtool(toolargs(std::regex_replace(command, std::regex(R"("\$target")"), target)));
        EXPECT_EQ(r.status, 0) << target;
        collected += r.out;
        reports[parts[4].str() + target + parts[5].str()] = r.err;
    }
    EXPECT_EQ(shown[loopat + 1], collected);

    std::string warnings;
    for (const auto& [name, report] : reports) {
        std::istringstream lines(report);
        for (std::string line; std::getline(lines, line);)
            if (line.find("WARNING") != std::string::npos)
                warnings.append(name).append(":").append(line).append("\n");
    }
    EXPECT_EQ(shown[loopat + 2], warnings);
}

TEST_F(ManualPage, VersionIsTheBuilds) {
    // The footer, the last line, gives the version at its left, then the date.
    const std::string& footer = page()->back();
    EXPECT_EQ(footer.substr(0, footer.find("  ")), std::string("aimtrim ") + AIMTRIM_VERSION);
}

}  // namespace
