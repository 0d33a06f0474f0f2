/*
 * Converts one route between its file record and the database. The header fields follow the order
 * of the descriptor table, and one of them holds the absolute offset of the waypoint block, which
 * the reader seeks to and the writer places directly behind the header. Each route waypoint is
 * coded by Waypoint_t with the second table. UpdateDTableStringSizes must have run for all routes
 * of a list before the tables and the first route are written, since Write relies on their widths.
 */
#include "ADM_Route.h"

#include "ADM_FileLayout.h"
#include "BASE_Exception.h"
#include "FIL_FileIntf.h"
#include "GDB_Database.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_Route.h"
#include "GDB_RouteId.h"
#include "GDB_Waypoint.h"

namespace adm {

namespace adm_route {
constexpr const char* gcSource = "libs/ADM/impl/ADM_Route";
}  // namespace adm_route

Route_t::Route_t(fil::FileIntf_t& file, DescriptorTable_t const& headerTable, DescriptorTable_t const& waypointTable) {
  using adm_route::gcSource;
  uint32_t count = 0;
  // Stays -1, which is no file position, if the table has no field 202.
  int64_t first = -1;
  for (Descriptor_t const& d : headerTable.Descriptors()) {
    switch (d.Field) {
      case 200: mName = ReadFixedSizeString(file, d.Width); break;
      case 201:
        VerifySizesEqual(4, d.Width, gcSource, 76);
        count = ReadU32(file);
        break;
      case 202:
        VerifySizesEqual(4, d.Width, gcSource, 81);
        first = static_cast<int32_t>(ReadU32(file));
        break;
      default: SkipField(file, d.Width); break;
    }
  }
  // A route without waypoints is complete here; its offset is neither checked nor used.
  if (count == 0) return;
  const uint64_t size = waypointTable.GetDataSize();
  CheckInside(file, first, 0);
  file.AbsoluteSeek(static_cast<unsigned long>(first));
  // The count comes from the file, so it is checked before it decides how much memory is reserved.
  CheckRecordsFit(file, count, size);
  mWaypoints.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    // A throw in mid-record leaves the position somewhere inside it. With start 1000 and a record
    // size of 120, reading goes on at 1120.
    const unsigned long start = file.CurrentPosition();
    try {
      mWaypoints.emplace_back(file, waypointTable);
    } catch (const base::except::OutOfRange_t&) {
      // A latitude beyond a pole: the record is dropped and reading goes on behind it.
      file.AbsoluteSeek(start + size);
    }
  }
}

Route_t::Route_t(gdb::Database_t const& database, gdb::RouteId_t const& key, gdb::Route_t const& route)
    : mName(key.NameRef().Str()) {
  for (auto via = route.via_begin(); via != route.via_end(); ++via) {
    gdb::WaypointId_t const& id = via->via.WaypointId();
    gdb::wpt_iterator stored = database.wpt_find(id);
    if (stored == database.wpt_end()) throw gdb::KeyNotFound_t(id.String(), adm_route::gcSource, 39);
    // The extended feature id is cleared in a copy, so the waypoint in the database keeps its own.
    gdb::Waypoint_t copy(stored->second);
    copy.ExtFeatureId(gdb::ExtFeatureId_t());
    mWaypoints.emplace_back(id, copy);
  }
}

void Route_t::Write(fil::FileIntf_t& file, DescriptorTable_t const& headerTable,
                    DescriptorTable_t const& waypointTable) const {
  using adm_route::gcSource;
  const uint64_t start = file.CurrentPosition();
  if (start > 0x7FFFFFFF) throw base::except::OutOfRange_t(gcSource, 130, L"route record start");
  for (Descriptor_t const& d : headerTable.Descriptors()) {
    switch (d.Field) {
      case 200: WriteFixedSizeString(file, mName, d.Width); break;
      case 201:
        if (mWaypoints.size() > 0xFFFFFFFFull) throw base::except::OutOfRange_t(gcSource, 143, L"route waypoints");
        VerifySizesEqual(4, d.Width, gcSource, 144);
        WriteU32(file, static_cast<uint32_t>(mWaypoints.size()));
        break;
      case 202: {
        const uint64_t size = headerTable.GetDataSize();
        if (size > 0x7FFFFFFF) throw base::except::OutOfRange_t(gcSource, 151, L"route header size");
        VerifySizesEqual(4, d.Width, gcSource, 152);
        // The waypoints follow the header, so their offset is the record start plus the width of
        // all header fields: 1000 and 40 give 1040.
        WriteU32(file, static_cast<uint32_t>(start + size));
        break;
      }
      // A field without a case cannot be written, whereas the reader skips it by its width.
      default: base::except::Assert_t(gcSource, 158);
    }
  }
  for (Waypoint_t const& waypoint : mWaypoints) waypoint.Write(file, waypointTable);
}

// The key rests on the name alone, so two records with the same name give the same key.
gdb::RouteId_t Route_t::ProduceGdbRouteId() const { return gdb::RouteId_t(gdb::Name_t(mName), false, false); }

void Route_t::UpdateDTableStringSizes(DescriptorTable_t& headerTable, DescriptorTable_t& waypointTable) const {
  for (Descriptor_t& d : headerTable.Descriptors()) {
    if (d.Field != 200) continue;
    WidenTextField(d, mName, adm_route::gcSource, 189);
  }
  for (Waypoint_t const& waypoint : mWaypoints) waypoint.UpdateDTableStringSizes(waypointTable);
}

}  // namespace adm
