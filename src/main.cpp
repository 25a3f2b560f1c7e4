// aimtrim modelfile pointreffile target_scan_# ref_scan_# {ref_scan_# ...}
//
// The run itself lives in the driver; main only hands it the command line.
#include "driver.h"

int main(int argc, char** argv) { return aimtrim::runphases(argc, argv); }
