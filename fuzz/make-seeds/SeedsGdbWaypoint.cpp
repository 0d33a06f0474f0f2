// Seeds of the waypoint readers (target gdb_waypoint): waypoint records and map ids written
// by their writers from the sample values of the geodata tests, at the data versions where
// their forms change and at both header versions.
#include <cstdint>
#include <string>

#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "FUZZ_Seeds.h"
#include "GDB_WaypointId.h"
#include "GdbTestStreams.h"
#include "GdbWaypointSamples.h"
#include "TLX_FuzzSupport.h"
#include "WIN_Encoding.h"

namespace seeds_gdb_waypoint {

using tlx::fuzz::SeedBytes_t;

// Options byte, then a document of the versions holding the values in order.
template <class... Values>
SeedBytes_t Record(uint8_t options, unsigned short data, unsigned short header, std::wstring const& folder,
                   Values const&... values) {
  bin::stringstream stream;
  {
    doc::Output_t head(gdbtest::Info(data, header), stream);
  }
  doc::Output_t out(stream, gdbtest::Info(data, header), folder);
  out.Stream().encodingp(win::Utf8Encoding());
  (values.Write(out), ...);
  return tlx::fuzz::WithOptions(options, stream.Buffer());
}

std::string Name(char const* what, unsigned short data, unsigned short header) {
  return std::string(what) + "-v" + std::to_string(data) + "-h" + std::to_string(header);
}

}  // namespace seeds_gdb_waypoint

namespace tlx::fuzz {

Seeds_t GdbWaypointSeeds() {
  using namespace seeds_gdb_waypoint;
  Seeds_t seeds;
  const std::wstring folder = base::string::FromUtf8(Scratch_t::Get().Path().string()) + L"/";
  const gdb::WaypointId_t key(gdb::Name_t(L"Gipfel \u00e9"), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(17)));
  const gdb::Waypoint_t full = gdbtest::FullWaypoint();
  gdb::Waypoint_t shaping;
  shaping.ShapingMapIds(gdbtest::ShapingIds());
  for (unsigned short header : {100, 102}) {
    for (unsigned short version : {144, 153, 154, 158, 160, 161, 180, 184, 188}) {
      // The adventure-metadata marker of versions 174 to 187 needs a header above 101.
      if (header <= 101 && version >= 174 && version <= 187) continue;
      seeds.emplace_back(Name("waypoint", version, header), Record(0, version, header, L"", key, full));
      seeds.emplace_back(Name("empty", version, header), Record(0, version, header, L"", key, gdb::Waypoint_t()));
    }
    seeds.emplace_back(Name("shaping", 153, header), Record(0, 153, header, L"", key, shaping));
    seeds.emplace_back(Name("ids", 153, header), Record(1, 153, header, L"", gdbtest::DestinationIds()));
    seeds.emplace_back(Name("ids", 188, header), Record(1, 188, header, L"", gdbtest::ShapingIds()));
  }
  seeds.emplace_back("waypoint-folder", Record(8, 188, 102, folder, key, full));
  return seeds;
}

}  // namespace tlx::fuzz
