// The test side of writescript.cpp, for the end-to-end tests: the variables
// that preload it into the tool with its scripts and its log, the log read
// back, and the check that a script's every word was applied as it says.
#ifndef AIMTRIM_TESTS_WRITESCRIPT_H
#define AIMTRIM_TESTS_WRITESCRIPT_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "runtool.h"

#ifndef AIMTRIM_WRITESCRIPT
#error "AIMTRIM_WRITESCRIPT must name the preloaded write script"
#endif

namespace aimtrimtest {

/// The variables that preload writescript.cpp's write() into the tool and
/// give it the scripts of standard output and standard error, and the path
/// of its log, "" for none.
inline std::vector<std::string> writescript(const std::string& outscript,
                                            const std::string& errscript = "",
                                            const std::string& logpath = "") {
    std::vector<std::string> environment = {"LD_PRELOAD=" AIMTRIM_WRITESCRIPT,
                                            "AIMTRIM_TEST_WRITES=" + outscript,
                                            "AIMTRIM_TEST_ERRWRITES=" + errscript};
    if (!logpath.empty()) environment.push_back("AIMTRIM_TEST_WRITELOG=" + logpath);
#ifdef AIMTRIM_SANITIZED
    // AddressSanitizer stops a program whose libraries come before its own,
    // as a preloaded one does, unless told that this is meant.
    environment.push_back(sanitizeroptions("verify_asan_link_order=0"));
#endif
    return environment;
}

/// One write to a stream as the log has it.
struct loggedwrite {
    std::size_t asked = 0;  ///< the bytes the tool asked to write
    long result = 0;        ///< what write() returned
    std::string error;      ///< the error it set where it returned -1, else "0"
};

/// The writes to descriptor fd in the log at path, in their order.
inline std::vector<loggedwrite> loggedwrites(const std::string& path, int fd) {
    std::istringstream lines(readfile(path));
    std::vector<loggedwrite> writes;
    int logged = 0;
    for (loggedwrite w; lines >> logged >> w.asked >> w.result >> w.error;) {
        if (logged == fd) writes.push_back(w);
    }
    return writes;
}

/// Expects that the tool wrote to descriptor fd, as the log at path shows,
/// and that every write failed with error: the stream's loss was real.
inline void expecteverywritefailed(const std::string& path, int fd, const std::string& error) {
    const std::vector<loggedwrite> writes = loggedwrites(path, fd);
    EXPECT_FALSE(writes.empty());
    for (const auto& w : writes) {
        EXPECT_EQ(w.result, -1);
        EXPECT_EQ(w.error, error);
    }
}

/// "" if the writes begin with one answered by each word of script, in
/// turn, and every write after them went through whole; else the first
/// write that did not, and why. A word N answers with at most N bytes,
/// EINTR and EIO with -1 and that error.
inline std::string scriptmismatch(const std::vector<loggedwrite>& writes,
                                  const std::string& script) {
    std::istringstream words(script);
    std::size_t i = 0;
    for (std::string word; words >> word; ++i) {
        const std::string where = "write " + std::to_string(i + 1) + ", word " + word + ": ";
        if (i == writes.size()) return where + "no such write, the word was never applied";
        const loggedwrite& w = writes[i];
        const bool fails = word == "EINTR" || word == "EIO";
        const long wanted = fails ? -1L : static_cast<long>(std::min(w.asked, std::stoul(word)));
        if (w.result != wanted || (fails && w.error != word))
            return where + "answered " + std::to_string(w.result) + " " + w.error;
    }
    for (; i < writes.size(); ++i) {
        if (writes[i].result != static_cast<long>(writes[i].asked))
            return "write " + std::to_string(i + 1) +
                   ", after the script: " + std::to_string(writes[i].result) + " of " +
                   std::to_string(writes[i].asked) + " bytes, " + writes[i].error;
    }
    return "";
}

}  // namespace aimtrimtest

#endif
