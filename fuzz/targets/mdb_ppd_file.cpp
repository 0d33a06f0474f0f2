// Bytes as a partition heuristic side file, the only side file of the thread's map factory:
// opened at positions inside and around the box its header names (header, tree), each node
// of a small grid of positions given its partition and its estimate both ways through row
// caches of two rows, and pairs of partitions read without the caches. Only status codes 0,
// 1 and 3 at open, a refused open leaves no tree, every descent ends, nothing is read
// outside the file (seeds: the heuristic writer's files over a generated graph, with
// implicit and explicit leaf ids, an invalid first node, a short header, cut).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "MPL_MapFactory.h"
#include "TLX_FuzzSupport.h"
#include "TLX_SideFileList.h"
#include "mdb_ppd.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  tlx::mapbuild::RegisterMassStorageOnce();
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  tlx::fuzz::WriteFile(scratch / "P.SID", data, size);
  std::string const path = (scratch / "P.SID").string();
  tdb::Family_t const family = tlx::mapbuild::SideFileFamily({std::wstring(path.begin(), path.end())}, 7, L"Fuzz");
  mpl::MapFactory_t const factory = mpl::MapFactory();
  mpl::SidFileManager_t& manager = mpl::MapFactoryImpl(factory).SideFiles();
  manager.LoadFileList(family);

  MDB_ppd_wa_type wa;
  MDB_init_ppd_wa(&wa);
  uint32_t storage[2][2][64];
  MDB_ppd_row_type rows[2][2] = {{{0, storage[0][0]}, {0, storage[0][1]}}, {{0, storage[1][0]}, {0, storage[1][1]}}};
  // The box where the side-file header says the content starts (its u32 at 24).
  int32_t box[4] = {};
  uint16_t stored_family = 0;
  if (size >= 42) {
    uint32_t start = 0;
    std::memcpy(&start, data + 38, 4);
    if (start <= size && size - start >= 20) std::memcpy(box, data + start + 4, sizeof box);
    if (start <= size && size - start >= 62) std::memcpy(&stored_family, data + start + 60, 2);
  }
  scposn_type const centre{static_cast<int32_t>((int64_t{box[0]} + box[2]) / 2),
                           static_cast<int32_t>((int64_t{box[1]} + box[3]) / 2)};
  for (uint16_t const asked : {uint16_t{0}, stored_family, static_cast<uint16_t>(stored_family + 1)}) {
    for (scposn_type const& p : {centre, scposn_type{box[0], box[1]}, scposn_type{0, 0}}) {
      unsigned const s = MDB_open_ppd_wa_with_family_id(&wa, &p, asked);
      tlx::fuzz::Check(s == MDB_OK || s == MDB_FAIL || s == MDB_NONE, "status code");
      if (s != MDB_OK) {
        tlx::fuzz::Check(wa.tree == nullptr || s == MDB_NONE, "a failed load keeps no tree");
        continue;
      }
      bool const cached = wa.header.block_side <= 64;
      wa.capacity = cached ? 2 : 0;
      wa.cache[0] = {cached ? rows[0] : nullptr, 0};
      wa.cache[1] = {cached ? rows[1] : nullptr, 0};
      MDB_bbox_type const& b = wa.header.box;
      wa.far_end[0] = MDB_ppd_find_partition(&wa, &p);
      scposn_type const corner{b.south, b.west};
      wa.far_end[1] = MDB_ppd_find_partition(&wa, &corner);
      MDB_ppd_stats_type stats;
      for (int i = 0; i <= 4; ++i) {
        for (int j = 0; j <= 4; ++j) {
          scposn_type const q{static_cast<int32_t>(b.south + (int64_t{b.north} - b.south) * i / 4),
                              static_cast<int32_t>(b.west + (int64_t{b.east} - b.west) * j / 4)};
          (void)MDB_ppd_heuristic(&q, 0, &wa, &stats);
          (void)MDB_ppd_heuristic(&q, 1, &wa, &stats);
        }
      }
      tlx::fuzz::Check(wa.cache[0].count <= 2 && wa.cache[1].count <= 2, "cache within capacity");
      for (uint32_t r = 0; r < 3; ++r)
        for (uint32_t c = 0; c < 3; ++c) (void)MDB_ppd_heuristic_wo_cache(r, c, &wa.header, wa.sid.file);
    }
  }
  MDB_close_ppd_wa(&wa);
  manager.LoadFileList(tdb::Family_t());
  return 0;
}
