#include "linesearch.h"

#include <cstddef>
#include <cstring>

#include "linesearch_versions.h"

// The build (CMakeLists.txt) gives this file AIMTRIM_X86_64, 1 where it
// adds linesearch_x86.cpp with the SIMD versions, and
// AIMTRIM_WIDEST_LINESEARCH, the widest version it allows: a build may
// hold the search to a narrower version, to measure or test that one
// alone, and no wider version is then taken or offered, nor linked.
#if !defined(AIMTRIM_X86_64) || !defined(AIMTRIM_WIDEST_LINESEARCH)
#error CMakeLists.txt defines AIMTRIM_X86_64 and AIMTRIM_WIDEST_LINESEARCH for this file
#endif

namespace aimtrim {

namespace {

constexpr linesearch WIDEST = linesearch::AIMTRIM_WIDEST_LINESEARCH;

}  // namespace

const char* searchportable(const char* from, const char* end, const wantedscans& wanted) {
    while (const void* found = std::memchr(from, '\n', static_cast<std::size_t>(end - from))) {
        const char* line = static_cast<const char*>(found) + 1;
        if (maybewanted(line, end, wanted)) return line;
        from = line;
    }
    return nullptr;
}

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
    // A held-back build names no wider version, so it links without them.
    if constexpr (WIDEST >= linesearch::avx2) {
        if (search == linesearch::avx2) return searchavx2;
    }
    if constexpr (WIDEST >= linesearch::sse2) {
        if (search == linesearch::sse2) return searchsse2;
    }
#endif
    (void)search;
    return searchportable;
}

}  // namespace aimtrim
