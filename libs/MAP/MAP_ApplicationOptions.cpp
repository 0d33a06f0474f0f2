/*
 * Turns the program's internal name into one yes-or-no answer, worked out at the first request and
 * kept for the process.
 */
#include "MAP_ApplicationOptions.h"

#include "BASE_System.h"

namespace map {

ApplicationOptions_t::ApplicationOptions_t(std::wstring const& internalName) {
  std::wstring upper = internalName;
  // The names looked for are ASCII.
  for (wchar_t& c : upper) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  // A match anywhere in the name counts, so "xMapstead2" passes.
  mMapApplication = upper.find(L"MAPSTEAD") != std::wstring::npos || upper.find(L"QUAYMARK") != std::wstring::npos;
}

ApplicationOptions_t const& ApplicationOptions() {
  static ApplicationOptions_t const sOptions(base::system::AppMetaData().InternalName());
  return sOptions;
}

}  // namespace map
