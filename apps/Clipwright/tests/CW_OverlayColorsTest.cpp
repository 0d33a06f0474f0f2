// The colour swatches of the overlay panel: the previews drawn once per run into an emptied
// "OverlayColors" folder (the transparency pattern under partly transparent swatches only,
// the outline's border), and the lookup of a dock colour among the swatches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "BASE_Utf.h"
#include "CG_Image.h"
#include "CG_ImageFile.h"
#include "CW_OverlayCatalogue.h"
#include "CW_OverlayItems.h"
#include "HUD_ColorSwatch.h"
#include "HUD_DefaultColors.h"

namespace cw_overlay_colors_test {

namespace fs = std::filesystem;
using base::graphics::Color_t;

// Decodes the image file afresh on each call, so a caller can compare pixels by path alone.
// Coordinates must stay below the expected size: x from 0 to 155, y from 0 to 109.
cg::Pixel_t PixelAt(const std::wstring& path, int x, int y) {
  const cg::Image_t image = cg::LoadImageFile(base::string::ToUtf8(path), 0);
  EXPECT_EQ(image.Width(), 156);
  EXPECT_EQ(image.Height(), 110);
  return cg::UnpackPixel(image.Row(y)[x]);
}

class OverlayColors : public testing::Test {
 protected:
  // The catalogue is static and generates its previews once per run, so without a reset before and
  // after each test one test's lists would carry over into the next.
  void SetUp() override { OverlayCatalogue::resetForTesting(); }
  void TearDown() override { OverlayCatalogue::resetForTesting(); }
};

TEST_F(OverlayColors, ThePatternShowsOnlyUnderPartlyTransparentSwatches) {
  OverlayCatalogue::generateColorThumbnails();  // makes the preview folder
    const auto preview = [](const Color_t& color) {
    auto item = OverlayCatalogue::colorItemFromColorSwatch(hud::ColorSwatch_t(color));
    // An EXPECT, since a lambda that returns a value cannot hold one of gtest's fatal assertions.
    EXPECT_FALSE(item->thumbnailPath().empty());
    return item->thumbnailPath();
  };
  // x 5 and x 50 lie in neighbouring squares of the stretched pattern.
  const std::wstring half = preview(Color_t(255, 0, 0, 128));
  // Half transparent red lets the two squares show through in their own tones, so the pixels
  // differ.
  EXPECT_NE(PixelAt(half, 5, 50), PixelAt(half, 50, 50));
  EXPECT_EQ(PixelAt(half, 5, 50).a, 255);  // over the opaque pattern

  const std::wstring opaque = preview(Color_t(255, 0, 0, 255));
  // Full alpha covers any pattern, so both squares give exactly the swatch colour.
  EXPECT_EQ(PixelAt(opaque, 5, 50), (cg::Pixel_t{255, 0, 0, 255}));
  EXPECT_EQ(PixelAt(opaque, 50, 50), PixelAt(opaque, 5, 50));

  const std::wstring clear = preview(Color_t(255, 0, 0, 0));
  // Alpha 0 in the file shows that no pattern was drawn: with one beneath, the alpha would be 255,
  // as in the half transparent case.
  EXPECT_EQ(PixelAt(clear, 5, 50).a, 0);
  EXPECT_EQ(PixelAt(clear, 50, 50).a, 0);
}

TEST_F(OverlayColors, AnOutlineColourGivesABorder) {
  OverlayCatalogue::generateColorThumbnails();
  auto outlined = OverlayCatalogue::colorItemFromColorSwatch(
      hud::ColorSwatch_t(Color_t(0, 0, 0, 255), Color_t(0, 255, 0, 255)));
  const std::wstring path = outlined->thumbnailPath();
  // One point on each edge: 155 and 109 are the last column and row of a 156 by 110 image.
  // Spelling out std::pair in the first element fixes the type for the bare braces after it.
  for (const auto& [x, y] : {std::pair{0, 50}, {155, 50}, {70, 0}, {70, 109}}) {
    EXPECT_EQ(PixelAt(path, x, y), (cg::Pixel_t{0, 255, 0, 255})) << x << "," << y;
  }
  // Column 3 already has the fill colour, so the left border is at most three pixels wide.
  EXPECT_EQ(PixelAt(path, 3, 50), (cg::Pixel_t{0, 0, 0, 255}));
  EXPECT_EQ(PixelAt(path, 70, 55), (cg::Pixel_t{0, 0, 0, 255}));
  auto plain = OverlayCatalogue::colorItemFromColorSwatch(hud::ColorSwatch_t(Color_t(0, 0, 0, 255)));
  EXPECT_EQ(PixelAt(plain->thumbnailPath(), 0, 50), (cg::Pixel_t{0, 0, 0, 255}));
}

TEST_F(OverlayColors, GeneratedOncePerRunIntoAnEmptiedFolder) {
  const fs::path folder = base::string::ToUtf8(OverlayCatalogue::tempColorFolderPath());
  // Made by hand, so that a leftover file is there before the first generation.
  fs::create_directories(folder);
  std::ofstream(folder / "stale-preview") << "old";

  OverlayCatalogue::generateColorThumbnails();
  EXPECT_FALSE(fs::exists(folder / "stale-preview"));
  // Fatal checks, because the lines below dereference both lists.
  ASSERT_TRUE(OverlayCatalogue::accentColorItems());
  ASSERT_TRUE(OverlayCatalogue::bgColorItems());
  EXPECT_EQ(OverlayCatalogue::accentColorItems()->size(), hud::WidgetAccentColorSwatches().size());
  EXPECT_EQ(OverlayCatalogue::bgColorItems()->size(), hud::WidgetBackgroundColorSwatches().size());
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    ++files;
    EXPECT_EQ(entry.path().extension(), "");  // named by a GUID alone
  }
  // One file for each swatch of both lists; a surviving leftover would make the count too high.
  EXPECT_EQ(files, hud::WidgetAccentColorSwatches().size() + hud::WidgetBackgroundColorSwatches().size());
  EXPECT_EQ(OverlayCatalogue::accentColorItems()->front()->color().Color().ARGB(),
            hud::WidgetAccentColorSwatches().front().Color().ARGB());

  // A second call keeps the lists and the files.
  std::ofstream(folder / "kept") << "x";
  // Holding the first item lets the later comparison tell the same object from an equal one in a
  // rebuilt list.
  auto first = OverlayCatalogue::accentColorItems()->front();
  OverlayCatalogue::generateColorThumbnails();
  EXPECT_EQ(OverlayCatalogue::accentColorItems()->front(), first);
  // Had the second call emptied the folder again, this file would be gone.
  EXPECT_TRUE(fs::exists(folder / "kept"));
}

TEST_F(OverlayColors, APreviewThatCannotBeWrittenLeavesTheItemWithoutOne) {
  std::string name = base::string::ToUtf8(OverlayCatalogue::tempColorFolderPath());
  // With a trailing slash, parent_path() would give the folder itself, and create_directories
  // would then make the very directory that a file has to stand in for.
  if (name.back() == '/') name.pop_back();
  const fs::path folder = name;
  fs::remove_all(folder);
  fs::create_directories(folder.parent_path());
  // A regular file at this path means that no preview can be created below it. The temporary
  // stream closes at the end of the statement.
  std::ofstream(folder) << "a file where the folder should be";
  auto item = OverlayCatalogue::colorItemFromColorSwatch(hud::ColorSwatch_t(Color_t(1, 2, 3, 255)));
  EXPECT_TRUE(item->thumbnailPath().empty());
  EXPECT_EQ(item->color().Color().ARGB(), Color_t(1, 2, 3, 255).ARGB());
  // Removes the blocking file, so that later tests can create the folder at this path.
  fs::remove_all(folder);
}

TEST_F(OverlayColors, ADockColourSelectsTheFirstSwatchWithTheSame32BitValue) {
  OverlayCatalogue::ColorItems_t items;
  // Items 0 and 2 are equal and item 1 differs from them in alpha alone. The empty thumbnail path
  // suffices, as the lookup goes by colour.
  for (const Color_t& color : {Color_t(10, 20, 30, 255), Color_t(10, 20, 30, 128), Color_t(10, 20, 30, 255)}) {
    items.push_back(OverlayColorItem::itemWithColorSwatch(hud::ColorSwatch_t(color), L""));
  }
  // The answer is {0}, not {0, 2}: the search ends at the first match.
  EXPECT_EQ(OverlayCatalogue::indexSetForColor(Color_t(10, 20, 30, 255), items), (std::set<size_t>{0}));
  EXPECT_EQ(OverlayCatalogue::indexSetForColor(Color_t(10, 20, 30, 128), items), (std::set<size_t>{1}));
  // A blue value off by one is no match, and no match is nullopt rather than an empty set.
  EXPECT_EQ(OverlayCatalogue::indexSetForColor(Color_t(10, 20, 31, 255), items), std::nullopt);
  EXPECT_EQ(OverlayCatalogue::indexSetForColor(Color_t(10, 20, 30, 255), {}), std::nullopt);
}

}  // namespace cw_overlay_colors_test
