// Kinds of gauge data: key strings, titles, labels, units, separators, value texts and the
// positions of values in their ranges.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include <unicode/locid.h>

#include "BASE_String.h"
#include "GRAPHICS_Factory.h"
#include "HUD_ValueData.h"
#include "MEASUREMENT_UnitConverter.h"
#include "MEASUREMENT_Units.h"

namespace hud_valuedata_tests {

using base::containers::optional;
using hud::ValueData_t;
using hud::ValueDataType_t;

// The cast accepts numbers without a key string, so the tests can also ask about 0, the gaps 23
// and 33, and 41 or -1 beyond the ends.
ValueDataType_t Kind(int number) { return static_cast<ValueDataType_t>(number); }

// Looks expected texts up in the string table instead of spelling them out, so a reworded title or
// label does not break a test. The file and line passed along are those of this helper, not of the
// calling test.
std::wstring Crl(const wchar_t* key) { return base::string::Resource(L"crl", key, __FILE__, __LINE__); }

// Units whose converters the test chooses; a null converter stands for a quantity
// without a chosen unit.
class FakeUnits_t : public measurement::UnitsIntf_t {
 public:
  // Null until a test sets it. The fake does not own its converters, so they must outlive it; a
  // copied fake points at the same converters.
  const measurement::UnitConverter_t* speed = nullptr;
  const measurement::UnitConverter_t* pace = nullptr;
  const measurement::UnitConverter_t* elevation = nullptr;
  const measurement::UnitConverter_t* grade = nullptr;
  const measurement::UnitConverter_t* temperature = nullptr;
  const measurement::UnitConverter_t* distance = nullptr;

  const measurement::UnitConverter_t* SpeedConverter() const override { return speed; }
  const measurement::UnitConverter_t* PaceConverter() const override { return pace; }
  const measurement::UnitConverter_t* ElevationConverter() const override { return elevation; }
  const measurement::UnitConverter_t* GradeConverter() const override { return grade; }
  const measurement::UnitConverter_t* TemperatureConverter() const override { return temperature; }
  const measurement::UnitConverter_t* DistanceConverter() const override { return distance; }
};

// The key strings of the gauge files, by kind number.
const std::pair<int, const wchar_t*> cKeys[] = {
    {1, L"generic"},         {2, L"speed"},          {3, L"pace"},
    {4, L"cadence"},         {5, L"power"},          {6, L"heartRate"},
    {7, L"gForceLatLonVert"}, {8, L"gForceLatLon"},  {9, L"gForceLatVert"},
    {10, L"gForceLonVert"},  {11, L"gForceLat"},     {12, L"gForceLon"},
    {13, L"gForceVert"},     {14, L"gForceLeft"},    {15, L"gForceRight"},
    {16, L"acceleration"},   {17, L"braking"},       {18, L"pitch"},
    {19, L"roll"},           {20, L"elevation"},     {21, L"date"},
    {22, L"time"},           {24, L"timePrecise"},   {25, L"dateAndTime"},
    {26, L"compass"},        {27, L"grade"},         {28, L"positionLat"},
    {29, L"positionLon"},    {30, L"temperature"},   {31, L"duration"},
    {32, L"distance"},       {34, L"currentLapTime"}, {35, L"bestLapTime"},
    {36, L"bestLapNumber"},  {37, L"previousLapTime"}, {38, L"currentLapNumber"},
    {39, L"totalLapCount"},  {40, L"currentLapNumberOverTotalLapCount"},
};

TEST(HudValueDataKinds, KeyStringsBothWays) {
  ASSERT_EQ(std::size(cKeys), 38u);
  EXPECT_EQ(ValueData_t::StringToTypeMap().size(), 38u);
  for (const auto& [number, key] : cKeys) {
    EXPECT_EQ(ValueData_t::StringFromType(Kind(number)), key) << number;
    std::wostringstream errors;
    // The key "generic" goes one way. Kind 1 is written as "generic", but reading that key gives
    // none, which is 0, hence the exception for number 1.
    EXPECT_EQ(ValueData_t::TypeFromString(key, errors), Kind(number == 1 ? 0 : number)) << key;
  }
  // Zero, the two gaps in the numbering, one past the last kind and a negative number: a number
  // without a key gives an empty string rather than a failure.
  for (int number : {0, 23, 33, 41, -1}) EXPECT_EQ(ValueData_t::StringFromType(Kind(number)), L"") << number;

  ValueData_t::Types_t expected;
  for (const auto& row : cKeys) expected.insert(Kind(row.first));
  EXPECT_EQ(ValueData_t::Types(), expected);
  EXPECT_EQ(ValueData_t::LapTypes(), (ValueData_t::Types_t{Kind(34), Kind(35), Kind(36), Kind(37), Kind(38),
                                                           Kind(39), Kind(40)}));
}

TEST(HudValueDataKinds, UnknownKeysAreRefusedWithOneLineEach) {
  std::wostringstream errors;
  EXPECT_EQ(ValueData_t::TypeFromString(L"speed", errors), ValueDataType_t::speed);
  EXPECT_EQ(errors.str(), L"");
  EXPECT_EQ(ValueData_t::TypeFromString(L"Speed", errors), ValueDataType_t::none);
  EXPECT_EQ(ValueData_t::TypeFromString(L"", errors), ValueDataType_t::none);
  EXPECT_EQ(ValueData_t::TypeFromString(L"generic", errors), ValueDataType_t::none);
  EXPECT_EQ(errors.str(),
            L"Invalid data type specified: 'Speed'\n"
            L"Invalid data type specified: ''\n"
            L"Invalid data type specified: 'generic'\n");
}

TEST(HudValueDataKinds, TitlesAndLabelsFromTheStringTable) {
  // Which kinds have a title and a label entry, and which resource key each reads.
  struct Row_t {
    int number;
    const wchar_t* title;  // null: no entry
    const wchar_t* label;  // null: no entry; empty: an entry with the empty text
  };
  const Row_t rows[] = {
      {1, L"use_gauge_settings", nullptr},
      {2, L"IDS_CRL_308", L"IDS_CRL_308"},
      {7, L"IDS_CRL_GFORCE", L"g_force_short"},
      {14, L"left_gs_label", L"left_gs_short"},
      {16, L"IDS_CRL_ACCELERATION", L"IDS_CRL_ACCEL"},
      {21, L"IDS_CRL_DATE", L""},
      {22, L"IDS_CRL_57", L""},
      {23, nullptr, nullptr},
      {24, L"time_precise_label", L""},
      {25, L"IDS_CRL_DATE_AND_TIME", L""},
      {26, L"IDS_CRL_BEARING", L"bearing_short"},
      {28, L"IDS_CRL_LAT", L"latitude_short"},
      {33, nullptr, nullptr},
      {36, L"best_lap_num_label", L"best_lap_num_label"},
      {40, L"current_lap_number_label", L"current_lap_number_label"},
      {0, nullptr, nullptr},
      {41, nullptr, nullptr},
  };
  const auto& titles = ValueData_t::TypeToLocalizedTitleMap();
  const auto& labels = ValueData_t::TypeToLocalizedLabelMap();
  for (const Row_t& row : rows) {
    // The count tells a missing entry from one with an empty text, which the string functions
    // below cannot: for the date label (21) and for the absent label of 23 they both return an
    // empty string.
    EXPECT_EQ(titles.count(Kind(row.number)), row.title ? 1u : 0u) << row.number;
    EXPECT_EQ(labels.count(Kind(row.number)), row.label ? 1u : 0u) << row.number;
    EXPECT_EQ(ValueData_t::TitleStringForType(Kind(row.number)), row.title ? Crl(row.title) : L"") << row.number;
    EXPECT_EQ(ValueData_t::LabelStringForType(Kind(row.number)),
              row.label && *row.label ? Crl(row.label) : L"")
        << row.number;
  }
  // The sums are 22 + 9 + 7 = 38 titles and 21 + 9 + 7 = 37 labels. The difference is kind 1,
  // which has a title and no label.
  EXPECT_EQ(titles.size(), 38u);  // 1-22, 24-32, 34-40
  EXPECT_EQ(labels.size(), 37u);  // 2-22, 24-32, 34-40

  // Every title and label has a text of its own in the string table (a missing one would
  // read as its key), and the titles a picker lists map back to their kinds.
  for (const auto& [type, title] : titles) {
    EXPECT_FALSE(title.empty()) << static_cast<int>(type);
    // The resource keys in the rows above all contain an underscore, so one found in a title means
    // that the key came back instead of a text.
    EXPECT_EQ(title.find(L'_'), std::wstring::npos) << title;
    // Kinds 38 and 40 share one title, so the way back can give just one of them. It gives 38, as
    // checked after the loops, and 40 has to be left out here.
    if (type != Kind(40)) {
      EXPECT_EQ(ValueData_t::TypeFromLocalizedTitle(title), type) << title;
    }
  }
  for (const auto& [type, label] : labels) EXPECT_EQ(label.find(L'_'), std::wstring::npos) << label;
  EXPECT_EQ(ValueData_t::TypeFromLocalizedTitle(Crl(L"current_lap_number_label")), Kind(38));
  EXPECT_EQ(ValueData_t::TypeFromLocalizedTitle(L"No such gauge"), ValueDataType_t::none);
  EXPECT_EQ(ValueData_t::TypeFromLocalizedTitle(Crl(L"IDS_CRL_308") + L" "), ValueDataType_t::none);
}

TEST(HudValueDataKinds, UnitsFollowTheUsersUnits) {
  const measurement::UnitConverter_t kmh(L"km/h", L"m/s"), mph(L"mph", L"ft/s"), minPerKm(L"min/km", L"s/km"),
      metres(L"m", L"m"), percent(L"%", L"%"), celsius(L"°C", L"°C"), km(L"km", L"m");
  FakeUnits_t metric;
  metric.speed = &kmh;
  metric.pace = &minPerKm;
  metric.elevation = &metres;
  metric.grade = &percent;
  metric.temperature = &celsius;
  metric.distance = &km;

  // The first six rows take their unit from a converter. The others expect a text that does not
  // depend on the user's units, or an empty one for kinds without a unit and for numbers without a
  // key.
  const std::pair<int, std::wstring> rows[] = {
      {2, L"km/h"},         {3, L"min/km"},         {20, L"m"},
      {27, L"%"},           {30, L"°C"},            {32, L"km"},
      {4, Crl(L"rpm_short")}, {5, Crl(L"IDS_CRL_WATTS_SHORT")}, {6, Crl(L"bpm_short")},
      {7, Crl(L"g_short")}, {17, Crl(L"g_short")}, {18, Crl(L"IDS_CRL_DEGREE_SYMBOL")},
      {26, Crl(L"IDS_CRL_DEGREE_SYMBOL")}, {39, Crl(L"laps_unit")}, {40, Crl(L"laps_unit")},
      {1, L""},             {21, L""},              {23, L""},
      {28, L""},            {31, L""},              {33, L""},
      {36, L""},            {0, L""},               {41, L""},
  };
  for (const auto& [number, unit] : rows) {
    EXPECT_EQ(ValueData_t::UnitStringForType(Kind(number), metric), unit) << number;
  }
  // Spelled out once, because the rows above compare the table with itself and would also agree if
  // both sides returned the bare key.
  EXPECT_EQ(Crl(L"laps_unit"), L"laps");

  FakeUnits_t imperial = metric;
  imperial.speed = &mph;
  EXPECT_EQ(ValueData_t::UnitStringForType(ValueDataType_t::speed, imperial), L"mph");
  FakeUnits_t none;
  EXPECT_EQ(ValueData_t::UnitStringForType(ValueDataType_t::speed, none), L"");
  EXPECT_EQ(ValueData_t::UnitStringForType(ValueDataType_t::distance, none), L"");
}

TEST(HudValueDataKinds, Separators) {
  // Pitch, roll, compass and grade have their unit directly behind the number, as in 12% for a
  // grade. The other numbers tried get a space, even 0, 33 and 99, which have no key.
  for (int number : {18, 19, 26, 27}) EXPECT_EQ(ValueData_t::ValueUnitSeparatorForType(Kind(number)), L"") << number;
  for (int number : {0, 1, 2, 17, 28, 33, 40, 99}) {
    EXPECT_EQ(ValueData_t::ValueUnitSeparatorForType(Kind(number)), L" ") << number;
  }
}

TEST(HudValueDataText, PresentAndMissingValues) {
  // NaN stands for a value that is present but not a number. The lap number (38) and the date (21)
  // treat it as missing, while speed (2) returns an empty text because its caller formats the
  // number.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row_t {
    optional<double> value;
    // Matters in the rows for kind 40, where it is the lap count after the slash: 3.7 of 12.9 is
    // cut to 3/12.
    double maximum;
    int kind;
    // Stands in for one digit and is repeated by the pattern of the kind: "0" gives 00:00.000 for
    // a lap time, and an empty placeholder leaves just /12 for a lap number without a value.
    const wchar_t* placeholder;
    const wchar_t* text;
  };
  // Pace is turned over before it is written: 0.2 gives 1 / 0.2 = 5 seconds, so 0:05. The result
  // is rounded to whole seconds, as 299.6 becomes 300 and reads 5:00; a value of 0 has no such
  // quotient and counts as missing.
  const Row_t rows[] = {
      // pace: the duration of 1/value
      {0.2, 0, 3, L"-", L"0:05"},
      {1.0 / 3725, 0, 3, L"-", L"1:02:05"},
      {1.0 / 299.6, 0, 3, L"-", L"5:00"},
      {{}, 0, 3, L"-", L"--"},
      {0.0, 0, 3, L"-", L"--"},  // standing still: no pace
      // duration, hours always
      {3725, 0, 31, L"-", L"1:02:05"},
      {7200, 0, 31, L"-", L"2:00:00"},
      {59.4, 0, 31, L"-", L"0:00:59"},
      {90000, 0, 31, L"-", L"25:00:00"},  // days count into the hours
      {{}, 0, 31, L"-", L"-:--:--"},
      // lap times, milliseconds always
      {83.25, 0, 34, L"-", L"1:23.250"},
      {5, 0, 35, L"-", L"0:05.000"},
      {3725.5, 0, 37, L"-", L"1:02:05.500"},
      {{}, 0, 34, L"-", L"--:--.---"},
      {{}, 0, 37, L"0", L"00:00.000"},
      // lap numbers and the lap count, rounded down
      {12.9, 0, 36, L"-", L"12"},
      {3, 0, 38, L"-", L"3"},
      {7.5, 0, 39, L"-", L"7"},
      {{}, 0, 39, L"-", L"--"},
      {nan, 0, 38, L"-", L"--"},
      // lap number over the lap count
      {3, 12, 40, L"-", L"3/12"},
      {3.7, 12.9, 40, L"-", L"3/12"},
      {{}, 12, 40, L"-", L"-/12"},
      {{}, 12, 40, L"", L"/12"},
      // kinds whose caller formats the number
      {42.5, 100, 2, L"-", L""},
      {nan, 100, 2, L"-", L""},
      {{}, 100, 2, L"0", L"00"},
      {48.1, 0, 28, L"-", L""},
      {{}, 0, 1, L"#", L"##"},
      {{}, 0, 23, L"-", L"--"},
      {{}, 0, 21, L"-", L"--"},
      {nan, 0, 21, L"-", L"--"},
  };
  for (const Row_t& row : rows) {
    EXPECT_EQ(ValueData_t::ValueStringForType(row.value, -5, row.maximum, Kind(row.kind), row.placeholder), row.text)
        << "kind " << row.kind << ", value " << (row.value ? row.value.value() : -999);
  }

  const std::pair<int, const wchar_t*> missing[] = {
      {31, L"-:--:--"}, {34, L"--:--.---"}, {35, L"--:--.---"}, {37, L"--:--.---"},
      {40, L"-/-"},     {2, L"--"},         {36, L"--"},        {0, L"--"},
  };
  // Asked without a maximum, kind 40 has placeholders on both sides of the slash, whereas above a
  // missing lap number still shows the known count, as in -/12.
  for (const auto& [kind, text] : missing) EXPECT_EQ(ValueData_t::UnknownValueStringForType(Kind(kind), L"-"), text);
  // The placeholder may be longer than one character: the five digit places of -:--:-- each take
  // the whole "xy".
  EXPECT_EQ(ValueData_t::UnknownValueStringForType(Kind(31), L"xy"), L"xy:xyxy:xyxy");
}

// Dates and times are written in the locale's short and medium styles at UTC (the value
// already holds the local offset). The locale is pinned here, not taken from the machine.
class HudValueDataDates : public testing::Test {
 protected:
  // The default locale belongs to the whole process, so it is saved before and put back after each
  // test; otherwise the last pinned locale would reach the tests that run later.
  void SetUp() override { mSaved = icu::Locale::getDefault(); }
  void TearDown() override {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(mSaved, status);
  }
  static void Pin(const char* name) {
    // ICU reads the status before it writes it and does nothing if it already holds a failure, so
    // it has to start as U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale(name), status);
    ASSERT_TRUE(U_SUCCESS(status));
  }

  icu::Locale mSaved;
};

TEST_F(HudValueDataDates, ShortAndMediumStylesAtUtc) {
  const double t = 1394003289;  // 2014-03-05 07:08:09 UTC
  struct Row_t {
    const char* locale;
    int kind;
    const wchar_t* text;
  };
  // Kind 24 uses the medium time style, which adds the seconds. The English times have a narrow
  // no-break space (U+202F) before AM, which comes from ICU's locale data, so an ordinary space
  // would not match.
  const Row_t rows[] = {
      {"en_US", 21, L"3/5/14"},
      {"en_US", 22, L"7:08\u202FAM"},
      {"en_US", 24, L"7:08:09\u202FAM"},
      {"en_US", 25, L"3/5/14, 7:08\u202FAM"},
      {"de_DE", 21, L"05.03.14"},
      {"de_DE", 22, L"07:08"},
      {"de_DE", 24, L"07:08:09"},
      {"de_DE", 25, L"05.03.14, 07:08"},
  };
  for (const Row_t& row : rows) {
    // The locale changes between rows within one process, so a formatter kept from the en_US rows
    // would fail the de_DE ones.
    Pin(row.locale);
    EXPECT_EQ(ValueData_t::ValueStringForType(t, 0, 0, Kind(row.kind), L"-"), row.text)
        << row.locale << " kind " << row.kind;
  }
}

TEST(HudValueData, DefaultCopyAndSetters) {
  ValueData_t data;
  EXPECT_FALSE(data.value.has_value());
  EXPECT_EQ(data.angle, 0.0);
  EXPECT_EQ(data.minimum, 0.0);
  EXPECT_EQ(data.maximum, 0.0);
  EXPECT_TRUE(data.text.empty() && data.unit.empty() && data.label.empty() && data.separator.empty());
  EXPECT_FALSE(data.icon);
  EXPECT_FALSE(data.formatter);
  EXPECT_EQ(data.StringValue(L"-"), L"");  // no formatter, no text

  data.Value(2.5, 135);
  EXPECT_EQ(data.value.value(), 2.5);
  EXPECT_EQ(data.angle, 135);
  data.Value(3);
  EXPECT_EQ(data.value.value(), 3);
  EXPECT_EQ(data.angle, 0);  // the angle goes with the value

  graphics::Factory_t factory;
  data.Icon(std::shared_ptr<graphics::BitmapIntf_t>(factory.CreateBitmap(2, 2)));
  data.text = L"carried";
  data.minimum = 1;
  data.maximum = 9;
  data.formatter = [](const optional<double>& v, double min, double max, const std::wstring& p) {
    return (v ? std::to_wstring(static_cast<int>(v.value())) : p) + L"[" + std::to_wstring(static_cast<int>(min)) +
           L"," + std::to_wstring(static_cast<int>(max)) + L"]";
  };
  const ValueData_t copy = data;
  EXPECT_EQ(copy.icon.get(), data.icon.get());  // shared, not duplicated
  EXPECT_EQ(copy.text, L"carried");
  EXPECT_EQ(copy.StringValue(L"?"), L"3[1,9]");
  EXPECT_EQ(copy.StringForValue(7.0, L"?"), L"7[1,9]");  // the given value, not its own
  EXPECT_EQ(copy.StringForValue(optional<double>(), L"?"), L"?[1,9]");
}

TEST(HudValueData, BoundedAndPercentageValues) {
  struct Row_t {
    double minimum, maximum;
    optional<double> value;
    optional<double> bounded;
    // The wrapped position can lie below 0: -5 in 0..200 gives -5 / 200 = -0.025. Above the range
    // whole widths are taken off: 250 leaves 50, so 50 / 200 = 0.25.
    float plain, wrapped;  // PercentageValue(false), PercentageValue(true)
  };
  // Without a value the position is that of 0 if the range contains it, so -20..20 gives 20 / 40 =
  // 0.5. The empty range 5..5 has a width of 0 and must give 0 instead of a division by it.
  const Row_t rows[] = {
      {0, 200, 250, 200, 1.0f, 0.25f},
      {0, 200, -5, 0, 0.0f, -0.025f},  // the remainder keeps the sign
      {0, 200, 50, 50, 0.25f, 0.25f},
      {0, 200, {}, {}, 0.0f, 0.0f},
      {0, 360, -10, 0, 0.0f, -10.0f / 360},  // wraps below the range
      {0, 360, 730, 360, 1.0f, 10.0f / 360},
      {50, 160, {}, {}, 0.0f, 0.0f},      // no value: at the minimum when 0 is outside
      {-20, -10, {}, {}, 0.0f, 0.0f},
      {-20, 20, {}, {}, 0.5f, 0.5f},      // no value: at 0 when 0 is inside
      {5, 5, 7, 5, 0.0f, 0.0f},           // an empty range
      {5, 5, {}, {}, 0.0f, 0.0f},
      {100, 120, 130, 120, 1.0f, 0.5f},
  };
  for (const Row_t& row : rows) {
    ValueData_t data;
    data.minimum = row.minimum;
    data.maximum = row.maximum;
    if (row.value) data.Value(row.value.value());
    const optional<double> bounded = data.BoundedValue();
    ASSERT_EQ(bounded.has_value(), row.bounded.has_value());
    if (bounded) {
      EXPECT_EQ(bounded.value(), row.bounded.value());
    }
    EXPECT_NEAR(data.PercentageValue(false), row.plain, 1e-6) << row.minimum << ".." << row.maximum;
    EXPECT_NEAR(data.PercentageValue(true), row.wrapped, 1e-6) << row.minimum << ".." << row.maximum;
  }
}

TEST(HudValueData, ReversedRangeDoesNotWrap) {
  ValueData_t data;
  data.minimum = 10;
  data.maximum = 0;
  data.Value(4);
  // The maximum is tested first: a value in a reversed range is held at the maximum.
  EXPECT_EQ(data.BoundedValue().value(), 0);
  EXPECT_FLOAT_EQ(data.PercentageValue(false), 1.0f);

  // Wrapping a reversed range writes a message to standard output. The capture has to start before
  // the call and ends when the text is fetched.
  testing::internal::CaptureStdout();
  const float wrapped = data.PercentageValue(true);
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_FLOAT_EQ(wrapped, 1.0f);  // the start (0) as position: (0 - 10) / (0 - 10)
  EXPECT_NE(log.find("Max value is smaller than min value, most likely this is because the min value or max value "
                     "was defined without the other in the cwg file."),
            std::string::npos)
      << log;
}

TEST(HudValueData, RangeTooNarrowToWrapGivesABoundedPosition) {
  ValueData_t data;
  // As doubles the ends differ by 0.00001, but floats near 1000 lie about 0.00006 apart, so both
  // ends become the same float. A width taken from them is 0, and dividing by it would give
  // infinity or NaN instead of a position.
  data.minimum = 1000;
  data.maximum = 1000.00001;  // not empty, but one step of a float at 1000 is wider
  data.Value(2000);
  const float position = data.PercentageValue(true);
  EXPECT_TRUE(std::isfinite(position));
  EXPECT_GE(position, 0.0f);
  EXPECT_LE(position, 1.0f);
}

}  // namespace hud_valuedata_tests
