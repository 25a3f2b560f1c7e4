// Sets the tool against a plain reader that takes each line whole with
// getline and converts it with sscanf (aimtrim_getline), under three limits
// a user's run may meet, on small files it writes itself:
//
// 1. Memory: the smallest address-space limit (RLIMIT_AS, to within 8 KiB)
//    under which each prints what it prints without a limit, for a model
//    file whose target line is 8 MiB and 200 bytes long, and for the same
//    records on short lines.
// 2. A slow input: a model file with an unwanted line of 256 KiB less a
//    byte, fed through a FIFO one byte per read (each byte once the reader
//    has taken the last); the CPU time of each, user and system, median of
//    the rounds, and the medians of the round-by-round ratios.
// 3. Stack: of 60 runs under a 16 KiB stack (ulimit -s 16), with no
//    environment, how many print what they print without the limit, in a
//    run that reports, one that warns and one that ends with an error.
//
//   aimtrim_limits AIMTRIM GETLINE DATADIR [ROUNDS]
#include <fcntl.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr unsigned long KIB = 1024;

std::string modelline(const std::string& scan, const std::string& a, const std::string& b) {
    return scan + " 2026 352 3 20.5 SRC 120.0 35.0 180.0 20.0 2.3 1.7 TRACK " + a + " " + b + "\n";
}

std::string calline(const std::string& scan, const std::string& a, const std::string& b) {
    return scan + " 2026 352 3 20.5 120.0 35.0 0.1 " + a + " " + b + "\n";
}

void writefile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) {
        std::fprintf(stderr, "aimtrim_limits: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

std::string readall(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

/// What a run printed, both streams in one file, and how it ended.
struct outcome {
    std::string output;
    int status;  ///< the wait status
    bool operator==(const outcome&) const = default;
};

/// The argument vector of command, whose words it points into.
std::vector<char*> argvof(std::vector<std::string>& command) {
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    return argv;
}

/// Limits set in the child before the program starts; 0 leaves one as it is.
struct limits {
    rlim_t addressspace = 0;
    rlim_t stack = 0;
};

/// Runs a command with no environment under the limits, both its streams
/// to one file.
outcome run(const std::vector<std::string>& command, const limits& lim, const std::string& out) {
    std::vector<std::string> copy = command;
    const std::vector<char*> argv = argvof(copy);
    char* noenvironment[] = {nullptr};
    const pid_t child = fork();
    if (child == 0) {
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0 || dup2(fd, STDERR_FILENO) < 0) _exit(127);
        for (const auto& [resource, value] :
             {std::pair{RLIMIT_AS, lim.addressspace}, std::pair{RLIMIT_STACK, lim.stack}}) {
            const rlimit l = {value, value};
            if (value != 0 && setrlimit(resource, &l) != 0) _exit(127);
        }
        execve(argv[0], argv.data(), noenvironment);
        _exit(127);
    }
    int status = -1;
    if (child < 0 || waitpid(child, &status, 0) != child) status = -1;
    return {readall(out), status};
}

/// The smallest address-space limit, to within 8 KiB, under which the
/// command prints what it prints without one.
unsigned long smallestmemory(const std::vector<std::string>& command, const std::string& out) {
    const outcome normal = run(command, {}, out);
    unsigned long fails = 64 * KIB;
    unsigned long works = KIB * KIB * KIB;
    while (works - fails > 8 * KIB) {
        const unsigned long mid = (fails + works) / 2;
        (run(command, {mid, 0}, out) == normal ? works : fails) = mid;
    }
    return works;
}

/// Feeds path's bytes into the FIFO fifo one byte per write, each once the
/// reader has taken the one before, so that every read of the reader's
/// gets one byte.
pid_t feedbytewise(const std::string& fifo, const std::string& content) {
    const pid_t child = fork();
    if (child != 0) return child;
    const int fd = open(fifo.c_str(), O_WRONLY);
    if (fd < 0) _exit(1);
    for (const char c : content) {
        if (write(fd, &c, 1) != 1) _exit(1);
        int waiting = 0;
        while (ioctl(fd, FIONREAD, &waiting) == 0 && waiting > 0) sched_yield();
    }
    _exit(0);
}

/// The user and system seconds of a run that reads its model file from a
/// FIFO fed one byte per read.
std::pair<double, double> slowinputcpu(std::vector<std::string> command, const std::string& fifo,
                                       const std::string& content) {
    unlink(fifo.c_str());
    if (mkfifo(fifo.c_str(), 0600) != 0) std::exit(1);
    const pid_t feeder = feedbytewise(fifo, content);
    const std::vector<char*> argv = argvof(command);
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0 || dup2(null, STDOUT_FILENO) < 0 || dup2(null, STDERR_FILENO) < 0) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    const bool waited = child > 0 && wait4(child, &status, 0, &usage) == child;
    waitpid(feeder, nullptr, 0);
    if (!waited || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "aimtrim_limits: %s failed on the slow input\n", command[0].c_str());
        std::exit(1);
    }
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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
    const std::string out = dir + "/limits-output";

    const std::string target = modelline("40", "10.0", "-5.0");
    const std::string refs =
        modelline("37", "0", "0") + modelline("39", "0", "0") + modelline("42", "0", "0");
    const std::string cal = dir + "/limits-cal";
    writefile(cal, calline("37", "1.0", "-0.5") + calline("39", "3.0", "0.5") +
                       calline("42", "2.0", "1.5"));
    const std::string shortmodel = dir + "/limits-short";
    writefile(shortmodel, target + refs);
    const std::size_t LONG = (std::size_t{1} << 23) + 200;
    const std::string fields = modelline("", "10.0", "-5.0");
    const std::string longmodel = dir + "/limits-long";
    writefile(longmodel, "40" + std::string(LONG - 2 - fields.size(), ' ') + fields + refs);

    std::printf("address space needed (KiB), short lines / a target line of %zu bytes:\n", LONG);
    for (const std::string& p : programs) {
        std::printf("  %-40s %8lu / %8lu\n", p.c_str(),
                    smallestmemory({p, shortmodel, cal, "40", "37", "39", "42"}, out) / KIB,
                    smallestmemory({p, longmodel, cal, "40", "37", "39", "42"}, out) / KIB);
    }

    const std::string slow = target + "99 " + std::string(256 * KIB - 5, 'x') + "\n" + refs;
    const std::string fifo = dir + "/limits-fifo";
    std::vector<std::vector<double>> user(2);
    std::vector<std::vector<double>> system(2);
    std::vector<double> userratios;
    std::vector<double> cpuratios;
    for (int round = 0; round < rounds; ++round) {
        double cpu[2] = {};
        for (std::size_t k = 0; k < 2; ++k) {
            // The order turns every round, so that a drift falls on both.
            const std::size_t i = round % 2 == 0 ? k : 1 - k;
            const auto [u, s] =
                slowinputcpu({programs[i], fifo, cal, "40", "37", "39", "42"}, fifo, slow);
            user[i].push_back(u);
            system[i].push_back(s);
            cpu[i] = u + s;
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
    const struct {
        const char* label;
        std::vector<std::string> scans;
    } kinds[] = {
        {"a run that reports", {"40", "37", "39", "42"}},
        {"a run that warns", {"40", "37", "39", "41", "42"}},
        {"a run that ends with an error", {"41", "37", "39", "42"}},
    };
    std::printf("of 60 runs under a 16 KiB stack, those that print what they print without it:\n");
    for (const auto& kind : kinds) {
        for (const std::string& p : programs) {
            std::vector<std::string> command = {p, shortmodel, cal};
            command.insert(command.end(), kind.scans.begin(), kind.scans.end());
            const outcome normal = run(command, {}, out);
            int same = 0;
            for (int i = 0; i < 60; ++i) same += run(command, {0, 16 * KIB}, out) == normal ? 1 : 0;
            std::printf("  %-30s %-40s %2d\n", kind.label, p.c_str(), same);
        }
    }
    unlink(out.c_str());
    return 0;
}
