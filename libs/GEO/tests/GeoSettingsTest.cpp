// The position-format settings and the datum display names: WGS 84 by default and after a
// damaged entry, a chosen datum kept across a new settings object, and datum numbers
// without a display name refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "GEO_Datum.h"
#include "GEO_Settings.h"
#include "WIN_RegKey.h"

namespace {

win::RegKey_t TestKey(std::wstring const& name) { return win::RegKey_t(win::SettingsKey(), L"GeoSettings" + name); }

TEST(GeoSettings, DatumIsWgs84UntilAnotherIsChosen) {
  const win::RegKey_t key = TestKey(L"Default");
  key.Delete(L"Datum");
  {
    geo::Settings_t settings(key);
    EXPECT_EQ(settings.Datum(), geo::cDatumWGS84);
    settings.Datum(static_cast<geo::Datums_t>(7));
    EXPECT_EQ(settings.Datum(), 7);
  }
  EXPECT_EQ(geo::Settings_t(key).Datum(), 7);
  // An entry of the wrong form is replaced by the default.
  key.SetBinaryValue(L"Datum", "", 0);
  EXPECT_EQ(geo::Settings_t(key).Datum(), geo::cDatumWGS84);
  EXPECT_EQ(geo::Settings().Datum(), geo::cDatumWGS84);
}

TEST(GeoSettings, DatumDisplayNamesComeFromTheStringTable) {
  EXPECT_EQ(geo::DatumDisplayNames().at(geo::cDatumWGS84), L"WGS 84");
  EXPECT_EQ(geo::DatumDisplayName(geo::cDatumWGS84), L"WGS 84");
  EXPECT_THROW(geo::DatumDisplayName(static_cast<geo::Datums_t>(7)), geo::DatumNameNotFound_t);
  EXPECT_THROW(geo::DatumDisplayName(static_cast<geo::Datums_t>(7)), base::except::OutOfRange_t);
}

}  // namespace
