// End-to-end tests: the built tool on small fixtures, checking standard
// output, standard error and exit status to the byte.
#include <sched.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include "aimtrim.h"     // MAX_REF_SCANS
#include "linereader.h"  // READ_BLOCK_SIZE
#include "records.h"
#include "runtool.h"
#include "scratch.h"
#include "writescript.h"

namespace {

using aimtrimtest::C;
using aimtrimtest::CAL;
using aimtrimtest::descriptor;
using aimtrimtest::drift;
using aimtrimtest::error;
using aimtrimtest::M;
using aimtrimtest::MODEL;
using aimtrimtest::MODEL_REFS;
using aimtrimtest::report;
using aimtrimtest::runcase;
using aimtrimtest::runsetup;
using aimtrimtest::runtool;
using aimtrimtest::scriptmismatch;
using aimtrimtest::stderrmode;
using aimtrimtest::stdoutmode;
using aimtrimtest::tempdir;
using aimtrimtest::toolresult;
using aimtrimtest::USAGE;
using aimtrimtest::widetarget;
using aimtrimtest::WORKED_ERR;
using aimtrimtest::WORKED_OUT;
using aimtrimtest::writescript;

/// Lines for scan 7, which no case asks for, exactly size bytes in all.
std::string filler(std::size_t size) {
    std::string out;
    while (size - out.size() > 200) out += "7 " + std::string(97, 'f') + "\n";
    out += "7 " + std::string(size - out.size() - 3, 'f') + "\n";
    return out;
}

/// The size of the blocks the tool reads its files in.
constexpr std::size_t BLOCK = aimtrim::READ_BLOCK_SIZE;

std::vector<std::string> refargs(int count, const std::string& scan) {
    std::vector<std::string> args = {"$M", "$C", "40"};
    for (int i = 0; i < count; ++i) args.push_back(scan);
    return args;
}

std::vector<runcase> cases() {
    const std::vector<std::string> worked = aimtrimtest::workedargs();
    std::vector<std::string> manyrefs = refargs(aimtrim::MAX_REF_SCANS, "37");
    std::vector<std::string> toomany = refargs(aimtrim::MAX_REF_SCANS, "37");
    toomany.push_back("37");
    std::vector<std::string> toomanygarbage = refargs(aimtrim::MAX_REF_SCANS, "37");
    toomanygarbage.push_back("abc");
    std::vector<std::string> lastbad = refargs(aimtrim::MAX_REF_SCANS - 1, "37");
    lastbad.push_back("-1");
    std::vector<std::string> earlybad = refargs(aimtrim::MAX_REF_SCANS + 5, "37");
    earlybad[50] = "abc";
    // A full table: references 0 to 99, each with model values (0, 0) and
    // calibration values (N, 0.5), and target 100 after them all. A match
    // loop that went one entry past the table would meet there the first
    // model value, 0.0, whose bits read as scan 0, and write past the end.
    std::vector<std::string> fulltable = {"$M", "$C", "100"};
    std::string fullmodel = M("100", "10.0", "-5.0");
    std::string fullcal;
    for (int i = 0; i < aimtrim::MAX_REF_SCANS; ++i) {
        const std::string scan = std::to_string(i);
        fulltable.push_back(scan);
        fullmodel += M(scan, "0", "0");
        fullcal += C(scan, scan, "0.5");
    }

    // A line of more than 999 characters whose tail, from character 999 on,
    // reads as a record for the target.
    std::string longline = "37 2026 352 3 20.5 SRC 120.0 35.0 180.0 20.0 2.3 1.7 TRACK 0 0 ";
    longline.append(999 - longline.size(), 'x');
    longline += "40 2026 352 3 20.5 SRC 1 2 3 4 5 6 TRACK 99 99\n";

    std::string unterminated = M("40", "10.0", "-5.0");
    unterminated.pop_back();

    // The float nearest to 2.5e38, and the difference of those nearest to
    // 3e38 and 2e38, as "%.1f" prints them.
    const std::string BIG25 = "250000007218949514365393469883371487232.0";
    const std::string BIG10 = "100000006944061726476491472742798852096.0";

    // The widest result lines. Target 999998 has model values (-FLT_MAX,
    // FLT_MAX), the second of either sign, and so has reference 1 before it;
    // reference 999999 after it has calibration values of the same. Their
    // residuals, (FLT_MAX, -FLT_MAX) and its negation, cancel in every median
    // and mean, and the drift is twice them: every printed value has 39
    // digits, and the line is 268 bytes with each value negative, 265 with
    // the second ones positive.
    const std::string FLT_MAX_TEXT = "3.4028235e38";                       // reads as FLT_MAX
    const std::string MAX1 = "340282346638528859811704183484516925440.0";  // FLT_MAX, printed
    const std::string MAX2 = "680564693277057719623408366969033850880.0";  // twice it
    const auto widest = [&](const char* label, const std::string& sign) {
        const std::string values = "(-" + MAX1 + ", " + sign + MAX1 + ")";
        const std::string first = "-" + FLT_MAX_TEXT;
        const std::string second = sign + FLT_MAX_TEXT;
        return runcase{label,
                       M("999998", first, second) + M("1", first, second) + M("999999", "0", "0"),
                       C("1", "0", "0") + C("999999", first, second),
                       {"$M", "$C", "999998", "1", "999999"},
                       report(values, "(0.0, 0.0)", values, "(0.0, 0.0)", values) +
                           drift("(-" + MAX2 + ", " + sign + MAX2 + ")"),
                       "999998  -" + MAX1 + " " + sign + MAX1 + "  -" + MAX1 + " " + sign + MAX1 +
                           "  -" + MAX2 + " " + sign + MAX2 + "\n",
                       0};
    };

    const std::string HUNDRED_ERR =
        report("(10.0, -5.0)", "(1.0, -0.5)", "(11.0, -5.5)", "(1.0, -0.5)", "(11.0, -5.5)");
    // The worked run with reference 37 marked as having no model values,
    // and with no usable calibration line for it.
    const std::string NO_37_REPORT =
        report("(10.0, -5.0)", "(2.5, 1.0)", "(12.5, -4.0)", "(2.5, 1.0)", "(12.5, -4.0)") +
        drift("(-1.0, 1.0)");
    const std::string NO_37_ERR = "WARNING:  No reference model info. for scan 37\n" + NO_37_REPORT;
    const std::string NO_37_CAL_ERR =
        "WARNING:  No reference cal. info. for scan 37\n" + NO_37_REPORT;
    // The worked run with the target's model values (11.0, -6.0).
    const std::string TARGET_11_ERR =
        report("(11.0, -6.0)", "(2.0, 0.5)", "(13.0, -5.5)", "(2.0, 0.8)", "(13.0, -5.2)") +
        drift("(0.0, 1.5)");
    const std::string TARGET_11_OUT = "40  13.0 -5.5  13.0 -5.2   0.0  1.5\n";
    const std::string CAL_BUT_37 = C("39", "3.0", "0.5") + C("42", "2.0", "1.5");
    const std::string NO_37_OUT = "40  12.5 -4.0  12.5 -4.0  -1.0  1.0\n";
    // The worked run with reference 37's residual (0, -0.5).
    const std::string FIRST_0_ERR =
        report("(10.0, -5.0)", "(2.0, 0.5)", "(12.0, -4.5)", "(1.8, 0.8)", "(11.8, -4.2)") +
        drift("(0.5, 1.5)");
    const std::string FIRST_0_OUT = "40  12.0 -4.5  11.8 -4.2   0.5  1.5\n";

    // One case a line or two, lined up by hand: clang-format would put
    // every field of a long entry on a line of its own.
    // clang-format off
    // Model files on which the worked example's run, with its calibration
    // file and arguments, must print what the worked example prints.
    const struct {
        const char* label;
        std::string model;
    } workedmodels[] = {
        // The worked example, and how lines are read and matched.
        {"worked example", MODEL},
        {"comments, blank and short lines skipped",
         "# scan year day\n\n   \n40\n" + MODEL + "42 2026 352 3 20.5 SRC\n"},
        {"model second field 1.5 skipped",
         MODEL + "40 1.5 352 3 20.5 SRC 120 35 180 20 2.3 1.7 TRACK 99 99\n"},
        {"model line missing its last field skipped",
         MODEL + "40 2026 352 3 20.5 SRC 120 35 180 20 2.3 1.7 TRACK 99\n"},
        {"model fourth field 1.5, sixth a word: skipped",
         MODEL + "40 2026 352 1.5 20.5 SRC 120 35 180 20 2.3 1.7 TRACK 99 99\n"},
        {"model third field a word: skipped",
         MODEL + "40 2026 n/a 3 20.5 SRC 120 35 180 20 2.3 1.7 TRACK 99 99\n"},
        {"model twelfth field a word: skipped",
         MODEL + "40 2026 352 3 20.5 SRC 120 35 180 20 2.3 n/a TRACK 99 99\n"},
        {"extra fields ignored", M("40", "10.0", "-5.0 EXTRA 1 2") + MODEL},
        {"last model line wins", M("40", "1", "1") + M("37", "5", "5") + MODEL},
        {"last line without newline is used", MODEL + M("40", "1", "1") + unterminated},
        {"signed and zero-padded scan numbers match",
         M("+0040", "10.0", "-5.0") + M("037", "0", "0") + M("39", "0", "0") + M("  42", "0", "0")},
        {"a long line is one record", MODEL + longline},

        // Lines against the boundaries of the blocks the files are read in.
        {"target line straddles a block boundary", filler(BLOCK - 20) + MODEL},
        {"target line fills a block, newline included", widetarget(BLOCK) + MODEL_REFS},
        {"target line one byte longer than a block", widetarget(BLOCK + 1) + MODEL_REFS},
        {"lines longer than a block", "37" + std::string(2 * BLOCK, ' ') + M("", "0", "0") +
         std::string(BLOCK + 10, ' ') + M("40", "10.0", "-5.0") + "39 " +
         std::string(3 * BLOCK, 'x') + "\n" + MODEL.substr(MODEL.find("39 "))},
        {"a block of leading zeros",
         M("40", "1", "1") + MODEL_REFS + std::string(BLOCK + 5, '0') +
             M("40", "10.0", "-5.0")},
        {"last line unterminated at a block boundary",
         MODEL + filler(BLOCK - MODEL.size() - unterminated.size()) + unterminated},
        {"last line unterminated one past a block boundary",
         MODEL + filler(BLOCK + 1 - MODEL.size() - unterminated.size()) + unterminated},
    };

    std::vector<runcase> all = {
        // The command line, in its order of checks.
        {"no arguments", MODEL, CAL, {}, USAGE, "", 1},
        {"three arguments", MODEL, CAL, {"$M", "$C", "40"}, USAGE, "", 1},
        {"target is a word", MODEL, CAL, {"$M", "$C", "abc", "37"}, USAGE, "", 1},
        {"target is empty", MODEL, CAL, {"$M", "$C", "", "37"}, USAGE, "", 1},
        {"target is blanks", MODEL, CAL, {"$M", "$C", "  ", "37"}, USAGE, "", 1},
        {"target is a lone sign", MODEL, CAL, {"$M", "$C", "+", "37"}, USAGE, "", 1},
        {"target is -h", MODEL, CAL, {"$M", "$C", "-h", "37"}, USAGE, "", 1},
        {"target sign then blank", MODEL, CAL, {"$M", "$C", "- 5", "37"}, USAGE, "", 1},
        {"target negative", MODEL, CAL, {"$M", "$C", "-5", "37"},
         error("Target scan number out of range"), "", 1},
        {"target one too large", MODEL, CAL, {"$M", "$C", "1000000", "37"},
         error("Target scan number out of range"), "", 1},
        {"target 2^32 not wrapped", MODEL, CAL, {"$M", "$C", "4294967336", "37"},
         error("Target scan number out of range"), "", 1},
        {"target eleven nines", MODEL, CAL, {"$M", "$C", "99999999999", "37"},
         error("Target scan number out of range"), "", 1},
        {"target range before reference form", MODEL, CAL, {"$M", "$C", "-1", "abc"},
         error("Target scan number out of range"), "", 1},
        {"target 0 accepted", MODEL, CAL, {"$M", "$C", "0", "37"},
         error("No target model info."), "", 1},
        {"target 999999 accepted", MODEL, CAL, {"$M", "$C", "999999", "37"},
         error("No target model info."), "", 1},
        {"target 40abc is 40", MODEL, CAL, {"$M", "$C", "40abc", "37", "39", "42"}, WORKED_ERR,
         WORKED_OUT, 0},
        // Each reference is an argument of its own: reading stops at the
        // comma, so "37,39" is reference 37 alone and 39 is not used.
        {"references 37,39 and 42 are 37 and 42", MODEL, CAL, {"$M", "$C", "40", "37,39", "42"},
         report("(10.0, -5.0)", "(1.5, 0.5)", "(11.5, -4.5)", "(1.5, 0.5)", "(11.5, -4.5)") +
             drift("(1.0, 2.0)"),
         "40  11.5 -4.5  11.5 -4.5   1.0  2.0\n", 0},
        {"target 0040 prints as 40", MODEL, CAL, {"$M", "$C", "0040", "37", "39", "42"},
         WORKED_ERR, WORKED_OUT, 0},
        {"target +40 with blanks", MODEL, CAL, {"$M", "$C", " +40 ", "37", "39", "42"},
         WORKED_ERR, WORKED_OUT, 0},
        {"reference 7 -3 abc", MODEL, CAL, {"$M", "$C", "40", "7", "-3", "abc"},
         error("Reference scan number out of range"), "", 1},
        {"reference 7 abc -3", MODEL, CAL, {"$M", "$C", "40", "7", "abc", "-3"}, USAGE, "", 1},
        {"reference 4294967338 not 42", MODEL, CAL, {"$M", "$C", "40", "4294967338"},
         error("Reference scan number out of range"), "", 1},
        {"reference one too large", MODEL, CAL, {"$M", "$C", "40", "1000000"},
         error("Reference scan number out of range"), "", 1},
        {"references 0 and 999999 accepted", MODEL, CAL, {"$M", "$C", "40", "0", "999999"},
         "WARNING:  No reference model info. for scan 0\n"
         "WARNING:  No reference model info. for scan 999999\n"
         "WARNING:  No reference cal. information at all\n" +
             report("(10.0, -5.0)", "(0.0, 0.0)", "(10.0, -5.0)", "(0.0, 0.0)", "(10.0, -5.0)"),
         "40  10.0 -5.0  10.0 -5.0\n", 0},
        {"argument errors before files", "", "", {"$D/none", "$D/none", "40", "x"}, USAGE, "", 1},
        {"100 references", MODEL, CAL, manyrefs, HUNDRED_ERR, "40  11.0 -5.5  11.0 -5.5\n", 0},
        {"100 references, every one usable", fullmodel, fullcal, fulltable,
         report("(10.0, -5.0)", "(49.5, 0.5)", "(59.5, -4.5)", "(49.5, 0.5)", "(59.5, -4.5)"),
         "100  59.5 -4.5  59.5 -4.5\n", 0},
        {"101 references", MODEL, CAL, toomany, error("Too many reference scans, at most 100"),
         "", 1},
        {"101st reference not a number", MODEL, CAL, toomanygarbage,
         error("Too many reference scans, at most 100"), "", 1},
        {"100th reference bad", MODEL, CAL, lastbad, error("Reference scan number out of range"),
         "", 1},
        {"bad reference before the 101st", MODEL, CAL, earlybad, USAGE, "", 1},

        // Opening and reading the files.
        {"model file missing", MODEL, CAL, {"$D/none", "$C", "40", "37"},
         error("Couldn't open model file"), "", 1},
        {"both files missing", MODEL, CAL, {"$D/none", "$D/none", "40", "37"},
         error("Couldn't open model file"), "", 1},
        {"calibration file missing, model lacks target", "", CAL, {"$M", "$D/none", "40", "37"},
         error("Couldn't open calibration reference file"), "", 1},
        {"model file is a directory", MODEL, CAL, {"$D", "$C", "40", "37"},
         error("Couldn't read model file"), "", 1},
        {"calibration file is a directory", MODEL, CAL, {"$M", "$D", "40", "37"},
         error("Couldn't read calibration reference file"), "", 1},
        {"empty model file", "", CAL, worked, error("No target model info."), "", 1},

        // How lines are read and matched (more in workedmodels).
        {"model fourth field 1.5, sixth a number: shifted",
         MODEL + "40 2026 352 1.5 20.5 7 120 35 180 20 2.3 1.7 11.0 -6.0 TRACK\n", CAL, worked,
         TARGET_11_ERR, TARGET_11_OUT, 0},
        // A word where a number belongs, and a number where a word does.
        {"calibration fifth field a word: skipped", MODEL,
         "37 2026 352 3 n/a 120.0 35.0 0.1 1.0 -0.5\n" + CAL_BUT_37, worked, NO_37_CAL_ERR,
         NO_37_OUT, 0},
        {"model sixth and thirteenth fields numbers: used",
         MODEL + "40 2026 352 3 20.5 7 120 35 180 20 2.3 1.7 8 11.0 -6.0\n", CAL, worked,
         TARGET_11_ERR, TARGET_11_OUT, 0},
        {"calibration fourth field 1.5: nine words, shifted", MODEL,
         "37 2026 352 1.5 20.5 120 35 1.0 -0.5\n" + CAL_BUT_37,
         worked, WORKED_ERR, WORKED_OUT, 0},
        {"scan number 0x28 reads as 0 and is skipped", M("0x28", "10.0", "-5.0"), CAL,
         {"$M", "$C", "0", "37"}, error("No target model info."), "", 1},
        {"last calibration line wins", MODEL, C("42", "7", "7") + CAL + "42 bad\n", worked,
         WORKED_ERR, WORKED_OUT, 0},
        {"duplicate references both filled", MODEL, CAL, {"$M", "$C", "40", "37", "37", "42"},
         report("(10.0, -5.0)", "(1.0, -0.5)", "(11.0, -5.5)", "(1.5, 0.5)", "(11.5, -4.5)") +
             drift("(1.0, 2.0)"),
         "40  11.0 -5.5  11.5 -4.5   1.0  2.0\n", 0},
        {"target also a reference counts in all only", MODEL, CAL + C("40", "13.0", "-4.0"),
         {"$M", "$C", "40", "40", "37"},
         report("(10.0, -5.0)", "(2.0, 0.2)", "(12.0, -4.8)", "(1.0, -0.5)", "(11.0, -5.5)"),
         "40  12.0 -4.8  11.0 -5.5\n", 0},
        {"every reference is the target", MODEL, C("40", "13.0", "-4.0"), {"$M", "$C", "40", "40"},
         report("(10.0, -5.0)", "(3.0, 1.0)", "(13.0, -4.0)", "(0.0, 0.0)", "(10.0, -5.0)"),
         "40  13.0 -4.0  10.0 -5.0\n", 0},
        {"calibration line never matches the target", MODEL, C("40", "99", "99") + CAL, worked,
         WORKED_ERR, WORKED_OUT, 0},
        {"glued reals and CR-LF line ends", MODEL,
         "37 2026 352 3 20.5 120.0 35.0 0.1 1.0-0.5\r\n" + C("39", "3.0", "0.5") +
             "42 2026 352 3 20.5 120.0 35.0 0.1 2.0 1.5\r\n",
         worked, WORKED_ERR, WORKED_OUT, 0},
        {"file scan number beyond 32 bits matches nothing",
         MODEL + M("4294967336", "99", "99") + M("4294967338", "99", "99"),
         CAL + C("4294967338", "99", "99"), worked, WORKED_ERR, WORKED_OUT, 0},

        // Missing and non-finite values.
        {"first value 1e29 is missing", MODEL + M("37", "1e29", "0"), CAL, worked,
         NO_37_ERR, NO_37_OUT, 0},
        // Equal first values leave 37 a residual of (0, -0.5).
        {"first value 5e28 is present", MODEL + M("37", "5e28", "0"),
         CAL + C("37", "5e28", "-0.5"), worked, FIRST_0_ERR, FIRST_0_OUT, 0},
        {"first value 9.9999992e28, the largest present", MODEL + M("37", "9.9999992e28", "0"),
         CAL + C("37", "9.9999992e28", "-0.5"), worked, FIRST_0_ERR, FIRST_0_OUT, 0},
        // In single precision this rounds up to the float just above 1e29.
        {"first value just below 1e29 is missing", MODEL + M("37", "9.9999999e28", "0"), CAL,
         worked, NO_37_ERR, NO_37_OUT, 0},
        {"second value 1e30 is present", MODEL + M("38", "0", "0"),
         CAL + C("37", "1.0", "1e30") + C("38", "2.0", "-0.5"), {"$M", "$C", "40", "37", "38", "39"},
         report("(10.0, -5.0)", "(2.0, 0.5)", "(12.0, -4.5)", "(2.0, 0.5)", "(12.0, -4.5)"),
         "40  12.0 -4.5  12.0 -4.5\n", 0},
        {"target model nan", MODEL + M("40", "nan", "1"), CAL, worked,
         error("No target model info."), "", 1},
        {"target model second inf", MODEL + M("40", "1", "inf"), CAL, worked,
         error("No target model info."), "", 1},
        {"target model 1e30", MODEL + M("40", "1e30", "1"), CAL, worked,
         error("No target model info."), "", 1},
        {"non-finite reference values warn", MODEL + M("37", "0", "inf"),
         CAL + C("39", "nan", "0") + C("42", "-inf", "1"), {"$M", "$C", "40", "37", "39", "42", "43"},
         "WARNING:  No reference model info. for scan 37\n"
         "WARNING:  No reference cal. info. for scan 39\n"
         "WARNING:  No reference cal. info. for scan 42\n"
         "WARNING:  No reference cal. info. for scan 43\n"
         "WARNING:  No reference cal. information at all\n" +
             report("(10.0, -5.0)", "(0.0, 0.0)", "(10.0, -5.0)", "(0.0, 0.0)", "(10.0, -5.0)"),
         "40  10.0 -5.0  10.0 -5.0\n", 0},

        // Residuals of finite values that a float cannot hold: calibration
        // minus model beyond the float range, either way. Only a second
        // component can get there, since a first one above 1e29 is missing.
        {"residual out of range left out", M("40", "1", "1") + M("41", "0", "-3e38") + M("42", "0", "0"),
         C("41", "1", "3e38") + C("42", "2", "1"), {"$M", "$C", "40", "41", "42"},
         "WARNING:  Residual out of range for scan 41\n" +
             report("(1.0, 1.0)", "(2.0, 1.0)", "(3.0, 2.0)", "(2.0, 1.0)", "(3.0, 2.0)"),
         "40  3.0 2.0  3.0 2.0\n", 0},
        // 43's calibration first value counts as missing, so it gets only
        // the missing warning, though its residual would not fit either.
        {"every residual out of range", MODEL + M("41", "0", "3e38") + M("43", "-3e38", "0"),
         C("41", "0", "-3e38") + C("43", "3e38", "0"), {"$M", "$C", "40", "41", "43"},
         "WARNING:  Residual out of range for scan 41\n"
         "WARNING:  No reference cal. info. for scan 43\n"
         "WARNING:  No reference cal. information at all\n" +
             report("(10.0, -5.0)", "(0.0, 0.0)", "(10.0, -5.0)", "(0.0, 0.0)", "(10.0, -5.0)"),
         "40  10.0 -5.0  10.0 -5.0\n", 0},
        // Both halvings, of the 'all' median and of the before and after
        // medians, in double: in float, 2e38 + 3e38 is inf.
        {"halving near the float range", MODEL, C("37", "0", "2e38") + C("42", "0", "3e38"),
         {"$M", "$C", "40", "37", "42"},
         report("(10.0, -5.0)", "(0.0, " + BIG25 + ")", "(10.0, " + BIG25 + ")",
                "(0.0, " + BIG25 + ")", "(10.0, " + BIG25 + ")") + drift("(0.0, " + BIG10 + ")"),
         "40  10.0 " + BIG25 + "  10.0 " + BIG25 + "   0.0 " + BIG10 + "\n", 0},

        // The analysis.
        {"one warning per missing reference", MODEL, CAL_BUT_37,
         {"$M", "$C", "40", "36", "37", "39", "42"},
         "WARNING:  No reference model info. for scan 36\n"
         "WARNING:  No reference cal. info. for scan 37\n" +
             report("(10.0, -5.0)", "(2.5, 1.0)", "(12.5, -4.0)", "(2.5, 1.0)", "(12.5, -4.0)") +
             drift("(-1.0, 1.0)"),
         "40  12.5 -4.0  12.5 -4.0  -1.0  1.0\n", 0},
        {"references after the target only", MODEL, CAL, {"$M", "$C", "40", "42"},
         report("(10.0, -5.0)", "(2.0, 1.5)", "(12.0, -3.5)", "(2.0, 1.5)", "(12.0, -3.5)"),
         "40  12.0 -3.5  12.0 -3.5\n", 0},
        {"two references on each side", MODEL, CAL + C("43", "4.0", "-1.5"),
         {"$M", "$C", "40", "37", "39", "42", "43"},
         report("(10.0, -5.0)", "(2.5, 0.0)", "(12.5, -5.0)", "(2.5, 0.0)", "(12.5, -5.0)") +
             drift("(1.0, 0.0)"),
         "40  12.5 -5.0  12.5 -5.0   1.0  0.0\n", 0},
        // The exchange sort swaps only a greater value down: of 0.0 and
        // -0.0, equal as numbers, the one met first stays first, and the
        // median shows which.
        {"equal values never exchanged", MODEL, C("37", "1", "0") + C("39", "0", "0") +
         C("42", "-0", "0"), worked,
         report("(10.0, -5.0)", "(-0.0, 0.0)", "(10.0, -5.0)", "(0.2, 0.0)", "(10.2, -5.0)") +
             drift("(-0.5, 0.0)"),
         "40  10.0 -5.0  10.2 -5.0  -0.5  0.0\n", 0},
        {"columns sorted apart", MODEL + M("38", "0", "0"),
         C("37", "1", "9") + C("38", "5", "1") + C("39", "9", "5"), {"$M", "$C", "40", "37", "38", "39"},
         report("(10.0, -5.0)", "(5.0, 5.0)", "(15.0, 0.0)", "(5.0, 5.0)", "(15.0, 0.0)"),
         "40  15.0 0.0  15.0 0.0\n", 0},

        // Output formats.
        {"negative zero and a wide drift", MODEL, C("37", "0.04", "0") + C("42", "0", "12.5"),
         {"$M", "$C", "40", "37", "42"},
         report("(10.0, -5.0)", "(0.0, 6.2)", "(10.0, 1.2)", "(0.0, 6.2)", "(10.0, 1.2)") +
             drift("(-0.0, 12.5)"),
         "40  10.0 1.2  10.0 1.2  -0.0 12.5\n", 0},
        // Sums and the drift are printed from double: in float, 2097152.3
        // would be 2097152.25, printed 2097152.2, and the drift 2097151.75.
        {"printed sums keep their decimal beyond float's",
         M("40", "0.3", "-0.3") + MODEL_REFS,
         C("42", "2097152", "-2097152"), {"$M", "$C", "40", "42"},
         report("(0.3, -0.3)", "(2097152.0, -2097152.0)", "(2097152.3, -2097152.3)",
                "(2097152.0, -2097152.0)", "(2097152.3, -2097152.3)"),
         "40  2097152.3 -2097152.3  2097152.3 -2097152.3\n", 0},
        {"printed drift keeps its decimal beyond float's", MODEL,
         C("37", "0.3", "-0.3") + C("42", "2097152", "-2097152"), {"$M", "$C", "40", "37", "42"},
         report("(10.0, -5.0)", "(1048576.1, -1048576.1)", "(1048586.1, -1048581.1)",
                "(1048576.1, -1048576.1)", "(1048586.1, -1048581.1)") +
             drift("(2097151.7, -2097151.7)"),
         "40  1048586.1 -1048581.1  1048586.1 -1048581.1  2097151.7 -2097151.7\n", 0},
        {"single precision shows in rounding", M("40", "0.15", "0.45") + MODEL_REFS,
         CAL, worked,
         report("(0.2, 0.4)", "(2.0, 0.5)", "(2.2, 0.9)", "(2.0, 0.8)", "(2.2, 1.2)") +
             drift("(0.0, 1.5)"),
         "40  2.2 0.9  2.2 1.2   0.0  1.5\n", 0},
        widest("widest result line, every value negative", "-"),
        widest("widest result line, the second values positive", ""),
    };
    for (const auto& w : workedmodels)
        all.push_back({w.label, w.model, CAL, worked, WORKED_ERR, WORKED_OUT, 0});
    // clang-format on
    return all;
}

TEST(EndToEnd, Cases) { aimtrimtest::runcases(cases()); }

class EndToEndStreams : public ::testing::Test {
protected:
    void SetUp() override {
        dir_.write("model", MODEL);
        dir_.write("cal", CAL);
    }
    std::vector<std::string> worked() const {
        return aimtrimtest::workedargs(dir_.path("model"), dir_.path("cal"));
    }
    tempdir dir_;
};

TEST_F(EndToEndStreams, ResultLineComesLastOnASharedFile) {
    const toolresult r = runtool(worked(), stdoutmode::sharedfile);
    EXPECT_EQ(r.err, WORKED_ERR + WORKED_OUT);
    EXPECT_EQ(r.status, 0);
}

// An open file may get any free descriptor: with standard input closed,
// the model file is opened as descriptor 0.
TEST_F(EndToEndStreams, StandardInputClosed) {
    const toolresult r = runtool(worked(), stdoutmode::ownfile, aimtrimtest::CLOSED_STDIN);
    aimtrimtest::expectworked(r);
}

// The report on standard error is for reading: where it cannot be written,
// the result line still is, and the run succeeds. The same with standard
// error closed is among the limits tests, since valgrind cannot run so.
// The write script's log, with no script, shows each write of the report
// failed as writes to /dev/full fail.
TEST_F(EndToEndStreams, LostReportKeepsTheResult) {
    runsetup setup;
    setup.err = stderrmode::devfull;
    setup.environment = writescript("", "", dir_.path("log"));
    const toolresult r = runtool(worked(), setup);
    EXPECT_EQ(r.out, WORKED_OUT);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    aimtrimtest::expecteverywritefailed(dir_.path("log"), 2, "ENOSPC");
}

TEST_F(EndToEndStreams, FailedResultWriteIsAnError) {
    for (const stdoutmode mode : {stdoutmode::devfull, stdoutmode::closed}) {
        const toolresult r = runtool(worked(), mode);
        EXPECT_EQ(r.err, WORKED_ERR + error("Couldn't write result line"));
        EXPECT_EQ(r.status, 1);
    }
}

// A write may take fewer bytes than it was given (at a file-size limit, or
// on a pipe, socket or terminal when a signal comes), or none, failing with
// EINTR, when a signal comes before it takes any: the tool goes on from
// where the write stopped until the line is whole. Each word of a script
// answers one write of the result line (see writescript.cpp), as its log
// must show; a failure after a short write is still a failed write.
TEST_F(EndToEndStreams, ShortAndInterruptedWritesAreContinued) {
    const struct {
        const char* script;
        std::string out, err;
        int status;
    } cases[] = {
        {"20", WORKED_OUT, WORKED_ERR, 0},
        {"1 1 1 2 3 5 8", WORKED_OUT, WORKED_ERR, 0},
        {"EINTR", WORKED_OUT, WORKED_ERR, 0},
        {"EINTR 5 EINTR EINTR 7", WORKED_OUT, WORKED_ERR, 0},
        {"5 EIO", WORKED_OUT.substr(0, 5), WORKED_ERR + error("Couldn't write result line"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        runsetup setup;
        const tempdir logdir;
        setup.environment = writescript(c.script, "", logdir.path("log"));
        const toolresult r = runtool(worked(), setup);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(scriptmismatch(aimtrimtest::loggedwrites(logdir.path("log"), 1), c.script), "");
        EXPECT_EQ(scriptmismatch(aimtrimtest::loggedwrites(logdir.path("log"), 2), ""), "");
    }
}

// Standard error is written as standard output is, each line going on
// after short and interrupted writes until it is whole: the report, an
// error line and the usage line. A failed write loses the rest of its line
// alone; the lines after it still come, and the run ends as it would have.
// Each word of a script answers one write to standard error, as the
// log must show. On one file shared by both streams, the result line still
// comes after the report.
TEST_F(EndToEndStreams, ShortAndInterruptedWritesToStandardErrorAreContinued) {
    const std::string FIRST = "static pointing model:  (10.0, -5.0)\n";
    ASSERT_EQ(WORKED_ERR.substr(0, FIRST.size()), FIRST);
    const std::string AFTER_FIRST = WORKED_ERR.substr(FIRST.size());
    const std::vector<std::string> nomodel = {dir_.path("none"), dir_.path("cal"), "40", "37"};
    const std::string NO_MODEL = error("Couldn't open model file");
    const struct {
        const char* label;
        std::vector<std::string> args;
        const char *errscript, *outscript;
        std::string err, out;
        stdoutmode mode;
        int status;
    } cases[] = {
        {"report, short", worked(), "20", "", WORKED_ERR, WORKED_OUT, stdoutmode::ownfile, 0},
        {"report, a few bytes a write", worked(), "1 1 1 2 3 5 8 13 21 34", "", WORKED_ERR,
         WORKED_OUT, stdoutmode::ownfile, 0},
        {"report, interrupted", worked(), "EINTR", "", WORKED_ERR, WORKED_OUT, stdoutmode::ownfile,
         0},
        {"report, interrupted and short", worked(), "EINTR 5 EINTR EINTR 7", "", WORKED_ERR,
         WORKED_OUT, stdoutmode::ownfile, 0},
        {"report, first line failed", worked(), "EIO", "", AFTER_FIRST, WORKED_OUT,
         stdoutmode::ownfile, 0},
        {"report, failed after a short write", worked(), "5 EIO", "",
         FIRST.substr(0, 5) + AFTER_FIRST, WORKED_OUT, stdoutmode::ownfile, 0},
        {"report and result line on one file", worked(), "EINTR 3 EINTR 1", "4 EINTR 2",
         WORKED_ERR + WORKED_OUT, "", stdoutmode::sharedfile, 0},
        {"error line, short", nomodel, "10", "", NO_MODEL, "", stdoutmode::ownfile, 1},
        {"error line, interrupted", nomodel, "EINTR 1 EINTR", "", NO_MODEL, "", stdoutmode::ownfile,
         1},
        {"error line, failed after a short write", nomodel, "3 EIO", "", NO_MODEL.substr(0, 3), "",
         stdoutmode::ownfile, 1},
        {"usage line, short", {}, "30", "", USAGE, "", stdoutmode::ownfile, 1},
        {"usage line, interrupted", {}, "EINTR EINTR 4", "", USAGE, "", stdoutmode::ownfile, 1},
        {"usage line, failed", {}, "EIO", "", "", "", stdoutmode::ownfile, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        runsetup setup;
        setup.out = c.mode;
        const tempdir logdir;
        setup.environment = writescript(c.outscript, c.errscript, logdir.path("log"));
        const toolresult r = runtool(c.args, setup);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(scriptmismatch(aimtrimtest::loggedwrites(logdir.path("log"), 2), c.errscript),
                  "");
        EXPECT_EQ(scriptmismatch(aimtrimtest::loggedwrites(logdir.path("log"), 1), c.outscript),
                  "");
    }
}

/// What waitid says of the process, without reaping it, so that its end
/// stays for the test's own wait: CLD_EXITED, CLD_KILLED or CLD_DUMPED once
/// it has ended, CLD_STOPPED if states holds WSTOPPED and it is stopped, 0
/// while neither, -1 if waitid fails. The record is zeroed first, as an
/// emulator leaves it untouched where nothing is reported.
int waitstate(pid_t pid, int states) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, states | WNOHANG | WNOWAIT) != 0) return -1;
    return info.si_pid == pid ? info.si_code : 0;
}

/// The system call the process sleeps in, as /proc/PID/syscall gives it:
/// its number, then its arguments; "running" while the process runs, and
/// -1 for the number where it sleeps outside a call. "" where the file
/// cannot be read.
std::string syscallof(pid_t pid) {
    return aimtrimtest::readfile("/proc/" + std::to_string(pid) + "/syscall");
}

/// True if call is one on standard output: its first argument, the
/// descriptor, is 1. The number is not compared: it is the host's, whatever
/// processor an emulator runs the tool as.
bool onstdout(const std::string& call) {
    std::istringstream fields(call);
    std::string number;
    std::string fd;
    fields >> number >> fd;
    return number != "running" && number != "-1" && fd == "0x1";
}

// On a socket with a send timeout, a write blocked for room fails with
// EINTR when the process is stopped and continued, though no handler runs
// (socket(7), signal(7)). Standard output is a socket filled to the brim:
// once the tool sleeps in its write of the result line, its report must be
// whole; it is then stopped and continued, and the socket is drained. The
// tool writes again and the line arrives whole after the filler.
//
// A stop that is sent may not be taken: a SIGCONT that comes first discards
// it. So the stop is sent again until the tool is seen stopped, and only
// then is it continued. The test polls without sleeping, and cannot wait
// long: the tool's write gives up at the send timeout, and then it ends.
// The write script, preloaded with no script, logs the kernel's answers:
// the first write of the line must have failed with EINTR, as though the
// script had said so, and the next gone through whole.
TEST_F(EndToEndStreams, WriteInterruptedWhileBlockedIsRetried) {
    int ends[2] = {-1, -1};
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    const descriptor reader(ends[0]);
    descriptor tool(ends[1]);
    const timeval timeout = {60, 0};
    ASSERT_EQ(setsockopt(tool.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout), 0);
    ASSERT_EQ(setsockopt(reader.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout), 0);
    const std::string filler(4096, 'f');
    std::size_t filled = 0;
    for (const std::size_t size : {filler.size(), std::size_t{1}}) {
        for (ssize_t n = 0; (n = send(tool.get(), filler.data(), size, MSG_DONTWAIT)) > 0;)
            filled += static_cast<std::size_t>(n);
    }

    runsetup setup;
    setup.environment = writescript("", "", dir_.path("log"));
    aimtrimtest::runningtool run(worked(), setup, tool.get());
    tool.reset();
    const pid_t pid = run.pid();
    const auto ended = [&run] {
        const toolresult r = run.finish();
        return "the tool ended with status " + std::to_string(r.status) + ", standard error:\n" +
               r.err;
    };
    std::string call;
    while (waitstate(pid, WEXITED) == 0 && !onstdout(call = syscallof(pid))) {
        ASSERT_FALSE(call.empty()) << "/proc/" << pid << "/syscall cannot be read";
        sched_yield();
    }
    ASSERT_EQ(run.err(), WORKED_ERR);
    ASSERT_EQ(waitstate(pid, WEXITED), 0) << ended();

    int state = 0;
    while ((state = waitstate(pid, WSTOPPED | WEXITED)) == 0) {
        ASSERT_EQ(kill(pid, SIGSTOP), 0);
        sched_yield();
    }
    ASSERT_EQ(state, CLD_STOPPED) << ended();
    ASSERT_EQ(kill(pid, SIGCONT), 0);

    std::string got;
    std::string buffer(1 << 16, '\0');
    for (ssize_t n = 0; (n = read(reader.get(), buffer.data(), buffer.size())) > 0;)
        got.append(buffer, 0, static_cast<std::size_t>(n));
    const toolresult r = run.finish();
    EXPECT_EQ(got.find_first_not_of('f'), filled);
    EXPECT_EQ(got.substr(std::min(filled, got.size())), WORKED_OUT);
    EXPECT_EQ(r.err, WORKED_ERR);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(scriptmismatch(aimtrimtest::loggedwrites(dir_.path("log"), 1), "EINTR"), "");
}

// At a file-size limit (ulimit -f) a write takes what fits and the next one
// fails, with EFBIG and the signal SIGXFSZ, which the tool ignores: on
// standard output that is a failed write of the result line, on standard
// error a lost report. Each file, opened for appending, has room for all
// the tool writes to it, for a byte less, or for nothing.
TEST_F(EndToEndStreams, FileSizeLimit) {
    constexpr std::size_t LIMIT = 1024;
    const auto room = [](std::size_t bytes, char fill) { return std::string(LIMIT - bytes, fill); };
    const std::string WRITE_FAILED = WORKED_ERR + error("Couldn't write result line");
    const std::size_t out = WORKED_OUT.size();
    const std::size_t err = WORKED_ERR.size();
    const struct {
        const char* label;
        std::string outprefix, errprefix, out, err;
        int status;
    } cases[] = {
        {"standard output, room for the line", room(out, 'o'), "", room(out, 'o') + WORKED_OUT,
         WORKED_ERR, 0},
        {"standard output, a byte short", room(out - 1, 'o'), "",
         room(out - 1, 'o') + WORKED_OUT.substr(0, out - 1), WRITE_FAILED, 1},
        {"standard output, no room", room(0, 'o'), "", room(0, 'o'), WRITE_FAILED, 1},
        {"standard error, room for the report", "", room(err, 'e'), WORKED_OUT,
         room(err, 'e') + WORKED_ERR, 0},
        {"standard error, a byte short", "", room(err - 1, 'e'), WORKED_OUT,
         room(err - 1, 'e') + WORKED_ERR.substr(0, err - 1), 0},
        {"standard error, no room", "", room(0, 'e'), WORKED_OUT, room(0, 'e'), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        runsetup setup;
        setup.outprefix = c.outprefix;
        setup.errprefix = c.errprefix;
        setup.limits.filebytes = LIMIT;
        const toolresult r = runtool(worked(), setup);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.status);
    }
}

}  // namespace
