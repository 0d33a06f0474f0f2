// Image sizes read from the headers of PNG and JPEG data and files; damaged or foreign
// data refused with the right kind of error.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "CG_ImageCodec.h"
#include "CG_ImageDimensions.h"
#include "TLX_JpegFixture.h"
#include "TLX_PngFixture.h"
#include "TLX_TestFolder.h"

namespace cg_imagedimensions_tests {

using Kind_t = cg::ImageError_t::Kind_t;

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
  cutHeader.resize(12);
  std::vector<uint8_t> badCrc = png.Bytes();
  badCrc[8 + 8 + 3] ^= 0x01;  // the width changes under an unchanged CRC
  const std::vector<uint8_t> jpeg = tlx::test::MakeJpeg(5, 7, std::vector<uint8_t>(5 * 3, 90));
  const std::vector<uint8_t> jpegStart(jpeg.begin(), jpeg.begin() + 4);
  const std::vector<uint8_t> text = {'G', 'I', 'F', '8', '9', 'a', 0, 0};

  for (std::vector<uint8_t> const& bytes : {cutHeader, badCrc, jpegStart, text}) {
    EXPECT_EQ(FailureOf(bytes), Kind_t::undecodable);
  }
  EXPECT_THROW(cg::ImageDimensions(nullptr, 0), cg::ImageError_t);
  try {
    cg::ImageDimensions(std::string("/nonexistent/folder/a.png"));
    ADD_FAILURE() << "no error";
  } catch (cg::ImageError_t const& error) {
    EXPECT_EQ(error.Kind(), Kind_t::unreadable);
  }
}

}  // namespace cg_imagedimensions_tests
