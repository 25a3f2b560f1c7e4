// Bad and unusual input, end to end: whatever the files and arguments hold,
// the tool either reports or stops with one of its messages, to the byte.
// A file that is a directory is among the end-to-end cases.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "randomdraws.h"
#include "records.h"
#include "runtool.h"

namespace {

using namespace std::string_literals;  // "..."s keeps a NUL inside a literal

using aimtrimtest::CAL;
using aimtrimtest::error;
using aimtrimtest::M;
using aimtrimtest::MODEL;
using aimtrimtest::MODEL_REFS;
using aimtrimtest::report;
using aimtrimtest::runcase;
using aimtrimtest::TARGET_LINE;
using aimtrimtest::tempdir;
using aimtrimtest::toolresult;
using aimtrimtest::USAGE;
using aimtrimtest::WORKED_ERR;
using aimtrimtest::WORKED_OUT;
using aimtrimtest::workedargs;

const std::vector<std::string> WORKED_ARGS = aimtrimtest::workedargs();

/// The worked example when no calibration line is usable.
const std::string NO_CAL_ERR =
    "WARNING:  No reference cal. info. for scan 37\n"
    "WARNING:  No reference cal. info. for scan 39\n"
    "WARNING:  No reference cal. info. for scan 42\n"
    "WARNING:  No reference cal. information at all\n" +
    report("(10.0, -5.0)", "(0.0, 0.0)", "(10.0, -5.0)", "(0.0, 0.0)", "(10.0, -5.0)");
const std::string NO_REFS_OUT = "40  10.0 -5.0  10.0 -5.0\n";

const std::string NO_TARGET = error("No target model info.");

/// Bytes of every value in an order of no meaning, the same on every run.
std::string garbage(std::size_t size) {
    // A fixed seed on purpose: the same bytes on every run.
    std::minstd_rand generate(aimtrimtest::SEED);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
    std::string bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(generate() & 0xff);
    return bytes;
}

/// Every newline of text replaced by a carriage return.
std::string cronly(std::string text) {
    for (char& c : text) {
        if (c == '\n') c = '\r';
    }
    return text;
}

const std::string TARGET_NO_NEWLINE = TARGET_LINE.substr(0, TARGET_LINE.size() - 1);

constexpr std::size_t TEN_MB = 10U << 20U;

std::vector<runcase> cases() {
    const std::string junk = garbage(64U << 10U);

    return {
        // Empty and special files.
        {"empty calibration file", MODEL, "", WORKED_ARGS, NO_CAL_ERR, NO_REFS_OUT, 0},
        {"/dev/null as model file", "", CAL, workedargs("/dev/null", "$C"), NO_TARGET, "", 1},
        {"/dev/null as calibration file", MODEL, "", workedargs("$M", "/dev/null"), NO_CAL_ERR,
         NO_REFS_OUT, 0},

        // Binary garbage and NUL bytes.
        {"binary garbage as model file", junk, CAL, WORKED_ARGS, NO_TARGET, "", 1},
        {"binary garbage as calibration file", MODEL, junk, WORKED_ARGS, NO_CAL_ERR, NO_REFS_OUT,
         0},
        {"records among binary garbage", junk + "\n" + MODEL + junk, "\n" + CAL + junk + "\n",
         WORKED_ARGS, WORKED_ERR, WORKED_OUT, 0},
        {"NUL inside a record: the line ends there and is skipped",
         MODEL + "40 2026 352 3 20.5 SRC\0 120.0 35.0 180.0 20.0 2.3 1.7 TRACK 99 99\n"s, CAL,
         WORKED_ARGS, WORKED_ERR, WORKED_OUT, 0},
        {"NUL after the last field: the line is used",
         "40 2026 352 3 20.5 SRC 120.0 35.0 180.0 20.0 2.3 1.7 TRACK 10.0 -5.0\0 99 99\n"s +
             MODEL_REFS,
         CAL, WORKED_ARGS, WORKED_ERR, WORKED_OUT, 0},
        {"NUL at the start of a record hides it", "\0"s + MODEL, CAL, WORKED_ARGS, NO_TARGET, "",
         1},
        {"NUL bytes between records", "\0\n"s + TARGET_LINE + "\0\0\0\n"s + MODEL_REFS + "\0"s,
         "\0\n\0\n"s + CAL + "\0"s, WORKED_ARGS, WORKED_ERR, WORKED_OUT, 0},

        // Line ends.
        {"CR-only model file: one line, its first record", cronly(MODEL), CAL, WORKED_ARGS,
         "WARNING:  No reference model info. for scan 37\n"
         "WARNING:  No reference model info. for scan 39\n"
         "WARNING:  No reference model info. for scan 42\n"
         "WARNING:  No reference cal. information at all\n" +
             report("(10.0, -5.0)", "(0.0, 0.0)", "(10.0, -5.0)", "(0.0, 0.0)", "(10.0, -5.0)"),
         NO_REFS_OUT, 0},
        {"CR-only calibration file: one line, its first record", MODEL, cronly(CAL), WORKED_ARGS,
         "WARNING:  No reference cal. info. for scan 39\n"
         "WARNING:  No reference cal. info. for scan 42\n" +
             report("(10.0, -5.0)", "(1.0, -0.5)", "(11.0, -5.5)", "(1.0, -0.5)", "(11.0, -5.5)"),
         "40  11.0 -5.5  11.0 -5.5\n", 0},

        // Long lines and files without a newline.
        {"10 MB line of a wanted scan: the fields after the last are ignored",
         TARGET_NO_NEWLINE + " " + std::string(TEN_MB, 'x') + "\n" + MODEL_REFS, CAL, WORKED_ARGS,
         WORKED_ERR, WORKED_OUT, 0},
        {"10 MB of blanks inside a record",
         aimtrimtest::widetarget(TARGET_LINE.size() + TEN_MB) + MODEL_REFS, CAL, WORKED_ARGS,
         WORKED_ERR, WORKED_OUT, 0},
        {"10 MB of leading zeros in a scan number",
         std::string(TEN_MB, '0') + TARGET_LINE + MODEL_REFS, CAL, WORKED_ARGS, WORKED_ERR,
         WORKED_OUT, 0},
        {"10 MB line of an unwanted scan", M("41", "99", "99 " + std::string(TEN_MB, 'x')) + MODEL,
         CAL, WORKED_ARGS, WORKED_ERR, WORKED_OUT, 0},
        {"file without any newline, longer than a read", std::string(3U << 20U, 'x'), CAL,
         WORKED_ARGS, NO_TARGET, "", 1},
        {"record at the end of a long file without any newline",
         MODEL_REFS + std::string(3U << 20U, ' ') + TARGET_NO_NEWLINE, CAL, WORKED_ARGS, WORKED_ERR,
         WORKED_OUT, 0},
        {"files that are one record each, without a newline",
         TARGET_NO_NEWLINE,
         "40 2026 352 3 20.5 120.0 35.0 0.1 13.0 -4.0",
         {"$M", "$C", "40", "40"},
         report("(10.0, -5.0)", "(3.0, 1.0)", "(13.0, -4.0)", "(0.0, 0.0)", "(10.0, -5.0)"),
         "40  13.0 -4.0  10.0 -5.0\n",
         0},

        // One file for both, and standard input as a file.
        {"same path for both files", MODEL + CAL, "", workedargs("$M", "$M"), WORKED_ERR,
         WORKED_OUT, 0},
        {"model file is /dev/stdin", MODEL, CAL, workedargs("/dev/stdin", "$C"), WORKED_ERR,
         WORKED_OUT, 0, "$M"},
        {"calibration file is /dev/stdin", MODEL, CAL, workedargs("$M", "/dev/stdin"), WORKED_ERR,
         WORKED_OUT, 0, "$C"},
        {"/dev/stdin for both files: each open reads a regular file from its start", MODEL + CAL,
         "", workedargs("/dev/stdin", "/dev/stdin"), WORKED_ERR, WORKED_OUT, 0, "$M"},
        {"model file is /dev/stdin, standard input empty", MODEL, CAL,
         workedargs("/dev/stdin", "$C"), NO_TARGET, "", 1},

        // Arguments with blanks and newlines in them: "%d" skips leading
        // white space and stops at the first character after the digits.
        {"scan arguments with blanks and newlines",
         MODEL,
         CAL,
         {"$M", "$C", " 40 41", "\n37\n", "39 38", "\t42\t9"},
         WORKED_ERR,
         WORKED_OUT,
         0},
        {"target with a blank inside is its first number",
         MODEL,
         CAL,
         {"$M", "$C", "4 0", "37"},
         NO_TARGET,
         "",
         1},
        {"reference that is only a newline",
         MODEL,
         CAL,
         {"$M", "$C", "40", "37", "\n"},
         USAGE,
         "",
         1},
        {"reference with a newline before its sign and digits",
         MODEL,
         CAL,
         {"$M", "$C", "40", "\n-1"},
         error("Reference scan number out of range"),
         "",
         1},
    };
}

TEST(BadInput, Cases) { aimtrimtest::runcases(cases()); }

TEST(BadInput, PathsWithBlanksAndNewlines) {
    const tempdir dir;
    const std::string model = dir.write(" model file\nwith two lines ", MODEL);
    const std::string cal = dir.write("cal\tfile ", CAL);
    const toolresult r = aimtrimtest::runtool(workedargs(model, cal));
    aimtrimtest::expectworked(r);
}

TEST(BadInput, FifoAsAFilePath) {
    struct fifocase {
        const char* label;
        bool modelfifo;
        bool calfifo;
    };
    for (const fifocase& c :
         {fifocase{"model file", true, false}, fifocase{"calibration file", false, true},
          fifocase{"both files", true, true}}) {
        SCOPED_TRACE(c.label);
        const tempdir dir;
        std::string model = dir.write("model", MODEL);
        std::string cal = dir.write("cal", CAL);
        // On the stack, not the heap: the feeder forks in its constructor, and
        // a heap block that nothing yet points to would be a leak in the child.
        std::optional<aimtrimtest::fifofeeder> modelfeeder;
        std::optional<aimtrimtest::fifofeeder> calfeeder;
        if (c.modelfifo) {
            model = dir.path("modelfifo");
            modelfeeder.emplace(model, MODEL);
        }
        if (c.calfifo) {
            cal = dir.path("calfifo");
            calfeeder.emplace(cal, CAL);
        }
        const toolresult r = aimtrimtest::runtool(workedargs(model, cal));
        aimtrimtest::expectworked(r);
        for (std::optional<aimtrimtest::fifofeeder>* feeder : {&modelfeeder, &calfeeder}) {
            if (feeder->has_value()) {
                EXPECT_TRUE((*feeder)->delivered());
            }
        }
    }
}

}  // namespace

namespace {

// Runs of lines that hold no field, of many blocks each, before or between
// the records, are passed over. That a line's judgement never reads on into
// the lines after it, which keeps such a run's cost linear in its length,
// is shown by LineReader.ALineWithoutAFieldIsJudgedWithinIt and
// ScanNumber.ARecordsFieldEndsAtItsNewline; the limit on CPU time here only
// stops a run gone quadratic, which would take about an hour, where a
// sound one takes well under a second, under valgrind too.
TEST(BadInput, RunsOfLinesWithoutAField) {
    constexpr std::size_t RUN_BYTES = 2 << 20;
    constexpr unsigned long CPU_SECONDS = 10;
    for (const std::string line : {"\n", "   \n", " \t\r\v\f \n"}) {
        SCOPED_TRACE(testing::PrintToString(line));
        std::string run;
        run.reserve(RUN_BYTES + line.size());
        while (run.size() < RUN_BYTES) run += line;
        const tempdir dir;
        // Runs before and between the records of both files.
        std::string model = run;
        model.append(TARGET_LINE).append(run).append(MODEL_REFS);
        std::string cal = run;
        cal.append(CAL).append(run);
        const toolresult r =
            aimtrimtest::runtool(workedargs(dir.write("model", model), dir.write("cal", cal)),
                                 aimtrimtest::stdoutmode::ownfile, "/dev/null",
                                 {.cpuseconds = CPU_SECONDS});
        aimtrimtest::expectworked(r);
    }
}

}  // namespace
