// Bytes as a named-trails database: opened read-only as a map data file (its metadata read),
// registered in the thread's registry, and every named-trail query run across it: by box and
// position, by name, by link, links in a box, information, icon, box and segments of the
// trails found. Only status codes may come out; copied texts stay terminated in their fields.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "MDB_Frame.h"
#include "MDB_NamedTrails.h"
#include "MDB_SqlFileSystem.h"
#include "TLX_FuzzSupport.h"

namespace mdb_sql_trails_fuzz {

void Status(unsigned s) { tlx::fuzz::Check(s <= 4, "status code"); }

bool Visit(void* user, MDB_trail_seg_type const*) { return ++*static_cast<int*>(user) < 64; }

void Queries(MDB_named_trail_wa_type* wa) {
  MDB_bbox_type box;
  box.south = -1000000, box.west = -1000000, box.north = 1000000, box.east = 1000000;
  scposn_type here;
  uint32_t keys[16];
  uint32_t count = 0;
  Status(MDB_find_named_trail_ids(wa, &box, &here, keys, 16, &count));
  uint32_t found[16];
  uint32_t n = 0;
  if (MDB_find_trails_by_name(wa, mdb_trail_name_pattern("a").c_str(), found, 16, &n) == MDB_OK) {
    tlx::fuzz::Check(n <= 16, "no more keys than room");
  }
  Status(MDB_find_trails_by_link(wa, 1, 2, 3, 4, keys, 16, &count));
  for (uint32_t i = 0; i < n && i < 4; ++i) {
    MDB_trail_type info;
    if (MDB_get_trail_info(wa, found[i], &info) == MDB_OK) {
      tlx::fuzz::Check(std::memchr(info.name, 0, sizeof info.name) != nullptr, "name terminated");
      tlx::fuzz::Check(std::memchr(info.description, 0, sizeof info.description) != nullptr, "description terminated");
    }
    uint32_t length = 0;
    if (MDB_get_trail_icon(wa, found[i], nullptr, 0, &length) == MDB_OK && length <= 4096) {
      std::string icon(length + 1, '\0');
      Status(MDB_get_trail_icon(wa, found[i], icon.data(), length + 1, &length));
    }
    MDB_bbox_type own;
    if (MDB_get_trail_bbox(wa, found[i], &own) == MDB_OK) {
      int calls = 0;
      Status(MDB_iterate_trail_segs(wa, found[i], Visit, &calls, &own));
    }
    MDB_trail_link_type links[8];
    Status(MDB_find_trail_adjs(wa, &box, found[i], links, 8, &count));
  }
}

}  // namespace mdb_sql_trails_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace mdb_sql_trails_fuzz;
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  std::string const path = (scratch / "trails.db").string();
  tlx::fuzz::WriteFile(path, data, size);
  mdb::SqlFileSystem_t registry;
  registry.RegisterFileCollection(std::make_shared<mdb::SqlFileCollection_t>(kMdbNamedTrailClass));
  auto file = std::make_shared<mdb::SqlFile_t>(path.c_str());
  if (!file->Open(0)) return 0;
  registry.AddFile(file);
  mdb::SetThreadSqlFileSystem(&registry);
  MDB_named_trail_wa_type wa;
  unsigned const s = MDB_init_named_trail(&wa);
  Status(s);
  if (s == MDB_OK) Queries(&wa);
  MDB_close_named_trail(&wa);
  mdb::SetThreadSqlFileSystem(nullptr);
  registry.RemoveAllFiles();
  return 0;
}
