// Converting a record with its file's format string: exactly what
// std::sscanf(record, format, &scan, &first, &second) does, faster for the
// plain decimal fields that real files hold.
#ifndef AIMTRIM_CONVERTRECORD_H
#define AIMTRIM_CONVERTRECORD_H

#include "aimtrim.h"

namespace aimtrim {

/// The directives of a record format: kind d, f or s each, upper case for a
/// kept field and lower case for a suppressed one ("%*d" is 'd', "%f" is 'F').
struct recordlayout {
    char kinds[24];
    int count;
    bool plain;  ///< every directive is one of the five above, one blank apart
};

/// Reads a format such as "%d %*d %*f %*s %f %f" into its directives.
recordlayout layoutof(const char* format);

/// True, with the scan number and the two values, if std::sscanf with this
/// format would assign all three. Fields of plain decimal form are converted
/// here; a record with anything else goes to std::sscanf itself.
bool convertrecord(const char* record, const char* format, const recordlayout& layout, int& scan,
                   pointpair& values);

}  // namespace aimtrim

#endif
