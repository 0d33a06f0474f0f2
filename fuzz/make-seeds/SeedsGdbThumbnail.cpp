// Seeds of the thumbnail readers (target gdb_thumbnail): thumbnail records written by the
// thumbnail writer at the data versions where their form changes, inline and in a folder
// document, the side file that writer stores, and photos as the tests make them (a JPEG
// turned by its orientation tag, a PNG).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "DOC_Document.h"
#include "FUZZ_Seeds.h"
#include "GDB_Thumbnail.h"
#include "GdbTestStreams.h"
#include "TLX_ExifFixture.h"
#include "TLX_FuzzSupport.h"
#include "TLX_JpegFixture.h"
#include "WIN_Encoding.h"

namespace seeds_gdb_thumbnail {

using tlx::fuzz::SeedBytes_t;

cg::Image_t* NewPicture() {
  auto* image = new cg::Image_t(3, 2);
  for (int i = 0; i < 6; ++i) image->Row(i / 3)[i % 3] = cg::PackPixel({uint8_t(40 * i), uint8_t(200 - i), 7, 255});
  return image;
}

SeedBytes_t Document(uint8_t options, unsigned short data, unsigned short header, std::wstring const& folder,
                     gdb::Thumbnail_t const& thumbnail) {
  bin::stringstream stream;
  {
    doc::Output_t head(gdbtest::Info(data, header), stream);
  }
  doc::Output_t out(stream, gdbtest::Info(data, header), folder);
  out.Stream().encodingp(win::Utf8Encoding());
  thumbnail.Write(out);
  return tlx::fuzz::WithOptions(options, stream.Buffer());
}

SeedBytes_t Jpeg() {
  std::vector<uint8_t> row;
  for (int x = 0; x < 40; ++x) row.insert(row.end(), {uint8_t(x * 6), 100, uint8_t(255 - x * 6)});
  return tlx::test::MakeJpeg(40, 20, row);
}

}  // namespace seeds_gdb_thumbnail

namespace tlx::fuzz {

Seeds_t GdbThumbnailSeeds() {
  using namespace seeds_gdb_thumbnail;
  Seeds_t seeds;
  Scratch_t const& scratch = Scratch_t::Get();
  const std::wstring folder = base::string::FromUtf8(scratch.Path().string()) + L"/";
  std::filesystem::create_directories(scratch / "Thumbnails");
  glo::AutoPtr<cg::Image_t> picture(NewPicture());
  const gdb::Thumbnail_t thumbnail(picture, L"/photos/summit.jpg");
  for (unsigned short header : {101, 102}) {
    for (unsigned short data : {113, 143, 188}) {
      seeds.emplace_back("record-v" + std::to_string(data) + "-h" + std::to_string(header),
                         Document(0, data, header, L"", thumbnail));
    }
  }
  seeds.emplace_back("record-empty", Document(0, 188, 102, L"", gdb::Thumbnail_t()));
  // Stored in a folder document: the record names its side file, which the writer made.
  seeds.emplace_back("record-folder", Document(4, 188, 102, folder, thumbnail));
  std::ifstream in(scratch / "Thumbnails" / thumbnail.Guid(), std::ios::binary);
  const SeedBytes_t file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  seeds.emplace_back("side-file", WithOptions(1, file));
  seeds.emplace_back("photo-turned.jpg", WithOptions(2, tlx::test::WithOrientation(Jpeg(), 6)));
  seeds.emplace_back("photo.png", WithOptions(2, cg::EncodePNG(*thumbnail.Image())));
  scratch.Clear();
  return seeds;
}

}  // namespace tlx::fuzz
