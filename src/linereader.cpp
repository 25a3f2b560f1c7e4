#include "linereader.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace aimtrim {

namespace {

/// The end of one line already known to be worth a look; the C library's
/// memchr is vectorised for the machine it runs on.
char* findnewline(char* from, const char* end) {
    return static_cast<char*>(std::memchr(from, '\n', static_cast<std::size_t>(end - from)));
}

/// The size a held line's room of capacity bytes grows to: half as large
/// again, but no larger than twice the largest power of two in capacity and
/// two pages. The room grows by half and stops at the sizes a doubling
/// buffer such as getline's takes, so that it is never much larger than
/// such a reader's buffer and at most a third of it is spare beside the
/// copy a long number's conversion makes, while the copies of a growing
/// line stay linear in its length.
std::size_t nextroom(std::size_t capacity) {
    constexpr std::size_t PAST_POWER = 8192;
    return std::min(capacity + capacity / 2, std::bit_floor(capacity) * 2 + PAST_POWER);
}

}  // namespace

heldroom::~heldroom() { std::free(text); }

linereader::linereader(int fd, std::span<char> block, heldroom& room, const wantedscans& wanted,
                       linesearch search)
    : fd_(fd),
      buf_(block.data()),
      limit_(block.data() + block.size() - 1),
      p_(buf_),
      end_(buf_),
      unsearched_(buf_),
      wanted_(wanted),
      search_(searchfor(search)),
      room_(room) {}

void linereader::fill() {
    ssize_t n = 0;
    do {
        n = ::read(fd_, end_, static_cast<std::size_t>(limit_ - end_));
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        failed_ = true;
    } else if (n == 0) {
        eof_ = true;
    } else {
        end_ += n;
        fileoffset_ += static_cast<std::uintptr_t>(n);
    }
}

bool linereader::iswanted(const char* line, const char* end) const {
    return wanted_.has(scanwhole<fieldkind::record>(line, end, end_));
}

bool linereader::startholding(const numberscan& scan) {
    if (!wanted_.has(scan)) return false;
    heldlength_ = 0;
    char digits[16];
    const auto written = std::to_chars(digits, digits + sizeof digits, scan.value);
    return hold(digits, static_cast<std::size_t>(written.ptr - digits));
}

// The only memory the reader asks for at run time: a wanted line longer
// than the block. If there is not enough for it, the file cannot be read
// as it stands, and the run ends with the file's read error rather than a
// crash. The room is never made smaller: the next long line, in this file
// or the next, reuses it, where a room given back would have each of its
// pages allocated and faulted in anew. Where the grown room cannot be had,
// room for exactly what is held so far is tried before giving up, so that
// a line that fits in memory once is held. One byte more is kept for the
// terminator.
bool linereader::hold(const char* text, std::size_t length) {
    if (length >= SIZE_MAX - heldlength_) return failhold();
    const std::size_t needed = heldlength_ + length + 1;
    if (needed > room_.capacity && !growheld(needed)) return failhold();
    std::memcpy(room_.text + heldlength_, text, length);
    heldlength_ += length;
    room_.text[heldlength_] = '\0';
    return true;
}

/// Makes the held line's room at least needed bytes: grown step by step as
/// nextroom says, if that can be had, else exactly needed.
bool linereader::growheld(std::size_t needed) {
    std::size_t capacity = room_.capacity > 0 ? room_.capacity : 4096;
    while (capacity < needed && capacity <= SIZE_MAX / 4) capacity = nextroom(capacity);
    if (capacity < needed) capacity = needed;
    char* grown = static_cast<char*>(std::realloc(room_.text, capacity));
    if (grown == nullptr && capacity != needed) {
        capacity = needed;
        grown = static_cast<char*>(std::realloc(room_.text, capacity));
    }
    if (grown == nullptr) return false;
    room_.text = grown;
    room_.capacity = capacity;
    return true;
}

/// Fails the read of a line that could not be held whole. A failed
/// reallocation leaves the room as it was, still its owner's.
bool linereader::failhold() {
    failed_ = true;
    return false;
}

const char* linereader::next() {
    while (!failed_) {
        // The search for the line's newline resumes where the last one
        // stopped: a slow input that hands out a few bytes at a time would
        // otherwise have an unfinished line searched from its start again
        // after every read.
        while (char* newline = findnewline(std::max(p_, unsearched_), end_)) {
            char* line = p_;
            if (iswanted(line, newline)) {
                p_ = newline + 1;
                *newline = '\0';
                return line;
            }
            // Pass over the lines that cannot be wanted. If none in the
            // block may be, the last one, unfinished, is judged again once
            // the rest of it has been read.
            const char* next = search_(newline, end_, wanted_);
            if (next == nullptr) {
                next = static_cast<const char*>(
                           memrchr(newline, '\n', static_cast<std::size_t>(end_ - newline))) +
                       1;
            }
            // The search only reads, so it takes and returns pointers to
            // const; the line it found lies in this block, which the reader
            // writes, and is taken again by its offset from the block's start.
            p_ = buf_ + (next - buf_);
        }
        unsearched_ = end_;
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
        // Keep the unfinished line at the front and read after it. A line
        // that starts within a boundary's worth of the front, with room
        // left after it, stays where it is, so that a slow input's line is
        // not moved after every read.
        if (end_ == limit_ || static_cast<std::size_t>(p_ - buf_) >= READ_ALIGNMENT)
            keepunfinished();
        fill();
    }
    return nullptr;
}

// Where in the block rest bytes kept from the last read go: just far
// enough off its front that the next read's first byte lands at the same
// offset from a READ_ALIGNMENT boundary as it has in the file, as the
// kernel copies from the file's pages faster to a destination aligned as
// its source (CONTRIBUTING.md's performance section). Bytes that would
// leave less than a boundary's worth of the block go to the very front, as
// a line that may fill the block must.
char* linereader::alignedfront(std::size_t rest) const {
    if (rest + READ_ALIGNMENT > static_cast<std::size_t>(limit_ - buf_)) return buf_;
    // Unsigned, so that the difference is taken modulo a power of two that
    // the boundary divides.
    const std::uintptr_t readto = reinterpret_cast<std::uintptr_t>(buf_) + rest;
    return buf_ + (fileoffset_ - readto) % READ_ALIGNMENT;
}

/// Moves the unfinished line at p_ to the block's front.
void linereader::keepunfinished() {
    const std::size_t rest = static_cast<std::size_t>(end_ - p_);
    char* front = alignedfront(rest);
    std::memmove(front, p_, rest);
    p_ = front;
    end_ = unsearched_ = front + rest;
}

// The block is full and holds no newline: the line is longer than the block.
// Its scan number is scanned across blocks; an unwanted line is skipped
// block by block, so memory stays flat whatever its length. A wanted line is
// held up to its first NUL byte, where its conversion stops, and the rest of
// it is skipped as an unwanted line is. Its leading field is rewritten as
// the plain number: white space, sign and leading zeros before the digits
// may span blocks that are already gone, and "%d" reads the rewritten field
// exactly as the original.
const char* linereader::takelongline() {
    numberscan scan;
    bool wanted = false;   // the line is handed out
    bool holding = false;  // and its text is still being kept
    char* from = buf_;
    for (;;) {
        char* newline = findnewline(from, end_);
        char* stop = newline != nullptr ? newline : end_;
        if (!isdecided(scan)) {
            from += scannumber<fieldkind::record>(scan, from, stop) - from;
            if (isdecided(scan)) holding = wanted = startholding(scan);
        }
        if (holding) {
            const char* nul = static_cast<const char*>(
                std::memchr(from, '\0', static_cast<std::size_t>(stop - from)));
            holding = nul == nullptr;
            hold(from, static_cast<std::size_t>((holding ? stop : nul) - from));
        }
        if (failed_) return nullptr;
        if (newline != nullptr) {
            p_ = newline + 1;
            break;
        }
        from = p_ = end_ = unsearched_ = alignedfront(0);
        fill();
        if (failed_) return nullptr;
        if (eof_) break;
    }
    if (!isdecided(scan)) {
        // The line ended inside its leading field.
        finishnumber(scan);
        wanted = startholding(scan);
    }
    return wanted && !failed_ ? room_.text : nullptr;
}

}  // namespace aimtrim
