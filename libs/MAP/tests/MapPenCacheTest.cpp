// The line pen cache: table pens by style, the zoomed styles' widths at several scales and
// their renewal only when the multiplier moves, pattern pens, custom pens dropped with the
// product and never zoomed, and the zoom multiplier's bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "CG_Image.h"
#include "FND_Bundle.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_Pen.h"
#include "MAP_PenCache.h"
#include "MAP_Utilities.h"
#include "TLX_TestFolder.h"

namespace map_pen_cache_test {

using map::PenCache_t;
using Style_t = PenCache_t::PenType_t;

TEST(MapZoomMultiplier, FollowsTheScaleBetweenItsBounds) {
  struct Case_t {
    double scale;
    float expected;
    float tolerance;
  };
  for (Case_t c : {Case_t{826.0, 1.0f, 0.0f}, {1.0, 3.0f, 0.0f}, {0.0207, 3.0f, 0.001f}, {48.0, 3.0f, 0.0f},
                   {49.0, 2.978f, 0.001f}, {100.0, 2.1272f, 0.0005f}, {10000.0, 0.532f, 0.001f},
                   {682276.0, 0.25f, 0.0f}, {1e9, 0.25f, 0.0f}}) {
    EXPECT_NEAR(map::CalculateZoomMultiplier(c.scale, 1.0, 3.0, 0.25, 826.0), c.expected, c.tolerance) << c.scale;
  }
  // At the reference scale the factor is bounded alone.
  EXPECT_FLOAT_EQ(map::CalculateZoomMultiplier(826.0, 5.0, 3.0, 0.25, 826.0), 3.0f);
  EXPECT_FLOAT_EQ(map::CalculateZoomMultiplier(826.0, 0.1, 3.0, 0.25, 826.0), 0.25f);
}

struct MapPenCache : ::testing::Test {
  tdb::ProductSelection_t selection;
  map::Scale_t scale{826.0};
};

TEST_F(MapPenCache, TablePensAtTheReferenceScale) {
  PenCache_t cache(selection, scale, false);
  struct Case_t {
    int style;
    double width;
    uint32_t argb;
    bool solid;
  };
  for (Case_t c : {Case_t{0, 0.0, 0x00000000u, true}, {2, 1.0, 0xFF0088FFu, true}, {5, 0.5, 0xFFB99466u, true},
                   {14, 3.0, 0xFF808080u, false}, {17, 7.0, 0xFF404040u, true}, {34, 1.0, 0xFF4C4C4Cu, true},
                   {44, 1.0, 0xFF000000u, false}, {97, 2.0, 0xFFFF00FFu, true}, {99, 2.0, 0xFF800000u, false},
                   {102, 2.0, 0xFFC0C0C0u, true}}) {
    gdi::CoreGraphicsPen_t const* const pen = cache.find(Style_t(c.style));
    ASSERT_NE(pen, nullptr);
    EXPECT_DOUBLE_EQ(pen->Width(), c.width) << c.style;
    EXPECT_EQ(pen->Color().GetValue(), c.argb) << c.style;
    EXPECT_EQ(pen->Dash().IsSolid(), c.solid) << c.style;
    EXPECT_EQ(cache.find(Style_t(c.style)), pen) << c.style;
  }
  EXPECT_EQ(cache.find(Style_t(14))->Dash(), gdi::CoreGraphicsLineDash_t::Dash());
  EXPECT_EQ(cache.find(Style_t(44))->Dash(), gdi::CoreGraphicsLineDash_t::Dot());
}

TEST_F(MapPenCache, ZoomedStylesFollowTheScaleOthersDoNot) {
  scale.SetPixelScale(100.0);
  PenCache_t cache(selection, scale, true);
  EXPECT_NEAR(cache.find(Style_t(16))->Width(), 10.636, 0.001);
  EXPECT_DOUBLE_EQ(cache.find(Style_t(15))->Width(), 1.0);

  gdi::CoreGraphicsPen_t const* const plain = cache.find(Style_t(1));
  gdi::CoreGraphicsPen_t const* const zoomed = cache.find(Style_t(3));
  scale.SetPixelScale(100.0);  // the same multiplier: every pen stays
  EXPECT_EQ(cache.find(Style_t(3)), zoomed);

  scale.SetPixelScale(20000.0);
  EXPECT_NEAR(cache.find(Style_t(17))->Width(), 3.22, 0.01);
  EXPECT_NEAR(cache.find(Style_t(3))->Width(), 4 * 0.46, 0.01);  // made again at the new width
  EXPECT_EQ(cache.find(Style_t(1)), plain);
  EXPECT_DOUBLE_EQ(plain->Width(), 1.0);

  scale.SetPixelScale(682276.0);
  gdi::CoreGraphicsPen_t const* const floor = cache.find(Style_t(17));
  EXPECT_DOUBLE_EQ(floor->Width(), 7 * 0.25);
  scale.SetPixelScale(5e7);  // beyond the bound the multiplier is the same: the pen stays
  EXPECT_EQ(cache.find(Style_t(17)), floor);

  // Every zoomed style and no other one scales.
  scale.SetPixelScale(826.0 * 826.0 * 4);
  int zoomedStyles = 0;
  map::Scale_t const referenceScale(826.0);
  PenCache_t reference(selection, referenceScale, false);
  for (int style = 0; style <= 102; ++style) {
    double const ratio = cache.find(Style_t(style))->Width() / reference.find(Style_t(style))->Width();
    if (reference.find(Style_t(style))->Width() > 0 && ratio != 1.0) {
      EXPECT_DOUBLE_EQ(ratio, 0.25) << style;
      ++zoomedStyles;
    }
  }
  EXPECT_EQ(zoomedStyles, 21);
}

TEST_F(MapPenCache, CustomPensKeepTheFirstAreNotZoomedAndGoWithTheProduct) {
  PenCache_t cache(selection, scale, false);
  PenCache_t::CustomPen_t const key(0x0001, 0x00, true, false);
  glo::AutoPtr<gdi::CoreGraphicsPen_t> first(new gdi::CoreGraphicsPen_t(gdi::Color_t(0xFF102030u), 2.0));
  gdi::CoreGraphicsPen_t* const kept = first.get();
  EXPECT_EQ(cache.insert(key, first)->second.get(), kept);
  EXPECT_EQ(first.get(), nullptr);
  glo::AutoPtr<gdi::CoreGraphicsPen_t> second(new gdi::CoreGraphicsPen_t(gdi::Color_t(0xFF405060u), 3.0));
  EXPECT_EQ(cache.insert(key, second)->second.get(), kept);
  EXPECT_EQ(cache.find(PenCache_t::CustomPen_t(0x0001, 0x00, true, true)), cache.custom_end());
  EXPECT_EQ(cache.find(PenCache_t::CustomPen_t(0x0001, 0x00, false, false)), cache.custom_end());
  EXPECT_TRUE(PenCache_t::CustomPen_t(1, 0, false, true) < PenCache_t::CustomPen_t(1, 0, true, false));
  EXPECT_TRUE(PenCache_t::CustomPen_t(1, 0xFF, true, true) < PenCache_t::CustomPen_t(2, 0, false, false));

  gdi::CoreGraphicsPen_t const* const standard = cache.find(Style_t(9));
  scale.SetPixelScale(100.0);
  EXPECT_EQ(cache.find(key)->second.get(), kept);
  EXPECT_DOUBLE_EQ(kept->Width(), 2.0);
  cache.ProductUpdate();
  EXPECT_EQ(cache.find(key), cache.custom_end());
  EXPECT_EQ(cache.find(Style_t(9)), standard);

  cache.RemovePen(Style_t(9));
  cache.RemovePen(Style_t(10));  // not cached: nothing happens
  EXPECT_DOUBLE_EQ(cache.find(Style_t(9))->Width(), 2.0);
}

TEST_F(MapPenCache, ADestroyedCacheIsNoLongerToldOfScaleChanges) {
  { PenCache_t cache(selection, scale, false); }
  scale.SetPixelScale(2000.0);  // would reach freed memory if the cache were still listed
}

TEST(MapPenCacheDeathTest, StylesWithoutARowAreFailedAssertions) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  tdb::ProductSelection_t selection;
  map::Scale_t scale(826.0);
  PenCache_t cache(selection, scale, false);
  for (int style : {103, -1}) EXPECT_DEATH(cache.find(Style_t(style)), "") << style;
}

// The day pen table loads its pattern pictures once per process, so this runs in a process
// of its own with the bundle in place before the table is built.
TEST(MapPenCacheAlone, PatternRowsCarryTheirPictureAtWidthOne) {
  if (::testing::UnitTest::GetInstance()->test_to_run_count() != 1) GTEST_SKIP();
  tlx::test::TempFolder_t folder;
  cg::Image_t picture(6, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 6; ++x) picture.Row(y)[x] = x % 2 ? 0xFF000000u : 0x00000000u;
  }
  bin::stringstream png;
  gdi::CoreGraphicsImage_t(std::move(picture)).ImageToPngStream(png, false);
  folder.MakeFile("bundle/map/Brushes/sub_cable_style.png", png.Buffer());
  fnd::Bundle_t::ResetMainForTesting(base::string::ToUtf8(folder.PathOf("bundle")));
  map::InitializePenTables();
  tdb::ProductSelection_t selection;
  map::Scale_t scale(100.0);
  PenCache_t cache(selection, scale, false);
  gdi::CoreGraphicsPen_t const* const cable = cache.find(Style_t(65));
  ASSERT_TRUE(cable->Pattern());
  EXPECT_EQ(cable->Pattern()->Image()->Width(), 6);
  EXPECT_DOUBLE_EQ(cable->Width(), 1.0);  // no zoom factor
  EXPECT_EQ(cable->Color().GetValue(), 0xFFB900AAu);
  // A pattern row whose picture is missing keeps its colour and width.
  gdi::CoreGraphicsPen_t const* const stakes = cache.find(Style_t(67));
  EXPECT_DOUBLE_EQ(stakes->Width(), 1.0);
  EXPECT_EQ(stakes->Color().GetValue(), 0xFF000000u);
  fnd::Bundle_t::ResetMainForTesting();
}

}  // namespace map_pen_cache_test
