#include "report.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace aimtrim {

namespace {

/// Printed-only values are formed in double and not rounded to float.
double plus(float a, float b) { return static_cast<double>(a) + static_cast<double>(b); }
double minus(float a, float b) { return static_cast<double>(a) - static_cast<double>(b); }

bool hasdrift(const runstate& state) { return state.before.count > 0 && state.after.count > 0; }

/// The length after snprintf returned n for text appended at out[used],
/// clamped to size. The callers pass their formats to snprintf directly, so
/// that the compiler checks each against its arguments.
std::size_t appended(std::size_t size, std::size_t used, int n) {
    if (n < 0) return used;
    const std::size_t total = used + static_cast<std::size_t>(n);
    return total < size ? total : size - 1;
}

/// Writes all of text to a descriptor; false if any of it could not be written.
bool writeall(int fd, const char* text, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, text, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text += n;
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

std::size_t formatresultline(const runstate& state, char* out, std::size_t size) {
    const pointpair& model = state.targetmodel;
    std::size_t used = appended(size, 0,
                                std::snprintf(out, size, "%d  %.1f %.1f  %.1f %.1f", state.target,
                                              plus(model.first, state.allres.first),
                                              plus(model.second, state.allres.second),
                                              plus(model.first, state.bares.first),
                                              plus(model.second, state.bares.second)));
    if (hasdrift(state)) {
        used = appended(size, used,
                        std::snprintf(out + used, size - used, "  %4.1f %4.1f",
                                      minus(state.aftermed.first, state.beforemed.first),
                                      minus(state.aftermed.second, state.beforemed.second)));
    }
    return appended(size, used, std::snprintf(out + used, size - used, "\n"));
}

void writereport(const runstate& state) {
    const pointpair& model = state.targetmodel;
    std::fprintf(stderr, "static pointing model:  (%.1f, %.1f)\n", static_cast<double>(model.first),
                 static_cast<double>(model.second));
    std::fprintf(stderr, "'all' method:  dynamic residual = (%.1f, %.1f)\n",
                 static_cast<double>(state.allres.first), static_cast<double>(state.allres.second));
    std::fprintf(stderr, "               suggested pointing = (%.1f, %.1f)\n",
                 plus(model.first, state.allres.first), plus(model.second, state.allres.second));
    std::fprintf(stderr, "'before&after' method:  dynamic residual = (%.1f, %.1f)\n",
                 static_cast<double>(state.bares.first), static_cast<double>(state.bares.second));
    std::fprintf(stderr, "                        suggested pointing = (%.1f, %.1f)\n",
                 plus(model.first, state.bares.first), plus(model.second, state.bares.second));
    if (hasdrift(state)) {
        std::fprintf(stderr, "pointing drift:  (%.1f, %.1f)\n",
                     minus(state.aftermed.first, state.beforemed.first),
                     minus(state.aftermed.second, state.beforemed.second));
    }

    char line[RESULT_LINE_SIZE];
    const std::size_t length = formatresultline(state, line, sizeof line);
    if (!writeall(STDOUT_FILENO, line, length)) printabort("Couldn't write result line");
}

}  // namespace aimtrim
