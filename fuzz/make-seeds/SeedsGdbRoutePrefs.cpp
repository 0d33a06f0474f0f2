// Seeds of the route-preference and vehicle readers (target gdb_route_prefs): documents
// written by their writers from the sample values of the geodata tests, at the data
// versions where the preference record changes and at both header versions.
#include <string>

#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "FUZZ_Seeds.h"
#include "GdbRouteSamples.h"
#include "GdbTestStreams.h"

namespace seeds_gdb_route_prefs {

// Options byte, then a document of the versions holding the value.
template <class T>
tlx::fuzz::SeedBytes_t Document(uint8_t options, unsigned short data, unsigned short header, T const& value) {
  bin::stringstream stream;
  {
    doc::Output_t head(gdbtest::Info(data, header), stream);
  }
  doc::Output_t out(stream, gdbtest::Info(data, header), L"");
  value.Write(out);
  return tlx::fuzz::WithOptions(options, stream.Buffer());
}

std::string Name(char const* what, unsigned short data, unsigned short header) {
  return std::string(what) + "-v" + std::to_string(data) + "-h" + std::to_string(header);
}

}  // namespace seeds_gdb_route_prefs

namespace tlx::fuzz {

Seeds_t GdbRoutePrefsSeeds() {
  using namespace seeds_gdb_route_prefs;
  Seeds_t seeds;
  for (unsigned short header : {100, 102}) {
    for (unsigned short data : {109, 112, 149, 150, 177, 188}) {
      seeds.emplace_back(Name("prefs", data, header), Document(0, data, header, gdb_route_samples::Preferences()));
    }
    for (unsigned short data : {105, 188}) {
      seeds.emplace_back(Name("boat", data, header), Document(1, data, header, gdb_route_samples::Boat()));
      seeds.emplace_back(Name("vehicle", data, header), Document(2, data, header, gdb_route_samples::Vehicle()));
    }
  }
  // A boat with the built-in curve (no points).
  gdb::Boat_t bare;
  bare.FuelFlowPoints({});
  seeds.emplace_back("boat-bare", Document(1, 188, 102, bare));
  // Boats whose curves hold a point of speed 0 and one of flow 0, which read as written.
  gdb::Boat_t idle;
  idle.FuelFlowPoints({{0.0, 0.0005}, {2.778, 0.0028}});
  seeds.emplace_back("boat-zero-speed", Document(1, 188, 102, idle));
  gdb::Boat_t drifting;
  drifting.FuelFlowPoints({{1.0, 0.0}, {2.778, 0.0028}});
  seeds.emplace_back("boat-zero-flow", Document(1, 188, 102, drifting));
  return seeds;
}

}  // namespace tlx::fuzz
