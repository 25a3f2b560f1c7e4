// The straightforward reader the benchmark compares with: every line taken
// with fgets and converted with sscanf using the record formats, then
// matched against the target and the references. Built with
// AIMTRIM_BASELINE_GETLINE it takes each line whole with getline instead,
// however long, as aimtrim_getline: the reader the tool's memory, stack and
// slow-input figures are held against, which a line in pieces would not be.
//
//   aimtrim_baseline modelfile pointreffile target_scan_# ref_scan_# ...
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include "aimtrim.h"  // MAX_REF_SCANS
#include "readers.h"  // MODEL_FORMAT, CAL_FORMAT

namespace {

constexpr int MAX_REFS = aimtrim::MAX_REF_SCANS;

struct wanted {
    int target;
    int nref;
    int refs[MAX_REFS];
    float first[MAX_REFS];
    float second[MAX_REFS];
};

int readfile(const char* path, const char* format, wanted& w, float* target) {
    std::FILE* f = std::fopen(path, "r");
    if (f == nullptr) return 1;
    errno = 0;
#ifdef AIMTRIM_BASELINE_GETLINE
    char* line = nullptr;
    std::size_t room = 0;
    while (getline(&line, &room, f) >= 0) {
#else
    char line[1000];
    while (std::fgets(line, sizeof line, f) != nullptr) {
#endif
        int scan = 0;
        float a = 0.0F;
        float b = 0.0F;
        if (std::sscanf(line, format, &scan, &a, &b) != 3) continue;
        if (target != nullptr && scan == w.target) {
            target[0] = a;
            target[1] = b;
        }
        for (int i = 0; i < w.nref; ++i) {
            if (w.refs[i] == scan) {
                w.first[i] = a;
                w.second[i] = b;
            }
        }
    }
#ifdef AIMTRIM_BASELINE_GETLINE
    std::free(line);
#endif
    // A failed read, or getline out of memory, is not the end of the file.
    const bool failed = std::ferror(f) != 0 || errno == ENOMEM;
    std::fclose(f);
    return failed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || argc - 4 > MAX_REFS) return 1;
    wanted model{};
    model.target = std::atoi(argv[3]);
    model.nref = argc - 4;
    for (int i = 0; i < model.nref; ++i) model.refs[i] = std::atoi(argv[4 + i]);
    wanted cal = model;
    float target[2] = {1e30F, 1e30F};
    if (readfile(argv[1], aimtrim::MODEL_FORMAT, model, target) != 0 ||
        readfile(argv[2], aimtrim::CAL_FORMAT, cal, nullptr) != 0)
        return 1;
    std::printf("%d %.1f %.1f", model.target, static_cast<double>(target[0]),
                static_cast<double>(target[1]));
    for (int i = 0; i < model.nref; ++i)
        std::printf("  %.1f %.1f", static_cast<double>(cal.first[i] - model.first[i]),
                    static_cast<double>(cal.second[i] - model.second[i]));
    std::printf("\n");
    return 0;
}
