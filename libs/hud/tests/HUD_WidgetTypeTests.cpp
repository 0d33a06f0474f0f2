// Widget types: keys, order, equality and titles.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "BASE_String.h"
#include "HUD_ValueData.h"
#include "HUD_WidgetType.h"

namespace hud_widgettype_tests {

using hud::NonDataWidgetType_t;
using hud::ValueDataType_t;
using hud::WidgetType_t;

// The complete line with its newline, so that the length of a log can be compared with a multiple
// of it.
const std::string cWarning = "WARNING: unsupported compare for WidgetType_t <.\n";

// Counts matches that do not overlap, as each search resumes behind the previous match. `part`
// must not be empty, since the search would then never advance.
size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

TEST(HudWidgetType, KeysAndFields) {
  struct Row_t {
    WidgetType_t type;
    const wchar_t* key;
    bool hasValue, hasNonValue;
  };
  // The last two rows are the types from zero: the key still tells their families apart, but
  // neither flag is set.
  const Row_t rows[] = {
      {WidgetType_t(ValueDataType_t::speed), L"ValueDataType:2", true, false},
      {WidgetType_t(ValueDataType_t::currentLapNumberOverTotalLapCount), L"ValueDataType:40", true, false},
      {WidgetType_t(ValueDataType_t::movieTime), L"ValueDataType:33", true, false},
      {WidgetType_t(NonDataWidgetType_t::track), L"NonValueDataType:1", false, true},
      {WidgetType_t(NonDataWidgetType_t::logo), L"NonValueDataType:2", false, true},
      {WidgetType_t(ValueDataType_t::none), L"ValueDataType:0", false, false},
      {WidgetType_t(NonDataWidgetType_t::none), L"NonValueDataType:0", false, false},
  };
  for (const Row_t& row : rows) {
    EXPECT_EQ(row.type.KeyString(), row.key);
    EXPECT_EQ(row.type.HasValueDataType(), row.hasValue) << row.key;
    EXPECT_EQ(row.type.HasNonValueDataType(), row.hasNonValue) << row.key;
    // Asking for the side that a type does not have gives `none` instead of failing. The two zero
    // rows pass through both of these checks.
    if (!row.hasValue) {
      EXPECT_EQ(row.type.ValueDataType(), ValueDataType_t::none) << row.key;
    }
    if (!row.hasNonValue) {
      EXPECT_EQ(row.type.NonValueDataType(), NonDataWidgetType_t::none) << row.key;
    }
  }
  // These lines pick rows by position, the lap count at 1 and the track at 3, so the table cannot
  // be reordered without changing them.
  EXPECT_EQ(rows[1].type.ValueDataType(), ValueDataType_t::currentLapNumberOverTotalLapCount);
  EXPECT_EQ(rows[3].type.NonValueDataType(), NonDataWidgetType_t::track);
}

TEST(HudWidgetType, EqualityFollowsTheKey) {
  EXPECT_TRUE(WidgetType_t(ValueDataType_t::speed) == WidgetType_t(ValueDataType_t::speed));
  EXPECT_FALSE(WidgetType_t(ValueDataType_t::speed) == WidgetType_t(NonDataWidgetType_t::track));
  // Kind 1 and the track share their number, not their key.
  EXPECT_FALSE(WidgetType_t(ValueDataType_t::generic) == WidgetType_t(NonDataWidgetType_t::track));
  // Both numbers are 0, but the prefixes of the keys differ, so even the two empty types are
  // unequal.
  EXPECT_FALSE(WidgetType_t(ValueDataType_t::none) == WidgetType_t(NonDataWidgetType_t::none));
}

TEST(HudWidgetType, SetsOrderValueKindsBeforeNonDataKinds) {
  // Capturing starts before the set is built, because its insertions already call the comparison
  // under test.
  testing::internal::CaptureStdout();
  // Five types go in and four come out, as speed is given twice. They are listed out of order so
  // that the sorting has work to do.
  const std::set<WidgetType_t> types = {
      WidgetType_t(NonDataWidgetType_t::logo), WidgetType_t(ValueDataType_t::heartRate),
      WidgetType_t(NonDataWidgetType_t::track), WidgetType_t(ValueDataType_t::speed),
      WidgetType_t(ValueDataType_t::speed)};
  std::vector<std::wstring> keys;
  for (const WidgetType_t& type : types) keys.push_back(type.KeyString());
  EXPECT_EQ(keys, (std::vector<std::wstring>{L"ValueDataType:2", L"ValueDataType:6", L"NonValueDataType:1",
                                             L"NonValueDataType:2"}));

  const WidgetType_t speed(ValueDataType_t::speed), track(NonDataWidgetType_t::track);
  // Both directions and a type against itself are checked, as std::set needs a strict order: at
  // most one direction true, and nothing less than itself.
  EXPECT_TRUE(speed < track);
  EXPECT_FALSE(track < speed);
  EXPECT_FALSE(speed < speed);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // ordinary pairs never warn
}

// A comparison with a zero type on either side gives false and prints a warning. As false both
// ways means equivalent to std::set, a set would keep just one of the two zero types, although ==
// tells them apart.
TEST(HudWidgetType, TypesFromZeroCannotBeOrdered) {
  const WidgetType_t zeroValue(ValueDataType_t::none), zeroNonData(NonDataWidgetType_t::none);
  const WidgetType_t speed(ValueDataType_t::speed), logo(NonDataWidgetType_t::logo);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(zeroValue < zeroNonData);
  EXPECT_FALSE(zeroNonData < zeroValue);
  EXPECT_FALSE(speed < zeroValue);
  EXPECT_FALSE(zeroValue < logo);
  const std::string log = testing::internal::GetCapturedStdout();
  // One warning for each of the four comparisons above.
  EXPECT_EQ(Count(log, cWarning), 4u) << log;
  // The total length shows that nothing but those four warnings was printed.
  EXPECT_EQ(log.size(), 4 * cWarning.size()) << log;
}

TEST(HudWidgetType, Titles) {
  EXPECT_EQ(hud::TitleStringForWidgetType(WidgetType_t(NonDataWidgetType_t::track)),
            base::string::Resource(L"crl", L"IDS_CRL_84", __FILE__, __LINE__));
  // The literal pins the text itself; the comparison above would also pass if both sides came back
  // empty.
  EXPECT_EQ(hud::TitleStringForWidgetType(WidgetType_t(NonDataWidgetType_t::track)), L"Track");
  EXPECT_EQ(hud::TitleStringForWidgetType(WidgetType_t(NonDataWidgetType_t::logo)), L"Logo");
  // Titles of value kinds are those of `ValueData_t`, and the literal below pins the wording in
  // the same way.
  EXPECT_EQ(hud::TitleStringForWidgetType(WidgetType_t(ValueDataType_t::heartRate)),
            hud::ValueData_t::TitleStringForType(ValueDataType_t::heartRate));
  EXPECT_EQ(hud::TitleStringForWidgetType(WidgetType_t(ValueDataType_t::heartRate)), L"Heart Rate");
  // A real kind can lack a title too: it gives an empty string, just as the zero types do.
  EXPECT_EQ(hud::TitleStringForWidgetType(WidgetType_t(ValueDataType_t::utcTime)), L"");
  EXPECT_EQ(hud::TitleStringForWidgetType(WidgetType_t(ValueDataType_t::none)), L"");
  EXPECT_EQ(hud::TitleStringForWidgetType(WidgetType_t(NonDataWidgetType_t::none)), L"");
}

}  // namespace hud_widgettype_tests
