// The x86-64 versions of the line search. They take the newlines of 64
// bytes at once as a bit mask and visit each line start by counting
// trailing zeros, instead of a memchr call per line: most lines are a few
// dozen bytes, too short for a memchr call to pay its way. The SSE2
// version serves every x86-64; the AVX2 one, taken where the processor has
// it, makes the mask with half the compares. CONTRIBUTING.md's performance
// section gives what each measured against the other and against memchr.
#include <immintrin.h>

#include <bit>
#include <cstddef>
#include <cstdint>

#include "linesearch_versions.h"

namespace aimtrim {

namespace {

/// Visits each line start that a newline mask of the 64 bytes at p shows;
/// returns the first that may be wanted, or nullptr.
inline const char* visitmask(std::uint64_t mask, const char* p, const char* end,
                             const wantedscans& wanted) {
    while (mask != 0) {
        const char* line = p + std::countr_zero(mask) + 1;
        if (maybewanted(line, end, wanted)) return line;
        mask &= mask - 1;
    }
    return nullptr;
}

}  // namespace

const char* searchsse2(const char* from, const char* end, const wantedscans& wanted) {
    const __m128i newline = _mm_set1_epi8('\n');
    const char* p = from;
    for (; end - p >= 64; p += 64) {
        std::uint64_t mask = 0;
        for (std::ptrdiff_t part = 0; part < 4; ++part) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
            const auto bits =
                static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, newline)));
            mask |= std::uint64_t{bits} << (16 * part);
        }
        if (const char* line = visitmask(mask, p, end, wanted)) return line;
    }
    return searchportable(p, end, wanted);
}

__attribute__((target("avx2"))) const char* searchavx2(const char* from, const char* end,
                                                       const wantedscans& wanted) {
    const __m256i newline = _mm256_set1_epi8('\n');
    const char* p = from;
    for (; end - p >= 64; p += 64) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
        const auto lowbits =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, newline)));
        const auto highbits =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, newline)));
        const std::uint64_t mask = lowbits | std::uint64_t{highbits} << 32;
        if (const char* line = visitmask(mask, p, end, wanted)) return line;
    }
    return searchportable(p, end, wanted);
}

}  // namespace aimtrim
