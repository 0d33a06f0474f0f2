// Bytes taken as a map volume file "PLOTVANE.PVN" through gdx::files::ReadPvnFile into a
// geodata database that holds one map: never an exception; a map list read has no 0 in a
// map's numbers; a refused file leaves either no map or, when a record was cut short, the
// maps read before it (the earlier map among them). Seeds: the PVN fixture script
// (tools/pvn/make_pvn_fixtures.py).
#include <cstddef>
#include <cstdint>
#include <string>

#include "BASE_Utf.h"
#include "GDB_Database.h"
#include "GDB_Map.h"
#include "GDX_UserDataFiles.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  const std::filesystem::path path = tlx::fuzz::Scratch_t::Get() / "PLOTVANE.PVN";
  tlx::fuzz::WriteFile(path, data, size);
  gdb::Database_t database(gdb::Name_t(L"Fuzz"), 20);
  const gdb::Map_t earlier(1, gdb::Name_t(L"Earlier"), 0x10001, L"", L"");
  database.map_insert(earlier);
  database.transaction_complete();
  const bool read = gdx::files::ReadPvnFile(base::string::FromUtf8(path.string()), database);
  for (const gdb::Map_t& map : database.Maps())
    for (uint32_t number : map.Numbers()) tlx::fuzz::Check(number != 0, "no 0 in a map's numbers");
  if (!read && !database.Maps().empty())
    tlx::fuzz::Check(database.Maps().count(earlier) == 1, "a refused file keeps the earlier maps or none");
  return 0;
}
