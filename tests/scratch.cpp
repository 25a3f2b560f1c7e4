#include "scratch.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace aimtrimtest {

namespace {

/// The pattern mkstemp and mkdtemp fill in, in the temporary directory.
std::string temppattern() { return tempbase() + "/aimtrim-test-XXXXXX"; }

/// Writes all of content to fd; false if a write fails.
bool writeall(int fd, const std::string& content) {
    std::size_t at = 0;
    while (at < content.size()) {
        const ssize_t n = ::write(fd, content.data() + at, content.size() - at);
        if (n <= 0) return false;
        at += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::string tempbase() {
    const char* base = std::getenv("TMPDIR");
    return base != nullptr && *base != '\0' ? base : "/tmp";
}

void descriptor::reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

tempdir::tempdir() {
    std::string pattern = temppattern();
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

scratchfile::scratchfile(const std::string& content)
    : path_(temppattern()), fd_(mkstemp(path_.data())) {
    // A file that could not be written is removed at once, and has no
    // descriptor.
    if (fd_.get() >= 0 && !writeall(fd_.get(), content)) {
        ::unlink(path_.c_str());
        fd_.reset();
    }
}

scratchfile::~scratchfile() {
    if (fd_.get() >= 0) ::unlink(path_.c_str());
}

}  // namespace aimtrimtest
