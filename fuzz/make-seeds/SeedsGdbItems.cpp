// Seeds of the smaller geodata item readers (target gdb_items): documents written by the
// geocache, visit, map, volume and workspace-path writers from the sample values of the
// geodata tests, and a logs side file written by the geocache writer.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "BASE_Utf.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "FUZZ_Seeds.h"
#include "GDB_GeocacheData.h"
#include "GDB_GeocacheVisit.h"
#include "GDB_Map.h"
#include "GDB_Volume.h"
#include "GDB_WorkspaceFilePath.h"
#include "GdbTestStreams.h"
#include "TLX_FuzzSupport.h"
#include "WIN_Encoding.h"

namespace seeds_gdb_items {

using tlx::fuzz::SeedBytes_t;

gdb::GeocacheData_t::Log_t MakeLog(int i) {
  gdb::GeocacheData_t::Log_t log;
  log.date = L"2021-05-0" + std::to_wstring(i) + L"T10:00:00Z";
  log.type = L"Found it";
  log.AddFinder({L"F" + std::to_wstring(i), L"Finder \u00e9"});
  log.AddText({L"TFTC", L"False"});
  log.AddLogWpt(geo::Position_t(100000 * i, -200000 * i));
  log.id = L"L" + std::to_wstring(i);
  return log;
}

gdb::GeocacheData_t Sample() {
  gdb::GeocacheData_t g;
  g.Name(L"Ridge Cache \u00e9");
  g.PlacedBy(L"Ann");
  g.AddOwner({L"1", L"Ann"});
  g.Type(L"Traditional Cache");
  g.Container(L"Small");
  g.Difficulty(1.5f);
  g.Terrain(2.5f);
  g.Awesomeness(3.0f);
  g.Country(L"Austria");
  g.AddShortDescription({L"<b>short</b>", true});
  g.AddLongDescription({L"long text", false});
  g.EncodedHints(L"Haqre n ebpx");
  g.AddLog(MakeLog(1));
  g.AddLog(MakeLog(2));
  g.AddTravelBug({L"Bug", L"TB1", L"ref1"});
  g.AddTag(L"scenic");
  g.Id(L"GC12345");
  g.Available(L"True");
  g.Archived(L"False");
  return g;
}

gdb::GeocacheVisit_t Visit() {
  return gdb::GeocacheVisit_t(L"OXABC", gdb::GeocacheVisit_t::Found, glo::Time_t(1600000000L), L"Nice",
                              glo::Optional_t<double>(1.5), glo::Optional_t<double>(), glo::Optional_t<double>(-2.0),
                              true, glo::Optional_t<std::wstring>(L"extra"));
}

gdb::Map_t Map() {
  gdb::Map_t map(7, gdb::Name_t(L"Alps \u00e9"), 300, L"Topo", L"Europe");
  map.Numbers() = {5, 9};
  return map;
}

// Options byte, then a document of the versions whose body `write` makes (in UTF-8, as
// the owning item sets it).
template <class Write_t>
SeedBytes_t Document(uint8_t options, unsigned short data, unsigned short header, std::wstring const& folder,
                     Write_t&& write) {
  bin::stringstream stream;
  {
    doc::Output_t head(gdbtest::Info(data, header), stream);
  }
  doc::Output_t out(stream, gdbtest::Info(data, header), folder);
  out.Stream().encodingp(win::Utf8Encoding());
  write(out);
  return tlx::fuzz::WithOptions(options, stream.Buffer());
}

std::string Name(char const* what, unsigned short data, unsigned short header) {
  return std::string(what) + "-v" + std::to_string(data) + "-h" + std::to_string(header);
}

}  // namespace seeds_gdb_items

namespace tlx::fuzz {

Seeds_t GdbItemsSeeds() {
  using namespace seeds_gdb_items;
  Seeds_t seeds;
  Scratch_t const& scratch = Scratch_t::Get();
  const std::wstring folder = base::string::FromUtf8(scratch.Path().string()) + L"/";
  std::filesystem::create_directories(scratch / "GeocacheLogs");
  const gdb::GeocacheData_t cache = Sample();
  for (unsigned short header : {101, 102}) {
    for (unsigned short data : {144, 145, 146, 188}) {
      seeds.emplace_back(Name("geocache", data, header),
                         Document(0, data, header, L"", [&](doc::Output_t& out) { cache.Write(out); }));
      seeds.emplace_back(Name("visit", data, header),
                         Document(1, data, header, L"", [&](doc::Output_t& out) { Visit().Write(out); }));
    }
    seeds.emplace_back(Name("map", 188, header),
                       Document(2, 188, header, L"", [&](doc::Output_t& out) { Map().Write(out); }));
    seeds.emplace_back(Name("volume", 188, header), Document(3, 188, header, L"", [&](doc::Output_t& out) {
                         gdb::Volume_t(L"Coast, South").Write(out);
                       }));
    seeds.emplace_back(Name("path", 188, header), Document(4 | 8, 188, header, folder, [&](doc::Output_t& out) {
                         gdb::WriteOptionalWorkspaceFilePath(glo::Optional_t<std::wstring>(L"GeotaggedPhotos/a.jpg"),
                                                             out);
                       }));
  }
  seeds.emplace_back("map-v105-h100", Document(2, 105, 100, L"", [&](doc::Output_t& out) { Map().Write(out); }));
  seeds.emplace_back("path-v165", Document(4 | 8, 165, 102, folder, [&](doc::Output_t& out) {
                       gdb::WriteOptionalWorkspaceFilePath(glo::Optional_t<std::wstring>(L"/old/ws/a.jpg"), out);
                     }));
  // A geocache stored in a folder document: the record names its side file.
  seeds.emplace_back("geocache-folder", Document(8, 188, 102, folder, [&](doc::Output_t& out) { cache.Write(out); }));
  // The side file itself.
  const std::filesystem::path file = scratch / "GeocacheLogs" / cache.LogsGuid();
  std::ifstream in(file, std::ios::binary);
  const SeedBytes_t bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  seeds.emplace_back("logs-file", WithOptions(5, bytes));
  scratch.Clear();
  return seeds;
}

}  // namespace tlx::fuzz
