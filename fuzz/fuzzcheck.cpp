#include "fuzzcheck.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "aimtrim.h"

namespace aimtrimfuzz {

namespace {

/// Where a failed check is told: the standard error the fuzzer started
/// with, which -close_fd_mask=2 takes from the code under test.
int reportfd = STDERR_FILENO;

}  // namespace

void fail(const std::string& what) {
    const std::string line = "FUZZ CHECK FAILED: " + what + "\n";
    if (::write(reportfd, line.data(), line.size()) < 0) {
        // Nothing more can be done to tell it; the abort still reports the input.
    }
    std::abort();
}

memfile::memfile(const char* name) : fd_(memfd_create(name, 0)) {
    check(fd_ >= 0, "memfd_create failed");
    path_ = "/proc/self/fd/" + std::to_string(fd_);
}

memfile::~memfile() { ::close(fd_); }

void memfile::clear() const {
    check(::ftruncate(fd_, 0) == 0 && ::lseek(fd_, 0, SEEK_SET) == 0, "cannot empty a memfd");
}

void memfile::set(const void* data, std::size_t size) const {
    clear();
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, p, size);
        check(n > 0, "cannot write a memfd");
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

namespace {

std::string readfrom(int fd) {
    std::string text;
    char chunk[4096];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, chunk, sizeof chunk, at);
        check(n >= 0, "cannot read a file");
        if (n == 0) return text;
        text.append(chunk, static_cast<std::size_t>(n));
        at += n;
    }
}

}  // namespace

std::string memfile::get() const { return readfrom(fd_); }

std::string readwhole(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    check(fd >= 0, std::string("cannot open ") + path);
    std::string text = readfrom(fd);
    ::close(fd);
    return text;
}

bool leadingnumber(const char* text, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text;
}

std::vector<char*> argvof(std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

bool inscanrange(long value) { return value >= 0 && value <= aimtrim::MAX_SCAN_NUMBER; }

}  // namespace aimtrimfuzz

// Runs before libFuzzer applies -close_fd_mask.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    const int fd = ::dup(STDERR_FILENO);
    if (fd >= 0) aimtrimfuzz::reportfd = fd;
    return 0;
}
