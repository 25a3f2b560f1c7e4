#include "driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scannumber.h"

namespace aimtrim {

namespace {

/// Scans a whole argument with the scan-number syntax.
numberscan scanargument(const char* arg) {
    numberscan scan;
    scannumber(scan, arg, arg + std::strlen(arg));
    finishnumber(scan);
    return scan;
}

}  // namespace

void printabort(const char* message) {
    std::fprintf(stderr, "ERROR:  %s\n", message);
    std::exit(1);
}

void usage() {
    std::fputs("Usage:  aimtrim modelfile pointreffile target_scan_# ref_scan_# {ref_scan_# ...}\n",
               stderr);
    std::exit(1);
}

void parseargs(int argc, const char* const* argv, runstate& state) {
    if (argc <= 4) usage();

    const numberscan target = scanargument(argv[3]);
    if (target.at != numberscan::complete) usage();
    if (target.outofrange) printabort("Target scan number out of range");
    state.target = target.value;
    state.targetmodel = {NO_INFO, NO_INFO};

    // References are judged one at a time, so the first bad one decides
    // which message the run ends with.
    reftable& refs = state.reftable;
    for (int i = 0; i < argc - 4; ++i) {
        if (i == MAX_REF_SCANS) printabort("Too many reference scans, at most 100");
        const numberscan ref = scanargument(argv[4 + i]);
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
