// Scan record input: the model file and the calibration reference file.
#ifndef AIMTRIM_READERS_H
#define AIMTRIM_READERS_H

#include "aimtrim.h"

namespace aimtrim {

/// Record formats; a line is used only if all three kept values convert.
inline constexpr const char* MODEL_FORMAT =
    "%d %*d %*d %*d %*f %*s %*f %*f %*f %*f %*f %*f %*s %f %f";
inline constexpr const char* CAL_FORMAT = "%d %*d %*d %*d %*f %*f %*f %*f %f %f";

/// Reads the whole model file and closes it; fills targetmodel and each
/// reference's model pair from the last usable line for its scan.
void readmodelfile(const char* path, runstate& state);

/// Reads the whole calibration reference file and closes it; fills each
/// reference's calibration pair. The target is not looked up here.
void readcalfile(const char* path, runstate& state);

}  // namespace aimtrim

#endif
