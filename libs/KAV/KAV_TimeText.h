// A media time as the editor shows a clip's length: minutes and two-digit seconds, from one
// hour on hours, two-digit minutes and two-digit seconds.
#pragma once

#include <string>

#include "AV_Time.h"

namespace kav {

// "0:00" for a time without a timescale (invalid, indefinite, infinite or zero-filled);
// otherwise StringWithSeconds of the time's seconds.
std::wstring StringWithCMTime(const av::Time_t& time);

// The clock text of a number of seconds, the fraction of a second dropped (never rounded):
// "m:ss" while the whole seconds s lie within -3599..3599, else "h:mm:ss"; the leading
// number is not padded and the hours have no upper limit.
std::wstring StringWithSeconds(double seconds);

}  // namespace kav
