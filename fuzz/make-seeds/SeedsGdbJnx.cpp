// Seeds of the raster-tile overlay readers (target gdb_jnx_overlay): overlay records,
// tiles, provider layers and tile keys written from the JNX tests' samples at the data
// versions of the record's gates and both header versions, and the tests' tile image in
// plain JPEG form.
#include <string>

#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "FUZZ_Seeds.h"
#include "GDB_JnxOverlayDataId.h"
#include "GDB_Name.h"
#include "GdbJnxSamples.h"
#include "GdbTestStreams.h"

namespace seeds_gdb_jnx {

using tlx::fuzz::SeedBytes_t;

// Options byte, then a document of the versions whose body `write` makes.
template <class Write_t>
SeedBytes_t Document(uint8_t options, unsigned short data, unsigned short header, Write_t&& write) {
  bin::stringstream stream;
  {
    doc::Output_t head(gdbtest::Info(data, header), stream);
  }
  doc::Output_t out(stream, gdbtest::Info(data, header), L"");
  write(out);
  return tlx::fuzz::WithOptions(options, stream.Buffer());
}

std::string Name(char const* what, unsigned short data, unsigned short header) {
  return std::string(what) + "-v" + std::to_string(data) + "-h" + std::to_string(header);
}

}  // namespace seeds_gdb_jnx

namespace tlx::fuzz {

Seeds_t GdbJnxOverlaySeeds() {
  using namespace seeds_gdb_jnx;
  Seeds_t seeds;
  const gdb::JnxOverlayDataId_t key(gdb::Name_t(L"Alps"));
  const gdb::JnxOverlayData_t overlay = gdb_jnx_samples::FullOverlay();
  for (unsigned short header : {100, 102}) {
    for (unsigned short data : {105, 131, 134, 136, 137, 140, 144, 188}) {
      seeds.emplace_back(Name("overlay", data, header), Document(0, data, header, [&](doc::Output_t& out) {
                           key.Write(out);
                           overlay.Write(out);
                         }));
    }
    for (bool relative : {true, false}) {
      seeds.emplace_back(Name(relative ? "tile-relative" : "tile-absolute", 188, header),
                         Document(1, 188, header, [&](doc::Output_t& out) {
                           gdb_jnx_samples::SampleTile(relative).Write(out);
                         }));
    }
    seeds.emplace_back(Name("layer", 188, header), Document(2, 188, header, [&](doc::Output_t& out) {
                         overlay.ProviderLayers().begin()->second.Write(out);
                         overlay.TileKeys().front().Write(out);
                       }));
  }
  seeds.emplace_back("overlay-folder", Document(4, 188, 102, [&](doc::Output_t& out) {
                       key.Write(out);
                       overlay.Write(out);
                     }));
  const SeedBytes_t jpeg = gdb_jnx_samples::QuadrantJpeg();
  seeds.emplace_back("image-west", WithOptions(3, jpeg));
  seeds.emplace_back("image-sliver", WithOptions(3 | 8, jpeg));
  return seeds;
}

}  // namespace tlx::fuzz
