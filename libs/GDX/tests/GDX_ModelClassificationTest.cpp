// The product family of a described unit from its display name and model description.
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>

#include "GDX_ModelClassification.h"

namespace gdx_model_classification_test {

TEST(GdxModelClassification, TheRulesInOrder) {
  const struct {
    const wchar_t* name;
    const wchar_t* description;
    uint32_t type;
  } cases[] = {
      {L"", L"", 0},
      {L"KELVARA 10", L"", 1},
      {L"", L"My KelVara", 1},
      {L"quenby", L"kelvara", 1},  // an earlier rule wins whichever text holds it
      {L"Trekmap", L"", 2},         // no number token
      {L"trekmap 5105", L"", 2},    // a token of list X (which holds one of list Y): not 8
      {L"trekmap 62", L"", 8},
      {L"trekmap", L"Model 73 x 88", 8},  // lists Y and Z: Y wins
      {L"trekmap 94", L"", 9},
      {L"Unit 5105", L"", 0},  // numbers count only under trekmap
      {L"pelmar", L"", 3},
      {L"SARNIBEX", L"", 5},
      {L"sarni", L"", 4},
      {L"s\u00e4rni", L"", 4},
      {L"s\u00e4rnibex", L"", 5},
      {L"brevant", L"", 7},
      {L"t\u012brlo", L"", 7},
      {L"v\u014dsk", L"", 10},
      {L"", L"aqxz", 11},  // inside a longer word, in any case
      {L"Quenby qx", L"", 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gdx::ClassifyDeviceModel(c.name, c.description), c.type) << c.name << " / " << c.description;
  }
}

// The comparison upper-cases by the process's locale: in the C locale an accented capital
// is not the upper case of its small letter, in a UTF-8 locale it is.
TEST(GdxModelClassification, UpperCasingFollowsTheGlobalLocale) {
  const std::locale before = std::locale::global(std::locale::classic());
  EXPECT_EQ(gdx::ClassifyDeviceModel(L"S\u00c4RNI", L""), 0u);
  EXPECT_EQ(gdx::ClassifyDeviceModel(L"SARNI", L""), 4u);
  try {
    std::locale::global(std::locale("C.UTF-8"));
    EXPECT_EQ(gdx::ClassifyDeviceModel(L"S\u00c4RNI", L""), 4u);
    EXPECT_EQ(gdx::ClassifyDeviceModel(L"V\u014cSK", L""), 10u);
  } catch (const std::runtime_error&) {
    std::locale::global(before);
    GTEST_SKIP() << "no C.UTF-8 locale here";
  }
  std::locale::global(before);
}

}  // namespace gdx_model_classification_test
