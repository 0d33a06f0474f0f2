/*
 * Checks how a two-unit converter turns a stored value into text and numbers, and how the
 * process-wide units are swapped. The conversion tests share one constant converter whose base
 * value is metres. Text cases run from a table through three formatting calls, so one row pins
 * both units and the automatic choice between them. The last test changes global state and puts it
 * back before it ends.
 */
#include <gtest/gtest.h>

#include <memory>

#include "MEASUREMENT_UnitConverter.h"
#include "MEASUREMENT_Units.h"

namespace measurement_unit_converter_test {

// Kilometres and metres over metres, major from 1000 m.
const measurement::UnitConverter_t kKilometres(L"km", L"m", {0.001, 1, 1000, 10});

TEST(UnitConverter, NumberTextsInEitherUnit) {
  // An empty decimals leaves the precision to the converter. With fixed false a given count means
  // significant digits, so 1234.5 with 3 reads 1.23e+03 in metres.
  struct Case_t {
    double value;
    bool fixed;
    std::optional<unsigned> decimals;
    std::wstring major, minor, as;
  };
  const Case_t cases[] = {
      {0, true, std::nullopt, L"0", L"0", L"0 m"},               // no decimals for 0
      {2500, true, std::nullopt, L"2.5", L"2500", L"2.5 km"},    // below the threshold: one decimal
      {12600, true, std::nullopt, L"13", L"12600", L"13 km"},    // above it: none
      {9960, true, std::nullopt, L"10", L"9960", L"10 km"},      // the rounded size counts
      {999, true, 2u, L"1.00", L"999.00", L"999.00 m"},          // below the transition: minor
      {-1500, true, 1u, L"-1.5", L"-1500.0", L"-1.5 km"},        // |v| decides the unit
      {1234.5, false, std::nullopt, L"1.2345", L"1234.5", L"1.2345 km"},
      {1234.5, false, 3u, L"1.23", L"1.23e+03", L"1.23 km"},
  };
  // The rows share these checks, so the value is streamed to tell which row failed.
  for (const Case_t& c : cases) {
    EXPECT_EQ(kKilometres.ToMajorString(c.value, c.fixed, c.decimals), c.major) << c.value;
    EXPECT_EQ(kKilometres.ToMinorString(c.value, c.fixed, c.decimals), c.minor) << c.value;
    EXPECT_EQ(kKilometres.AsString(c.value, c.fixed, c.decimals), c.as) << c.value;
  }
}

TEST(UnitConverter, ConvertsBothWaysAndComparesSigned) {
  EXPECT_DOUBLE_EQ(kKilometres.MajorToValue(2.5), 2500);
  EXPECT_DOUBLE_EQ(kKilometres.MinorToValue(12), 12);
  EXPECT_DOUBLE_EQ(kKilometres.ValueToMajor(1500), 1.5);
  EXPECT_FALSE(kKilometres.IsMajor(1000));  // greater than, not at
  EXPECT_TRUE(kKilometres.IsMajor(1000.5));
  // Unlike AsString, which shows -1500 as -1.5 km, this test does not take the magnitude.
  EXPECT_FALSE(kKilometres.IsMajor(-5000));  // signed
}

TEST(Units, InstalledSettingsReplaceNoneChosen) {
  EXPECT_EQ(measurement::Units().DistanceConverter(), nullptr);
  // DepthConverter is not overridden, so this compiles only while the base class supplies a body
  // for it.
  struct Metric_t : measurement::UnitsIntf_t {
    const measurement::UnitConverter_t* SpeedConverter() const override { return nullptr; }
    const measurement::UnitConverter_t* PaceConverter() const override { return nullptr; }
    const measurement::UnitConverter_t* ElevationConverter() const override { return nullptr; }
    const measurement::UnitConverter_t* GradeConverter() const override { return nullptr; }
    const measurement::UnitConverter_t* TemperatureConverter() const override { return nullptr; }
    const measurement::UnitConverter_t* DistanceConverter() const override { return &kKilometres; }
  };
  measurement::SetUnits(std::make_shared<Metric_t>());
  EXPECT_EQ(measurement::Units().DistanceConverter(), &kKilometres);
  // Units are process-wide; leaving them installed would carry this converter into later tests.
  measurement::SetUnits(nullptr);
  EXPECT_EQ(measurement::Units().DistanceConverter(), nullptr);
}

}  // namespace measurement_unit_converter_test
