// Preloaded into the tool (LD_PRELOAD) by the end-to-end tests of writes
// that the kernel answers short or not at all, which no test can bring
// about at will on a real file, pipe or socket. Its write() stands in for
// the C library's, and answers the tool's writes to standard output one
// after the other as the words of AIMTRIM_TEST_WRITES say, and those to
// standard error as the words of AIMTRIM_TEST_ERRWRITES say, each script
// its words separated by blanks:
//   N      write at most N bytes, as a short write does;
//   EINTR  write nothing and fail with EINTR, as a write that a signal
//          interrupts before it takes any byte does;
//   EIO    write nothing and fail with EIO.
// Once a script's words run out, and on every other descriptor, a write
// goes through whole. The tool writes every line, to either stream, with
// write() (its writeall), and so comes here; the C library's own writes,
// which take an entry point of its own, do not.
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

/// One descriptor's script: the words not yet used, from the environment
/// at the descriptor's first write.
struct script {
    const char* variable;
    const char* words = nullptr;
    bool read = false;

    /// The next word, "" once there is none.
    std::string_view nextword() {
        if (!read) {
            read = true;
            words = std::getenv(variable);
        }
        if (words == nullptr) return {};
        words += std::strspn(words, " ");
        const std::string_view word(words, std::strcspn(words, " "));
        words += word.size();
        return word;
    }
};

script outscript{"AIMTRIM_TEST_WRITES"};
script errscript{"AIMTRIM_TEST_ERRWRITES"};

}  // namespace

// The C library declares write() with reserved names for its parameters.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t write(int fd, const void* data, std::size_t count) {
    if (fd == STDOUT_FILENO || fd == STDERR_FILENO) {
        const std::string_view word = (fd == STDOUT_FILENO ? outscript : errscript).nextword();
        if (word == "EINTR" || word == "EIO") {
            errno = word == "EINTR" ? EINTR : EIO;
            return -1;
        }
        if (!word.empty())
            count = std::min(count, std::size_t{std::strtoul(word.data(), nullptr, 10)});
    }
    return static_cast<ssize_t>(syscall(SYS_write, fd, data, count));
}
