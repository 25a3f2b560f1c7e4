// The environments a user's run may meet beyond the files themselves: a
// small stack, a limit on memory or on open files, a reader of the result
// line that has gone, and lines longer than the blocks the tool reads in.
// Each run is checked to the byte, as the other end-to-end tests are.
//
// The tests of the suite HardLimits run the tool where valgrind cannot run,
// since it needs address space and descriptors of its own, standard error
// among them; so cannot an emulator or a sanitizer, under which they are
// skipped. The memcheck runs leave them out.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "linereader.h"  // READ_BLOCK_SIZE
#include "records.h"
#include "runtool.h"
#include "writescript.h"

namespace {

using aimtrimtest::C;
using aimtrimtest::CAL;
using aimtrimtest::childlimits;
using aimtrimtest::error;
using aimtrimtest::fifofeeder;
using aimtrimtest::KIB;
using aimtrimtest::M;
using aimtrimtest::MODEL;
using aimtrimtest::runsetup;
using aimtrimtest::runtool;
using aimtrimtest::stdoutmode;
using aimtrimtest::tempdir;
using aimtrimtest::toolresult;
using aimtrimtest::USAGE;
using aimtrimtest::WORKED_ERR;
using aimtrimtest::WORKED_OUT;

constexpr unsigned long MIB = 1024 * KIB;

/// The soft and the hard value of the limit of that name in the text of a
/// /proc/PID/limits, "16384 16384"; "" if it lists no such limit.
std::string limitvalues(const std::string& limits, const std::string& name) {
    std::istringstream lines(limits);
    for (std::string line; std::getline(lines, line);) {
        if (line.compare(0, name.size(), name) != 0) continue;
        std::istringstream values(line.substr(name.size()));
        std::string soft;
        std::string hard;
        values >> soft >> hard;
        return soft.append(" ").append(hard);
    }
    return "";
}

/// A limit's soft and hard values, each value, as limitvalues gives them.
std::string bothvalues(unsigned long value) {
    return std::to_string(value).append(" ").append(std::to_string(value));
}

class Limits : public ::testing::Test {
protected:
    std::vector<std::string> worked(const std::string& model, const std::string& cal) const {
        return aimtrimtest::workedargs(dir_.write("model", model), dir_.write("cal", cal));
    }
    /// Runs of every kind, each run as usual and then times over under
    /// setup, and every run under setup the same as the usual one: the
    /// worked example and the shipped one, which report; a run that warns,
    /// of a reference without a model line; and one that ends with an
    /// error, for a target without one.
    /// The stack limit, where setup sets one, is first seen in force in a
    /// run under it.
    void expectunchanged(const runsetup& setup, int times) const {
        if (setup.limits.stackbytes != 0) {
            ASSERT_EQ(limitvalues(aimtrimtest::limitsinrun(setup), "Max stack size"),
                      bothvalues(setup.limits.stackbytes));
        }
        const std::vector<aimtrimtest::runkind> runs =
            aimtrimtest::runkinds(dir_.write("model", MODEL), dir_.write("cal", CAL));
        for (const auto& run : runs) {
            const toolresult normal = runtool(run.args);
            ASSERT_EQ(normal.status, run.status) << normal.err;
            for (int i = 0; i < times; ++i) {
                SCOPED_TRACE("run " + std::to_string(i + 1) + " of " + run.label);
                const toolresult limited = runtool(run.args, setup);
                EXPECT_EQ(limited.status, normal.status);
                EXPECT_EQ(limited.out, normal.out);
                EXPECT_EQ(limited.err, normal.err);
            }
        }
    }
    tempdir dir_;
};

/// A run under a stack limit of this many bytes.
runsetup stacklimit(unsigned long bytes) {
    runsetup setup;
    setup.limits.stackbytes = bytes;
    return setup;
}

// The read block, the wanted set and the run's state are not on the stack,
// so the tool needs little of it: a run under 256 KiB is the run under the
// default. The smallest stack is among the HardLimits tests.
TEST_F(Limits, SmallStackChangesNothing) {
    if (aimtrimtest::testsemulated()) GTEST_SKIP() << "qemu-user keeps a stack limit to itself";
    expectunchanged(stacklimit(256 * KIB), 1);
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
    aimtrimtest::expectworked(r);
}

// A wanted line without its values, longer than the block, ends at its
// own newline even when that newline is the first byte of a refill, or
// just before or after it, and with or without a NUL after the next line:
// the values of the next line, for reference 7, must not make up the
// target's. The target then has no model line.
TEST_F(Limits, HeldLineWithoutValuesEndsAtItsNewline) {
    const std::string cal = dir_.write("cal7", "7 1 2 3 4 5 6 7 8.5 9.5\n");
    for (const std::size_t newline :
         {aimtrim::READ_BLOCK_SIZE - 1, aimtrim::READ_BLOCK_SIZE, aimtrim::READ_BLOCK_SIZE + 1}) {
        for (const std::string& after : {std::string(), std::string(1, '\0')}) {
            SCOPED_TRACE("newline at " + std::to_string(newline) + (after.empty() ? "" : ", NUL"));
            const std::string model =
                dir_.write("model42", aimtrimtest::valuelessheldline(newline, after));
            const toolresult r = runtool({model, cal, "42", "7"});
            EXPECT_EQ(r.err, error("No target model info."));
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.status, 1);
        }
    }
}

/// Writes a file that holds head, then a line of about size bytes that
/// begins with scan and a blank, then tail. The rest of the line is a hole,
/// so it costs no disk, and reads as NUL bytes.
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

/// The length of a wanted line just past 6 MiB and three pages, a size a
/// held line's room grows to: the room's next size, 8 MiB and two pages, is
/// a third larger than the line, so that room for the line once fits where
/// the grown room does not.
constexpr std::size_t PAST_A_ROOM_SIZE = (std::size_t{6} << 20) + (std::size_t{200} << 10);

/// The worked example's model file with its target line PAST_A_ROOM_SIZE long.
std::string pastaroommodel() {
    return aimtrimtest::widetarget(PAST_A_ROOM_SIZE) + aimtrimtest::MODEL_REFS;
}

#ifdef AIMTRIM_SANITIZED
/// Standard error without the lines in which AddressSanitizer says that it
/// refused an allocation, and how many there were.
std::pair<std::string, int> withoutrefusals(const std::string& err) {
    std::string kept;
    int refusals = 0;
    for (std::size_t at = 0; at < err.size();) {
        const std::size_t end = std::min(err.find('\n', at), err.size() - 1) + 1;
        const std::string line = err.substr(at, end - at);
        if (line.starts_with("==") &&
            line.find("WARNING: AddressSanitizer failed to allocate") != std::string::npos)
            ++refusals;
        else
            kept += line;
        at = end;
    }
    return {kept, refusals};
}

// Where the grown room cannot be had, a held line is given room for
// exactly its length and terminator. An address-space limit, which
// HardLimits.WantedLineFitsWhereItsRoomCannotGrow sets, cannot hold a
// sanitizer; here the sanitizer's allocator itself refuses blocks over a
// size, returning a null pointer as the C library does when memory runs
// out, and catches a write past the end of the room. Refusing blocks over
// 7 MiB leaves the exact room of the line of PAST_A_ROOM_SIZE bytes but
// not the grown one, of 8 MiB; refusing those over 6 MiB leaves neither,
// and the run ends with the read error. Each run must have had an
// allocation refused, which shows that the limit reached the tool.
TEST_F(Limits, WantedLineFitsInItsExactRoom) {
    const std::string model = dir_.write("model", pastaroommodel());
    const std::string cal = dir_.write("cal", CAL);
    const struct {
        int largestmib;  ///< the largest block the allocator gives
        std::string err, out;
        int status;
    } cases[] = {
        {7, WORKED_ERR, WORKED_OUT, 0},
        {6, error("Couldn't read model file"), "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("blocks of " + std::to_string(c.largestmib) + " MiB at most");
        runsetup setup;
        setup.environment = {aimtrimtest::sanitizeroptions(
            "allocator_may_return_null=1:max_allocation_size_mb=" + std::to_string(c.largestmib))};
        const toolresult r = runtool(aimtrimtest::workedargs(model, cal), setup);
        const auto [err, refusals] = withoutrefusals(r.err);
        EXPECT_EQ(err, c.err);
        EXPECT_GE(refusals, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
    }
}
#endif

/// Why a test of HardLimits cannot run here, or nullptr if it can.
const char* hardlimitsunsupported() {
    if (aimtrimtest::emulated()) return "the emulator needs address space and files of its own";
#ifdef AIMTRIM_SANITIZED
    return "a sanitizer reserves more address space than the limits";
#else
    return nullptr;
#endif
}

class HardLimits : public Limits {
protected:
    void SetUp() override {
        if (const char* reason = hardlimitsunsupported()) GTEST_SKIP() << reason;
    }
    /// A run with one file that holds a long line and one good file, and
    /// the read error the long line gives where it cannot be held.
    struct longfilecase {
        std::string model, cal, message;
    };
    std::vector<longfilecase> eachfilelong(const std::string& longmodel,
                                           const std::string& longcal) const {
        const std::string model = dir_.write("goodmodel", MODEL);
        const std::string cal = dir_.write("goodcal", CAL);
        return {{longmodel, cal, "Couldn't read model file"},
                {model, longcal, "Couldn't read calibration reference file"}};
    }
    /// Files with long lines, and the read errors a run on them may end with.
    struct sweepcase {
        std::string model, cal;
        std::vector<std::string> readerrors;
    };
    /// Runs c under address-space limits from start up, in steps of
    /// SPARSE_STEP, until one succeeds, then bisects the last step down to
    /// STEP, and returns the first limit that succeeds; each run below it
    /// must end with one of c's read errors, and the run one STEP below it
    /// does. Adds a failure and returns 0 otherwise.
    static unsigned long firstsuccess(const sweepcase& c, unsigned long start);
    /// A run of the worked example on these files under an address-space limit.
    static toolresult rununder(const std::string& model, const std::string& cal,
                               unsigned long bytes) {
        return runtool(aimtrimtest::workedargs(model, cal), stdoutmode::ownfile, "/dev/null",
                       {0, bytes});
    }
};

/// A line of 256 MiB, four times the address space the runs below allow.
constexpr off_t FAR_TOO_LONG = off_t{256} * 1024 * 1024;
constexpr unsigned long LINE_LIMIT = 64 * MIB;

/// A FIFO at path, fed as it is read: head, then FAR_TOO_LONG bytes of text,
/// then tail. The line it makes is far longer than memory and needs no disk.
fifofeeder feedfartoolong(const std::string& path, const std::string& head,
                          const std::string& tail) {
    const std::string fill(64 * KIB, 'x');
    return {path, head, fill, static_cast<std::size_t>(FAR_TOO_LONG) / fill.size(), tail};
}

// A wanted line too long for the memory left cannot be held: the run ends
// with that file's read error, whichever file it is in, and not with an
// abort. The line is text throughout, since a NUL byte would end what is
// held (see below), and each file is a FIFO fed as it is read, so that the
// line needs no disk.
TEST_F(HardLimits, WantedLineTooLongForMemory) {
    const std::string longmodel = dir_.path("longmodel");
    const std::string longcal = dir_.path("longcal");
    const fifofeeder modelfeeder = feedfartoolong(longmodel, MODEL + "40 ", "\n");
    const fifofeeder calfeeder = feedfartoolong(longcal, CAL + "37 ", "\n" + C("39", "0", "0"));
    for (const longfilecase& c : eachfilelong(longmodel, longcal)) {
        SCOPED_TRACE(c.message);
        const toolresult r = rununder(c.model, c.cal, LINE_LIMIT);
        EXPECT_EQ(r.err, error(c.message));
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.status, 1);
    }
}

// A wanted line is held only up to its first NUL byte, where its conversion
// stops, and the rest of it is passed over block by block. Here the wanted
// line of either file is a whole record, the only one for its scan, then a
// NUL and a tail four times longer than the memory left: the run is the
// worked example.
TEST_F(HardLimits, HeldLineEndsAtItsFirstNul) {
    const std::string& target = aimtrimtest::TARGET_LINE;
    const std::string ref37 = C("37", "1.0", "-0.5");
    ASSERT_EQ(CAL.rfind(ref37, 0), 0U);
    const std::string longmodel =
        writelongline(dir_, "longmodel", aimtrimtest::MODEL_REFS,
                      target.substr(0, target.size() - 1), FAR_TOO_LONG, "");
    const std::string longcal = writelongline(dir_, "longcal", CAL.substr(ref37.size()),
                                              ref37.substr(0, ref37.size() - 1), FAR_TOO_LONG, "");
    ASSERT_FALSE(longmodel.empty());
    ASSERT_FALSE(longcal.empty());
    for (const longfilecase& c : eachfilelong(longmodel, longcal)) {
        SCOPED_TRACE(c.message);
        const toolresult r = rununder(c.model, c.cal, LINE_LIMIT);
        aimtrimtest::expectworked(r);
    }
}

// A line that no scan of the run wants is passed over block by block,
// however long: an unwanted scan in either file, and the target in the
// calibration file, which is read for the references only. Each line is
// text throughout, fed through a FIFO, so that holding it would run out of
// the memory left and end the run with the read error.
TEST_F(HardLimits, LinesNoRunWantsMayBeFarLongerThanMemory) {
    const std::string model = dir_.write("goodmodel", MODEL);
    const std::string cal = dir_.write("goodcal", CAL);
    const struct {
        const char* label;
        bool inmodel;  ///< the long line is in the model file, else in the calibration file
        std::string head, tail;
    } cases[] = {
        {"unwanted scan in the model file", true, MODEL + "41 ", "\n" + M("41", "99", "99")},
        {"unwanted scan in the calibration file", false, CAL + "41 ", "\n" + C("41", "99", "99")},
        {"the target in the calibration file", false, CAL + "40 ", "\n" + C("40", "99", "99")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = dir_.path("long");
        unlink(path.c_str());
        const fifofeeder feeder = feedfartoolong(path, c.head, c.tail);
        const toolresult r = rununder(c.inmodel ? path : model, c.inmodel ? cal : path, LINE_LIMIT);
        aimtrimtest::expectworked(r);
    }
}

// A held line ends at its first NUL byte wherever that falls: right after
// the leading field, and as the last byte of a block, where the search for
// it is easiest to cut one byte short. After the NUL comes text far longer
// than the memory left, which holding would not survive. The first line
// has no values, so the worked example's own target line stands; the
// second is the target's line itself, whose values come before the NUL.
TEST_F(HardLimits, HeldLineEndsAtANulAtEitherEndOfAPiece) {
    const std::string nulfirst = dir_.path("nulfirst");
    const fifofeeder feeder = feedfartoolong(nulfirst, MODEL + "40" + std::string(1, '\0'), "\n");
    const std::string& target = aimtrimtest::TARGET_LINE;
    std::string lastbyte = target.substr(0, target.size() - 1);
    lastbyte.resize(aimtrim::READ_BLOCK_SIZE - 1, ' ');
    lastbyte += '\0' + std::string(LINE_LIMIT, 'x') + "\n";
    const std::string nullast = dir_.write("nullast", aimtrimtest::MODEL_REFS + lastbyte);
    const std::string cal = dir_.write("goodcal", CAL);
    for (const std::string& model : {nulfirst, nullast}) {
        SCOPED_TRACE(model);
        const toolresult r = rununder(model, cal, LINE_LIMIT);
        aimtrimtest::expectworked(r);
    }
}

/// The smallest address-space limit, to within STEP, under which the tool
/// starts and prints its usage line. Below it the program cannot be loaded.
constexpr unsigned long STEP = aimtrimtest::MEMORY_STEP;
unsigned long smallestlimittostart() {
    return aimtrimtest::smallestaddressspace({}, {}, [](const toolresult& r) {
        return r.status == 1 && r.err == USAGE;
    });
}

/// The steps of the sweep below; STEP is the precision of its boundary.
/// Every limit a run is made under is a multiple of STEP above the start.
constexpr unsigned long SPARSE_STEP = 8 * STEP;

unsigned long HardLimits::firstsuccess(const sweepcase& c, unsigned long start) {
    unsigned long failed = 0;     // the highest limit yet that ended with a read error
    unsigned long succeeded = 0;  // the lowest limit yet that ended with the result
    // Runs under limit and records a read error or the result; any other
    // end adds a failure and gives false. Just above the usage run's limit,
    // a longer command line may still leave too little to load the
    // program, which is allowed before any run has loaded.
    const auto probe = [&](unsigned long limit) {
        const toolresult r = rununder(c.model, c.cal, limit);
        if (r.status == 0 && r.err == WORKED_ERR && r.out == WORKED_OUT) {
            succeeded = limit;
        } else if (r.status == 1 && r.out.empty() &&
                   std::ranges::any_of(c.readerrors,
                                       [&](const auto& m) { return r.err == error(m); })) {
            failed = limit;
        } else if (!(r.status == 127 && r.out.empty() && failed == 0)) {
            // Each end the run may have, against what it had.
            const auto against = [](const std::string& actual, const std::string& expected) {
                const std::string difference = aimtrimtest::firstdifference(actual, expected);
                return difference.empty() ? std::string("is the same\n") : difference;
            };
            std::string ends = "with the result: status 0, standard error " +
                               against(r.err, WORKED_ERR) + "and standard output " +
                               against(r.out, WORKED_OUT);
            for (const std::string& m : c.readerrors)
                ends += "with the read error: status 1, empty standard output, standard error " +
                        against(r.err, error(m));
            ADD_FAILURE() << "under " << limit / KIB << " KiB the run ended neither with the "
                          << "result nor with a read error: status " << r.status
                          << ", standard error (-) against what each end writes (+):\n"
                          << ends << "standard error, whole:\n  " << testing::PrintToString(r.err)
                          << "\nstandard output, whole:\n  " << testing::PrintToString(r.out);
            return false;
        }
        return true;
    };

    // Every SPARSE_STEP up to the first success.
    const unsigned long giveup = start + 64 * MIB;
    for (unsigned long limit = start; limit < giveup && succeeded == 0; limit += SPARSE_STEP)
        if (!probe(limit)) return 0;
    if (succeeded == 0) {
        ADD_FAILURE() << "no success below " << giveup / KIB << " KiB";
        return 0;
    }
    if (failed == 0) {
        ADD_FAILURE() << "the tool had room for the lines from the start, " << start / KIB
                      << " KiB";
        return 0;
    }

    // The first success within the last step, to within STEP; every run in
    // it must end with the result or a read error too.
    while (succeeded - failed > STEP)
        if (!probe(failed + (succeeded - failed) / 2 / STEP * STEP)) return 0;
    return succeeded;
}

// From the smallest address-space limit under which the tool starts up to
// the first under which it has room for everything, a wanted line longer
// than the block ends every run with the result or with that file's read
// error, never with a signal or another message. The limits are 64 KiB
// apart, and the last 64 KiB is bisected to find the first success to
// within 8 KiB, with a read error one step below it. Steps of 64 KiB pass
// over no failure: past the loading of the program, the tool's address
// space grows by 132 KiB or more at a time (the heap's first 132 KiB, then
// the held line's room and the C library's buffer for the long number,
// each growing by 256 KiB or more), so no allocation fails only within a
// band of limits narrower than a step.
// In the first run the model file's line holds a number of 1.25 MiB, whose
// text the C library needs memory to convert; in the second the
// calibration file's line holds 1.25 MiB of blanks; in the third each file
// has a line of 1.25 MiB of blanks. The room the model file's line grew
// to holds the calibration file's, so the third run has room as soon as
// the second does, within half a megabyte, where a room for each would
// take 1.25 MiB more.
TEST_F(HardLimits, EveryMemoryLimitEndsWithTheResultOrTheReadError) {
    const std::size_t LONG = 5 * MIB / 4;
    const std::string longmodel =
        dir_.write("longmodel", aimtrimtest::longtarget(LONG) + aimtrimtest::MODEL_REFS);
    const std::string longcal =
        dir_.write("longcal", aimtrimtest::widereference(C("37", "1.0", "-0.5").size() + LONG) +
                                  aimtrimtest::CAL_REST);
    const std::string blankmodel =
        dir_.write("blankmodel", aimtrimtest::widetarget(aimtrimtest::TARGET_LINE.size() + LONG) +
                                     aimtrimtest::MODEL_REFS);
    std::vector<sweepcase> cases;
    for (const longfilecase& c : eachfilelong(longmodel, longcal))
        cases.push_back({c.model, c.cal, {c.message}});
    cases.push_back({blankmodel, longcal, {cases[0].readerrors[0], cases[1].readerrors[0]}});

    const unsigned long start = smallestlimittostart();
    std::vector<unsigned long> first;
    for (const sweepcase& c : cases) {
        SCOPED_TRACE(c.model + " and " + c.cal);
        first.push_back(firstsuccess(c, start));
    }
    EXPECT_LE(first[2], first[1] + MIB / 2)
        << "a long line in each file took " << first[2] / KIB
        << " KiB, one in the calibration file alone " << first[1] / KIB << " KiB";
}

// A wanted line of PAST_A_ROOM_SIZE bytes, some 6.2 MiB, is held in room
// for exactly that where the grown room, 8 MiB, cannot be had: the run
// succeeds under a limit that holds the line but not the grown room, and a
// limit a megabyte short of holding the line ends it with the read error,
// which shows that the line is what the limit holds. A sanitized build
// reaches the same room through its allocator
// (Limits.WantedLineFitsInItsExactRoom).
TEST_F(HardLimits, WantedLineFitsWhereItsRoomCannotGrow) {
    const std::string model = dir_.write("model", pastaroommodel());
    const std::string cal = dir_.write("cal", CAL);
    const unsigned long start = smallestlimittostart();
    const toolresult once = rununder(model, cal, start + 7 * MIB);
    aimtrimtest::expectworked(once);
    const toolresult shortofit = rununder(model, cal, start + 5 * MIB);
    EXPECT_EQ(shortofit.err, error("Couldn't read model file"));
    EXPECT_EQ(shortofit.out, "");
    EXPECT_EQ(shortofit.status, 1);
}

// A held line's room grows by half but stops at each power of two and two
// pages, as a doubling buffer's does, so that little of it is spare beside
// the copy of a long number that the line's conversion makes. The target's
// line here is exactly 4 MiB long, its first value a number of nearly as
// many digits: its room with the terminator is 4 MiB and two pages, where
// a doubled room would be 8 MiB and one grown by half alone some 6 MiB.
// The line and the conversion's buffers take some 8 MiB: a limit 9 MiB
// above the start holds them, but not either larger room with the
// conversion. A limit 7 MiB above it holds the line but not the conversion
// too, and ends the run with the read error, which shows that both are
// what the limit holds.
TEST_F(HardLimits, HeldLineLeavesRoomForItsConversion) {
    const std::string model = dir_.write("model", aimtrimtest::longnumbermodel());
    const std::string cal = dir_.write("cal", CAL);
    const unsigned long start = smallestlimittostart();
    const struct {
        unsigned long above;  ///< the limit above the start
        std::string err, out;
        int status;
    } cases[] = {
        {9 * MIB, WORKED_ERR, WORKED_OUT, 0},
        {7 * MIB, error("Couldn't read model file"), "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.above / KIB) + " KiB above the start");
        const toolresult r = rununder(model, cal, start + c.above);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.status);
    }
}

// A held line's room is kept for the next long line, in the same file and
// in the next, as a plain reader keeps its buffer, so that its pages are
// faulted in once. Here the model file holds three wanted lines of 8 MiB
// with one of 300 KiB, longer than the block, between each two, and the
// calibration file one more of 8 MiB: the run meets fewer page faults than
// a quarter of one such line's pages beyond those of a run with one line
// of 8 MiB in the model file alone. A room given back to each line's
// length would have the pages of each long line after a shorter one
// faulted in anew, and one given back between files those of the
// calibration file's line. Counts of the tool's own pages, which an
// emulator or a sanitizer would blur, and no clock.
TEST_F(HardLimits, LongLinesShareOneRoom) {
    const std::string wide = aimtrimtest::widetarget(aimtrimtest::EIGHT_MIB_LINE);
    const std::string between = aimtrimtest::widetarget(300 * KIB);
    const std::string& refs = aimtrimtest::MODEL_REFS;
    const std::string onemodel = dir_.write("onemodel", wide + refs);
    const std::string manymodel =
        dir_.write("manymodel", wide + between + wide + between + wide + refs);
    const std::string widecal =
        dir_.write("widecal",
                   aimtrimtest::widereference(aimtrimtest::EIGHT_MIB_LINE) + aimtrimtest::CAL_REST);
    const toolresult one = rununder(onemodel, dir_.write("cal", CAL), 0);
    const toolresult many = rununder(manymodel, widecal, 0);
    for (const toolresult* r : {&one, &many}) aimtrimtest::expectworked(*r);
    const long pages = static_cast<long>(aimtrimtest::EIGHT_MIB_LINE) / sysconf(_SC_PAGESIZE);
    EXPECT_LT(many.minorfaults, one.minorfaults + pages / 4)
        << "one line of 8 MiB met " << one.minorfaults << " faults, four " << many.minorfaults;
}

// The smallest stack limit the tool runs under: 16 KiB, every time, in a
// run that reports, one that warns and one that ends with an error. At
// each start the kernel moves the stack's top down by up to 8 KiB at
// random (the same stack limit then leaves up to 8 KiB less), so each run is
// made twenty times. The environment and the arguments take room on the
// stack too, so the tool has none of the test runner's variables, which it
// does not read; a sanitizer's stack frames are larger.
TEST_F(HardLimits, SmallestStackEveryTime) { expectunchanged(aimtrimtest::smalleststack(), 20); }

// Without standard error, as on /dev/full, the report is lost and the
// result line is not: the run succeeds. The write script's log, with no
// script, shows each write of the report failed as on a closed descriptor.
TEST_F(HardLimits, NoStandardErrorKeepsTheResult) {
    runsetup setup;
    setup.err = aimtrimtest::stderrmode::closed;
    setup.environment = aimtrimtest::writescript("", "", dir_.path("log"));
    const toolresult r = runtool(worked(MODEL, CAL), setup);
    EXPECT_EQ(r.out, WORKED_OUT);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
    aimtrimtest::expecteverywritefailed(dir_.path("log"), 2, "EBADF");
}

// With only descriptors 0 to 2 and one more, each file must be closed
// before the next is opened; so too with standard input closed and its
// descriptor the only one free. The limit is first seen in force in a run
// under it.
TEST_F(HardLimits, OneFileOpenAtATime) {
    const struct {
        const char* label;
        std::string stdinpath;
        unsigned long openfiles;
    } cases[] = {
        {"descriptor 3 free", "/dev/null", 4},
        {"descriptor 0 free", aimtrimtest::CLOSED_STDIN, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        runsetup setup;
        setup.stdinpath = c.stdinpath;
        setup.limits.openfiles = c.openfiles;
        EXPECT_EQ(limitvalues(aimtrimtest::limitsinrun(setup), "Max open files"),
                  bothvalues(c.openfiles));
        const toolresult r = runtool(worked(MODEL, CAL), setup);
        aimtrimtest::expectworked(r);
    }
}

}  // namespace
