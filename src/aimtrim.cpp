// The two routines through which every fatal condition ends the run, and the
// writes every line to the standard streams goes through. They sit at the
// bottom of the layers, beside the chief header, since every phase may call
// them.
#include "aimtrim.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace aimtrim {

void printabort(const char* message) {
    printmessage("ERROR:  %s\n", message);
    std::exit(1);
}

void usage() {
    static constexpr char USAGE[] =
        "Usage:  aimtrim modelfile pointreffile target_scan_# ref_scan_# {ref_scan_# ...}\n";
    writeall(STDERR_FILENO, USAGE, sizeof USAGE - 1);
    std::exit(1);
}

bool writeall(int fd, const char* text, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, text, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

// A C variadic function rather than a template, so that the compiler checks
// each call's format against its values. The line is formatted in static
// storage and written with write() rather than through the C library's
// unbuffered standard error, which formats each line in a buffer of 8 KiB
// on the stack: more than a small stack limit may leave.
void printmessage(const char* format, ...) {  // NOLINT(cert-dcl50-cpp)
    static char line[MESSAGE_LINE_SIZE];
    std::va_list values;
    va_start(values, format);
    const int n = std::vsnprintf(line, sizeof line, format, values);
    va_end(values);
    if (n < 0) return;
    writeall(STDERR_FILENO, line, std::min(static_cast<std::size_t>(n), sizeof line - 1));
}

}  // namespace aimtrim
