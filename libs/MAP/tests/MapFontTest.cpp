// The map font and the label font cache: the stored size repaired only in memory, both
// settings written on a change, listeners told, a description never read half-changed by
// another thread; the label styles' sizes and underline, derived fonts of the base font,
// and which fonts survive a product or font change.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "BASE_Utf.h"
#include "FND_Bundle.h"
#include "GDI_Bitmap.h"
#include "GDI_CoreGraphicsContext.h"
#include "MAP_Font.h"
#include "MapFontBundle.h"
#include "MAP_FontCache.h"
#include "TLX_TestFolder.h"
#include "WIN_RegKey.h"

namespace map_font_test {

using map::FontCache_t;
using Style_t = FontCache_t::FontType_t;

// Gives each caller a key without the two font settings, so that values stored by an earlier run
// or an earlier loop round cannot reach the font under test. The name suffix keeps the tests' keys
// apart.
win::RegKey_t FreshKey(std::wstring const& name) {
  win::RegKey_t key(win::SettingsKey(), L"MapFontTest" + name);
  key.Delete(L"MapFontFamilyName");
  key.Delete(L"MapFontPointSize");
  return key;
}

// Reads the setting itself, not a font's copy in memory, so a test can tell a repaired size from a
// stored one.
float StoredSize(win::RegKey_t const& key) { return win::ConstRegValue_t<float>(key, L"MapFontPointSize").Get(); }

// The font is const and never set, so the values found in the key afterwards were written by its
// constructor.
TEST(MapFont, AFirstRunStoresTheDefaults) {
  win::RegKey_t const key = FreshKey(L"First");
  map::Font_t const font(key);
  EXPECT_EQ(font.Get().name, gdi::BaseFontName());
  EXPECT_DOUBLE_EQ(font.Get().size, 12.0);
  EXPECT_EQ(win::ConstRegValue_t<std::wstring>(key, L"MapFontFamilyName").Get(), gdi::BaseFontName());
  EXPECT_EQ(StoredSize(key), 12.0f);
}

TEST(MapFont, ATooSmallStoredSizeStartsAtTwelveAndStaysStored) {
  struct Case_t {
    float stored;
    double used;
  };
  // The limit is 2.0 and is itself accepted. A smaller size is replaced by 12, not raised to the
  // limit: 1.5 gives 12.0, while 2.0 stays 2.0.
  for (Case_t c : {Case_t{1.5f, 12.0}, {0.0f, 12.0}, {-3.0f, 12.0}, {2.0f, 2.0}, {30.5f, 30.5}}) {
    win::RegKey_t const key = FreshKey(L"Small");
    // Stored before the font is made, because the constructor is what reads it.
    win::RegValue_t<float>(key, L"MapFontPointSize").Set(c.stored);
    map::Font_t const font(key);
    EXPECT_DOUBLE_EQ(font.Get().size, c.used) << c.stored;
    EXPECT_EQ(StoredSize(key), c.stored);
  }
}

// Counts its notifications in a plain int. The test reads it right after Set, so the call must
// have been made by the time Set returns.
struct Counter_t : map::FontListener_t {
  void FontUpdated() override { ++calls; }
  int calls = 0;
};

TEST(MapFont, SetWritesBothSettingsAndTellsTheListeners) {
  win::RegKey_t const key = FreshKey(L"Set");
  map::Font_t font(key);
  Counter_t told, removed;
  font.AddListener(&told);
  font.AddListener(&removed);
  font.RemoveListener(&removed);
  font.Set(gdi::FontDescription_t(L"DejaVu Serif", 10.7));
  // The height is the size cut to a whole number: 10.7 gives 10, where rounding would give 11.
  EXPECT_EQ(font.Height(), 10);
  EXPECT_EQ(font.Get().name, L"DejaVu Serif");
  EXPECT_EQ(told.calls, 1);
  EXPECT_EQ(removed.calls, 0);
  EXPECT_EQ(StoredSize(key), 10.7f);
  EXPECT_EQ(win::ConstRegValue_t<std::wstring>(key, L"MapFontFamilyName").Get(), L"DejaVu Serif");
  // No lower bound on a change; the next start repairs it.
  font.Set(gdi::FontDescription_t(L"DejaVu Serif", 1.0));
  EXPECT_EQ(font.Height(), 1);
  // A second font on the same key stands for the next start: it reads the stored 1.0 and begins at
  // 12.
  EXPECT_DOUBLE_EQ(map::Font_t(key).Get().size, 12.0);
}

TEST(MapFont, ADrawingThreadSeesTheOldOrTheNewDescriptionWhole) {
  win::RegKey_t const key = FreshKey(L"Race");
  map::Font_t font(key);
  gdi::FontDescription_t const a(L"A family name long enough to live on the heap", 9.0);
  gdi::FontDescription_t const b(L"Another family name, longer still, on the heap too", 21.0);
  // Set before the reader starts; otherwise the default description, which is neither a nor b,
  // would be counted as torn.
  font.Set(a);
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done) {
      gdi::FontDescription_t const seen = font.Get();
      // The two descriptions differ in both name and size, so a mixture of them matches neither
      // side.
      bool const whole = (seen.name == a.name && seen.size == a.size) || (seen.name == b.name && seen.size == b.size);
      if (!whole) ++torn;
    }
  });
  // Even rounds set b and odd rounds set a. As a was set before the loop, every round changes the
  // description.
  for (int i = 0; i < 300; ++i) font.Set(i % 2 ? a : b);
  done = true;
  reader.join();
  EXPECT_EQ(torn, 0);
}

// Label styles in the map font's family; derived fonts in the base font, by default
// "Verdana", which the test bundle supplies.
struct MapFontCache : ::testing::Test {
  // The folder is a member, so it exists before SetUp and is destroyed after TearDown, when the
  // main bundle no longer points into it.
  void SetUp() override { map_test::UseMapFontBundle(folder); }
  void TearDown() override { fnd::Bundle_t::ResetMainForTesting(); }
  tlx::test::TempFolder_t folder;
};

TEST_F(MapFontCache, LabelStylesTakeTheirTableSizeInTheMapFontsFamily) {
  map::InitializeFontTable();
  FontCache_t cache;
  struct Case_t {
    int style;
    float size;
  };
  // The map font is set to 20 points here, yet no style has that size: only the family comes from
  // it.
  for (Case_t c : {Case_t{0, 14.0f}, {1, 11.0f}, {2, 10.0f}, {3, 9.0f}, {4, 16.38f}, {5, 11.62f}, {6, 22.12f},
                   {10, 10.5f}, {15, 10.5f}}) {
    gdi::Font_t const* const font = cache.find(Style_t(c.style));
    EXPECT_EQ(static_cast<float>(font->Size()), c.size) << c.style;
    EXPECT_EQ(font->Name(), L"DejaVu Sans") << c.style;
    EXPECT_EQ(cache.find(Style_t(c.style)), font) << c.style;
  }
  for (int style = 0; style <= 15; ++style) EXPECT_EQ(cache.find(Style_t(style))->Underline(), style == 15) << style;
  // Any size code of a standard style gives the standard font.
  EXPECT_EQ(cache.find(FontCache_t::FontDescriptor_t(4, Style_t(3))), cache.find(Style_t(3)));
}

TEST_F(MapFontCache, DerivedFontsScaleTheBaseFont) {
  FontCache_t cache;
  struct Case_t {
    int sizeCode;
    float size;
  };
  // The factors apply to 12 points: code 4 gives 14.4, code 2 gives 8.4, and the other codes
  // tried, even -7, give 10.8.
  for (Case_t c : {Case_t{4, 12.0f * 1.2f}, {2, 12.0f * 0.7f}, {0, 12.0f * 0.9f}, {1, 12.0f * 0.9f}, {3, 12.0f * 0.9f},
                   {-7, 12.0f * 0.9f}}) {
    gdi::Font_t const* const font = cache.find(FontCache_t::FontDescriptor_t(c.sizeCode, FontCache_t::gcDerivedFont));
    EXPECT_EQ(static_cast<float>(font->Size()), c.size) << c.sizeCode;
    EXPECT_EQ(font->Name(), L"Verdana");
    EXPECT_FALSE(font->Underline());
  }
  EXPECT_NEAR(cache.find(FontCache_t::FontDescriptor_t(4, FontCache_t::gcDerivedFont))->Size(), 14.4, 1e-5);
  // Codes 0 and 1 give equal sizes but separate fonts, since the size code is part of the key.
  EXPECT_NE(cache.find(FontCache_t::FontDescriptor_t(0, FontCache_t::gcDerivedFont)),
            cache.find(FontCache_t::FontDescriptor_t(1, FontCache_t::gcDerivedFont)));
}

TEST_F(MapFontCache, AProductChangeKeepsLabelFontsAndAFontChangeRenewsAll) {
  FontCache_t cache;
  FontCache_t::FontDescriptor_t const derived(4, FontCache_t::gcDerivedFont);
  // These pointers hold the old fonts through the changes, so a new font cannot be given the same
  // address and pass for the old one.
  glo::SmartPtr_t<gdi::Font_t const> const label(cache.find(Style_t(1)));
  glo::SmartPtr_t<gdi::Font_t const> const before(cache.find(derived));
  cache.ProductUpdate();
  EXPECT_EQ(cache.find(Style_t(1)), label.Get());
  EXPECT_NE(cache.find(derived), before.Get());

  map::Font().Set(gdi::FontDescription_t(L"DejaVu Serif", 13.0));
  EXPECT_EQ(cache.find(Style_t(1))->Name(), L"DejaVu Sans");  // until the owner passes it on
  // Setting the map font does not reach the cache by itself. After this call derived fonts scale
  // the new map font instead of the base font: 13 * 1.2 = 15.6.
  cache.UpdateFont();
  EXPECT_NE(cache.find(Style_t(1)), label.Get());
  EXPECT_EQ(cache.find(Style_t(1))->Name(), L"DejaVu Serif");
  EXPECT_EQ(cache.find(derived)->Name(), L"DejaVu Serif");
  EXPECT_NEAR(cache.find(derived)->Size(), 13.0 * 1.2, 1e-5);
}

TEST_F(MapFontCache, TextDimensionsAreMeasuredInTheDescriptorsFontWhichStaysSelected) {
  map::InitializeFontTable();
  FontCache_t cache;
  gdi::Bitmap_t bitmap(200, 100);
  gdi::CoreGraphicsContext_t context(bitmap);
  gdi::Size_t small, large, again;
  cache.GetTextDimensions(L"Mill Street", FontCache_t::FontDescriptor_t(0, Style_t(3)), context, small);  // 9 pt
  // This call must come last, as the measurement below relies on its font still being selected.
  // 22.12 points is about 2.46 times 9, which leaves room above the factor of 2 tested next.
  cache.GetTextDimensions(L"Mill Street", FontCache_t::FontDescriptor_t(0, Style_t(6)), context, large);  // 22.12 pt
  EXPECT_GT(small.width, 0.0);
  EXPECT_GT(large.width, 2.0 * small.width);
  EXPECT_GT(large.height, 2.0 * small.height);
  // The same measure as the drawing interface gives with the font it was left with.
  again = context.MeasureString(L"Mill Street", gdi::RenderIntf_t::sbTypographic);
  EXPECT_EQ(again.width, large.width);
  EXPECT_EQ(again.height, large.height);
}

TEST(MapFontCacheDeathTest, StylesWithoutARowAreFailedAssertions) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  FontCache_t cache;
  // Style 15 is the last with a row, so 16 is the first beyond it. Each death happens in a child
  // process, so the loop goes on.
  for (int style : {16, -1, 17}) EXPECT_DEATH(cache.find(Style_t(style)), "") << style;
}

}  // namespace map_font_test
