// Sets the tool against a plain reader that takes each line whole with
// getline and converts it with sscanf (aimtrim_getline), on long wanted
// lines and under three limits a user's run may meet, on the end-to-end
// tests' worked example (tests/fixtures.h), run as the tests run the tool
// (tests/runtool.h):
//
// 1. Memory: the smallest address-space limit (RLIMIT_AS, to within 8 KiB)
//    under which each prints what it prints without a limit, for a model
//    file whose target line is 8 MiB and 200 bytes long, for one whose
//    target line is 4 MiB long and holds a long number, which is converted
//    once the line is held, and for the same records on short lines.
// 2. Long wanted lines, in the files writelongshapes() writes: the least
//    peak resident memory, minor page faults and CPU time, user and system,
//    of three runs of each, their order turned every round, and the
//    smallest address space as above.
// 3. A slow input: a model file with an unwanted line of 256 KiB less a
//    byte, fed through a FIFO one byte per read (each byte once the reader
//    has taken the last); the CPU time of each, user and system, median of
//    the rounds, and the medians of the round-by-round ratios. The order of
//    the two turns every round.
// 4. Stack: of 60 runs under the tests' smallest stack (16 KiB, no
//    environment), how many print what they print without the limit, in
//    runs that report, one that warns and one that ends with an error.
//
//   aimtrim_limits AIMTRIM GETLINE DATADIR [ROUNDS]
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "fixtures.h"
#include "rounds.h"
#include "runtool.h"

namespace {

using aimtrimbench::median;
using aimtrimtest::KIB;
using aimtrimtest::runsetup;
using aimtrimtest::toolresult;

/// The runs of each program on each file of long lines, of which each
/// figure is the least.
constexpr int LEAST_OF = 3;

std::string writefile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) {
        std::fprintf(stderr, "aimtrim_limits: cannot write %s\n", path.c_str());
        std::exit(1);
    }
    return path;
}

/// A run of program in the tool's place, with none of the environment.
runsetup runof(const std::string& program) {
    runsetup setup;
    setup.program = program;
    setup.environmentonly = true;
    return setup;
}

bool sameoutput(const toolresult& a, const toolresult& b) {
    return a.out == b.out && a.err == b.err && a.status == b.status;
}

/// The smallest address-space limit, to within 8 KiB, under which program
/// prints with these arguments what it prints without one.
unsigned long smallestmemory(const std::string& program, const std::vector<std::string>& args) {
    const runsetup setup = runof(program);
    const toolresult normal = aimtrimtest::runtool(args, setup);
    return aimtrimtest::smallestaddressspace(args, setup, [&](const toolresult& r) {
        return sameoutput(r, normal);
    });
}

/// Writes to path the lines line(0) to line(count - 1), then tail, making
/// one line at a time: the files of long lines take a gigabyte and more.
std::string writelines(const std::string& path, int count,
                       const std::function<std::string(int)>& line, const std::string& tail) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < count; ++i) out << line(i);
    out << tail;
    if (!out) {
        std::fprintf(stderr, "aimtrim_limits: cannot write %s\n", path.c_str());
        std::exit(1);
    }
    return path;
}

/// A run of the worked example on files of long wanted lines, each line its
/// scan's record widened with blanks after the scan number or with zeros
/// before the first value.
struct longshape {
    const char* label;
    std::string model, cal;
};

/// Writes the files of long lines into dir, once for every run of the
/// benchmark, and says which run reads which.
std::vector<longshape> writelongshapes(const std::string& dir) {
    using aimtrimtest::widereference;
    using aimtrimtest::widetarget;
    constexpr std::size_t MIB = KIB * KIB;
    const std::string& refs = aimtrimtest::MODEL_REFS;
    const std::string& calrest = aimtrimtest::CAL_REST;
    const std::string cal = writefile(dir + "/long-cal", aimtrimtest::CAL);
    // Seeded, so that every run of the benchmark reads the same files.
    std::mt19937 lengths(36);  // NOLINT(cert-msc32-c,cert-msc51-cpp)
    const auto randomlength = [&] { return 256 * KIB + lengths() % (20 * MIB - 256 * KIB); };
    return {
        {"one wanted line of 16 MiB and 200 bytes in each file",
         writefile(dir + "/long-16mib", widetarget(16 * MIB + 200) + refs),
         writefile(dir + "/long-16mib-cal", widereference(16 * MIB + 200) + calrest)},
        {"40 pairs of wanted lines of 300 KiB and 20 MiB in turn",
         writelines(
             dir + "/long-pairs", 80,
             [&](int i) { return widetarget(i % 2 == 0 ? 300 * KIB : 20 * MIB); }, refs),
         cal},
        {"30 wanted lines of random lengths, 256 KiB to 20 MiB, in each file",
         writelines(
             dir + "/long-random", 30, [&](int) { return widetarget(randomlength()); }, refs),
         writelines(
             dir + "/long-random-cal", 30, [&](int) { return widereference(randomlength()); },
             calrest)},
        {"10 values of 4 MiB of digits, in turn with lines of 300 KiB",
         writelines(
             dir + "/long-digits", 20,
             [&](int i) {
                 return i % 2 == 0 ? aimtrimtest::longtarget(4 * MIB) : widetarget(300 * KIB);
             },
             refs),
         cal},
        {"one wanted line of 16 MiB that holds a long number",
         writefile(dir + "/long-number", aimtrimtest::longnumbermodel(16 * MIB)), cal},
    };
}

/// What a run takes: peak resident memory, minor page faults, and CPU
/// time, user and system.
struct resources {
    long peakkib = 0;
    long faults = 0;
    double cpu = 0;
};

/// A run of program with args, measured by /usr/bin/time, which writes to
/// timefile: the benchmark's own wait4 would count as the program's the
/// pages of the benchmark's copy that each child is until it starts the
/// program. A run that fails ends the benchmark.
resources timedrun(const std::string& program, const std::vector<std::string>& args,
                   const std::string& timefile) {
    std::vector<std::string> timed = {"-f", "%M %R %U %S", "-o", timefile, program};
    timed.insert(timed.end(), args.begin(), args.end());
    const toolresult r = aimtrimtest::runtool(timed, runof("/usr/bin/time"));
    std::ifstream in(timefile);
    resources used;
    double user = 0;
    double system = 0;
    in >> used.peakkib >> used.faults >> user >> system;
    if (r.status != 0 || !in) {
        std::fprintf(stderr, "aimtrim_limits: %s failed on %s, or /usr/bin/time is missing\n",
                     program.c_str(), args[0].c_str());
        std::exit(1);
    }
    used.cpu = user + system;
    return used;
}

/// A run of program with its model file a FIFO fed content one byte per
/// read; a run that fails ends the benchmark.
toolresult slowinputrun(const std::string& program, const std::string& fifo, const std::string& cal,
                        const std::string& content) {
    unlink(fifo.c_str());
    aimtrimtest::fifofeeder feeder(fifo, content, aimtrimtest::fifofeeder::pace::bytewise);
    toolresult r = aimtrimtest::runtool(aimtrimtest::workedargs(fifo, cal), runof(program));
    if (r.status != 0 || !feeder.delivered()) {
        std::fprintf(stderr, "aimtrim_limits: %s failed on the slow input\n", program.c_str());
        std::exit(1);
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: aimtrim_limits AIMTRIM GETLINE DATADIR [ROUNDS]\n", stderr);
        return 1;
    }
    const std::vector<std::string> programs = {argv[1], argv[2]};
    const std::string dir = argv[3];
    const int rounds = argc > 4 ? std::max(1, std::atoi(argv[4])) : 11;
    mkdir(dir.c_str(), 0755);

    const std::string cal = writefile(dir + "/limits-cal", aimtrimtest::CAL);
    const std::string shortmodel = writefile(dir + "/limits-short", aimtrimtest::MODEL);
    const std::string longmodel = writefile(dir + "/limits-long", aimtrimtest::eightmibmodel());
    const std::string numbermodel =
        writefile(dir + "/limits-number", aimtrimtest::longnumbermodel());

    std::printf(
        "address space needed (KiB), short lines / a target line of %zu bytes"
        " / one of %zu bytes that holds a long number:\n",
        aimtrimtest::EIGHT_MIB_LINE, aimtrimtest::FOUR_MIB_LINE);
    for (const std::string& p : programs) {
        std::printf("  %-40s %8lu / %8lu / %8lu\n", p.c_str(),
                    smallestmemory(p, aimtrimtest::workedargs(shortmodel, cal)) / KIB,
                    smallestmemory(p, aimtrimtest::workedargs(longmodel, cal)) / KIB,
                    smallestmemory(p, aimtrimtest::workedargs(numbermodel, cal)) / KIB);
    }

    std::printf(
        "long wanted lines, least of %d runs: peak resident memory (KiB), minor page faults,"
        " CPU s (user + system); smallest address space (KiB)\n",
        LEAST_OF);
    const std::string timefile = dir + "/long-time";
    for (const longshape& shape : writelongshapes(dir)) {
        const std::vector<std::string> args = aimtrimtest::workedargs(shape.model, shape.cal);
        std::vector<resources> least(2);
        for (int round = 0; round < LEAST_OF; ++round) {
            for (std::size_t k = 0; k < 2; ++k) {
                const std::size_t i = aimtrimbench::turned(static_cast<std::size_t>(round), k, 2);
                const resources r = timedrun(programs[i], args, timefile);
                resources& l = least[i];
                l.peakkib = round == 0 ? r.peakkib : std::min(l.peakkib, r.peakkib);
                l.faults = round == 0 ? r.faults : std::min(l.faults, r.faults);
                l.cpu = round == 0 ? r.cpu : std::min(l.cpu, r.cpu);
            }
        }
        std::printf("  %s:\n", shape.label);
        for (std::size_t i = 0; i < 2; ++i) {
            std::printf("    %-38s %8ld %8ld %6.2f %8lu\n", programs[i].c_str(), least[i].peakkib,
                        least[i].faults, least[i].cpu, smallestmemory(programs[i], args) / KIB);
        }
    }
    unlink(timefile.c_str());

    const std::string slow = aimtrimtest::TARGET_LINE + "99 " + std::string(256 * KIB - 5, 'x') +
                             "\n" + aimtrimtest::MODEL_REFS;
    const std::string fifo = dir + "/limits-fifo";
    std::vector<std::vector<double>> user(2);
    std::vector<std::vector<double>> system(2);
    std::vector<double> userratios;
    std::vector<double> cpuratios;
    for (int round = 0; round < rounds; ++round) {
        double cpu[2] = {};
        for (std::size_t k = 0; k < 2; ++k) {
            const std::size_t i = aimtrimbench::turned(static_cast<std::size_t>(round), k, 2);
            const toolresult r = slowinputrun(programs[i], fifo, cal, slow);
            user[i].push_back(r.usercpu);
            system[i].push_back(r.systemcpu);
            cpu[i] = r.usercpu + r.systemcpu;
        }
        userratios.push_back(user[0].back() / user[1].back());
        cpuratios.push_back(cpu[0] / cpu[1]);
    }
    unlink(fifo.c_str());
    std::printf("a line of %lu bytes, one byte per read, %d rounds: median CPU s, user + system\n",
                256 * KIB - 1, rounds);
    for (std::size_t i = 0; i < 2; ++i) {
        std::printf("  %-40s %.3f + %.3f\n", programs[i].c_str(), median(user[i]),
                    median(system[i]));
    }
    // User time is where a search that goes back shows: the system time
    // of both is mostly the wait for each byte, which a slower reader
    // spends less often, as its byte is there by the time it reads.
    std::printf("  the tool's / the reader's, round by round: user %.3f, user + system %.3f\n",
                median(userratios), median(cpuratios));

    // The getline reader neither warns nor knows the target is missing; it
    // is run on the same files, and held to its own output without a limit.
    std::printf("of 60 runs under a %lu KiB stack, those that print what they print without it:\n",
                aimtrimtest::smalleststack().limits.stackbytes / KIB);
    for (const aimtrimtest::runkind& kind : aimtrimtest::runkinds(shortmodel, cal)) {
        for (const std::string& p : programs) {
            const toolresult normal = aimtrimtest::runtool(kind.args, runof(p));
            runsetup limited = aimtrimtest::smalleststack();
            limited.program = p;
            int same = 0;
            for (int i = 0; i < 60; ++i)
                same += sameoutput(aimtrimtest::runtool(kind.args, limited), normal) ? 1 : 0;
            std::printf("  %-36s %-40s %2d\n", kind.label, p.c_str(), same);
        }
    }
    return 0;
}
