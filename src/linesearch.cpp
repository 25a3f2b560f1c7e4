#include "linesearch.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define AIMTRIM_X86_64 1
#endif

namespace aimtrim {

namespace {

// A build may hold the search to a narrower version, to measure or test
// that one alone: no wider version is then taken or offered.
#ifndef AIMTRIM_WIDEST_LINESEARCH
#define AIMTRIM_WIDEST_LINESEARCH avx2
#endif
constexpr linesearch WIDEST = linesearch::AIMTRIM_WIDEST_LINESEARCH;

}  // namespace

wantedscans::wantedscans() {
    // A blank, a sign or a leading zero may stand before any number, so a
    // line that begins so is always left to the full scan.
    for (unsigned first = 0; first < 256; ++first) {
        const auto lead = static_cast<char>(first);
        if (!isscanspace(lead) && lead != '+' && lead != '-' && lead != '0') continue;
        for (unsigned second = 0; second < 256; ++second) prefixes[pairindex(first, second)] = 1;
    }
}

void wantedscans::add(std::int32_t scan) {
    scans[static_cast<std::size_t>(scan)] = true;
    const auto digit = [](std::int32_t d) { return static_cast<unsigned>('0' + d); };
    if (scan < 10) {
        // The number's one digit, then anything that ends it.
        for (unsigned second = 0; second < 256; ++second) {
            if (!isscandigit(static_cast<char>(second)))
                prefixes[pairindex(digit(scan), second)] = 1;
        }
        return;
    }
    while (scan >= 100) scan /= 10;
    prefixes[pairindex(digit(scan / 10), digit(scan % 10))] = 1;
}

namespace {

/// Whether the line at line may be for a wanted scan, judged with as little
/// work as possible: first the two-byte filter, which passes over nearly
/// every line of a file read for a few nearby scans, then the scan of the
/// line's number. A line whose number runs to end is left to the caller,
/// which sees the rest of it.
inline bool maybewanted(const char* line, const char* end, const wantedscans& wanted) {
    if (end - line < 2) return true;
    if (!wanted.maystart(line)) return false;
    return judgefield(line, end, end, [&wanted](const numberscan& scan) {
        return !isdecided(scan) || wanted.has(scan);
    });
}

const char* searchportable(const char* from, const char* end, const wantedscans& wanted) {
    while (const void* found = std::memchr(from, '\n', static_cast<std::size_t>(end - from))) {
        const char* line = static_cast<const char*>(found) + 1;
        if (maybewanted(line, end, wanted)) return line;
        from = line;
    }
    return nullptr;
}

#if AIMTRIM_X86_64

// The SIMD versions below take the newlines of 64 bytes at once as a bit
// mask and visit each line start by counting trailing zeros, instead of a
// memchr call per line: most lines are a few dozen bytes, too short for a
// memchr call to pay its way. Each wider version is faster than the one
// before it on the benchmark's files; the README's performance section
// gives the figures.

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

#endif

}  // namespace

bool cansearch(linesearch search) {
    if (search > WIDEST) return false;
#if AIMTRIM_X86_64
    return search != linesearch::avx2 || __builtin_cpu_supports("avx2");
#else
    return search == linesearch::portable;
#endif
}

linesearch bestlinesearch() {
    for (auto search = LINESEARCHES.rbegin(); search != LINESEARCHES.rend(); ++search) {
        if (cansearch(*search)) return *search;
    }
    return linesearch::portable;
}

const char* linesearchname(linesearch search) {
    switch (search) {
        case linesearch::portable:
            return "portable";
        case linesearch::sse2:
            return "sse2";
        case linesearch::avx2:
            return "avx2";
    }
    return "portable";
}

searchfunction searchfor(linesearch search) {
#if AIMTRIM_X86_64
    if (search == linesearch::avx2) return searchavx2;
    if (search == linesearch::sse2) return searchsse2;
#else
    (void)search;
#endif
    return searchportable;
}

}  // namespace aimtrim
