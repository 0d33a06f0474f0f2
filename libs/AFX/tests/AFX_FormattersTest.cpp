/*
 * Checks how the number formatters turn stored base values into text, and typed text back into
 * base values, under a fixed set of units. The units are process-wide state: the fixture installs
 * them before each of its test bodies and clears them afterwards, and the last test, outside the
 * fixture, runs with none. A distance formatter also carries state between calls, because showing
 * a value selects the unit in which later text is edited and read. The order of calls inside a
 * test is therefore part of what it checks.
 */
#include <gtest/gtest.h>

#include <memory>

#include "AFX_Formatters.h"
#include "AK_Application.h"
#include "MEASUREMENT_UnitConverter.h"
#include "MEASUREMENT_Units.h"
#include "TLX_Application.h"

namespace afx_formatters_test {

// The user's units in the tests: kilometres and metres over metres (major above 1000 m),
// km/h and m/s over m/s (major from 0), metres and feet over metres.
class FakeUnits_t : public measurement::UnitsIntf_t {
 public:
  const measurement::UnitConverter_t* SpeedConverter() const override { return &speed; }
  const measurement::UnitConverter_t* PaceConverter() const override { return nullptr; }
  const measurement::UnitConverter_t* ElevationConverter() const override { return &elevation; }
  const measurement::UnitConverter_t* GradeConverter() const override { return nullptr; }
  const measurement::UnitConverter_t* TemperatureConverter() const override { return nullptr; }
  const measurement::UnitConverter_t* DistanceConverter() const override { return &distance; }

  // The first two numbers multiply the base value for the major and the minor unit and the third
  // is where the major unit takes over: 2500 m gives 2500 * 0.001 = 2.50 km, while 400 m stays in
  // metres.
  measurement::UnitConverter_t distance{L"km", L"m", {0.001, 1, 1000, 10}};
  // With the transition at 0 a speed of 10 m/s is already shown in the major unit, 10 * 3.6 = 36
  // km/h.
  measurement::UnitConverter_t speed{L"km/h", L"m/s", {3.6, 1, 0, 10}};
  measurement::UnitConverter_t elevation{L"m", L"ft", {1, 3.28084, 0, 100}};
};

class Formatters : public ::testing::Test {
 protected:
  void SetUp() override { measurement::SetUnits(std::make_shared<FakeUnits_t>()); }
  // Without this the units would stay installed for later tests, and the test without units would
  // see kilometres.
  void TearDown() override { measurement::SetUnits(nullptr); }

  // Parses and gives the double value, or nothing.
  static std::optional<double> Read(AFXGenericFormatter& formatter, const std::wstring& text,
                                    std::optional<AFXNumber> start = std::nullopt) {
    // The object starts as the caller's value, so a formatter that succeeds without storing
    // anything hands the start value back, or nothing when there was none. Text that should be
    // refused needs a direct call, since a false result fails the test here.
    std::optional<AFXNumber> object = start;
    EXPECT_TRUE(formatter.getObjectValue(object, text, nullptr));
    if (!object) return std::nullopt;
    return AFXDoubleValue(*object);
  }
};

TEST_F(Formatters, DistanceByUnitPreference) {
  AFXDistanceFormatter f;
  EXPECT_EQ(f.stringForObjectValue(2500.0), L"2.50 km");  // automatic: above the transition
  EXPECT_TRUE(f.isMajor());
  EXPECT_EQ(f.editingStringForObjectValue(2500.0), L"2.50");
  EXPECT_DOUBLE_EQ(*Read(f, L"3.2"), 3200);  // read back in the unit last shown
  EXPECT_EQ(f.stringForObjectValue(400.0), L"400.00 m");
  EXPECT_DOUBLE_EQ(*Read(f, L"3.2"), 3.2);

  // Preference 0 forces the major unit even below the transition, and 2 forces the minor one even
  // above it. Reading follows the same choice: 1.5 / 0.001 = 1500, with the leading space and the
  // trailing unit ignored.
  f.setUnitSizePreference(0);
  EXPECT_EQ(f.stringForObjectValue(400.0), L"0.40 km");
  EXPECT_DOUBLE_EQ(*Read(f, L" 1.5km"), 1500);
  f.setUnitSizePreference(2);
  f.setDecimalPlaces(0);
  EXPECT_EQ(f.stringForObjectValue(2500.0), L"2500 m");
  f.setPrintUnits(false);
  EXPECT_EQ(f.stringForObjectValue(2500.0), L"2500");
  EXPECT_DOUBLE_EQ(*Read(f, L"abc"), 0);  // no number reads as 0
}

// Two different comparisons are pinned down here. The displayed unit depends on the magnitude, so
// -5000 shows as kilometres, but the remembered editing unit depends on the signed value exceeding
// 1000, so both 1000 and -5000 are edited in metres.
TEST_F(Formatters, DistanceAtTheTransitionShowsMajorButEditsMinor) {
  AFXDistanceFormatter f;
  EXPECT_EQ(f.editingStringForObjectValue(2500.0), L"2500.00");  // minor after construction
  EXPECT_EQ(f.stringForObjectValue(1000.0), L"1.00 km");           // |v| >= transition
  EXPECT_FALSE(f.isMajor());                                       // v > transition is false
  EXPECT_EQ(f.editingStringForObjectValue(1000.0), L"1000.00");
  EXPECT_DOUBLE_EQ(*Read(f, L"1000"), 1000);
  EXPECT_EQ(f.stringForObjectValue(-5000.0), L"-5.00 km");
  EXPECT_EQ(f.editingStringForObjectValue(-5000.0), L"-5000.00");
}

TEST_F(Formatters, DistanceWithAnUnknownPreferenceProducesNothing) {
  AFXDistanceFormatter f;
  f.setUnitSizePreference(3);
  EXPECT_EQ(f.stringForObjectValue(10.0), L"");
  EXPECT_EQ(f.editingStringForObjectValue(10.0), L"");
  EXPECT_DOUBLE_EQ(*Read(f, L"12", AFXNumber(7.0)), 7);  // the caller's object stays
  EXPECT_EQ(Read(f, L"12"), std::nullopt);
  // Clipping runs even when the text was not used: the 12 is ignored, the 7 already in the object
  // stays, and the minimum then lifts it to 10.
  f.setMinimum(AFXNumber(int64_t{10}));
  EXPECT_DOUBLE_EQ(*Read(f, L"12", AFXNumber(7.0)), 10);  // then clipped
}

TEST_F(Formatters, SpeedDisplayUsesTheConverterPrecisionWithoutUnits) {
  AFXSpeedFormatter f;
  f.setDecimalPlaces(3);
  EXPECT_EQ(f.stringForObjectValue(10.0), L"36.000 km/h");
  f.setPrintUnits(false);
  EXPECT_EQ(f.stringForObjectValue(10.0), L"36");      // the decimal places are not used
  EXPECT_EQ(f.stringForObjectValue(2.0), L"7.2");      // below the precision threshold
  // The editing text still follows the three decimal places, although the display without units
  // has stopped using them.
  EXPECT_EQ(f.editingStringForObjectValue(10.0), L"36.000");
  EXPECT_DOUBLE_EQ(*Read(f, L"36"), 10);
}

TEST_F(Formatters, ElevationAlwaysShowsItsUnitAndEditsAsAPlainNumber) {
  AFXElevationFormatter f;
  f.setPrintUnits(false);
  EXPECT_EQ(f.stringForObjectValue(1234.4), L"1234 m");
  EXPECT_EQ(f.editingStringForObjectValue(1234.4), L"1234");
  // Called directly because this formatter refuses text with trailing characters and fills in the
  // error, unlike the distance formatter, which reads what number it can. Spaces around the number
  // are accepted, and the fraction is kept although the display rounds to whole metres.
  std::optional<AFXNumber> object;
  std::wstring error;
  EXPECT_FALSE(f.getObjectValue(object, L"12a", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(f.getObjectValue(object, L" 12.5 ", nullptr));
  EXPECT_DOUBLE_EQ(AFXDoubleValue(*object), 12.5);
}

TEST_F(Formatters, Longitude) {
  AFXLongitudeFormatter f;
  EXPECT_EQ(f.stringForObjectValue(0.0), L"E0.0000");
  EXPECT_EQ(f.stringForObjectValue(-0.0), L"E0.0000");
  EXPECT_EQ(f.stringForObjectValue(12.5), L"E12.5000");
  EXPECT_EQ(f.stringForObjectValue(-12.5), L"W12.5000");
  EXPECT_EQ(f.editingStringForObjectValue(-12.5), L"W12.5000");
  struct Case_t {
    std::wstring text;
    std::optional<double> value;
  };
  // The hemisphere letter works in either case and W negates. Text that starts with a dot, a space
  // or another letter stores nothing, yet the call still reports success, which the helper checks.
  const Case_t cases[] = {
      {L"", 0.0},        {L"W12.5", -12.5}, {L"w12.5", -12.5}, {L"e7", 7.0},   {L"-12.5", -12.5},
      {L"33.25", 33.25}, {L".5", std::nullopt}, {L"X12", std::nullopt}, {L" 12", std::nullopt},
  };
  for (const Case_t& c : cases) EXPECT_EQ(Read(f, c.text), c.value) << std::string(c.text.begin(), c.text.end());
}

TEST_F(Formatters, IntegerPadsAndTruncates) {
  AFXIntegerFormatter f;
  EXPECT_EQ(f.stringForObjectValue(int64_t{7}), L"07");
  EXPECT_EQ(f.stringForObjectValue(int64_t{-5}), L"-5");
  EXPECT_EQ(f.stringForObjectValue(int64_t{12345}), L"12345");
  EXPECT_EQ(f.stringForObjectValue(7.9), L"07");
  f.setDigits(4);
  EXPECT_EQ(f.editingStringForObjectValue(int64_t{-5}), L"-005");
  std::optional<AFXNumber> object;
  EXPECT_TRUE(f.getObjectValue(object, L"3.9", nullptr));
  ASSERT_TRUE(object);
  EXPECT_TRUE(std::holds_alternative<int64_t>(*object));
  EXPECT_EQ(AFXIntegerValue(*object), 3);
  EXPECT_EQ(f.attributedStringForObjectValue(int64_t{42}, gui::TextAttributes_t{L"Helvetica", 11, {}}).string,
            L"0042");
}

TEST_F(Formatters, PlainNumbersAndClipping) {
  AFXDistanceFormatterGeo f;
  EXPECT_EQ(f.stringForObjectValue(-3.14159), L"-3.14");
  // The exponent belongs to the number and the rest is ignored: 12.5e1 is 125 and the x is
  // dropped.
  EXPECT_DOUBLE_EQ(*Read(f, L"12.5e1x"), 125);
  EXPECT_DOUBLE_EQ(*Read(f, L"-7"), -7);  // no limits: unchanged
  // The limits may hold different number types, here a double and an integer, and both are
  // inclusive, so exactly -5 and 100 pass unchanged.
  f.setMinimum(AFXNumber(-5.0));
  f.setMaximum(AFXNumber(int64_t{100}));
  EXPECT_DOUBLE_EQ(*Read(f, L"-7"), -5);
  EXPECT_DOUBLE_EQ(*Read(f, L"250"), 100);
  EXPECT_DOUBLE_EQ(*Read(f, L"100"), 100);
  EXPECT_DOUBLE_EQ(*Read(f, L"-5"), -5);
}

TEST_F(Formatters, PartialInputIsCleanedWithABeep) {
  struct Case_t {
    std::shared_ptr<AFXGenericFormatter> formatter;
    std::wstring typed;
    std::wstring cleaned;
  };
  const Case_t cases[] = {
      {std::make_shared<AFXDistanceFormatter>(), L"12a3", L"123"},
      {std::make_shared<AFXDistanceFormatter>(), L"-12", L"12"},
      {std::make_shared<AFXSpeedFormatter>(), L"-1.5", L"1.5"},
      {std::make_shared<AFXDistanceFormatterGeo>(), L"-1.5", L"-1.5"},
      {std::make_shared<AFXIntegerFormatter>(), L"-15x", L"-15"},
      {std::make_shared<AFXLongitudeFormatter>(), L"w12.5q", L"w12.5"},
      {std::make_shared<AFXLongitudeFormatter>(), L"E1", L"E1"},
  };
  for (const Case_t& c : cases) {
    // The beep counter is a running total, so only the difference across one call says whether
    // this input beeped.
    const unsigned long beeps = ak::BeepCount();
    std::wstring edited = L"untouched";
    const bool accepted = c.formatter->isPartialStringValid(c.typed, &edited, nullptr);
    const bool clean = c.typed == c.cleaned;
    EXPECT_EQ(accepted, clean) << std::string(c.typed.begin(), c.typed.end());
    EXPECT_EQ(edited, c.cleaned);
    EXPECT_EQ(ak::BeepCount() - beeps, clean ? 0u : 1u);
  }
  // Empty input is accepted without writing the output text, whereas the accepted non-empty case
  // above does write it.
  std::wstring edited = L"untouched";
  EXPECT_TRUE(AFXDistanceFormatter().isPartialStringValid(L"", &edited, nullptr));
  EXPECT_EQ(edited, L"untouched");
}

// This uses no fixture, so no converter is installed: 1500 is neither scaled to kilometres nor
// given a unit, and typed numbers are taken as base values.
TEST(FormattersWithoutUnits, ShowPlainNumbers) {
  AFXDistanceFormatter distance;
  EXPECT_EQ(distance.stringForObjectValue(1500.0), L"1500.00");
  std::optional<AFXNumber> object;
  EXPECT_TRUE(distance.getObjectValue(object, L"12", nullptr));
  EXPECT_DOUBLE_EQ(AFXDoubleValue(*object), 12);
}

}  // namespace afx_formatters_test
