// The area brush cache: standard brushes by style (solid palette colours and tiled texture
// pictures, a missing picture included), one object per style and cache, custom brushes
// dropped with the product, and a cache that leaves its scale when it is destroyed.
#include <gtest/gtest.h>

#include <set>

#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "CG_Image.h"
#include "FND_Bundle.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_Pen.h"
#include "MAP_BrushCache.h"
#include "TLX_TestFolder.h"

namespace map_brush_cache_test {

using map::BrushCache_t;
using Style_t = BrushCache_t::BrushType_t;

struct MapBrushCache : ::testing::Test {
  tdb::ProductSelection_t selection;
  map::Scale_t scale{826.0};
};

TEST_F(MapBrushCache, StylesGiveTheirTableColoursOneObjectEach) {
  BrushCache_t cache(selection, scale);
  gdi::CoreGraphicsBrush_t const& transparent = cache.find(Style_t(0));
  EXPECT_EQ(transparent.Color().GetValue(), 0x00000000u);
  EXPECT_FALSE(transparent.Pattern());
  EXPECT_EQ(&cache.find(Style_t(0)), &transparent);
  struct Case_t {
    int style;
    uint32_t argb;
  };
  for (Case_t c : {Case_t{6, 0xFFEBEBEBu}, {29, 0xFF00BFFFu}, {39, 0xFFE0E0FFu}, {55, 0xFF647786u},
                   {81, 0xFF000000u}, {90, 0xFF0000FFu}}) {
    EXPECT_EQ(cache.find(Style_t(c.style)).Color().GetValue(), c.argb) << c.style;
    EXPECT_TRUE(cache.find(Style_t(c.style)).Attribute()) << c.style;
  }
  // Five styles share white, each with a brush of its own.
  std::set<gdi::CoreGraphicsBrush_t const*> whites;
  for (int style : {1, 19, 45, 54, 78}) {
    EXPECT_EQ(cache.find(Style_t(style)).Color().GetValue(), 0xFFFFFFFFu) << style;
    whites.insert(&cache.find(Style_t(style)));
  }
  EXPECT_EQ(whites.size(), 5u);
  // Another cache makes its own brushes.
  BrushCache_t other(selection, scale);
  EXPECT_NE(&other.find(Style_t(1)), &cache.find(Style_t(1)));
}

TEST_F(MapBrushCache, TexturesTileTheirPictureAndAMissingOneStillGivesABrush) {
  tlx::test::TempFolder_t folder;
  cg::Image_t picture(4, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) picture.Row(y)[x] = 0xFF00FF00u;
  }
  bin::stringstream png;
  gdi::CoreGraphicsImage_t(std::move(picture)).ImageToPngStream(png, false);
  folder.MakeFile("bundle/map/Textures/MAP_Texture_Flat.png", png.Buffer());
  fnd::Bundle_t::ResetMainForTesting(base::string::ToUtf8(folder.PathOf("bundle")));
  {
    BrushCache_t cache(selection, scale);
    gdi::CoreGraphicsBrush_t const& flat = cache.find(Style_t(2));
    ASSERT_TRUE(flat.Pattern());
    EXPECT_EQ(flat.Pattern()->Image()->Width(), 4);
    EXPECT_EQ(flat.Pattern()->Image()->Height(), 2);
    // Tundra has no picture in this bundle: the blank stand-in is tiled instead.
    gdi::CoreGraphicsBrush_t const& tundra = cache.find(Style_t(3));
    ASSERT_TRUE(tundra.Pattern());
    EXPECT_EQ(tundra.Pattern()->Image()->Width(), 16);
    EXPECT_EQ(&cache.find(Style_t(3)), &tundra);
  }
  fnd::Bundle_t::ResetMainForTesting();
}

TEST_F(MapBrushCache, CustomBrushesKeepTheFirstAndGoWithTheProduct) {
  BrushCache_t cache(selection, scale);
  BrushCache_t::CustomBrush_t const key(0x0103, 0x02);
  EXPECT_EQ(cache.find(key), cache.custom_end());
  glo::AutoPtr<gdi::CoreGraphicsBrush_t> first(new gdi::CoreGraphicsBrush_t(gdi::Color_t(0xFF112233u), true));
  gdi::CoreGraphicsBrush_t* const kept = first.get();
  auto const entry = cache.insert(key, first);
  EXPECT_EQ(first.get(), nullptr);
  EXPECT_EQ(entry->second.get(), kept);
  glo::AutoPtr<gdi::CoreGraphicsBrush_t> second(new gdi::CoreGraphicsBrush_t(gdi::Color_t(0xFF445566u), true));
  EXPECT_EQ(cache.insert(key, second)->second.get(), kept);
  EXPECT_EQ(second.get(), nullptr);
  // The key orders by type, then subtype, both unsigned.
  EXPECT_EQ(cache.find(BrushCache_t::CustomBrush_t(0x0103, 0x03)), cache.custom_end());
  EXPECT_EQ(cache.find(BrushCache_t::CustomBrush_t(0x0102, 0x02)), cache.custom_end());
  EXPECT_TRUE(BrushCache_t::CustomBrush_t(0x0001, 0xFF) < BrushCache_t::CustomBrush_t(0x8000, 0x00));

  gdi::CoreGraphicsBrush_t const* const standard = &cache.find(Style_t(7));
  scale.SetPixelScale(100.0);  // a scale change keeps every brush
  EXPECT_EQ(cache.find(key)->second.get(), kept);
  cache.ProductUpdate();
  EXPECT_EQ(cache.find(key), cache.custom_end());
  EXPECT_EQ(&cache.find(Style_t(7)), standard);
}

TEST_F(MapBrushCache, ADestroyedCacheIsNoLongerToldOfScaleChanges) {
  { BrushCache_t cache(selection, scale); }
  scale.SetPixelScale(2000.0);  // would reach freed memory if the cache were still listed
  scale.ScreenSizeChanged();
}

TEST(MapBrushCacheDeathTest, StylesWithoutARowAreFailedAssertions) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  tdb::ProductSelection_t selection;
  map::Scale_t scale(826.0);
  BrushCache_t cache(selection, scale);
  for (int style : {72, -1, 91}) EXPECT_DEATH(cache.find(Style_t(style)), "") << style;
}

}  // namespace map_brush_cache_test
