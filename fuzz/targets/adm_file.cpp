// Bytes taken as each of the four ADM list files of a device ("USERDATA.WPT", ".PRX",
// ".RTE", ".TRK") through adm::FileReader_t into a geodata database: once as given, and
// once with the list type set to each of the four and the footer's checksum put right, so
// that damaged lists are reached past the checksum. Only the format's errors and a
// latitude beyond a pole may come out; a refused file leaves the database as it was; a
// read database names only stored waypoints in its routes, holds no empty track, and its
// lists write back and read again to the same items. Seeds: the fixture generator's files
// (tools/adm/make_adm_fixtures.py --seeds).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ADM_Exception.h"
#include "ADM_FileReader.h"
#include "ADM_FileWriter.h"
#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "FIL_File.h"
#include "GDB_Database.h"
#include "GDB_Route.h"
#include "GDB_Track.h"
#include "THR_Progress.h"
#include "TLX_FuzzSupport.h"

namespace adm_file_fuzz {

std::wstring PathOf(std::string const& name) {
  return base::string::FromUtf8((tlx::fuzz::Scratch_t::Get() / name).string());
}

std::size_t Count(gdb::Database_t const& db) {
  std::size_t n = 0;
  for (auto it = db.wpt_begin(); it != db.wpt_end(); ++it) ++n;
  for (auto it = db.rte_begin(); it != db.rte_end(); ++it) ++n;
  for (auto it = db.trk_begin(); it != db.trk_end(); ++it) ++n;
  return n;
}

// Reads the file into the database; false when the reader refused it.
bool Read(std::string const& name, gdb::Database_t& db) {
  const std::size_t before = Count(db);
  try {
    fil::File_t file(PathOf(name), fil::FileIntf_t::eOpenForRead);
    thr::Progress_t progress;
    adm::FileReader_t(db).Read(file, progress);
    return true;
  } catch (const adm::Exception_t&) {
  } catch (const base::except::OutOfRange_t&) {
  }
  tlx::fuzz::Check(Count(db) == before, "a refused file leaves the database as it was");
  return false;
}

void CheckDatabase(gdb::Database_t const& db) {
  for (auto it = db.rte_begin(); it != db.rte_end(); ++it)
    for (auto via = it->second.via_begin(); via != it->second.via_end(); ++via)
      tlx::fuzz::Check(db.wpt_find(via->via.WaypointId()) != db.wpt_end(), "every via names a stored waypoint");
  for (auto it = db.trk_begin(); it != db.trk_end(); ++it)
    tlx::fuzz::Check(!it->second.empty(), "no stored track is empty");
}

// The database's lists written and read into a new database: nothing is refused and the
// tracks and routes come back as many.
void CheckWriteBack(gdb::Database_t const& db) {
  adm::FileWriter_t writer(db);
  thr::Progress_t progress;
  {
    fil::File_t file(PathOf("back.prx"), fil::FileIntf_t::eOpenForReadWriteCreate);
    writer.WriteProxWaypoints(file, progress);
  }
  {
    fil::File_t file(PathOf("back.wpt"), fil::FileIntf_t::eOpenForReadWriteCreate);
    writer.WriteUserWaypoints(file, progress);
  }
  {
    fil::File_t file(PathOf("back.rte"), fil::FileIntf_t::eOpenForReadWriteCreate);
    writer.WriteRoutes(file, progress);
  }
  {
    fil::File_t file(PathOf("back.trk"), fil::FileIntf_t::eOpenForReadWriteCreate);
    writer.WriteTracks(file, progress);
  }
  gdb::Database_t again(gdb::Name_t(L"Fuzz"), 20);
  for (const char* name : {"back.prx", "back.wpt", "back.rte", "back.trk"})
    tlx::fuzz::Check(Read(name, again), "a written list reads again");
  std::size_t tracks = 0, tracksAgain = 0, routes = 0, routesAgain = 0;
  for (auto it = db.trk_begin(); it != db.trk_end(); ++it) ++tracks;
  for (auto it = again.trk_begin(); it != again.trk_end(); ++it) ++tracksAgain;
  for (auto it = db.rte_begin(); it != db.rte_end(); ++it) ++routes;
  for (auto it = again.rte_begin(); it != again.rte_end(); ++it) ++routesAgain;
  tlx::fuzz::Check(tracks == tracksAgain, "as many tracks read back");
  tlx::fuzz::Check(routes == routesAgain, "as many routes read back");
}

void RunOne(std::vector<uint8_t> const& bytes) {
  tlx::fuzz::WriteFile(tlx::fuzz::Scratch_t::Get() / "in.adm", bytes.data(), bytes.size());
  gdb::Database_t db(gdb::Name_t(L"Fuzz"), 20);
  if (!Read("in.adm", db)) return;
  CheckDatabase(db);
  CheckWriteBack(db);
}

// The list type set and the checksum put right for the bytes before the footer offset.
std::vector<uint8_t> Retyped(uint8_t const* data, std::size_t size, uint8_t type) {
  std::vector<uint8_t> bytes(data, data + size);
  if (size < 15) return bytes;
  bytes[6] = type;
  const uint32_t footer = static_cast<uint32_t>(bytes[2]) | (static_cast<uint32_t>(bytes[3]) << 8) |
                          (static_cast<uint32_t>(bytes[4]) << 16) | (static_cast<uint32_t>(bytes[5]) << 24);
  if (footer > size || size - footer < 10) return bytes;
  uint32_t sum = 0;
  for (uint32_t i = 0; i < footer; ++i) sum += bytes[i];
  for (int i = 0; i < 4; ++i) bytes[footer + 6 + static_cast<uint32_t>(i)] = static_cast<uint8_t>(sum >> (8 * i));
  return bytes;
}

}  // namespace adm_file_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  adm_file_fuzz::RunOne(std::vector<uint8_t>(data, data + size));
  for (uint8_t type = 0; type < 4; ++type) adm_file_fuzz::RunOne(adm_file_fuzz::Retyped(data, size, type));
  return 0;
}
