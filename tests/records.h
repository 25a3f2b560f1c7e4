// Fixtures the end-to-end tests share: record lines, the worked example, its
// arguments and its expected output, the shipped example's arguments, and a
// run of the tool on files written for it.
#ifndef AIMTRIM_TESTS_RECORDS_H
#define AIMTRIM_TESTS_RECORDS_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runtool.h"

namespace aimtrimtest {

inline const std::string USAGE =
    "Usage:  aimtrim modelfile pointreffile target_scan_# ref_scan_# {ref_scan_# ...}\n";

inline std::string error(const std::string& message) { return "ERROR:  " + message + "\n"; }

/// A model file line for scan with static pointing model (a, b).
inline std::string M(const std::string& scan, const std::string& a, const std::string& b) {
    return scan + " 2026 352 3 20.5 SRC 120.0 35.0 180.0 20.0 2.3 1.7 TRACK " + a + " " + b + "\n";
}

/// A calibration reference line for scan with calibration values (a, b).
inline std::string C(const std::string& scan, const std::string& a, const std::string& b) {
    return scan + " 2026 352 3 20.5 120.0 35.0 0.1 " + a + " " + b + "\n";
}

/// The five report lines; each argument is a pair as printed, "(x, y)".
inline std::string report(const std::string& model, const std::string& allres,
                          const std::string& allsug, const std::string& bares,
                          const std::string& basug) {
    return "static pointing model:  " + model + "\n" +
           "'all' method:  dynamic residual = " + allres + "\n" +
           "               suggested pointing = " + allsug + "\n" +
           "'before&after' method:  dynamic residual = " + bares + "\n" +
           "                        suggested pointing = " + basug + "\n";
}

inline std::string drift(const std::string& pair) { return "pointing drift:  " + pair + "\n"; }

// Target 40 at (10, -5); references 37, 39 and 42 with model (0, 0), so
// their residuals are their calibration values.
inline const std::string MODEL = M("40", "10.0", "-5.0") + M("37", "0", "0") + M("39", "0", "0") +
                                 M("42", "0", "0") + M("43", "0", "0");
inline const std::string CAL =
    C("37", "1.0", "-0.5") + C("39", "3.0", "0.5") + C("42", "2.0", "1.5");

/// The worked example's arguments with these files: target 40, references
/// 37, 39 and 42. By default the files are $M and $C, which runonfiles and
/// runcases replace.
inline std::vector<std::string> workedargs(const std::string& model = "$M",
                                           const std::string& cal = "$C") {
    return {model, cal, "40", "37", "39", "42"};
}

/// The shipped example's arguments, the run the README and the manual page
/// show: the source tree's examples/model.dat and examples/pointref.dat,
/// and the scans of tests/examplerun.cmake, which aimtrim_runtool passes on.
inline std::vector<std::string> exampleargs() {
    return {AIMTRIM_EXAMPLES_DIR "/model.dat", AIMTRIM_EXAMPLES_DIR "/pointref.dat",
            AIMTRIM_EXAMPLE_SCANS};
}

/// The model file's first line, the target's, and the rest of it.
inline const std::string TARGET_LINE = M("40", "10.0", "-5.0");
inline const std::string MODEL_REFS = MODEL.substr(TARGET_LINE.size());

inline const std::string WORKED_ERR =
    report("(10.0, -5.0)", "(2.0, 0.5)", "(12.0, -4.5)", "(2.0, 0.8)", "(12.0, -4.2)") +
    drift("(0.0, 1.5)");
inline const std::string WORKED_OUT = "40  12.0 -4.5  12.0 -4.2   0.0  1.5\n";

/// Replaces $M and $C by the paths of the fixture's model and calibration
/// files, and a leading $D by its directory.
inline std::string substitute(std::string arg, const tempdir& dir) {
    for (const auto& [key, name] : {std::pair{"$M", "model"}, std::pair{"$C", "cal"}}) {
        if (arg == key) return dir.path(name);
    }
    if (arg.rfind("$D", 0) == 0) return dir.dir() + arg.substr(2);
    return arg;
}

/// Writes model and cal into dir as "model" and "cal", then runs the tool
/// with args, substituted, and standard input from stdinarg, substituted.
inline toolresult runonfiles(const tempdir& dir, const std::string& model, const std::string& cal,
                             const std::vector<std::string>& args,
                             const std::string& stdinarg = "/dev/null") {
    dir.write("model", model);
    dir.write("cal", cal);
    std::vector<std::string> substituted;
    substituted.reserve(args.size());
    for (const std::string& a : args) substituted.push_back(substitute(a, dir));
    return runtool(substituted, stdoutmode::ownfile, substitute(stdinarg, dir));
}

/// One run of the tool on files written for it, and what it must write.
struct runcase {
    const char* label;
    std::string model;              ///< written to $M
    std::string cal;                ///< written to $C
    std::vector<std::string> args;  ///< $M, $C and $D (the fixture directory) are replaced
    std::string err;
    std::string out;
    int status;
    std::string stdinarg = "/dev/null";  ///< standard input, replaced like args
};

/// Runs every case, each in a fresh directory, and checks all it wrote.
inline void runcases(const std::vector<runcase>& cases) {
    for (const runcase& c : cases) {
        SCOPED_TRACE(c.label);
        const tempdir dir;
        const toolresult r = runonfiles(dir, c.model, c.cal, c.args, c.stdinarg);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
    }
}

}  // namespace aimtrimtest

#endif
