#include "KAV_TimeText.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace kav {

std::wstring StringWithCMTime(const av::Time_t& time) {
  if (time.timescale == 0) return L"0:00";
  return StringWithSeconds(av::GetSeconds(time));
}

std::wstring StringWithSeconds(double seconds) {
  // The arithmetic is on 32-bit integers; a number of seconds that has none (NaN) or does
  // not fit one is shown as no time at all rather than converted with undefined results.
  if (!std::isfinite(seconds) || std::fabs(seconds) >= 2147483647.0) return L"0:00";
  const int32_t s = static_cast<int32_t>(seconds);
  const int32_t m = s / 60;
  const int32_t sec = static_cast<int32_t>(seconds - static_cast<double>(m) * 60);
  wchar_t text[64];
  if (s >= -3599 && s <= 3599) {
    std::swprintf(text, 64, L"%d:%02d", m, sec);
  } else {
    const int32_t h = s / 3600;
    const int32_t mm = m - h * 60;
    std::swprintf(text, 64, L"%d:%02d:%02d", h, mm, sec);
  }
  return text;
}

}  // namespace kav
