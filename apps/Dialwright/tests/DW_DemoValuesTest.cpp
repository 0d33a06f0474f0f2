// The preview's demonstration values: the per-kind transformation of the simulator's
// numbers, the fraction of the range, kind 23 along the demonstration track, and what a
// gauge or template receives.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "BASE_String.h"
#include "DW_DemoValues.h"
#include "DW_TestSupport.h"
#include "GDB_Track.h"
#include "GLO_Time.h"
#include "HUD_EditableWidget.h"
#include "HUD_ValueData.h"
#include "HUD_WidgetDock.h"
#include "HUD_WidgetDockFile.h"
#include "MEASUREMENT_Units.h"
#include "TLX_TestFolder.h"

namespace dw_demo_values_test {

// Only the number is known here, so it is cast to serve as a map key. Its entry follows the
// demonstration track's clock instead of the simulator's range.
constexpr auto cTrackTime = static_cast<hud::ValueDataType_t>(23);

// The offset `date +%z` gives in the zone, in seconds.
long DateOffset(const char* zone) {
  // The assignment stands before the command, so the shell gives the zone to date alone and this
  // process's own TZ plays no part.
  const std::string command = std::string("TZ=") + zone + " date +%z";
  FILE* pipe = popen(command.c_str(), "r");
  char text[16] = {};
  // No offset can be mistaken for this -1, since the result below is a multiple of 60.
  if (!pipe || !fgets(text, sizeof text, pipe)) return -1;
  pclose(pipe);
  // Skips the sign; "+0530" leaves 530, so 5 hours and 30 minutes make 18000 + 1800 = 19800
  // seconds.
  const int value = std::atoi(text + 1);
  const long seconds = (value / 100) * 3600L + (value % 100) * 60L;
  return text[0] == '-' ? -seconds : seconds;
}

// Switches the whole process to another time zone for one scope. The environment belongs to every
// thread, so none may read it while the scope is entered or left.
class ZoneScope_t {
 public:
  explicit ZoneScope_t(const char* zone) {
    // Copied before setenv, which may invalidate the pointer getenv returned. An unset or blank TZ
    // leaves mOld empty, and the destructor then removes the variable.
    if (const char* old = std::getenv("TZ")) mOld = old;
    setenv("TZ", zone, 1);
    // Makes the C library read TZ again; without it, conversions may go on with the earlier zone.
    tzset();
  }
  ~ZoneScope_t() {
    if (mOld.empty()) unsetenv("TZ");
    else setenv("TZ", mOld.c_str(), 1);
    tzset();
  }

 private:
  std::string mOld;
};

// Kind 3 gives the reciprocal (4 becomes 0.25) and kinds 38 to 40 the floor, which the -0.5 row
// tells from truncation: -1, not 0. Other listed kinds pass unchanged, even the negative one. So
// does 23, whose track time is computed elsewhere.
TEST(GaugeValueForType, EachKindGetsItsTransformation) {
  struct Case_t {
    int type;
    double x;
    double expected;
  } const cases[] = {
      {2, 5, 5},     {3, 4, 0.25},  {3, -2, -0.5}, {38, 2.7, 2},  {39, 2.7, 2},   {40, 2.7, 2},
      {38, -0.5, -1}, {41, 2.7, 2.7}, {-3, 2.7, 2.7}, {1, 7, 7},     {23, 7, 7},     {0, 7, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_DOUBLE_EQ(app::GaugeValueForType(c.type, c.x), c.expected);
  }
  // A pace of 0 is the reciprocal's infinity, passed on as it is.
  EXPECT_TRUE(std::isinf(app::GaugeValueForType(3, 0)));
}

TEST(GaugeValueForType, DatesAndTimesAreTheLocalClockShiftedByTheValue) {
  ZoneScope_t zone("Asia/Kolkata");
  // Taken from the date program, so the expectation does not rest on the conversion under test.
  const long offset = DateOffset("Asia/Kolkata");
  // This zone has no daylight saving, so the offset holds all year; a system without the zone's
  // data would stop here.
  ASSERT_EQ(offset, 19800);
  for (const int type : {21, 22, 24, 25}) {
    SCOPED_TRACE(type);
    // The clock is read on both sides of the call, so a second that ticks over in between still
    // leaves the value within bounds.
    const long before = glo::Time_t().Seconds();
    const double value = app::GaugeValueForType(type, 30);
    const long after = glo::Time_t().Seconds();
    EXPECT_GE(value, before + offset + 30);
    EXPECT_LE(value, after + offset + 30);
  }
}

// The fraction is (value - minimum) / (maximum - minimum), so 15 in 0 to 10 gives 1.5. With 4 to 4
// the divisor would be zero, and the answer is 0 even for a value outside the range.
TEST(SimulatorFraction, IsUnclampedAndZeroForAnEmptyRange) {
  EXPECT_DOUBLE_EQ(app::SimulatorFraction(5, 0, 10), 0.5);
  EXPECT_DOUBLE_EQ(app::SimulatorFraction(15, 0, 10), 1.5);
  EXPECT_DOUBLE_EQ(app::SimulatorFraction(-5, 0, 10), -0.5);
  EXPECT_DOUBLE_EQ(app::SimulatorFraction(3, 4, 4), 0);
}

TEST(DemoValueDataMap, NamedKindsGetTheControlsAndKind23TheTrackTime) {
  const auto& units = measurement::Units();
  // The first computation brings the track's statistics up to date.
  const auto values = app::DemoValueDataMap({0, 10, 5, 0}, true, units);
  const auto track = app::DemoTrack();
  ASSERT_TRUE(track->StatsValid());
  const double start = static_cast<double>(track->StartTime().Value().Seconds());
  const double end = static_cast<double>(track->EndTime().Value().Seconds());
  // The figures below rest on these 8 seconds: 5 in 0 to 10 is half the track, hence start + 4.
  ASSERT_DOUBLE_EQ(end - start, 8);
  for (const auto type : hud::ValueData_t::Types()) {
    const int number = static_cast<int>(type);
    // Kind 23 falls within this span too, though it follows the track, and is checked by itself
    // after the loop.
    if (number >= 21 && number <= 25) continue;  // the clock moves
    SCOPED_TRACE(number);
    ASSERT_TRUE(values.count(type));
    // Both ends are transformed like the value. For kind 3 the minimum becomes infinity and the
    // maximum 0.1, so a minimum may exceed its maximum; equal infinities pass this comparison.
    EXPECT_DOUBLE_EQ(values.at(type).minimum, app::GaugeValueForType(number, 0));
    EXPECT_DOUBLE_EQ(values.at(type).maximum, app::GaugeValueForType(number, 10));
    EXPECT_DOUBLE_EQ(values.at(type).value.value(), app::GaugeValueForType(number, 5));
  }
  EXPECT_DOUBLE_EQ(values.at(hud::ValueDataType_t::speed).value.value(), 5);
  EXPECT_DOUBLE_EQ(values.at(cTrackTime).minimum, start);
  EXPECT_DOUBLE_EQ(values.at(cTrackTime).maximum, end);
  EXPECT_DOUBLE_EQ(values.at(cTrackTime).value.value(), start + 4);

  // Nothing loaded: only kind 23 is computed; the others keep the default map's values.
  const auto& defaults = app::DemoValueDataMap({0, 10, 15, 0}, false, units);
  // 15 in 0 to 10 is the fraction 1.5, so the time is 1.5 * 8 = 12 seconds after the start, past
  // the track's end.
  EXPECT_DOUBLE_EQ(defaults.at(cTrackTime).value.value(), start + 12);
  const auto unloadedSpeed = defaults.at(hud::ValueDataType_t::speed).value;
  // The default may be absent or hold another number; what matters is that the simulator's 15 did
  // not reach it.
  EXPECT_FALSE(unloadedSpeed && unloadedSpeed.value() == 15);
}

class DemoViews : public ::testing::Test {
 protected:
  tlx::test::TempFolder_t mFolder;
  // Writes and loads the file anew at each call, so a caller gets a gauge that no earlier update
  // has changed.
  std::unique_ptr<hud::EditableWidget_t> Gauge() {
    return hud::MakeEditableWidget(
        base::string::WStringWithNSString(dw_test::WriteFile((mFolder.Path() / "g.cwg").string(), dw_test::cGaugeWithText)));
  }
};

TEST_F(DemoViews, AGaugeKeepsItsKindForNoneAndGenericAndReceivesTheChosenEntry) {
  struct Case_t {
    int valueType;
    hud::ValueDataType_t kindAfter;
    bool hasValue;
  } const cases[] = {
      {0, hud::ValueDataType_t::generic, false},
      {1, hud::ValueDataType_t::generic, true},
      {static_cast<int>(hud::ValueDataType_t::speed), hud::ValueDataType_t::speed, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.valueType);
    auto gauge = Gauge();
    // The kind is generic after loading although the file names speed as supported; the third case
    // therefore shows a real change.
    ASSERT_EQ(gauge->ValueDataType(), hud::ValueDataType_t::generic);
    const auto values = app::UpdateDemoValues(gauge.get(), {0, 10, 5, c.valueType}, measurement::Units());
    EXPECT_EQ(gauge->ValueDataType(), c.kindAfter);
    // The entry handed on is the map's entry of the chosen number: empty for 0.
    EXPECT_EQ(values.count(static_cast<hud::ValueDataType_t>(c.valueType)), 1u);
    EXPECT_EQ(values.at(static_cast<hud::ValueDataType_t>(c.valueType)).value.has_value(), c.hasValue);
  }
}

TEST_F(DemoViews, ATemplateReceivesTheWholeMap) {
  const auto dock = hud::MakeWidgetDock(base::string::WStringWithNSString(
      dw_test::WriteFile((mFolder.Path() / "t.cwt").string(), dw_test::cTemplateWithGauge)));
  ASSERT_EQ(dock->Widgets().size(), 1u);
  app::UpdateDemoValues(dock.get(), {0, 10, 5, 0}, measurement::Units());
  EXPECT_DOUBLE_EQ(dock->ValueDataMap().at(hud::ValueDataType_t::speed).value.value(), 5);
  EXPECT_DOUBLE_EQ(dock->ValueDataMap().at(cTrackTime).value.value(),
                   static_cast<double>(app::DemoTrack()->StartTime().Value().Seconds()) + 4);
}

TEST_F(DemoViews, RepeatedRecomputationsKeepTheGraphsOfOneFactoryOnly) {
  // Every recomputation hands a new factory; the gauge's graph keeps a rendering per
  // factory it was given, and each factory holds the demonstration track.
  auto gauge = hud::MakeEditableWidget(base::string::WStringWithNSString(std::string(getenv("TLX_BUNDLE_PATH")) +
                                                                         "/Widgets/ElevationGraph.cwg"));
  const auto dock = hud::MakeWidgetDock(base::string::WStringWithNSString(
      std::string(getenv("TLX_BUNDLE_PATH")) + "/Templates/_Default_1_r.cwt"));
  const int elevation = static_cast<int>(hud::ValueDataType_t::elevation);
  app::UpdateDemoValues(gauge.get(), {0, 100, 0, elevation}, measurement::Units());
  app::UpdateDemoValues(dock.get(), {0, 100, 0, 0}, measurement::Units());
  // Counted after both views have had their first factory, so what one factory holds is already
  // included. A view that kept old factories would raise the count over the 40 steps.
  const long held = app::DemoTrack().use_count();
  for (int step = 1; step <= 40; ++step) {
    app::UpdateDemoValues(gauge.get(), {0, 100, static_cast<double>(step), elevation}, measurement::Units());
    app::UpdateDemoValues(dock.get(), {0, 100, static_cast<double>(step), 0}, measurement::Units());
  }
  EXPECT_EQ(app::DemoTrack().use_count(), held);
}

TEST(DemoTrack, IsMadeOnceAndTheFactoryIsNewAtEveryCall) {
  EXPECT_EQ(app::DemoTrack(), app::DemoTrack());
  EXPECT_EQ(&app::DemoTrackPolyline(), &app::DemoTrackPolyline());
  EXPECT_FALSE(app::DemoTrackPolyline().empty());
  // Both results live until the comparison is done, so a reused address cannot make two factories
  // look alike.
  EXPECT_NE(app::DemoGraphPointsFactory(), app::DemoGraphPointsFactory());
}

}  // namespace dw_demo_values_test
