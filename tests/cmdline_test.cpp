// Random command lines through the real binary, each checked to the byte
// against an independent model of what the tool must make of it: the
// argument checks in their order (the usage line, a range message, too many
// references; the first bad argument decides), then the files (the message
// of the first that cannot be opened or read), then the run on two small
// fixture files. The fixture's values make every median, sum and difference
// the tool forms exact, so the model can print what the tool must print.
// The arguments are drawn from a fixed seed in the shapes "%d" is read in:
// blanks, signs, leading zeros, junk after the digits, numbers far beyond
// 32 bits, empty arguments, and from no reference to two more than a run may
// have.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "plainreader.h"
#include "randomdraws.h"
#include "records.h"
#include "runtool.h"

namespace {

using aimtrimplain::leadingnumber;
using aimtrimtest::error;

/// The most references a run may have, as the message says.
constexpr std::size_t MOST_REFS = 100;

/// The scans of the fixture files. The k-th has model values (k + 0.5, -k)
/// and residual (k % 4 - 1.5, k % 3 / 2), all in eighths at worst once
/// averaged, which a float holds and "%.1f" prints alike from float or
/// double. A few have no model line, a few no calibration line.
constexpr std::array<int, 16> FIXTURE_SCANS = {0, 1,  2,  3,  4,  5,  6,   7,
                                               9, 10, 12, 40, 41, 42, 100, 999999};

/// Two values, first and second, as the tool handles them.
using twovalues = std::array<double, 2>;

struct scanvalues {
    bool hasmodel;
    bool hascal;
    twovalues model;
    twovalues residual;
};

scanvalues valuesof(std::size_t k) {
    const auto x = static_cast<double>(k);
    return {k % 7 != 3,
            k % 5 != 2,
            {x + 0.5, -x},
            {static_cast<double>(k % 4) - 1.5, static_cast<double>(k % 3) / 2}};
}

/// The fixture's values of scan, if it is one of the fixture's.
std::optional<scanvalues> fixturevalues(long long scan) {
    for (std::size_t k = 0; k < FIXTURE_SCANS.size(); ++k) {
        if (FIXTURE_SCANS[k] == scan) return valuesof(k);
    }
    return std::nullopt;
}

/// value as "%.1f" prints it, or as "%4.1f" if wide.
std::string onedecimal(double value, bool wide = false) {
    char text[64];
    std::snprintf(text, sizeof text, wide ? "%4.1f" : "%.1f", value);
    return text;
}

std::string pairtext(const twovalues& pair) {
    return "(" + onedecimal(pair[0]) + ", " + onedecimal(pair[1]) + ")";
}

/// The fixture files: model lines, calibration lines, and both in one file.
struct fixturefiles {
    std::string model;
    std::string cal;
};

fixturefiles fixturetext() {
    fixturefiles files{"# scan year day ... model_az model_el\n", "# scan ... cal_az cal_el\n"};
    for (std::size_t k = 0; k < FIXTURE_SCANS.size(); ++k) {
        const scanvalues v = valuesof(k);
        const std::string scan = std::to_string(FIXTURE_SCANS[k]);
        if (v.hasmodel)
            files.model += aimtrimtest::M(scan, onedecimal(v.model[0]), onedecimal(v.model[1]));
        if (v.hascal) {
            files.cal += aimtrimtest::C(scan, onedecimal(v.model[0] + v.residual[0]),
                                        onedecimal(v.model[1] + v.residual[1]));
        }
    }
    return files;
}

/// What a file argument names.
enum class file : std::uint8_t { model, cal, both, devnull, directory, missing };
constexpr std::array<file, 6> FILES = {file::model,   file::cal,       file::both,
                                       file::devnull, file::directory, file::missing};
constexpr auto index(file f) { return static_cast<std::size_t>(f); }

/// What a run must write, and a name for its kind of ending.
struct outcome {
    std::string err;
    std::string out;
    int status;
    std::string kind;
};

outcome fatal(const std::string& err, const std::string& kind) { return {err, "", 1, kind}; }

/// How the arguments end the run, if one of them is bad.
std::optional<outcome> argumenterror(const std::vector<std::string>& args) {
    if (args.size() < 4) return fatal(aimtrimtest::USAGE, "too few arguments");
    const std::optional<long long> target = leadingnumber(args[2]);
    if (!target) return fatal(aimtrimtest::USAGE, "target not a number");
    if (!aimtrimplain::inscanrange(*target))
        return fatal(error("Target scan number out of range"), "target out of range");
    for (std::size_t i = 3; i < args.size(); ++i) {
        if (i - 3 == MOST_REFS)
            return fatal(error("Too many reference scans, at most 100"), "too many references");
        const std::optional<long long> ref = leadingnumber(args[i]);
        if (!ref) return fatal(aimtrimtest::USAGE, "reference not a number");
        if (!aimtrimplain::inscanrange(*ref))
            return fatal(error("Reference scan number out of range"), "reference out of range");
    }
    return std::nullopt;
}

/// How the files end the run, if one cannot be read: the model file first.
std::optional<outcome> fileerror(file model, file cal) {
    for (const auto& [which, name] :
         {std::pair{model, "model"}, std::pair{cal, "calibration reference"}}) {
        const std::string of = std::string(name) + " file";
        if (which == file::missing) return fatal(error("Couldn't open " + of), "no " + of);
        if (which == file::directory)
            return fatal(error("Couldn't read " + of), "unreadable " + of);
    }
    return std::nullopt;
}

/// The residuals of one method's set, component by component.
struct residuals {
    std::array<std::vector<double>, 2> column;

    void add(const twovalues& residual) {
        for (std::size_t c = 0; c < 2; ++c) column[c].push_back(residual[c]);
    }
    bool empty() const { return column[0].empty(); }
    /// The medians, or (0, 0) for an empty set.
    twovalues median() const {
        twovalues m = {0.0, 0.0};
        for (std::size_t c = 0; c < 2; ++c) {
            std::vector<double> sorted = column[c];
            std::ranges::sort(sorted);
            const std::size_t n = sorted.size();
            if (n > 0) m[c] = (sorted[n / 2] + sorted[(n - 1) / 2]) / 2;
        }
        return m;
    }
};

/// The run on good arguments and readable files.
outcome fullrun(file model, file cal, const std::vector<std::string>& args) {
    const bool modellines = model == file::model || model == file::both;
    const bool callines = cal == file::cal || cal == file::both;
    const long long target = *leadingnumber(args[2]);
    const std::optional<scanvalues> targetvalues = fixturevalues(target);
    if (!modellines || !targetvalues || !targetvalues->hasmodel)
        return fatal(error("No target model info."), "no target model");

    std::string err;
    residuals all;
    residuals before;
    residuals after;
    for (std::size_t i = 3; i < args.size(); ++i) {
        const long long ref = *leadingnumber(args[i]);
        const std::optional<scanvalues> v = fixturevalues(ref);
        const std::string scan = std::to_string(ref);
        if (!modellines || !v || !v->hasmodel) {
            err += "WARNING:  No reference model info. for scan " + scan + "\n";
        } else if (!callines || !v->hascal) {
            err += "WARNING:  No reference cal. info. for scan " + scan + "\n";
        } else {
            all.add(v->residual);
            if (ref < target) before.add(v->residual);
            if (ref > target) after.add(v->residual);
        }
    }
    if (all.empty()) err += "WARNING:  No reference cal. information at all\n";

    const twovalues& m = targetvalues->model;
    const twovalues allres = all.median();
    const twovalues beforemed = before.median();
    const twovalues aftermed = after.median();
    twovalues bares = before.empty() ? aftermed : beforemed;
    if (!before.empty() && !after.empty()) {
        for (std::size_t c = 0; c < 2; ++c) bares[c] = (beforemed[c] + aftermed[c]) / 2;
    }
    const twovalues allsug = {m[0] + allres[0], m[1] + allres[1]};
    const twovalues basug = {m[0] + bares[0], m[1] + bares[1]};
    err += aimtrimtest::report(pairtext(m), pairtext(allres), pairtext(allsug), pairtext(bares),
                               pairtext(basug));
    std::string out = std::to_string(target) + "  " + onedecimal(allsug[0]) + " " +
                      onedecimal(allsug[1]) + "  " + onedecimal(basug[0]) + " " +
                      onedecimal(basug[1]);
    const bool drift = !before.empty() && !after.empty();
    if (drift) {
        const twovalues d = {aftermed[0] - beforemed[0], aftermed[1] - beforemed[1]};
        err += aimtrimtest::drift(pairtext(d));
        out += "  " + onedecimal(d[0], true) + " " + onedecimal(d[1], true);
    }
    return {err, out + "\n", 0, drift ? "report with drift" : "report"};
}

/// What the tool must make of args, whose first two name model and cal.
outcome expected(file model, file cal, const std::vector<std::string>& args) {
    if (std::optional<outcome> o = argumenterror(args)) return *o;
    if (std::optional<outcome> o = fileerror(model, cal)) return *o;
    return fullrun(model, cal, args);
}

/// Draws command lines from a seed.
class drawer : aimtrimtest::randomdraws {
public:
    explicit drawer(std::uint32_t seed) : randomdraws(seed) {}

    struct commandline {
        file model;
        file cal;
        std::vector<std::string> args;  ///< the file arguments are left empty
    };

    commandline draw() {
        commandline c{anyfile(file::model), anyfile(file::cal), {}};
        // A third of the lines have only good numbers, a third an odd one
        // in fifty, a third one in four: enough lines get past the argument
        // checks to reach the files, the reference count and the run.
        static constexpr std::array<int, 3> ODDNESS = {0, 50, 4};  // one in n, 0 for none
        oddness_ = ODDNESS[pickindex(ODDNESS.size())];
        std::size_t count = 0;
        if (chance(16)) {
            count = pickindex(4);  // too few for a run
        } else if (chance(6)) {
            count = 3 + MOST_REFS - 2 + pickindex(5);  // about as many references as allowed
        } else {
            count = 3 + (chance(10) ? 0 : 1 + pickindex(6));
        }
        for (std::size_t i = 0; i < count; ++i) c.args.push_back(i < 2 ? "" : number());
        return c;
    }

private:
    /// Mostly the file an argument is meant for, sometimes any other.
    file anyfile(file meant) { return chance(4) ? FILES[pickindex(FILES.size())] : meant; }

    /// A scan-number argument: mostly a good one in any dressing "%d"
    /// reads, now and then an odd one.
    std::string number() {
        static constexpr std::array<const char*, 14> NOT_A_NUMBER = {
            "",
            " ",
            "\t\n",
            "+",
            "-",
            "abc",
            "x42",
            ".5",
            "- 1",
            "+ 1",
            "+-1",
            "--1",
            "\xc2\xa0"
            "42",  // a no-break space is not white space to "%d"
            "-h"};
        static constexpr std::array<const char*, 8> OUT_OF_RANGE = {
            "1000000",               // one past the last
            "4294967338",            // 42 once wrapped to 32 bits
            "4294967296",            // 0 once wrapped
            "4295967295",            // 999999 once wrapped
            "2147483648",            // negative once wrapped
            "2147483647",            // the largest int
            "99999999999999999999",  // beyond 64 bits
            "1000000000000000000000000000000042"};
        static constexpr std::array<const char*, 6> OTHER_SCANS = {"8",  "11",     "13",
                                                                   "43", "500000", "999998"};
        static constexpr std::array<const char*, 11> JUNK = {"abc", " 41", ".5", "e3", "x",   "\t9",
                                                             "-",   "+1",  "\n", " ",  "\xff"};
        static constexpr std::array<const char*, 2> SIGNS = {"+", "-"};
        static constexpr std::array<const char*, 6> BLANKS = {" ", "\t", "\n", "\v", "\f", "\r"};

        const bool odd = chance(oddness_);
        if (odd && chance(3)) return anyof(NOT_A_NUMBER);
        std::string text;
        while (chance(4)) text += anyof(BLANKS);
        std::string magnitude = std::to_string(FIXTURE_SCANS[pickindex(FIXTURE_SCANS.size())]);
        if (chance(8)) magnitude = anyof(OTHER_SCANS);
        if (odd && chance(2)) magnitude = anyof(OUT_OF_RANGE);
        // A minus sign makes any number but zero out of range.
        if (chance(8)) text += (odd || magnitude == "0") ? anyof(SIGNS) : "+";
        if (chance(6)) text += std::string(chance(5) ? 40 : 1 + pickindex(3), '0');
        text += magnitude;
        if (chance(4)) text += anyof(JUNK);
        return text;
    }

    int oddness_ = 0;  ///< one number in oddness_ is odd; none if 0
};

/// args, each in quotes, escaped as a failure shows a text (sametext.h).
std::string shown(const std::vector<std::string>& args) {
    std::string out;
    for (const std::string& arg : args) out += " \"" + aimtrimtest::escaped(arg) + "\"";
    return out;
}

constexpr int RUNS = 300;

TEST(CommandLine, RandomArgumentsAgainstAModel) {
    const aimtrimtest::tempdir dir;
    const fixturefiles text = fixturetext();
    std::array<std::string, FILES.size()> paths;  // by file, in the order of FILES
    paths[index(file::model)] = dir.write("model", text.model);
    paths[index(file::cal)] = dir.write("cal", text.cal);
    paths[index(file::both)] = dir.write("both", text.model + text.cal);
    paths[index(file::devnull)] = "/dev/null";
    paths[index(file::directory)] = dir.dir();
    paths[index(file::missing)] = dir.path("none");

    drawer draws(aimtrimtest::SEED);
    std::set<std::string> kinds;
    for (int run = 0; run < RUNS; ++run) {
        drawer::commandline c = draws.draw();
        if (!c.args.empty()) c.args[0] = paths[index(c.model)];
        if (c.args.size() > 1) c.args[1] = paths[index(c.cal)];
        const outcome want = expected(c.model, c.cal, c.args);
        kinds.insert(want.kind);

        SCOPED_TRACE("run " + std::to_string(run) + ", expecting " + want.kind +
                     ", arguments:" + shown(c.args));
        const aimtrimtest::toolresult got = aimtrimtest::runtool(c.args);
        EXPECT_EQ(got.err, want.err);
        EXPECT_EQ(got.out, want.out);
        EXPECT_EQ(got.status, want.status);
        if (::testing::Test::HasFailure()) return;  // the first disagreement says enough
    }
    // Every way a run can end was drawn, so each check above was made.
    EXPECT_EQ(kinds, (std::set<std::string>{
                         "too few arguments", "target not a number", "target out of range",
                         "too many references", "reference not a number", "reference out of range",
                         "no model file", "unreadable model file", "no calibration reference file",
                         "unreadable calibration reference file", "no target model", "report",
                         "report with drift"}));
}

}  // namespace
