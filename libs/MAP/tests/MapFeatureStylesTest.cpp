// The merged lookup of a feature's styles, from its four numbers and from the feature
// prepared once, against the caches' separate lookups, and against caches made fresh in the
// same state: every area, line and label style and every point type below 0x400 (with types
// above), through scale changes over the zoom range, a map font change, emptied and removed
// slots, a product change; style numbers without a row fail as the separate lookups do.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "FND_Bundle.h"
#include "GDI_Font.h"
#include "GDI_Pen.h"
#include "MAP_FeatureStyles.h"
#include "MAP_Font.h"
#include "MapFontBundle.h"
#include "TLX_TestFolder.h"

namespace map_feature_styles_test {

using map::BrushCache_t;
using map::FontCache_t;
using map::PenCache_t;

struct Feature_t {
  int area;
  int line;
  int label;
  unsigned short type;
  unsigned char subtype;
};

// Every style of each kind at least once (the kinds' counts are coprime, so the pairs vary)
// and every point type below 0x400 with changing subtypes, then types above.
std::vector<Feature_t> const& Features() {
  static std::vector<Feature_t> const features = [] {
    std::vector<Feature_t> list;
    for (unsigned i = 0; i < 0x400 + 64; ++i) {
      int area = static_cast<int>(i % 91);
      if (area == 72) area = 71;
      unsigned short const type = static_cast<unsigned short>(i < 0x400 ? i : 0x400 + (i - 0x400) * 1021);
      list.push_back({area, static_cast<int>(i % 103), static_cast<int>(i % 16), type,
                      static_cast<unsigned char>((i * 37) & 0xFF)});
    }
    return list;
  }();
  return features;
}

map::FeatureStyleKey_t Prepare(Feature_t const& f) {
  return map::FeatureStyleKey_t(BrushCache_t::BrushType_t(f.area), PenCache_t::PenType_t(f.line),
                                FontCache_t::FontType_t(f.label), f.type, f.subtype);
}

struct MapFeatureStyles : ::testing::Test {
  void SetUp() override {
    map_test::UseMapFontBundle(folder);
    // Prepared once, as a tile's features are, and drawn in every state below.
    for (Feature_t const& f : Features()) prepared.push_back(Prepare(f));
  }
  void TearDown() override { fnd::Bundle_t::ResetMainForTesting(); }

  // Each feature through the merged lookup, then the separate ones (the same objects), then
  // caches made fresh in the view's state (equal objects).
  void ExpectSameAnswers(char const* state) {
    BrushCache_t freshBrushes(selection, scale);
    PenCache_t freshPens(selection, scale, false);
    FontCache_t freshFonts;
    // Slots made by the first pass, read by the second; every other feature asks through the
    // prepared feature first (so that it makes the slots), the others through the four
    // numbers, swapped from one state to the next.
    ++states;
    for (int pass = 0; pass < 2; ++pass) {
      for (std::size_t i = 0; i < Features().size(); ++i) {
        Feature_t const& f = Features()[i];
        bool const preparedFirst = (i + states) % 2 == 0;
        map::FeatureStyles_t merged{}, fromPrepared{};
        if (preparedFirst) fromPrepared = map::FindFeatureStyles(brushes, pens, fonts, prepared[i]);
        merged = map::FindFeatureStyles(brushes, pens, fonts, BrushCache_t::BrushType_t(f.area),
                                        PenCache_t::PenType_t(f.line), FontCache_t::FontType_t(f.label), f.type,
                                        f.subtype);
        if (!preparedFirst) fromPrepared = map::FindFeatureStyles(brushes, pens, fonts, prepared[i]);
        SCOPED_TRACE(::testing::Message() << state << " pass " << pass << " area " << f.area << " line " << f.line
                                          << " label " << f.label << " type " << f.type);
        ASSERT_EQ(fromPrepared.brush, merged.brush);
        ASSERT_EQ(fromPrepared.pen, merged.pen);
        ASSERT_EQ(fromPrepared.font, merged.font);
        ASSERT_EQ(fromPrepared.symbol, merged.symbol);
        ASSERT_EQ(merged.brush, &brushes.find(BrushCache_t::BrushType_t(f.area)));
        ASSERT_EQ(merged.pen, pens.find(PenCache_t::PenType_t(f.line)));
        ASSERT_EQ(merged.font, fonts.find(FontCache_t::FontType_t(f.label)));
        ASSERT_EQ(merged.symbol, map::symbol_flat::PlainLookup(f.type, f.subtype));

        gdi::CoreGraphicsBrush_t const& brush = freshBrushes.find(BrushCache_t::BrushType_t(f.area));
        ASSERT_EQ(merged.brush->Color().GetValue(), brush.Color().GetValue());
        ASSERT_EQ(static_cast<bool>(merged.brush->Pattern()), static_cast<bool>(brush.Pattern()));
        gdi::CoreGraphicsPen_t const* const pen = freshPens.find(PenCache_t::PenType_t(f.line));
        ASSERT_EQ(merged.pen->Width(), pen->Width());
        ASSERT_EQ(merged.pen->Color().GetValue(), pen->Color().GetValue());
        ASSERT_EQ(merged.pen->Dash().IsSolid(), pen->Dash().IsSolid());
        gdi::Font_t const* const font = freshFonts.find(FontCache_t::FontType_t(f.label));
        ASSERT_EQ(merged.font->Size(), font->Size());
        ASSERT_EQ(merged.font->Name(), font->Name());
        ASSERT_EQ(merged.font->Underline(), font->Underline());
      }
    }
  }

  tlx::test::TempFolder_t folder;
  tdb::ProductSelection_t selection;
  map::Scale_t scale{826.0};
  BrushCache_t brushes{selection, scale};
  PenCache_t pens{selection, scale, false};
  FontCache_t fonts;
  std::vector<map::FeatureStyleKey_t> prepared;
  std::size_t states = 0;
};

TEST_F(MapFeatureStyles, TheMergedLookupGivesTheSeparateLookupsAnswersInEveryState) {
  ExpectSameAnswers("first use");
  // Over the zoom range, the zoomed pens made anew where the multiplier moves.
  for (double pixelScale : {100.0, 1.0, 48.0, 49.0, 826.0, 10000.0, 682276.0, 1e9, 100.0}) {
    scale.SetPixelScale(pixelScale);
    ExpectSameAnswers("scale change");
  }
  map::Font().Set(gdi::FontDescription_t(L"DejaVu Serif", 13.0));
  fonts.UpdateFont();
  ExpectSameAnswers("map font change");
  for (int style : {16, 25, 0, 102, 103, -1}) pens.RemovePen(PenCache_t::PenType_t(style));
  ExpectSameAnswers("pens removed");
  brushes.ClearStandardCache();
  pens.ClearStandardCache();
  fonts.ClearStandardCache();
  ExpectSameAnswers("caches emptied");
  brushes.ProductUpdate();
  pens.ProductUpdate();
  fonts.ProductUpdate();
  ExpectSameAnswers("product change");
}

// The symbol of the merged lookup for every subtype of every type below 0x400 and a spread
// of subtypes of every type above, with the three slots made, against the two-level table.
TEST_F(MapFeatureStyles, TheMergedLookupsSymbolIsThePlainTablesIndexForEveryTypeAndSubtype) {
  std::size_t differences = 0;
  for (unsigned type = 0; type <= 0xFFFF; ++type) {
    for (unsigned s = 0; s < 256; s += type < 0x400 ? 1 : 37) {
      auto const t = static_cast<unsigned short>(type);
      auto const sub = static_cast<unsigned char>(s);
      map::FeatureStyles_t const styles =
          map::FindFeatureStyles(brushes, pens, fonts, BrushCache_t::BrushType_t(1), PenCache_t::PenType_t(1),
                                 FontCache_t::FontType_t(1), t, sub);
      map::FeatureStyles_t const fromPrepared =
          map::FindFeatureStyles(brushes, pens, fonts, Prepare({1, 1, 1, t, sub}));
      int const plain = map::symbol_flat::PlainLookup(t, sub);
      if ((styles.symbol != plain || fromPrepared.symbol != plain) && ++differences <= 5) {
        ADD_FAILURE() << std::hex << type << "/" << s << ": " << std::dec << styles.symbol << " and "
                      << fromPrepared.symbol << " against " << plain;
      }
    }
  }
  EXPECT_EQ(differences, 0u);
}

// Death tests in forked children of this process, for this test only: its 34 cases then
// cost a fork each instead of a fresh start of the whole test program. Each child fails
// from the same caches as the process made them (the threadsafe style would make them again
// in a new process the same way); the suite runs before the other tests, with no other
// thread running.
class MapFeatureStylesForkedDeaths_t {
 public:
  MapFeatureStylesForkedDeaths_t() : mStyle(GTEST_FLAG_GET(death_test_style)) {
    GTEST_FLAG_SET(death_test_style, "fast");
  }
  ~MapFeatureStylesForkedDeaths_t() { GTEST_FLAG_SET(death_test_style, mStyle); }
  MapFeatureStylesForkedDeaths_t(MapFeatureStylesForkedDeaths_t const&) = delete;
  MapFeatureStylesForkedDeaths_t& operator=(MapFeatureStylesForkedDeaths_t const&) = delete;

 private:
  std::string mStyle;
};

TEST(MapFeatureStylesDeathTest, StyleNumbersWithoutARowFailAsTheSeparateLookupsDo) {
  MapFeatureStylesForkedDeaths_t const forked;
  tdb::ProductSelection_t selection;
  map::Scale_t scale(826.0);
  BrushCache_t brushes(selection, scale);
  PenCache_t pens(selection, scale, false);
  FontCache_t fonts;
  // Made slots for the valid numbers, so that only the bad one can fail.
  static_cast<void>(map::FindFeatureStyles(brushes, pens, fonts, BrushCache_t::BrushType_t(1), PenCache_t::PenType_t(1),
                                           FontCache_t::FontType_t(1), 0x0016, 0x05));
  struct Case_t {
    int area;
    int line;
    int label;
  };
  // Numbers past a byte whose low byte is a made style's (257, 769, -255) must fail too.
  for (Case_t c : {Case_t{72, 1, 1}, {91, 1, 1}, {127, 1, 1}, {128, 1, 1}, {-1, 1, 1}, {1, 103, 1}, {1, 127, 1},
                   {1, 1, 16}, {1, 1, 127}, {1, 1, -1}, {255, 1, 1}, {257, 1, 1}, {1, 255, 1}, {1, 769, 1},
                   {1, 1, 255}, {1, 1, 257}, {-255, 1, 1}}) {
    EXPECT_DEATH(static_cast<void>(map::FindFeatureStyles(brushes, pens, fonts, BrushCache_t::BrushType_t(c.area),
                                                          PenCache_t::PenType_t(c.line), FontCache_t::FontType_t(c.label),
                                                          0x0016, 0x05)),
                 "")
        << c.area << " " << c.line << " " << c.label;
    map::FeatureStyleKey_t const key = Prepare({c.area, c.line, c.label, 0x0016, 0x05});
    EXPECT_DEATH(static_cast<void>(map::FindFeatureStyles(brushes, pens, fonts, key)), "")
        << "prepared " << c.area << " " << c.line << " " << c.label;
  }
}

// The merged lookup reads the point style table without testing that it is filled: the first
// style cache made, whichever kind it is, fills it. Each case runs in a process of its own
// (a test before it may have filled the table).
enum class FirstCache_t { brushes, pens, fonts, preparedFeature };

void ExpectTheFirstCacheFillsThePointStyleTable(FirstCache_t first) {
  if (map::symbol_flat::gUnfilled.load() == 0) GTEST_SKIP() << "the table is filled: runs alone";
  tdb::ProductSelection_t selection;
  map::Scale_t scale(826.0);
  std::optional<BrushCache_t> brushes;
  std::optional<PenCache_t> pens;
  std::optional<FontCache_t> fonts;
  switch (first) {
    case FirstCache_t::brushes: brushes.emplace(selection, scale); break;
    case FirstCache_t::pens: pens.emplace(selection, scale, false); break;
    case FirstCache_t::fonts: fonts.emplace(); break;
    case FirstCache_t::preparedFeature: {
      // Preparing looks the symbol up, which fills the table.
      map::FeatureStyleKey_t const key = Prepare({3, 16, 6, 0x0016, 0x30});
      EXPECT_EQ(key.Symbol(), map::symbol_flat::PlainLookup(0x0016, 0x30));
      break;
    }
  }
  ASSERT_EQ(map::symbol_flat::gUnfilled.load(), 0u);
  if (!brushes) brushes.emplace(selection, scale);
  if (!pens) pens.emplace(selection, scale, false);
  if (!fonts) fonts.emplace();
  for (int pass = 0; pass < 2; ++pass) {  // slots made by the first pass, read by the second
    for (unsigned short type : {0x0000, 0x0016, 0x0102, 0x0145, 0x01FF, 0x0200, 0x03FF, 0x9999, 0xFFFF}) {
      for (unsigned subtype : {0x00u, 0x05u, 0x30u, 0xFFu}) {
        map::FeatureStyles_t const styles =
            map::FindFeatureStyles(*brushes, *pens, *fonts, BrushCache_t::BrushType_t(3), PenCache_t::PenType_t(16),
                                   FontCache_t::FontType_t(6), type, static_cast<unsigned char>(subtype));
        EXPECT_EQ(styles.symbol, map::symbol_flat::PlainLookup(type, static_cast<unsigned char>(subtype)))
            << type << "/" << subtype;
        auto const sub = static_cast<unsigned char>(subtype);
        map::FeatureStyles_t const fromPrepared =
            map::FindFeatureStyles(*brushes, *pens, *fonts, Prepare({3, 16, 6, type, sub}));
        EXPECT_EQ(fromPrepared.symbol, styles.symbol) << type << "/" << subtype;
        EXPECT_EQ(fromPrepared.pen, styles.pen);
      }
    }
  }
}

TEST(MapFeatureStylesAlone, ABrushCacheMadeFirstFillsThePointStyleTable) {
  ExpectTheFirstCacheFillsThePointStyleTable(FirstCache_t::brushes);
}
TEST(MapFeatureStylesAlone, APenCacheMadeFirstFillsThePointStyleTable) {
  ExpectTheFirstCacheFillsThePointStyleTable(FirstCache_t::pens);
}
TEST(MapFeatureStylesAlone, AFontCacheMadeFirstFillsThePointStyleTable) {
  ExpectTheFirstCacheFillsThePointStyleTable(FirstCache_t::fonts);
}
TEST(MapFeatureStylesAlone, AFeaturePreparedFirstFillsThePointStyleTable) {
  ExpectTheFirstCacheFillsThePointStyleTable(FirstCache_t::preparedFeature);
}

}  // namespace map_feature_styles_test
