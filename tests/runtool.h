// Runs the built aimtrim binary, or another program, in a child process and
// captures what it writes, for the end-to-end tests and the benchmarks.
#ifndef AIMTRIM_TESTS_RUNTOOL_H
#define AIMTRIM_TESTS_RUNTOOL_H

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "scratch.h"

namespace aimtrimtest {

/// Where the child's standard output goes.
enum class stdoutmode {
    ownfile,     ///< a file of its own, captured in toolresult::out
    sharedfile,  ///< the same file as standard error, captured in toolresult::err
    devfull,     ///< /dev/full, where every write fails
    closed,      ///< no standard output at all
    brokenpipe,  ///< a pipe whose reader has gone, SIGPIPE at its default action
};

/// Where the child's standard error goes.
enum class stderrmode {
    ownfile,  ///< a file of its own, captured in toolresult::err
    devfull,  ///< /dev/full, where every write fails
    closed,   ///< no standard error at all
};

/// Resource limits set in the child before the tool starts; 0 leaves a
/// limit as the test process has it.
struct childlimits {
    unsigned long stackbytes = 0;         ///< RLIMIT_STACK
    unsigned long addressspacebytes = 0;  ///< RLIMIT_AS
    unsigned long openfiles = 0;  ///< RLIMIT_NOFILE; the child then has only descriptors 0 to 2
    unsigned long filebytes = 0;  ///< RLIMIT_FSIZE: a write past it takes what fits, the next fails
    unsigned long cpuseconds = 0;  ///< RLIMIT_CPU, past which the child dies of SIGXCPU
};

/// A kibibyte, the unit of the tests' and the benchmarks' memory figures.
inline constexpr unsigned long KIB = 1024;

/// The stdinpath that starts the tool with standard input closed.
inline const std::string CLOSED_STDIN;

struct toolresult {
    std::string out;
    std::string err;
    int status = -1;       ///< exit status, or -1 if the child did not exit normally
    int signal = 0;        ///< the signal that ended the child, 0 if none did
    double usercpu = 0;    ///< seconds of CPU the child spent in user mode
    double systemcpu = 0;  ///< and in the kernel
    double wall = 0;       ///< seconds from just before the child's start to its end
    long maxrsskib = 0;    ///< the child's peak resident memory, in KiB
    /// Page faults the child met that read nothing from disk, those before it
    /// started the tool, in a copy of the runner's memory, among them.
    long minorfaults = 0;
};

/// Everything about a run of the tool but its arguments.
struct runsetup {
    stdoutmode out = stdoutmode::ownfile;
    stderrmode err = stderrmode::ownfile;
    std::string stdinpath = "/dev/null";  ///< CLOSED_STDIN closes standard input
    childlimits limits;
    /// What the captured files of standard output and standard error hold
    /// before the tool starts. The tool appends to them, and toolresult holds
    /// them whole, these bytes first.
    std::string outprefix;
    std::string errprefix;
    /// Variables, "NAME=value", set for the tool alone. Under an emulator
    /// they go through QEMU_SET_ENV, so that they reach the program it runs
    /// and not the emulator itself; no value may then hold a comma.
    std::vector<std::string> environment;
    /// True if the tool is to have none of the test runner's variables,
    /// only those of environment.
    bool environmentonly = false;
    /// The path of a program to run in the tool's place, as the tool would
    /// be run, or its name, looked up in PATH; empty for the tool.
    std::string program;
};

/// The variable "ASAN_OPTIONS=...": the test runner's AddressSanitizer
/// options, then these, "name=value:...", which take the place of any of
/// the same name.
std::string sanitizeroptions(const std::string& options);

/// Runs the tool with these arguments (program name not included).
toolresult runtool(const std::vector<std::string>& args, const runsetup& setup);
toolresult runtool(const std::vector<std::string>& args, stdoutmode mode = stdoutmode::ownfile,
                   const std::string& stdinpath = "/dev/null", const childlimits& limits = {},
                   stderrmode errmode = stderrmode::ownfile);

/// True if runtool starts the tool under an emulator: one for another
/// machine in a cross build, or the command in AIMTRIM_TEST_EMULATOR (words
/// separated by blanks), which runs a native build as another processor of
/// its kind would. The emulator reserves address space and opens files of
/// its own, so limits on those cannot be tested there.
bool emulated();

/// True if the test program itself runs under an emulator, as in a cross
/// build. qemu-user keeps to itself a limit on the stack that a program it
/// runs sets, so that runtool cannot set one for the tool there.
bool testsemulated();

/// The precision of smallestaddressspace, and a divisor of every limit it tries.
inline constexpr unsigned long MEMORY_STEP = 8 * KIB;

/// The smallest address-space limit, to within MEMORY_STEP, under which a
/// run of args as setup says passes the check, found by bisection between
/// 64 KiB, under which no program loads, and 256 MiB: a run that passes
/// under one limit must pass under every higher one. 0 if the run fails
/// even under 256 MiB. setup's own address-space limit is not used.
unsigned long smallestaddressspace(const std::vector<std::string>& args, runsetup setup,
                                   const std::function<bool(const toolresult&)>& passes);

std::string readfile(const std::string& path);

/// The resource limits of a run of the tool under setup, as the kernel
/// lists them in /proc/PID/limits while the tool waits to open its model
/// file, a FIFO; "" if it ends first. The run is then ended.
std::string limitsinrun(const runsetup& setup);

/// A FIFO at path, fed by a child process once the tool opens it: head,
/// then fill times over, then tail. A process rather than a thread: the
/// tool is started by fork, and a fork from a process with threads can
/// deadlock in the child under an emulator such as the cross builds' qemu.
/// Should the tool close the FIFO first, the feeding stops there.
class fifofeeder {
public:
    /// How the bytes go in: as fast as the FIFO takes them, or one byte per
    /// write, each once the reader has taken the one before, so that every
    /// read of the reader's gets one byte.
    enum class pace { whole, bytewise };

    fifofeeder(const std::string& path, const std::string& content, pace how = pace::whole)
        : fifofeeder(path, content, "", 0, "", how) {}
    fifofeeder(const std::string& path, const std::string& head, const std::string& fill,
               std::size_t times, const std::string& tail, pace how = pace::whole);
    /// Waits for the feeding process.
    ~fifofeeder();
    fifofeeder(const fifofeeder&) = delete;
    fifofeeder& operator=(const fifofeeder&) = delete;

    /// Waits for the feeding process; true if it wrote all there was.
    bool delivered();

private:
    bool feed(const std::string& head, const std::string& fill, std::size_t times,
              const std::string& tail) const;

    std::string path_;
    pace pace_;
    pid_t child_ = -1;
};

/// A run of the tool that a test drives while it runs: started at once,
/// with standard output on a descriptor of the test's and standard error
/// captured as runtool captures it.
class runningtool {
public:
    runningtool(const std::vector<std::string>& args, int outfd)
        : runningtool(args, runsetup{}, outfd) {}
    /// A run as setup says, but for its standard output when outfd is not
    /// -1; setup's captured standard output is runtool's, read by finish.
    runningtool(const std::vector<std::string>& args, const runsetup& setup, int outfd = -1);
    /// A run still going is killed.
    ~runningtool();
    runningtool(const runningtool&) = delete;
    runningtool& operator=(const runningtool&) = delete;

    pid_t pid() const { return pid_; }
    /// What the tool has written to standard error so far.
    std::string err() const { return readfile(capture_.path("err")); }
    /// Waits for the run to end; toolresult::out holds what was captured,
    /// nothing where standard output went to outfd.
    toolresult finish();

private:
    tempdir capture_;
    std::chrono::steady_clock::time_point start_;
    pid_t pid_;
};

}  // namespace aimtrimtest

#endif
