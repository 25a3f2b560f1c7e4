// Pointing analysis: residual sets, their medians, the 'before&after'
// combination.
#ifndef AIMTRIM_ANALYSIS_H
#define AIMTRIM_ANALYSIS_H

#include "aimtrim.h"

namespace aimtrim {

/// True if a pair holds no usable values: its first component is above
/// NO_INFO_LIMIT, or either component is NaN or infinite.
bool ismissing(pointpair pair);

/// Ends the run with "No target model info." if the target has no model pair.
void checktarget(const runstate& state);

/// Fills the all, before and after sets in command-line order, warning once
/// for each reference entry without model or calibration values, or whose
/// residual does not fit in a float; so the sets hold finite values only.
void collectresiduals(runstate& state);

/// Sorts each column of the three sets and takes their medians, warning if
/// no reference is usable.
void takemedians(runstate& state);

/// Sets bares from the before and after medians.
void combinebeforeafter(runstate& state);

}  // namespace aimtrim

#endif
