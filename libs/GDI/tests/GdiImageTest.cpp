// Images of the drawing layer: loading files, cropping to whole pixels, the PNG and JPEG
// streams with and without their length (checked with pngcheck and ImageMagick's
// identify), decoding from streams and bytes, and resources of the bundle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>


#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "CG_Image.h"
#include "FND_Bundle.h"
#include "GDI_Bitmap.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_Exception.h"
#include "GDI_ImageFromResource.h"
#include "GDI_Rect.h"
#include "TLX_ExifFixture.h"
#include "TLX_JpegFixture.h"
#include "TLX_PngFixture.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"

namespace gdi_image_test {

// Left half red, right half blue, `width` pixels wide and 6 high.
std::vector<uint8_t> HalvesJpeg(int width) {
  // A single row of RGB triples, handed over once for all six rows.
  std::vector<uint8_t> row;
  for (int x = 0; x < width; ++x) {
    // Integer division gives an odd middle column to the blue side: at width 5, columns 0 and 1
    // are red and 2 to 4 blue.
    const bool left = x < width / 2;
    row.insert(row.end(), {static_cast<uint8_t>(left ? 255 : 0), 0, static_cast<uint8_t>(left ? 0 : 255)});
  }
  return tlx::test::MakeJpeg(width, 6, row, 95);
}

cg::Pixel_t At(gdi::CoreGraphicsImage_t const& image, int x, int y) {
  return cg::UnpackPixel(image.Image().Row(y)[x]);
}

TEST(GdiImage, LoadsFilesAndNamesTheOnesItCannotRead) {
  tlx::test::TempFolder_t folder;
  const std::wstring path = folder.MakeFile("tile.jpg", HalvesJpeg(16));
  gdi::CoreGraphicsImage_t image(path);
  EXPECT_EQ(image.Width(), 16);
  EXPECT_EQ(image.Height(), 6);
  // JPEG is lossy, so the colours are tested against a threshold, at columns well away from the
  // border between the halves.
  EXPECT_GT(At(image, 1, 1).r, 200);
  EXPECT_GT(At(image, 14, 1).b, 200);

  // A file that is absent and one that is there but holds no picture raise the same exception,
  // with the path somewhere in its message.
  for (std::wstring const& bad : {folder.PathOf("missing.jpg"), folder.MakeTextFile("text.jpg", "not an image")}) {
    try {
      gdi::CoreGraphicsImage_t failed(bad);
      ADD_FAILURE() << "loaded";
    } catch (gdi::InvalidImage_t const& e) {
      EXPECT_NE(e.Message().find(bad), std::wstring::npos);
    }
  }
}

TEST(GdiImage, ScaledLoadsKeepTheAspectTurnUprightAndNeverEnlarge) {
  tlx::test::TempFolder_t folder;
  std::vector<uint8_t> row;
  // Red rises from 0 at the left to 252 at the right, so a turned picture can be told from an
  // unturned one.
  for (int x = 0; x < 64; ++x) row.insert(row.end(), {static_cast<uint8_t>(x * 4), 0, 0});
  const std::vector<uint8_t> jpeg = tlx::test::MakeJpeg(64, 48, row, 95);
  const std::wstring plain = folder.MakeFile("plain.jpg", jpeg);
  // EXIF orientation 6 means the stored picture has to be turned a quarter clockwise to stand
  // upright.
  const std::wstring turned = folder.MakeFile("turned.jpg", tlx::test::WithOrientation(jpeg, 6));
  struct Case_t {
    std::wstring path;
    unsigned int size;
    int width, height;
  };
  // The size limits the longer side: 64 x 48 at 16 becomes 16 x 12, since 48 * 16 / 64 = 12. A
  // size of 0 skips both scaling and turning, while any other size turns the picture first, even
  // when it is too large to scale anything: 200 gives 48 x 64.
  const Case_t cases[] = {
      {plain, 0, 64, 48},    {plain, 16, 16, 12},   {plain, 64, 64, 48},  {plain, 1000, 64, 48},
      {turned, 0, 64, 48},   // the whole picture as stored
      {turned, 16, 12, 16},  {turned, 200, 48, 64},
  };
  for (const Case_t& c : cases) {
    gdi::CoreGraphicsImage_t image(c.path, c.size);
    EXPECT_EQ(image.Width(), c.width) << c.size;
    EXPECT_EQ(image.Height(), c.height) << c.size;
  }
  // Turned a quarter clockwise: the stored left edge (dark) is now the top row.
  gdi::CoreGraphicsImage_t upright(turned, 200);
  // Stored column x has become row x, so row 1 has a red of about 4 and row 62 about 248.
  EXPECT_LT(At(upright, 24, 1).r, At(upright, 24, 62).r);
  EXPECT_THROW(gdi::CoreGraphicsImage_t(folder.PathOf("missing.jpg"), 16), gdi::InvalidImage_t);
}

TEST(GdiImage, CropWidensToWholePixelsAndCutsToTheImage) {
  tlx::test::TempFolder_t folder;
  const std::wstring path = folder.MakeFile("tile.jpg", HalvesJpeg(16));
  struct Case_t {
    gdi::Rect_t rect;
    int width, height;
    bool blueLeft;  // the first column of the result is blue
  };
  const Case_t cases[] = {
      {{8, 0, 8, 6}, 8, 6, true},           // the right half
      {{0, 0, 8, 6}, 8, 6, false},          // the left half
      {{4.5, 1.2, 3.2, 2.1}, 4, 3, false},  // 4..7.7 -> 4..8, 1.2..3.3 -> 1..4
      {{12, -5, 40, 40}, 4, 6, true},       // cut to the image
  };
  for (Case_t const& c : cases) {
    // Crop changes the image in place, so each case loads it afresh.
    gdi::CoreGraphicsImage_t image(path);
    image.Crop(c.rect);
    EXPECT_EQ(image.Width(), c.width);
    EXPECT_EQ(image.Height(), c.height);
    // Half of the channel's range separates red from blue despite the JPEG losses.
    EXPECT_EQ(At(image, 0, 0).b > 128, c.blueLeft);
  }
  gdi::CoreGraphicsImage_t image(path);
  gdi::CoreGraphicsImage_t copy(image);
  // Column 16 is the first one past the width of 16, so nothing overlaps. That leaves an empty
  // image and raises nothing, as does the rectangle of no size below.
  image.Crop(gdi::Rect_t(16, 0, 4, 4));  // misses the image
  EXPECT_TRUE(image.IsEmpty());
  EXPECT_EQ(image.Width(), 0);
  EXPECT_EQ(copy.Width(), 16);  // the copy keeps the uncropped picture
  copy.Crop(gdi::Rect_t(2, 2, 0, 0));
  EXPECT_TRUE(copy.IsEmpty());
}

TEST(GdiImage, JpegStreamWithLengthReadsBack) {
  tlx::test::TempFolder_t folder;
  gdi::CoreGraphicsImage_t image(folder.MakeFile("tile.jpg", HalvesJpeg(16)));
  // Cropping first shows that the streams carry the cropped 8 x 3 pixels and not the loaded
  // picture.
  image.Crop(gdi::Rect_t(8, 0, 8, 3));

  bin::stringstream plain;
  image.ImageToJpgStream(plain, false);
  ASSERT_GT(plain.Buffer().size(), 4u);
  // FF D8 is the marker that starts a JPEG, so without the length the picture begins at the first
  // byte.
  EXPECT_EQ(plain.Buffer()[0], 0xFF);
  EXPECT_EQ(plain.Buffer()[1], 0xD8);

  bin::stringstream counted;
  image.ImageToJpgStream(counted, true);
  std::vector<uint8_t> bytes = counted.Buffer();
  uint32_t length = 0;
  std::memcpy(&length, bytes.data(), 4);
  // The prefix is four bytes in the machine's own byte order and does not count itself.
  EXPECT_EQ(length, bytes.size() - 4);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()), plain.Buffer());

  bin::stringstream in(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()));
  // ImageFromStream takes the length as an argument and does not read the prefix, so the four
  // bytes are left out of this stream.
  glo::AutoPtr<gdi::CoreGraphicsImage_t> back = gdi::ImageFromStream(in, length);
  EXPECT_EQ(back->Width(), 8);
  EXPECT_EQ(back->Height(), 3);
  EXPECT_GT(At(*back, 2, 1).b, 200);

  // A length beyond the stream, or bytes that are no image.
  bin::stringstream shortStream(std::vector<uint8_t>(bytes.begin() + 4, bytes.end()));
  // Callers have two failures to handle: a stream shorter than the length gives a null pointer,
  // while enough bytes that are no image raise.
  EXPECT_EQ(gdi::ImageFromStream(shortStream, length + 1).get(), nullptr);
  bin::stringstream garbage(std::vector<uint8_t>(64, 0x41));
  EXPECT_THROW(gdi::ImageFromStream(garbage, 64), gdi::InvalidImage_t);
  // An empty image has nothing to encode, and this raises instead of writing an empty stream.
  EXPECT_THROW(gdi::CoreGraphicsImage_t().ImageToJpgStream(plain, false), gdi::RenderFailed_t);
}

// The first line a command prints, and whether it ended well.
std::vector<uint8_t> RgbaPng(int width, int height) {
  tlx::test::PngFixture_t png;
  png.width = width;
  png.height = height;
  // The samples are red, green, blue and alpha, fully opaque.
  for (int i = 0; i < width * height; ++i) png.samples.insert(png.samples.end(), {200, 100, 50, 255});
  return png.Bytes();
}

TEST(GdiImage, PngAndJpegFilesLoadAtTheirSizeAndPhotosTurnUpright) {
  tlx::test::TempFolder_t folder;
  std::vector<uint8_t> row(400 * 3, 128);
  const std::wstring photo = folder.MakeFile("photo.jpg", tlx::test::WithOrientation(tlx::test::MakeJpeg(400, 200, row), 6));
  // Upright, the photo is 200 x 400; limiting the longer side to 100 gives 50 x 100. Without a
  // size, the load below keeps the stored 400 x 200.
  const gdi::CoreGraphicsImage_t thumbnail(photo, 100);
  EXPECT_EQ(thumbnail.Width(), 50);
  EXPECT_EQ(thumbnail.Height(), 100);
  const gdi::CoreGraphicsImage_t whole(photo);
  EXPECT_EQ(whole.Size(), gdi::Size_t(400, 200));
  const gdi::CoreGraphicsImage_t png(folder.MakeFile("picture.png", RgbaPng(7, 3)));
  EXPECT_EQ(png.Size(), gdi::Size_t(7, 3));
  // Pixels are packed with alpha highest, then red, green and blue: 200, 100 and 50 are C8, 64 and
  // 32.
  EXPECT_EQ(png.Image().Row(2)[6], 0xFFC86432u);
  EXPECT_EQ(gdi::ImageDimensions(folder.PathOf("picture.png")), gdi::Size_t(7, 3));
  EXPECT_THROW(gdi::ImageDimensions(folder.PathOf("none.png")), gdi::InvalidImage_t);
  try {
    // An empty path is refused with a message of its own, as there is no file to name.
    gdi::CoreGraphicsImage_t().Load(std::wstring(), 0);
    ADD_FAILURE();
  } catch (const gdi::InvalidImage_t& e) {
    EXPECT_EQ(e.Message(), L"The URL passed in was NULL");
  }
}

TEST(GdiImage, CopiesShareThePictureButNotTheScale) {
  const gdi::CoreGraphicsImage_t empty;
  EXPECT_EQ(empty.Width(), 0);
  EXPECT_EQ(empty.Size(), gdi::Size_t(0, 0));
  gdi::CoreGraphicsImage_t scaled{cg::Image_t(20, 10)};
  scaled.SetScale(2);
  // The scale divides the reported size and leaves the pixels alone: 20 x 10 at scale 2 reports 10
  // x 5.
  EXPECT_EQ(scaled.Size(), gdi::Size_t(10, 5));
  // Copy construction shares the picture but starts at scale 1 with a new identifier. Assignment
  // further down differs: it takes the scale over and keeps the target's own identifier.
  const gdi::CoreGraphicsImage_t copy(scaled);
  EXPECT_EQ(copy.Size(), gdi::Size_t(20, 10));
  EXPECT_EQ(copy.ImagePtr(), scaled.ImagePtr());
  EXPECT_NE(copy.Identifier(), scaled.Identifier());
  gdi::CoreGraphicsImage_t assigned;
  const std::string identifier = assigned.Identifier();
  assigned = scaled;
  EXPECT_EQ(assigned.Size(), gdi::Size_t(10, 5));
  EXPECT_EQ(assigned.Identifier(), identifier);

  gdi::Bitmap_t bitmap(4, 3);
  *bitmap.At(3, 2) = 0xFF112233u;
  // The image takes its own copy of the bitmap's pixels, so clearing the pixel afterwards does not
  // show in it.
  const gdi::CoreGraphicsImage_t snapshot(bitmap);
  *bitmap.At(3, 2) = 0;
  EXPECT_EQ(snapshot.Image().Row(2)[3], 0xFF112233u);
}

TEST(GdiImage, LengthPrefixedPngStreamsReadBackAndPassPngcheck) {
  tlx::test::TempFolder_t folder;
  gdi::CoreGraphicsImage_t image(folder.MakeFile("tile.jpg", HalvesJpeg(16)));
  bin::stringstream counted;
  image.ImageToPngStream(counted, true);
  const std::vector<uint8_t> bytes = counted.Buffer();
  int32_t length = 0;
  std::memcpy(&length, bytes.data(), 4);
  ASSERT_EQ(static_cast<size_t>(length), bytes.size() - 4);
  bin::stringstream in(bytes);
  // Unlike ImageFromStream, this constructor reads the length prefix itself, so it gets the whole
  // stream.
  const gdi::CoreGraphicsImage_t back(in);
  // Exactly the announced bytes are read, so the stream stays usable for whatever follows the
  // image.
  EXPECT_TRUE(in.good());
  EXPECT_EQ(back.Size(), gdi::Size_t(16, 6));

  bin::stringstream plain;
  image.ImageToPngStream(plain, false);
  EXPECT_EQ(plain.Buffer(), std::vector<uint8_t>(bytes.begin() + 4, bytes.end()));
  // Starts as a failure, so a status that is never filled in cannot pass for success.
  int status = -1;
  // pngcheck tests the chunks and their checksums independently of the decoder used above.
  std::string output =
      tlx::test::SpawnOutput({"pngcheck", base::string::ToUtf8(folder.MakeFile("out.png", plain.Buffer()))}, &status);
  EXPECT_EQ(status, 0) << output;

  bin::stringstream jpeg;
  image.ImageToJpgStream(jpeg, false);
  const std::string jpegPath = base::string::ToUtf8(folder.MakeFile("out.jpg", jpeg.Buffer()));
  // The format asks for type, width, height, quality, both resolutions and their unit, which pins
  // the encoder to quality 50 and 72 pixels per inch.
  output = tlx::test::SpawnOutput({"identify", "-format", "%m %w %h %Q %x %y %U", jpegPath}, &status);
  ASSERT_EQ(status, 0) << output;
  EXPECT_EQ(output, "JPEG 16 6 50 72 72 PixelsPerInch");
}

TEST(GdiImage, BrokenStreamsLeaveTheImageEmptyAndTheStreamBad) {
  tlx::test::TempFolder_t folder;
  gdi::CoreGraphicsImage_t image(folder.MakeFile("picture.png", RgbaPng(5, 5)));
  bin::stringstream counted;
  image.ImageToPngStream(counted, true);
  const std::vector<uint8_t> whole = counted.Buffer();

  // Puts any length before any bytes, so the two can be made to disagree.
  auto length = [](int32_t n, std::vector<uint8_t> rest) {
    std::vector<uint8_t> b(4 + rest.size());
    std::memcpy(b.data(), &n, 4);
    std::copy(rest.begin(), rest.end(), b.begin() + 4);
    return b;
  };
  // The lengths fail in different ways: 1 << 30 announces a gigabyte with four bytes behind it, 0
  // and -5 are no usable sizes, and {1, 2} ends inside the prefix itself. The eight bytes of 0x41
  // match their length and fail only in decoding.
  const std::vector<std::vector<uint8_t>> broken = {
      std::vector<uint8_t>(whole.begin(), whole.end() - 1),  // one byte short
      length(1 << 30, {0x89, 'P', 'N', 'G'}),                // a forged length
      length(0, {}),
      length(-5, std::vector<uint8_t>(16, 0)),
      length(8, std::vector<uint8_t>(8, 0x41)),  // not an image
      {1, 2},
  };
  for (const std::vector<uint8_t>& bytes : broken) {
    bin::stringstream in(bytes);
    const gdi::CoreGraphicsImage_t read(in);
    EXPECT_TRUE(read.IsEmpty());
    // The constructor raises nothing here, so the stream's state and the empty image are how a
    // caller learns of the failure.
    EXPECT_FALSE(in.good());
  }

  bin::stringstream none(whole);
  // A length of 0 gives null even though the stream has bytes to read.
  EXPECT_EQ(gdi::ImageFromStream(none, 0).get(), nullptr);
  // Undecodable bytes give null here, whereas LoadJpgImage below raises, in its case on a valid
  // PNG. The + 4 skips the length prefix.
  EXPECT_EQ(gdi::LoadPngImage({1, 2, 3}).get(), nullptr);
  EXPECT_EQ(gdi::LoadPngImage(std::vector<uint8_t>(whole.begin() + 4, whole.end()))->Width(), 5);
  EXPECT_THROW(gdi::LoadJpgImage(std::vector<uint8_t>(whole.begin() + 4, whole.end())), gdi::InvalidImage_t);
  EXPECT_EQ(gdi::LoadJpgImage(HalvesJpeg(8))->Width(), 8);
}

class GdiImageResource : public testing::Test {
 protected:
  void SetUp() override {
    mFolder.MakeFile("bundle/Shields/3.png", RgbaPng(3, 3));
    mFolder.MakeFile("bundle/icon.png", RgbaPng(4, 4));
    // The two icon files differ in width, 4 against 5, so the width tells which of them a lookup
    // found.
    mFolder.MakeFile("bundle/icon.png.PNG", RgbaPng(5, 5));
    fnd::Bundle_t::ResetMainForTesting(base::string::ToUtf8(mFolder.PathOf("bundle")));
  }
  // The bundle is process-wide, so later tests must not be left with this folder.
  void TearDown() override { fnd::Bundle_t::ResetMainForTesting(); }

  tlx::test::TempFolder_t mFolder;
};

TEST_F(GdiImageResource, NamesFindTheirFolderAndDropAnExtensionThatIsTheType) {
  EXPECT_EQ(gdi::ImageFromResource(L"", L"Shields/3", L"png")->Width(), 3);
  EXPECT_EQ(gdi::ImageFromResource(L"", L"icon.png", L"png")->Width(), 4);  // looked up as icon
  // The extension is compared with its case: "PNG" is not "png", so the name keeps its ending and
  // the type is added after it.
  EXPECT_EQ(gdi::ImageFromResource(L"", L"icon.png", L"PNG")->Width(), 5);  // looked up as icon.png
  gdi::CoreGraphicsImage_t image;
  try {
    image.Load(L"a", L"png", L"x", 0);
    ADD_FAILURE();
  } catch (const gdi::InvalidImage_t& e) {
    // The message joins folder, name and type, with no dot before the type.
    EXPECT_EQ(e.Message(), L"x/apng");
  }
  // The path would lead back to the existing icon.png, but a name that climbs out of the bundle is
  // not found. The Try form reports this by returning false.
  EXPECT_FALSE(gdi::TryImageFromResource(L"../bundle/icon", L"png", image));
  EXPECT_TRUE(image.IsEmpty());
}

TEST_F(GdiImageResource, AMissingResourceBecomesATransparentImageAndALogLine) {
  // Capturing has to start before the load, because the line is written to the standard error
  // stream during the call.
  testing::internal::CaptureStderr();
  const glo::AutoPtr<gdi::CoreGraphicsImage_t> image = gdi::ImageFromResource(L"", L"Shields/none", L"png");
  const std::string log = testing::internal::GetCapturedStderr();
  // The caller gets a usable image in place of an exception or a null pointer, so only the log
  // tells that the resource is missing.
  EXPECT_EQ(image->Size(), gdi::Size_t(16, 16));
  EXPECT_EQ(image->Image().Row(8)[8], 0u);
  EXPECT_NE(log.find("Shields/nonepng"), std::string::npos) << log;
}

}  // namespace gdi_image_test
