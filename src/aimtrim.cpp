// The two routines through which every fatal condition ends the run. They
// sit at the bottom of the layers, beside the chief header, since every
// phase may call them.
#include "aimtrim.h"

#include <cstdio>
#include <cstdlib>

namespace aimtrim {

void printabort(const char* message) {
    std::fprintf(stderr, "ERROR:  %s\n", message);
    std::exit(1);
}

void usage() {
    std::fputs("Usage:  aimtrim modelfile pointreffile target_scan_# ref_scan_# {ref_scan_# ...}\n",
               stderr);
    std::exit(1);
}

}  // namespace aimtrim
