// Fonts: the cache's sharing and ordering, bundle fonts before the system's, corrected
// PostScript names, unknown names, and the base font of each localisation.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "BASE_Utf.h"
#include "CG_Text.h"
#include "FND_Bundle.h"
#include "GDI_Font.h"
#include "TLX_TestFolder.h"

namespace gdi_font_test {

using gdi::FontDescription_t;

TEST(GdiFont, OneObjectPerNameAndSizeOrderedByNameThenSize) {
  gdi::FontCache_t cache;
  const glo::SmartPtr_t<gdi::Font_t> a = cache.CreateOrRetrieveFont(FontDescription_t(L"DejaVu Sans", 10));
  const glo::SmartPtr_t<gdi::Font_t> b = cache.CreateOrRetrieveFont(FontDescription_t(L"DejaVu Sans", 10));
  const glo::SmartPtr_t<gdi::Font_t> c = cache.CreateOrRetrieveFont(FontDescription_t(L"DejaVu Sans", 12));
  // Equal name and size give the very same object, so fonts can be compared by pointer; the third
  // request differs only in size and makes the second entry.
  EXPECT_EQ(a.Get(), b.Get());
  EXPECT_NE(a.Get(), c.Get());
  EXPECT_EQ(cache.Count(), 2u);
  EXPECT_DOUBLE_EQ(c->Size(), 12);
  EXPECT_FALSE(a->Underline());
  EXPECT_TRUE(FontDescription_t(L"DejaVu Sans", 10) < FontDescription_t(L"DejaVu Sans", 12));
  // The size counts only between equal names: here 20 against 1 changes nothing, nor does 1
  // against 9 in the next check.
  EXPECT_TRUE(FontDescription_t(L"DejaVu", 20) < FontDescription_t(L"DejaVu Sans", 1));  // a prefix first
  EXPECT_FALSE(FontDescription_t(L"b", 1) < FontDescription_t(L"a", 9));
  EXPECT_EQ(&gdi::FontCache(), &gdi::FontCache());
}

TEST(GdiFont, UnknownNamesRaiseAndLeaveNoEntry) {
  gdi::FontCache_t cache;
  // Three ways to fail: a well-formed name that no font has, a lone surrogate that has no valid
  // UTF-8 form, and an empty name.
  for (const std::wstring& name : {std::wstring(L"No Such Family Anywhere"), std::wstring(L"bad\xD800name"),
                                   std::wstring()}) {
    try {
      cache.CreateOrRetrieveFont(FontDescription_t(name, 10));
      ADD_FAILURE() << base::string::ToUtf8(name);
    } catch (const gdi::FontCreationException_t& e) {
      // The message is the requested name unchanged, lone surrogate included, so a caller can tell
      // which font failed.
      EXPECT_EQ(e.Message(), name);
    }
  }
  // A failed creation must not leave an entry behind, or a later request for the same name would
  // find it instead of raising again.
  EXPECT_EQ(cache.Count(), 0u);
}

TEST(GdiFont, NamesTheSystemKnowsUnderAnotherPostScriptNameAreRemembered) {
  // Building the font is what records the correction, so this has to come before the lookup. The
  // record is kept outside the font object and serves later fonts of that name.
  const gdi::Font_t first(FontDescription_t(L"DejaVu Sans Mono", 9));
  EXPECT_EQ(gdi::CorrectedFontName(L"DejaVu Sans Mono"), std::optional<std::wstring>(L"DejaVuSansMono"));
  const gdi::Font_t second(FontDescription_t(L"DejaVu Sans Mono", 9));  // asked as DejaVuSansMono
  EXPECT_EQ(cg::ResolveFontFace(second.Face()).family, "DejaVu Sans Mono");
  // This is already the PostScript name, so there is nothing to correct and the lookup stays
  // empty.
  const gdi::Font_t exact(FontDescription_t(L"DejaVuSans", 9));
  EXPECT_FALSE(gdi::CorrectedFontName(L"DejaVuSans"));
}

TEST(GdiFont, AFamilyOnlyInTheBundleLoadsFromItsFontsFolder) {
  tlx::test::TempFolder_t folder;
  std::filesystem::create_directories(base::string::ToUtf8(folder.PathOf("bundle/Fonts")));
  // Any OpenType file serves; it is known under the bundle's name only through the folder.
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
                             base::string::ToUtf8(folder.PathOf("bundle/Fonts/Talvex Bundle Face.otf")));
  const FontDescription_t description(L"Talvex Bundle Face", 11);
  // The same description must fail before the bundle is set and load afterwards. That proves the
  // font comes from the folder, and that the first failure is not remembered.
  EXPECT_THROW(gdi::Font_t{description}, gdi::FontCreationException_t);
  fnd::Bundle_t::ResetMainForTesting(base::string::ToUtf8(folder.PathOf("bundle")));
  const gdi::Font_t font(description);
  // The face keeps the family stored inside the file; the requested name served only to find the
  // file.
  EXPECT_EQ(cg::ResolveFontFace(font.Face()).family, "DejaVu Serif");
  gdi::Font_t probe(FontDescription_t(L"DejaVu Sans", 8));
  // Called directly, the bundle lookup reports a missing file by returning false, where the
  // constructor raises.
  EXPECT_TRUE(probe.InitWithBundleFont(description));
  EXPECT_FALSE(probe.InitWithBundleFont(FontDescription_t(L"Talvex Other Face", 8)));
  // The main bundle is shared by the whole process, so it is put back before the temporary folder
  // goes away.
  fnd::Bundle_t::ResetMainForTesting();
}

TEST(GdiFont, BaseFontsByLocalisation) {
  // The language picks the font and a region such as JP changes nothing, but for Chinese the
  // script decides between SC and TC. Both "-" and "_" separate the parts. Other languages and an
  // empty name get the system font's family.
  EXPECT_EQ(gdi::BaseFontNameFor("ja"), L"Noto Sans CJK JP");
  EXPECT_EQ(gdi::BaseFontNameFor("ja_JP"), L"Noto Sans CJK JP");
  EXPECT_EQ(gdi::BaseFontNameFor("zh-Hans"), L"Noto Sans CJK SC");
  EXPECT_EQ(gdi::BaseFontNameFor("zh_Hant"), L"Noto Sans CJK TC");
  EXPECT_EQ(gdi::BaseFontNameFor("ko"), L"Noto Sans CJK KR");
  const std::wstring system = base::string::FromUtf8(cg::ResolveFontFace(cg::SystemFontFace()).family);
  EXPECT_FALSE(system.empty());
  EXPECT_EQ(gdi::BaseFontNameFor("fr"), system);
  EXPECT_EQ(gdi::BaseFontNameFor(""), system);
  // Each of them is a font the system has.
  for (const char* l : {"ja", "zh-Hans", "zh-Hant", "ko", "fr"}) {
    EXPECT_NO_THROW(gdi::Font_t(FontDescription_t(gdi::BaseFontNameFor(l), 12))) << l;
  }
  EXPECT_FALSE(gdi::BaseFontName().empty());
}

}  // namespace gdi_font_test
