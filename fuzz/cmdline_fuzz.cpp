// Arbitrary argument vectors through the whole tool. The run, as the tool
// makes it, goes on in a forked child, so that its fatal exits end only the
// child; the child hands its coverage counters back through shared memory and
// they are merged into this process's, so libFuzzer still sees which paths an
// input reached. The child's standard output and standard error are captured
// and checked against an independent reading of the arguments (strtol, which
// does not wrap): the first bad argument decides the message, a file error
// gives the message of its file, and any other run ends either with "No
// target model info." or with a report and a well-formed result line. A child
// that dies any other way, or outlives its alarm, is a crash.
//
// The first two arguments each choose one of a few fixed files (an example
// file, both examples in one, /dev/null, a directory, a missing path) by
// their first byte, so no input can name any other path; the rest are
// passed as they are.
//
// Input: the arguments after the program name, separated by NUL bytes.
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "aimtrim.h"
#include "coverage.h"
#include "driver.h"
#include "fuzzcheck.h"

#ifndef AIMTRIM_EXAMPLES_DIR
#error "AIMTRIM_EXAMPLES_DIR must name the examples directory"
#endif

using aimtrimfuzz::check;
using aimtrimfuzz::memfile;

namespace {

const std::string USAGE =
    "Usage:  aimtrim modelfile pointreffile target_scan_# ref_scan_# {ref_scan_# ...}\n";

std::string error(const char* message) { return std::string("ERROR:  ") + message + "\n"; }

enum class ending : std::uint8_t { none, returned, exited };

/// What the child leaves for the parent, in memory both share: how it
/// ended, and its coverage counters just after the header.
struct childreport {
    ending how;
    int status;
};

childreport* shared = nullptr;
std::uint8_t* sharedcounters = nullptr;

[[noreturn]] void endchild(ending how, int status) {
    shared->how = how;
    shared->status = status;
    aimtrimfuzz::savecounters(sharedcounters);
    _exit(0);
}

void onexit(int status, void* /*unused*/) { endchild(ending::exited, status); }

/// The kinds of file an argument can choose.
enum fixture : std::uint8_t {
    modelfile,
    calfile,
    bothfiles,
    devnull,
    directory,
    missing,
    fixturecount
};

struct fixtures {
    memfile model{"model"};
    memfile cal{"cal"};
    memfile both{"both"};
    memfile out{"stdout"};
    memfile err{"stderr"};

    fixtures() {
        const std::string m = aimtrimfuzz::readwhole(AIMTRIM_EXAMPLES_DIR "/model.dat");
        const std::string c = aimtrimfuzz::readwhole(AIMTRIM_EXAMPLES_DIR "/pointref.dat");
        model.set(m);
        cal.set(c);
        both.set(m + c);
    }

    std::string path(fixture f) const {
        switch (f) {
            case modelfile:
                return model.path();
            case calfile:
                return cal.path();
            case bothfiles:
                return both.path();
            case devnull:
                return "/dev/null";
            case directory:
                return "/";
            case missing:
            case fixturecount:
                break;
        }
        return "/nonexistent-aimtrim-fuzz/none";
    }
};

fixture choose(const std::string& arg) {
    const auto byte = arg.empty() ? 0U : static_cast<unsigned char>(arg[0]);
    return static_cast<fixture>(byte % fixturecount);
}

/// The message the arguments must end the run with, or "" if they are good.
std::string argumenterror(const std::vector<std::string>& args) {
    if (args.size() < 4) return USAGE;
    long value = 0;
    if (!aimtrimfuzz::leadingnumber(args[2].c_str(), value)) return USAGE;
    if (!aimtrimfuzz::inscanrange(value)) return error("Target scan number out of range");
    for (std::size_t i = 3; i < args.size(); ++i) {
        if (i - 3 == aimtrim::MAX_REF_SCANS) return error("Too many reference scans, at most 100");
        if (!aimtrimfuzz::leadingnumber(args[i].c_str(), value)) return USAGE;
        if (!aimtrimfuzz::inscanrange(value)) return error("Reference scan number out of range");
    }
    return "";
}

/// The message a file that cannot be read must end the run with, or "".
std::string fileerror(fixture model, fixture cal) {
    if (model == missing) return error("Couldn't open model file");
    if (model == directory) return error("Couldn't read model file");
    if (cal == missing) return error("Couldn't open calibration reference file");
    if (cal == directory) return error("Couldn't read calibration reference file");
    return "";
}

std::vector<std::string> splitatnul(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args;
    if (size == 0) return args;
    const char* p = reinterpret_cast<const char*>(data);
    const char* end = p + size;
    for (;;) {
        const char* nul = std::find(p, end, '\0');
        args.emplace_back(p, nul);
        if (nul == end) return args;
        p = nul + 1;
    }
}

/// Runs the phases of a run in a child on argv and waits for it.
void runchild(std::vector<std::string> argv, const fixtures& files) {
    std::vector<char*> pointers = aimtrimfuzz::argvof(argv);
    files.out.clear();
    files.err.clear();
    shared->how = ending::none;

    const pid_t child = fork();
    check(child >= 0, "fork failed");
    if (child == 0) {
        dup2(files.out.fd(), STDOUT_FILENO);
        dup2(files.err.fd(), STDERR_FILENO);
        std::signal(SIGALRM, SIG_DFL);
        alarm(5);
        on_exit(onexit, nullptr);
        endchild(ending::returned,
                 aimtrim::runphases(static_cast<int>(argv.size()), pointers.data()));
    }
    // libFuzzer's timer interrupts the wait every few seconds.
    int wstatus = 0;
    pid_t waited = 0;
    do {
        waited = waitpid(child, &wstatus, 0);
    } while (waited < 0 && errno == EINTR);
    check(waited == child, "waitpid failed");
    check(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0 && shared->how != ending::none,
          "the tool died: wait status " + std::to_string(wstatus));

    aimtrimfuzz::mergecounters(sharedcounters);
}

void checkreport(const std::string& target, const std::string& out, const std::string& err) {
    long value = -1;
    long printed = -2;
    aimtrimfuzz::leadingnumber(target.c_str(), value);
    check(aimtrimfuzz::leadingnumber(out.c_str(), printed) && printed == value,
          "the result line does not begin with the target");
    check(!out.empty() && out.back() == '\n' && out.find('\n') == out.size() - 1,
          "the result line is not one line");
    check(err.find("static pointing model:  (") != std::string::npos, "no report");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fixtures files;
    if (shared == nullptr) {
        const std::size_t length = sizeof(childreport) + aimtrimfuzz::countersize();
        constexpr int flags = MAP_SHARED | MAP_ANONYMOUS;
        // An anonymous map takes no file; -1 is its portable descriptor.
        // cppcheck-suppress invalidFunctionArg
        void* memory = mmap(nullptr, length, PROT_READ | PROT_WRITE, flags, -1, 0);
        check(memory != MAP_FAILED, "mmap failed");
        shared = static_cast<childreport*>(memory);
        sharedcounters = static_cast<std::uint8_t*>(memory) + sizeof(childreport);
    }

    const std::vector<std::string> args = splitatnul(data, size);
    std::vector<std::string> argv = {"aimtrim"};
    argv.insert(argv.end(), args.begin(), args.end());
    const fixture model = args.empty() ? missing : choose(args[0]);
    const fixture cal = args.size() < 2 ? missing : choose(args[1]);
    if (!args.empty()) argv[1] = files.path(model);
    if (args.size() >= 2) argv[2] = files.path(cal);
    runchild(argv, files);

    const std::string out = files.out.get();
    const std::string err = files.err.get();
    std::string expected = argumenterror(args);
    if (expected.empty()) expected = fileerror(model, cal);
    if (!expected.empty()) {
        check(err == expected, "expected " + expected + "but the tool wrote " + err);
    } else if (shared->how == ending::exited) {
        check(err == error("No target model info."), "unexpected exit: " + err);
    } else {
        checkreport(args[2], out, err);
    }
    if (shared->how == ending::exited) {
        check(shared->status == 1 && out.empty(),
              "an exit with status other than 1, or with output");
    } else {
        check(shared->status == 0, "the run returned other than 0");
    }
    return 0;
}
