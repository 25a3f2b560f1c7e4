// aimtrim modelfile pointreffile target_scan_# ref_scan_# {ref_scan_# ...}
//
// The run itself lives in the driver, so that the command-line fuzz target
// runs the very sequence of phases that the tool runs.
#include "driver.h"

int main(int argc, char** argv) { return aimtrim::runphases(argc, argv); }
