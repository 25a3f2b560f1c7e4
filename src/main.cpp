// aimtrim modelfile pointreffile target_scan_# ref_scan_# {ref_scan_# ...}
//
// The run itself lives in the driver; main owns the run's state and hands
// the driver that and the command line.
#include "driver.h"

int main(int argc, char** argv) {
    // Static rather than on the stack: the state is some 4.5 KB, and under a
    // small stack limit (ulimit -s) the C library's formatting and
    // conversion calls need that room. Static storage starts zeroed, as the
    // driver wants it.
    static aimtrim::runstate state;
    return aimtrim::runphases(argc, argv, state);
}
