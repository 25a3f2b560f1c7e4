#include "runtool.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "aimtrim.h"  // writeall

#ifndef AIMTRIM_BINARY
#error "AIMTRIM_BINARY must name the tool under test"
#endif
// A cross build defines this as the emulator's command and arguments, string
// literals separated by commas, to run the tool for the target with.
#ifndef AIMTRIM_EMULATOR
#define AIMTRIM_EMULATOR
#endif

namespace aimtrimtest {

std::string readfile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

/// Sets one limit in the child; a limit that cannot be set fails the run
/// rather than letting the tool run without it.
void setlimit(int resource, unsigned long value) {
    if (value == 0) return;
    const rlimit limit = {value, value};
    if (setrlimit(resource, &limit) != 0) _exit(126);
}

/// What goes before the tool's own path on its command line.
std::vector<std::string> emulatorcommand() {
    std::vector<std::string> command = {AIMTRIM_EMULATOR};
    if (const char* words = std::getenv("AIMTRIM_TEST_EMULATOR")) {
        std::istringstream in(words);
        for (std::string word; in >> word;) command.push_back(word);
    }
    return command;
}

/// Opens path onto descriptor target in the child, or ends the child.
void openonto(const char* path, int flags, int target) {
    const int fd = open(path, flags, 0600);
    if (fd < 0 || dup2(fd, target) < 0) _exit(127);
    if (fd != target) close(fd);
}

}  // namespace

bool emulated() { return !emulatorcommand().empty(); }

bool testsemulated() {
    const std::vector<std::string> crossemulator = {AIMTRIM_EMULATOR};
    return !crossemulator.empty();
}

std::string sanitizeroptions(const std::string& options) {
    const char* inherited = std::getenv("ASAN_OPTIONS");
    return "ASAN_OPTIONS=" + std::string(inherited != nullptr ? inherited : "") + ":" + options;
}

namespace {

/// The name of a variable "NAME=value".
std::string nameof(const std::string& variable) { return variable.substr(0, variable.find('=')); }

/// The tool's environment: the test runner's, unless inherit is false,
/// with the run's own variables in place of any of the same name.
std::vector<std::string> toolenvironment(std::vector<std::string> variables, bool inherit) {
    if (!variables.empty() && emulated()) {
        // An emulator for another machine could not load a library of the
        // tool's machine that LD_PRELOAD named, and would say so on standard
        // error; qemu-user hands these to the program it runs alone.
        std::string forguest = "QEMU_SET_ENV=" + variables.front();
        for (std::size_t i = 1; i < variables.size(); ++i) forguest += "," + variables[i];
        variables = {forguest};
    }
    std::vector<std::string> environment;
    for (char** entry = environ; inherit && *entry != nullptr; ++entry) {
        const std::string inherited = *entry;
        const auto samename = [&](const std::string& v) { return nameof(v) == nameof(inherited); };
        if (std::none_of(variables.begin(), variables.end(), samename))
            environment.push_back(inherited);
    }
    environment.insert(environment.end(), variables.begin(), variables.end());
    return environment;
}

/// Pointers to strings, ended by a null pointer, as execve takes them.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

/// Starts the tool with its standard output and standard error as setup
/// says, captured in the files "out" and "err" of capture; standard output
/// goes to outfd instead if that is not -1.
pid_t starttool(const std::vector<std::string>& args, const runsetup& setup, const tempdir& capture,
                int outfd) {
    const std::string outpath = capture.write("out", setup.outprefix);
    const std::string errpath = capture.write("err", setup.errprefix);

    std::vector<std::string> command = emulatorcommand();
    command.push_back(setup.program.empty() ? AIMTRIM_BINARY : setup.program);
    command.insert(command.end(), args.begin(), args.end());
    std::vector<std::string> environment =
        toolenvironment(setup.environment, !setup.environmentonly);
    const std::vector<char*> argv = pointers(command);
    const std::vector<char*> envp = pointers(environment);

    // The read end is closed before the child starts, so its first write
    // to the pipe fails however quickly it comes.
    int pipeends[2] = {-1, -1};
    if (outfd < 0 && setup.out == stdoutmode::brokenpipe) {
        if (pipe(pipeends) != 0) throw std::runtime_error("pipe failed");
        close(pipeends[0]);
    }

    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        // Descriptors 0 to 2 are the test runner's until replaced here. The
        // captured files are opened for appending, after what they hold.
        openonto(errpath.c_str(), O_WRONLY | O_APPEND, 2);
        if (outfd >= 0) {
            if (dup2(outfd, 1) < 0) _exit(127);
        } else {
            switch (setup.out) {
                case stdoutmode::ownfile:
                    openonto(outpath.c_str(), O_WRONLY | O_APPEND, 1);
                    break;
                case stdoutmode::sharedfile:
                    dup2(2, 1);
                    break;
                case stdoutmode::devfull:
                    openonto("/dev/full", O_WRONLY, 1);
                    break;
                case stdoutmode::closed:
                    close(1);
                    break;
                case stdoutmode::brokenpipe: {
                    // An ignored or blocked SIGPIPE inherited from the test
                    // runner would hide what the tool does about it.
                    std::signal(SIGPIPE, SIG_DFL);
                    sigset_t pipeonly;
                    sigemptyset(&pipeonly);
                    sigaddset(&pipeonly, SIGPIPE);
                    sigprocmask(SIG_UNBLOCK, &pipeonly, nullptr);
                    dup2(pipeends[1], 1);
                    break;
                }
            }
        }
        if (setup.stdinpath.empty())
            close(0);
        else
            openonto(setup.stdinpath.c_str(), O_RDONLY, 0);
        if (setup.err == stderrmode::devfull) openonto("/dev/full", O_WRONLY, 2);
        if (setup.err == stderrmode::closed) close(2);
        // Under a limit on open files, nothing else of the test runner's
        // reaches the tool, so that the limit counts only what the tool
        // opens itself. Elsewhere the runner's own descriptors stay open:
        // valgrind's log among them, which a tool run under it writes to.
        if (setup.limits.openfiles != 0) close_range(3, ~0U, 0);
        setlimit(RLIMIT_STACK, setup.limits.stackbytes);
        setlimit(RLIMIT_AS, setup.limits.addressspacebytes);
        setlimit(RLIMIT_NOFILE, setup.limits.openfiles);
        setlimit(RLIMIT_FSIZE, setup.limits.filebytes);
        setlimit(RLIMIT_CPU, setup.limits.cpuseconds);
        // A program named without a slash is looked up in PATH.
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (pipeends[1] >= 0) close(pipeends[1]);
    return child;
}

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
}

/// Waits for the tool, started at start, and gathers what it wrote to the
/// captured files.
toolresult finishtool(pid_t child, const tempdir& capture,
                      std::chrono::steady_clock::time_point start) {
    int wstatus = 0;
    rusage usage{};
    if (wait4(child, &wstatus, 0, &usage) != child) throw std::runtime_error("waitpid failed");
    toolresult result;
    result.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.maxrsskib = usage.ru_maxrss;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.signal = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    result.usercpu = seconds(usage.ru_utime);
    result.systemcpu = seconds(usage.ru_stime);
    result.minorfaults = usage.ru_minflt;
    result.out = readfile(capture.path("out"));
    result.err = readfile(capture.path("err"));
    return result;
}

}  // namespace

toolresult runtool(const std::vector<std::string>& args, const runsetup& setup) {
    const tempdir capture;
    const auto start = std::chrono::steady_clock::now();
    return finishtool(starttool(args, setup, capture, -1), capture, start);
}

toolresult runtool(const std::vector<std::string>& args, stdoutmode mode,
                   const std::string& stdinpath, const childlimits& limits, stderrmode errmode) {
    runsetup setup;
    setup.out = mode;
    setup.err = errmode;
    setup.stdinpath = stdinpath;
    setup.limits = limits;
    return runtool(args, setup);
}

unsigned long smallestaddressspace(const std::vector<std::string>& args, runsetup setup,
                                   const std::function<bool(const toolresult&)>& passes) {
    unsigned long fails = 64UL * 1024;
    unsigned long works = 256UL * 1024 * 1024;
    const auto passesunder = [&](unsigned long limit) {
        setup.limits.addressspacebytes = limit;
        return passes(runtool(args, setup));
    };
    if (!passesunder(works)) return 0;
    while (works - fails > MEMORY_STEP) {
        const unsigned long mid = (fails + works) / 2 / MEMORY_STEP * MEMORY_STEP;
        (passesunder(mid) ? works : fails) = mid;
    }
    return works;
}

// The FIFO can be opened for writing without blocking only once the tool
// has it open for reading: by then the tool runs, under its limits.
std::string limitsinrun(const runsetup& setup) {
    const tempdir dir;
    const std::string fifo = dir.path("model");
    if (mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    runningtool run({fifo, fifo, "40", "37"}, setup);
    int fd = -1;
    while ((fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(run.pid()), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            info.si_pid == run.pid())
            return "";
        sched_yield();
    }
    std::string limits = fd >= 0 ? readfile("/proc/" + std::to_string(run.pid()) + "/limits") : "";
    if (fd >= 0) close(fd);
    return limits;
}

fifofeeder::fifofeeder(const std::string& path, const std::string& head, const std::string& fill,
                       std::size_t times, const std::string& tail, pace how)
    : path_(path), pace_(how) {
    if (mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    child_ = fork();
    if (child_ < 0) throw std::runtime_error("fork failed");
    if (child_ == 0) _exit(feed(head, fill, times, tail) ? 0 : 1);
}

fifofeeder::~fifofeeder() {
    if (child_ > 0) waitpid(child_, nullptr, 0);
}

bool fifofeeder::delivered() {
    int status = 0;
    const bool waited = waitpid(child_, &status, 0) == child_;
    child_ = -1;
    return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Opening without blocking fails until a reader has the FIFO open, so a
// tool that never opens it cannot leave the feeding process stuck. A reader
// that has gone makes the next write fail, with SIGPIPE ignored, rather
// than kill the feeding process.
bool fifofeeder::feed(const std::string& head, const std::string& fill, std::size_t times,
                      const std::string& tail) const {
    std::signal(SIGPIPE, SIG_IGN);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int fd = -1;
    while ((fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && errno == ENXIO &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (fd < 0 || fcntl(fd, F_SETFL, 0) != 0) return false;
    const auto writeall = [this, fd](const std::string& text) {
        if (pace_ == pace::whole) return aimtrim::writeall(fd, text.data(), text.size());
        for (const char& c : text) {
            if (!aimtrim::writeall(fd, &c, 1)) return false;
            int waiting = 0;
            while (ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0) sched_yield();
        }
        return true;
    };
    bool whole = writeall(head);
    for (std::size_t i = 0; whole && i < times; ++i) whole = writeall(fill);
    whole = whole && writeall(tail);
    return close(fd) == 0 && whole;
}

runningtool::runningtool(const std::vector<std::string>& args, const runsetup& setup, int outfd)
    : start_(std::chrono::steady_clock::now()), pid_(starttool(args, setup, capture_, outfd)) {}

runningtool::~runningtool() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

toolresult runningtool::finish() {
    const pid_t child = pid_;
    pid_ = -1;
    return finishtool(child, capture_, start_);
}

}  // namespace aimtrimtest
