// The line-reading core both file readers share. It reads a file in large
// blocks and hands out only the lines whose leading scan number is wanted,
// so the many lines of a long file that concern no scan of this run cost
// little more than finding their ends.
#ifndef AIMTRIM_LINEREADER_H
#define AIMTRIM_LINEREADER_H

#include <cstddef>
#include <cstdint>
#include <span>

#include "linesearch.h"
#include "scannumber.h"
#include "wantedscans.h"

namespace aimtrim {

/// Size of the block each file is read in. Lines may be any length; a line
/// longer than this is held, up to its first NUL byte, only if its scan
/// number is wanted. The block is fixed, so that the tool's memory stays
/// the same whatever the size of its files, and large enough that a read
/// call's fixed cost is small beside the copy of its bytes.
/// CONTRIBUTING.md's performance section gives what other sizes measured.
inline constexpr std::size_t READ_BLOCK_SIZE = std::size_t{256} << 10;

/// The boundary that each read of a full block's worth is aligned to as
/// the file is: the kernel's copy into the block runs faster where the
/// destination's offset from it is the source's.
inline constexpr std::size_t READ_ALIGNMENT = 64;

/// Room for a wanted line longer than the block, from the C library's
/// allocator: a failed allocation there is a null pointer to handle, where
/// operator new would throw. Its owner keeps it from one file's reader to
/// the next, as a plain reader keeps its getline buffer, so that a line no
/// longer than one before it needs no allocation and no new page; it is
/// given back when its owner goes.
struct heldroom {
    heldroom() = default;
    ~heldroom();
    heldroom(const heldroom&) = delete;
    heldroom& operator=(const heldroom&) = delete;

    char* text = nullptr;
    std::size_t capacity = 0;  ///< bytes text has room for
};

/// Reads lines from a file descriptor through a caller's block. A line is
/// everything up to a newline or the end of the file, whatever its length.
class linereader {
public:
    /// block must hold at least two bytes; one is kept for a terminator.
    /// room holds a wanted line longer than the block, and stays the
    /// caller's. search is the version of the line search to use, one this
    /// machine can run.
    linereader(int fd, std::span<char> block, heldroom& room, const wantedscans& wanted,
               linesearch search);
    linereader(const linereader&) = delete;
    linereader& operator=(const linereader&) = delete;

    /// The next line whose leading scan number is wanted, without its
    /// newline and ended by a NUL; nullptr at the end of the file or on a
    /// read error. The text stays valid until the next call.
    const char* next();

    /// True once a read has failed, or a wanted line too long for the
    /// memory left could not be held.
    bool failed() const { return failed_; }

private:
    bool iswanted(const char* line, const char* end) const;
    bool startholding(const numberscan& scan);
    bool hold(const char* text, std::size_t length);
    bool growheld(std::size_t needed);
    bool failhold();
    const char* takelongline();
    char* alignedfront(std::size_t rest) const;
    void keepunfinished();
    void fill();

    int fd_;
    char* buf_;
    char* limit_;  ///< one past the last byte a read may fill; a byte is spare after it
    char* p_;      ///< start of the first line not yet judged
    char* end_;    ///< one past the last byte read into the block
    /// Where the search for the newline of the line at p_ goes on: no
    /// newline lies in [p_, unsearched_). Behind p_, it is p_.
    char* unsearched_;
    /// The bytes read from fd so far, counted from the reader's start and
    /// kept modulo a power of two that READ_ALIGNMENT divides.
    std::uintptr_t fileoffset_ = 0;
    bool eof_ = false;
    bool failed_ = false;
    const wantedscans& wanted_;
    searchfunction search_;
    // A wanted line longer than the block, up to its first NUL byte (the
    // text as a C string, all a conversion reads), NUL-terminated when
    // handed out.
    heldroom& room_;
    std::size_t heldlength_ = 0;  ///< bytes of the line held so far
};

}  // namespace aimtrim

#endif
