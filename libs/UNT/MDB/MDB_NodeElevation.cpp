/*
 * Finds a routing node's elevation by walking to the extension stored behind the node's
 * variable-length data. The adjacency list has to be decoded and the restriction references
 * stepped over before the extension's flags, road access indices and elevation offsets can be read
 * in sequence from one bit reader. Both getters share Resolve and Extension; one tests the tile
 * and block flags before reading, the other also hands back the extension's flag bytes. A stored
 * offset is added to the block's base for its kind.
 */
#include "MDB_NodeElevation.h"

#include "MDB_FileBuffers.h"
#include "MDB_NodeAdjacency.h"
#include "MDB_Restrictions.h"

namespace mdb_node_elevation {

// Block and node, read when the caller gives none.
unsigned Resolve(MDB_rte_nod_wa_type* wa, uint32_t node_id, MDB_rte_node_block_type const*& blk,
                 MDB_rte_node_info_type const*& node, MDB_rte_node_block_type& own_blk, MDB_rte_node_info_type& own_node) {
  // The block comes first because reading the node needs it. blk and node are references, so the
  // caller's pointers may end up aimed at own_blk and own_node, which must live as long as those
  // pointers are used.
  if (blk == nullptr) {
    own_blk.blk_id = MDB_rte_get_node_blk_id(wa, node_id, 0);
    if (own_blk.blk_id == 0xFFFFFFFF) return MDB_FAIL;
    if (unsigned const s = mdb_get_node_block_header_cached_frmt2(&wa->nod, &own_blk)) return s;
    blk = &own_blk;
  }
  if (node == nullptr) {
    own_node.node_id = node_id;
    if (unsigned const s = mdb_rte_get_node_info_frmt2(&wa->nod, blk, &own_node, wa->rsltn_bits)) return s;
    node = &own_node;
  }
  return MDB_OK;
}

// Reads the extension's flags at the node's extension position and skips its road access
// indices; fb is left at the first elevation offset.
unsigned Extension(MDB_rte_nod_wa_type* wa, MDB_rte_node_block_type const* blk, MDB_rte_node_info_type const* node,
                   uint32_t const* adj_end, mdb_fbitbuf_tag_type* fb, uint8_t* xflags, uint8_t* xbyte2) {
  MDB_nod_wa_type* nod = &wa->nod;
  uint32_t pos = 0;
  // A caller that has already read the adjacency list passes its end and saves a second decoding;
  // the offset must belong to this same node.
  if (adj_end != nullptr) {
    pos = *adj_end;
  } else if (unsigned const s = mdb_move_past_adjacencies(wa, blk, node, &pos)) {
    return s;
  }
  // Bit 0x10 says that restriction references lie in between. Without this step their bytes would
  // be read as extension flags.
  if (node->node_flags & 0x10) {
    if (unsigned const s = mdb_move_past_restrictions(wa, blk, &pos)) return s;
  }
  if (mdb_fbitbuf_init(nod->file2, pos, 0, fb) != MDB_OK) return MDB_FAIL;
  uint32_t v = 0;
  if (unsigned const s = mdb_fbitbuf_fetch(fb, &v, 8)) return s;
  *xflags = static_cast<uint8_t>(v);
  if (nod->ext_val_sum != 0 && nod->ext_val_cnt != 0) {
    // Counts from 31 up spill into a second byte: 31 followed by 4 gives 35, kept to 8 bits.
    uint32_t count = v & 0x1F;
    if (count == 0x1F) {
      if (unsigned const s = mdb_fbitbuf_fetch(fb, &v, 8)) return s;
      count = (count + v) & 0xFF;
    }
    // The index width follows from the number of records: 300 records need 2 bytes, so three
    // indices skip 6 bytes.
    uint32_t const records = nod->ext_val_sum / nod->ext_val_cnt;
    uint32_t const width = records < 0x100 ? 1 : records < 0x10000 ? 2 : records < 0x1000000 ? 3 : 4;
    for (uint32_t i = 0; i < count * width; ++i) {
      if (unsigned const s = mdb_fbitbuf_fetch(fb, &v, 8)) return s;
    }
  }
  *xbyte2 = 0;
  // The second flag byte lies behind the indices, so it can't be read together with the first.
  // Without it kind 2 counts as absent.
  if (*xflags & 0x80) {
    if (unsigned const s = mdb_fbitbuf_fetch(fb, &v, 8)) return s;
    *xbyte2 = static_cast<uint8_t>(v);
  }
  return MDB_OK;
}

}  // namespace mdb_node_elevation

uint8_t MDB_check_elev_in_map(MDB_nod_wa_type const* nod, uint8_t kind) {
  return kind > 2 ? 0 : static_cast<uint8_t>((nod->nod_flags >> (25 + kind)) & 1);
}

uint8_t MDB_check_elev_in_node_block(MDB_rte_node_block_type const* blk, uint8_t kind) {
  return kind > 2 ? 0 : static_cast<uint8_t>((blk->sect_flags >> (2 + kind)) & 1);
}

// A 2-bit size a is followed by a sign bit and 4a - 1 magnitude bits, so sizes 1, 2 and 3 carry 3,
// 7 and 11 bits and offsets reach 2047 either way. Size 0 means offset 0 with nothing more stored.
// Size 2, sign 1 and magnitude 100 give -100.
unsigned read_node_elevation_offset(mdb_fbitbuf_tag_type* fb, int16_t* offset) {
  uint32_t a = 0, sign = 0, mag = 0;
  *offset = 0;
  if (unsigned const s = mdb_fbitbuf_fetch(fb, &a, 2)) return s;
  if (a == 0) return MDB_OK;
  if (unsigned const s = mdb_fbitbuf_fetch(fb, &sign, 1)) return s;
  if (unsigned const s = mdb_fbitbuf_fetch(fb, &mag, 4 * a - 1)) return s;
  *offset = static_cast<int16_t>(sign ? -static_cast<int32_t>(mag) : static_cast<int32_t>(mag));
  return MDB_OK;
}

unsigned mdb_get_node_elev_from_buffer(mdb_fbitbuf_tag_type* fb, uint8_t kind, uint8_t xflags, uint8_t xbyte2,
                                       MDB_rte_node_block_type const* blk, int16_t* elev) {
  bool const present[3] = {(xflags & 0x20) != 0, (xflags & 0x40) != 0, (xbyte2 & 1) != 0};
  int16_t const bases[3] = {blk->elev_base0, blk->elev_base1, blk->elev_base2};
  // The offsets lie back to back with varying lengths, so those of lower kinds are decoded just to
  // get past them. fb must stand at the first one.
  for (uint8_t k = 0; k < 3 && k <= kind; ++k) {
    if (!present[k]) continue;
    int16_t offset = 0;
    if (unsigned const s = read_node_elevation_offset(fb, &offset)) return s;
    // The sum is cut to 16 bits: base 500 with offset -20 is 500 + 65516 = 66016, which becomes
    // 480.
    if (k == kind) {
      *elev = static_cast<int16_t>(static_cast<uint16_t>(bases[k]) + static_cast<uint16_t>(offset));
      return MDB_OK;
    }
  }
  return MDB_NONE;
}

// Decodes the whole list for its end offset alone and drops the records. *pos is written on MDB_OK
// and MDB_NONE and otherwise keeps its value.
unsigned mdb_move_past_adjacencies(MDB_rte_nod_wa_type* wa, MDB_rte_node_block_type const* blk,
                                   MDB_rte_node_info_type const* node, uint32_t* pos) {
  MDB_adj_node_info_type records[30];
  uint8_t count = 0;
  uint32_t end = 0;
  MDB_rte_adj_wa_type req;
  req.aw_nod = &wa->nod;
  req.aw_node = node;
  req.aw_blk = blk;
  req.aw_cnt_out = &count;
  req.aw_out = records;
  req.aw_max_cnt = 30;
  req.aw_end_out = &end;
  req.aw_keep_all = 1;
  unsigned const s = MDB_rte_get_node_adj_list_frmt2(wa, &req, nullptr);
  if (s == MDB_OK || s == MDB_NONE) *pos = end;
  return s;
}

unsigned mdb_move_past_restrictions(MDB_rte_nod_wa_type* wa, MDB_rte_node_block_type const* blk, uint32_t* pos) {
  uint32_t const len = blk->restr_sect_len;
  // No count is stored: the last reference is the one with the top bit of its last byte set. The
  // width must be 1 to 3 to fit b.
  uint32_t const width = mdb_rte_restr_ref_width(len);
  uint8_t buffer[12];
  mdb_fbuf_type fbuf;
  if (*pos > 0x7FFFFFFFu) return MDB_FAIL;
  if (unsigned const s = mdb_fbuf_init(&fbuf, wa->nod.file, static_cast<int32_t>(*pos), buffer, sizeof buffer)) return s;
  // A list is at most as long as the section it points into.
  for (uint32_t read = 0; read <= len; ++read) {
    uint8_t b[3] = {};
    if (unsigned const s = mdb_fbuf_fetch(&fbuf, b, static_cast<uint16_t>(width), nullptr)) return s;
    *pos += width;
    if (b[width - 1] & 0x80) return MDB_OK;
  }
  return MDB_FAIL;
}

unsigned MDB_get_node_elev(MDB_rte_nod_wa_type* wa, uint32_t node_id, uint8_t kind, int16_t* elev,
                           MDB_rte_node_block_type const* blk, MDB_rte_node_info_type const* node,
                           uint32_t const* adj_end) {
  using namespace mdb_node_elevation;
  // The tile's flag needs no file access, so a kind the tile lacks is turned away before block and
  // node are read.
  if (kind > 2 || !MDB_check_elev_in_map(&wa->nod, kind)) return MDB_NONE;
  MDB_rte_node_block_type own_blk;
  MDB_rte_node_info_type own_node;
  if (unsigned const s = Resolve(wa, node_id, blk, node, own_blk, own_node)) return s;
  if (!MDB_check_elev_in_node_block(blk, kind) || !(node->node_flags & 0x80)) return MDB_NONE;
  mdb_fbitbuf_tag_type fb;
  uint8_t xflags = 0, xbyte2 = 0;
  if (unsigned const s = Extension(wa, blk, node, adj_end, &fb, &xflags, &xbyte2)) return s;
  return mdb_get_node_elev_from_buffer(&fb, kind, xflags, xbyte2, blk, elev);
}

unsigned MDB_rte_get_node_ext_info_frmt2(MDB_rte_nod_wa_type* wa, uint32_t node_id, MDB_rte_node_block_type const* blk,
                                         MDB_rte_node_info_type const* node, MDB_rte_node_ext_info_type* ext,
                                         uint32_t const* adj_end) {
  using namespace mdb_node_elevation;
  // ext carries the request in and the result out, so the two request fields are saved across the
  // clearing.
  uint8_t const want = ext->xwant_elev, kind = ext->xelev_kind;
  *ext = MDB_rte_node_ext_info_type{};
  ext->xwant_elev = want;
  ext->xelev_kind = kind;
  if (!mdb_nod_is_frmt2(&wa->nod)) return MDB_OK;
  MDB_rte_node_block_type own_blk;
  MDB_rte_node_info_type own_node;
  if (unsigned const s = Resolve(wa, node_id, blk, node, own_blk, own_node)) return s;
  ext->xnode_flags = node->node_flags;
  if (!(node->node_flags & 0x80)) return MDB_OK;
  mdb_fbitbuf_tag_type fb;
  if (unsigned const s = Extension(wa, blk, node, adj_end, &fb, &ext->xflags, &ext->xbyte2)) return s;
  if (!want) return MDB_OK;
  // INT16_MIN reports a kind the extension doesn't store; MDB_NONE from the decoder then counts as
  // success, unlike in MDB_get_node_elev.
  int16_t elev = INT16_MIN;
  unsigned const s = mdb_get_node_elev_from_buffer(&fb, kind, ext->xflags, ext->xbyte2, blk, &elev);
  if (s != MDB_OK && s != MDB_NONE) return s;
  ext->xelev = elev;
  return MDB_OK;
}
