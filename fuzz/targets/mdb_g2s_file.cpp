// Bytes as a speed-segment index file: opened, its maps and part numbers iterated, then
// adjacency lists asked for the node blocks and adjacencies of the writer's sample (and for
// ids the bytes choose), both ways round, and line lists of a few regions and lines. Only
// status codes may come out, lists stay within their 50 items, every walk ends.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "BASE_Utf.h"
#include "FIL_CachedReadFile.h"
#include "MDB_G2s.h"
#include "TLX_FuzzSupport.h"

namespace mdb_g2s_file_fuzz {

unsigned Op(MDB_g2s_wa_type* wa, uint8_t op, void* user) {
  auto** file = static_cast<mdb_file_type*>(user);
  if (op != 0 || *file == nullptr) return MDB_NONE;
  mdb_file_type const f = *file;
  *file = nullptr;  // offered once
  return MDB_g2s_open_wa(f, wa);
}

void CheckStatus(unsigned s) { tlx::fuzz::Check(s == MDB_OK || s == MDB_FAIL || s == MDB_NONE, "status code"); }

}  // namespace mdb_g2s_file_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  namespace fz = mdb_g2s_file_fuzz;
  auto& scratch = tlx::fuzz::Scratch_t::Get();
  scratch.Clear();
  tlx::fuzz::WriteFile(scratch / "FUZZ.G2S", data, size);
  auto* file = new fil::CachedReadFile_t(base::string::FromUtf8((scratch / "FUZZ.G2S").string()), 4);
  mdb_file_type offered = file;
  auto* wa = new MDB_g2s_wa_type;
  MDB_g2s_init_wa(wa);
  MDB_g2s_file_op_cb_info_type const cb{&fz::Op, &offered};
  // The first lookup has the callback open the file.
  MDB_g2s_ssid_list_type list;
  fz::CheckStatus(MDB_g2s_get_ssids_for_adjacency(wa, &cb, 0x1001, 11, true, true, 70, 71, 7, &list));
  if (wa->file != nullptr) {
    uint32_t map = 0, index = 0;
    unsigned s = MDB_g2s_map_info_get_first(wa, &map, &index);
    for (int i = 0; s == MDB_OK && i < 64; ++i) s = MDB_g2s_map_info_get_next(wa, &map, &index);
    fz::CheckStatus(s);
    char text[13];
    uint16_t part = 0;
    s = MDB_g2s_htf_part_number_get_first(wa, text, &part);
    for (int i = 0; s == MDB_OK && i < 64; ++i) {
      tlx::fuzz::Check(std::strlen(text) <= 12, "part number terminated");
      s = MDB_g2s_htf_part_number_get_next(wa, text, &part);
    }
    fz::CheckStatus(s);
    uint32_t chosen[4] = {};
    std::memcpy(chosen, data, size < sizeof chosen ? size : sizeof chosen);
    struct Ask {
      uint32_t map, link, holder, other, block;
    };
    for (Ask const a : {Ask{0x1001, 11, 70, 71, 7}, Ask{0x1001, 12, 70, 72, 7}, Ask{0x1001, 11, 70, 71, 8},
                        Ask{0x0001, 11, 70, 71, 7}, Ask{chosen[0], chosen[1], chosen[2], chosen[3], chosen[1]}}) {
      for (int way = 0; way < 4; ++way) {
        bool const holder = (way & 1) != 0, travel = (way & 2) != 0;
        unsigned const r = MDB_g2s_get_ssids_for_adjacency(wa, &cb, a.map, a.link, holder, travel,
                                                           holder ? a.holder : a.other, holder ? a.other : a.holder,
                                                           a.block, &list);
        fz::CheckStatus(r);
        if (r == MDB_OK) tlx::fuzz::Check(list.count >= 1 && list.count <= kMdbG2sMaxItems, "list size");
      }
    }
    MDB_g2s_line_ssid_lists_type lines;
    for (uint32_t region : {1u, 2u, chosen[0] & 0xFFFFu}) {
      for (uint32_t line : {0u, 2u, 3u, chosen[1] & 0xFFFu}) {
        for (bool one : {false, true}) {
          unsigned const r = MDB_g2s_get_ssids_for_line(wa, &cb, 0x1001, region << 16 | 0x2000u | line, one, &lines);
          fz::CheckStatus(r);
          if (r == MDB_OK) tlx::fuzz::Check(lines.lists[0].count <= kMdbG2sMaxItems, "list size");
        }
      }
    }
    MDB_g2s_close_wa(wa);
  } else {
    delete file;
  }
  delete wa;
  return 0;
}
