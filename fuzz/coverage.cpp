// Built without coverage instrumentation: an instrumented file that named the
// linker's bounds of the counter section itself would clash with the names
// the instrumentation makes for its own use, and the counters would not be
// registered with libFuzzer at all.
#include "coverage.h"

#include <algorithm>
#include <cstring>

// The bounds of the counter section, set by the linker. Weak, so that a
// build without coverage still links.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): the linker's names
extern "C" __attribute__((weak)) std::uint8_t __start___sancov_cntrs[];
extern "C" __attribute__((weak)) std::uint8_t __stop___sancov_cntrs[];
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace aimtrimfuzz {

std::size_t countersize() {
    if (__start___sancov_cntrs == nullptr) return 0;
    return static_cast<std::size_t>(__stop___sancov_cntrs - __start___sancov_cntrs);
}

void savecounters(std::uint8_t* out) {
    if (countersize() > 0) std::memcpy(out, __start___sancov_cntrs, countersize());
}

void mergecounters(const std::uint8_t* saved) {
    for (std::size_t i = 0; i < countersize(); ++i) {
        __start___sancov_cntrs[i] = std::max(__start___sancov_cntrs[i], saved[i]);
    }
}

}  // namespace aimtrimfuzz
