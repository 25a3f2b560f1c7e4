// Times aimtrim against `wc -l` and a straightforward fgets-and-sscanf
// reader on generated files, alternating the commands in every round so
// that the machine's noise falls on all of them alike, and reports median
// wall times, their ratios and aimtrim's peak resident memory.
//
//   aimtrim_bench AIMTRIM BASELINE GENFILES DATADIR [ROUNDS]
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr long LINES = 3000000;

struct sample {
    double seconds;
    long maxrsskib;
};

/// Runs a command with its output thrown away and measures it.
sample run(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    std::vector<std::string> copy = command;
    argv.reserve(copy.size() + 1);
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);

    timespec start{};
    timespec stop{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t child = fork();
    if (child == 0) {
        if (std::freopen("/dev/null", "w", stdout) == nullptr ||
            std::freopen("/dev/null", "w", stderr) == nullptr)
            _exit(127);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    clock_gettime(CLOCK_MONOTONIC, &stop);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "aimtrim_bench: %s failed\n", command[0].c_str());
        std::exit(1);
    }
    return {static_cast<double>(stop.tv_sec - start.tv_sec) +
                static_cast<double>(stop.tv_nsec - start.tv_nsec) * 1e-9,
            usage.ru_maxrss};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

long peak(const std::vector<sample>& samples) {
    long most = 0;
    for (const sample& s : samples) most = std::max(most, s.maxrsskib);
    return most;
}

std::vector<double> seconds(const std::vector<sample>& samples) {
    std::vector<double> out;
    out.reserve(samples.size());
    for (const sample& s : samples) out.push_back(s.seconds);
    return out;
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

/// The target and five references near scan 500000.
std::vector<std::string> scans(long target, long first) {
    std::vector<std::string> out = {std::to_string(target)};
    for (long i = 0; i < 5; ++i) out.push_back(std::to_string(first + 3 * i));
    return out;
}

std::vector<std::string> with(std::vector<std::string> head, const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fputs("usage: aimtrim_bench AIMTRIM BASELINE GENFILES DATADIR [ROUNDS]\n", stderr);
        return 1;
    }
    const std::string aimtrim = argv[1];
    const std::string baseline = argv[2];
    const std::string genfiles = argv[3];
    const std::string dir = argv[4];
    const int rounds = argc > 5 ? std::atoi(argv[5]) : 5;
    mkdir(dir.c_str(), 0755);

    const std::string model = dir + "/model-3m.dat";
    const std::string cal = dir + "/pointref-3m.dat";
    const std::string bigmodel = dir + "/model-12m.dat";
    const std::string bigcal = dir + "/pointref-12m.dat";
    const std::string worstmodel = dir + "/model-worst.dat";
    const std::string worstcal = dir + "/pointref-worst.dat";
    generate(genfiles, model, cal, LINES, 0);
    generate(genfiles, bigmodel, bigcal, 4 * LINES, 0);
    // Every line names one of scans 499990..499994: the target and four
    // other references there, so each line is converted in full.
    generate(genfiles, worstmodel, worstcal, LINES, 5);

    const std::vector<std::string> typical = scans(500000, 499990);
    std::vector<sample> tool;
    std::vector<sample> wc;
    std::vector<sample> base;
    std::vector<sample> big;
    for (int round = 0; round < rounds; ++round) {
        tool.push_back(run(with({aimtrim, model, cal}, typical)));
        wc.push_back(run({"wc", "-l", model, cal}));
        base.push_back(run(with({baseline, model, cal}, typical)));
        big.push_back(run(with({aimtrim, bigmodel, bigcal}, typical)));
    }
    const std::vector<std::string> worst = {"499992", "499990", "499991", "499992", "499993",
                                            "499994"};
    std::vector<sample> worsttool;
    std::vector<sample> worstbase;
    for (int round = 0; round < rounds; ++round) {
        worsttool.push_back(run(with({aimtrim, worstmodel, worstcal}, worst)));
        worstbase.push_back(run(with({baseline, worstmodel, worstcal}, worst)));
    }

    const double t = median(seconds(tool));
    const double w = median(seconds(wc));
    const double b = median(seconds(base));
    const double wt = median(seconds(worsttool));
    const double wb = median(seconds(worstbase));
    std::printf("median wall time over %d rounds, %ld lines in each file\n", rounds, LINES);
    std::printf("  aimtrim              %8.3f s\n", t);
    std::printf("  wc -l of both files  %8.3f s\n", w);
    std::printf("  fgets+sscanf reader  %8.3f s\n", b);
    std::printf("  aimtrim / wc -l      %8.2f   (target at most 1.5)\n", t / w);
    std::printf("  baseline / aimtrim   %8.1f   (target at least 40)\n", b / t);
    std::printf("peak resident memory of aimtrim\n");
    std::printf("  %ld lines each       %8.2f MiB\n", LINES, static_cast<double>(peak(tool)) / 1024);
    std::printf("  %ld lines each      %8.2f MiB  (%.3f s)\n", 4 * LINES,
                static_cast<double>(peak(big)) / 1024, median(seconds(big)));
    std::printf("worst case, every line names a reference scan\n");
    std::printf("  aimtrim              %8.3f s\n", wt);
    std::printf("  fgets+sscanf reader  %8.3f s\n", wb);
    std::printf("  baseline / aimtrim   %8.2f   (target at least 1)\n", wb / wt);
    return 0;
}
