/*
 * Decodes restriction records from the graph file and walks them at three levels: link, block and
 * the work area's nod. A link list holds offsets into a block's restriction section, and each one
 * leads to a record decoded on its own; block and nod records lie one after another and share a
 * decoder that steps by a stored length. The all-levels pair chains the three walks, moving on
 * when a level answers MDB_NONE. Modifier lists, lane data and similar parts stay in the file, and
 * the record keeps only their offsets. A walk must begin with its "first" call, which sets up the
 * iterator.
 */
#include "MDB_Restrictions.h"

#include "MDB_FieldCursor.h"
#include "MDB_FileBuffers.h"
#include "MDB_RestrictionData.h"
#include "MDB_RoadLinks.h"
#include "MDB_TimeModifiers.h"

namespace mdb_restrictions {

constexpr uint32_t kNone = 0xFFFFFFFF;

// The type code and subtype of a header: nibble 15 extends the type by the next nibble.
void TypeOf(uint32_t h, MDB_rte_restriction_type* r) {
  // Low byte 0x1C gives type 12 and attribute bits 1; 0x2F gives type 16 + 2 = 18 and leaves
  // attribute bits 0-3 clear, as the nibble is used up. The type never exceeds 31, so it can be
  // used as a shift in a 32-bit mask.
  uint32_t const low = h & 0xF, next = (h >> 4) & 0xF;
  if (low == 15) {
    r->restr_type = static_cast<uint8_t>(16 + next);
  } else {
    r->restr_type = static_cast<uint8_t>(low);
    r->restr_attr = static_cast<uint16_t>(r->restr_attr | next);
  }
}

// Exchanges access bits 4 and 8 when they differ.
uint16_t SwapAccess(uint16_t a) {
  // Flipping both bits exchanges them only when they differ: 0x010 becomes 0x100, while 0x110
  // stays as it is.
  if (((a >> 4) & 1) != ((a >> 8) & 1)) a ^= 0x110;
  return a;
}

// Walks the modifier list at the cursor, which ends at the byte after it.
unsigned SkipModifiers(MDB_nod_wa_type* nod, mdb_fcursor_type* c) {
  MDB_dtm_type chunk[kMdbDtmChunk];
  // The decoded modifiers are thrown away; only the position that byte and bit have reached
  // matters.
  uint32_t byte = c->pos;
  uint8_t bit = 0;
  for (;;) {
    uint32_t n = 0;
    unsigned const s = mdb_get_date_time_mods_bitoff(nod->file, &byte, &bit, chunk, kMdbDtmChunk, &n);
    if (s == MDB_OK) break;
    // MDB_NO_ROOM means the chunk is full and the list goes on, so the loop reads the next chunk
    // from where this one stopped.
    if (s != MDB_NO_ROOM) return s;
  }
  // What follows the list starts on a byte boundary, so a partly used byte counts as used.
  if (bit != 0) ++byte;
  // The modifier reader is not given the section's end, so the bounds are checked afterwards,
  // before the cursor moves.
  if (byte < c->pos || byte > c->end) return MDB_FAIL;
  c->pos = byte;
  return MDB_OK;
}

// Skips a transport modifier list (kind byte, flags word, value bytes; the last one has
// flags bit 4).
unsigned SkipTransMods(mdb_fcursor_type* c) {
  // The bound stops the walk on data in which no entry has the end flag; that is answered as
  // MDB_FAIL.
  for (uint32_t i = 0; i < 256; ++i) {
    uint8_t kind = 0;
    uint16_t flags = 0;
    if (unsigned const s = mdb_fcursor_u8(c, &kind)) return s;
    if (unsigned const s = mdb_fcursor_u16(c, &flags)) return s;
    if (unsigned const s = mdb_fcursor_skip(c, flags & 7u)) return s;
    if (flags & 0x10) return MDB_OK;
  }
  return MDB_FAIL;
}

unsigned SkipLanes(mdb_fcursor_type* c, uint32_t kind, uint32_t count) {
  // Bits of a whole connection, twice the lane number width used in mdb_get_lane_cons. Three lanes
  // of kind 1 take 12 bits, so 2 bytes are skipped; four of kind 2 take 40 bits, so 5 bytes.
  uint32_t const bits = kind == 1 ? 4 : 10;
  return mdb_fcursor_skip(c, (uint64_t{count} * bits + 7) / 8);
}

// Takes the byte count before the destination, the reverse of mdb_fcursor_num.
unsigned Num(mdb_fcursor_type* c, uint32_t n, uint32_t* v) { return mdb_fcursor_num(c, v, n); }

// The landmark payload: flags, point of interest, then a bit stream of fields whose widths
// the graph header gives.
unsigned Landmark(MDB_nod_wa_type* nod, MDB_rte_node_block_type const* blk, mdb_fcursor_type* c, uint8_t trailing,
                  MDB_rte_restriction_type* r) {
  uint32_t v = 0;
  if (unsigned const s = Num(c, 2, &v)) return s;
  r->lm_flags = static_cast<uint16_t>(v);
  if (unsigned const s = Num(c, 4, &r->lm_poi)) return s;
  uint32_t const f = nod->restr_field_bits;
  // b0, b1 and b2 are widths stored less one; b3 is used as it is, to scale the position deltas.
  uint32_t const b0 = f & 0xF, b1 = (f >> 4) & 0x1F, b2 = (f >> 9) & 0x1F, b3 = (f >> 14) & 0x1F;
  mdb_fbitbuf_tag_type fb;
  if (mdb_fbitbuf_init(nod->file, c->pos, 0, &fb) != MDB_OK) return MDB_FAIL;
  if (r->lm_flags & 0x400) {
    if (unsigned const s = mdb_nod_fetch_bits(&fb, &v, b0 + 1)) return s;
    r->lm_preposition = static_cast<uint16_t>(v);
    if (unsigned const s = mdb_nod_fetch_bits(&fb, &r->lm_label, b1 + 1)) return s;
  }
  uint32_t present = 0;
  if (unsigned const s = mdb_fbitbuf_fetch(&fb, &present, 1)) return s;
  if (present) {
    uint32_t lo = 0, hi = 0, flag = 0;
    if (unsigned const s = mdb_fbitbuf_fetch(&fb, &lo, 12)) return s;
    if (unsigned const s = mdb_fbitbuf_fetch(&fb, &hi, 16)) return s;
    if (unsigned const s = mdb_fbitbuf_fetch(&fb, &flag, 1)) return s;
    // Bits 0-11 hold lo, bit 15 the flag and bits 16-31 hi; bits 12-14 stay 0.
    r->lm_packed = lo | hi << 16 | flag << 15;
  }
  if (r->lm_flags & 0x2000) {
    uint32_t const width = b2 + 1;
    // b3 runs from 0 to 31, so the shift runs from 1 to 32. With b3 = 24 a delta of -1 moves the
    // coordinate by -256.
    uint32_t const shift = 32 - b3;
    int32_t d[2] = {};
    for (int32_t& x : d) {
      if (unsigned const s = mdb_nod_fetch_bits(&fb, &v, width)) return s;
      // Sign extension: with a width of 8, 0xFF becomes -1. Width 32 needs none.
      x = width >= 32 ? static_cast<int32_t>(v) : static_cast<int32_t>(v << (32 - width)) >> (32 - width);
    }
    auto place = [shift](int32_t base, int32_t delta) {
      // Shifting a 32-bit value by 32 is undefined, so that case gives 0 and the landmark lies at
      // the block's own position. The unsigned arithmetic lets a sum wrap without signed overflow.
      uint32_t const moved = shift >= 32 ? 0u : static_cast<uint32_t>(delta) << shift;
      return static_cast<int32_t>(static_cast<uint32_t>(base) + moved);
    };
    r->lm_lat = place(blk->posn.lat, d[0]);
    r->lm_lon = place(blk->posn.lon, d[1]);
  }
  // The bit buffer has its own position; the cursor catches up here, on the next whole byte, and
  // only if the payload stayed inside the section.
  uint64_t const next = (mdb_nod_bit_pos(&fb) + 7) / 8;
  if (next > c->end) return MDB_FAIL;
  c->pos = static_cast<uint32_t>(next);
  // Bit 1 of the trailing flags says that more data follows the payload; only its offset is kept.
  if (trailing & 2) r->lm_pref_ofst = c->pos;
  return MDB_OK;
}

// Reads one offset entry of a node's list.
unsigned Entry(mdb_file_type file, uint32_t pos, uint32_t width, uint32_t* value, bool* last) {
  mdb_fcursor_type c{file, pos, 0xFFFFFFFFu};
  if (unsigned const s = mdb_fcursor_num(&c, value, width)) return s;
  // The top bit of an entry marks the end of the list and the rest is the offset: with a width of
  // 2, 0x8012 is offset 0x12 and the last entry. The width must be at least 1.
  uint32_t const top = 1u << (8 * width - 1);
  *last = (*value & top) != 0;
  *value &= top - 1;
  return MDB_OK;
}

}  // namespace mdb_restrictions

unsigned MDB_rte_get_restr(MDB_rte_nod_wa_type* wa, MDB_rte_node_block_type const* blk, MDB_rte_restriction_type* restr,
                           uint32_t ofst, MDB_rte_adj_link_cache_type* cache, uint32_t type_mask) {
  using namespace mdb_restrictions;
  MDB_nod_wa_type* nod = &wa->nod;
  *restr = MDB_rte_restriction_type{};
  if (ofst >= blk->restr_sect_len) return MDB_FAIL;
  uint64_t const sect = mdb_nod_blk_restr_sect(nod, blk);
  uint64_t const at = sect + ofst, end = sect + blk->restr_sect_len;
  // The sums are made in 64 bits so that a large offset cannot wrap round before this limit is
  // tested.
  if (end > 0x7FFFFFFFu) return MDB_FAIL;
  mdb_fcursor_type c{nod->file, static_cast<uint32_t>(at), static_cast<uint32_t>(end)};
  uint32_t h = 0, v = 0;
  if (unsigned const s = Num(&c, 3, &h)) return s;
  TypeOf(h, restr);
  // Header 0x0C201C gives type 12, a path of two nodes (bits 13-17 hold 1) and attribute 1 | 3 <<
  // 4 = 0x31.
  restr->restr_attr = static_cast<uint16_t>(restr->restr_attr | ((h >> 18) & 0x3F) << 4);
  restr->hdr_bit12 = static_cast<uint8_t>((h >> 12) & 1);
  restr->access = static_cast<uint16_t>(((h >> 9) & 3) << 8);
  // A type outside the mask still answers MDB_OK, with just the header fields filled and no nodes,
  // links or offsets. The caller has to test restr_type before using the rest.
  if (!((type_mask >> restr->restr_type) & 1)) return MDB_OK;
  if (h & 0x800) {
    uint8_t b = 0;
    if (unsigned const s = mdb_fcursor_u8(&c, &b)) return s;
    restr->access = static_cast<uint16_t>(restr->access | b);
  }
  restr->access = SwapAccess(restr->access);
  // Stored less one, so a path has 1 to 32 nodes.
  uint32_t const count = ((h >> 13) & 0x1F) + 1;
  uint64_t const blk_at = uint64_t{blk->blk_id} << nod->blk_shift;
  for (uint32_t i = 0; i < count; ++i) {
    if (unsigned const s = Num(&c, 2, &v)) return s;
    // With bit 15 set the node is given by its distance back from the block's start: for blk_at
    // 0x2000, v 0x8020 and node_shift 4 it is 0x1FE0 >> 4 = 0x1FE. Otherwise the low byte is an
    // index that is looked up as an external node.
    if (v & 0x8000) {
      uint32_t const back = v & 0x7FFF;
      // A larger distance would make the unsigned subtraction wrap.
      if (back > blk_at) return MDB_FAIL;
      restr->nodes[i] = static_cast<uint32_t>((blk_at - back) >> nod->node_shift);
    } else {
      // The lookup takes a block it may change, so it gets a copy and the caller's block stays as
      // it was.
      MDB_rte_node_block_type own = *blk;
      if (unsigned const s = MDB_rte_get_external_node_id(wa, &own, v & 0xFF, &restr->nodes[i], cache)) return s;
    }
  }
  // One link joins each pair of neighbouring nodes, so a path of one node has no link bytes.
  for (uint32_t i = 0; i + 1 < count; ++i) {
    uint8_t ndx = 0;
    if (unsigned const s = mdb_fcursor_u8(&c, &ndx)) return s;
    MDB_rte_link_info_frmt2_type link;
    link.li_blk_id = blk->blk_id;
    link.li_link_ndx = ndx;
    MDB_rte_node_block_type own = *blk;
    if (unsigned const s = MDB_rte_get_link_info_by_index(wa, &link, &own, cache, 1)) return s;
    restr->links[i] = link.li_link_id;
  }
  // Set only after nodes and links are complete, so a failure in either loop never leaves a count
  // over half-filled arrays.
  restr->path_node_cnt = static_cast<uint8_t>(count);
  uint8_t const type = restr->restr_type;
  // The cursor stands at the start of the modifier list here; the walk below moves it past the
  // end.
  if (h & 0x100) restr->dtm_ofst = c.pos;
  // Kinds 1 and 2 are the ones with connection data in the file; for the others lane_ofst is not
  // set.
  bool const lane12 = type == 12 && ((restr->restr_attr & 3) == 1 || (restr->restr_attr & 3) == 2);
  bool const walk = restr->dtm_ofst != 0 && (lane12 || type == 17 || type == 19 || (type >= 25 && type <= 27) ||
                                             blk->ext_bit1);
  if (walk) {
    if (unsigned const s = SkipModifiers(nod, &c)) return s;
  }
  switch (type) {
    case 12:
      if (lane12) {
        restr->lane_ofst = c.pos;
        if (blk->ext_bit1) {
          if (unsigned const s = SkipLanes(&c, restr->restr_attr & 3, ((restr->restr_attr >> 4) & 0x3F) + 1u)) return s;
        }
      }
      break;
    case 17:
      restr->trans_info_ofst = c.pos;
      // In blocks with trailing flags the transport information is read to find where it
      // ends, so that the flags behind it are read.
      if (blk->ext_bit1) {
        MDB_rte_transport_type info;
        uint32_t after = 0;
        if (unsigned const s = mdb_rte_get_transport_info_with_end_location(nod->file, restr, &info, &after)) return s;
        // The end comes from a bit buffer that does not know the section, so it must lie within
        // the cursor's range before it is taken over.
        if (after < c.pos || after > c.end) return MDB_FAIL;
        c.pos = after;
      }
      break;
    case 19: {
      if (unsigned const s = mdb_fcursor_u8(&c, &restr->speed_byte)) return s;
      // Attribute bit 4 says that a transport modifier list follows the speed byte.
      if (restr->restr_attr & 0x10) {
        restr->trans_mod_ofst = c.pos;
        if (unsigned const s = SkipTransMods(&c)) return s;
      }
      break;
    }
    case 21:
      if (unsigned const s = mdb_fcursor_u8(&c, &restr->usage_code)) return s;
      break;
    case 10: {
      uint32_t const sub = (restr->restr_attr >> 4) & 0xF;
      if (sub == 6 || sub == 7) {
        if (unsigned const s = Num(&c, 4, sub == 6 ? &restr->t10_value6 : &restr->t10_value7)) return s;
      }
      break;
    }
    case 26:
      if (unsigned const s = mdb_fcursor_u8(&c, &restr->lanes_byte)) return s;
      // As for type 12, kinds 1 and 2 have connection data. The kind comes from the byte just
      // read, not from the attributes.
      if ((restr->lanes_byte & 3) == 1 || (restr->lanes_byte & 3) == 2) {
        restr->lane_ofst = c.pos;
        if (blk->ext_bit1) {
          if (unsigned const s = SkipLanes(&c, restr->lanes_byte & 3, (restr->lanes_byte >> 2) + 1u)) return s;
        }
      }
      break;
    case 25:
      if (unsigned const s = Num(&c, 2, &v)) return s;
      restr->t25_value = static_cast<uint16_t>(v);
      break;
    case 8:
      // Type 8 has no payload byte: its value sits in header bits 18-23, which became attribute
      // bits 4-9.
      restr->speed_byte = static_cast<uint8_t>((restr->restr_attr >> 4) & 0x3F);
      break;
    default: break;
  }
  // The flags lie behind the payloads handled above but before those of types 27 and 29, so those
  // two must be read after this byte.
  uint8_t trailing = 0;
  if (blk->ext_bit1) {
    if (unsigned const s = mdb_fcursor_u8(&c, &trailing)) return s;
    restr->group_flag = trailing & 1;
  }
  if (type == 27) {
    if (unsigned const s = Landmark(nod, blk, &c, trailing, restr)) return s;
  }
  if (type == 29) {
    if (unsigned const s = mdb_fcursor_u8(&c, &restr->t29_byte)) return s;
    // The low six bits count the marking bytes, which MDB_get_lane_markings_from_restriction reads
    // later from t29_ofst.
    if ((restr->t29_byte & 0x3F) == 0) return MDB_FAIL;
    restr->t29_ofst = c.pos;
  }
  return MDB_OK;
}

unsigned MDB_get_high_level_restr(MDB_rte_nod_wa_type* wa, MDB_rte_restr_high_iter_type* it,
                                  MDB_rte_restriction_type* restr) {
  using namespace mdb_restrictions;
  MDB_nod_wa_type* nod = &wa->nod;
  *restr = MDB_rte_restriction_type{};
  uint64_t const end = uint64_t{it->start} + it->len;
  // Reaching the end of the range is the normal end of the walk. The sum is 64 bits wide, so start
  // and length cannot wrap.
  if (end > 0x7FFFFFFFu || it->bytes_read >= it->len) return MDB_NONE;
  mdb_fcursor_type c{nod->file, it->start + it->bytes_read, static_cast<uint32_t>(end)};
  uint32_t h = 0, len = 0;
  if (unsigned const s = Num(&c, 3, &h)) return s;
  TypeOf(h, restr);
  // These records have no path, so twelve header bits go to the attributes: 0x00A013 gives type 3
  // and attribute 1 | 0xA << 4 = 0xA1.
  restr->restr_attr = static_cast<uint16_t>(restr->restr_attr | ((h >> 12) & 0xFFF) << 4);
  restr->access = static_cast<uint16_t>(((h >> 9) & 3) << 8);
  if (h & 0x800) {
    uint8_t b = 0;
    if (unsigned const s = mdb_fcursor_u8(&c, &b)) return s;
    restr->access = SwapAccess(static_cast<uint16_t>(restr->access | b));
  }
  if (h & 0x100) {
    restr->dtm_ofst = c.pos;
    // Needed for every type here, because the payload length stands behind the modifier list.
    if (unsigned const s = SkipModifiers(nod, &c)) return s;
  }
  if (unsigned const s = mdb_fcursor_var(&c, &len)) return s;
  uint32_t const payload = c.pos;
  if (len > c.end - c.pos) return MDB_FAIL;
  if (restr->restr_type == 19 && len > 0) {
    if (unsigned const s = mdb_fcursor_u8(&c, &restr->speed_byte)) return s;
    if (restr->restr_attr & 0x10) restr->trans_mod_ofst = c.pos;
  }
  // Steps by the stored length, not by what was read, so payloads that are not decoded here are
  // passed over too.
  c.pos = payload + len;
  // Updated only on success: after an error the iterator still stands at the same record, and
  // another call meets it again.
  it->bytes_read = c.pos - it->start;
  return MDB_OK;
}

unsigned MDB_rte_get_first_link_level_restr(MDB_rte_nod_wa_type* wa, uint32_t list_ofst,
                                            MDB_rte_node_block_type const* blk, MDB_rte_restr_link_iter_type* it,
                                            MDB_rte_restriction_type* restr, MDB_rte_adj_link_cache_type* cache,
                                            uint32_t type_mask) {
  it->blk = *blk;
  // Only the pointer is kept, so the cache must live as long as the walk; the block is copied.
  it->cache = cache;
  it->list_pos = list_ofst;
  it->entry_width = static_cast<uint8_t>(mdb_rte_restr_ref_width(blk->restr_sect_len));
  return MDB_rte_get_next_link_level_restr(wa, it, restr, type_mask);
}

unsigned MDB_rte_get_next_link_level_restr(MDB_rte_nod_wa_type* wa, MDB_rte_restr_link_iter_type* it,
                                           MDB_rte_restriction_type* restr, uint32_t type_mask) {
  // A width of 0 marks that the last entry has been delivered. The record is left untouched then.
  if (it->entry_width == 0) return MDB_NONE;
  uint32_t ofst = 0;
  bool last = false;
  if (unsigned const s = mdb_restrictions::Entry(wa->nod.file, it->list_pos, it->entry_width, &ofst, &last)) return s;
  // The position moves on before the record is decoded, so a call after a record that failed to
  // decode continues with the following entry.
  it->list_pos += it->entry_width;
  if (last) it->entry_width = 0;
  it->cur_ofst = ofst;
  unsigned const s = MDB_rte_get_restr(wa, &it->blk, restr, ofst, it->cache, type_mask);
  // Must come after the decoding, which clears the whole record.
  restr->restr_level = 0;
  return s;
}

unsigned MDB_rte_get_first_block_level_restr(MDB_rte_nod_wa_type* wa, MDB_rte_node_block_type const* blk,
                                             MDB_rte_restr_high_iter_type* it, MDB_rte_restriction_type* restr) {
  *it = MDB_rte_restr_high_iter_type{};
  it->blk = *blk;
  if (!mdb_nod_is_frmt2(&wa->nod)) {
    it->first_format = 1;
    return MDB_NONE;
  }
  uint32_t start = 0;
  // A failed offset lookup is answered like an empty level, not as an error.
  if (blk->blk_restr_len == 0 || mdb_rte_get_blk_block_restr_offset_frmt2(&wa->nod, blk, &start) != MDB_OK)
    return MDB_NONE;
  it->start = start;
  it->len = blk->blk_restr_len;
  return MDB_rte_get_next_block_level_restr(wa, it, restr);
}

unsigned MDB_rte_get_next_block_level_restr(MDB_rte_nod_wa_type* wa, MDB_rte_restr_high_iter_type* it,
                                            MDB_rte_restriction_type* restr) {
  if (it->first_format) return MDB_FAIL;
  unsigned const s = MDB_get_high_level_restr(wa, it, restr);
  restr->restr_level = 1;
  return s;
}

unsigned MDB_rte_get_first_nod_level_restr(MDB_rte_nod_wa_type* wa, MDB_rte_node_block_type const* blk,
                                           MDB_rte_restr_high_iter_type* it, MDB_rte_restriction_type* restr) {
  *it = MDB_rte_restr_high_iter_type{};
  it->blk = *blk;
  // The range belongs to the work area's nod and not to the block, so each block of that nod gives
  // the same records.
  it->start = wa->nod.nod_restr_ofst;
  it->len = wa->nod.nod_restr_len;
  if (it->len == 0) return MDB_NONE;
  return MDB_rte_get_next_nod_level_restr(wa, it, restr);
}

unsigned MDB_rte_get_next_nod_level_restr(MDB_rte_nod_wa_type* wa, MDB_rte_restr_high_iter_type* it,
                                          MDB_rte_restriction_type* restr) {
  unsigned const s = MDB_get_high_level_restr(wa, it, restr);
  restr->restr_level = 2;
  return s;
}

unsigned MDB_rte_get_first_restr_all_levels(MDB_rte_nod_wa_type* wa, uint32_t list_ofst,
                                            MDB_rte_node_block_type const* blk, MDB_rte_restr_all_iter_type* it,
                                            MDB_rte_restriction_type* restr, MDB_rte_adj_link_cache_type* cache,
                                            uint32_t type_mask, uint8_t with_links) {
  // Without links the walk starts at the block level, and list_ofst is not used.
  it->cur_level = with_links ? 0 : 1;
  it->level_first = 1;
  it->link.cache = cache;
  // Parked here for the first step of level 0, which hands both values back to the link iterator's
  // own set-up.
  it->link.list_pos = list_ofst;
  return MDB_rte_get_next_restr_all_levels(wa, it, blk, restr, type_mask);
}

unsigned MDB_rte_get_next_restr_all_levels(MDB_rte_nod_wa_type* wa, MDB_rte_restr_all_iter_type* it,
                                           MDB_rte_node_block_type const* blk, MDB_rte_restriction_type* restr,
                                           uint32_t type_mask) {
  while (it->cur_level <= 2) {
    bool const first = it->level_first != 0;
    // Cleared before the call, so after an error the next call carries on within the level instead
    // of starting it again.
    it->level_first = 0;
    unsigned s;
    switch (it->cur_level) {
      case 0:
        // The type mask acts at this level only; block and nod records are delivered whatever
        // their type.
        s = first ? MDB_rte_get_first_link_level_restr(wa, it->link.list_pos, blk, &it->link, restr, it->link.cache, type_mask)
                  : MDB_rte_get_next_link_level_restr(wa, &it->link, restr, type_mask);
        break;
      case 1:
        s = first ? MDB_rte_get_first_block_level_restr(wa, blk, &it->high, restr)
                  : MDB_rte_get_next_block_level_restr(wa, &it->high, restr);
        // A first-format graph has no block level: its "next" answer ends the level too.
        if (s == MDB_FAIL && it->high.first_format) s = MDB_NONE;
        break;
      default:
        s = first ? MDB_rte_get_first_nod_level_restr(wa, blk, &it->high, restr)
                  : MDB_rte_get_next_nod_level_restr(wa, &it->high, restr);
        break;
    }
    // Errors go to the caller; only MDB_NONE opens the next level. Past level 2 the loop is not
    // entered and each further call answers MDB_NONE.
    if (s != MDB_NONE) return s;
    ++it->cur_level;
    it->level_first = 1;
  }
  return MDB_NONE;
}

unsigned MDB_rte_get_trans_mod(uint32_t* pos, mdb_file_type nod_file, mdb_rte_trans_mod_type_tag* mod) {
  // The cursor works on a copy of the position, so *pos moves to the next modifier only when this
  // one was read completely.
  mdb_fcursor_type c{nod_file, *pos, 0xFFFFFFFFu};
  *mod = mdb_rte_trans_mod_type_tag{};
  if (unsigned const s = mdb_fcursor_u8(&c, &mod->mod_kind)) return s;
  if (unsigned const s = mdb_fcursor_u16(&c, &mod->mod_flags)) return s;
  uint32_t const n = mod->mod_flags & 7u;
  uint8_t b[7] = {};
  if (unsigned const s = mdb_fcursor_bytes(&c, b, n)) return s;
  // The value is little-endian: bytes 34 12 (hex) give 0x1234. Up to 7 bytes are read to get past
  // the entry, but only the first four count.
  for (uint32_t i = 0; i < n && i < 4; ++i) mod->mod_value |= uint32_t{b[i]} << (8 * i);
  *pos = c.pos;
  return MDB_OK;
}

unsigned MDB_get_restriction_offsets(MDB_rte_nod_wa_type* wa, uint32_t file_pos, MDB_rte_node_block_type const* blk,
                                     uint32_t* out_ofsts, uint32_t max, uint32_t* count) {
  uint32_t const width = mdb_rte_restr_ref_width(blk->restr_sect_len);
  *count = 0;
  while (*count < max) {
    uint32_t ofst = 0;
    bool last = false;
    if (unsigned const s = mdb_restrictions::Entry(wa->nod.file, file_pos + *count * width, width, &ofst, &last)) return s;
    // *count keeps the number of offsets stored before the bad one.
    if (ofst >= blk->restr_sect_len) return MDB_FAIL;
    out_ofsts[(*count)++] = ofst;
    // A full array ends the loop with MDB_OK as well, so *count == max does not tell whether the
    // list ended there.
    if (last) break;
  }
  return MDB_OK;
}
