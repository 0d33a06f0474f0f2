// A media time as the editor shows a clip's length: minutes and two-digit seconds, from one
// hour on hours, two-digit minutes and two-digit seconds.
#pragma once

#include <string>

#include "AV_Time.h"

namespace kav {

// "0:00" for a time without a timescale (or without a finite number of seconds); otherwise,
// with s the seconds cut toward zero, "m:ss" while -3599 <= s < 3600, else "h:mm:ss".
std::wstring StringWithCMTime(const av::Time_t& time);

}  // namespace kav
