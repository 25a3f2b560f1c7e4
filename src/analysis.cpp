#include "analysis.h"

#include <cmath>
#include <utility>

namespace aimtrim {

namespace {

/// One component column of a residual set: the first or the second
/// component of each entry.
struct column {
    pointpair* res;
    float pointpair::*component;
    float& operator[](int i) const { return res[i].*component; }
};

/// Exchange sort, ascending, in place.
void sortascending(column values, int count) {
    for (int i = 0; i < count - 1; ++i) {
        for (int j = i + 1; j < count; ++j) {
            if (values[i] > values[j]) std::swap(values[i], values[j]);
        }
    }
}

/// A mean formed in double from float operands, rounded once.
float mean(float a, float b) {
    return static_cast<float>((static_cast<double>(a) + static_cast<double>(b)) / 2.0);
}

/// Median of a sorted column of count >= 1 values, rounded once to float.
float medianof(column values, int count) {
    return mean(values[count / 2], values[(count - 1) / 2]);
}

void append(residset& set, pointpair residual) {
    set.res[set.count] = residual;
    ++set.count;
}

column firsts(residset& set) { return {set.res, &pointpair::first}; }
column seconds(residset& set) { return {set.res, &pointpair::second}; }

/// The set's two medians, or (0, 0) for an empty set.
pointpair medianpair(residset& set) {
    if (set.count == 0) return {0.0F, 0.0F};
    return {medianof(firsts(set), set.count), medianof(seconds(set), set.count)};
}

/// A difference formed in double from float operands and rounded once, to
/// float, as a residual is held. (report.cpp's difference is not rounded.)
float roundeddifference(float minuend, float subtrahend) {
    return static_cast<float>(static_cast<double>(minuend) - static_cast<double>(subtrahend));
}

}  // namespace

bool ismissing(pointpair pair) {
    // A non-finite value would poison the medians (a NaN shifts them, and
    // inf - inf makes one), so it counts as missing like NO_INFO.
    return static_cast<double>(pair.first) > NO_INFO_LIMIT || !std::isfinite(pair.first) ||
           !std::isfinite(pair.second);
}

void checktarget(const runstate& state) {
    if (ismissing(state.targetmodel)) printabort("No target model info.");
}

void collectresiduals(runstate& state) {
    const reftable& refs = state.reftable;
    for (int i = 0; i < refs.nref; ++i) {
        const pointpair model = {refs.refmodelfirst[i], refs.refmodelsecond[i]};
        const pointpair cal = {refs.refcalfirst[i], refs.refcalsecond[i]};
        if (ismissing(model)) {
            printmessage("WARNING:  No reference model info. for scan %d\n", refs.refscan[i]);
            continue;
        }
        if (ismissing(cal)) {
            printmessage("WARNING:  No reference cal. info. for scan %d\n", refs.refscan[i]);
            continue;
        }
        // Finite values can still differ by more than a float holds; an
        // infinite residual would make the medians inf or NaN.
        const pointpair residual = {roundeddifference(cal.first, model.first),
                                    roundeddifference(cal.second, model.second)};
        if (!std::isfinite(residual.first) || !std::isfinite(residual.second)) {
            printmessage("WARNING:  Residual out of range for scan %d\n", refs.refscan[i]);
            continue;
        }
        append(state.all, residual);
        if (refs.refscan[i] < state.target) append(state.before, residual);
        if (refs.refscan[i] > state.target) append(state.after, residual);
    }
}

void takemedians(runstate& state) {
    for (residset* set : {&state.all, &state.before, &state.after}) {
        sortascending(firsts(*set), set->count);
        sortascending(seconds(*set), set->count);
    }
    if (state.all.count == 0) printmessage("WARNING:  No reference cal. information at all\n");
    state.allres = medianpair(state.all);
    state.beforemed = medianpair(state.before);
    state.aftermed = medianpair(state.after);
}

void combinebeforeafter(runstate& state) {
    if (state.before.count > 0 && state.after.count > 0) {
        state.bares = {mean(state.beforemed.first, state.aftermed.first),
                       mean(state.beforemed.second, state.aftermed.second)};
    } else if (state.before.count > 0) {
        state.bares = state.beforemed;
    } else if (state.after.count > 0) {
        state.bares = state.aftermed;
    } else {
        state.bares = {0.0F, 0.0F};
    }
}

}  // namespace aimtrim
