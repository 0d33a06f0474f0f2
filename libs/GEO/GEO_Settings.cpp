/*
 * Keeps the chosen datum in the registry and a copy in an atomic, so reading the choice needs no
 * registry access; the setter updates both.
 */
#include "GEO_Settings.h"

#include <memory>

#include "WIN_RegValue.h"

namespace geo {

namespace geo_settings {
constexpr wchar_t cDatumValue[] = L"Datum";
}  // namespace geo_settings

Settings_t::Settings_t(const win::RegKey_t& key) : mKey(key) {
  win::RegValue_t<int32_t> datum(mKey, geo_settings::cDatumValue, static_cast<int32_t>(cDatumWGS84));
  mDatum = datum.Get();
}

void Settings_t::Datum(Datums_t datum) {
  win::RegValue_t<int32_t> stored(mKey, geo_settings::cDatumValue, static_cast<int32_t>(cDatumWGS84));
  stored.Set(static_cast<int32_t>(datum));
  mDatum = static_cast<int32_t>(datum);
}

Settings_t& Settings() {
  // A function-local static is initialised once, even when several threads make the first call
  // together.
  static const std::unique_ptr<Settings_t> settings =
      std::make_unique<Settings_t>(win::RegKey_t(win::SettingsKey(), L"Position Format"));
  return *settings;
}

}  // namespace geo
