// The collection file "FolderData.gfi": the first byte chooses the data version (100 to
// 188), the second the header version (101 or 102), the rest is the body, read into a
// collection over a small fixed geodata database. A body that reads is written back, read
// again and must give the same bytes; a body that is refused must leave a collection that
// a reset makes whole.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "BASE_Exception.h"
#include "BIN_StringStream.h"
#include "DOC_Document.h"
#include "DOC_Info.h"
#include "GDB_Database.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_JnxOverlayDataId.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_Name.h"
#include "GDB_Path.h"
#include "GDB_Route.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GFI_CollectionFile.h"
#include "GFI_Database.h"

namespace gfi_collection_file_fuzz {

void Fill(gdb::Database_t& geodata) {
  geo::Position_t const at(1000, 2000);
  gdb::WaypointId_t const w(gdb::Name_t(L"W\u00e9"));
  geodata.wpt_insert(w, gdb::Waypoint_t(at));
  geodata.wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"V")), gdb::Waypoint_t(geo::Position_t(3000, 4000)));
  gdb::Route_t route;
  route.push_back(gdb::RouteWaypoint_t(w, gdb::Path_t(at, at)), gdb::Path_t(at, at), true);
  geodata.rte_insert_noAutoname(gdb::RouteId_t(gdb::Name_t(L"R")), route);
  geodata.kovl_insert(gdb::KmlOverlayDataId_t(gdb::Name_t(L"Kml")), gdb::KmlOverlayData_t(), {});
  geodata.jovl_insert(gdb::JnxOverlayDataId_t(gdb::Name_t(L"Jnx")), gdb::JnxOverlayData_t());
  geodata.transaction_complete();
}

doc::Info_t Info(unsigned short version, unsigned short headerVersion) {
  doc::Info_t const& current = gfi::ListInfo();
  return doc::Info_t(gfi::gcGfiDocumentType, doc::ApplicationDataVersion_t(version), current.BuildInfo(),
                     current.AppName(), headerVersion);
}

void Read(gfi::Database_t& db, doc::Info_t const& info, std::vector<unsigned char> const& body) {
  bin::stringstream stream(body);
  doc::Input_t in(stream, info, false, L"");
  db.ReadListTablesFromStream(in);
}

std::vector<unsigned char> Write(gfi::Database_t const& db) {
  bin::stringstream stream;
  doc::Output_t out(stream, gfi::ListInfo(), L"");
  db.WriteListTablesToStream(out);
  return stream.Buffer();
}

}  // namespace gfi_collection_file_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace gfi_collection_file_fuzz;
  if (size < 2) return 0;
  auto const version = static_cast<unsigned short>(100 + data[0] % 89);
  auto const headerVersion = static_cast<unsigned short>(101 + (data[1] & 1));
  std::vector<unsigned char> const body(data + 2, data + size);
  gfi::Database_t db;
  Fill(db.GeoDatabase());
  try {
    Read(db, Info(version, headerVersion), body);
  } catch (base::except::Exception_t const&) {
    db.ResetListData();
    if (db.FolderCount() != 1 || db.ListCount() != 0 || !db.FolderExists(-1)) __builtin_trap();
    Write(db);
    return 0;
  }
  std::vector<unsigned char> const first = Write(db);
  gfi::Database_t again;
  Fill(again.GeoDatabase());
  Read(again, gfi::ListInfo(), first);
  if (Write(again) != first) __builtin_trap();
  return 0;
}
