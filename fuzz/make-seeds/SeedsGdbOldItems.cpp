// Seeds of the old record payload readers (target gdb_old_items): the payloads of the old
// record-file tests' database, written by their writers at the data versions where their
// forms change and at both header versions, and the old overlay records built from their
// field tables.
#include <cstdint>
#include <array>
#include <string>
#include <vector>

#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "FUZZ_Seeds.h"
#include "GDB_Export100to143.h"
#include "GDB_OldTrack.h"
#include "GDB_String.h"
#include "GdbOldOverlaySamples.h"
#include "GdbOldRecordSamples.h"
#include "GdbTestStreams.h"

namespace seeds_gdb_old_items {

using tlx::fuzz::SeedBytes_t;

// The two option bytes, then the value's payload at the versions.
template <class T>
SeedBytes_t Payload(unsigned kind, unsigned short data, unsigned short header, T const& value) {
  bin::stringstream stream;
  doc::Output_t out(stream, gdbtest::Info(data, header), L"");
  gdb::SetTextEncoding(out);
  value.Write(out);
  return tlx::fuzz::Prefixed(
      {static_cast<uint8_t>(data - 100), static_cast<uint8_t>((kind << 1) | (header > 101 ? 1u : 0u))}, stream.Buffer());
}

}  // namespace seeds_gdb_old_items

namespace tlx::fuzz {

Seeds_t GdbOldItemsSeeds() {
  using namespace seeds_gdb_old_items;
  gdb::Database_t db(gdb::Name_t(L"Waypoint"), 10);
  gdb_old_samples::FillMatrix(db);
  gdb::Export100to143_t exporter(db);
  {
    bin::stringstream scratch;
    doc::Output_t out(scratch, gdbtest::Info(143), L"");
    exporter.write(out);
  }
  auto const full = exporter.Waypoints().find(gdb::WaypointId100to143_t(gdb::Name_t(L"Gipfel")));
  auto const node = exporter.Waypoints().find(gdb::WaypointId100to143_t(gdb::Name_t(L"0001")));
  gdb::Route100to143_t const& route = exporter.Routes().begin()->second;
  gdb::Track100to143_t const track(gdb_old_samples::SensorTrack(101));
  Seeds_t seeds;
  for (unsigned short header : {101, 102}) {
    for (unsigned short v : {100, 101, 102, 103, 106, 109, 110, 111, 112, 113, 115, 117, 118, 119, 129, 143}) {
      std::string const at = "-v" + std::to_string(v) + "-h" + std::to_string(header);
      seeds.emplace_back("key" + at, Payload(0, v, header, full->first));
      seeds.emplace_back("node-key" + at, Payload(0, v, header, node->first));
      seeds.emplace_back("waypoint" + at, Payload(1, v, header, full->second));
      seeds.emplace_back("node" + at, Payload(1, v, header, node->second));
      seeds.emplace_back("route-waypoint" + at, Payload(2, v, header, route.waypoints.front()));
      seeds.emplace_back("route" + at, Payload(3, v, header, route));
      seeds.emplace_back("track" + at, Payload(4, v, header, track));
      if (v >= 111) seeds.emplace_back("geocache" + at, Payload(5, v, header, full->second.geocacheData.Value()));
    }
  }
  // The old overlay records (never written by the system): built from their tables.
  using namespace gdb_old_overlay_samples;
  Ground_t ground{"g1"};
  ground.drawOrder = 5;
  ground.latLon = std::array<double, 5>{1, 0, 1, 0, 30};
  Ground_t tile{"t1"};
  tile.tile = true;
  tile.state = 4;
  tile.fileSize = (uint64_t{1} << 32) + 5;
  File_t raster{"Raster", {"t1", "t2"}, std::string("R")};
  raster.layers = {{7, "a"}, {7, "b"}};
  raster.opaqueEntry = true;
  for (unsigned short v : {125, 126, 127, 143}) {
    std::string const at = "-v" + std::to_string(v);
    auto option = [&](unsigned kind, unsigned short header, gdbtest::Bytes const& payload) {
      return tlx::fuzz::Prefixed(
          {static_cast<uint8_t>(v - 100), static_cast<uint8_t>((kind << 1) | (header > 101 ? 1u : 0u))}, payload);
    };
    seeds.emplace_back("ground-overlay" + at, option(6, 102, GroundPayload(ground, v)));
    seeds.emplace_back("tile" + at, option(6, 102, GroundPayload(tile, v)));
    seeds.emplace_back("raster-file" + at, option(7, 102, FilePayload(raster, v)));
    seeds.emplace_back("kml-file" + at + "-h101", option(7, 101, FilePayload(File_t{"Kml", {"g1"}}, v, 101)));
    seeds.emplace_back("kml-file" + at, option(7, 102, FilePayload(File_t{"Kml", {"g1"}}, v)));
  }
  return seeds;
}

}  // namespace tlx::fuzz
