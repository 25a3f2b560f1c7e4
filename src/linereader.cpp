#include "linereader.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace aimtrim {

namespace {

/// The C library's memchr is vectorised for the machine it runs on; it found
/// line ends faster than the inline and batched searches tried in its place.
char* findnewline(char* from, const char* end) {
    return static_cast<char*>(std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
}

bool decided(const numberscan& scan) {
    return scan.at == numberscan::complete || scan.at == numberscan::notnumber;
}

}  // namespace

linereader::linereader(int fd, std::span<char> block, const scanbitmap& wanted)
    : fd_(fd),
      buf_(block.data()),
      limit_(block.data() + block.size() - 1),
      p_(buf_),
      end_(buf_),
      wanted_(wanted) {}

void linereader::fill() {
    ssize_t n = 0;
    do {
        n = ::read(fd_, end_, static_cast<std::size_t>(limit_ - end_));
    } while (n < 0 && errno == EINTR);
    if (n < 0) failed_ = true;
    else if (n == 0) eof_ = true;
    else end_ += n;
}

bool linereader::iswanted(const numberscan& scan) const {
    return inrange(scan) && wanted_[static_cast<std::size_t>(scan.value)];
}

bool linereader::iswanted(const char* line, const char* end) const {
    numberscan scan;
    if (end_ - line < 8 || !scanshortnumber(scan, line)) {
        scannumber(scan, line, end);
        finishnumber(scan);
    }
    return iswanted(scan);
}

bool linereader::startholding(const numberscan& scan) {
    if (!iswanted(scan)) return false;
    held_ = std::to_string(scan.value);
    return true;
}

const char* linereader::next() {
    while (!failed_) {
        while (char* newline = findnewline(p_, end_)) {
            char* line = p_;
            p_ = newline + 1;
            if (iswanted(line, newline)) {
                *newline = '\0';
                return line;
            }
        }
        if (eof_) {
            // A last line without a newline; the spare byte after limit_
            // leaves room for its terminator.
            char* line = p_;
            p_ = end_;
            if (line != end_ && iswanted(line, end_)) {
                *end_ = '\0';
                return line;
            }
            return nullptr;
        }
        if (p_ == buf_ && end_ == limit_) {
            if (const char* line = takelongline()) return line;
            continue;
        }
        // Keep the unfinished line at the front and read after it.
        const std::size_t rest = static_cast<std::size_t>(end_ - p_);
        std::memmove(buf_, p_, rest);
        p_ = buf_;
        end_ = buf_ + rest;
        fill();
    }
    return nullptr;
}

// The block is full and holds no newline: the line is longer than the block.
// Its scan number is scanned across blocks; an unwanted line is skipped
// block by block, so memory stays flat whatever its length. A wanted line is
// held whole, its leading field rewritten as the plain number: white space,
// sign and leading zeros before the digits may span blocks that are already
// gone, and "%d" reads the rewritten field exactly as the original.
const char* linereader::takelongline() {
    numberscan scan;
    bool holding = false;
    char* from = buf_;
    for (;;) {
        char* newline = findnewline(from, end_);
        char* stop = newline != nullptr ? newline : end_;
        if (!decided(scan)) {
            from += scannumber(scan, from, stop) - from;
            if (decided(scan)) holding = startholding(scan);
        }
        if (holding) held_.append(from, stop);
        if (newline != nullptr) {
            p_ = newline + 1;
            break;
        }
        p_ = end_ = buf_;
        fill();
        if (failed_) return nullptr;
        if (eof_) break;
        from = buf_;
    }
    if (!decided(scan)) {
        // The line ended inside its leading field.
        finishnumber(scan);
        holding = startholding(scan);
    }
    return holding ? held_.c_str() : nullptr;
}

}  // namespace aimtrim
