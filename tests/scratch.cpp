#include "scratch.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "aimtrim.h"  // writeall

namespace aimtrimtest {

namespace {

/// The pattern mkstemp and mkdtemp fill in, in the temporary directory.
std::string temppattern() { return tempbase() + "/aimtrim-test-XXXXXX"; }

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
    if (fd_.get() >= 0 && !aimtrim::writeall(fd_.get(), content.data(), content.size())) {
        ::unlink(path_.c_str());
        fd_.reset();
    }
}

scratchfile::~scratchfile() {
    if (fd_.get() >= 0) ::unlink(path_.c_str());
}

}  // namespace aimtrimtest
