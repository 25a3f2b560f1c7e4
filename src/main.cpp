// aimtrim modelfile pointreffile target_scan_# ref_scan_# {ref_scan_# ...}
//
// The run itself lives in the driver, so that the fuzz targets and the
// tests reach the same sequence of phases as the tool.
#include "driver.h"

int main(int argc, char** argv) { return aimtrim::runphases(argc, argv); }
