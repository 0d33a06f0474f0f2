/*
 * Connects the stored geodata settings to the code that uses them. Waypoint preferences are
 * checked and repaired while the settings object is built, whereas the speed threshold is turned
 * into a number on first use and a too short waypoint name length is raised each time it is asked
 * for. The first call of Registry() builds the one shared object and hands the track statistics
 * and segment handling callbacks that come back to it for their values.
 */
#include "GDB_Registry.h"

#include <algorithm>
#include <memory>
#include <cerrno>
#include <cwctype>

#include "GDB_Database.h"
#include "GDB_MovingSpeed.h"
#include "GDB_Name.h"
#include "GDB_SegmentHandling.h"
#include "WIN_SystemInfo.h"
#include "BASE_Number.h"

namespace gdb {

namespace gdb_registry {

constexpr Symbol_t gcDefaultSymbol = Symbol_t(141);
constexpr Symbol_t gcDefaultViaSymbol = Symbol_t(18);
constexpr DisplayMode_t gcDefaultDisplay = DisplayMode_t(1);
constexpr WaypointPreferences_t::Choices_t gcDefaultChoices = WaypointPreferences_t::Choices_t(1);
constexpr unsigned int gcDefaultNameLength = 32;

// Sets a value that fails the check back to its default, which is written at once.
template <class T, class Valid>
void Validate(win::RegValue_t<T>& value, Valid valid) {
  // The enumerations are compared as signed 32-bit numbers, so a stored -1 fails a check that
  // starts at 0.
  if (!value.IsSet() || !valid(static_cast<int32_t>(value.Get()))) value.SetToDefault();
}

}  // namespace gdb_registry

WaypointPreferences_t::WaypointPreferences_t(win::RegKey_t& key)
    : mName(key, L"Name", std::wstring()),
      mSymbol(key, L"Symbol", gdb_registry::gcDefaultSymbol),
      mViaSymbol(key, L"ViaSymbol", gdb_registry::gcDefaultViaSymbol),
      mDisplay(key, L"Display", gdb_registry::gcDefaultDisplay),
      mUserOptions(key, L"User's Options", gdb_registry::gcDefaultChoices),
      mWaypointNameLength(key, L"Waypoint Name Length", gdb_registry::gcDefaultNameLength) {
  using gdb_registry::Validate;
  Validate(mSymbol, [](int32_t v) { return IsValidSymbol(v); });
  Validate(mViaSymbol, [](int32_t v) { return IsValidSymbol(v); });
  Validate(mDisplay, [](int32_t v) { return v >= 0 && v <= 5; });
  Validate(mUserOptions, [](int32_t v) { return v == 0 || v == 1; });
}

// The preferences are built from mWaypointKey, so the key must stay declared before them in the
// class.
Registry_t::Registry_t(win::RegKey_t& settings)
    : mWaypointKey(settings, L"Waypoint"),
      mWaypointPreferences(mWaypointKey),
      mMovingSpeedThreshold(settings, L"MovingSpeedThreshold", std::wstring(L"0.25")),
      mSegmentHandling(settings, L"SegmentHandling", SegmentHandling_t(0)) {}

double Registry_t::MovingSpeedThreshold() const {
  std::call_once(mThresholdOnce, [this] {
    mThreshold = 0.25;
    if (!mMovingSpeedThreshold.IsSet()) return;
    // The whole text a number, in the C locale; anything else keeps the default.
    const std::wstring text = mMovingSpeedThreshold.Get();
    if (text.empty() || std::iswspace(static_cast<wint_t>(text.front()))) return;
    const int saved = errno;
    errno = 0;
    wchar_t* end = nullptr;
    const double value = base::number::WcsToDouble(text.c_str(), &end);
    // A number followed by other text, such as "0.5 m", ends early and leaves 0.25 in force; so
    // does one outside the range of a double.
    if (end == text.c_str() + text.size() && errno != ERANGE) mThreshold = value;
    errno = saved;
  });
  return mThreshold;
}

Name_t Registry_t::DatabaseName() const { return Name_t(mWaypointPreferences.Name().TryGet(std::wstring())); }

unsigned int Registry_t::DatabaseWaypointNameLength() const {
  unsigned int const stored = mWaypointPreferences.WaypointNameLength().TryGet(gdb_registry::gcDefaultNameLength);
  if (stored >= gcMinWaypointNameLength) return stored;
  win::Log(L"WARNING: the stored Waypoint Name Length " + std::to_wstring(stored) + L" is below " +
           std::to_wstring(gcMinWaypointNameLength) + L"; " + std::to_wstring(gcMinWaypointNameLength) +
           L" is used.");
  return gcMinWaypointNameLength;
}

Registry_t& Registry() {
  // The callbacks call Registry() themselves, so nothing may run them until this initializer has
  // returned: entering a static's initializer again on the same thread is undefined.
  static std::unique_ptr<Registry_t> const registry = [] {
    win::RegKey_t settings = win::SettingsKey();
    auto made = std::make_unique<Registry_t>(settings);
    SetMovingSpeedThresholdSource([] { return Registry().MovingSpeedThreshold(); });
    SetSegmentHandlingSource([]() -> glo::Optional_t<uint32_t> {
      return static_cast<uint32_t>(Registry().SegmentHandling().Get());
    });
    return made;
  }();
  return *registry;
}

}  // namespace gdb
