// Helpers the fuzz targets share: stopping at a disagreement, and in-memory
// files that the code under test opens by path like any other file.
#ifndef AIMTRIM_FUZZ_FUZZCHECK_H
#define AIMTRIM_FUZZ_FUZZCHECK_H

#include <cstddef>
#include <string>
#include <vector>

#include "aimtrim.h"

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

    /// Replaces the whole content.
    void set(const void* data, std::size_t size) const;
    void set(const std::string& text) const { set(text.data(), text.size()); }
    /// The whole content, read from offset 0.
    std::string get() const;
    /// Empties the file and rewinds its shared offset.
    void clear() const;

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

private:
    int fd_;
    std::string path_;
};

/// The whole content of a file, read from its start.
std::string readwhole(const char* path);

/// Reads a leading decimal number with strtol, an independent reading of the
/// "%d" syntax that never wraps: false if there is none, otherwise sets value
/// (saturated, far outside the accepted range, when too large for long).
bool leadingnumber(const char* text, long& value);

/// An argument vector over args, ended by a null pointer as main's is.
std::vector<char*> argvof(std::vector<std::string>& args);

/// True if value is a scan number a run can want, 0..MAX_SCAN_NUMBER.
bool inscanrange(long value);

}  // namespace aimtrimfuzz

#endif
