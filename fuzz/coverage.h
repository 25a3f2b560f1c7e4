// The inline 8-bit coverage counters of this process, for a fuzz target that
// runs code in a forked child: the child saves its counters to memory it
// shares with the parent, and the parent merges them into its own so that
// libFuzzer sees what the child reached.
#ifndef AIMTRIM_FUZZ_COVERAGE_H
#define AIMTRIM_FUZZ_COVERAGE_H

#include <cstddef>
#include <cstdint>

namespace aimtrimfuzz {

/// How many counters there are; 0 in a build without coverage.
std::size_t countersize();

/// Copies every counter to out, which holds countersize() bytes.
void savecounters(std::uint8_t* out);

/// Raises every counter to at least the saved one.
void mergecounters(const std::uint8_t* saved);

}  // namespace aimtrimfuzz

#endif
