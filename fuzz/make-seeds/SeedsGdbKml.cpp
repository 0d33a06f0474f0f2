// Seeds of the KML overlay readers (target gdb_kml_overlay): ground overlay and overlay
// records written by their writers from the sample values of the geodata tests, at the
// data versions where their forms change and at both header versions, and image files.
#include <cstdint>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "FUZZ_Seeds.h"
#include "GdbKmlSamples.h"
#include "GdbTestStreams.h"
#include "TLX_FuzzSupport.h"
#include "TLX_JpegFixture.h"
#include "TLX_PngFixture.h"
#include "WIN_Encoding.h"

namespace seeds_gdb_kml {

using tlx::fuzz::SeedBytes_t;

// Options byte, then a document of the versions holding a key and a value, as the record
// file stores them.
template <class Key, class Value>
SeedBytes_t Record(uint8_t options, unsigned short data, unsigned short header, std::wstring const& folder,
                   Key const& key, Value const& value) {
  bin::stringstream stream;
  {
    doc::Output_t head(gdbtest::Info(data, header), stream);
  }
  doc::Output_t out(stream, gdbtest::Info(data, header), folder);
  out.Stream().encodingp(win::Utf8Encoding());
  key.Write(out);
  value.Write(out);
  return tlx::fuzz::WithOptions(options, stream.Buffer());
}

std::string Name(char const* what, unsigned short data, unsigned short header) {
  return std::string(what) + "-v" + std::to_string(data) + "-h" + std::to_string(header);
}

}  // namespace seeds_gdb_kml

namespace tlx::fuzz {

Seeds_t GdbKmlOverlaySeeds() {
  using namespace seeds_gdb_kml;
  Seeds_t seeds;
  const std::wstring folder = base::string::FromUtf8(Scratch_t::Get().Path().string()) + L"/";
  const gdb::KmlGroundOverlayId_t groundKey("g1");
  const gdb::KmlGroundOverlay_t full = gdbtest::KmlFullGroundOverlay();
  gdb::KmlGroundOverlay_t relative = gdbtest::KmlGround(true, gdb::KmlGroundOverlay_t::completed);
  relative.ImagePath(L"KmlOverlays/Alps/i.png", true, true);
  const gdb::KmlOverlayDataId_t dataKey(gdb::Name_t(L"Alps \u00e9"));
  const gdb::KmlOverlayData_t data = gdbtest::KmlOverlayDataSample();
  for (unsigned short header : {101, 102}) {
    for (unsigned short version : {137, 138, 144, 188}) {
      seeds.emplace_back(Name("ground", version, header), Record(0, version, header, L"", groundKey, full));
    }
    for (unsigned short version : {143, 146, 147, 188}) {
      seeds.emplace_back(Name("overlay", version, header), Record(1, version, header, L"", dataKey, data));
    }
  }
  seeds.emplace_back("ground-relative-folder", Record(8, 188, 102, folder, groundKey, relative));
  seeds.emplace_back("ground-folder", Record(8, 188, 102, folder, groundKey, full));
  seeds.emplace_back("overlay-folder-v165", Record(1 | 8, 165, 102, folder, dataKey, data));
  const tlx::test::PngFixture_t png{3, 2, tlx::test::PngFixture_t::Kind_t::grey, {1, 2, 3, 4, 5, 6}, {}, {}};
  seeds.emplace_back("image-png", WithOptions(2, png.Bytes()));
  seeds.emplace_back("image-jpeg", WithOptions(2, tlx::test::MakeJpeg(5, 7, std::vector<uint8_t>(5 * 3, 90))));
  return seeds;
}

}  // namespace tlx::fuzz
