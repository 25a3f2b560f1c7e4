// Scan record input: the model file and the calibration reference file.
#ifndef AIMTRIM_READERS_H
#define AIMTRIM_READERS_H

#include "aimtrim.h"

namespace aimtrim {

/// Record formats; a line is used only if all three kept values convert.
inline constexpr const char* MODEL_FORMAT =
    "%d %*d %*d %*d %*f %*s %*f %*f %*f %*f %*f %*f %*s %f %f";
inline constexpr const char* CAL_FORMAT = "%d %*d %*d %*d %*f %*f %*f %*f %f %f";

struct heldroom;  // linereader.h: the room a long wanted line is held in

/// Reads the whole model file and closes it; fills targetmodel and each
/// reference's model pair from the last usable line for its scan. A wanted
/// line longer than the read block is held in room, which the caller keeps
/// for the next file.
void readmodelfile(const char* path, runstate& state, heldroom& room);

/// Reads the whole calibration reference file and closes it; fills each
/// reference's calibration pair. The target is not looked up here. A long
/// wanted line is held in room, as for the model file.
void readcalfile(const char* path, runstate& state, heldroom& room);

}  // namespace aimtrim

#endif
