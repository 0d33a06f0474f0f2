/*
 * Exercises the user's unit choices against a settings store held in memory. Each test builds its
 * units on a fresh store, then checks both sides: what the getters and converters answer, and what
 * was written back. Construction alone must already fill or repair the store. The last test goes
 * through the process-wide installation and removes it again.
 */
#include <gtest/gtest.h>

#include <map>

#include "MEASUREMENT_UnitConverter.h"
#include "MEASUREMENT_UserUnits.h"

namespace {

class MemoryStore_t : public measurement::UnitsStoreIntf_t {
 public:
  // A missing key must differ from a stored 0, since 0 is a valid choice such as statute miles.
  std::optional<int64_t> Read(const std::string& key) const override {
    auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    return found->second;
  }
  void Write(const std::string& key, int64_t value) override { values[key] = value; }
  // Public so that tests can seed choices before construction and inspect what was written.
  std::map<std::string, int64_t> values;
};

using measurement::UserUnits_t;

TEST(UserUnits, FirstStartTakesTheLocaleSystemAndStoresIt) {
  for (const bool metric : {true, false}) {
    // A new store for each pass; a reused one would hold the metric choices and hide the second
    // default.
    auto store = std::make_shared<MemoryStore_t>();
    UserUnits_t units(store, metric);
    EXPECT_EQ(units.DistUnitsType(), metric ? measurement::cDistUnitsMetric : measurement::cDistUnitsStatute);
    EXPECT_EQ(units.ElevUnitsType(), metric ? measurement::cElevationMetres : measurement::cElevationFeet);
    EXPECT_EQ(units.TemperatureUnitsType(),
              metric ? measurement::cTemperatureCelsius : measurement::cTemperatureFahrenheit);
    EXPECT_EQ(store->values.size(), 3u);
    EXPECT_EQ(units.DistanceConverter()->MajorSuffix(), metric ? L"km" : L"mi");
  }
}

TEST(UserUnits, StoredChoicesWinOverTheLocaleAndBadOnesAreReplaced) {
  auto store = std::make_shared<MemoryStore_t>();
  // Distance 2 is in range and beats the metric locale; elevation 7 is outside 0 to 1 and falls
  // back to metres, stored as 1.
  store->values = {{UserUnits_t::cDistanceKey, 2}, {UserUnits_t::cElevationKey, 7}};
  UserUnits_t units(store, true);
  EXPECT_EQ(units.DistUnitsType(), measurement::cDistUnitsNautical);
  EXPECT_EQ(units.ElevUnitsType(), measurement::cElevationMetres);
  EXPECT_EQ(store->values[UserUnits_t::cElevationKey], 1);
}

TEST(UserUnits, AChangeIsStoredConvertsAndTellsObserversOnlyWhenItDiffers) {
  auto store = std::make_shared<MemoryStore_t>();
  UserUnits_t units(store, true);
  int told = 0;
  units.AddObserver(&told, [&] { ++told; });
  // Choosing the current unit again succeeds, yet no observer is called.
  EXPECT_TRUE(units.DistUnitsType(measurement::cDistUnitsMetric));
  EXPECT_EQ(told, 0);
  EXPECT_TRUE(units.DistUnitsType(measurement::cDistUnitsStatute));
  EXPECT_EQ(told, 1);
  EXPECT_EQ(store->values[UserUnits_t::cDistanceKey], 0);
  EXPECT_NEAR(units.DistanceConverter()->ValueToMajor(1609.344), 1.0, 1e-9);
  // 10 m/s is 36000 m an hour, and 36000 / 1609.344 gives 22.369 mph.
  EXPECT_NEAR(units.SpeedConverter()->ValueToMajor(10), 22.369, 1e-3);
  // A pace in seconds per mile: 3 m/s is 536 s, shown as 8:56 min/mi.
  EXPECT_NEAR(units.PaceConverter()->ValueToMajor(1.0 / 3), 1609.344 / 3, 1e-9);
  EXPECT_EQ(units.PaceConverter()->MajorSuffix(), L"min/mi");
  EXPECT_FALSE(units.TemperatureUnitsType(5));
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(units.TemperatureUnitsType(measurement::cTemperatureFahrenheit));
  // Temperature needs an offset as well as a factor: 100 * 1.8 + 32 = 212, and 32 converts back to
  // 0.
  EXPECT_NEAR(units.TemperatureConverter()->ValueToMajor(100), 212, 1e-9);
  EXPECT_NEAR(units.TemperatureConverter()->MajorToValue(32), 0, 1e-9);
  units.RemoveObserver(&told);
  // Depths follow the elevation choice: metres, then feet.
  EXPECT_EQ(units.DepthConverter()->AsString(17.5, true, 1), units.ElevationConverter()->AsString(17.5, true, 1));
  EXPECT_NEAR(units.DepthConverter()->ValueToMajor(17.5), 17.5, 1e-9);
  units.ElevUnitsType(measurement::cElevationFeet);
  // Still 2, from the distance and temperature changes; the elevation change came after the
  // observer was removed.
  EXPECT_EQ(told, 2);
  EXPECT_NEAR(units.DepthConverter()->ValueToMajor(3.048), 10.0, 1e-9);
}

TEST(UserUnits, InstallingMakesThemTheProcessUnits) {
  auto units = std::make_shared<UserUnits_t>(std::make_shared<MemoryStore_t>(), false);
  measurement::InstallUserUnits(units);
  EXPECT_EQ(measurement::UserUnits(), units);
  EXPECT_EQ(measurement::Units().DistanceConverter()->MajorSuffix(), L"mi");
  measurement::InstallUserUnits(nullptr);
  EXPECT_EQ(measurement::Units().DistanceConverter(), nullptr);
}

}  // namespace
