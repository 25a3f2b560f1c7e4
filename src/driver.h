// Run control: the order of the phases and the command line.
#ifndef AIMTRIM_DRIVER_H
#define AIMTRIM_DRIVER_H

#include "aimtrim.h"

namespace aimtrim {

/// Runs the tool on its command line, phase by phase, filling state, which
/// must start zeroed; returns the exit status of a run that reaches its
/// end, and any fatal condition on the way ends the process instead.
int runphases(int argc, const char* const* argv, runstate& state);

/// Checks the scan-number arguments and fills target, targetmodel and
/// reftable; returns only if every one is good. The file paths are not
/// looked at here, only when they are opened.
void parseargs(int argc, const char* const* argv, runstate& state);

}  // namespace aimtrim

#endif
