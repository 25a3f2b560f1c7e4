// A main for a fuzz target in a build without libFuzzer: runs the target's
// LLVMFuzzerTestOneInput once on each input named on the command line, a
// file or every file of a directory, as libFuzzer does when it is given
// files to rerun. The test suite replays each seed corpus this way, with
// whatever compiler and sanitizers it is built with, so that every seed
// keeps passing every check between fuzzing runs. A failed check aborts,
// which fails the test; so does an input that cannot be read, an empty
// directory, or naming no input at all.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Optional, as for libFuzzer: called once before the first input when defined.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

/// Runs the target on the whole content of one file; false if it cannot be
/// read. The bytes lie in a buffer of exactly their size, so that a
/// sanitizer sees a read past the end of the input.
bool replay(const fs::path& path) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    if (error || !in) return false;
    const auto length = static_cast<std::size_t>(size);
    const auto data = std::make_unique<std::uint8_t[]>(length);
    if (!in.read(reinterpret_cast<char*>(data.get()), static_cast<std::streamsize>(length)))
        return false;
    std::fprintf(stderr, "Running: %s\n", path.c_str());
    LLVMFuzzerTestOneInput(data.get(), length);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);

    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path arg = argv[i];
        if (!fs::is_directory(arg)) {
            inputs.push_back(arg);
            continue;
        }
        // In name order, so that every run replays the same sequence.
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::directory_iterator(arg)) {
            if (entry.is_regular_file()) files.push_back(entry.path());
        }
        if (files.empty()) {
            std::fprintf(stderr, "no inputs in %s\n", argv[i]);
            return 1;
        }
        std::sort(files.begin(), files.end());
        inputs.insert(inputs.end(), files.begin(), files.end());
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "usage: %s file-or-directory... (no inputs given)\n", argv[0]);
        return 1;
    }
    for (const fs::path& input : inputs) {
        if (!replay(input)) {
            std::fprintf(stderr, "cannot read %s\n", input.c_str());
            return 1;
        }
    }
    std::fprintf(stderr, "Replayed %zu inputs\n", inputs.size());
    return 0;
}
