// What the benchmarks share about their rounds: each round runs every
// command once, in an order that turns by one place from round to round, and
// every figure is a median over the rounds.
#ifndef AIMTRIM_BENCH_ROUNDS_H
#define AIMTRIM_BENCH_ROUNDS_H

#include <algorithm>
#include <cstddef>
#include <vector>

namespace aimtrimbench {

/// The median of values: the middle one, or the mean of the two middle ones.
inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

/// The index of the command run k-th in round round, of count commands: the
/// table's order turned by round places, so that each command in turn runs
/// first, right after the previous round's work, and no command always
/// does. Commands next to each other in the table stay so but in the round
/// where the turn falls between them.
inline std::size_t turned(std::size_t round, std::size_t k, std::size_t count) {
    return (round + k) % count;
}

}  // namespace aimtrimbench

#endif
