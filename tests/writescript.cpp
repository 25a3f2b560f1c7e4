// Preloaded into the tool (LD_PRELOAD) by the end-to-end tests of writes
// that the kernel answers short or not at all, which no test can bring
// about at will on a real file, pipe or socket. Its write() stands in for
// the C library's and answers the tool's writes to standard output one
// after the other as the words of AIMTRIM_TEST_WRITES say, separated by
// blanks:
//   N      write at most N bytes, as a short write does;
//   EINTR  write nothing and fail with EINTR, as a write that a signal
//          interrupts before it takes any byte does;
//   EIO    write nothing and fail with EIO.
// Once the words run out, and on every other descriptor, a write goes
// through whole. The C library's own writes, those of fprintf to standard
// error among them, do not come here.
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

/// The words not yet used, from the environment at the first write.
const char* script = nullptr;
bool scriptread = false;

/// The next word of the script, "" once there is none.
std::string_view nextword() {
    if (!scriptread) {
        scriptread = true;
        script = std::getenv("AIMTRIM_TEST_WRITES");
    }
    if (script == nullptr) return {};
    script += std::strspn(script, " ");
    const std::string_view word(script, std::strcspn(script, " "));
    script += word.size();
    return word;
}

}  // namespace

// The C library declares write() with reserved names for its parameters.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t write(int fd, const void* data, std::size_t count) {
    if (fd == STDOUT_FILENO) {
        const std::string_view word = nextword();
        if (word == "EINTR" || word == "EIO") {
            errno = word == "EINTR" ? EINTR : EIO;
            return -1;
        }
        if (!word.empty())
            count = std::min(count, std::size_t{std::strtoul(word.data(), nullptr, 10)});
    }
    return static_cast<ssize_t>(syscall(SYS_write, fd, data, count));
}
