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
//
// Where AIMTRIM_TEST_WRITELOG names a file, each write to either stream is
// logged there as it was answered, a line each: the descriptor, the bytes
// asked for, then what write() returned and the name of the error it set,
// or 0 ("1 36 -1 EINTR", "2 37 37 0"). The log is what the test reads to
// see each word applied, and the kernel's own answers: the error of a
// stream on /dev/full or closed, a write that a signal interrupted.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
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

/// The name of an error a write may answer with, as the log gives it.
const char* errorname(int error) {
    switch (error) {
        case EINTR:
            return "EINTR";
        case EIO:
            return "EIO";
        case ENOSPC:
            return "ENOSPC";
        case EBADF:
            return "EBADF";
        case EPIPE:
            return "EPIPE";
        case EFBIG:
            return "EFBIG";
        default:
            return "other";
    }
}

/// Appends a write's line to the log, if there is one, leaving errno as
/// the write set it. The log is opened for each line and closed again, so
/// that the tool's own descriptors stay as they would be.
void logwrite(int fd, std::size_t asked, ssize_t result) {
    const int error = errno;
    const char* path = std::getenv("AIMTRIM_TEST_WRITELOG");
    if (path == nullptr) return;
    char line[80];
    const int length = std::snprintf(line, sizeof line, "%d %zu %zd %s\n", fd, asked, result,
                                     result < 0 ? errorname(error) : "0");
    const int log = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (log >= 0) {
        syscall(SYS_write, log, line, std::min(static_cast<std::size_t>(length), sizeof line));
        close(log);
    }
    errno = error;
}

}  // namespace

// The C library declares write() with reserved names for its parameters.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t write(int fd, const void* data, std::size_t count) {
    if (fd != STDOUT_FILENO && fd != STDERR_FILENO)
        return static_cast<ssize_t>(syscall(SYS_write, fd, data, count));
    const std::size_t asked = count;
    ssize_t result = -1;
    const std::string_view word = (fd == STDOUT_FILENO ? outscript : errscript).nextword();
    if (word == "EINTR" || word == "EIO") {
        errno = word == "EINTR" ? EINTR : EIO;
    } else {
        if (!word.empty())
            count = std::min(count, std::size_t{std::strtoul(word.data(), nullptr, 10)});
        result = static_cast<ssize_t>(syscall(SYS_write, fd, data, count));
    }
    logwrite(fd, asked, result);
    return result;
}
