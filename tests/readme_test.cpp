// README.md against the tool it describes, read as Markdown: its command
// line is the tool's usage line, its example run is what the built tool
// prints, and its version is the build's. None of this needs groff, so
// these tests run wherever the suite does. A difference of texts shows
// what the tool printed as "-" and what the README shows as "+".
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "runtool.h"
#include "sametext.h"

namespace {

using aimtrimtest::readfile;
using aimtrimtest::runtool;
using aimtrimtest::sametext;

const std::string SOURCE_DIR = AIMTRIM_SOURCE_DIR;

std::vector<std::string> readmelines() {
    std::istringstream readme(readfile(SOURCE_DIR + "/README.md"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(readme, line);) lines.push_back(line);
    return lines;
}

/// The section under a "## " heading, up to the next heading of that level.
struct readmesection {
    std::string text;                 ///< its lines, each ending in a newline
    std::vector<std::string> blocks;  ///< its indented code blocks, less the indent
};

readmesection section(const std::string& heading) {
    readmesection found;
    bool inside = false;
    bool inblock = false;
    for (const std::string& line : readmelines()) {
        if (line.starts_with("## ")) inside = line == "## " + heading;
        if (!inside) continue;
        found.text += line + "\n";
        // A Markdown code block: lines indented four blanks, after a line
        // that is not; a blank line between two paragraphs ends it.
        const bool code = line.starts_with("    ");
        if (code && !inblock) found.blocks.emplace_back();
        if (code) found.blocks.back() += line.substr(4) + "\n";
        inblock = code;
    }
    return found;
}

// The command the section names in backquotes, then its report on standard
// error and its result line on standard output, each in a block of its own.
// Any line of either that the tool does not print, or a line missing, fails
// here.
TEST(Readme, ExampleSectionIsWhatTheToolPrints) {
    const readmesection output = section("Example");
    std::smatch command;
    ASSERT_TRUE(std::regex_search(output.text, command, std::regex("`aimtrim ([^`]+)`")))
        << "README.md's Example section names no run of aimtrim in backquotes";
    std::istringstream words(command[1].str());
    const std::vector<std::string> args{std::istream_iterator<std::string>(words),
                                        std::istream_iterator<std::string>()};

    // The example's paths are relative to the source tree.
    std::filesystem::current_path(SOURCE_DIR);
    const auto r = runtool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(output.blocks.size(), 2U)
        << "README.md's Example section should show two blocks, the report and the result line";
    EXPECT_PRED_FORMAT2(sametext, r.err, output.blocks[0])
        << "README.md's Example section shows another report than aimtrim " << command[1];
    EXPECT_PRED_FORMAT2(sametext, r.out, output.blocks[1])
        << "README.md's Example section shows another result line than aimtrim " << command[1];
}

// The synopsis, the first block under "Command line", is the usage line the
// tool prints when run without arguments, less its "Usage:  ".
TEST(Readme, CommandLineIsTheUsageLine) {
    const readmesection commandline = section("Command line");
    ASSERT_FALSE(commandline.blocks.empty())
        << "README.md's Command line section shows no synopsis in a block";
    const auto r = runtool(std::vector<std::string>{});
    EXPECT_EQ(r.status, 1);
    EXPECT_PRED_FORMAT2(sametext, r.err, "Usage:  " + commandline.blocks[0])
        << "README.md's Command line section shows another synopsis than the usage line";
}

TEST(Readme, VersionIsTheBuilds) {
    EXPECT_NE(readfile(SOURCE_DIR + "/README.md").find(std::string("version ") + AIMTRIM_VERSION),
              std::string::npos)
        << "README.md does not give version " << AIMTRIM_VERSION;
}

}  // namespace
