// Helpers the fuzz targets share: stopping at a disagreement, and in-memory
// files that the code under test opens by path like any other file.
#ifndef AIMTRIM_FUZZ_FUZZCHECK_H
#define AIMTRIM_FUZZ_FUZZCHECK_H

#include <cstddef>
#include <string>

namespace aimtrimfuzz {

/// Prints what disagreed and aborts, which libFuzzer reports as a crash and
/// saves the input that caused it.
[[noreturn]] void fail(const std::string& what);

/// Aborts with the message unless the condition holds.
inline void check(bool condition, const std::string& what) {
    if (!condition) fail(what);
}

/// A file that lives in memory, reopened by path as /proc/self/fd/N; each
/// open of the path starts at offset 0.
class memfile {
public:
    explicit memfile(const char* name);
    ~memfile();
    memfile(const memfile&) = delete;
    memfile& operator=(const memfile&) = delete;

    /// Replaces the whole content and rewinds the file's shared offset.
    void set(const void* data, std::size_t size) const;

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

private:
    int fd_;
    std::string path_;
};

}  // namespace aimtrimfuzz

#endif
