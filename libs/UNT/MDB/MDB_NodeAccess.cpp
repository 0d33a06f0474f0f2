/*
 * Reads the routing adjacencies of a graph node, and the accesses standing on it, through a node
 * work area opened over a map. The work area either borrows the map's graph files or opens its
 * own, and a flag kept in it decides whether closing it closes them. A read by node id fetches the
 * node and its block first, unless the thread's block entries already answer it, and then decodes
 * the list: second-format graphs try the thread's caches before their decoder, the others go
 * through the byte reader F1List. The link readers reach the same reads through a pair of function
 * pointers.
 */
#include "MDB_NodeAccess.h"

#include <cstring>

#include "MDB_AdjBlockCache.h"
#include "MDB_AdjListCache.h"
#include "MDB_FileBuffers.h"
#include "MDB_HostPort.h"
#include "MDB_LinkRouting.h"
#include "MDB_MapInfo.h"
#include "MDB_RoadLinks.h"
#include "MDB_Tile.h"
#include "RTE_Expansion.h"
#include "RTE_TransitAdjacencies.h"
#include "RTE_util.h"

namespace mdb_node_access {

// The byte-packed list of a first-format node, read through a small buffered reader.
struct F1Reader_t {
  mdb_fbuf_type fb{};
  uint8_t buffer[24] = {};

  unsigned U8(uint8_t* v) { return mdb_fbuf_fetch(&fb, v, 1, nullptr); }
  // Puts the bytes together low one first, whatever the host's order: 34 12 gives 0x1234. A failed
  // fetch leaves *v as it was.
  unsigned U16(uint16_t* v) {
    uint8_t b[2];
    if (unsigned const s = mdb_fbuf_fetch(&fb, b, 2, nullptr)) return s;
    *v = static_cast<uint16_t>(b[0] | b[1] << 8);
    return MDB_OK;
  }
  // The file offset of the next unread byte.
  uint32_t Pos() const { return static_cast<uint32_t>(fb.next_pos - (fb.buf_size - fb.buf_idx)); }
};

// The link type of a first-format link index, from the three counts of the block header's
// optional bytes.
uint8_t F1LinkType(MDB_rte_node_block_type const* blk, uint32_t i) {
  // Links are numbered in groups by type, so running sums of the counts are enough. With counts 2,
  // 3 and 1, indexes 0-1 give 12, 2-4 give 9, 5 gives 13 and the rest 0.
  uint32_t const c1 = static_cast<uint32_t>(blk->posn.lon) & 0xFF;
  uint32_t const c2 = static_cast<uint32_t>(blk->posn.lat) & 0xFF;
  uint32_t const c3 = blk->f1_tail;
  if (i < c1) return 12;
  if (i < c1 + c2) return 9;
  if (i < c1 + c2 + c3) return 13;
  return 0;
}

uint32_t Bit(uint32_t word, uint32_t b) { return (word >> b) & 1; }

// Decodes entry after entry until one carries the last bit. Entries vary in size and lean on the
// one before (direction, link index, heading, length), so each is read to its end even when the
// filter drops it. Records are added at *cnt, which the caller must have set to 0; after a failure
// it still counts those kept so far, and end_ofst is not written.
unsigned F1List(MDB_rte_nod_wa_type* wa, MDB_rte_adj_link_cache_type* cache, MDB_rte_cfg_type const* cfg,
                MDB_rte_node_info_type const* node, MDB_rte_node_block_type* blk, MDB_adj_node_info_type* out, uint8_t max, uint8_t* cnt,
                uint32_t* end_ofst, MDB_rte_adj_filter_type const& f) {
  MDB_nod_wa_type* nod = &wa->nod;
  if (node->hdr_len == 0) return MDB_OK;
  // Summed in 64 bits so that a large node id cannot wrap before the check; the buffered reader
  // takes a signed 32-bit offset.
  uint64_t const at = uint64_t{nod->f1_node_ofst} + (uint64_t{node->node_id} << nod->node_shift) + node->hdr_len;
  if (at > 0x7FFFFFFFu) return MDB_FAIL;
  F1Reader_t r;
  if (unsigned const s = mdb_fbuf_init(&r.fb, nod->file, static_cast<int32_t>(at), r.buffer, sizeof r.buffer)) return s;
  uint32_t const shift = (nod->nod_flags >> 5) & 7;
  uint32_t const extra = (nod->nod_flags >> 3) & 3;
  bool nibbles = false;
  bool pending_nibble = false;  // the high nibble of the last heading byte is still unused
  uint8_t heading_byte = 0;
  uint8_t heading = 0;
  uint32_t link_ndx = 0;
  uint8_t dir = 0;
  uint64_t prev_len = 0;
  uint32_t primary = 0xFFFFFFFF;
  uint8_t primary_ordinal = 0;
  bool primary_seen = false;
  MDB_rte_link_info_frmt2_type link;
  bool link_valid = false;
  for (uint32_t entry = 0;; ++entry) {
    // A list longer than the ordinal can count is broken.
    if (entry > 255) return MDB_FAIL;
    uint16_t w = 0;
    if (unsigned const s = r.U16(&w)) return s;
    bool const first = entry == 0;
    // Bit 7 has two meanings: in the first entry it sets nibble headings for the whole list, in
    // later ones it announces a link index byte. The first entry has that byte in any case.
    if (first) nibbles = (w & 0x80) != 0;
    uint32_t far = 0xFFFFFFFF;
    bool external = false;
    uint32_t ext_ndx = 0;
    if (w & 0x4000) {
      external = true;
      // The far node lies outside the block and is named by an index: six bits, where 63 means
      // that the real index follows in a byte of its own.
      ext_ndx = (w >> 8) & 0x3F;
      if (ext_ndx == 63) {
        uint8_t b = 0;
        if (unsigned const s = r.U8(&b)) return s;
        ext_ndx = b;
      }
    } else {
      uint8_t b = 0;
      if (unsigned const s = r.U8(&b)) return s;
      uint32_t const raw = ((w >> 8) & 0x3Fu) << 8 | b;
      // Sign-extends the 14-bit distance between node ids: raw 0x3FFE becomes -2, so from node 100
      // the far node is 98.
      int32_t const delta = static_cast<int32_t>(raw << 18) >> 18;
      far = static_cast<uint32_t>(static_cast<int64_t>(node->node_id) + delta);
    }
    bool const has_ndx = first || (w & 0x80);
    uint8_t const e_dir = static_cast<uint8_t>((w >> 6) & 1);
    uint8_t const level = static_cast<uint8_t>(w & 7);
    // An entry without its own link index in the previous entry's direction continues the
    // previous adjacency along the same link.
    bool const continuation = !has_ndx && e_dir == dir;
    // Length.
    uint8_t l = 0;
    if (unsigned const s = r.U8(&l)) return s;
    uint64_t len = 0;
    bool class_byte = false;
    // Short form: bits 3-4 count 256s, so 2 with l = 16 gives 528, and bit 5 announces the shape
    // byte. All three bits set mean a longer form chosen by the top bits of l: 0 takes 7 bits of l
    // plus 128 times a byte, 11 takes 6 bits plus 64 times a 16-bit word, 10 takes 6 bits plus 64
    // times a byte. Only the last of these has no shape byte.
    if (((w >> 3) & 7) != 7) {
      len = l + 256u * ((w >> 3) & 3);
      class_byte = (w & 0x20) != 0;
    } else if (!(l & 0x80)) {
      uint8_t m = 0;
      if (unsigned const s = r.U8(&m)) return s;
      len = m * 128u + (l & 0x7Fu);
      class_byte = true;
    } else if (l & 0x40) {
      uint16_t v = 0;
      if (unsigned const s = r.U16(&v)) return s;
      len = v * 64u + (l & 0x3Fu);
      class_byte = true;
    } else {
      uint8_t m = 0;
      if (unsigned const s = r.U8(&m)) return s;
      len = m * 64u + (l & 0x3Fu);
    }
    len <<= shift;
    // A continuation stores only its own stretch, so the sum keeps the length counted from the
    // node: with shift 1, an entry of 10 gives 20 and a continuation of 5 then gives 30. A zero
    // length is raised to a small positive one, for instance 8 at shift 5.
    if (continuation) len += prev_len;
    if (len == 0) len = shift > 2 ? uint64_t{1} << (shift - 2) : 1;
    prev_len = len;
    // Heading: one byte per new entry, or one byte for two in nibble mode.
    if (!continuation) {
      // A continuation leaves the node by the same road, so it keeps the heading and uses up no
      // byte or nibble. In nibble mode the low half comes first: 0xA3 gives 0x30, then 0xA0 for
      // the next new entry.
      if (!nibbles) {
        if (unsigned const s = r.U8(&heading)) return s;
      } else if (!pending_nibble) {
        if (unsigned const s = r.U8(&heading_byte)) return s;
        heading = static_cast<uint8_t>((heading_byte & 0x0F) << 4);
        pending_nibble = true;
      } else {
        heading = static_cast<uint8_t>(heading_byte & 0xF0);
        pending_nibble = false;
      }
    }
    if (has_ndx) {
      uint8_t b = 0;
      if (unsigned const s = r.U8(&b)) return s;
      link_ndx = b;
    }
    // Stored only now, because the continuation test above needs the direction of the entry
    // before.
    dir = e_dir;
    // Without a shape byte the road counts as ending in the heading it starts with. Above 31 the
    // byte holds both values: 0x65 gives end heading 0x28 from its low five bits and straightness
    // 0xB0 from its top three. Up to 31 it is the straightness alone, and a full end heading
    // follows.
    uint8_t end_heading = heading, straightness = 0xFF;
    if (class_byte) {
      uint8_t x = 0;
      if (unsigned const s = r.U8(&x)) return s;
      if (x > 31) {
        end_heading = static_cast<uint8_t>(x * 8);
        straightness = static_cast<uint8_t>(((x >> 1) & 0x70) | 0x80);
      } else {
        straightness = static_cast<uint8_t>(x * 8);
        if (unsigned const s = r.U8(&end_heading)) return s;
      }
    }
    // These bytes are not used, but must be read past or the next entry would start at the wrong
    // place.
    if (extra == 1 || extra == 2) {
      uint8_t skipped[2];
      if (unsigned const s = mdb_fbuf_fetch(&r.fb, skipped, static_cast<uint16_t>(extra), nullptr)) return s;
    } else if (extra == 3) {
      uint8_t c = 0;
      if (unsigned const s = r.U8(&c)) return s;
      for (uint32_t i = 0; i < (c & 15u); ++i) {
        uint8_t skipped = 0;
        if (unsigned const s = r.U8(&skipped)) return s;
      }
    }
    bool const last = (w & 0x8000) != 0;
    // The entry as an adjacency.
    if (external) {
      if (unsigned const s = MDB_rte_get_external_node_id(wa, blk, ext_ndx, &far, cache)) return s;
    }
    if (!continuation) {
      // Counted for dropped entries too, so a record's ordinals do not depend on the filter. A
      // continuation keeps the number and far node of the entry that began its chain.
      if (primary_seen) ++primary_ordinal;
      primary_seen = true;
      primary = far;
    }
    bool consider = level >= f.min_level || f.all_levels;
    // Under a level filter only the nearest node of sufficient level along a link is listed. With
    // min_level 2 and a chain of levels 0, 2, 3, the second is kept and the third dropped, as the
    // last kept record already has this link and direction.
    if (consider && continuation && !f.all_levels && *cnt > 0) {
      MDB_adj_node_info_type const& prev = out[*cnt - 1];
      if (prev.adj_link_ndx == link_ndx && ((prev.adj_flags & kMdbAdjForward) != 0) == (dir != 0)) consider = false;
    }
    if (consider) {
      // Neighbouring entries along one link share a single read of its attributes.
      if (!link_valid || link.li_link_ndx != link_ndx) {
        link = MDB_rte_link_info_frmt2_type{};
        link.li_blk_id = blk->blk_id;
        link.li_link_ndx = static_cast<uint8_t>(link_ndx);
        link_valid = false;
        if (unsigned const s = MDB_rte_get_link_info_by_index(wa, &link, blk, cache, 0)) return s;
        link_valid = true;
      }
      uint32_t const a = link.li_attr;
      uint32_t road_class = a & 7;
      uint32_t speed_class = (a >> 8) & 7;
      // In rush-hour routing the link's rush-hour category stands for its road class.
      uint8_t rush = 0;
      // MDB_NONE means that no rush-hour category applies and the link's own classes stand; any
      // other failure ends the list.
      unsigned const rs = mdb_rte_rush_hour_class(nod, cfg, blk, link_ndx, &rush);
      if (rs == MDB_OK) {
        road_class = rush;
        speed_class = 7;
      } else if (rs != MDB_NONE) {
        return rs;
      }
      uint32_t const type = F1LinkType(blk, link_ndx);
      // The fields do not overlap: direction at bit 2, level at 11-13, road class at 14-16, the
      // low ten access bits at 17-26. The remaining access bits go into adj_type_bits below.
      uint32_t flags = uint32_t{dir} << 2 | uint32_t{level} << 11 | road_class << 14 | ((a >> 4) & 7) << 28 |
                       Bit(a, 7) << 27 | (continuation ? kMdbAdjSecondary : 0) |
                       (uint32_t{link.li_access_mask} & 0x3FF) << 17;
      if (Bit(a, 3)) flags |= dir == 1 ? kMdbAdjOneWayAlong : kMdbAdjOneWayAgainst;
      if (class_byte) flags |= kMdbAdjShape;
      // Adding works as joining here, since each term has bits of its own. Type 9, speed class 3,
      // a middle field of 2 and bit 26 set give 9216 + 3 + 16 + 512 = 0x2613, split below into
      // 0x13 and 0x26.
      uint32_t const attr = type * 1024 + speed_class + ((a >> 11) & 0xF) * 8 + Bit(a, 26) * 512;
      bool keep = true;
      if (f.want_node && *f.want_node != far) keep = false;
      if (f.want_link && *f.want_link != link.li_link_id) keep = false;
      // A wanted direction takes precedence: want_mark, compared with attribute bit 13, is looked
      // at only when no direction is given.
      if (f.want_dir) {
        if (*f.want_dir != dir) keep = false;
      } else if (f.want_mark && *f.want_mark != Bit(attr, 5)) {
        keep = false;
      }
      if (keep) {
        // Room is checked only for an entry that passed the filter, so a list that fills out
        // exactly is still a success.
        if (*cnt >= max) return MDB_NO_ROOM;
        MDB_adj_node_info_type& rec = out[*cnt];
        rec = MDB_adj_node_info_type{};
        rec.adj_node = far;
        rec.adj_link = link.li_link_id;
        rec.dist = static_cast<uint32_t>(len * 256);
        // Computes twice the metres first, then adds 1 and halves to round to the nearest: a dist
        // of 25600 gives 477, then 239. 2^32 units of dist make 40076594 metres.
        rec.dist_m = static_cast<uint32_t>((uint64_t{rec.dist} * 40076594u / (uint64_t{1} << 31) + 1) / 2);
        rec.adj_flags = flags;
        rec.primary_node = primary;
        rec.adj_link_ndx = static_cast<uint8_t>(link_ndx);
        rec.heading = heading;
        rec.end_heading = end_heading;
        rec.straightness = straightness;
        rec.adj_attr_lo = static_cast<uint8_t>(attr & 0xFF);
        rec.adj_class = static_cast<uint8_t>(attr >> 8);
        rec.adj_type_bits = static_cast<uint16_t>((a >> 29) * 32768u + (uint32_t{link.li_access_mask} >> 10));
        rec.adj_byte = link.li_byte;
        rec.adj_ordinal = static_cast<uint8_t>(entry);
        rec.adj_primary_ordinal = primary_ordinal;
        ++*cnt;
      }
    }
    if (last) break;
  }
  if (end_ofst != nullptr) *end_ofst = r.Pos();
  return MDB_OK;
}

// The link readers' view of a first-format node: its adjacencies along one link and its
// block, read through a node work area that shares the map's open graph file. A map
// without a routing graph has neither.
unsigned LinkAdjList(MDB_work_area_tag_type* area, uint32_t node, uint32_t link, MDB_adj_node_info_type* out,
                     uint8_t max, uint8_t* cnt) {
  *cnt = 0;
  if (!MDB_fopen_chk(area->nod.file)) return MDB_OK;
  MDB_rte_nod_wa_type wa{};
  // Opened on the map's files, so this local work area owns nothing and needs no close.
  if (unsigned const s = MDB_open_rte_nod_work_area(area, &wa, 0, 0)) return s;
  return MDB_get_node_adj_list(&wa, node, out, max, cnt, nullptr, &link, 0);
}

unsigned LinkNodeBlock(MDB_work_area_tag_type* area, uint32_t node, MDB_rte_node_block_type* blk) {
  // A missing graph is MDB_NONE here, as there is no block to give, while LinkAdjList answers it
  // with an empty list and success.
  if (!MDB_fopen_chk(area->nod.file)) return MDB_NONE;
  MDB_rte_nod_wa_type wa{};
  if (unsigned const s = MDB_open_rte_nod_work_area(area, &wa, 0, 0)) return s;
  MDB_rte_node_info_type info;
  info.node_id = node;
  return MDB_get_node_info(&wa, blk, &info);
}

}  // namespace mdb_node_access

MDB_lnk_f1_adj_src_type const MDB_rte_nod_lnk_adj_src{&mdb_node_access::LinkAdjList, &mdb_node_access::LinkNodeBlock};

unsigned MDB_open_rte_nod_work_area(MDB_work_area_tag_type* map_wa, MDB_rte_nod_wa_type* nod_wa, uint8_t own_files,
                                    uint8_t opt) {
  if (own_files) {
    if (unsigned const s = MDB_open_nod_file(&nod_wa->nod, map_wa->map_name, map_wa->host, nullptr, 0)) return s;
  } else {
    MDB_copy_node_work_area(&nod_wa->nod, &map_wa->nod);
  }
  MDB_map_info_tag_type info;
  unsigned const s = MDB_get_map_fam_ser_rsltn(map_wa, &info);
  if (s != MDB_OK) {
    // wa_flags is not set yet, so a later close would not know that these files are owned; they
    // must be closed here.
    if (own_files) {
      mdb_fclose(&nod_wa->nod.file);
      mdb_fclose(&nod_wa->nod.file2);
    }
    return s;
  }
  // Name, host and map id let get_node_index notice that a map work area stands on another map,
  // and reopen the right one.
  std::memcpy(nod_wa->map_name, map_wa->map_name, sizeof nod_wa->map_name);
  nod_wa->user_hndl = map_wa->host;
  nod_wa->map_bbox = map_wa->bounds;
  nod_wa->map_id = map_wa->map_id;
  nod_wa->series_id = info.series;
  nod_wa->rsltn_bits = info.top_bits;
  nod_wa->family_id = info.family;
  // Bit 1 records ownership of the files and is what the close goes by; bit 0 keeps opt.
  nod_wa->wa_flags = static_cast<uint8_t>((opt ? 1 : 0) | (own_files ? 2 : 0));
  nod_wa->min_truck_lvl = rte_get_min_safe_truck_route_lvl(nod_wa);
  return MDB_OK;
}

int MDB_close_rte_nod_work_area(MDB_rte_nod_wa_type* nod_wa) {
  unsigned status = MDB_OK;
  // Both files are closed even if the first close fails, and the first error is the one returned.
  // As the flags are cleared afterwards, a second call does nothing.
  if ((nod_wa->wa_flags & 2) && (nod_wa->nod.file != nullptr || nod_wa->nod.file2 != nullptr)) {
    unsigned const a = mdb_fclose(&nod_wa->nod.file);
    unsigned const b = mdb_fclose(&nod_wa->nod.file2);
    status = a != MDB_OK ? a : b;
  }
  nod_wa->wa_flags = 0;
  return static_cast<int>(status);
}

unsigned MDB_get_node_info(MDB_rte_nod_wa_type* nod_wa, MDB_rte_node_block_type* block,
                           MDB_rte_node_info_type* node_info) {
  return RTE_get_node_info(nod_wa, block, node_info, nullptr);
}

unsigned MDB_get_node_adj_list(MDB_rte_nod_wa_type* nod_wa, uint32_t node_id, MDB_adj_node_info_type* out, uint8_t max,
                               uint8_t* cnt, uint32_t* end_ofst, uint32_t const* want_link, uint8_t all_levels) {
  *cnt = 0;
  MDB_rte_node_info_type node;
  node.node_id = node_id;
  MDB_rte_node_block_type blk;
  // Without a link condition the node and its list come from one read of the thread's
  // block entries where they hold them.
  if (want_link == nullptr && mdb_adj_block_node(nod_wa, nullptr, 0, all_levels, &blk, &node, out, max, cnt, end_ofst))
    return MDB_OK;
  if (unsigned const s = RTE_get_node_info(nod_wa, &blk, &node, nullptr)) return s;
  MDB_rte_adj_filter_type filter;
  filter.want_link = want_link;
  filter.all_levels = all_levels;
  return MDB_rte_get_node_adj_list(nod_wa, nullptr, nullptr, &node, &blk, out, max, cnt, end_ofst, &filter);
}

unsigned MDB_get_node_access_adjs(MDB_rte_nod_wa_type* nod_wa, uint32_t node_id, MDB_rte_node_access_type* out,
                                  uint8_t max, uint8_t* cnt) {
  // A null out is accepted with max 0: such a call copies nothing and returns MDB_NO_ROOM when the
  // node has accesses, MDB_OK when it has none.
  if (nod_wa == nullptr || cnt == nullptr || (out == nullptr && max != 0)) return MDB_FAIL;
  *cnt = 0;
  MDB_rte_node_info_type node;
  node.node_id = node_id;
  MDB_rte_node_block_type blk;
  if (unsigned const s = RTE_get_node_info(nod_wa, &blk, &node, nullptr)) return s;
  // Only the source of the accesses that stand on a road node; no transit file is needed.
  RTE_multimodal_adj_req_type req;
  req.nodWa = nod_wa;
  req.block = &blk;
  req.node = &node;
  RTE_multimodal_adj_filter_type filter;
  filter.useRoadNodes = filter.useSegments = filter.useAccessStop = 0;
  filter.useEntrances = 1;
  constexpr uint8_t kMostAccesses = 128;
  _RTE_multimodal_adj_type found[kMostAccesses];
  uint8_t n = 0;
  unsigned const s = RTE_get_multimodal_adjs(&req, node_id, &filter, nullptr, found, kMostAccesses, &n);
  // Finding nothing or filling the local buffer is no failure here; what was found is still handed
  // on.
  if (s != MDB_OK && s != MDB_NONE && s != MDB_NO_ROOM) return s;
  // With 5 found and max 3, three are copied, *cnt is 3 and the result is MDB_NO_ROOM.
  uint8_t const kept = n < max ? n : max;
  for (uint8_t i = 0; i < kept; ++i) {
    _RTE_multimodal_adj_type const& a = found[i];
    MDB_rte_node_access_type& r = out[i];
    r.acc_target = a.targetId;
    r.acc_strand = a.strandId;
    r.acc_off_road = a.offRoad;
    r.acc_along_road = a.alongRoad;
    r.acc_dir = static_cast<uint8_t>((a.adjFlags >> 8) & 3);
    r.acc_side = static_cast<uint8_t>(a.adjFlags & 1);
  }
  *cnt = kept;
  return n > max ? MDB_NO_ROOM : MDB_OK;
}

// Tries the cheapest source first: the block's decoded lists, then the node's whole list, then the
// cache of decoded lists, and only then the decoder. A caller with its own link cache skips all
// three and goes straight to the decoder.
unsigned MDB_rte_get_node_adj_list(MDB_rte_nod_wa_type* nod_wa, MDB_rte_adj_link_cache_type* link_cache,
                                   MDB_rte_cfg_type const* cfg, MDB_rte_node_info_type const* node_info,
                                   MDB_rte_node_block_type* block, MDB_adj_node_info_type* out, uint8_t max,
                                   uint8_t* cnt, uint32_t* end_ofst, MDB_rte_adj_filter_type const* filter) {
  // A null filter stands for a default-built one, so the code below can use f without a check.
  MDB_rte_adj_filter_type const none;
  MDB_rte_adj_filter_type const& f = filter != nullptr ? *filter : none;
  *cnt = 0;
  if (mdb_nod_is_frmt2(&nod_wa->nod)) {
    // A read under the level filter alone without a link cache (as the route search's
    // expansion asks) is served from the thread's decoded lists of the node's block, before
    // any request is built.
    if (link_cache == nullptr && f.want_node == nullptr && f.want_link == nullptr && f.want_dir == nullptr &&
        f.want_mark == nullptr &&
        mdb_adj_block_list(nod_wa, cfg, node_info, block, f.min_level, f.all_levels, out, max, cnt, end_ofst))
      return MDB_OK;
    // A read towards one far node or over one link over all levels is taken from the node's
    // whole list where that gives the decoder's answer (see mdb_adj_list_from_whole): the
    // goal checks read a node's list towards each of its neighbours and along each link.
    unsigned whole_status = MDB_OK;
    if (link_cache == nullptr &&
        mdb_adj_list_from_whole(nod_wa, cfg, node_info, block, f, out, max, cnt, end_ofst, &whole_status))
      return whole_status;
    MDB_rte_adj_wa_type req;
    req.aw_nod = &nod_wa->nod;
    req.aw_node = node_info;
    req.aw_blk = block;
    req.aw_cnt_out = cnt;
    req.aw_out = out;
    req.aw_min_lvl = f.min_level;
    req.aw_max_cnt = max;
    req.aw_end_out = end_ofst;
    req.aw_want_node = f.want_node;
    req.aw_want_link = f.want_link;
    req.aw_want_kind = f.want_dir;
    req.aw_want_attr13 = f.want_mark;
    req.aw_keep_all = f.all_levels;
    // Without a link cache (whose counters would show the difference) a list decoded before
    // under the same inputs is taken from the thread's cache of decoded lists.
    if (link_cache != nullptr) return MDB_rte_get_node_adj_list_frmt2(nod_wa, &req, link_cache, cfg);
    mdb_adj_list_key_type const key = mdb_adj_list_key(&nod_wa->nod, node_info, block, &f, cfg);
    if (mdb_adj_list_cache_find(key, out, max, cnt, end_ofst)) return MDB_OK;
    // The end offset is taken into a local even when the caller does not want it, because the kept
    // list must be able to answer a later caller who does.
    uint32_t end = 0;
    req.aw_end_out = &end;
    unsigned const s = MDB_rte_get_node_adj_list_frmt2(nod_wa, &req, nullptr, cfg);
    // Only a complete list is kept: one cut short by MDB_NO_ROOM or a read failure would later be
    // served as whole.
    if (s == MDB_OK) {
      if (end_ofst != nullptr) *end_ofst = end;
      mdb_adj_list_cache_keep(key, out, *cnt, end);
    }
    return s;
  }
  return mdb_node_access::F1List(nod_wa, link_cache, cfg, node_info, block, out, max, cnt, end_ofst, f);
}

// The mask tells which kinds have a bit of their own in access_bits. For a kind without one, 4 and
// 9 are refused, 11 is granted and the others follow bit 0. With access_bits 0x0001 and mask
// 0x0010, kind 4 gives 0 by its own bit and kind 2 gives 1 by bit 0.
uint8_t mdb_is_access_flag_set(uint8_t kind, uint16_t access_bits, uint16_t mask) {
  if (kind < 16 && ((mask >> kind) & 1)) return static_cast<uint8_t>((access_bits >> kind) & 1);
  if (kind == 4 || kind == 9) return 0;
  if (kind == 11) return 1;
  return static_cast<uint8_t>(access_bits & 1);
}
