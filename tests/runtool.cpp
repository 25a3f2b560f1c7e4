#include "runtool.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifndef AIMTRIM_BINARY
#error "AIMTRIM_BINARY must name the tool under test"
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

toolresult runtool(const std::vector<std::string>& args, stdoutmode mode,
                   const std::string& stdinpath) {
    const tempdir capture;
    const std::string outpath = capture.path("out");
    const std::string errpath = capture.path("err");

    std::vector<char*> argv;
    std::string program = AIMTRIM_BINARY;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);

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
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int wstatus = 0;
    if (waitpid(child, &wstatus, 0) != child) throw std::runtime_error("waitpid failed");

    toolresult result;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    result.out = readfile(outpath);
    result.err = readfile(errpath);
    return result;
}

}  // namespace aimtrimtest
