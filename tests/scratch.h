// Scratch space for the tests: temporary directories and files under
// TMPDIR, or /tmp where it is unset or empty, each removed with what it
// holds when it goes out of scope, and descriptors closed likewise. Every
// name the tests make there begins with "aimtrim-test-". It needs no
// GoogleTest, and of the tool only its write loop, so that any test program
// and the benchmarks can link it.
#ifndef AIMTRIM_TESTS_SCRATCH_H
#define AIMTRIM_TESTS_SCRATCH_H

#include <string>

namespace aimtrimtest {

/// The directory temporary files go in: TMPDIR, or /tmp.
std::string tempbase();

/// A descriptor of the test's, closed at the end of its scope or at reset.
class descriptor {
public:
    explicit descriptor(int fd = -1) : fd_(fd) {}
    ~descriptor() { reset(); }
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;

    /// The descriptor, negative if there is none.
    int get() const { return fd_; }
    /// Closes the descriptor now.
    void reset();

private:
    int fd_;
};

/// A fresh temporary directory, removed with its files on destruction.
class tempdir {
public:
    tempdir();
    ~tempdir();
    tempdir(const tempdir&) = delete;
    tempdir& operator=(const tempdir&) = delete;

    /// Writes a file in the directory and returns its path.
    std::string write(const std::string& name, const std::string& content) const;
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
};

/// A temporary file that holds content, open for reading and writing at
/// its end; removed, and its descriptor closed, on destruction. fd() is
/// negative if the file could not be made or written.
class scratchfile {
public:
    explicit scratchfile(const std::string& content);
    ~scratchfile();
    scratchfile(const scratchfile&) = delete;
    scratchfile& operator=(const scratchfile&) = delete;

    int fd() const { return fd_.get(); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    descriptor fd_;
};

}  // namespace aimtrimtest

#endif
