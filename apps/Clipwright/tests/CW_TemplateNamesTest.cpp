// Display names of the fixed templates and the template categories: each the text of its
// key in the table "hud", and equal to what the gauge engine makes of a template file's
// stored category or dock name, so the catalogue's lookups by name meet.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "BASE_String.h"
#include "CW_TemplateNames.h"
#include "HUD_WidgetDock.h"

namespace cw_template_names_test {

struct Case_t {
  std::wstring (*function)();
  const wchar_t* key;
  const wchar_t* stored;  // the category or dock name a template file stores
  bool isCategory;
};

TEST(TemplateNames, EachNameIsItsHudKeyAndMeetsTheGaugeEngine) {
  const Case_t cases[] = {
      {app::EmptyTemplateName, L"template_none", L"none", false},
      {app::DefaultTemplateName, L"template_default", L"Default", false},
      {app::ClassicTemplateName, L"template_classic", L"CLASSIC", false},
      {app::AllTemplateCategoryName, L"category_all", L"all", true},
      {app::GeneralTemplateCategoryName, L"category_general", L"GENERAL", true},
      {app::CyclingTemplateCategoryName, L"category_cycling", L"cycling", true},
      {app::AutomotiveTemplateCategoryName, L"category_automotive", L"Automotive", true},
      {app::AviationTemplateCategoryName, L"category_aviation", L"aviation", true},
      {app::CustomTemplateCategoryName, L"category_custom", L"Custom", true},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(std::string(c.key, c.key + std::wcslen(c.key)));
    const std::wstring name = c.function();
    EXPECT_FALSE(name.empty());
    EXPECT_NE(name, c.key);  // found in the table, not the key echoed back
    EXPECT_EQ(name, base::string::Resource(L"hud", c.key, __FILE__, __LINE__));
    if (c.isCategory) {
      EXPECT_EQ(hud::LocalizedCategory(c.stored), name);
    } else {
      hud::WidgetDock_t dock;
      dock.Name(c.stored);
      EXPECT_EQ(dock.LocalizedName(), name);
    }
  }
}

TEST(TemplateNames, AnyOtherStoredCategoryIsShownUnchanged) {
  EXPECT_EQ(hud::LocalizedCategory(L"Boats & Sailing"), L"Boats & Sailing");
  EXPECT_EQ(hud::LocalizedCategory(L""), L"");
}

}  // namespace cw_template_names_test
