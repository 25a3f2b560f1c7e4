#include "report.h"

#include <unistd.h>

#include <cstdio>

namespace aimtrim {

namespace {

bool hasdrift(const runstate& state) { return state.before.count > 0 && state.after.count > 0; }

/// A pair formed for printing only: in double from the float operands, and
/// not rounded to float.
struct printedpair {
    double first;
    double second;
};

printedpair sum(pointpair a, pointpair b) {
    return {static_cast<double>(a.first) + static_cast<double>(b.first),
            static_cast<double>(a.second) + static_cast<double>(b.second)};
}

printedpair difference(pointpair a, pointpair b) {
    return {static_cast<double>(a.first) - static_cast<double>(b.first),
            static_cast<double>(a.second) - static_cast<double>(b.second)};
}

/// The values that are printed but never stored, each formed once for the
/// report and the result line.
struct printedvalues {
    printedpair allpointing;  ///< 'all' suggested pointing
    printedpair bapointing;   ///< 'before&after' suggested pointing
    printedpair drift;        ///< after minus before; printed only with hasdrift
};

printedvalues printed(const runstate& state) {
    return {sum(state.targetmodel, state.allres), sum(state.targetmodel, state.bares),
            difference(state.aftermed, state.beforemed)};
}

/// The length after snprintf returned n for text appended at out[used],
/// clamped to size. The callers pass their formats to snprintf directly, so
/// that the compiler checks each against its arguments.
std::size_t appended(std::size_t size, std::size_t used, int n) {
    if (n < 0) return used;
    const std::size_t total = used + static_cast<std::size_t>(n);
    return total < size ? total : size - 1;
}

}  // namespace

std::size_t formatresultline(const runstate& state, char* out, std::size_t size) {
    const printedvalues v = printed(state);
    std::size_t used = appended(size, 0,
                                std::snprintf(out, size, "%d  %.1f %.1f  %.1f %.1f", state.target,
                                              v.allpointing.first, v.allpointing.second,
                                              v.bapointing.first, v.bapointing.second));
    if (hasdrift(state)) {
        used = appended(size, used,
                        std::snprintf(out + used, size - used, "  %4.1f %4.1f", v.drift.first,
                                      v.drift.second));
    }
    return appended(size, used, std::snprintf(out + used, size - used, "\n"));
}

void writereport(const runstate& state) {
    const pointpair& model = state.targetmodel;
    const printedvalues v = printed(state);
    printmessage("static pointing model:  (%.1f, %.1f)\n", static_cast<double>(model.first),
                 static_cast<double>(model.second));
    printmessage("'all' method:  dynamic residual = (%.1f, %.1f)\n",
                 static_cast<double>(state.allres.first), static_cast<double>(state.allres.second));
    printmessage("               suggested pointing = (%.1f, %.1f)\n", v.allpointing.first,
                 v.allpointing.second);
    printmessage("'before&after' method:  dynamic residual = (%.1f, %.1f)\n",
                 static_cast<double>(state.bares.first), static_cast<double>(state.bares.second));
    printmessage("                        suggested pointing = (%.1f, %.1f)\n", v.bapointing.first,
                 v.bapointing.second);
    if (hasdrift(state))
        printmessage("pointing drift:  (%.1f, %.1f)\n", v.drift.first, v.drift.second);

    char line[RESULT_LINE_SIZE];
    const std::size_t length = formatresultline(state, line, sizeof line);
    if (!writeall(STDOUT_FILENO, line, length)) printabort("Couldn't write result line");
}

}  // namespace aimtrim
