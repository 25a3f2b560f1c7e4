// The line-reading core both file readers share. It reads a file in large
// blocks and hands out only the lines whose leading scan number is wanted,
// so the many lines of a long file that concern no scan of this run cost
// little more than finding their ends.
#ifndef AIMTRIM_LINEREADER_H
#define AIMTRIM_LINEREADER_H

#include <bitset>
#include <cstddef>
#include <span>
#include <string>

#include "aimtrim.h"
#include "scannumber.h"

namespace aimtrim {

/// One bit for each scan number 0..MAX_SCAN_NUMBER, so a lookup costs the
/// same for one reference as for a hundred. Every number a run can want
/// lies in that range.
using scanbitmap = std::bitset<MAX_SCAN_NUMBER + 1>;

/// Reads lines from a file descriptor through a caller's block. A line is
/// everything up to a newline or the end of the file, whatever its length.
class linereader {
public:
    /// block must hold at least two bytes; one is kept for a terminator.
    linereader(int fd, std::span<char> block, const scanbitmap& wanted);

    /// The next line whose leading scan number is wanted, without its
    /// newline and ended by a NUL; nullptr at the end of the file or on a
    /// read error. The text stays valid until the next call.
    const char* next();

    /// True once a read has failed.
    bool failed() const { return failed_; }

private:
    bool iswanted(const numberscan& scan) const;
    bool iswanted(const char* line, const char* end) const;
    bool startholding(const numberscan& scan);
    const char* takelongline();
    void fill();

    int fd_;
    char* buf_;
    char* limit_;  ///< one past the last byte a read may fill; a byte is spare after it
    char* p_;      ///< start of the first line not yet handed out
    char* end_;    ///< one past the last byte read into the block
    bool eof_ = false;
    bool failed_ = false;
    const scanbitmap& wanted_;
    std::string held_;  ///< a wanted line longer than the block
};

}  // namespace aimtrim

#endif
