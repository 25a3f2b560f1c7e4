// aimtrim modelfile pointreffile target_scan_# ref_scan_# {ref_scan_# ...}
//
// The phases run in a fixed order, each finished before the next: the
// arguments are checked before any file is opened, and the model file is
// read and closed before the calibration reference file is opened.
#include <csignal>

#include "aimtrim.h"
#include "analysis.h"
#include "driver.h"
#include "readers.h"
#include "report.h"

int main(int argc, char** argv) {
    // A closed pipe on standard output then shows as a failed write, which
    // the report turns into an error message and exit status 1.
    std::signal(SIGPIPE, SIG_IGN);

    aimtrim::runstate state{};
    aimtrim::parseargs(argc, argv, state);
    aimtrim::readmodelfile(argv[1], state);
    aimtrim::readcalfile(argv[2], state);
    aimtrim::checktarget(state);
    aimtrim::collectresiduals(state);
    aimtrim::takemedians(state);
    aimtrim::combinebeforeafter(state);
    aimtrim::writereport(state);
    return 0;
}
