// Writes a model file and a calibration reference file in the form of those
// in examples/, one line per scan, for the benchmark.
//
//   aimtrim_genfiles MODELPATH CALPATH LINES [CYCLE]
//
// Scan numbers count up from 0. With CYCLE, they instead run through CYCLE
// consecutive numbers from 499990 over and over, so that every line names
// one of the benchmark's reference scans (the worst case).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace {

/// A small fast generator; the values only have to look plausible.
struct rng {
    std::uint64_t state;
    std::uint64_t below(std::uint64_t n) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return (state >> 11) % n;
    }
};

/// Appends a decimal with the given number of decimals, from an integer
/// count of its smallest unit (formatting doubles would make the generator
/// the slowest part of the benchmark).
void fixed(std::string& out, std::int64_t units, int decimals) {
    if (units < 0) {
        out += '-';
        units = -units;
    }
    std::int64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    out += std::to_string(units / scale);
    out += '.';
    const std::string frac = std::to_string(units % scale);
    out.append(static_cast<std::size_t>(decimals) - frac.size(), '0');
    out += frac;
}

/// Appends each value after a blank.
void fixedfields(std::string& out, std::initializer_list<std::int64_t> values, int decimals) {
    for (const std::int64_t v : values) {
        out += ' ';
        fixed(out, v, decimals);
    }
}

/// A value between lo and hi (in smallest units) drawn from r.
std::int64_t draw(rng& r, std::int64_t lo, std::int64_t hi) {
    return lo + static_cast<std::int64_t>(r.below(static_cast<std::uint64_t>(hi - lo)));
}

const char* const SOURCES[] = {"W3OH", "ORIONA", "SGRB2", "W51E", "CYGX", "NGC7538"};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: aimtrim_genfiles MODELPATH CALPATH LINES [CYCLE]\n", stderr);
        return 1;
    }
    const long lines = std::atol(argv[3]);
    const long cycle = argc > 4 ? std::atol(argv[4]) : 0;
    std::FILE* model = std::fopen(argv[1], "w");
    std::FILE* cal = std::fopen(argv[2], "w");
    if (model == nullptr || cal == nullptr) {
        std::perror("aimtrim_genfiles");
        return 1;
    }
    rng r{0x9E3779B97F4A7C15ULL};
    std::string m;
    std::string c;
    for (long i = 0; i < lines; ++i) {
        const std::string scan = std::to_string(cycle > 0 ? 499990 + i % cycle : i);
        const std::int64_t ut = (i % 9600) * 25;  // hours, four decimals
        const std::int64_t az = draw(r, 0, 3600000);
        const std::int64_t el = draw(r, 150000, 850000);
        m += scan;
        m += " 2026 352 3";
        fixedfields(m, {ut}, 4);
        m += ' ';
        m += SOURCES[i % 6];
        fixedfields(m, {az, el, draw(r, 0, 3600000), draw(r, -300000, 600000), draw(r, 0, 240000)},
                    4);
        fixedfields(m, {draw(r, 1000, 3000)}, 3);
        m += " TRACK";
        fixedfields(m, {draw(r, 1100, 1300), draw(r, -500, -300)}, 2);
        m += '\n';

        c += scan;
        c += " 2026 352 3";
        fixedfields(c, {ut + 200, az, el}, 4);
        fixedfields(c, {draw(r, 50, 300)}, 3);
        fixedfields(c, {draw(r, 1200, 1500), draw(r, -600, -400)}, 2);
        c += '\n';

        if (m.size() > (1 << 20) || i + 1 == lines) {
            std::fwrite(m.data(), 1, m.size(), model);
            std::fwrite(c.data(), 1, c.size(), cal);
            m.clear();
            c.clear();
        }
    }
    const bool failed = std::fclose(model) != 0 || std::fclose(cal) != 0;
    if (failed) std::perror("aimtrim_genfiles");
    return failed ? 1 : 0;
}
