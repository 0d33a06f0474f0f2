// Bytes as the network sub-file of a built two-level tile: every link header of the first
// link offsets read at both levels, forwards and reversed, boxes asked for from the lines,
// the link location records and the node-block index asked for a spread of links. Only
// status codes may come out; a header keeps its own link offset and lines within the file.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "GLO_SmartPtr.h"
#include "MDB_Labels.h"
#include "MDB_Lines.h"
#include "MDB_NearestLines.h"
#include "MDB_NetLinks.h"
#include "MDB_RoadLabels.h"
#include "MDB_Tile.h"
#include "MPL_Exception.h"
#include "MPL_HostPort.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapBuilder.h"
#include "TLX_MapHost.h"
#include "rte_tile_net.h"

namespace rte_net_file_fuzz {

void Walk(MDB_work_area_tag_type& area, std::size_t size) {
  for (uint8_t level : {uint8_t{0}, uint8_t{1}, uint8_t{5}}) {
    area.cur_lvl = level;
    for (uint32_t ofs = 0; ofs < 160; ++ofs) {
      for (uint8_t rev : {uint8_t{0}, uint8_t{1}}) {
        MDB_ulnk_hdr_type h;
        h.lnk_ofs = ofs;
        unsigned const s = MDB_get_lnk_hdr(&area, &h, rev, nullptr, 0);
        tlx::fuzz::Check(s == MDB_OK || s == MDB_FAIL || s == MDB_NONE, "link header status code");
        tlx::fuzz::Check(h.lnk_ofs == ofs, "the link offset stays");
        if (s != MDB_OK) continue;
        tlx::fuzz::Check(h.cur_line == 0 || h.cur_line < h.n_lines, "the current line is one of the level's");
        tlx::fuzz::Check(h.top_lvl <= 8, "a level");
        if (area.net.blk_sz == 0) {
          tlx::fuzz::Check(h.lines_pos <= h.adr_pos, "lines before the address data");
        } else {
          tlx::fuzz::Check(h.has_nodes == 1 && h.n_lines == 0xFFFF, "an F2 link is in the graph");
          // The bit reader reads the bytes missing from the file's last word as zeros, so a
          // record cut by the end may place its blocks up to a word past it.
          tlx::fuzz::Check(h.gdn_pos <= size + 4 && h.adr_pos <= size + 4, "positions within the file");
        }
      }
    }
  }
  // Boxes from the links' lines (the tile has none to read: only status codes).
  area.cur_lvl = 0;
  for (uint32_t ofs = 0; ofs < 40; ++ofs) {
    MDB_uline_type scratch;
    MDB_ulnk_hdr_type h;
    h.lnk_ofs = ofs;
    tlx::fuzz::Check(MDB_get_lnk_hdr(&area, &h, 0, &scratch, 0x7FFF) <= MDB_STOPPED, "box status code");
  }
  for (uint32_t rec = 0; rec < 64; ++rec) {
    mdb_lnk_loc_type loc;
    unsigned const s = mdb_get_lnk_loc(&area, &area.net_file2, rec, &loc);
    tlx::fuzz::Check(s == MDB_OK || s == MDB_FAIL, "location status code");
  }
  for (uint32_t link : {0u, 1u, 2u, 7u, 100u, 0xFFFFFFu, 0xFFFFFFFFu}) {
    uint32_t block = 0;
    unsigned const s = mdb_find_link_node_block_ndx(&area, link, &block);
    tlx::fuzz::Check(s == MDB_OK || s == MDB_FAIL, "node-block status code");
    if (s == MDB_OK) tlx::fuzz::Check(block < area.net.tbl86.cnt, "a record of the table");
    if (s != MDB_OK) tlx::fuzz::Check(block == 0xFFFFFFFFu, "no block");
  }
}

// The road names of the first links: the local name in each mode, the label of a nearest
// line and of a road line on the link, and the direction letter. Only status codes may come
// out; a text ends inside its buffer and a chosen name's slot is one of four.
void RoadNames(MDB_work_area_tag_type& area) {
  area.cur_lvl = 0;
  for (uint32_t ofs = 0; ofs < 48; ++ofs) {
    for (uint8_t mode = 0; mode < 4; ++mode) {
      uint32_t link = ofs, label = 0;
      uint8_t pos = 9;
      unsigned const s = mdb_get_local_name(&area, &link, &label, &pos, mode & 1, mode >> 1);
      tlx::fuzz::Check(s <= MDB_NONE, "local name status code");
      if (s == MDB_OK) tlx::fuzz::Check(pos < 4, "a name slot");
    }
    MDB_nrst_linfo_type info;
    info.lnk_ofs = ofs;
    char text[40];
    std::memset(text, 0x55, sizeof text);
    tlx::fuzz::Check(MDB_get_lbl_id_ex(&area, &info, 3, text, 32, MDB_LBL_MAP_CODE_PAGE, nullptr) <= MDB_NONE,
                     "nearest-line label status code");
    tlx::fuzz::Check(std::memchr(text, 0, 32) != nullptr, "the text ends inside its buffer");
    for (uint32_t flags : {MDB_LBL_LOCAL_NAME, MDB_LBL_ALIAS, MDB_LBL_DIRECTION}) {
      MDB_uline_type line;
      line.ual.lctn = 0x10001;
      line.net_off = ofs;
      std::memset(text, 0x55, sizeof text);
      tlx::fuzz::Check(MDB_get_lbl_id_ex(&area, &line, 2, text, 32, flags | MDB_LBL_MAP_CODE_PAGE, nullptr) <= MDB_NONE,
                       "road line label status code");
      tlx::fuzz::Check(static_cast<uint8_t>(text[32]) == 0x55, "nothing written past the buffer");
    }
    MDB_uline_type line;
    line.net_off = ofs;
    line.ual.lbl = 1;
    char name[8] = "ROAD";
    (void)mdb_append_direction_sys_cp(&area, &line, name, sizeof name);
    tlx::fuzz::Check(std::memchr(name, 0, sizeof name) != nullptr, "the name ends inside its buffer");
  }
}

}  // namespace rte_net_file_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size > (1u << 20)) return 0;
  rte_tile_net_fuzz::WithNet(data, size, [size](MDB_work_area_tag_type& area) { rte_net_file_fuzz::Walk(area, size);
    rte_net_file_fuzz::RoadNames(area);
  });
  return 0;
}
