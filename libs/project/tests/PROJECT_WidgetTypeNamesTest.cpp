// The display names of widget types: the library's kind titles, the editor's own names of
// the left and right G-forces, shared names, and the kinds without a name.
#include <gtest/gtest.h>

#include <string>

#include "HUD_WidgetType.h"
#include "PROJECT_WidgetTypeNames.h"

namespace project_widget_type_names_test {

using hud::ValueDataType_t;

std::wstring Name(int number) {
  return app::LocalizedStringForWidgetType(hud::WidgetType_t(static_cast<ValueDataType_t>(number)));
}

TEST(WidgetTypeNames, NamesFromTheTables) {
  EXPECT_EQ(Name(2), L"Speed");
  EXPECT_EQ(Name(11), L"Lateral G-Force");
  EXPECT_EQ(Name(14), L"Left G-Force");
  EXPECT_EQ(Name(15), L"Right G-Force");
  EXPECT_EQ(Name(34), L"Current Lap Time");
  EXPECT_EQ(app::LocalizedStringForWidgetType(hud::WidgetType_t(hud::NonDataWidgetType_t::track)), L"Track");
  EXPECT_EQ(app::LocalizedStringForWidgetType(hud::WidgetType_t(hud::NonDataWidgetType_t::logo)), L"Logo");
}

TEST(WidgetTypeNames, SharedAndMissingNames) {
  EXPECT_EQ(Name(22), Name(24));  // time and precise time
  EXPECT_EQ(Name(38), Name(40));  // lap number, and lap number over lap count
  for (int number : {1, 23, 33}) EXPECT_EQ(Name(number), L"") << number;
  // Every other kind from 2 to 40 finds its text (a missing text would show its key).
  for (int number = 2; number <= 40; ++number) {
    if (number == 23 || number == 33) continue;
    const std::wstring name = Name(number);
    EXPECT_FALSE(name.empty()) << number;
    EXPECT_EQ(name.find(L'_'), std::wstring::npos) << number;
  }
}

}  // namespace project_widget_type_names_test
