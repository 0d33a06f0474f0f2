// DIB sections: linear pixel indexing, fills and replacements, snapshots that stay
// until the pixels are handed out again, sections made from images, and the alpha
// correction of map symbols.
#include <gtest/gtest.h>

#include "CG_Image.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_DibSection.h"

namespace gdi_dib_section_test {

// Pixels are counted as x + y * width, and x may run past its row: with a width of 4, At(5, 0),
// At(1, 1) and section[5] all mean index 5.
TEST(GdiDibSection, AtIndexesTheRasterLinearly) {
  gdi::DibSection_t section;
  section.Create(4, 2);
  EXPECT_EQ(section.Width(), 4u);
  section[5] = 0xFF123456u;
  EXPECT_EQ(section.At(5, 0), 0xFF123456u);  // column 1 of row 1
  EXPECT_EQ(&section.At(1, 1), &section[5]);
  // Index 7 was not written, so the zero shows that Create hands out cleared pixels.
  EXPECT_EQ(section.At(3, 1), 0u);
}

TEST(GdiDibSectionDeathTest, IndexesPastThePixelsAreBrokenPreconditions) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  gdi::DibSection_t section;
  section.Create(4, 2);
  // Bounds are checked on the linear index: 0 + 2 * 4 = 8, the first one past the 4 * 2 pixels,
  // the same as section[8] below.
  EXPECT_DEATH(section.At(0, 2), "");
  EXPECT_DEATH(section[8], "");
  gdi::DibSection_t empty;
  EXPECT_DEATH(empty.Fill(0), "");
  EXPECT_DEATH(empty.Replace(0, 1), "");
  // The target rectangle fits; it is the source without pixels that breaks the precondition.
  EXPECT_DEATH(section.Blt(0, 0, 1, 1, empty, 0, 0), "");
}

TEST(GdiDibSection, SnapshotsLastUntilThePixelsChange) {
  gdi::DibSection_t section;
  section.Create(3, 3);
  section.Fill(0xFFFFFFFFu);
  const gdi::CoreGraphicsImage_t& first = section.GetImage();
  const cg::Image_t* pixels = first.ImagePtr().get();
  EXPECT_EQ(section.GetImage().ImagePtr().get(), pixels);  // no pixel access between them
  EXPECT_EQ(first.Image().Row(2)[2], 0xFFFFFFFFu);

  section.Replace(0xFFFFFFFFu, 0);
  // Reading through a non-const section also hands out pixels, so the GetImage below has to build
  // a new snapshot.
  for (unsigned long i = 0; i < 9; ++i) EXPECT_EQ(section[i], 0u);
  const gdi::CoreGraphicsImage_t& cleared = section.GetImage();
  EXPECT_EQ(cleared.Image().Row(1)[1], 0u);
  section.At(0, 0) = 0xFF00FF00u;  // handing out a pixel empties the snapshot
  EXPECT_EQ(section.GetImage().Image().Row(0)[0], 0xFF00FF00u);

  gdi::DibSection_t source;
  source.Create(2, 2);
  source.Fill(0xFF0000FFu);
  // The 2 x 2 block covers columns 1 to 2 of rows 1 to 2, so (2, 2) turns blue while column 0 of
  // row 1 keeps its zero.
  section.Blt(1, 1, 2, 2, source, 0, 0);
  EXPECT_EQ(section.GetImage().Image().Row(2)[2], 0xFF0000FFu);
  EXPECT_EQ(section.GetImage().Image().Row(1)[0], 0u);
}

TEST(GdiDibSection, SectionsFromImagesAndTheFallbackImage) {
  cg::Image_t picture(5, 3);
  picture.Row(2)[4] = 0x80402010u;
  const gdi::CoreGraphicsImage_t image(std::move(picture));
  gdi::DibSection_t section;
  section.CreateFromBitmap(image);
  EXPECT_EQ(section.Width(), 5u);
  EXPECT_EQ(section.Height(), 3u);
  EXPECT_EQ(section.At(4, 2), 0x80402010u);  // top row first, as in the image

  gdi::DibSection_t empty;
  // An image without a picture leaves the section without pixels instead of raising; GetImage then
  // answers with one lasting transparent 16 x 16 image.
  empty.CreateFromBitmap(gdi::CoreGraphicsImage_t());
  EXPECT_FALSE(empty.HasPixels());
  const gdi::CoreGraphicsImage_t& fallback = empty.GetImage();
  EXPECT_EQ(fallback.Width(), 16);
  EXPECT_EQ(fallback.Image().Row(15)[15], 0u);
  EXPECT_EQ(&empty.GetImage(), &fallback);
  section.Clear();
  EXPECT_FALSE(section.HasPixels());
  EXPECT_EQ(section.GetImage().Width(), 16);
}

TEST(GdiDibSection, MapSymbolAlphaIsInverted) {
  // Alpha a becomes 255 - a, so 0x40 (64) turns into 0xBF (191). The colour bits stay as they are,
  // even where the alpha becomes zero.
  gdi::DibSection_t::Pixel_t pixels[] = {0x00FF0000u, 0xFF000000u, 0x40102030u};
  gdi::CorrectMapImageAlpha(pixels, 3);
  EXPECT_EQ(pixels[0], 0xFFFF0000u);
  EXPECT_EQ(pixels[1], 0x00000000u);
  EXPECT_EQ(pixels[2], 0xBF102030u);
}

}  // namespace gdi_dib_section_test
