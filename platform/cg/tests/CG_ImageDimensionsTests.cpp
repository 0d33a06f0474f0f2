// Image sizes read from the headers of PNG, JPEG, BMP, TIFF and TGA data and files, the
// same as the decoded pictures'; damaged or foreign data refused with the right kind of
// error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "CG_ImageCodec.h"
#include "CG_ImageDimensions.h"
#include "CG_ImageFile.h"
#include "TLX_JpegFixture.h"
#include "TLX_PictureFixtures.h"
#include "TLX_PngFixture.h"
#include "TLX_TestFolder.h"

namespace cg_imagedimensions_tests {

using Kind_t = cg::ImageError_t::Kind_t;

// Runs the in-memory size reader on data that must be refused and gives back the kind of the
// error. If nothing is thrown, the added failure marks the test without ending it, and the
// returned "unreadable" differs from the "undecodable" that callers compare with, so their check
// fails as well.
Kind_t FailureOf(std::vector<uint8_t> const& bytes) {
  try {
    cg::ImageDimensions(bytes.data(), bytes.size());
  } catch (cg::ImageError_t const& error) {
    return error.Kind();
  }
  ADD_FAILURE() << "no error";
  return Kind_t::unreadable;
}

TEST(CgImageDimensions, PngAndJpegHeadersGiveTheirSize) {
  const tlx::test::PngFixture_t png{3, 2, tlx::test::PngFixture_t::Kind_t::grey, {0, 1, 2, 3, 4, 5}, {}, {}};
  // The pixel argument is a single row of 5 RGB pixels, 15 bytes, which serves for all 7 rows.
  const std::vector<uint8_t> jpeg = tlx::test::MakeJpeg(5, 7, std::vector<uint8_t>(5 * 3, 90));
  const cg::ImageDimensions_t p = cg::ImageDimensions(png.Bytes().data(), png.Bytes().size());
  EXPECT_EQ(p.width, 3);
  EXPECT_EQ(p.height, 2);
  const cg::ImageDimensions_t j = cg::ImageDimensions(jpeg.data(), jpeg.size());
  EXPECT_EQ(j.width, 5);
  EXPECT_EQ(j.height, 7);

  tlx::test::TempFolder_t folder("cgdims");
  folder.MakeFile("a.jpg", jpeg);
  EXPECT_EQ(cg::ImageDimensions((folder.Path() / "a.jpg").string()).height, 7);
}

TEST(CgImageDimensions, DamagedOrForeignDataIsRefused) {
  const tlx::test::PngFixture_t png{3, 2, tlx::test::PngFixture_t::Kind_t::grey, {0, 1, 2, 3, 4, 5}, {}, {}};
  std::vector<uint8_t> cutHeader = png.Bytes();
  // Twelve bytes hold the 8-byte signature and the length of the first chunk, but not its type or
  // the sides.
  cutHeader.resize(12);
  std::vector<uint8_t> badCrc = png.Bytes();
  // Offset 19 is the low byte of the big-endian width: 8 bytes of signature, 8 of chunk length and
  // type, then 3. The flip turns 3 into 2, still a plausible width, so the checksum is what gives
  // the damage away.
  badCrc[8 + 8 + 3] ^= 0x01;  // the width changes under an unchanged CRC
  const std::vector<uint8_t> jpeg = tlx::test::MakeJpeg(5, 7, std::vector<uint8_t>(5 * 3, 90));
  const std::vector<uint8_t> jpegStart(jpeg.begin(), jpeg.begin() + 4);
  const std::vector<uint8_t> text = {'G', 'I', 'F', '8', '9', 'a', 0, 0};

  for (std::vector<uint8_t> const& bytes : {cutHeader, badCrc, jpegStart, text}) {
    EXPECT_EQ(FailureOf(bytes), Kind_t::undecodable);
  }
  EXPECT_THROW(cg::ImageDimensions(nullptr, 0), cg::ImageError_t);
  try {
    // A file that can't be opened is reported as unreadable, apart from bytes that were read but
    // make no picture.
    cg::ImageDimensions(std::string("/nonexistent/folder/a.png"));
    ADD_FAILURE() << "no error";
  } catch (cg::ImageError_t const& error) {
    EXPECT_EQ(error.Kind(), Kind_t::unreadable);
  }
}

// Four bytes a pixel, opaque. Red climbs by 7 and wraps at 256, so pixel 37 (259) gets 3.
std::vector<uint8_t> Pattern(int width, int height) {
  std::vector<uint8_t> rgba;
  for (int i = 0; i < width * height; ++i) rgba.insert(rgba.end(), {static_cast<uint8_t>(i * 7), 90, 200, 255});
  return rgba;
}

// Overwrites count bytes in place and doesn't grow the vector, so at + count must lie within it;
// count may be 4 at most, the width of value. For example, 258 in two bytes becomes 02 01, or 01
// 02 when big-endian.
void PutAt(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int count, bool bigEndian = false) {
  for (int i = 0; i < count; ++i) {
    bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (bigEndian ? 8 * (count - 1 - i) : 8 * i));
  }
}

// A BMP of the old form, whose 12-byte information header holds the sides in 16 bits.
std::vector<uint8_t> OldFormBmp(int width, int height) {
  const std::vector<uint8_t> modern = tlx::test::MakeBmp(width, height, Pattern(width, height), 24);
  // The 26 bytes are the 14-byte file header plus the 12-byte information header; the modern form
  // takes 14 + 40 = 54. The pixel rows are the same in both, so they are copied over unchanged.
  std::vector<uint8_t> bytes(26 + (modern.size() - 54), 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  // 54 - 26 = 28 bytes fewer than the modern file, which is the size of this one.
  PutAt(bytes, 2, static_cast<uint32_t>(modern.size() - 28), 4);
  PutAt(bytes, 10, 26, 4);
  PutAt(bytes, 14, 12, 4);
  PutAt(bytes, 18, static_cast<uint32_t>(width), 2);
  PutAt(bytes, 20, static_cast<uint32_t>(height), 2);
  PutAt(bytes, 22, 1, 2);
  PutAt(bytes, 24, 24, 2);
  std::copy(modern.begin() + 54, modern.end(), bytes.begin() + 26);
  return bytes;
}

// A TIFF whose sides are SHORT entries instead of LONG ones (the first two entries).
std::vector<uint8_t> ShortSidedTiff(int width, int height, bool bigEndian) {
  std::vector<uint8_t> bytes = tlx::test::MakeTiff(width, height, Pattern(width, height), false, bigEndian);
  for (int i = 0; i < 2; ++i) {
    // Relies on the fixture placing its directory right after the 8-byte file header: a 2-byte
    // entry count, then 12-byte entries at 10 (width) and 22 (height).
    const size_t entry = 10 + 12 * static_cast<size_t>(i);
    PutAt(bytes, entry + 2, 3, 2, bigEndian);
    // A SHORT sits in the first two bytes of the 4-byte value field in either byte order.
    // Big-endian 513 is thus 02 01 00 00, where a LONG would be 00 00 02 01, so a reader that
    // ignores the entry's type gets a wrong side.
    PutAt(bytes, entry + 8, static_cast<uint32_t>(i == 0 ? width : height), 2, bigEndian);
    PutAt(bytes, entry + 10, 0, 2, bigEndian);
  }
  return bytes;
}

TEST(CgImageDimensions, BmpAndTiffHeadersGiveTheSizeOfTheDecodedPicture) {
  using namespace tlx::test;
  std::vector<uint8_t> topDown = MakeBmp(6, 3, Pattern(6, 3), 32);
  // A negative height means rows stored from the top down; the reported height must still be 3.
  PutAt(topDown, 22, static_cast<uint32_t>(-3), 4);
  struct Case_t {
    const char* what;
    std::vector<uint8_t> bytes;
    int width;
    int height;
  };
  // Sides such as 300, 260, 258 and 513 need both low bytes, so a dropped or swapped byte shows,
  // and unequal sides expose width and height being exchanged.
  const std::vector<Case_t> cases = {
      {"bmp 24", MakeBmp(5, 9, Pattern(5, 9), 24), 5, 9},
      {"bmp 32", MakeBmp(300, 2, Pattern(300, 2), 32), 300, 2},
      {"bmp top row first", topDown, 6, 3},
      {"bmp old form", OldFormBmp(4, 7), 4, 7},
      {"tiff", MakeTiff(11, 3, Pattern(11, 3)), 11, 3},
      {"tiff big-endian", MakeTiff(3, 260, Pattern(3, 260), false, true), 3, 260},
      {"tiff short sides", ShortSidedTiff(258, 5, false), 258, 5},
      {"tiff short sides big-endian", ShortSidedTiff(7, 513, true), 7, 513},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.what);
    const cg::ImageDimensions_t size = cg::ImageDimensions(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
    // The full decoder must agree with the header reader, which also proves that the hand-patched
    // headers are valid pictures.
    const cg::Image_t decoded = cg::DecodeImage(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(decoded.Width(), c.width);
    EXPECT_EQ(decoded.Height(), c.height);
  }
}

TEST(CgImageDimensions, TgaFilesAreToldByTheirNameAsTheyAreLoaded) {
  using namespace tlx::test;
  // TGA data doesn't begin with a signature, so the file's extension has to tell it, in either
  // letter case.
  const std::vector<uint8_t> tga = MakeTga(13, 4, Pattern(13, 4));
  const std::vector<uint8_t> bmp = MakeBmp(2, 3, Pattern(2, 3));
  tlx::test::TempFolder_t folder("cgdims");
  folder.MakeFile("a.tga", tga);
  folder.MakeFile("b.TGA", tga);
  folder.MakeFile("c.tga", bmp);
  folder.MakeFile("d.png", tga);
  for (const char* name : {"a.tga", "b.TGA"}) {
    SCOPED_TRACE(name);
    const std::string path = (folder.Path() / name).string();
    const cg::ImageDimensions_t size = cg::ImageDimensions(path);
    EXPECT_EQ(size.width, 13);
    EXPECT_EQ(size.height, 4);
    EXPECT_EQ(cg::LoadImageFile(path, 0).Width(), 13);
  }
  // A signature says more than the name; without a name TGA bytes are no picture.
  EXPECT_EQ(cg::ImageDimensions((folder.Path() / "c.tga").string()).height, 3);
  EXPECT_EQ(FailureOf(tga), Kind_t::undecodable);
  EXPECT_THROW(cg::ImageDimensions((folder.Path() / "d.png").string()), cg::ImageError_t);
}

TEST(CgImageDimensions, DamagedBmpTiffAndTgaHeadersAreRefused) {
  using namespace tlx::test;
  const std::vector<uint8_t> bmp = MakeBmp(5, 9, Pattern(5, 9), 24);
  std::vector<uint8_t> unknownForm = bmp;
  // 41 is neither the 12-byte nor the 40-byte header length used above.
  PutAt(unknownForm, 14, 41, 4);
  std::vector<uint8_t> noWidth = bmp;
  PutAt(noWidth, 18, 0, 4);
  std::vector<uint8_t> negativeWidth = bmp;
  PutAt(negativeWidth, 18, static_cast<uint32_t>(-5), 4);
  std::vector<uint8_t> lowestHeight = bmp;
  // The lowest 32-bit integer has no positive counterpart in 32 bits, so it can't be read as a
  // top-down height like -3.
  PutAt(lowestHeight, 22, 0x80000000u, 4);

  const std::vector<uint8_t> tiff = MakeTiff(11, 3, Pattern(11, 3));
  std::vector<uint8_t> directoryOutside = tiff;
  // The directory offset now points at the last byte, leaving no room for the 2-byte entry count.
  PutAt(directoryOutside, 4, static_cast<uint32_t>(tiff.size() - 1), 4);
  std::vector<uint8_t> tooManyEntries = tiff;
  // 4000 entries of 12 bytes would need 48000 bytes, far more than this small picture holds.
  PutAt(tooManyEntries, 8, 4000, 2);
  std::vector<uint8_t> twoWidths = tiff;
  // Offset 14 is the value count of the width entry; a side must have exactly one value.
  PutAt(twoWidths, 10 + 4, 2, 4);
  std::vector<uint8_t> noHeight = tiff;
  PutAt(noHeight, 10 + 12, 999, 2);  // the height entry now has another tag

  // The 40-byte BMP still contains both sides but ends inside its 54 bytes of headers. The 30-byte
  // TIFF ends just where the height's value would start, at 22 + 8.
  const std::vector<std::vector<uint8_t>> bad = {
      {'B', 'M'},
      std::vector<uint8_t>(bmp.begin(), bmp.begin() + 40),
      unknownForm,
      noWidth,
      negativeWidth,
      lowestHeight,
      {'I', 'I', 42, 0},
      std::vector<uint8_t>(tiff.begin(), tiff.begin() + 30),
      directoryOutside,
      tooManyEntries,
      twoWidths,
      noHeight,
  };
  for (size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(FailureOf(bad[i]), Kind_t::undecodable);
  }

  std::vector<uint8_t> tga = MakeTga(13, 4, Pattern(13, 4));
  std::vector<uint8_t> unknownKind = tga;
  unknownKind[2] = 4;
  std::vector<uint8_t> noSide = tga;
  PutAt(noSide, 14, 0, 2);
  tlx::test::TempFolder_t folder("cgdims");
  // One byte short of the 18-byte TGA header. These cases go through files because TGA bytes
  // without a name are refused even when intact.
  folder.MakeFile("cut.tga", std::vector<uint8_t>(tga.begin(), tga.begin() + 17));
  folder.MakeFile("kind.tga", unknownKind);
  folder.MakeFile("side.tga", noSide);
  for (const char* name : {"cut.tga", "kind.tga", "side.tga"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(cg::ImageDimensions((folder.Path() / name).string()), cg::ImageError_t);
  }
}

}  // namespace cg_imagedimensions_tests
