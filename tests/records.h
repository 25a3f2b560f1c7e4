// What the end-to-end tests expect and how they run tables of cases: the
// tool's usage line and message forms, the worked example's expected
// output, and runs of the tool on files written for them. The files and
// arguments themselves come from fixtures.h.
#ifndef AIMTRIM_TESTS_RECORDS_H
#define AIMTRIM_TESTS_RECORDS_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fixtures.h"
#include "runtool.h"
#include "sametext.h"

namespace aimtrimtest {

inline const std::string USAGE =
    "Usage:  aimtrim modelfile pointreffile target_scan_# ref_scan_# {ref_scan_# ...}\n";

inline std::string error(const std::string& message) { return "ERROR:  " + message + "\n"; }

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

/// Checks all a run wrote: standard error, standard output and status.
inline void expectrun(const toolresult& r, const std::string& err, const std::string& out,
                      int status) {
    EXPECT_PRED_FORMAT2(sametext, r.err, err);
    EXPECT_PRED_FORMAT2(sametext, r.out, out);
    EXPECT_EQ(r.status, status);
}

/// Checks that a run printed the worked example's report and result line.
inline void expectworked(const toolresult& r) { expectrun(r, WORKED_ERR, WORKED_OUT, 0); }

/// Runs every case, each in a fresh directory, and checks all it wrote.
inline void runcases(const std::vector<runcase>& cases) {
    for (const runcase& c : cases) {
        SCOPED_TRACE(c.label);
        const tempdir dir;
        expectrun(runonfiles(dir, c.model, c.cal, c.args, c.stdinarg), c.err, c.out, c.status);
    }
}

}  // namespace aimtrimtest

#endif
