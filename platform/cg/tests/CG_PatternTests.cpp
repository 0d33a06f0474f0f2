// Line ends and corners, image tiles and gradients as stroke and fill paints, kept by the
// state stack; font files added to the process and faces resolved to their names.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "CG_Context.h"
#include "CG_Image.h"
#include "CG_Pattern.h"
#include "CG_Text.h"

namespace cg_pattern_tests {

TEST(CgPattern, CapsJoinsAndPaintsFollowTheStateStack) {
  cg::Image_t target(8, 8);
  cg::Context_t context(target);
  auto tile = std::make_shared<cg::Image_t>(2, 2);
  for (int y = 0; y < 2; ++y) tile->Row(y)[0] = tile->Row(y)[1] = 0xFF00FF00u;
  const std::shared_ptr<const cg::Pattern_t> tiles = cg::Pattern_t::ImageTiles(tile, false, cg::AffineTransform_t{});
  context.SetFillColor({1, 0, 0, 1});
  context.Save();
  context.SetLineCap(cg::LineCap_t::square);
  context.SetLineJoin(cg::LineJoin_t::bevel);
  context.SetFillPattern(tiles);
  EXPECT_EQ(context.LineCap(), cg::LineCap_t::square);
  EXPECT_EQ(context.LineJoin(), cg::LineJoin_t::bevel);
  context.AddRect({{0, 0}, {4, 4}});
  context.FillPath();
  context.Restore();
  EXPECT_EQ(context.LineCap(), cg::LineCap_t::butt);  // Cairo's start
  EXPECT_EQ(context.LineJoin(), cg::LineJoin_t::miter);
  context.AddRect({{4, 4}, {4, 4}});
  context.FillPath();
  EXPECT_EQ(target.Row(1)[1], 0xFF00FF00u);
  EXPECT_EQ(target.Row(5)[5], 0xFFFF0000u);
  EXPECT_THROW(cg::Pattern_t::ImageTiles(std::make_shared<cg::Image_t>(), false, {}), std::invalid_argument);

  // A gradient painted over the clip, from blue to transparent.
  cg::Image_t strip(10, 1);
  cg::Context_t stripContext(strip);
  stripContext.PaintPattern(*cg::Pattern_t::LinearGradient({0, 0}, {10, 0}, {0, 0, 1, 1}, {0, 0, 1, 0}));
  EXPECT_GT(cg::UnpackPixel(strip.Row(0)[0]).a, 240);
  EXPECT_LT(cg::UnpackPixel(strip.Row(0)[9]).a, 15);
}

TEST(CgText, FontFilesJoinTheProcessAndFacesResolveToTheirNames) {
  EXPECT_EQ(cg::AddApplicationFontFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"),
            std::vector<std::string>{"DejaVu Sans"});
  const std::string text = ::testing::TempDir() + "not-a-font.ttf";
  std::ofstream(text) << "plain text";
  EXPECT_TRUE(cg::AddApplicationFontFile(text).empty());
  EXPECT_TRUE(cg::AddApplicationFontFile("").empty());
  const cg::ResolvedFont_t resolved = cg::ResolveFontFace("DejaVu Sans Mono");
  EXPECT_EQ(resolved.family, "DejaVu Sans Mono");
  EXPECT_EQ(resolved.postScriptName, "DejaVuSansMono");
}

}  // namespace cg_pattern_tests
