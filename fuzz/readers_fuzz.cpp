// Arbitrary bytes as the model file and as the calibration reference file,
// read through the tool's own readers, then checked against the plain
// reader's reading of the same bytes (tests/plainreader.h). The same bytes
// then go through the line reader over a small block, so that lines cross
// block boundaries at every offset and many are longer than the block, and
// it must hand out the records the plain reader finds, in the same order,
// with every line search the machine runs. A run whose target has model
// values goes on through the analysis to the result line.
//
// Input: one byte that chooses the block size, a first line of scan numbers
// (the target, then the references; each taken modulo 1000000), then the
// file's bytes.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "aimtrim.h"
#include "analysis.h"
#include "fuzzcheck.h"
#include "plainreader.h"
#include "readcheck.h"
#include "report.h"

using aimtrimfuzz::check;

namespace {

/// The largest block the line reader is tried with, in bytes.
constexpr std::size_t MAX_BLOCK = 258;

/// The scan numbers of the input's first line, each brought into
/// 0..MAX_SCAN_NUMBER.
std::vector<int> scannumbers(const std::string& line) {
    std::vector<int> numbers;
    const char* p = line.c_str();
    for (;;) {
        char* end = nullptr;
        const long n = std::strtol(p, &end, 10);
        if (end == p) break;
        numbers.push_back(static_cast<int>(std::labs(n % (aimtrim::MAX_SCAN_NUMBER + 1))));
        p = end;
    }
    return numbers;
}

/// The analysis and the result line, for a run whose target has model values.
void checkresultline(aimtrim::runstate& state) {
    aimtrim::collectresiduals(state);
    aimtrim::takemedians(state);
    aimtrim::combinebeforeafter(state);
    char line[aimtrim::RESULT_LINE_SIZE];
    const std::size_t length = aimtrim::formatresultline(state, line, sizeof line);
    check(length > 0 && length < sizeof line - 1 && line[length - 1] == '\n',
          "result line truncated or unterminated");
    check(aimtrimplain::leadingnumber(line) == state.target,
          "result line does not begin with the target");
    std::size_t fields = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (line[i] != ' ' && line[i] != '\n' && (i == 0 || line[i - 1] == ' ')) ++fields;
    }
    const bool drift = state.before.count > 0 && state.after.count > 0;
    check(fields == (drift ? 7U : 5U), "result line has " + std::to_string(fields) + " fields");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t blocksize = 2 + data[0] % (MAX_BLOCK - 1);
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t newline = rest.find('\n');
    if (newline == std::string_view::npos) return 0;
    std::vector<int> numbers = scannumbers(std::string(rest.substr(0, newline)));
    if (numbers.empty()) return 0;
    const std::string_view content = rest.substr(newline + 1);

    // The real command-line path fills the run state; the numbers are all
    // in range, so it returns.
    const int target = numbers.front();
    std::vector<int> refs(numbers.begin() + 1, numbers.end());
    if (refs.empty()) refs.push_back(target);
    constexpr auto MAX_REFS = static_cast<std::size_t>(aimtrim::MAX_REF_SCANS);
    if (refs.size() > MAX_REFS) refs.resize(MAX_REFS);
    static const aimtrimfuzz::memfile file("records");
    file.set(content.data(), content.size());
    aimtrim::runstate state{};
    const std::string mismatch =
        aimtrimplain::readersmismatch(file.path(), content, target, refs, state);
    check(mismatch.empty(), mismatch);
    std::vector<int> scans = refs;
    scans.push_back(target);
    const std::string readmismatch =
        aimtrimplain::smallblockmismatch(file.fd(), content, scans, std::span(&blocksize, 1));
    check(readmismatch.empty(), readmismatch);
    if (!aimtrim::ismissing(state.targetmodel)) checkresultline(state);
    return 0;
}
