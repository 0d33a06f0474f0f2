// Seeds of the older record-file loader (target gdb_old_record_file): the old record-file
// tests' database written at every data version from 100 to 143 and both header
// versions, and damaged forms of some of them (cut, without the end record, with a
// record repeated); and bodies of old overlay records (ground overlays, raster tiles and
// their overlay files) at the versions whose repairs differ.
#include <cstdint>
#include <array>
#include <string>
#include <vector>

#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "FUZZ_Seeds.h"
#include "GDB_Database.h"
#include "GdbOldOverlaySamples.h"
#include "GdbOldRecordSamples.h"
#include "GdbTestStreams.h"

namespace seeds_gdb_old_record_file {

using tlx::fuzz::SeedBytes_t;

SeedBytes_t File(gdb::Database_t const& db, unsigned short data, unsigned short header) {
  bin::stringstream stream;
  doc::Output_t out(stream, gdbtest::Info(data, header), L"");
  db.write(out);
  return tlx::fuzz::Prefixed({static_cast<uint8_t>(data - 100), static_cast<uint8_t>(header > 101 ? 1u : 0u)},
                             stream.Buffer());
}

}  // namespace seeds_gdb_old_record_file

namespace tlx::fuzz {

Seeds_t GdbOldRecordFileSeeds() {
  using namespace seeds_gdb_old_record_file;
  gdb::Database_t db(gdb::Name_t(L"Waypoint"), 10);
  gdb_old_samples::FillMatrix(db);
  Seeds_t seeds;
  for (unsigned short header : {101, 102}) {
    for (unsigned short v = 100; v <= 143; ++v) {
      std::string const at = "-v" + std::to_string(v) + "-h" + std::to_string(header);
      SeedBytes_t const whole = File(db, v, header);
      seeds.emplace_back("matrix" + at, whole);
      if (v == 109 || v == 128 || v == 129 || v == 143) {
        seeds.emplace_back("cut" + at, SeedBytes_t(whole.begin(), whole.begin() + whole.size() / 2));
        seeds.emplace_back("cut-length" + at, SeedBytes_t(whole.begin(), whole.end() - 2));
        SeedBytes_t twice = whole;
        twice.insert(twice.end(), whole.begin() + 2, whole.end());
        seeds.emplace_back("twice" + at, twice);
      }
    }
  }
  using namespace gdb_old_overlay_samples;
  Ground_t rotated{"g1"};
  rotated.drawOrder = 250;
  rotated.latLon = std::array<double, 5>{1, 0, 1, 0, 30};
  for (unsigned short v : {127, 128, 131, 137, 139, 143}) {
    std::vector<gdbtest::Bytes> tiles;
    gdbtest::Bytes body;
    for (int i = 1; i <= 3; ++i) {
      Ground_t tile{"t" + std::to_string(i)};
      tile.tile = true;
      tile.state = i + 2;
      tile.image = "GcsOverlays/R/" + tile.key;
      body = Cat({body, Framed('G', GroundPayload(tile, v))});
    }
    body = Cat({body, Framed('G', GroundPayload(rotated, v)), Framed('O', FilePayload(File_t{"Kml", {"g1"}}, v)),
                Framed('O', FilePayload(File_t{"Raster", {"t1", "t2", "t3"}, std::string("R")}, v)),
                Framed('X', Text("EndOfFile"))});
    SeedBytes_t bytes{static_cast<uint8_t>(v - 100), 1};
    bytes.insert(bytes.end(), body.begin(), body.end());
    seeds.emplace_back("overlays-v" + std::to_string(v), bytes);
  }
  return seeds;
}

}  // namespace tlx::fuzz
