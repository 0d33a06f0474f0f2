// Seeds of the route readers (target gdb_route): route records, via points, nodes, legs,
// manoeuvres and route-0 records written by their writers from the sample routes of the
// geodata tests, at the data versions where their forms change and at both header
// versions.
#include <cstdint>
#include <string>

#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "FUZZ_Seeds.h"
#include "GDB_RouteId.h"
#include "GdbRouteBuilders.h"
#include "GdbTestStreams.h"
#include "WIN_Encoding.h"

namespace seeds_gdb_route {

using tlx::fuzz::SeedBytes_t;

// Options byte, then a document of the versions holding the values in order.
template <class... Values>
SeedBytes_t Record(uint8_t options, unsigned short data, unsigned short header, Values const&... values) {
  bin::stringstream stream;
  {
    doc::Output_t head(gdbtest::Info(data, header), stream);
  }
  doc::Output_t out(stream, gdbtest::Info(data, header), L"");
  out.Stream().encodingp(win::Utf8Encoding());
  (values.Write(out), ...);
  return tlx::fuzz::WithOptions(options, stream.Buffer());
}

std::string Name(char const* what, unsigned short data, unsigned short header) {
  return std::string(what) + "-v" + std::to_string(data) + "-h" + std::to_string(header);
}

}  // namespace seeds_gdb_route

namespace tlx::fuzz {

Seeds_t GdbRouteSeeds() {
  using namespace seeds_gdb_route;
  Seeds_t seeds;
  const gdb::RouteId_t key(gdb::Name_t(L"Rundweg \u00e9"), true);
  const gdb::Route_t full = gdbtest::FullRoute();
  gdb::Route_t profiled = full;
  profiled.ProfileId(3);
  for (unsigned short header : {101, 102}) {
    for (unsigned short data : {144, 145, 149, 151, 153, 167, 173, 178, 183, 188}) {
      // Routes with the legacy trail marker need a header above 101.
      if (header > 101 || data < 152 || data > 187) {
        seeds.emplace_back(Name("route", data, header), Record(0, data, header, key, full));
        seeds.emplace_back(Name("route-profile", data, header), Record(8, data, header, key, profiled));
      }
      seeds.emplace_back(Name("via", data, header), Record(1, data, header, gdbtest::FullVia()));
      seeds.emplace_back(Name("node", data, header), Record(2, data, header, gdbtest::Node(3, 12.5, L"Links")));
    }
    for (unsigned short data : {100, 107, 108, 112, 143, 151, 188}) {
      seeds.emplace_back(Name("leg", data, header), Record(3, data, header, gdbtest::RoadLeg(2)));
    }
    for (unsigned short data : {109, 110}) {
      seeds.emplace_back(Name("maneuver", data, header), Record(4, data, header, gdb::Maneuver_t(0xCA)));
    }
  }
  // A via point left 30 s after 1970 after an hour's stop: too early to time the points
  // before it back from, and still a readable route.
  gdb::Route_t early = full;
  early.Via(1)->via.ArrivalTime(glo::Optional_t<glo::Time_t>());
  early.Via(1)->via.DepartureTime(glo::Time_t(30L));
  early.Via(1)->via.StopDuration(glo::TimeSpan_t(3600.0));
  seeds.emplace_back(Name("route-early", 188, 102), Record(0, 188, 102, key, early));
  seeds.emplace_back("route0", [&] {
    SeedBytes_t bytes = Record(5, 188, 102, key);
    bytes.push_back(1);
    return bytes;
  }());
  return seeds;
}

}  // namespace tlx::fuzz
