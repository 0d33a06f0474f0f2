#include "KAV_TimeText.h"

#include <cmath>
#include <cstdio>

namespace kav {

std::wstring StringWithCMTime(const av::Time_t& time) {
  const double seconds = av::GetSeconds(time);
  // A time with no number of seconds (invalid, infinite) is shown as no time at all.
  if (time.timescale == 0 || !std::isfinite(seconds) || std::fabs(seconds) > 2e9) return L"0:00";
  const int s = static_cast<int>(seconds);
  wchar_t text[64];
  if (s >= -3599 && s < 3600) {
    std::swprintf(text, 64, L"%d:%02d", s / 60, s % 60);
  } else {
    std::swprintf(text, 64, L"%d:%02d:%02d", s / 3600, (s % 3600) / 60, s % 60);
  }
  return text;
}

}  // namespace kav
