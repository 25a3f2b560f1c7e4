// Arbitrary bytes as the model file and as the calibration reference file,
// read through the tool's own readers, then checked against a plain reading
// of the same bytes: split at newlines, each line converted whole with the
// record formats, a line used when its leading number (strtol, which does
// not wrap) is a wanted scan number. The same bytes then go through the
// line reader over a small block, so that lines cross block boundaries at
// every offset and many are longer than the block, and it must hand out
// the same records in the same order. A run whose target has model values
// goes on through the analysis to the result line.
//
// Input: one byte that chooses the block size, a first line of scan numbers
// (the target, then the references; each taken modulo 1000000), then the
// file's bytes.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "aimtrim.h"
#include "analysis.h"
#include "driver.h"
#include "fuzzcheck.h"
#include "linereader.h"
#include "readers.h"
#include "report.h"

using aimtrim::pointpair;
using aimtrimfuzz::check;
using aimtrimfuzz::samebits;

namespace {

constexpr std::size_t MAX_BLOCK = 258;

/// Both record formats applied to one line.
struct conversion {
    int modelcount = 0;
    int modelscan = 0;
    pointpair model{};
    int calcount = 0;
    int calscan = 0;
    pointpair cal{};
};

/// Equal conversions; a NaN equals itself.
bool same(const conversion& a, const conversion& b) {
    return a.modelcount == b.modelcount && a.modelscan == b.modelscan &&
           samebits(a.model, b.model) && a.calcount == b.calcount && a.calscan == b.calscan &&
           samebits(a.cal, b.cal);
}

conversion convert(const char* record) {
    conversion c;
    c.modelcount =
        std::sscanf(record, aimtrim::MODEL_FORMAT, &c.modelscan, &c.model.first, &c.model.second);
    c.calcount = std::sscanf(record, aimtrim::CAL_FORMAT, &c.calscan, &c.cal.first, &c.cal.second);
    return c;
}

/// The scan numbers of the first line, each brought into 0..MAX_SCAN_NUMBER.
std::vector<long> scannumbers(const std::string& line) {
    std::vector<long> numbers;
    const char* p = line.c_str();
    for (;;) {
        char* end = nullptr;
        const long n = std::strtol(p, &end, 10);
        if (end == p) break;
        numbers.push_back(std::labs(n % (aimtrim::MAX_SCAN_NUMBER + 1)));
        p = end;
    }
    return numbers;
}

/// What the readers must have filled, found the plain way.
struct expectation {
    pointpair targetmodel = {aimtrim::NO_INFO, aimtrim::NO_INFO};
    std::vector<pointpair> model;
    std::vector<pointpair> cal;
    std::vector<conversion> records;  ///< every wanted line, in file order
};

expectation expect(std::string_view content, long target, const std::vector<long>& refs) {
    expectation e;
    e.model.assign(refs.size(), {aimtrim::NO_INFO, aimtrim::NO_INFO});
    e.cal = e.model;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string_view::npos) end = content.size();
        const std::string line(content.substr(start, end - start));
        start = end + 1;

        long number = 0;
        if (!aimtrimfuzz::leadingnumber(line.c_str(), number)) continue;
        const bool wanted =
            number == target || std::find(refs.begin(), refs.end(), number) != refs.end();
        if (!aimtrimfuzz::inscanrange(number) || !wanted) continue;
        const conversion c = convert(line.c_str());
        e.records.push_back(c);
        for (std::size_t i = 0; i < refs.size(); ++i) {
            if (refs[i] != number) continue;
            if (c.modelcount == 3) e.model[i] = c.model;
            if (c.calcount == 3) e.cal[i] = c.cal;
        }
        if (number == target && c.modelcount == 3) e.targetmodel = c.model;
    }
    return e;
}

void checkfilled(const aimtrim::runstate& state, const expectation& e) {
    check(samebits(state.targetmodel, e.targetmodel), "the target's model values");
    const aimtrim::reftable& refs = state.reftable;
    for (std::size_t i = 0; i < e.model.size(); ++i) {
        check(samebits({refs.refmodelfirst[i], refs.refmodelsecond[i]}, e.model[i]),
              "reference " + std::to_string(i) + ": model values");
        check(samebits({refs.refcalfirst[i], refs.refcalsecond[i]}, e.cal[i]),
              "reference " + std::to_string(i) + ": calibration values");
    }
}

void checksmallblocks(int fd, std::size_t blocksize, long target, const std::vector<long>& refs,
                      const expectation& e) {
    static std::optional<aimtrim::wantedscans> wanted;  // static: too large for the stack
    wanted.emplace();
    wanted->add(static_cast<std::int32_t>(target));
    for (const long ref : refs) wanted->add(static_cast<std::int32_t>(ref));

    // Every version of the line search this machine runs must hand out
    // the same lines.
    for (const aimtrim::linesearch search : aimtrim::LINESEARCHES) {
        if (!aimtrim::cansearch(search)) continue;
        const std::string name = aimtrim::linesearchname(search);
        check(::lseek(fd, 0, SEEK_SET) == 0, "cannot rewind the memfd");
        char block[MAX_BLOCK] = {};
        aimtrim::linereader reader(fd, {block, blocksize}, *wanted, search);
        std::size_t count = 0;
        while (const char* record = reader.next()) {
            check(count < e.records.size(), name + ": a record that is not a wanted line");
            check(same(convert(record), e.records[count]),
                  name + ": record " + std::to_string(count) + " converts differently");
            ++count;
        }
        check(!reader.failed(), name + ": a read failed");
        check(count == e.records.size(), name + ": a wanted line was not handed out");
    }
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
    long first = -1;
    check(aimtrimfuzz::leadingnumber(line, first) && first == state.target,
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
    std::vector<long> numbers = scannumbers(std::string(rest.substr(0, newline)));
    if (numbers.empty()) return 0;
    const std::string_view content = rest.substr(newline + 1);

    // The real command-line path fills the run state; the numbers are all
    // in range, so it returns.
    const long target = numbers.front();
    std::vector<long> refs(numbers.begin() + 1, numbers.end());
    if (refs.empty()) refs.push_back(target);
    constexpr auto MAX_REFS = static_cast<std::size_t>(aimtrim::MAX_REF_SCANS);
    if (refs.size() > MAX_REFS) refs.resize(MAX_REFS);
    static const aimtrimfuzz::memfile file("records");
    file.set(content.data(), content.size());
    std::vector<std::string> args = {"aimtrim", file.path(), file.path(), std::to_string(target)};
    args.reserve(args.size() + refs.size());
    for (const long ref : refs) args.push_back(std::to_string(ref));
    const std::vector<char*> argv = aimtrimfuzz::argvof(args);

    aimtrim::runstate state{};
    aimtrim::parseargs(static_cast<int>(args.size()), argv.data(), state);
    aimtrim::readmodelfile(file.path().c_str(), state);
    aimtrim::readcalfile(file.path().c_str(), state);

    const expectation e = expect(content, target, refs);
    checkfilled(state, e);
    checksmallblocks(file.fd(), blocksize, target, refs, e);
    if (!aimtrim::ismissing(state.targetmodel)) checkresultline(state);
    return 0;
}
