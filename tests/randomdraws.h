// Random draws for the seeded tests, which make their inputs from a fixed
// seed so that every run tries the same inputs and a failure can be
// replayed: a number in a range, an index, a chance, one of a few choices.
#ifndef AIMTRIM_TESTS_RANDOMDRAWS_H
#define AIMTRIM_TESTS_RANDOMDRAWS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string_view>

namespace aimtrimtest {

/// The seed of every seeded test, and of the fixed garbage bytes.
inline constexpr std::uint32_t SEED = 20261218;

/// Draws from a seed; a generator of inputs inherits it.
class randomdraws {
public:
    explicit randomdraws(std::uint32_t seed) : rng_(seed) {}

    /// A number from low to high, both included.
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
    /// An index below size, which is not 0.
    std::size_t pickindex(std::size_t size) {
        return std::uniform_int_distribution<std::size_t>(0, size - 1)(rng_);
    }
    /// True once in oneout draws; never if oneout is 0 or less.
    bool chance(int oneout) {
        return oneout > 0 && pickindex(static_cast<std::size_t>(oneout)) == 0;
    }
    /// One of chars, which is not empty.
    char anyof(std::string_view chars) { return chars[pickindex(chars.size())]; }
    /// One of choices.
    template <typename T, std::size_t N>
    T anyof(const std::array<T, N>& choices) {
        return choices[pickindex(N)];
    }

private:
    std::mt19937 rng_;
};

}  // namespace aimtrimtest

#endif
