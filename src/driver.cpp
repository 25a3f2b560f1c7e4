#include "driver.h"

#include <csignal>
#include <cstring>

#include "analysis.h"
#include "linereader.h"  // heldroom
#include "readers.h"
#include "report.h"
#include "scannumber.h"

namespace aimtrim {

namespace {

/// The positions of the arguments; the references run from FIRST_REF_ARG
/// to the end.
constexpr int MODEL_ARG = 1;
constexpr int CAL_ARG = 2;
constexpr int TARGET_ARG = 3;
constexpr int FIRST_REF_ARG = 4;

/// Scans a whole argument with the scan-number syntax; white space before
/// its digits may include newlines.
numberscan scanargument(const char* arg) {
    const char* end = arg + std::strlen(arg);
    return scanwhole<fieldkind::argument>(arg, end, end);
}

}  // namespace

// The phases run in a fixed order, each finished before the next: the
// arguments are checked before any file is opened, and the model file is
// read and closed before the calibration reference file is opened.
int runphases(int argc, const char* const* argv, runstate& state) {
    // A closed pipe, or a file at its size limit (ulimit -f), then shows as
    // a failed write rather than killing the tool: on standard output the
    // report turns it into an error message and exit status 1, and on
    // standard error the report alone is lost.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);

    parseargs(argc, argv, state);
    {
        // The room a long wanted line is held in serves both files, as a
        // plain reader's line buffer would, and is given back once both
        // are read.
        heldroom room;
        readmodelfile(argv[MODEL_ARG], state, room);
        readcalfile(argv[CAL_ARG], state, room);
    }
    checktarget(state);
    collectresiduals(state);
    takemedians(state);
    combinebeforeafter(state);
    writereport(state);
    return 0;
}

void parseargs(int argc, const char* const* argv, runstate& state) {
    if (argc <= FIRST_REF_ARG) usage();

    const numberscan target = scanargument(argv[TARGET_ARG]);
    if (target.at != numberscan::complete) usage();
    if (target.outofrange) printabort("Target scan number out of range");
    state.target = target.value;
    state.targetmodel = {NO_INFO, NO_INFO};

    // References are judged one at a time, so the first bad one decides
    // which message the run ends with.
    reftable& refs = state.reftable;
    static_assert(MAX_REF_SCANS == 100);  // as the message says
    for (int i = 0; i < argc - FIRST_REF_ARG; ++i) {
        if (i == MAX_REF_SCANS) printabort("Too many reference scans, at most 100");
        const numberscan ref = scanargument(argv[FIRST_REF_ARG + i]);
        if (ref.at != numberscan::complete) usage();
        if (ref.outofrange) printabort("Reference scan number out of range");
        refs.refscan[i] = ref.value;
        refs.refmodelfirst[i] = NO_INFO;
        refs.refmodelsecond[i] = NO_INFO;
        refs.refcalfirst[i] = NO_INFO;
        refs.refcalsecond[i] = NO_INFO;
        refs.nref = i + 1;
    }
}

}  // namespace aimtrim
