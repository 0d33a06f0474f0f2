/*
 * Decodes the address data of a link: zip and city lists, house number streams, name masks and
 * point addresses. mdb_get_adr_hdr picks the plain or compact format by the tile's blk_sz and
 * records only positions, lengths and starting states. A caller then opens a small buffered reader
 * at a recorded offset and steps through it with mdb_get_nxt_list_item, mdb_get_nxt_anum_rng or
 * mdb_get_nxt_lbl_mask. Each state belongs with its own reader and the two must advance together.
 * mdb_lnk_has_csc_pcode uses the lists in this way, and the street comparers serve binary searches
 * of the street-sorted list.
 */
#include "MDB_AddressData.h"

#include <cstring>
#include <vector>

#include "MDB_AddrPointTable.h"
#include "MDB_Geometry.h"
#include "MDB_Collation.h"
#include "MDB_HostPort.h"
#include "MDB_Labels.h"
#include "MDB_LinkLines.h"
#include "MDB_NetLinks.h"
#include "MDB_PlaceRecords.h"

namespace mdb_address_data {

// Marks an absent index or label in unsigned fields; the lists use -1 for the same purpose, and
// IndexOrNone converts.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Bytes of the network sub-file (or another file) read one after the other.
struct Cursor_t {
  mdb_file_type file;
  // Offset of the next unread byte. The header parsers also add to it directly, to step over a
  // body whose position they have noted.
  uint32_t pos;
};

// The position moves only after a successful read, and the whole read must end within the 31-bit
// range that mdb_fread can address.
unsigned Bytes(Cursor_t* c, void* out, uint32_t n) {
  if (n == 0) return MDB_OK;
  if (uint64_t{c->pos} + n > 0x7FFFFFFFu) return MDB_FAIL;
  if (unsigned const s = mdb_fread(c->file, static_cast<int32_t>(c->pos), out, n, nullptr)) return s;
  c->pos += n;
  return MDB_OK;
}

unsigned Byte(Cursor_t* c, uint8_t* v) { return Bytes(c, v, 1); }

// Missing high bytes count as 0, so n 0 gives the value 0, which lists of width 0 depend on. The
// output is written only on success.
unsigned LittleEndian(Cursor_t* c, uint32_t n, uint32_t* v) {
  uint8_t b[4] = {};
  if (n > 4) return MDB_FAIL;
  if (unsigned const s = Bytes(c, b, n)) return s;
  *v = b[0] | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
  return MDB_OK;
}

// The position is handed over by address, and callers count on it standing at the first byte of
// the body afterwards. The limit leaves room for the size field itself below the 31-bit end.
unsigned VarSize(Cursor_t* c, uint32_t* v) {
  if (c->pos > 0x7FFFFFF0u) return MDB_FAIL;
  return mdb_get_var_fld_size(c->file, &c->pos, v);
}

// Zero is handled apart because __builtin_clz is undefined for it. 255 gives 8 and 256 gives 9.
uint32_t BitLength(uint32_t n) { return n == 0 ? 0 : 32 - static_cast<uint32_t>(__builtin_clz(n)); }

// Bytes for the values of a plain list: 1 up to 255, 2 up to 65535, else 3.
uint16_t PlainWidth(uint32_t count) { return count <= 255 ? 1 : count <= 65535 ? 2 : 3; }
// The bytes needed to hold the count itself: 255 needs 1, 256 needs 2, and a count of 0 gives
// width 0, so that list items carry no value bytes. Unlike PlainWidth it can reach 4.
uint16_t CompactWidth(uint32_t count) { return static_cast<uint16_t>((BitLength(count) + 7) / 8); }
// Bytes for the values of an extra city list.
uint16_t CityListWidth(uint64_t n) { return n <= 256 ? 1 : n <= 65536 ? 2 : 3; }

int32_t IndexOrNone(uint32_t v) { return v == kNone ? -1 : static_cast<int32_t>(v); }

void InitStream(mdb_strm_state_type* st, bool swapped, uint8_t names) {
  *st = mdb_strm_state_type{};
  // Parity 1 is even, 2 is odd and 0 is a side without numbers, as make_ends_inclusive reads them.
  // Unswapped streams therefore start as odd and even.
  st->cur_par[0] = swapped ? 1 : 2;
  st->cur_par[1] = swapped ? 2 : 1;
  st->out_par[0] = st->cur_par[0];
  st->out_par[1] = st->cur_par[1];
  // One mask bit per name; this is the width of the mask field in an extended parity record.
  st->mask_bits = names;
}

// A list of a plain header by its mode: 0 or 1 a (mode + 1)-byte length and the items, 2 one
// value for the whole link, 3 none.
unsigned PlainList(Cursor_t* c, uint32_t mode, uint16_t segments, mdb_list_state_type* list) {
  if (mode <= 1) {
    uint32_t len = 0;
    if (unsigned const s = LittleEndian(c, mode + 1, &len)) return s;
    // The remaining length is kept in an int16_t, so a longer list could not be represented.
    if (len >= 0x8000) return MDB_FAIL;
    list->ofs = c->pos;
    list->left = static_cast<int16_t>(len);
    c->pos += len;
    return MDB_OK;
  }
  if (mode == 2) {
    uint32_t v = 0;
    if (unsigned const s = LittleEndian(c, list->width, &v)) return s;
    list->first = list->second = static_cast<int32_t>(v);
    // Each advance uses up one repeat. For a link of 3 segments three advances keep the value, and
    // a fourth finds no bytes left and ends the list.
    list->repeat = static_cast<int16_t>(segments);
    return MDB_OK;
  }
  return MDB_OK;
}

// The extra city lists that follow their count: kind, width and either one value for the
// whole link (repeat whole: plain the segment count, compact -1) or a list of bytes.
unsigned CityLists(Cursor_t* c, MDB_work_area_tag_type* area, uint32_t count, int16_t whole,
                   mdb_uadr_hdr_type* hdr) {
  uint32_t const cities = area->lbl_recs[2].cnt;
  // The first byte of each list holds the kind in bits 0-1 and the form in bit 2: clear for one
  // value, set for a list of bytes.
  for (uint32_t i = 0; i < count && i < 7; ++i) {
    mdb_xcity_list_type& x = hdr->xcity[i];
    uint8_t b = 0;
    if (unsigned const s = Byte(c, &b)) return s;
    x.kind = b & 3;
    // Bits 2 to 4 all set mark a list whose values are city numbers times 4 with two extra low
    // bits; mdb_lnk_has_csc_pcode shifts those off.
    x.flag = (b & 0x1C) == 0x1C ? 1 : 0;
    // The number of values the field must distinguish. A single value shares its first byte with
    // three control bits, hence the factor 8: 30 cities give 240, so the five bits left in that
    // byte are enough.
    uint64_t const n = x.flag ? uint64_t{cities} * 4 : (b & 4) == 0 ? uint64_t{cities} * 8 : cities;
    x.list.width = CityListWidth(n);
    if ((b & 4) == 0) {
      // The upper five bits are the lowest part of the value, and further bytes count in steps of
      // 32 and 8192. With width 2, a first byte of 0x2B and a second of 1 give 5 + 32 = 37.
      uint32_t v = b >> 3;
      if (x.list.width >= 2) {
        uint8_t e = 0;
        if (unsigned const s = Byte(c, &e)) return s;
        v += uint32_t{e} * 32;
      }
      if (x.list.width >= 3) {
        uint8_t e = 0;
        if (unsigned const s = Byte(c, &e)) return s;
        v += uint32_t{e} * 8192;
      }
      // Stored values start at 0 and city numbers at 1, so the 37 of such a field becomes city 38.
      x.list.first = x.list.second = static_cast<int32_t>(v + 1);
      x.list.repeat = whole;
      continue;
    }
    uint32_t len = 0;
    // The short form has the length less one in its upper four bits, for 1 to 16 bytes. The long
    // form takes three bits and another byte: 0x3C followed by 2 gives 1 + 16 + 1 = 18.
    if ((b & 8) == 0) {
      len = (b >> 4) + 1u;
    } else {
      uint8_t e = 0;
      if (unsigned const s = Byte(c, &e)) return s;
      len = (b >> 5) + 8u * e + 1;
    }
    x.list.ofs = c->pos;
    x.list.left = static_cast<int16_t>(len);
    c->pos += len;
  }
  return MDB_OK;
}

// The first-format (plain) address header at the link's address-data offset.
unsigned Plain(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type const* lnk, mdb_uadr_hdr_type* hdr) {
  Cursor_t c{area->net_file, lnk->adr_pos};
  uint32_t w = 0;
  // The control word holds the segment count less one in bits 0-9, the zip mode in 10-11, the city
  // mode in 12-13, the size of the main stream's length in 14, and in 15 that there is no main
  // stream. 0x2C04 means 5 segments, no zip list, one city for the whole link and a 1-byte stream
  // length.
  if (unsigned const s = LittleEndian(&c, 2, &w)) return s;
  hdr->seg_cnt = static_cast<uint16_t>((w & 0x3FF) + 1);
  // The parts follow each other without offsets, so they must be parsed in this order; each call
  // leaves the cursor at the next part.
  if (unsigned const s = PlainList(&c, (w >> 10) & 3, hdr->seg_cnt, &hdr->zip)) return s;
  if (unsigned const s = PlainList(&c, (w >> 12) & 3, hdr->seg_cnt, &hdr->city)) return s;
  if ((w & 0x8000) == 0) {
    uint32_t len = 0;
    if (unsigned const s = LittleEndian(&c, ((w >> 14) & 1) + 1, &len)) return s;
    hdr->main.ofs = c.pos;
    hdr->main.left = static_cast<uint16_t>(len);
    c.pos += len;
  }
  // A nonzero mask holds for the whole main stream. Zero means that a separate list of masks
  // follows further down.
  uint8_t const fixed_mask = lnk->name_info >> 4;
  hdr->main.mask = fixed_mask;
  if (lnk->wide_adr) {
    uint8_t b = 0;
    if (unsigned const s = Byte(&c, &b)) return s;
    // Steps over 2 to 4 bytes: the low bits 1, 2 and 3 stand for 2, 3 and 4.
    if (b & 3) c.pos += (b & 3) + 1u;
    hdr->xcity_cnt = (b >> 5) & 3;
    if (unsigned const s = CityLists(&c, area, hdr->xcity_cnt, static_cast<int16_t>(hdr->seg_cnt), hdr)) return s;
    if (b & 0x80) {
      uint32_t len = 0;
      if (unsigned const s = VarSize(&c, &len)) return s;
      if (uint64_t{c.pos} + len > 0x7FFFFFFFu) return MDB_FAIL;
      // The end is fixed before the contents are parsed, so whatever the block holds beyond the
      // second stream is stepped over.
      uint32_t const block_end = c.pos + len;
      if (len > 0) {
        uint8_t d = 0;
        if (unsigned const s = Byte(&c, &d)) return s;
        if (d & 1) {
          uint32_t size = 0;
          if (unsigned const s = LittleEndian(&c, ((d >> 1) & 1) + 1, &size)) return s;
          // The stream has to lie inside its block, not merely inside the file.
          if (uint64_t{c.pos} + size > block_end) return MDB_FAIL;
          hdr->second.ofs = c.pos;
          hdr->second.left = static_cast<uint16_t>(size);
          hdr->second.mask = 0xF;
        }
      }
      c.pos = block_end;
    }
  }
  if (fixed_mask == 0) {
    uint32_t len = 0;
    if (unsigned const s = VarSize(&c, &len)) return s;
    // Only the position is noted; mdb_get_nxt_lbl_mask reads the masks later through a reader
    // opened here.
    hdr->mask.ofs = c.pos;
    hdr->mask.left = len;
    c.pos += len;
  }
  if (lnk->name_info & 8) {
    uint32_t ref = 0;
    if (unsigned const s = LittleEndian(&c, 3, &ref)) return s;
    hdr->pa_ref = ref;
  }
  // The length covers the bodies of the lists and streams too, since the cursor has passed them.
  // It is checked because hdr_len is an int16_t.
  if (c.pos - lnk->adr_pos > 0x7FFF) return MDB_FAIL;
  hdr->hdr_len = static_cast<int16_t>(c.pos - lnk->adr_pos);
  return MDB_OK;
}

// The text of the label in a form (0x800006 the body of the name, 0x800000 the whole name).
constexpr uint32_t kBodyText = 0x800006;
constexpr uint32_t kFullText = 0x800000;
constexpr uint32_t kTextSize = 151;

// The buffer must hold kTextSize characters, which is the size given to the lookup.
unsigned LabelText(MDB_work_area_tag_type* area, uint32_t label, uint32_t form, char* text) {
  text[0] = 0;
  return MDB_get_lbl_id_ex(area, &label, 5, text, kTextSize, form, nullptr);
}

// The street label of the entry at index of the street-sorted list.
unsigned EntryLabel(MDB_work_area_tag_type* area, int32_t index, uint32_t* label, mdb_lnk_loc_type* out = nullptr) {
  // Goes from the list entry to its link, then uses the entry's name index to pick one of that
  // link's labels. The location is handed out even when the label lookup then fails.
  mdb_lnk_loc_type loc;
  if (index < 0) return MDB_FAIL;
  if (unsigned const s = mdb_get_lnk_loc(area, &area->net_file2, static_cast<uint32_t>(index), &loc)) return s;
  if (out != nullptr) *out = loc;
  return mdb_lnk2lbl_id(area, loc.lnk_ofs, kNone, static_cast<uint8_t>(loc.name_ndx), label, nullptr);
}

// Expects the result of comparing the key with the entry, in that order; swapping the operands
// would send the search the wrong way.
mdb_bscf_rslt_type Verdict(int c) { return c < 0 ? MDB_BSCF_KEY_LESS : c > 0 ? MDB_BSCF_KEY_GREATER : MDB_BSCF_MATCH; }

uint32_t Chars(MDB_work_area_tag_type* area, char const* text) { return mdb_chr_strlen(&area->srt, text, nullptr); }

// The street-sorted entry of a compact link: the run of entries whose street has the link's
// first name, scanned for the link's number.
unsigned FindLocation(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type const* lnk, mdb_lnk_loc_type* out) {
  // Takes the second count when the first is 0. The upper bound exists because the search works
  // with int32_t indices.
  uint32_t const count = area->net.lctn_cnt != 0 ? area->net.lctn_cnt : area->net.bit_lctn_cnt;
  if (count == 0 || count > 0x7FFFFFFFu) return MDB_FAIL;
  char body[kTextSize], full[kTextSize];
  if (unsigned const s = LabelText(area, lnk->names[0].lbl_ofs, kBodyText, body)) return s;
  if (unsigned const s = LabelText(area, lnk->names[0].lbl_ofs, kFullText, full)) return s;
  unsigned status = MDB_OK;
  mdb_street_srch_ctx_type ctx;
  // Giving the full name as well as the body narrows the run to entries with the whole name equal,
  // not just its body.
  ctx.area = area, ctx.key = body, ctx.full = full, ctx.status = &status;
  ctx.len = Chars(area, body);
  int32_t first = 0;
  int32_t const n = mdb_binary_search(mdb_street_lbl_bscf, &ctx, 0, static_cast<int32_t>(count - 1), &first);
  if (status != MDB_OK) return status;
  for (int32_t i = first; i < first + n; ++i) {
    mdb_lnk_loc_type loc;
    if (unsigned const s = mdb_get_lnk_loc(area, &area->net_file2, static_cast<uint32_t>(i), &loc)) return s;
    // Many links can share a street name, so only the link offset tells which entry of the run
    // belongs to this link.
    if (loc.lnk_ofs == lnk->lnk_ofs) {
      *out = loc;
      return MDB_OK;
    }
  }
  // This is a failure rather than not found, because a compact header cannot be read without the
  // defaults from its entry.
  return MDB_FAIL;
}

// A compact list: its byte length, the bit-packed defaulted first item, then byte items.
unsigned CompactList(Cursor_t* c, uint32_t limit, int32_t dflt, mdb_list_state_type* list) {
  uint32_t len = 0;
  if (unsigned const s = VarSize(c, &len)) return s;
  if (len >= 0x8000) return MDB_FAIL;
  if (uint64_t{c->pos} + len > limit) return MDB_FAIL;
  list->ofs = c->pos;
  list->left = static_cast<int16_t>(len);
  mdb_fbitbuf_tag_type fb;
  if (unsigned const s = mdb_fbitbuf_init(c->file, c->pos, 0, &fb)) return s;
  // The reader counts the bytes it has loaded and the bits not yet handed out, so this difference
  // is the position in bits. It is taken before and after, since loading ahead would make the byte
  // position alone misleading.
  uint32_t const before = fb.pos * 8 - fb.bits;
  if (unsigned const s = get_defaulted_first_list_item(list, &fb, dflt)) return s;
  // Rounded up to whole bytes, because the items after the first are byte-aligned: 8 bits use 1
  // byte, while a first item with an explicit 1-byte value uses 2.
  uint32_t const used = (fb.pos * 8 - fb.bits - before + 7) / 8;
  // The bit reader does not know the list's length, so the first item is checked against it
  // afterwards.
  if (used > len) return MDB_FAIL;
  list->ofs += used;
  list->left = static_cast<int16_t>(len - used);
  c->pos += len;
  return MDB_OK;
}

unsigned CompactStream(Cursor_t* c, uint32_t limit, mdb_strm_state_type* st) {
  uint32_t len = 0;
  if (unsigned const s = VarSize(c, &len)) return s;
  // The remaining length is a uint16_t, which sets the first bound; the second keeps the stream
  // inside the header.
  if (len >= 0x10000 || uint64_t{c->pos} + len > limit) return MDB_FAIL;
  st->ofs = c->pos;
  st->left = static_cast<uint16_t>(len);
  st->mask = 0xFF;
  c->pos += len;
  return MDB_OK;
}

// The point-address block at the cursor (in the network sub-file or the table's file).
unsigned PointBlock(MDB_work_area_tag_type* area, Cursor_t* c, uint32_t limit, uint8_t names,
                    mdb_uadr_hdr_type* hdr, bool in_table) {
  uint32_t size = 0;
  if (unsigned const s = VarSize(c, &size)) return s;
  // A zero size means no point addresses and leaves the header's point-address state as it was.
  if (size == 0) return MDB_OK;
  if (uint64_t{c->pos} + size > limit) return MDB_FAIL;
  uint32_t const end = c->pos + size;
  uint8_t h = 0;
  if (unsigned const s = Byte(c, &h)) return s;
  // The block may lie in the network file or in the table's file, so its offsets have a meaning
  // only together with this handle.
  hdr->pa_file = c->file;
  if (h & 1) {
    uint32_t len = 0;
    if (unsigned const s = VarSize(c, &len)) return s;
    if (len > 0xFFFF || uint64_t{c->pos} + len > end) return MDB_FAIL;
    // A refused stream stays empty, but its bytes are still passed over below, so the geometry and
    // label parts are found as usual.
    bool const refused = (area->net.v55 & 0x4000) != 0 && MDB_premium_pnt_addr_supported() == 0;
    if (!refused) {
      // Both states start on the same bytes and can then be advanced independently of each other.
      for (mdb_strm_state_type* st : {&hdr->pa, &hdr->pa_trail}) {
        st->ofs = c->pos;
        st->left = static_cast<uint16_t>(len);
        st->mask = 0xFF;
        st->mask_bits = names;
      }
    }
    c->pos += len;
    uint32_t geo = 0;
    // Taken before the size is read, so pa_geo_ofs points at the size field and not at the
    // geometry after it.
    uint32_t const geo_at = c->pos;
    if (unsigned const s = VarSize(c, &geo)) return s;
    if (uint64_t{c->pos} + geo > end) return MDB_FAIL;
    hdr->pa_geo_ofs = geo_at;
    c->pos += geo;
  }
  if (h & 2) {
    uint32_t len = 0;
    if (unsigned const s = VarSize(c, &len)) return s;
    if (uint64_t{c->pos} + len > end) return MDB_FAIL;
    if (len != 0) {
      hdr->pa_lbl_end = c->pos + len;
      uint8_t k = 0;
      if (unsigned const s = Byte(c, &k)) return s;
      // The low four bits of this byte give the field widths: bit 3 adds a 6-bit language, bits
      // 0-2 choose label ids of 8 to 22 bits in steps of 2. The value 0xB gives 6 and 14.
      hdr->pa_lbl_lang_bits = (k & 8) ? 6 : 0;
      hdr->pa_lbl_id_bits = static_cast<uint8_t>((k & 7) * 2 + 8);
      // The entries start right after the 4 bits of K.
      hdr->pa_lbl_byte = c->pos - 1;
      hdr->pa_lbl_bit = 4;
      unsigned s = MDB_OK;
      // In the table's file the bit reader refills through a buffer of its own, kept in the header
      // beside the reader.
      if (in_table) {
        if ((s = mdb_init_multi_read_bitbuf_user_hndl(c->file, &hdr->pa_apt_buf)) == MDB_OK)
          s = mdb_fbitbuf_init_custom(c->file, hdr->pa_lbl_byte, hdr->pa_lbl_bit, mdb_fbitbuf_in_mem_mutli_read_rebuf,
                                      &hdr->pa_apt_buf, &hdr->pa_lbl_rdr);
      } else {
        s = mdb_fbitbuf_init(c->file, hdr->pa_lbl_byte, hdr->pa_lbl_bit, &hdr->pa_lbl_rdr);
      }
      if (s != MDB_OK) return s;
      // Set only once the reader is ready, so a failed start never leaves the labels marked as
      // open.
      hdr->pa_lbl_open = 1;
      c->pos = hdr->pa_lbl_end;
    }
  }
  return MDB_OK;
}

// The compact (second-format) address header: header size, flags, lists with defaults from
// the street-sorted entry, streams, extra city lists and the point-address block.
unsigned Compact(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type const* lnk, mdb_uadr_hdr_type* hdr,
                 mdb_lnk_loc_type const* loc, mdb_apt_adr_srch_wa_type* apt, uint8_t names) {
  mdb_lnk_loc_type found;
  // The defaults come from the street-sorted entry. A caller that already has it saves the name
  // search, which would also need a named link.
  if (loc == nullptr) {
    if (lnk->names[0].lbl_ofs == 0 || lnk->names[0].lbl_ofs == kNone) return MDB_FAIL;
    if (unsigned const s = FindLocation(area, lnk, &found)) return s;
    loc = &found;
  }
  int32_t const dflt_zip = IndexOrNone(loc->zip_ndx), dflt_city = IndexOrNone(loc->city_ndx);
  uint32_t const zips = area->lbl_recs[6].cnt, cities = area->lbl_recs[2].cnt;
  hdr->zip.width = CompactWidth(zips);
  hdr->city.width = CompactWidth(cities);
  Cursor_t c{area->net_file, lnk->adr_pos};
  uint32_t size = 0;
  if (unsigned const s = VarSize(&c, &size)) return s;
  if (uint64_t{c.pos} + size > 0x7FFFFFFFu) return MDB_FAIL;
  // The end of this header, exclusive; the lists, streams and inline point block are all held to
  // it.
  uint32_t const limit = c.pos + size;
  uint8_t f = 0;
  if (unsigned const s = Byte(&c, &f)) return s;
  for (int i = 0; i < 2; ++i) {
    mdb_list_state_type& list = i == 0 ? hdr->zip : hdr->city;
    int32_t const dflt = i == 0 ? dflt_zip : dflt_city;
    // Bits 0 and 1 tell whether the zip and city lists are present. An absent list gives the
    // entry's default to the whole link, which repeat -1 expresses.
    if (f & (1u << i)) {
      if (unsigned const s = CompactList(&c, limit, dflt, &list)) return s;
    } else {
      list.first = list.second = dflt;
      list.repeat = -1;
    }
  }
  if (f & 4) {
    if (unsigned const s = CompactStream(&c, limit, &hdr->main)) return s;
  }
  if (f & 8) {
    if (unsigned const s = CompactStream(&c, limit, &hdr->second)) return s;
  }
  // Set whether or not the streams are present; compact streams start with all names selected.
  hdr->main.mask = hdr->second.mask = 0xFF;
  hdr->xcity_cnt = (f >> 4) & 7;
  if (unsigned const s = CityLists(&c, area, hdr->xcity_cnt, -1, hdr)) return s;
  // CityLists knows no limit, so its result is checked here, before the next byte is read.
  if (c.pos > limit) return MDB_FAIL;
  if (f & 0x80) {
    uint8_t g = 0;
    if (unsigned const s = Byte(&c, &g)) return s;
    // Bit 0 means that the point block follows at once. Otherwise bits 1-3 give the size of an id
    // to look up in the address point table: 6 means a 3-byte id, 0 none.
    if (g & 1) {
      if (unsigned const s = PointBlock(area, &c, limit, names, hdr, false)) return s;
    } else if (uint32_t const id_bytes = (g >> 1) & 7) {
      uint32_t id = 0;
      if (id_bytes > 4) return MDB_FAIL;
      if (unsigned const s = LittleEndian(&c, id_bytes, &id)) return s;
      // Without an open table the id is merely passed over, and the header is returned with no
      // point addresses.
      if (apt != nullptr && apt->wa.sid.file != nullptr) {
        uint32_t ofs = 0;
        if (unsigned const s = mdb_apt_get_link_address_data_offset(apt, id, &ofs)) return s;
        uint64_t const at = uint64_t{apt->wa.hdr.region_ofs} + ofs;
        uint64_t const region_end = uint64_t{apt->wa.hdr.region_ofs} + apt->wa.hdr.region_sz;
        // The block must start inside the region, and the region must be addressable in 31 bits,
        // as its end serves as the limit for PointBlock.
        if (at >= region_end || region_end > 0x7FFFFFFFu) return MDB_FAIL;
        Cursor_t t{apt->wa.sid.file, static_cast<uint32_t>(at)};
        if (unsigned const s = PointBlock(area, &t, static_cast<uint32_t>(region_end), names, hdr, true)) return s;
      }
    }
  }
  if (c.pos > limit) return MDB_FAIL;
  hdr->pa_ref = kNone;
  return MDB_OK;
}

}  // namespace mdb_address_data

// Counts up to the first empty name, so names must be filled from the front: a gap at index 1
// gives 1 even if index 2 is set.
uint8_t mdb_adr_name_cnt(MDB_ulnk_hdr_type const* lnk) {
  uint8_t n = 0;
  while (n < 4 && lnk->names[n].lbl_ofs != 0 && lnk->names[n].lbl_ofs != mdb_address_data::kNone) ++n;
  return n;
}

unsigned mdb_get_adr_hdr(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type const* lnk, mdb_uadr_hdr_type* hdr,
                         mdb_lnk_loc_type const* loc, mdb_apt_adr_srch_wa_type* apt) {
  using namespace mdb_address_data;
  // The location and the address point table may both be null; only these three arguments are
  // required.
  if (area == nullptr || lnk == nullptr || hdr == nullptr) return MDB_FAIL;
  *hdr = mdb_uadr_hdr_type{};
  uint8_t const names = mdb_adr_name_cnt(lnk);
  // Neither link record layout carries a swapped-parity flag, so both sides start as (odd,
  // even); a parity record of the stream sets what its ranges use.
  bool const swapped = false;
  // Has to precede the parsers, which set positions, lengths and masks but not the parities.
  for (mdb_strm_state_type* st : {&hdr->main, &hdr->second, &hdr->pa, &hdr->pa_trail}) InitStream(st, swapped, names);
  // A link without addresses is a success with an empty header, not an error.
  if (!lnk->has_adr) return MDB_OK;
  if (area->net.blk_sz != 0) return Compact(area, lnk, hdr, loc, apt, names);
  hdr->zip.width = PlainWidth(area->lbl_recs[6].cnt);
  hdr->city.width = PlainWidth(area->lbl_recs[2].cnt);
  return Plain(area, lnk, hdr);
}

unsigned mdb_adr_open_rdr(MDB_work_area_tag_type* area, uint32_t offset, mdb_fbuf_type* fbuf, uint8_t* buffer) {
  if (area == nullptr || offset > 0x7FFFFFFFu) return MDB_FAIL;
  // The caller owns the buffer; it must be at least 16 bytes and stay in place while the reader is
  // used.
  return mdb_fbuf_init(fbuf, area->net_file, static_cast<int32_t>(offset), buffer, 16);
}

// Moves the list on by one segment. The values are kept between calls, so a repeat or a one-sided
// change costs no extra bytes.
unsigned mdb_get_nxt_list_item(mdb_list_state_type* list, mdb_fbuf_type* fbuf) {
  // A constant list reports its end on each call while its values stay valid, so callers test end
  // together with repeat before treating the values as gone.
  if (list->repeat == -1) {
    list->end = 1;
    return MDB_OK;
  }
  if (list->repeat > 0) {
    --list->repeat;
    return MDB_OK;
  }
  if (list->left <= 0) {
    list->end = 1;
    list->first = list->second = -1;
    return MDB_OK;
  }
  auto take = [&](void* out, uint16_t n) -> unsigned {
    // Each byte is charged to the list's length, so a cut-off item fails instead of running into
    // the data behind the list.
    if (list->left < n) return MDB_FAIL;
    if (unsigned const s = mdb_fbuf_fetch(fbuf, out, n, nullptr)) return s;
    list->left = static_cast<int16_t>(list->left - n);
    list->ofs += n;
    return MDB_OK;
  };
  auto value = [&](int32_t* v) -> unsigned {
    uint8_t b[4] = {};
    if (list->width > 4) return MDB_FAIL;
    if (unsigned const s = take(b, list->width)) return s;
    *v = static_cast<int32_t>(b[0] | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24);
    return MDB_OK;
  };
  uint8_t b = 0;
  if (unsigned const s = take(&b, 1)) return s;
  // The low five bits are the repeat count less one and the top three the mode: 0x43 covers 4
  // segments and changes only the second side.
  uint32_t repeat = (b & 0x1Fu) + 1;
  uint32_t mode = b >> 5;
  // Mode 7 extends the count by another byte, which also carries the real mode. 0xE1 followed by
  // 0x22 gives 2 + 64 = 66 segments in mode 1, and the largest count is 1024.
  if (mode == 7) {
    uint8_t e = 0;
    if (unsigned const s = take(&e, 1)) return s;
    repeat += (e & 0x1Fu) * 32;
    mode = e >> 5;
  }
  int32_t v = 0;
  switch (mode) {
    case 0:
      if (unsigned const s = value(&v)) return s;
      list->first = list->second = v;
      break;
    case 1:
      // The one-sided modes leave the other side at the value of the item before.
      if (unsigned const s = value(&list->first)) return s;
      break;
    case 2:
      if (unsigned const s = value(&list->second)) return s;
      break;
    case 3:
      if (unsigned const s = value(&list->first)) return s;
      if (unsigned const s = value(&list->second)) return s;
      break;
    case 4:
      list->first = list->second = -1;
      break;
    case 5:
      list->first = -1;
      break;
    case 6:
      list->second = -1;
      break;
    // Mode 7 in the extension byte: both sides keep their values.
    default:
      break;
  }
  // This call already delivers the first of the repeats.
  list->repeat = static_cast<int16_t>(repeat - 1);
  return MDB_OK;
}

// Uses the same count and mode fields as the byte items, but packed as bits and with other mode
// meanings, most of which draw on the default. The width must be set beforehand, as mode 3 reads
// an explicit second value of that size.
unsigned get_defaulted_first_list_item(mdb_list_state_type* list, mdb_fbitbuf_tag_type* bits, int32_t dflt) {
  uint32_t r = 0, mode = 0;
  if (unsigned const s = mdb_fbitbuf_fetch(bits, &r, 5)) return s;
  if (unsigned const s = mdb_fbitbuf_fetch(bits, &mode, 3)) return s;
  uint32_t repeat = r + 1;
  if (mode == 7) {
    if (unsigned const s = mdb_fbitbuf_fetch(bits, &r, 5)) return s;
    if (unsigned const s = mdb_fbitbuf_fetch(bits, &mode, 3)) return s;
    repeat += 32 * r;
  }
  switch (mode) {
    case 0:
      list->first = list->second = dflt;
      break;
    case 1:
      list->first = dflt, list->second = -1;
      break;
    case 2:
      list->first = -1, list->second = dflt;
      break;
    case 3: {
      uint32_t v = 0;
      if (list->width > 4) return MDB_FAIL;
      // At width 0 there are no bits to fetch and the value is 0.
      if (list->width > 0) {
        if (unsigned const s = mdb_fbitbuf_fetch(bits, &v, list->width * 8u)) return s;
      }
      list->first = dflt, list->second = static_cast<int32_t>(v);
      break;
    }
    case 4:
      list->first = list->second = -1;
      break;
    default:
      // Modes 5 and 6, and a second 7 after the extension, are refused.
      return MDB_FAIL;
  }
  // The first advance gives this item's values.
  list->repeat = static_cast<int16_t>(repeat);
  // The list is not at its end even when no bytes remain after this item, since its repeats are
  // still to be delivered.
  list->end = 0;
  return MDB_OK;
}

namespace mdb_address_data {

unsigned Load(mdb_strm_state_type* st, mdb_fbuf_type* fbuf) {
  // The last load may have fewer than 4 bytes but still counts as 32 bits. With 5 bytes left, the
  // second load brings one byte and 24 zero bits of padding.
  uint16_t const n = st->left < 4 ? st->left : 4;
  uint8_t b[4] = {};
  if (n > 0) {
    if (unsigned const s = mdb_fbuf_fetch(fbuf, b, n, nullptr)) return s;
  }
  st->acc = b[0] | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
  st->acc_bits = 32;
  st->left = static_cast<uint16_t>(st->left - n);
  st->ofs += n;
  return MDB_OK;
}

// n bits, least significant first; an exhausted stream gives zero bits. Of a field wider
// than 32 bits (a width the tile's header gives) the bits past the 32nd are read and dropped.
unsigned Bits(mdb_strm_state_type* st, mdb_fbuf_type* fbuf, uint32_t n, uint32_t* v) {
  *v = 0;
  uint32_t got = 0;
  while (got < n) {
    if (st->acc_bits == 0) {
      // Running out within a field is no failure: the missing upper bits stay 0, and callers find
      // the end through Exhausted.
      if (st->left == 0) return MDB_OK;
      if (unsigned const s = Load(st, fbuf)) return s;
    }
    uint32_t const take = n - got < st->acc_bits ? n - got : st->acc_bits;
    // A full 32-bit take is handled apart here and below, because shifting a 32-bit value by 32 is
    // undefined.
    uint32_t const part = take == 32 ? st->acc : st->acc & ((1u << take) - 1);
    if (got < 32) *v |= part << got;
    st->acc = take == 32 ? 0 : st->acc >> take;
    st->acc_bits = static_cast<uint8_t>(st->acc_bits - take);
    got += take;
  }
  return MDB_OK;
}

bool Exhausted(mdb_strm_state_type const* st) { return st->acc_bits == 0 && st->left == 0; }

// Packs a field's width and sign rule into one byte for get_sw_field: 0x40 negates the value, 0x80
// marks two's complement with one more bit for the sign. Mode 2 with width 5 gives 0x86; other
// modes than 1 and 2 are unsigned.
uint8_t Format(uint32_t sign_mode, uint32_t width) {
  if (sign_mode == 2) return static_cast<uint8_t>(((width + 1) & 0x3F) | 0x80);
  if (sign_mode == 1) return static_cast<uint8_t>((width & 0x3F) | 0x40);
  return static_cast<uint8_t>(width & 0x3F);
}

// Clears only what is handed out. The current parities and running numbers stay, so the next range
// continues where the last one ended.
void EmptyRange(mdb_strm_state_type* st) {
  for (int i = 0; i < 2; ++i) {
    st->out_par[i] = 0;
    st->start[i] = st->end[i] = 0;
  }
  st->item_end = 1;
}

unsigned Header(MDB_work_area_tag_type* area, mdb_strm_state_type* st, mdb_fbuf_type* fbuf, bool ext) {
  uint32_t const hn_bits = area->net.rd_ref_width;
  uint32_t h = 0, v = 0;
  // One fixed group of bits holds the default formats for skip and span and the way in which the
  // first number is coded. Extended streams use wider fields without the added minimum widths.
  if (unsigned const s = Bits(st, fbuf, ext ? 20 : 17, &h)) return s;
  int32_t first = 0;
  if (ext) {
    st->skip_fmt = Format(h & 3, (h >> 2) & 0x1F);
    st->span_fmt = Format((h >> 7) & 3, (h >> 9) & 0x1F);
    uint32_t const low = (h >> 15) & 0x1F;
    if (h & (1u << 14)) {
      if (unsigned const s = Bits(st, fbuf, hn_bits > 5 ? hn_bits - 5 : 0, &v)) return s;
      first = static_cast<int32_t>(v * 32 + low);
    } else {
      if (unsigned const s = Bits(st, fbuf, low, &v)) return s;
      first = static_cast<int32_t>(v);
    }
  } else {
    st->skip_fmt = Format(h & 3, ((h >> 2) & 0xF) + 5);
    st->span_fmt = Format((h >> 6) & 3, ((h >> 8) & 0xF) + 2);
    uint32_t const low = (h >> 13) & 0xF;
    // With bit 12 set, the header has the number's low four bits and the rest follows: low 5 and a
    // further 7 give 7 * 16 + 5 = 117. With it clear, low + 5 is the width of the whole number.
    if (h & (1u << 12)) {
      if (unsigned const s = Bits(st, fbuf, hn_bits > 4 ? hn_bits - 4 : 0, &v)) return s;
      first = static_cast<int32_t>(v * 16 + low);
    } else {
      if (unsigned const s = Bits(st, fbuf, low + 5, &v)) return s;
      first = static_cast<int32_t>(v);
    }
  }
  // Both sides start from the same number, and the started mark keeps the header from being read
  // twice.
  st->run[0] = st->run[1] = first;
  st->started = 1;
  return MDB_OK;
}

// Starts a range skip after the side's last end and lets it run for span. From 100, skip 0 and
// span 20 give 100 to 120 with the end exclusive, and the next range counts from 120. The sums are
// unsigned so that they wrap instead of overflowing.
void Advance(mdb_strm_state_type* st, int side, int32_t skip, int32_t span) {
  st->start[side] = static_cast<int32_t>(static_cast<uint32_t>(st->run[side]) + static_cast<uint32_t>(skip));
  st->run[side] = static_cast<int32_t>(static_cast<uint32_t>(st->start[side]) + static_cast<uint32_t>(span));
  st->end[side] = st->run[side];
  st->last_span[side] = span;
}

}  // namespace mdb_address_data

unsigned get_sbits(mdb_strm_state_type* st, mdb_fbuf_type* fbuf, void* destination, uint8_t count) {
  using namespace mdb_address_data;
  auto* out = static_cast<uint8_t*>(destination);
  // At most two bytes are written, the low one first; the destination needs one byte for up to 8
  // bits and two for more.
  if (count > 16) count = 16;
  for (uint32_t i = 0; count > 0; ++i) {
    uint32_t const n = count < 8 ? count : 8;
    uint32_t v = 0;
    if (unsigned const s = Bits(st, fbuf, n, &v)) return s;
    out[i] = static_cast<uint8_t>(v);
    count = static_cast<uint8_t>(count - n);
  }
  return MDB_OK;
}

unsigned get_sw_field(mdb_strm_state_type* st, mdb_fbuf_type* fbuf, int32_t* value, uint8_t format) {
  using namespace mdb_address_data;
  *value = 0;
  uint32_t width = format & 0x3F;
  if (width > 32) width = 32;
  uint32_t v = 0;
  if (unsigned const s = Bits(st, fbuf, width, &v)) return s;
  // Here the bits are a magnitude to negate, so this form cannot give a positive number.
  if (format & 0x40) {
    v = 0u - v;
  } else if ((format & 0x80) && width > 0 && width < 32 && (v >> (width - 1)) & 1) {
    // Extends the sign: format 0x86 with the bits 111101 reads 61 and gives -3. Width 32 needs no
    // extension, and the shift would be undefined.
    v |= ~0u << width;
  }
  *value = static_cast<int32_t>(v);
  return MDB_OK;
}

void make_ends_inclusive(uint8_t parity, int32_t* start, int32_t* end) {
  // Steps wrap as the stream's own arithmetic does.
  auto step = [](int32_t* v, int32_t by) {
    *v = static_cast<int32_t>(static_cast<uint32_t>(*v) + static_cast<uint32_t>(by));
  };
  // The end is exclusive in the direction of travel, so a falling range has its end moved up and a
  // rising one has it moved down.
  if (*end < *start) {
    step(end, 1);
  } else if (*end > *start) {
    step(end, -1);
  }
  if (parity == 0) {
    *start = *end = 0;
    return;
  }
  // Other codes than even and odd keep both ends as they are, without rounding.
  if (parity != 1 && parity != 2) return;
  // A range may run downwards, so the ends are rounded by size and not by role. 100 to 120 becomes
  // 100 to 118 when even and 101 to 119 when odd; 120 down to 100 becomes 120 to 102 when even.
  int32_t* const lo = *start <= *end ? start : end;
  int32_t* const hi = *start <= *end ? end : start;
  bool const odd = parity == 2;
  if (((*lo & 1) != 0) != odd) step(lo, 1);
  if (((*hi & 1) != 0) != odd) step(hi, -1);
}

unsigned mdb_get_nxt_anum_rng(MDB_work_area_tag_type* area, mdb_strm_state_type* st, mdb_fbuf_type* fbuf,
                              uint8_t ext) {
  using namespace mdb_address_data;
  if (area == nullptr || st == nullptr) return MDB_FAIL;
  // An earlier empty-run record is still being paid out, one empty range per call, without reading
  // any bits.
  if (st->pending > 0) {
    --st->pending;
    EmptyRange(st);
    return MDB_OK;
  }
  // The stream's header is read on the first call that finds data, so the caller has nothing to
  // prepare beyond the reader.
  if (!st->started && !Exhausted(st)) {
    if (unsigned const s = Header(area, st, fbuf, ext != 0)) return s;
  }
  // Format records change these copies only, so a special width holds for the next range of this
  // call and the defaults then apply again.
  uint8_t skip_fmt = st->skip_fmt, span_fmt = st->span_fmt;
  // Reads records until one yields a range or an empty run. Parity and format records only change
  // state and go round again.
  for (;;) {
    if (Exhausted(st)) {
      st->eos = 1;
      EmptyRange(st);
      return MDB_OK;
    }
    uint32_t r = 0;
    if (unsigned const s = Bits(st, fbuf, 3, &r)) return s;
    // Bit 0 marks a range. Otherwise bits 1-2 give the kind: 0 or 2 parity, 1 a field format, 3 a
    // run of empty ranges.
    if (r & 1) {
      int32_t skip = 0, span = 0;
      if (st->cur_par[0] == 0 || st->cur_par[1] == 0) {
        // One side without numbers follows the other.
        int const from = st->cur_par[0] == 0 && st->cur_par[1] != 0 ? 1 : 0;
        // The side without numbers takes over the running number and last span of the other, so
        // both are in step when it gets numbers again. If neither side has any, side 0 leads.
        st->run[1 - from] = st->run[from];
        st->last_span[1 - from] = st->last_span[from];
        if ((r & 2) == 0) {
          if (unsigned const s = get_sw_field(st, fbuf, &skip, skip_fmt)) return s;
        }
        if (r & 4) {
          span = st->last_span[0];
        } else if (unsigned const s = get_sw_field(st, fbuf, &span, span_fmt)) {
          return s;
        }
        Advance(st, 0, skip, span);
        Advance(st, 1, skip, span);
      } else {
        // Both sides have numbers. The two record shapes are brought to one set of flags: 8 means
        // that the second span is not coded, 0x10 no skip on the first side, 0x20 the first side's
        // last span again.
        uint32_t flags = r, more = 0;
        bool const synced = (r & 2) != 0;
        if (synced) {
          if (unsigned const s = Bits(st, fbuf, 3, &more)) return s;
          flags |= more << 3;
          // A synced range starts both sides from one number; this bit chooses whose.
          if (flags & 4) {
            st->run[1] = st->run[0];
          } else {
            st->run[0] = st->run[1];
          }
        } else {
          flags = (flags & 3) | ((r >> 2) & 1) << 3;
          if (unsigned const s = Bits(st, fbuf, 2, &more)) return s;
          flags |= more << 4;
        }
        int32_t skip_a = 0, span_a = 0;
        if ((flags & 0x10) == 0) {
          if (unsigned const s = get_sw_field(st, fbuf, &skip_a, skip_fmt)) return s;
        }
        if (flags & 0x20) {
          span_a = st->last_span[0];
        } else if (unsigned const s = get_sw_field(st, fbuf, &span_a, span_fmt)) {
          return s;
        }
        // Only what is still open is coded: one bit for the second side's skip if not synced, one
        // for its span if flag 8 is clear. The next lines put them in fixed places, bit 0 for no
        // separate skip and bit 1 for no coded span.
        uint32_t const n = ((flags & 8) == 0 ? 1u : 0u) + (synced ? 0u : 1u);
        uint32_t g = 0;
        if (unsigned const s = Bits(st, fbuf, n, &g)) return s;
        if (synced) g = g * 2 + 1;
        if (flags & 8) g |= 2;
        int32_t skip_b = 0, span_b = 0;
        if (synced) {
          skip_b = skip_a;
        } else if ((g & 1) == 0) {
          if (unsigned const s = get_sw_field(st, fbuf, &skip_b, skip_fmt)) return s;
        }
        if (g & 2) {
          // With flag 8 and a freshly read first span, the second side shares that span; otherwise
          // it repeats its own last one.
          span_b = (flags & 8) && (flags & 0x20) == 0 ? span_a : st->last_span[1];
        } else if (unsigned const s = get_sw_field(st, fbuf, &span_b, span_fmt)) {
          return s;
        }
        // Called only after all fields are read, since it overwrites the last spans used above.
        Advance(st, 0, skip_a, span_a);
        Advance(st, 1, skip_b, span_b);
      }
      for (int i = 0; i < 2; ++i) {
        st->out_par[i] = st->cur_par[i];
        // Only the handed-out ends are rounded. The running numbers stay exclusive and unrounded,
        // so the following skips count from the right place.
        make_ends_inclusive(st->out_par[i], &st->start[i], &st->end[i]);
      }
      st->item_end = 1;
      if (ext) {
        // Extended streams say after each range whether the item ends; in other streams each range
        // is an item of its own.
        uint32_t e = 0;
        if (unsigned const s = Bits(st, fbuf, 1, &e)) return s;
        st->item_end = static_cast<uint8_t>(e);
      }
      return MDB_OK;
    }
    uint32_t const kind = (r >> 1) & 3;
    // Bit 2 belongs to the first side's parity here, so both kinds are the same record. The zero
    // padding of the last load also reads as such records, with parity 0 on both sides, and is
    // used up in this way until the stream is exhausted.
    if (kind == 0 || kind == 2) {
      uint32_t more = 0;
      if (unsigned const s = Bits(st, fbuf, 3, &more)) return s;
      // Joins the tag and the next bits: r 4 and more 2 give 0x14, which sets both sides to even.
      uint32_t const p = r | more << 3;
      st->cur_par[0] = static_cast<uint8_t>((p >> 2) & 3);
      st->cur_par[1] = static_cast<uint8_t>((p >> 4) & 3);
      if (ext) {
        uint32_t e = 0, v = 0;
        if (unsigned const s = Bits(st, fbuf, 3, &e)) return s;
        if (e & 1) {
          if (unsigned const s = Bits(st, fbuf, 8, &v)) return s;
          st->fmt[0] = static_cast<uint8_t>(v);
        }
        if (e & 2) {
          if (unsigned const s = Bits(st, fbuf, 8, &v)) return s;
          st->fmt[1] = static_cast<uint8_t>(v);
        }
        if (e & 4) {
          // The field has one bit per name of the link, so a wrong name count would shift
          // everything after it.
          if (unsigned const s = Bits(st, fbuf, st->mask_bits, &v)) return s;
          st->mask = static_cast<uint8_t>(v);
        }
      }
      continue;
    }
    if (kind == 1) {
      uint32_t more = 0;
      if (unsigned const s = Bits(st, fbuf, ext ? 8 : 7, &more)) return s;
      uint32_t const w = r | more << 3;
      uint32_t const sign = (w >> 4) & 3;
      // Bit 3 chooses between skip and span. The added minimum widths of 5 and 2 are the same as
      // in the stream's header.
      if ((w & 8) == 0) {
        skip_fmt = Format(sign, ext ? (w >> 6) & 0x1F : ((w >> 6) & 0xF) + 5);
      } else {
        span_fmt = Format(sign, ext ? (w >> 6) & 0x1F : ((w >> 6) & 0xF) + 2);
      }
      continue;
    }
    uint32_t more = 0;
    if (unsigned const s = Bits(st, fbuf, 6, &more)) return s;
    uint32_t e = r | more << 3;
    if (e & 8) {
      if (unsigned const s = Bits(st, fbuf, 5, &more)) return s;
      e |= more << 9;
    }
    // The short form covers 1 to 32 empty ranges, and the five extra bits raise that to 1024. The
    // value 0x26 means 3: one is returned now and two stay pending.
    uint32_t const count = (e >> 4) + 1;
    EmptyRange(st);
    st->pending = static_cast<uint16_t>(count - 1);
    return MDB_OK;
  }
}

// Gives the name mask of the next range, whose low bits stand for the link's names.
unsigned mdb_get_nxt_lbl_mask(mdb_lbl_amask_state_type* st, mdb_fbuf_type* fbuf, uint8_t names) {
  if (st->repeat > 0) {
    --st->repeat;
    return MDB_OK;
  }
  // After the last item all four names apply.
  if (st->left == 0) {
    st->mask = 0xF;
    return MDB_OK;
  }
  uint8_t b = 0;
  if (unsigned const s = mdb_fbuf_fetch(fbuf, &b, 1, nullptr)) return s;
  --st->left;
  ++st->ofs;
  uint32_t const n = b >> 6;
  if (n == 0) {
    // Without new bytes the next mask is taken from the higher bits of the one before: for 2
    // names, 1101 in binary becomes 11. The test avoids an undefined shift by 32 or more.
    st->mask = names >= 32 ? 0 : st->mask >> names;
  } else {
    if (n > st->left) return MDB_FAIL;
    uint8_t m[4] = {};
    if (unsigned const s = mdb_fbuf_fetch(fbuf, m, static_cast<uint16_t>(n), nullptr)) return s;
    st->left -= n;
    st->ofs += n;
    st->mask = m[0] | uint32_t{m[1]} << 8 | uint32_t{m[2]} << 16;
  }
  // The low six bits count further calls that get this mask unchanged, up to 63.
  st->repeat = static_cast<uint8_t>(b & 0x3F);
  return MDB_OK;
}

namespace mdb_address_data {

// Whether a side's city lies in the place (a city number compared, a region or country
// through the city's parents).
unsigned CityIn(MDB_work_area_tag_type* area, int32_t city, mdb_csc_rec_type const* place, bool* in) {
  *in = false;
  // Both values mean no city, which lies in no place, so no record is read.
  if (city == -1 || city == 0) return MDB_OK;
  uint8_t answer = 0;
  if (unsigned const s = mdb_city_has_csc(area, static_cast<uint32_t>(city), place, &answer)) return s;
  *in = answer != 0;
  return MDB_OK;
}

unsigned SidesIn(MDB_work_area_tag_type* area, int32_t a, int32_t b, mdb_csc_rec_type const* place, bool* in) {
  if (unsigned const s = CityIn(area, a, place, in)) return s;
  // The second side needs a lookup only if it has another city and the first did not already
  // match.
  if (*in || b == a) return MDB_OK;
  return CityIn(area, b, place, in);
}

}  // namespace mdb_address_data

unsigned mdb_lnk_has_csc_pcode(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type const* lnk,
                               mdb_csc_rec_type const* place, int32_t zip, uint8_t* answer,
                               mdb_lnk_loc_type const* loc) {
  using namespace mdb_address_data;
  if (area == nullptr || lnk == nullptr || answer == nullptr) return MDB_FAIL;
  *answer = 0;
  // A null place or a zip of -1 drops that condition; with both dropped any link matches. When
  // both are given, they must hold in the same segment.
  if (place == nullptr && zip == -1) {
    *answer = 1;
    return MDB_OK;
  }
  mdb_uadr_hdr_type h;
  if (unsigned const s = mdb_get_adr_hdr(area, lnk, &h, loc, nullptr)) return s;
  // All lists advance side by side, segment by segment, so each needs a reader and buffer of its
  // own.
  struct Reader_t {
    mdb_list_state_type* list;
    uint8_t flag;
    mdb_fbuf_type fb;
    uint8_t buf[16];
  };
  std::vector<Reader_t> cities;
  Reader_t codes{&h.zip, 0, {}, {}};
  auto open = [&](Reader_t* r) { return mdb_adr_open_rdr(area, r->list->ofs, &r->fb, r->buf); };
  if (place != nullptr) {
    cities.push_back({&h.city, 0, {}, {}});
    for (uint32_t i = 0; i < h.xcity_cnt && i < 7; ++i) cities.push_back({&h.xcity[i].list, h.xcity[i].flag, {}, {}});
    // Opened only after the vector is complete: growing it could move the elements, and each
    // reader is given the address of the buffer in its own element.
    for (Reader_t& r : cities) {
      if (unsigned const s = open(&r)) return s;
    }
  }
  if (zip != -1) {
    if (unsigned const s = open(&codes)) return s;
  }
  // 1024 is the largest segment count of a plain header, and it bounds the loop for other lists
  // too.
  for (uint32_t seg = 0; seg < 1024; ++seg) {
    bool matched = place == nullptr;
    bool ended = true;
    for (Reader_t& r : cities) {
      // Each list is advanced even when an earlier one has matched, so that they all stay at the
      // same segment.
      if (unsigned const s = mdb_get_nxt_list_item(r.list, &r.fb)) return s;
      ended = ended && r.list->end;
      // A list past its end has no value left to test, except a constant one, which reports its
      // end from the start.
      if (matched || (r.list->end && r.list->repeat != -1)) continue;
      int32_t a = r.list->first, b = r.list->second;
      if (r.flag) {
        // Drops the two extra low bits of such a value: 23 stands for city 5.
        a = a == -1 ? -1 : static_cast<int32_t>(static_cast<uint32_t>(a) >> 2);
        b = b == -1 ? -1 : static_cast<int32_t>(static_cast<uint32_t>(b) >> 2);
      }
      bool in = false;
      if (unsigned const s = SidesIn(area, a, b, place, &in)) return s;
      matched = in;
    }
    if (zip != -1) {
      if (unsigned const s = mdb_get_nxt_list_item(codes.list, &codes.fb)) return s;
      ended = ended && codes.list->end;
      // The code counts when it is on either side of the segment, under the same end rule as the
      // cities.
      bool const has = !(codes.list->end && codes.list->repeat != -1) &&
                       (codes.list->first == zip || codes.list->second == zip);
      matched = matched && has;
    }
    if (matched) {
      *answer = 1;
      return MDB_OK;
    }
    // Tested after the match, since constant lists report their end together with a valid value. A
    // link with only constant lists is thus done after one pass.
    if (ended) return MDB_OK;
  }
  return MDB_OK;
}

namespace mdb_address_data {

// One probe of the street-sorted list: the entry's label and the body of its text; false
// (the status cell set) when a read fails.
bool Probe(mdb_street_srch_ctx_type* ctx, int32_t index, uint32_t* label, char* text) {
  // Noted before the reads, so the index of a failing entry is known too.
  ctx->last = static_cast<uint32_t>(index);
  unsigned s = EntryLabel(ctx->area, index, label);
  if (s == MDB_OK) s = LabelText(ctx->area, *label, kBodyText, text);
  if (ctx->status != nullptr) *ctx->status = s;
  return s == MDB_OK;
}

// Compares over the longer of the two lengths in characters.
int CompareWhole(MDB_work_area_tag_type* area, char const* key, char const* text) {
  // Using the longer length makes a mere prefix unequal: MAIN does not match MAIN HILL.
  uint32_t const a = Chars(area, key), b = Chars(area, text);
  return mdb_chr_strncmp_lvls(&area->srt, key, text, a > b ? a : b, 0);
}

}  // namespace mdb_address_data

mdb_bscf_rslt_type mdb_street_body_bscf(void* context, int32_t index) {
  using namespace mdb_address_data;
  auto* ctx = static_cast<mdb_street_srch_ctx_type*>(context);
  char text[kTextSize];
  uint32_t label = kNone;
  if (!Probe(ctx, index, &label, text)) return MDB_BSCF_FAIL;
  // Compares only over the key's length, so each street body that begins with the key matches;
  // ctx->len must be set by the caller.
  return Verdict(mdb_chr_strncmp_lvls(&ctx->area->srt, ctx->key, text, ctx->len, 0));
}

mdb_bscf_rslt_type mdb_street_lbl_bscf(void* context, int32_t index) {
  using namespace mdb_address_data;
  auto* ctx = static_cast<mdb_street_srch_ctx_type*>(context);
  char text[kTextSize];
  uint32_t label = kNone;
  if (!Probe(ctx, index, &label, text)) return MDB_BSCF_FAIL;
  // Bodies are compared first and full names only break ties, so the list must be sorted in that
  // order. Without a full name, equal bodies are a match.
  int const c = CompareWhole(ctx->area, ctx->key, text);
  if (c != 0 || ctx->full == nullptr) return Verdict(c);
  // Reuses the text buffer, which is possible because the body has already been compared.
  unsigned const s = LabelText(ctx->area, label, kFullText, text);
  if (ctx->status != nullptr) *ctx->status = s;
  if (s != MDB_OK) return MDB_BSCF_FAIL;
  return Verdict(CompareWhole(ctx->area, ctx->full, text));
}
