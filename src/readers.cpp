#include "readers.h"

#include <fcntl.h>
#include <unistd.h>

#include "convertrecord.h"
#include "driver.h"
#include "linereader.h"

namespace aimtrim {

namespace {

/// Fills the slots a used model line matches: the target and every
/// reference entry with its number.
void matchmodelline(runstate& state, int scan, pointpair model) {
    if (scan == state.target) state.targetmodel = model;
    reftable& refs = state.reftable;
    for (int i = 0; i < refs.nref; ++i) {
        if (refs.refscan[i] == scan) {
            refs.refmodelfirst[i] = model.first;
            refs.refmodelsecond[i] = model.second;
        }
    }
}

/// Fills every reference entry a used calibration line matches.
void matchcalline(runstate& state, int scan, pointpair cal) {
    reftable& refs = state.reftable;
    for (int i = 0; i < refs.nref; ++i) {
        if (refs.refscan[i] == scan) {
            refs.refcalfirst[i] = cal.first;
            refs.refcalsecond[i] = cal.second;
        }
    }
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

void readrecordfile(const char* path, const recordfile& file, const scanbitmap& wanted,
                    runstate& state) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) printabort(file.openfailed);

    // On the stack, so no file needs the heap; page-aligned, since on some
    // machines the kernel copies into an unaligned buffer markedly slower.
    alignas(4096) char block[READ_BLOCK_SIZE + 1];
    linereader reader(fd, block, wanted);
    const recordlayout layout = layoutof(file.format);
    while (const char* record = reader.next()) {
        int scan = 0;
        pointpair values{};
        if (convertrecord(record, file.format, layout, scan, values)) file.match(state, scan, values);
    }
    const bool failed = reader.failed();
    ::close(fd);
    if (failed) printabort(file.readfailed);
}

void markreferences(const reftable& refs, scanbitmap& wanted) {
    for (int i = 0; i < refs.nref; ++i) wanted[static_cast<std::size_t>(refs.refscan[i])] = true;
}

}  // namespace

void readmodelfile(const char* path, runstate& state) {
    scanbitmap wanted;
    wanted[static_cast<std::size_t>(state.target)] = true;
    markreferences(state.reftable, wanted);
    readrecordfile(path, MODEL_FILE, wanted, state);
}

void readcalfile(const char* path, runstate& state) {
    scanbitmap wanted;
    markreferences(state.reftable, wanted);
    readrecordfile(path, CAL_FILE, wanted, state);
}

}  // namespace aimtrim
