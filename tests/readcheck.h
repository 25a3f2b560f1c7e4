// The tool's reading held against the plain reader: the same file read over
// blocks of the given sizes with every line search this machine runs must
// hand out exactly the records the plain reader finds, in file order, and
// the tool's own readers must fill exactly the slots the plain reader finds.
// The unit tests and the fuzz targets share it; it reports the first
// difference as text, for a test's assertion or a fuzz target's check.
#ifndef AIMTRIM_TESTS_READCHECK_H
#define AIMTRIM_TESTS_READCHECK_H

#include <unistd.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "aimtrim.h"
#include "driver.h"
#include "linereader.h"
#include "linesearch.h"
#include "plainreader.h"
#include "readers.h"
#include "wantedscans.h"

namespace aimtrimplain {

/// Every version of the line search this machine can run.
inline std::vector<aimtrim::linesearch> runnablesearches() {
    std::vector<aimtrim::linesearch> out;
    for (const aimtrim::linesearch search : aimtrim::LINESEARCHES) {
        if (aimtrim::cansearch(search)) out.push_back(search);
    }
    return out;
}

/// The wanted set of scans, each in 0..MAX_SCAN_NUMBER. Static, as it is
/// too large for a small test stack: valid until the next call.
inline const aimtrim::wantedscans& wantedset(const std::vector<int>& scans) {
    static std::optional<aimtrim::wantedscans> wanted;
    wanted.emplace();
    for (const int scan : scans) wanted->add(scan);
    return *wanted;
}

/// Reads fd to its end through the line reader over a block of blocksize
/// bytes (at least 2) with search, and returns where its records first
/// differ from want, or "" if they do not.
inline std::string readmismatch(int fd, std::size_t blocksize, const aimtrim::wantedscans& wanted,
                                aimtrim::linesearch search, const std::vector<conversion>& want) {
    const std::string where = std::string(aimtrim::linesearchname(search)) + ", block of " +
                              std::to_string(blocksize) + ": ";
    std::vector<char> block(blocksize);
    aimtrim::heldroom room;
    aimtrim::linereader reader(fd, block, room, wanted, search);
    std::size_t count = 0;
    while (const char* record = reader.next()) {
        if (count == want.size()) return where + "a record that is not a wanted line";
        if (!(convert(record) == want[count]))
            return where + "record " + std::to_string(count) + " converts differently";
        ++count;
    }
    if (reader.failed()) return where + "a read failed";
    if (count != want.size()) return where + "a wanted line was not handed out";
    return "";
}

/// The plain reader's records for scans in content, which the file fd holds,
/// against the line reader's from the file's start with every search and
/// each block size; the first difference, or "".
inline std::string smallblockmismatch(int fd, std::string_view content,
                                      const std::vector<int>& scans,
                                      std::span<const std::size_t> blocksizes) {
    const std::vector<conversion> want = wantedrecords(content, scans);
    const aimtrim::wantedscans& wanted = wantedset(scans);
    for (const aimtrim::linesearch search : runnablesearches()) {
        for (const std::size_t blocksize : blocksizes) {
            if (::lseek(fd, 0, SEEK_SET) != 0) return "cannot rewind the file";
            std::string mismatch = readmismatch(fd, blocksize, wanted, search, want);
            if (!mismatch.empty()) return mismatch;
        }
    }
    return "";
}

/// Fills state as the tool does for a run on path as both files, with
/// target and refs (each in 0..MAX_SCAN_NUMBER, one to MAX_REF_SCANS refs):
/// the command line through parseargs, then both readers. Returns where the
/// slots differ from those the plain reader finds in content, which path
/// holds, or "".
inline std::string readersmismatch(const std::string& path, std::string_view content, int target,
                                   const std::vector<int>& refs, aimtrim::runstate& state) {
    std::vector<std::string> args = {"aimtrim", path, path, std::to_string(target)};
    args.reserve(args.size() + refs.size());
    for (const int ref : refs) args.push_back(std::to_string(ref));
    std::vector<const char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);

    state = {};
    aimtrim::parseargs(static_cast<int>(args.size()), argv.data(), state);
    aimtrim::heldroom room;
    aimtrim::readmodelfile(path.c_str(), state, room);
    aimtrim::readcalfile(path.c_str(), state, room);
    return slotmismatch(state, expectedslots(content, target, refs));
}

}  // namespace aimtrimplain

#endif
