// Report: the readable report on standard error and the result line on
// standard output.
#ifndef AIMTRIM_REPORT_H
#define AIMTRIM_REPORT_H

#include <cstddef>

#include "aimtrim.h"

namespace aimtrim {

/// Writes the report lines, then the result line last and whole, so that
/// every line on standard error comes first even when both streams share
/// one file. Ends the run through printabort if the result line cannot be
/// written whole.
void writereport(const runstate& state);

/// Room for the longest result line with room to spare. Each of its six
/// values takes at most 42 characters (MESSAGE_LINE_SIZE in aimtrim.h says
/// why): with a six-digit target and every value negative the line is 268
/// bytes.
inline constexpr std::size_t RESULT_LINE_SIZE = 512;

/// Formats the result line, newline included, into out; returns its length.
std::size_t formatresultline(const runstate& state, char* out, std::size_t size);

}  // namespace aimtrim

#endif
