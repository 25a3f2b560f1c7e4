// The x86-64 versions of the line search. They take the newlines of 64
// bytes at once as a bit mask and visit each line start by counting
// trailing zeros, instead of a memchr call per line: most lines are a few
// dozen bytes, too short for a memchr call to pay its way. The SSE2
// version serves every x86-64; the AVX2 one, taken where the processor has
// it, makes the mask with half the compares, and judges a line that begins
// with a blank or a sign by the full scan alone. CONTRIBUTING.md's
// performance section gives what each piece measured.
//
// Both run a lean main loop while at least LEAN_ROOM bytes remain: every
// line start in a 64-byte step then has eight readable bytes after it, so
// no line is checked against end, its first two bytes index the filter as
// one load, its third is tested against the filter's entry, and a line's
// number is read with one load. The last steps visit each line as the
// portable version does.
#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "linesearch_versions.h"

namespace aimtrim {

namespace {

/// The bytes that must remain from a step's start for the lean loop: the
/// step's 64, and 8 after its last line start, which may be byte 64.
constexpr std::ptrdiff_t LEAN_ROOM = 72;

/// The bound of the lean loop's steps over the bytes [from, end): a step
/// that starts below it has at least LEAN_ROOM bytes left. A step's start
/// is compared with it, not the bytes left: one instruction less a step.
inline const char* leanend(const char* from, const char* end) {
    return end - std::min(LEAN_ROOM - 1, end - from);
}

/// The filter's index for the line at line, which has two readable bytes:
/// on x86-64, little-endian, the first two bytes read as one 16-bit value.
inline std::size_t filterindex(const char* line) {
    static_assert(pairindex(1, 2) == 0x0201);
    std::uint16_t pair = 0;
    std::memcpy(&pair, line, sizeof pair);
    return pair;
}

/// Whether the line at line, with three readable bytes, whose first two
/// bytes' entry at index is nonzero, passes the filter on its third byte.
/// The entry is read again: kept from the test of its first two bytes, it
/// took an instruction more for every line that test passes over
/// (CONTRIBUTING.md's performance section). The empty asm hides from the
/// compiler that the index is the same.
inline bool passesthird(std::size_t index, const char* line, const wantedscans& wanted) {
    asm("" : "+r"(index));
    return wantedscans::passesthird(wanted.prefixes[index], line[2]);
}

/// The line start that the lowest bit of a nonzero newline mask shows, the
/// mask being of the bytes from after - 1. The count is written out: the
/// compiler's, an int, cost an add and a sign extension a line. A processor
/// without tzcnt runs it as bsf, which gives the same for a nonzero mask.
inline const char* linestart(const char* after, std::uint64_t mask) {
    std::uint64_t index = 0;
    asm("tzcnt %1, %0" : "=r"(index) : "r"(mask));
    return after + index;
}

/// Visits each line start that a newline mask of the 64 bytes at p shows;
/// returns the first that may be wanted, or nullptr. Each line is checked
/// against end: this is for the last steps.
inline const char* visitmask(std::uint64_t mask, const char* p, const char* end,
                             const wantedscans& wanted) {
    while (mask != 0) {
        const char* line = p + std::countr_zero(mask) + 1;
        if (maybewanted(line, end, wanted)) return line;
        mask &= mask - 1;
    }
    return nullptr;
}

inline std::uint64_t newlines16(const char* p) {
    const __m128i newline = _mm_set1_epi8('\n');
    std::uint64_t mask = 0;
    for (std::ptrdiff_t part = 0; part < 4; ++part) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
        const auto bits =
            static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, newline)));
        mask |= std::uint64_t{bits} << (16 * part);
    }
    return mask;
}

__attribute__((target("avx2"))) inline std::uint64_t newlines32(const char* p) {
    const __m256i newline = _mm256_set1_epi8('\n');
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const auto lowbits =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, newline)));
    const auto highbits =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, newline)));
    return lowbits | std::uint64_t{highbits} << 32;
}

/// The judgement of passedmaybewanted for a line that begins with neither a
/// digit nor a newline, whose number the one-load scan never reads: the
/// full scan alone, which gives the same.
inline bool blankorsignmaybewanted(const char* line, const char* end, const wantedscans& wanted) {
    numberscan scan;
    scannumber<fieldkind::record>(scan, line, end);
    return !isdecided(scan) || wanted.has(scan);
}

}  // namespace

const char* searchsse2(const char* from, const char* end, const wantedscans& wanted) {
    const char* p = from;
    const char* const last = leanend(from, end);
    for (; p < last; p += 64) {
        for (std::uint64_t mask = newlines16(p); mask != 0; mask &= mask - 1) {
            const char* line = linestart(p + 1, mask);
            const std::size_t index = filterindex(line);
            if (wanted.prefixes[index] != 0 && passesthird(index, line, wanted) &&
                passedmaybewanted(line, end, wanted))
                return line;
        }
    }
    for (; end - p >= 64; p += 64) {
        if (const char* line = visitmask(newlines16(p), p, end, wanted)) return line;
    }
    return searchportable(p, end, wanted);
}

// Aligned to 64 bytes, and its loops too (CMakeLists.txt), so that where its
// loops fall does not change with the code around it: some placements ran
// lines of blanks markedly slower (CONTRIBUTING.md's performance section).
__attribute__((target("avx2"), aligned(64))) const char* searchavx2(const char* from,
                                                                    const char* end,
                                                                    const wantedscans& wanted) {
    const char* p = from;
    const char* const last = leanend(from, end);
    for (; p < last; p += 64) {
        for (std::uint64_t mask = newlines32(p); mask != 0; mask &= mask - 1) {
            const char* line = linestart(p + 1, mask);
            const std::size_t index = filterindex(line);
            if (wanted.prefixes[index] == 0) continue;
            if (isscandigit(*line)) {
                // Only a line that begins with a digit has a third byte that
                // the entry tells anything of.
                if (passesthird(index, line, wanted) && passedmaybewanted(line, end, wanted))
                    return line;
            } else if (blankorsignmaybewanted(line, end, wanted)) {
                // A blank or a sign: the number may begin anywhere, and the
                // one-load scan never reads it.
                return line;
            }
        }
    }
    for (; end - p >= 64; p += 64) {
        if (const char* line = visitmask(newlines32(p), p, end, wanted)) return line;
    }
    return searchportable(p, end, wanted);
}

}  // namespace aimtrim
