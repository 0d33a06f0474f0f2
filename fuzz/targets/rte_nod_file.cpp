// Routing graphs read by the engine: the bytes as a tile's ".NOD" sub-file, opened and
// walked: every block of the location table (at most 64) with its header through both
// caches, its link records, link types, external ids, preferred masks, vehicle modifiers
// and activity markers, records at the first offsets of its restriction section; the node
// records at the first offsets of each block's range, their adjacency lists, restrictions at
// all three levels, extensions and elevations, the lists again through the node-access reader
// (twice: the second read served from the thread's decoded lists), the combined read of node,
// block header and list (twice likewise); the first-format readers
// on the same bytes.
// Only status codes may come out, counts stay inside their arrays.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "GLO_SmartPtr.h"
#include "MDB_AdjBlockCache.h"
#include "MDB_HostPort.h"
#include "MDB_NodeAccess.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_NodeElevation.h"
#include "MDB_RoadGraph.h"
#include "MDB_Restrictions.h"
#include "MDB_RoadLinks.h"
#include "MDB_Tile.h"
#include "MPL_Exception.h"
#include "MPL_HostPort.h"
#include "TLX_FuzzSupport.h"
#include "TLX_MapHost.h"
#include "rte_nod_frame.h"

namespace rte_nod_file_fuzz {

bool Status(unsigned s) { return s <= MDB_NONE; }

void Nodes(MDB_rte_nod_wa_type& wa, MDB_rte_node_block_type const& blk, uint32_t from, uint32_t to) {
  MDB_nod_wa_type* nod = &wa.nod;
  MDB_rte_node_block_type cache_blocks[4] = {};
  MDB_rte_link_info_frmt2_type cache_links[4] = {};
  MDB_rte_adj_link_cache_type cache;
  cache.blk_cache = cache_blocks;
  cache.blk_cache_cap = 4;
  cache.lnk_cache = cache_links;
  cache.lnk_cache_cap = 4;
  uint32_t const shift = nod->node_shift;
  uint32_t tried = 0;
  for (uint64_t off = from; off < to && tried < 48; off += uint64_t{1} << shift, ++tried) {
    MDB_rte_node_info_type node;
    node.node_id = static_cast<uint32_t>(off >> shift);
    if (mdb_rte_get_node_info_frmt2(nod, &blk, &node, 12) != MDB_OK) continue;
    MDB_adj_node_info_type out[8];
    uint8_t count = 0;
    uint32_t end = 0;
    MDB_rte_adj_wa_type req;
    req.aw_nod = nod;
    req.aw_node = &node;
    req.aw_blk = &blk;
    req.aw_cnt_out = &count;
    req.aw_out = out;
    req.aw_max_cnt = static_cast<uint8_t>(tried % 2 ? 8 : 2);
    req.aw_end_out = &end;
    unsigned const s = MDB_rte_get_node_adj_list_frmt2(&wa, &req, tried % 3 ? &cache : nullptr);
    tlx::fuzz::Check(Status(s), "adjacency status code");
    tlx::fuzz::Check(count <= req.aw_max_cnt, "records inside the array");
    // The node-access reader twice: the second read, served from the thread's decoded lists
    // of the block, gives what the first gave.
    {
      MDB_rte_adj_filter_type f;
      f.min_level = static_cast<uint8_t>(tried % 4);
      MDB_adj_node_info_type first[8], again[8];
      uint8_t first_cnt = 0, again_cnt = 0;
      uint32_t first_end = 0, again_end = 0;
      uint8_t const max = static_cast<uint8_t>(tried % 2 ? 8 : 2);
      MDB_rte_node_block_type own = blk;
      unsigned const a = MDB_rte_get_node_adj_list(&wa, nullptr, nullptr, &node, &own, first, max, &first_cnt, &first_end, &f);
      own = blk;
      unsigned const b = MDB_rte_get_node_adj_list(&wa, nullptr, nullptr, &node, &own, again, max, &again_cnt, &again_end, &f);
      tlx::fuzz::Check(Status(a) && first_cnt <= max, "node-access status code");
      tlx::fuzz::Check(a == b && first_cnt == again_cnt && (a != MDB_OK || first_end == again_end) &&
                           std::memcmp(first, again, sizeof first[0] * first_cnt) == 0,
                       "a served list is the decoded one");
    }
    // The combined read of node, block header and list twice: the second, served from the
    // entry the first marked, gives what the first gave.
    {
      MDB_adj_node_info_type first[8], again[8];
      uint8_t first_cnt = 0, again_cnt = 0;
      uint8_t const max = static_cast<uint8_t>(tried % 2 ? 8 : 2);
      uint8_t const level = static_cast<uint8_t>(tried % 4);
      MDB_rte_node_block_type b1, b2;
      MDB_rte_node_info_type n1, n2;
      n1.node_id = n2.node_id = node.node_id;
      bool const a = mdb_adj_block_node(&wa, nullptr, level, 0, &b1, &n1, first, max, &first_cnt, nullptr);
      bool const b = mdb_adj_block_node(&wa, nullptr, level, 0, &b2, &n2, again, max, &again_cnt, nullptr);
      tlx::fuzz::Check(first_cnt <= max && again_cnt <= max, "combined records inside the array");
      tlx::fuzz::Check(!a || !b ||
                           (first_cnt == again_cnt && std::memcmp(first, again, sizeof first[0] * first_cnt) == 0 &&
                            b1.blk_id == b2.blk_id && n1.posn.lat == n2.posn.lat && n1.posn.lon == n2.posn.lon &&
                            n1.hdr_len == n2.hdr_len && n1.node_flags == n2.node_flags),
                       "a combined read served again is the one read");
    }
    if (s == MDB_OK) {
      MDB_rte_restr_all_iter_type it;
      MDB_rte_restriction_type r;
      unsigned rs = MDB_rte_get_first_restr_all_levels(&wa, end, &blk, &it, &r, &cache, 0xFFFFFFFF,
                                                       (node.node_flags & 0x10) ? 1 : 0);
      for (uint32_t k = 0; rs == MDB_OK && k < 24; ++k) {
        tlx::fuzz::Check(r.path_node_cnt <= 32, "a path of at most 32 nodes");
        rs = MDB_rte_get_next_restr_all_levels(&wa, &it, &blk, &r, k % 2 ? 0xFFFFFFFF : 0x0FFFFFFF);
      }
      tlx::fuzz::Check(Status(rs), "restriction status code");
      uint32_t offsets[8];
      uint32_t n = 0;
      tlx::fuzz::Check(Status(MDB_get_restriction_offsets(&wa, end, &blk, offsets, 8, &n)) && n <= 8, "offsets");
    }
    for (uint8_t kind = 0; kind < 4; ++kind) {
      int16_t elev = 0;
      tlx::fuzz::Check(Status(MDB_get_node_elev(&wa, node.node_id, kind, &elev, nullptr, nullptr, nullptr)),
                       "elevation status code");
    }
    MDB_rte_node_ext_info_type ext;
    ext.xwant_elev = 1;
    tlx::fuzz::Check(Status(MDB_rte_get_node_ext_info_frmt2(&wa, node.node_id, &blk, &node, &ext, nullptr)),
                     "extension status code");
  }
}

void Block(MDB_rte_nod_wa_type& wa, MDB_rte_node_block_type& blk) {
  MDB_nod_wa_type* nod = &wa.nod;
  for (uint32_t i = 0; i < blk.link_cnt && i < 32; ++i) {
    MDB_rte_link_info_frmt2_type rec;
    rec.li_blk_id = blk.blk_id;
    rec.li_link_ndx = static_cast<uint8_t>(i);
    tlx::fuzz::Check(Status(MDB_rte_get_link_info_by_index(&wa, &rec, &blk, nullptr, i % 2)), "link status code");
    MDB_rte_link_info_frmt2_type start = rec;
    tlx::fuzz::Check(Status(mdb_get_link_info_frmt2(nod, &blk, &start, 1, 1)), "start node status code");
    MDB_rte_link_type_type type;
    tlx::fuzz::Check(Status(mdb_find_link_type_frmt2(nod, &blk, static_cast<uint8_t>(i), &type)), "type status code");
  }
  for (uint32_t i = 0; i <= blk.link_type_cnt && i < 32; ++i) {
    MDB_rte_link_type_type type;
    tlx::fuzz::Check(Status(mdb_rte_get_link_type_frmt2(nod, &blk, i, &type)), "type record status code");
  }
  for (uint32_t i = 0; i <= blk.ext_node_cnt && i < 16; ++i) {
    uint32_t id = 0;
    tlx::fuzz::Check(Status(mdb_get_extern_node_id_frmt2(nod, &blk, i, &id)), "external id status code");
  }
  for (uint32_t i = 0; i <= blk.prfrd_cnt && i < 16; ++i) mdb_get_node_block_prfrd_mask_from_ndx_frmt2(nod, &blk, i);
  for (uint32_t i = 0; i < 4; ++i) {
    uint32_t v = 0;
    tlx::fuzz::Check(Status(mdb_get_node_block_veh_mod_frmt2(nod, &blk, i, static_cast<uint8_t>(i * 5), &v)), "modifier");
    tlx::fuzz::Check(Status(mdb_get_node_block_act_marker_frmt2(nod, &blk, i, static_cast<uint8_t>(i * 3), &v)), "marker");
  }
  uint32_t offset = 0;
  mdb_rte_get_blk_block_restr_offset_frmt2(nod, &blk, &offset);
  // Records at the first offsets of the block's section, whatever lies there.
  for (uint32_t ofst = 0; ofst < blk.restr_sect_len && ofst < 24; ++ofst) {
    MDB_rte_restriction_type r;
    tlx::fuzz::Check(Status(MDB_rte_get_restr(&wa, &blk, &r, ofst, nullptr, 0xFFFFFFFF)), "record status code");
    if (r.trans_mod_ofst != 0) {
      uint32_t pos = r.trans_mod_ofst;
      mdb_rte_trans_mod_type_tag mod;
      tlx::fuzz::Check(Status(MDB_rte_get_trans_mod(&pos, nod->file, &mod)), "transport modifier status code");
    }
  }
}

void Walk(MDB_rte_nod_wa_type& wa) {
  MDB_nod_wa_type* nod = &wa.nod;
  if (mdb_nod_is_frmt2(nod)) {
    uint32_t const count = nod->blk_tbl_rec_size ? nod->blk_tbl_len / nod->blk_tbl_rec_size : 0;
    for (uint32_t i = 0; i < count && i < 64; ++i) {
      MDB_rte_node_block_type blk;
      if (mdb_get_blk_from_ndx_frmt2(nod, i, &blk) != MDB_OK) continue;
      MDB_rte_node_block_type again;
      again.blk_id = blk.blk_id;
      tlx::fuzz::Check(mdb_get_node_block_header_cached_frmt2(nod, &again) == MDB_OK, "a read header reads again");
      Block(wa, blk);
      MDB_rte_blk_lctn_type l;
      if (mdb_get_blk_lctn_type_frmt2(nod, &l, i) == MDB_OK) Nodes(wa, blk, l.lctn_start, l.lctn_end);
    }
    return;
  }
  for (uint32_t id = 0; id < 64; ++id) {
    MDB_rte_node_block_type blk;
    MDB_rte_node_info_type node;
    node.node_id = id;
    if (mdb_rte_get_node_info_frmt1(&wa, nullptr, &blk, &node) != MDB_OK) continue;
    for (uint32_t i = 0; i <= blk.link_cnt && i < 16; ++i) {
      MDB_rte_link_info_frmt2_type rec;
      rec.li_blk_id = blk.blk_id;
      rec.li_link_ndx = static_cast<uint8_t>(i);
      tlx::fuzz::Check(Status(MDB_rte_get_link_info_by_index(&wa, &rec, &blk, nullptr, 0)), "first-format link");
    }
    uint32_t ext = 0;
    tlx::fuzz::Check(Status(MDB_rte_get_external_node_id(&wa, &blk, 0, &ext, nullptr)), "first-format external id");
  }
}

}  // namespace rte_nod_file_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using namespace rte_nod_file_fuzz;
  if (size > (1u << 20)) return 0;
  rte_nod_frame_fuzz::WithNod(data, size, [](MDB_rte_nod_wa_type& wa) {
    wa.rsltn_bits = 16;
    Walk(wa);
  });
  return 0;
}
