#include "fuzzcheck.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "aimtrim.h"  // writeall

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

void memfile::set(const void* data, std::size_t size) const {
    check(::ftruncate(fd_, 0) == 0 && ::lseek(fd_, 0, SEEK_SET) == 0, "cannot empty a memfd");
    check(aimtrim::writeall(fd_, static_cast<const char*>(data), size), "cannot write a memfd");
}

}  // namespace aimtrimfuzz

// Runs before libFuzzer applies -close_fd_mask.
extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
    const int fd = ::dup(STDERR_FILENO);
    if (fd >= 0) aimtrimfuzz::reportfd = fd;
    return 0;
}
