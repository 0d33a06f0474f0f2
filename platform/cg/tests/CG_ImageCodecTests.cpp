// Decoding and encoding images: every PNG colour type, JPEG, BMP, TIFF and TGA into the one
// premultiplied pixel format; damaged data refused with the right kind of error.
#include <gtest/gtest.h>


#include <cstdio>
#include <string>

#include "CG_ImageCodec.h"
#include "CG_ImageFile.h"
#include "TLX_JpegFixture.h"
#include "TLX_NamedPipe.h"
#include "TLX_PictureFixtures.h"
#include "TLX_PngFixture.h"
#include "TLX_TestFolder.h"

namespace cg_imagecodec_tests {

using tlx::test::PngFixture_t;

// Pictures are built in memory by fixtures, decoded, and compared with exact premultiplied pixels,
// or within a tolerance where JPEG or an alpha round trip loses precision. Encoders are checked by
// decoding their output again. Failures are told apart by the kind in ImageError_t: undecodable
// for bad bytes, unreadable for a path that cannot be read as a file. Temporary folders serve the
// cases that depend on a file's name or type, and the wrapped image test checks who owns the pixel
// memory.
cg::Pixel_t At(const cg::Image_t& image, int x, int y) { return cg::UnpackPixel(image.Row(y)[x]); }

// An empty vector arrives as size 0, which the damaged data test relies on.
cg::Image_t Decode(const std::vector<uint8_t>& bytes) { return cg::DecodeImage(bytes.data(), bytes.size()); }

TEST(CgImageCodec, EveryPngColourTypeBecomesPremultipliedPixels) {
  PngFixture_t grey{2, 1, PngFixture_t::Kind_t::grey, {0, 200}};
  PngFixture_t rgb{2, 1, PngFixture_t::Kind_t::rgb, {10, 20, 30, 250, 128, 0}};
  // The indices are 1 then 0, so the colours come out in the reverse of palette order and a
  // decoder that ignored the indices would fail.
  PngFixture_t palette{2, 1, PngFixture_t::Kind_t::palette, {1, 0}, {255, 0, 0, 0, 0, 255}};
  // The second list gives each palette entry its alpha: entry 0 is opaque and entry 1 transparent,
  // so the first pixel loses its blue altogether.
  PngFixture_t paletteAlpha{2, 1, PngFixture_t::Kind_t::palette, {1, 0}, {255, 0, 0, 0, 0, 255}, {255, 0}};
  PngFixture_t rgba{2, 1, PngFixture_t::Kind_t::rgba, {200, 100, 50, 128, 9, 9, 9, 0}};

  cg::Image_t g = Decode(grey.Bytes());
  EXPECT_EQ(At(g, 0, 0), (cg::Pixel_t{0, 0, 0, 255}));
  EXPECT_EQ(At(g, 1, 0), (cg::Pixel_t{200, 200, 200, 255}));
  cg::Image_t c = Decode(rgb.Bytes());
  EXPECT_EQ(At(c, 0, 0), (cg::Pixel_t{10, 20, 30, 255}));
  EXPECT_EQ(At(c, 1, 0), (cg::Pixel_t{250, 128, 0, 255}));
  cg::Image_t p = Decode(palette.Bytes());
  EXPECT_EQ(At(p, 0, 0), (cg::Pixel_t{0, 0, 255, 255}));
  EXPECT_EQ(At(p, 1, 0), (cg::Pixel_t{255, 0, 0, 255}));
  cg::Image_t pa = Decode(paletteAlpha.Bytes());
  EXPECT_EQ(At(pa, 0, 0), (cg::Pixel_t{0, 0, 0, 0}));
  EXPECT_EQ(At(pa, 1, 0), (cg::Pixel_t{255, 0, 0, 255}));
  cg::Image_t a = Decode(rgba.Bytes());
  // Each colour is multiplied by 128 / 255: 200 becomes 100, 100 becomes 50 and 50 becomes 25.
  EXPECT_EQ(At(a, 0, 0), (cg::Pixel_t{100, 50, 25, 128}));  // premultiplied
  EXPECT_EQ(At(a, 1, 0).a, 0);

  // 16 bits a channel, with nothing said of their encoding: the same colours as at 8 bits.
  PngFixture_t grey16{2, 1, PngFixture_t::Kind_t::grey, {0x00, 0x00, 0xC8, 0xC8}, {}, {}, 16};
  // Each 16-bit sample repeats one byte, so it is exactly 257 times the 8-bit value: 0x8080 / 257
  // = 128. No rounding can blur the comparison.
  PngFixture_t rgba16{
      2, 1, PngFixture_t::Kind_t::rgba, {0x80, 0x80, 0x40, 0x40, 0xC0, 0xC0, 0xFF, 0xFF, 9, 9, 9, 9, 9, 9, 0, 0},
      {},
      {},
      16};
  cg::Image_t g16 = Decode(grey16.Bytes());
  EXPECT_EQ(At(g16, 0, 0), (cg::Pixel_t{0, 0, 0, 255}));
  EXPECT_EQ(At(g16, 1, 0), (cg::Pixel_t{200, 200, 200, 255}));
  cg::Image_t a16 = Decode(rgba16.Bytes());
  EXPECT_EQ(At(a16, 0, 0), (cg::Pixel_t{128, 64, 192, 255}));
  EXPECT_EQ(At(a16, 1, 0).a, 0);
}

TEST(CgImageCodec, EncodedPngReadsBackWithStraightAlphaRestored) {
  cg::Image_t image(3, 2);
  image.Row(0)[0] = cg::PackPixel({255, 0, 0, 255});
  // PackPixel takes colours already premultiplied, so none may exceed its alpha.
  image.Row(0)[1] = cg::PackPixel({64, 32, 0, 128});
  image.Row(1)[2] = cg::PackPixel({0, 0, 0, 0});
  const std::vector<uint8_t> png = cg::EncodePNG(image);
  cg::Image_t back = Decode(png);
  ASSERT_EQ(back.Width(), 3);
  ASSERT_EQ(back.Height(), 2);
  EXPECT_EQ(At(back, 0, 0), (cg::Pixel_t{255, 0, 0, 255}));
  const cg::Pixel_t half = At(back, 1, 0);
  EXPECT_EQ(half.a, 128);
  // PNG stores straight alpha: 64 at alpha 128 is written as about 128 and multiplied back to
  // about 64. The two roundings may cost one step.
  EXPECT_NEAR(half.r, 64, 1);
  EXPECT_NEAR(half.g, 32, 1);
  EXPECT_EQ(At(back, 2, 1), (cg::Pixel_t{0, 0, 0, 0}));
  // An image without pixels has nothing to encode and must be refused with the codec's own error.
  EXPECT_THROW(cg::EncodePNG(cg::Image_t()), cg::ImageError_t);
}

// One row of a single colour is handed over together with the height. A flat picture keeps JPEG's
// losses small enough for a tolerance of 3.
std::vector<uint8_t> SolidJpeg(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> row;
  for (int x = 0; x < width; ++x) row.insert(row.end(), {r, g, b});
  return tlx::test::MakeJpeg(width, height, row, 95);
}

TEST(CgImageCodec, JpegDecodesOpaque) {
  const std::vector<uint8_t> jpeg = SolidJpeg(16, 8, 200, 100, 50);
  cg::Image_t image = Decode(jpeg);
  ASSERT_EQ(image.Width(), 16);
  ASSERT_EQ(image.Height(), 8);
  const cg::Pixel_t p = At(image, 7, 3);
  // JPEG carries no alpha, so this channel is exact while the colours are only near.
  EXPECT_EQ(p.a, 255);
  EXPECT_NEAR(p.r, 200, 3);
  EXPECT_NEAR(p.g, 100, 3);
  EXPECT_NEAR(p.b, 50, 3);
}

TEST(CgImageCodec, DamagedOrForeignDataIsUndecodableAndMissingFilesUnreadable) {
  PngFixture_t rgb{4, 4, PngFixture_t::Kind_t::rgb, std::vector<uint8_t>(48, 7)};
  std::vector<uint8_t> png = rgb.Bytes();
  std::vector<uint8_t> jpeg = SolidJpeg(8, 8, 1, 2, 3);
  const std::vector<std::vector<uint8_t>> bad = {
      {},
      {'h', 'e', 'l', 'l', 'o'},
      std::vector<uint8_t>(png.begin(), png.begin() + 40),    // cut inside the data
      std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20),  // cut inside the header
  };
  // ADD_FAILURE does not throw, so one input that decodes by mistake is reported and the rest are
  // still tried.
  for (const auto& bytes : bad) {
    try {
      Decode(bytes);
      ADD_FAILURE() << "decoded " << bytes.size() << " bytes";
    } catch (const cg::ImageError_t& e) {
      EXPECT_EQ(e.Kind(), cg::ImageError_t::Kind_t::undecodable);
    }
  }
  // These bytes are a valid JPEG, but the PNG decoder must not fall back to another format.
  EXPECT_THROW(cg::DecodePNG(jpeg.data(), jpeg.size()), cg::ImageError_t);
  // A width beyond what the drawing layer can hold.
  PngFixture_t wide{40000, 1, PngFixture_t::Kind_t::grey, std::vector<uint8_t>(40000, 0)};
  png = wide.Bytes();
  EXPECT_THROW(Decode(png), cg::ImageError_t);

  // A few bytes of header claiming 20000 x 20000 pixels (each side allowed, 1.6 GB in all)
  // are refused before anything that size is allocated.
  PngFixture_t one{1, 1, PngFixture_t::Kind_t::grey, std::vector<uint8_t>(1, 0)};
  png = one.Bytes();
  // After the 8-byte signature and the chunk's length and type, the width starts at byte 16 and
  // the height at 20, both big-endian. 20000 is 0x4E20, stored as 00 00 4E 20.
  for (int offset : {16, 20}) {
    png[offset] = 0;
    png[offset + 1] = 0;
    png[offset + 2] = 20000 >> 8;
    png[offset + 3] = 20000 & 0xFF;
  }
  // The header's checksum covers its 4-byte type and 13 bytes of data, from byte 12, and is stored
  // at 29. Without a new one the picture could be refused for its checksum and the size limit
  // would go untested.
  const uint32_t crc = static_cast<uint32_t>(crc32(0, png.data() + 12, 17));
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  try {
    Decode(png);
    ADD_FAILURE() << "a 400-megapixel header was decoded";
  } catch (const cg::ImageError_t& e) {
    EXPECT_EQ(e.Kind(), cg::ImageError_t::Kind_t::undecodable);
    // The message is compared too, because the kind alone would also fit a file that is merely
    // damaged.
    EXPECT_STREQ(e.what(), "Image is too large");
  }

  tlx::test::TempFolder_t folder;
  try {
    cg::ReadFileBytes((folder.Path() / "missing.png").string());
    ADD_FAILURE();
  } catch (const cg::ImageError_t& e) {
    EXPECT_EQ(e.Kind(), cg::ImageError_t::Kind_t::unreadable);
  }
}

// Three pixels across, two down: opaque red, half-covered green, opaque blue; then a
// transparent one, opaque white and opaque magenta.
const std::vector<uint8_t> kSixPixels = {255, 0, 0, 255, 0, 200, 0, 128, 0, 0, 255, 255,
                                         9, 9, 9, 0,     255, 255, 255, 255, 255, 0, 255, 255};

// A failed ASSERT returns from this helper only; the calling test goes on. Formats without alpha
// must keep the stored colours unmultiplied, such as 200 and 9, while with alpha 200 at 128
// becomes 100.
void ExpectSixPixels(const cg::Image_t& image, bool withAlpha) {
  ASSERT_EQ(image.Width(), 3);
  ASSERT_EQ(image.Height(), 2);
  EXPECT_EQ(At(image, 0, 0), (cg::Pixel_t{255, 0, 0, 255}));
  EXPECT_EQ(At(image, 2, 0), (cg::Pixel_t{0, 0, 255, 255}));
  EXPECT_EQ(At(image, 1, 1), (cg::Pixel_t{255, 255, 255, 255}));
  EXPECT_EQ(At(image, 2, 1), (cg::Pixel_t{255, 0, 255, 255}));
  if (withAlpha) {
    EXPECT_EQ(At(image, 1, 0), (cg::Pixel_t{0, 100, 0, 128}));  // premultiplied
    EXPECT_EQ(At(image, 0, 1), (cg::Pixel_t{0, 0, 0, 0}));
  } else {
    EXPECT_EQ(At(image, 1, 0), (cg::Pixel_t{0, 200, 0, 255}));
    EXPECT_EQ(At(image, 0, 1), (cg::Pixel_t{9, 9, 9, 255}));
  }
}

TEST(CgImageCodec, BmpTiffAndTgaBecomePremultipliedPixels) {
  using namespace tlx::test;
  struct Case_t {
    const char* what;
    std::vector<uint8_t> bytes;
    bool withAlpha;
  };
  const std::vector<Case_t> cases = {
      {"bmp 24", MakeBmp(3, 2, kSixPixels, 24), false},
      {"bmp 32", MakeBmp(3, 2, kSixPixels, 32), true},
      {"tiff rgba", MakeTiff(3, 2, kSixPixels), true},
      {"tiff rgb big-endian", MakeTiff(3, 2, kSixPixels, false, true), false},
  };
  for (const Case_t& c : cases) {
    // Names the format in any failure reported from inside the helper, whose line numbers are the
    // same for all cases.
    SCOPED_TRACE(c.what);
    ExpectSixPixels(Decode(c.bytes), c.withAlpha);
  }
  // TGA has no leading signature to recognise, so its decoder is called directly. The temporary
  // vector behind data() lives until the whole call ends, and the second MakeTga gives the same
  // size.
  ExpectSixPixels(cg::DecodeTGA(MakeTga(3, 2, kSixPixels).data(), MakeTga(3, 2, kSixPixels).size()), true);

  // A file is TGA by its name alone, in any letter case; a name says nothing against a
  // signature.
  tlx::test::TempFolder_t folder;
  const std::vector<uint8_t> tga = MakeTga(3, 2, kSixPixels);
  const std::vector<uint8_t> bmp = MakeBmp(3, 2, kSixPixels, 24);
  folder.MakeFile("7.tga", Bytes(tga.begin(), tga.end()));
  folder.MakeFile("8.TGA", Bytes(tga.begin(), tga.end()));
  // BMP bytes under a TGA name: the signature must win, and the pixels come back opaque as from
  // the 24-bit file.
  folder.MakeFile("9.tga", Bytes(bmp.begin(), bmp.end()));
  // TGA bytes under a PNG name: neither signature nor name identifies them, so loading must throw.
  folder.MakeFile("10.png", Bytes(tga.begin(), tga.end()));
  ExpectSixPixels(cg::LoadImageFile((folder.Path() / "7.tga").string(), 0), true);
  ExpectSixPixels(cg::LoadImageFile((folder.Path() / "8.TGA").string(), 0), true);
  ExpectSixPixels(cg::LoadImageFile((folder.Path() / "9.tga").string(), 0), false);
  EXPECT_THROW(cg::LoadImageFile((folder.Path() / "10.png").string(), 0), cg::ImageError_t);
  // With 0 the pictures above kept their full width of 3; a limit of 2 brings the width down to 2.
  EXPECT_EQ(cg::LoadImageFile((folder.Path() / "7.tga").string(), 2).Width(), 2);

  // Damaged, cut or foreign bytes are undecodable; a header claiming far more pixels than
  // any picture here is refused before they are allocated.
  std::vector<uint8_t> huge = MakeBmp(1, 1, {1, 2, 3, 255}, 24);
  // BMP keeps its width at byte 18 and its height at 22, little-endian, so 12000 (0x2EE0) is
  // stored as E0 2E 00 00. The file still holds the data of a single pixel.
  for (int i = 0; i < 4; ++i) {
    huge[18 + i] = static_cast<uint8_t>(12000 >> (8 * i));
    huge[22 + i] = static_cast<uint8_t>(12000 >> (8 * i));
  }
  const std::vector<uint8_t> tiff = MakeTiff(3, 2, kSixPixels);
  const std::vector<std::vector<uint8_t>> bad = {
      {'B', 'M'},
      std::vector<uint8_t>(bmp.begin(), bmp.begin() + 30),
      {'I', 'I', 42, 0},
      std::vector<uint8_t>(tiff.begin(), tiff.begin() + 20),
      huge,
  };
  for (const auto& bytes : bad) {
    try {
      Decode(bytes);
      ADD_FAILURE() << "decoded " << bytes.size() << " bytes";
    } catch (const cg::ImageError_t& e) {
      EXPECT_EQ(e.Kind(), cg::ImageError_t::Kind_t::undecodable);
    }
  }
  // Ten bytes are fewer than the 18 of a TGA header.
  EXPECT_THROW(cg::DecodeTGA(tga.data(), 10), cg::ImageError_t);
  EXPECT_THROW(cg::DecodeTGA(nullptr, 0), cg::ImageError_t);
  // Each format's own decoder must refuse another format's valid file, although Decode accepts
  // both.
  EXPECT_THROW(cg::DecodeBMP(tiff.data(), tiff.size()), cg::ImageError_t);
  EXPECT_THROW(cg::DecodeTIFF(bmp.data(), bmp.size()), cg::ImageError_t);
}

TEST(CgImageCodec, EncodedJpegCarriesSizeColoursAndResolution) {
  // Left half red, right half blue, one half-transparent pixel (stored over black).
  cg::Image_t image(16, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) image.Row(y)[x] = x < 8 ? 0xFFFF0000u : 0xFF0000FFu;
  }
  // Already premultiplied, so laid over black it keeps its red of 128.
  image.Row(0)[0] = cg::PackPixel(cg::Pixel_t{128, 0, 0, 128});
  const std::vector<uint8_t> jpeg = cg::EncodeJPEG(image, 90, 72);
  ASSERT_TRUE(cg::LooksLikeJPEG(jpeg.data(), jpeg.size()));
  // JFIF: FF D8, FF E0, length, "JFIF\0", version, unit 1 (dots per inch), 72 x 72.
  ASSERT_GT(jpeg.size(), 18u);
  // The length 5 keeps the closing zero byte in the comparison; a plain literal would end before
  // it.
  EXPECT_EQ(std::string(jpeg.begin() + 6, jpeg.begin() + 11), std::string("JFIF\0", 5));
  EXPECT_EQ(jpeg[13], 1);
  // The densities are 16-bit big-endian numbers, across first and then down.
  EXPECT_EQ((jpeg[14] << 8) | jpeg[15], 72);
  EXPECT_EQ((jpeg[16] << 8) | jpeg[17], 72);

  cg::Image_t back = Decode(jpeg);
  ASSERT_EQ(back.Width(), 16);
  ASSERT_EQ(back.Height(), 8);
  // Both samples lie well away from the border at column 8, where JPEG smears the colours into
  // each other, and from the half-transparent corner.
  const cg::Pixel_t red = At(back, 3, 5);
  const cg::Pixel_t blue = At(back, 12, 5);
  EXPECT_GT(red.r, 230);
  EXPECT_LT(red.b, 30);
  EXPECT_GT(blue.b, 230);
  EXPECT_LT(blue.r, 30);
  EXPECT_EQ(red.a, 255);

  // Lower quality, fewer bytes, on a picture with detail.
  cg::Image_t noisy(64, 64);
  uint32_t seed = 1;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      // A fixed seed and unsigned wrap-around give the same noise on every run. The shift by 8
      // leaves 24 bits, so the alpha byte stays at 255.
      seed = seed * 1103515245u + 12345u;
      noisy.Row(y)[x] = 0xFF000000u | (seed >> 8);
    }
  }
  EXPECT_LT(cg::EncodeJPEG(noisy, 10).size(), cg::EncodeJPEG(noisy, 95).size());
  EXPECT_THROW(cg::EncodeJPEG(cg::Image_t(), 50), cg::ImageError_t);
}

TEST(CgImage, WrappedMemoryIsDrawnInPlaceAndCopiesAreIndependent) {
  std::vector<uint32_t> memory(4 * 3, 0);
  // Rows are 16 bytes apart but only 3 pixels wide, which leaves one unused word at the end of
  // each. The vector must outlive the wrapped image, which does not own the memory.
  cg::Image_t wrapped = cg::Image_t::Wrap(reinterpret_cast<unsigned char*>(memory.data()), 3, 3, 16);
  EXPECT_TRUE(wrapped.Borrowed());
  wrapped.Row(1)[2] = 0xFF00FF00u;
  // Row 1 starts at word 4, so its pixel 2 is word 6; counting by the width would give word 5.
  EXPECT_EQ(memory[4 + 2], 0xFF00FF00u);
  cg::Image_t copy = wrapped.Copy();
  EXPECT_FALSE(copy.Borrowed());
  // The copy packs its rows without the spare word: 3 pixels of 4 bytes.
  EXPECT_EQ(copy.Stride(), 12);
  copy.Row(1)[2] = 0;
  EXPECT_EQ(memory[4 + 2], 0xFF00FF00u);
  // Five pixels need 20 bytes, more than the stride of 16, so rows would overlap.
  EXPECT_THROW(cg::Image_t::Wrap(reinterpret_cast<unsigned char*>(memory.data()), 5, 3, 16), std::invalid_argument);
  EXPECT_THROW(cg::Image_t(40000, 1), std::invalid_argument);
}

}  // namespace cg_imagecodec_tests

// A named pipe, a device or a folder where a picture is expected is refused at once: a
// gauge folder or a photo list from outside must not hang the drawing.
TEST(CgImageCodec, NamedPipesDevicesAndFoldersAreNoPictureFile) {
  tlx::test::TempFolder_t folder;
  const std::string fifo = (folder.Path() / "pipe.png").string();
  ASSERT_TRUE(tlx::test::MakeNamedPipe(fifo));
  // Each path would fail differently if it were read plainly: opening a pipe waits for a writer,
  // /dev/zero never ends, and a folder has no bytes to read.
  for (const std::string& path : {fifo, std::string("/dev/zero"), folder.Path().string()}) {
    SCOPED_TRACE(path);
    // The time limit turns a read that hangs into a failure instead of stopping the whole test
    // run.
    tlx::test::WithinTimeOnPipe(fifo, [&] {
      try {
        cg::ReadFileBytes(path);
        ADD_FAILURE() << "read as a picture file";
      } catch (const cg::ImageError_t& e) {
        EXPECT_EQ(e.Kind(), cg::ImageError_t::Kind_t::unreadable);
      }
    });
  }
}
