// aimtrim: suggested pointing for a target scan from the residuals of
// reference scans. This header holds the run's state, the constants that
// every phase shares and the two routines through which every fatal
// condition ends the run, with the writes to the standard streams they and
// the report share (defined in aimtrim.cpp). Each of the three phases lives
// in a module of its own and includes no other phase's header: reading
// (readers.*, with the line reader, line search and wanted scans it is
// built from), analysis (analysis.*) and the report (report.*). Only the
// driver, which runs the phases in their order, includes all three.
#ifndef AIMTRIM_AIMTRIM_H
#define AIMTRIM_AIMTRIM_H

#include <cstddef>
#include <cstdint>

namespace aimtrim {

/// Largest scan number accepted on the command line; the smallest is 0.
inline constexpr std::int32_t MAX_SCAN_NUMBER = 999999;

/// Capacity of the reference table and of each residual set.
inline constexpr int MAX_REF_SCANS = 100;

/// Value of a slot that no input line has filled: the float nearest to 1e30
/// (bit pattern 0x7149f2ca).
inline constexpr float NO_INFO = 1e30F;

/// A first component strictly above this (compared in double) is missing.
/// The float nearest to 1e29 lies just above it, so "1e29" in a file
/// reads as missing.
inline constexpr double NO_INFO_LIMIT = 1e29;

/// Two single-precision values, always handled and printed first, second.
struct pointpair {
    float first;
    float second;
};

/// The reference scans in command-line order; the five arrays are parallel
/// and entries from nref on are never read.
struct reftable {
    std::int32_t nref;
    std::int32_t refscan[MAX_REF_SCANS];
    float refmodelfirst[MAX_REF_SCANS];
    float refmodelsecond[MAX_REF_SCANS];
    float refcalfirst[MAX_REF_SCANS];
    float refcalsecond[MAX_REF_SCANS];
};

/// A set of residuals, entries 0 to count - 1 in use. Once sorted, each
/// component column is in order on its own, so an entry no longer pairs the
/// two components of one reference.
struct residset {
    std::int32_t count;
    pointpair res[MAX_REF_SCANS];
};

/// Everything one run knows, owned by main and filled phase by phase.
struct runstate {
    std::int32_t target;
    pointpair targetmodel;
    ::aimtrim::reftable reftable;
    residset all;         ///< every usable reference
    residset before;      ///< usable references numbered below target
    residset after;       ///< usable references numbered above target
    pointpair allres;     ///< 'all' method dynamic residual
    pointpair beforemed;  ///< median of the before set
    pointpair aftermed;   ///< median of the after set
    pointpair bares;      ///< 'before&after' method dynamic residual
};

/// Writes "ERROR:  message" to standard error and exits with status 1.
[[noreturn]] void printabort(const char* message);

/// Writes the usage line to standard error and exits with status 1.
[[noreturn]] void usage();

/// Room for any one line written to standard error, with room to spare.
/// Every value the report and the result line print is a float or the sum
/// or difference of two, below 1e39 in magnitude, so "%.1f" gives it at
/// most 39 digits before the point, 42 characters with its sign, point and
/// decimal: the widest report line, of two values, is some 140 bytes.
inline constexpr std::size_t MESSAGE_LINE_SIZE = 512;

/// Writes all of text to a descriptor, going on after short and interrupted
/// writes; false if any of it could not be written.
bool writeall(int fd, const char* text, std::size_t length);

/// Formats one line, as printf would, and writes it whole to standard
/// error. A line that cannot be written is lost: nothing on standard error
/// is checked, as there is nowhere left to report its failure.
void printmessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace aimtrim

#endif
