#include "readers.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <optional>

#include "linereader.h"
#include "wantedscans.h"

namespace aimtrim {

namespace {

/// Sets values in the two columns given, firsts and seconds, of every
/// reference entry with the line's scan number; the scan over the entries
/// goes on past the first match, as a scan may be named more than once.
void fillreferences(const reftable& refs, int scan, pointpair values, float* firsts,
                    float* seconds) {
    for (int i = 0; i < refs.nref; ++i) {
        if (refs.refscan[i] == scan) {
            firsts[i] = values.first;
            seconds[i] = values.second;
        }
    }
}

/// Fills the slots a used model line matches: the target and every
/// reference entry with its number.
void matchmodelline(runstate& state, int scan, pointpair model) {
    if (scan == state.target) state.targetmodel = model;
    reftable& refs = state.reftable;
    fillreferences(refs, scan, model, refs.refmodelfirst, refs.refmodelsecond);
}

/// Fills every reference entry a used calibration line matches.
void matchcalline(runstate& state, int scan, pointpair cal) {
    reftable& refs = state.reftable;
    fillreferences(refs, scan, cal, refs.refcalfirst, refs.refcalsecond);
}

/// What differs between the two files.
struct recordfile {
    const char* format;
    const char* openfailed;
    const char* readfailed;
    void (*match)(runstate&, int, pointpair);
};

constexpr recordfile MODEL_FILE = {MODEL_FORMAT, "Couldn't open model file",
                                   "Couldn't read model file", matchmodelline};
constexpr recordfile CAL_FILE = {CAL_FORMAT, "Couldn't open calibration reference file",
                                 "Couldn't read calibration reference file", matchcalline};

// Scratch space for reading, here and nowhere else. Static rather than on
// the stack, so that the tool runs under a small stack limit, and rather
// than on the heap, so that reading needs no memory it might not get. The
// files are read one after the other, so one block and one wanted set serve
// both, and nothing in them carries over from one file to the next: the
// wanted set is made anew, in place, for each file. The block's last byte
// is kept for a terminator; its start is aligned as its reads are.
alignas(READ_ALIGNMENT) char readblock[READ_BLOCK_SIZE + 1];
std::optional<wantedscans> wanted;

void readrecordfile(const char* path, const recordfile& file, runstate& state, heldroom& room) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) printabort(file.openfailed);

    // The fastest search this machine runs; each finds the same lines.
    linereader reader(fd, readblock, room, *wanted, bestlinesearch());
    bool unconverted = false;
    while (const char* record = reader.next()) {
        // Only lines for a wanted scan get here, a few in a real file, so
        // the C library converts them, exactly as the format says. Such a
        // line begins with a number, so its first conversion succeeds: EOF
        // can only mean that the C library lacked the memory to convert a
        // long field, and the line cannot be judged.
        int scan = 0;
        pointpair values{};
        const int converted =
            std::sscanf(record, file.format, &scan, &values.first, &values.second);
        if (converted < 0) {
            unconverted = true;
            break;
        }
        if (converted == 3) file.match(state, scan, values);
    }
    const bool failed = unconverted || reader.failed();
    ::close(fd);
    if (failed) printabort(file.readfailed);
}

/// Makes the wanted set hold the references, and the target if asked.
void wantreferences(const runstate& state, bool withtarget) {
    wanted.emplace();
    if (withtarget) wanted->add(state.target);
    const reftable& refs = state.reftable;
    for (int i = 0; i < refs.nref; ++i) wanted->add(refs.refscan[i]);
}

}  // namespace

void readmodelfile(const char* path, runstate& state, heldroom& room) {
    wantreferences(state, true);
    readrecordfile(path, MODEL_FILE, state, room);
}

void readcalfile(const char* path, runstate& state, heldroom& room) {
    wantreferences(state, false);
    readrecordfile(path, CAL_FILE, state, room);
}

}  // namespace aimtrim
