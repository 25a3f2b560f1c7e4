// Times aimtrim against `wc -l` and a straightforward fgets-and-sscanf
// reader on generated files. Every round runs each command of the table
// below once, so that the machine's noise falls on all of them alike, in
// the table's order turned by one place each round, so that no command is
// always the first, run right after the previous round's other work. Each
// ratio is taken from the two runs of one round, and the median of those
// round-by-round ratios is reported, with the median wall, user and system
// times of each command and aimtrim's peak resident memory. It also says
// what machine it ran on and which line search the tool takes there, and
// prints each round's ratios on standard error as it goes. Each command
// runs as the tests run the tool (tests/runtool.h), with what it writes
// captured.
//
// Besides the generated scan files, it reads model files that hold 64 MiB
// of one odd kind of line (empty lines, blank-only lines and the like)
// before the examples' model file, with the examples' calibration file:
// the tool must pass over such lines no slower than the plain reader, and
// print what it prints for the examples alone.
//
//   aimtrim_bench [--sse2 AIMTRIM_SSE2] [--before AIMTRIM_BEFORE]
//                 AIMTRIM BASELINE GENFILES DATADIR ROUNDS
//
// AIMTRIM_SSE2 is a copy of the tool whose line search goes no further
// than SSE2, so that both x86-64 paths are measured on one machine.
// AIMTRIM_BEFORE is a build of the tool from before a change: it runs each
// workload the tool runs, in the same rounds, and the tool's time is set
// against it, so that a change is measured as one ratio for each workload.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "aimtrim.h"
#include "fixtures.h"  // exampleargs
#include "linesearch.h"
#include "rounds.h"
#include "runtool.h"
#include "wantedscans.h"

namespace {

constexpr long LINES = 3000000;

/// What one run of a command cost, in seconds and KiB.
struct sample {
    double wall;
    double user;
    double system;
    long maxrsskib;
};

/// Runs a command as the tests run the tool (tests/runtool.h), with what it
/// writes captured; a command that fails ends the benchmark.
aimtrimtest::toolresult run(const std::vector<std::string>& command) {
    aimtrimtest::runsetup setup;
    setup.program = command[0];
    aimtrimtest::toolresult r =
        aimtrimtest::runtool(std::vector<std::string>(command.begin() + 1, command.end()), setup);
    if (r.status != 0) {
        std::fprintf(stderr, "aimtrim_bench: %s failed\n", command[0].c_str());
        std::exit(1);
    }
    return r;
}

/// Runs a command and measures it.
sample measure(const std::vector<std::string>& command) {
    const aimtrimtest::toolresult r = run(command);
    return {r.wall, r.usercpu, r.systemcpu, r.maxrsskib};
}

/// Generates a pair of files once; later runs of the benchmark reuse them.
void generate(const std::string& genfiles, const std::string& model, const std::string& cal,
              long lines, long cycle) {
    struct stat info {};
    if (stat(model.c_str(), &info) == 0 && stat(cal.c_str(), &info) == 0) return;
    std::fprintf(stderr, "generating %s and %s (%ld lines each)\n", model.c_str(), cal.c_str(),
                 lines);
    std::vector<std::string> command = {genfiles, model + ".tmp", cal + ".tmp",
                                        std::to_string(lines)};
    if (cycle > 0) command.push_back(std::to_string(cycle));
    run(command);
    std::rename((model + ".tmp").c_str(), model.c_str());
    std::rename((cal + ".tmp").c_str(), cal.c_str());
}

/// The bytes of a file; empty if it cannot be read.
std::string contents(const std::string& path) {
    std::string out;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return out;
    std::array<char, 65536> chunk{};
    std::size_t n = 0;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), f)) > 0) out.append(chunk.data(), n);
    std::fclose(f);
    return out;
}

/// Writes a model file of bytes of repeats of line, then tail, once; later
/// runs of the benchmark reuse it.
void generateodd(const std::string& path, const std::string& line, std::size_t bytes,
                 const std::string& tail) {
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) return;
    std::fprintf(stderr, "generating %s\n", path.c_str());
    std::string chunk;
    while (chunk.size() < (std::size_t{1} << 20)) chunk += line;
    const std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    bool ok = f != nullptr;
    for (std::size_t written = 0; ok && written < bytes; written += chunk.size())
        ok = std::fwrite(chunk.data(), 1, chunk.size(), f) == chunk.size();
    ok = ok && std::fwrite(tail.data(), 1, tail.size(), f) == tail.size();
    if (f != nullptr && std::fclose(f) != 0) ok = false;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::fprintf(stderr, "aimtrim_bench: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

/// A pair of files and the scans of one run: the target first, then the
/// references.
struct workload {
    std::string model;
    std::string cal;
    std::vector<std::string> scans;
};

/// The target and five references near scan 500000, as a run for one
/// scan usually has.
std::vector<std::string> typicalscans() {
    std::vector<std::string> out = {"500000"};
    for (long i = 0; i < 5; ++i) out.push_back(std::to_string(499990 + 3 * i));
    return out;
}

/// The target and the most references a run may have, spread evenly over
/// 0..999999: i * 10101 begins with the digits of i, so the references from
/// 101010 up begin with every pair of digits 10..99 and almost every line
/// of the files begins as a wanted scan does.
std::vector<std::string> spreadscans() {
    std::vector<std::string> out = {"500000"};
    for (long i = 0; i < aimtrim::MAX_REF_SCANS; ++i) out.push_back(std::to_string(i * 10101));
    return out;
}

/// The target and four other references among scans 499990..499994,
/// which the worst-case files name on every line.
std::vector<std::string> worstscans() {
    return {"499992", "499990", "499991", "499992", "499993", "499994"};
}

/// A kind of line that holds no record, as a careless export or a script
/// that pads its output writes them.
struct oddkind {
    std::string name;  ///< as the tables print it
    std::string file;  ///< the model file's name in the data directory
    std::string line;  ///< what the file repeats
};

constexpr std::size_t ODD_BYTES = std::size_t{64} << 20;

/// The kinds of odd line, before the shipped example whose target is target.
std::vector<oddkind> oddkinds(const std::string& target) {
    return {
        {"empty lines", "odd-empty.dat", "\n"},
        {"blank-only lines", "odd-blank.dat", "   \n"},
        {"mixed-blank lines", "odd-mixed.dat", " \t\r\v\f \n"},
        {"lone signs", "odd-signs.dat", "+\n-\n"},
        // Every line is for the target, so both convert each one.
        {"lines of the target's number", "odd-" + target + ".dat", target + "\n"},
    };
}

enum class program { tool, sse2tool, before, wc, baseline };

/// One command of the table, timed once in every round.
struct job {
    std::string name;
    program prog;
    const workload* work;
    std::vector<sample> samples;
};

/// Two jobs' wall times set against each other round by round, and what
/// the ratio should be: at most the limit, or at least it.
struct ratio {
    std::string name;
    std::string over;
    std::string under;
    double limit;  ///< 0: no target
    bool atmost;
};

const job* find(const std::vector<job>& jobs, const std::string& name) {
    for (const job& j : jobs)
        if (j.name == name) return &j;
    return nullptr;
}

double medianof(const job& j, double sample::*field) {
    std::vector<double> values;
    values.reserve(j.samples.size());
    for (const sample& s : j.samples) values.push_back(s.*field);
    return aimtrimbench::median(values);
}

/// The median of over's time divided by under's, round by round.
double roundratio(const job& over, const job& under) {
    std::vector<double> values;
    values.reserve(over.samples.size());
    for (std::size_t r = 0; r < over.samples.size() && r < under.samples.size(); ++r)
        values.push_back(over.samples[r].wall / under.samples[r].wall);
    return aimtrimbench::median(values);
}

double peakmib(const job& j) {
    long most = 0;
    for (const sample& s : j.samples) most = std::max(most, s.maxrsskib);
    return static_cast<double>(most) / 1024;
}

/// The programs the table's jobs run.
struct programs {
    std::string tool;
    std::string sse2tool;  ///< empty where no such copy is built
    std::string before;    ///< empty unless a build to compare with is given
    std::string baseline;
};

std::vector<std::string> commandline(const programs& progs, const job& j) {
    std::vector<std::string> out;
    switch (j.prog) {
        case program::tool:
            out = {progs.tool};
            break;
        case program::sse2tool:
            out = {progs.sse2tool};
            break;
        case program::before:
            out = {progs.before};
            break;
        case program::baseline:
            out = {progs.baseline};
            break;
        case program::wc:
            return {"wc", "-l", j.work->model, j.work->cal};
    }
    out.push_back(j.work->model);
    out.push_back(j.work->cal);
    out.insert(out.end(), j.work->scans.begin(), j.work->scans.end());
    return out;
}

/// The first line of /proc/cpuinfo that begins with key, after its colon;
/// empty where there is none (on some machines there is no model name).
std::string cpuinfo(const char* key) {
    std::FILE* f = std::fopen("/proc/cpuinfo", "r");
    if (f == nullptr) return "";
    std::string value;
    std::string line;
    std::array<char, 4096> chunk{};
    while (value.empty() && std::fgets(chunk.data(), chunk.size(), f) != nullptr) {
        line += chunk.data();
        if (line.back() != '\n') continue;
        line.pop_back();
        const std::size_t colon = line.find(':');
        if (line.rfind(key, 0) == 0 && colon != std::string::npos)
            value = line.substr(std::min(colon + 2, line.size()));
        line.clear();
    }
    std::fclose(f);
    return value;
}

bool hasflag(const std::string& flags, const char* flag) {
    std::istringstream words(flags);
    std::string word;
    while (words >> word)
        if (word == flag) return true;
    return false;
}

void describemachine(bool sse2built) {
    const std::string model = cpuinfo("model name");
    const std::string flags = cpuinfo("flags");
    std::printf("machine: %ld online CPUs, %s, %s\n", sysconf(_SC_NPROCESSORS_ONLN),
                model.empty() ? "model not in /proc/cpuinfo" : model.c_str(),
                hasflag(flags, "avx2") ? "avx2 in its flags" : "no avx2 in its flags");
    std::printf("line search: aimtrim takes %s%s\n",
                aimtrim::linesearchname(aimtrim::bestlinesearch()),
                sse2built ? ", aimtrim_sse2 at most sse2" : "");
}

/// The shares of the lines of a file, in percent, that the tool's filter on
/// the first bytes of a line cannot pass over when it wants these scans.
struct prefixshares {
    double two = 0;    ///< on the first two bytes: those that begin with the
                       ///< first two digits of a wanted scan (or a one-digit
                       ///< scan and a byte that is not a digit)
    double three = 0;  ///< of those, the ones whose third byte the filter passes
};

prefixshares prefixshare(const std::string& path, const std::vector<std::string>& scans) {
    const auto wanted = std::make_unique<aimtrim::wantedscans>();
    for (const std::string& s : scans) wanted->add(std::stoi(s));
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) return {};
    long lines = 0;
    long two = 0;
    long three = 0;
    bool atstart = true;
    // A line of one byte and its newline leaves the terminator as its third.
    std::array<char, 4096> chunk{};
    while (std::fgets(chunk.data(), chunk.size(), f) != nullptr) {
        if (atstart) {
            ++lines;
            const unsigned entry = wanted->filterentry(chunk.data());
            if (entry != 0) ++two;
            if (entry != 0 && aimtrim::wantedscans::passesthird(entry, chunk[2])) ++three;
        }
        atstart = std::strchr(chunk.data(), '\n') != nullptr;
    }
    std::fclose(f);
    if (lines == 0) return {};
    const auto percent = [lines](long n) {
        return 100.0 * static_cast<double>(n) / static_cast<double>(lines);
    };
    return {percent(two), percent(three)};
}

void printtimes(const std::vector<job>& jobs, int rounds) {
    std::printf(
        "\nmedian over %d rounds, %ld lines in each file unless said; odd lines: 64 MiB of\n"
        "  them, then the examples' model file, with the examples' calibration file\n",
        rounds, LINES);
    std::printf("  %-52s %9s %9s %9s\n", "", "wall", "user", "system");
    for (const job& j : jobs)
        std::printf("  %-52s %7.3f s %7.3f s %7.3f s\n", j.name.c_str(), medianof(j, &sample::wall),
                    medianof(j, &sample::user), medianof(j, &sample::system));
}

void printratios(const std::vector<job>& jobs, const std::vector<ratio>& ratios) {
    std::printf("\nmedian of the round-by-round ratios of wall time\n");
    for (const ratio& r : ratios) {
        const job* over = find(jobs, r.over);
        const job* under = find(jobs, r.under);
        if (over == nullptr || under == nullptr) continue;
        const double value = roundratio(*over, *under);
        std::printf("  %-62s %7.2f", r.name.c_str(), value);
        if (r.limit > 0)
            std::printf("   (target %s %g: %s)", r.atmost ? "at most" : "at least", r.limit,
                        (r.atmost ? value <= r.limit : value >= r.limit) ? "met" : "missed");
        std::printf("\n");
    }
}

void printmemory(const std::vector<job>& jobs) {
    constexpr double LIMIT_MIB = 8;
    std::printf("\npeak resident memory of aimtrim over all rounds\n");
    for (const char* name : {"aimtrim", "aimtrim, 12M lines"}) {
        const job* j = find(jobs, name);
        if (j == nullptr) continue;
        const double mib = peakmib(*j);
        std::printf("  %-32s %7.2f MiB   (target at most %.0f: %s)\n", name, mib, LIMIT_MIB,
                    mib <= LIMIT_MIB ? "met" : "missed");
    }
}

/// Each round's ratios on standard error, so that a long run shows how far
/// it has come and how steady the machine is.
void printround(const std::vector<job>& jobs, const std::vector<ratio>& ratios, int round,
                int rounds) {
    if (round == 0) {
        std::fputs("each round prints, in this order:", stderr);
        for (const ratio& r : ratios) {
            if (find(jobs, r.over) != nullptr && find(jobs, r.under) != nullptr)
                std::fprintf(stderr, "\n  %s", r.name.c_str());
        }
        std::fputs("\n", stderr);
    }
    std::fprintf(stderr, "round %d of %d:", round + 1, rounds);
    for (const ratio& r : ratios) {
        const job* over = find(jobs, r.over);
        const job* under = find(jobs, r.under);
        if (over == nullptr || under == nullptr) continue;
        std::fprintf(stderr, " %.2f", over->samples.back().wall / under->samples.back().wall);
    }
    std::fputs("\n", stderr);
}

/// The tool must print for each file of odd lines what it prints for the
/// examples alone; a difference ends the benchmark before any timing.
void checkoddoutput(const programs& progs, const workload& example,
                    const std::vector<workload>& odd) {
    const job plain = {"examples", program::tool, &example, {}};
    const std::string want = run(commandline(progs, plain)).out;
    for (const workload& w : odd) {
        const job j = {w.model, program::tool, &w, {}};
        if (run(commandline(progs, j)).out != want || want.empty()) {
            std::fprintf(stderr, "aimtrim_bench: %s gives another result line than the examples\n",
                         w.model.c_str());
            std::exit(1);
        }
    }
}

/// What aimtrim should reach against `wc -l` on the path it takes here.
double wctarget() {
    switch (aimtrim::bestlinesearch()) {
        case aimtrim::linesearch::avx2:
            return 1.1;
        case aimtrim::linesearch::sse2:
            return 1.25;
        case aimtrim::linesearch::portable:
            break;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    programs progs;
    int first = 1;
    for (; first + 1 < argc; first += 2) {
        if (std::strcmp(argv[first], "--sse2") == 0)
            progs.sse2tool = argv[first + 1];
        else if (std::strcmp(argv[first], "--before") == 0)
            progs.before = argv[first + 1];
        else
            break;
    }
    if (argc - first < 5) {
        std::fputs(
            "usage: aimtrim_bench [--sse2 AIMTRIM_SSE2] [--before AIMTRIM_BEFORE]\n"
            "                     AIMTRIM BASELINE GENFILES DATADIR ROUNDS\n",
            stderr);
        return 1;
    }
    progs.tool = argv[first];
    progs.baseline = argv[first + 1];
    const std::string genfiles = argv[first + 2];
    const std::string dir = argv[first + 3];
    const int rounds = std::max(1, std::atoi(argv[first + 4]));
    mkdir(dir.c_str(), 0755);

    const workload typical = {dir + "/model-3m.dat", dir + "/pointref-3m.dat", typicalscans()};
    const workload spread = {typical.model, typical.cal, spreadscans()};
    const workload big = {dir + "/model-12m.dat", dir + "/pointref-12m.dat", typicalscans()};
    // Every line names one of scans 499990..499994: the target and four
    // other references there, so each line is converted in full.
    const workload worst = {dir + "/model-worst.dat", dir + "/pointref-worst.dat", worstscans()};
    generate(genfiles, typical.model, typical.cal, LINES, 0);
    generate(genfiles, big.model, big.cal, 4 * LINES, 0);
    generate(genfiles, worst.model, worst.cal, LINES, 5);
    const std::vector<std::string> exampleargs = aimtrimtest::exampleargs();
    const workload example = {exampleargs[0], exampleargs[1],
                              std::vector<std::string>(exampleargs.begin() + 2, exampleargs.end())};
    const std::string examplemodel = contents(example.model);
    const std::vector<oddkind> oddkinds = ::oddkinds(example.scans[0]);
    std::vector<workload> odd;
    odd.reserve(oddkinds.size());  // the jobs point into it
    for (const oddkind& kind : oddkinds) {
        odd.push_back({dir + "/" + kind.file, example.cal, example.scans});
        generateodd(odd.back().model, kind.line, ODD_BYTES, examplemodel);
    }

    // The fast commands stand next to `wc -l` so that each ratio to it
    // compares runs made moments apart.
    std::vector<job> jobs = {
        {"aimtrim", program::tool, &typical, {}},
        {"aimtrim_sse2", program::sse2tool, &typical, {}},
        {"wc -l of both files", program::wc, &typical, {}},
        {"aimtrim, 100 refs", program::tool, &spread, {}},
        {"aimtrim_sse2, 100 refs", program::sse2tool, &spread, {}},
        {"fgets+sscanf reader", program::baseline, &typical, {}},
        {"aimtrim, 12M lines", program::tool, &big, {}},
        {"worst case: aimtrim", program::tool, &worst, {}},
        {"worst case: fgets+sscanf reader", program::baseline, &worst, {}},
    };
    // The build from before a change, beside the tool on each of its
    // workloads but the largest, whose ratio the typical one already gives.
    jobs.insert(jobs.end(), {
                                {"before: aimtrim", program::before, &typical, {}},
                                {"before: aimtrim, 100 refs", program::before, &spread, {}},
                                {"before: worst case", program::before, &worst, {}},
                            });
    std::vector<ratio> ratios = {
        {"aimtrim / wc -l", "aimtrim", "wc -l of both files", wctarget(), true},
        {"aimtrim_sse2 / wc -l", "aimtrim_sse2", "wc -l of both files", 1.25, true},
        {"aimtrim, 100 refs / wc -l", "aimtrim, 100 refs", "wc -l of both files", 1.5, true},
        {"aimtrim_sse2, 100 refs / wc -l", "aimtrim_sse2, 100 refs", "wc -l of both files", 1.5,
         true},
        {"fgets+sscanf reader / aimtrim", "fgets+sscanf reader", "aimtrim", 40, false},
        // Every line is wanted, so both spend their time in the same sscanf
        // calls: the tool's reading should add little to them.
        {"worst case: aimtrim / fgets+sscanf reader", "worst case: aimtrim",
         "worst case: fgets+sscanf reader", 1.25, true},
    };
    ratios.insert(ratios.end(), {
                                    {"aimtrim / before", "aimtrim", "before: aimtrim", 0, true},
                                    {"aimtrim, 100 refs / before", "aimtrim, 100 refs",
                                     "before: aimtrim, 100 refs", 0, true},
                                    {"worst case: aimtrim / before", "worst case: aimtrim",
                                     "before: worst case", 0, true},
                                });
    for (std::size_t k = 0; k < oddkinds.size(); ++k) {
        const std::string& name = oddkinds[k].name;
        jobs.push_back({name + ": aimtrim", program::tool, &odd[k], {}});
        jobs.push_back({name + ": fgets+sscanf reader", program::baseline, &odd[k], {}});
        jobs.push_back({"before: " + name, program::before, &odd[k], {}});
        ratios.push_back({name + ": aimtrim / fgets+sscanf reader", name + ": aimtrim",
                          name + ": fgets+sscanf reader", 1, true});
        ratios.push_back(
            {name + ": aimtrim / before", name + ": aimtrim", "before: " + name, 0, true});
    }
    // Copies of the tool that were not given have no jobs.
    std::erase_if(jobs, [&progs](const job& j) {
        return (j.prog == program::sse2tool && progs.sse2tool.empty()) ||
               (j.prog == program::before && progs.before.empty());
    });
    checkoddoutput(progs, example, odd);

    describemachine(!progs.sse2tool.empty());
    if (!progs.before.empty()) std::printf("before: %s\n", progs.before.c_str());
    const prefixshares shares = prefixshare(spread.model, spread.scans);
    std::printf(
        "100 refs: the target and 100 references from 0 to 999999, every 10101;\n"
        "  %.4f %% of the lines begin with the first two digits of one, %.4f %% also\n"
        "  with a third byte that the filter passes\n",
        shares.two, shares.three);
    std::fflush(stdout);
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t k = 0; k < jobs.size(); ++k) {
            job& j = jobs[aimtrimbench::turned(static_cast<std::size_t>(round), k, jobs.size())];
            j.samples.push_back(measure(commandline(progs, j)));
        }
        printround(jobs, ratios, round, rounds);
    }

    printtimes(jobs, rounds);
    printratios(jobs, ratios);
    printmemory(jobs);
    return 0;
}
