// The environments a user's run may meet beyond the files themselves: a
// small stack, a limit on memory, a reader of the result line that has
// gone, and lines longer than the blocks the tool reads in. Each run is
// checked to the byte, as the other end-to-end tests are.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linereader.h"  // READ_BLOCK_SIZE
#include "records.h"
#include "runtool.h"

namespace {

using aimtrimtest::C;
using aimtrimtest::CAL;
using aimtrimtest::childlimits;
using aimtrimtest::error;
using aimtrimtest::M;
using aimtrimtest::MODEL;
using aimtrimtest::runtool;
using aimtrimtest::stdoutmode;
using aimtrimtest::tempdir;
using aimtrimtest::toolresult;
using aimtrimtest::WORKED_ERR;
using aimtrimtest::WORKED_OUT;

constexpr unsigned long KIB = 1024;
constexpr unsigned long MIB = 1024 * KIB;

class Limits : public ::testing::Test {
protected:
    std::vector<std::string> worked(const std::string& model, const std::string& cal) const {
        return {dir_.write("model", model), dir_.write("cal", cal), "40", "37", "39", "42"};
    }
    tempdir dir_;
};

// The read block and the wanted set are not on the stack, so the tool
// needs next to none: a run under 256 KiB is the run under the default.
TEST_F(Limits, SmallStackChangesNothing) {
    const std::string examples = AIMTRIM_SOURCE_DIR "/examples/";
    const std::vector<std::vector<std::string>> runs = {
        worked(MODEL, CAL),
        {examples + "model.dat", examples + "pointref.dat", "1042", "1037", "1039", "1041", "1044",
         "1045"},
    };
    for (const std::vector<std::string>& args : runs) {
        const toolresult normal = runtool(args);
        ASSERT_EQ(normal.status, 0) << normal.err;
        const toolresult small = runtool(args, stdoutmode::ownfile, "/dev/null", {256 * KIB, 0});
        EXPECT_EQ(small.status, normal.status);
        EXPECT_EQ(small.out, normal.out);
        EXPECT_EQ(small.err, normal.err);
    }
}

// A reader that has gone is a failed write like any other, not a silent
// death by SIGPIPE.
TEST_F(Limits, ResultLineToAPipeWithoutReader) {
    const toolresult r = runtool(worked(MODEL, CAL), stdoutmode::brokenpipe);
    EXPECT_EQ(r.err, WORKED_ERR + error("Couldn't write result line"));
    EXPECT_EQ(r.status, 1);
}

// A wanted line longer than a block is held on its own: its conversion ends
// where the line ends, and never goes on into the fields of the line after
// it, which here would give the target values of 77 and 88.
TEST_F(Limits, HeldLongLineKeepsToItself) {
    const std::string shortline = "40 2026 352 3 20.5 SRC 120 35 180 20 2.3 1.7 TRACK" +
                                  std::string(aimtrim::READ_BLOCK_SIZE + 10, ' ') + "\n";
    const std::string after = "77 88 1 2 3 4 5 6 7 8 9 10 11 12 13\n";
    const toolresult r = runtool(worked(MODEL + shortline + after, CAL));
    EXPECT_EQ(r.err, WORKED_ERR);
    EXPECT_EQ(r.out, WORKED_OUT);
    EXPECT_EQ(r.status, 0);
}

/// Writes a file that holds head, then a line for scan of about size bytes
/// (its body a hole, so it costs no disk), then tail.
std::string writelongline(const tempdir& dir, const std::string& name, const std::string& head,
                          const std::string& scan, off_t size, const std::string& tail) {
    const std::string path = dir.write(name, head + scan + " ");
    const int fd = open(path.c_str(), O_WRONLY);
    if (fd < 0) return "";
    const std::string end = "\n" + tail;
    const ssize_t written =
        pwrite(fd, end.data(), end.size(), static_cast<off_t>(head.size()) + size);
    close(fd);
    return written == static_cast<ssize_t>(end.size()) ? path : "";
}

// A wanted line of 256 MiB cannot be held under a 128 MiB limit on the
// address space: the run ends with that file's read error, whichever file
// it is in, and not with an abort.
TEST_F(Limits, WantedLineTooLongForMemory) {
    if (aimtrimtest::emulated()) GTEST_SKIP() << "the emulator needs more address space";
#ifdef AIMTRIM_SANITIZED
    GTEST_SKIP() << "a sanitizer reserves more address space than the limit";
#endif
    constexpr off_t LINE = off_t{256} * 1024 * 1024;
    const childlimits limits = {0, 128 * MIB};
    const std::string model = dir_.write("goodmodel", MODEL);
    const std::string cal = dir_.write("goodcal", CAL);
    const std::string longmodel = writelongline(dir_, "longmodel", MODEL, "40", LINE, "");
    const std::string longcal = writelongline(dir_, "longcal", CAL, "37", LINE, C("39", "0", "0"));
    ASSERT_FALSE(longmodel.empty());
    ASSERT_FALSE(longcal.empty());

    const struct {
        std::string model, cal, message;
    } cases[] = {
        {longmodel, cal, "Couldn't read model file"},
        {model, longcal, "Couldn't read calibration reference file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const toolresult r = runtool({c.model, c.cal, "40", "37", "39", "42"}, stdoutmode::ownfile,
                                     "/dev/null", limits);
        EXPECT_EQ(r.err, error(c.message));
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 1);
    }
}

}  // namespace
