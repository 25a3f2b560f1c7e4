// Fixtures the tests and the benchmarks share: record lines, the worked
// example's files and arguments, the shipped example's arguments, long
// lines made of them, and the kinds of run that the limits are held to. It
// needs no GoogleTest, so that the benchmarks can include it.
#ifndef AIMTRIM_TESTS_FIXTURES_H
#define AIMTRIM_TESTS_FIXTURES_H

#include <cstddef>
#include <string>
#include <vector>

#include "runtool.h"

namespace aimtrimtest {

/// A model file line for scan with static pointing model (a, b).
inline std::string M(const std::string& scan, const std::string& a, const std::string& b) {
    return scan + " 2026 352 3 20.5 SRC 120.0 35.0 180.0 20.0 2.3 1.7 TRACK " + a + " " + b + "\n";
}

/// A calibration reference line for scan with calibration values (a, b).
inline std::string C(const std::string& scan, const std::string& a, const std::string& b) {
    return scan + " 2026 352 3 20.5 120.0 35.0 0.1 " + a + " " + b + "\n";
}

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
    const std::string dir = AIMTRIM_EXAMPLES_DIR;
    return {dir + "/model.dat", dir + "/pointref.dat", AIMTRIM_EXAMPLE_SCANS};
}

/// The model file's first line, the target's, and the rest of it.
inline const std::string TARGET_LINE = M("40", "10.0", "-5.0");
inline const std::string MODEL_REFS = MODEL.substr(TARGET_LINE.size());

/// The target's model line, widened with blanks after its scan number to
/// size bytes, newline included; size is at least TARGET_LINE's.
inline std::string widetarget(std::size_t size) {
    const std::string fields = TARGET_LINE.substr(2);
    return "40" + std::string(size - 2 - fields.size(), ' ') + fields;
}

/// The calibration file's lines after its first, reference 37's.
inline const std::string CAL_REST = CAL.substr(CAL.find('\n') + 1);

/// Reference 37's calibration line, widened with blanks after its scan
/// number to size bytes, newline included.
inline std::string widereference(std::size_t size) {
    const std::string fields = C("", "1.0", "-0.5");
    return "37" + std::string(size - 2 - fields.size(), ' ') + fields;
}

/// The length of a wanted line of 8 MiB and a few bytes.
inline constexpr std::size_t EIGHT_MIB_LINE = (std::size_t{1} << 23) + 200;

/// The worked example's model file with its target line EIGHT_MIB_LINE long.
inline std::string eightmibmodel() { return widetarget(EIGHT_MIB_LINE) + MODEL_REFS; }

/// The target's model line with its first value written with zeros more
/// in front: a long number, which the C library needs memory of its own to
/// convert.
inline std::string longtarget(std::size_t zeros) {
    const std::size_t value = TARGET_LINE.find("10.0");
    return TARGET_LINE.substr(0, value) + std::string(zeros, '0') + TARGET_LINE.substr(value);
}

/// The length of a wanted line, its newline not counted, that with its
/// terminator is a byte longer than a power of two: 4 MiB.
inline constexpr std::size_t FOUR_MIB_LINE = std::size_t{1} << 22;

/// The worked example's model file with its target line length bytes long,
/// newline not counted, its first value a long number: the line is held,
/// then converted.
inline std::string longnumbermodel(std::size_t length = FOUR_MIB_LINE) {
    return longtarget(length + 1 - TARGET_LINE.size()) + MODEL_REFS;
}

/// A file whose first line, a model line of scan 42 without its two
/// values, has its newline at byte newline (at least 32), padded with
/// blanks; then a line of scan 7 with values (5.5, 6.5), and after. Should
/// a reader that holds the first line take in the next line's text, its
/// conversion would find there the values the line lacks.
inline std::string valuelessheldline(std::size_t newline, const std::string& after) {
    const std::string record = "42 1 2 3 4.0 SRC 1 2 3 4 5 6 OK";
    std::string content = record;
    content.append(newline - record.size(), ' ').append("\n");
    return content.append("7 1 2 3 4.0 SRC 1 2 3 4 5 6 OK 5.5 6.5\n").append(after);
}

/// A run of each kind on the worked example's files model and cal, and on
/// the shipped example, with the exit status it ends with.
struct runkind {
    const char* label;
    std::vector<std::string> args;
    int status;
};

/// Runs that report (the worked example and the shipped one), one that
/// warns, of a reference without a model line, and one that ends with an
/// error, for a target without one.
inline std::vector<runkind> runkinds(const std::string& model, const std::string& cal) {
    std::vector<std::string> warns = workedargs(model, cal);
    warns.push_back("41");
    std::vector<std::string> notarget = workedargs(model, cal);
    notarget[2] = "41";
    return {
        {"the worked example, which reports", workedargs(model, cal), 0},
        {"the shipped example, which reports", exampleargs(), 0},
        {"a run that warns", warns, 0},
        {"a run that ends with an error", notarget, 1},
    };
}

/// The smallest stack limit the tool runs under every time, 16 KiB, with
/// none of the runner's environment, which takes room on the stack too.
inline runsetup smalleststack() {
    runsetup setup;
    setup.limits.stackbytes = 16 * KIB;
    setup.environmentonly = true;
    return setup;
}

}  // namespace aimtrimtest

#endif
