#include "runtool.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef AIMTRIM_BINARY
#error "AIMTRIM_BINARY must name the tool under test"
#endif
// A cross build defines this as the emulator's command and arguments, string
// literals separated by commas, to run the tool for the target with.
#ifndef AIMTRIM_EMULATOR
#define AIMTRIM_EMULATOR
#endif

namespace aimtrimtest {

tempdir::tempdir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/aimtrim-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
}

tempdir::~tempdir() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

std::string tempdir::write(const std::string& name, const std::string& content) const {
    std::string p = path(name);
    std::ofstream(p, std::ios::binary) << content;
    return p;
}

std::string readfile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

/// Sets one limit in the child; a limit that cannot be set fails the run
/// rather than letting the tool run without it.
void setlimit(int resource, unsigned long bytes) {
    if (bytes == 0) return;
    const rlimit limit = {bytes, bytes};
    if (setrlimit(resource, &limit) != 0) _exit(126);
}

/// What goes before the tool's own path on its command line.
std::vector<std::string> emulatorcommand() { return {AIMTRIM_EMULATOR}; }

}  // namespace

bool emulated() { return !emulatorcommand().empty(); }

toolresult runtool(const std::vector<std::string>& args, stdoutmode mode,
                   const std::string& stdinpath, const childlimits& limits) {
    const tempdir capture;
    const std::string outpath = capture.path("out");
    const std::string errpath = capture.path("err");

    std::vector<std::string> copies = emulatorcommand();
    copies.emplace_back(AIMTRIM_BINARY);
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(copies.size() + 1);
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The read end is closed before the child starts, so its first write
    // to the pipe fails however quickly it comes.
    int pipeends[2] = {-1, -1};
    if (mode == stdoutmode::brokenpipe) {
        if (pipe(pipeends) != 0) throw std::runtime_error("pipe failed");
        close(pipeends[0]);
    }

    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        const int in = open(stdinpath.c_str(), O_RDONLY);
        const int err = open(errpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || err < 0) _exit(127);
        dup2(in, 0);
        dup2(err, 2);
        switch (mode) {
            case stdoutmode::ownfile: {
                const int out = open(outpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (out < 0) _exit(127);
                dup2(out, 1);
                break;
            }
            case stdoutmode::sharedfile:
                dup2(err, 1);
                break;
            case stdoutmode::devfull: {
                const int out = open("/dev/full", O_WRONLY);
                if (out < 0) _exit(127);
                dup2(out, 1);
                break;
            }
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
                close(pipeends[1]);
                break;
            }
        }
        setlimit(RLIMIT_STACK, limits.stackbytes);
        setlimit(RLIMIT_AS, limits.addressspacebytes);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pipeends[1] >= 0) close(pipeends[1]);
    int wstatus = 0;
    if (waitpid(child, &wstatus, 0) != child) throw std::runtime_error("waitpid failed");

    toolresult result;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.out = readfile(outpath);
    result.err = readfile(errpath);
    return result;
}

}  // namespace aimtrimtest
