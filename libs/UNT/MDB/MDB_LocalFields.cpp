/*
 * Decodes the optional extra fields that map objects keep in the region file, each found by a file
 * position, with all ones for an absent field. A reader checks its arguments, clears its result,
 * deals with an absent field and then takes the bytes in stored order through a cursor. Fields
 * with a length prefix bound the cursor by it, while those without one first check the size code
 * in the extension table for points, lines or areas. The alternate-name lookups share one walk
 * that hands each entry and its number to a test until one accepts.
 */
#include "MDB_LocalFields.h"

#include "MDB_FieldCursor.h"
#include "MDB_Fields.h"
#include "MDB_Collation.h"
#include "MDB_FileBuffers.h"
#include "MDB_Labels.h"

namespace mdb_local_fields {

constexpr uint32_t kNone = 0xFFFFFFFFu;

// A cursor on the data of the variable-size field at position, bounded by its length: 1
// for a length of 0.
unsigned Field(MDB_work_area_tag_type* area, uint32_t position, mdb_fcursor_type* cur) {
  cur->file = area->rgn_file;
  cur->pos = position;
  uint32_t length = 0;
  if (unsigned const s = mdb_fcursor_var(cur, &length)) return s;
  if (length == 0) return MDB_FAIL;
  // Reading the length has moved pos to the data, so end lies just past the field: data at 0x101
  // with length 5 end at 0x106. The sum is made in 64 bits and capped, so a huge length cannot
  // wrap to a small end.
  cur->end = uint64_t{cur->pos} + length > kNone ? kNone : cur->pos + length;
  return MDB_OK;
}

// The common start of a variable-size field's reader: clears the result and opens the
// field. False when the reader is done, with its status in *status (0 for an absent field).
template <typename T>
bool Open(MDB_work_area_tag_type* area, uint32_t position, T* out, mdb_fcursor_type* cur, unsigned* status) {
  *status = MDB_FAIL;
  if (area == nullptr || out == nullptr) return false;
  *out = T{};
  *status = MDB_OK;
  // An absent field ends here with a cleared result and status 0, so callers just return the
  // status.
  if (position == kNone) return false;
  *status = Field(area, position, cur);
  return *status == MDB_OK;
}

// A cursor for data without a length prefix, so no end is set from the file. Callers that need a
// certain width check the table's size code first.
mdb_fcursor_type Fixed(MDB_work_area_tag_type* area, uint32_t position) {
  mdb_fcursor_type cur;
  cur.file = area->rgn_file;
  cur.pos = position;
  return cur;
}

// The size code number index of a field table (local size codes in its words 5 and 6).
uint32_t SizeCode(uint32_t const* table, unsigned index) { return (table[5 + index / 16] >> (2 * (index % 16))) & 3; }

// Both ends are included: Bits(2, 4) is 0x1C. It gives 0 when from is above to, and the stop at 32
// keeps the shift valid for a large to.
uint32_t Bits(unsigned from, unsigned to) {
  uint32_t mask = 0;
  for (unsigned b = from; b <= to && b < 32; ++b) mask |= 1u << b;
  return mask;
}

}  // namespace mdb_local_fields

unsigned MDB_get_lcl_clear_info(MDB_work_area_tag_type* area, uint32_t position, MDB_lcl_clear_info_tag_type* info) {
  using namespace mdb_local_fields;
  mdb_fcursor_type cur;
  unsigned status = MDB_OK;
  if (!Open(area, position, info, &cur, &status)) return status;
  if (unsigned const s = mdb_fcursor_num(&cur, &info->clear_flags, 4)) return s;
  uint32_t* values[4] = {&info->clear_val1, &info->clear_val2, &info->clear_val3, &info->clear_val4};
  for (unsigned i = 0; i < 4; ++i) {
    // Four 2-bit byte counts sit at bits 1, 4, 7 and 10 of the flags, and the values follow in
    // that order. Flags 0x22 give one byte for the first value, two for the second and none for
    // the rest. A count of 0 takes no bytes and leaves the value 0.
    uint32_t const size = (info->clear_flags >> (1 + 3 * i)) & 3;
    if (size == 0) continue;
    if (unsigned const s = mdb_fcursor_num(&cur, values[i], size)) return s;
  }
  return MDB_OK;
}

unsigned MDB_get_lcl_color_style(MDB_work_area_tag_type* area, uint32_t position, uint8_t* style, uint8_t* colour) {
  using namespace mdb_local_fields;
  if (area == nullptr || style == nullptr || colour == nullptr) return MDB_FAIL;
  *style = *colour = 0;
  // Tested before the position, so a map with another size code fails even for an absent field.
  // Index 0 is the lowest two bits of table word 5.
  if (SizeCode(area->ext_line_blk, 0) != 1) return MDB_FAIL;
  if (position == kNone) return MDB_OK;
  mdb_fcursor_type cur = Fixed(area, position);
  uint16_t v = 0;
  // The low 6 bits are the colour and the next 4 the style: 0x00C7 gives colour 7 and style 3.
  if (unsigned const s = mdb_fcursor_u16(&cur, &v)) return s;
  *colour = v & 0x3F;
  *style = (v >> 6) & 0x0F;
  return MDB_OK;
}

unsigned MDB_get_lcl_fill_style(MDB_work_area_tag_type* area, uint32_t position, uint8_t* high, uint8_t* low,
                                uint8_t* middle) {
  using namespace mdb_local_fields;
  if (area == nullptr || high == nullptr || low == nullptr || middle == nullptr) return MDB_FAIL;
  *high = *low = *middle = 0;
  if (SizeCode(area->ext_area_blk, 0) == 0) return MDB_FAIL;
  if (position == kNone) return MDB_OK;
  mdb_fcursor_type cur = Fixed(area, position);
  uint16_t v = 0;
  // Three parts share the 16 bits: 0x0C45 splits into high 3 (bits 10 to 15), middle 1 (bits 6 to
  // 9) and low 5 (bits 0 to 5).
  if (unsigned const s = mdb_fcursor_u16(&cur, &v)) return s;
  *high = (v >> 10) & 0x3F;
  *low = v & 0x3F;
  *middle = (v >> 6) & 0x0F;
  return MDB_OK;
}

unsigned MDB_get_lcl_txtfnt(MDB_work_area_tag_type* area, uint32_t position, MDB_lcl_txtfnt_type* font) {
  using namespace mdb_local_fields;
  mdb_fcursor_type cur;
  unsigned status = MDB_OK;
  if (!Open(area, position, font, &cur, &status)) return status;
  uint8_t f = 0, b = 0;
  // The first byte tells which optional bytes follow the second. Bit 2 announces a value byte and
  // bit 5 an extra byte, which must be read in that order.
  if (unsigned const s = mdb_fcursor_u8(&cur, &f)) return s;
  if (unsigned const s = mdb_fcursor_u8(&cur, &b)) return s;
  // The second byte is stored either way, but its low half counts only when bit 1 of the first is
  // set; otherwise 8 stands in.
  font->font_lo = (f & 2) ? (b & 0x0F) : 8;
  font->font_mid = (b >> 4) & 3;
  font->font_hi = (b >> 6) & 3;
  if (f & 4) {
    uint8_t v = 0;
    if (unsigned const s = mdb_fcursor_u8(&cur, &v)) return s;
    // Bit 3 supplies a ninth bit: a value byte of 12 becomes 268. Without bit 2 it has no effect.
    font->font_val = static_cast<uint16_t>(v + ((f & 8) ? 256 : 0));
  }
  if (f & 0x20) {
    if (unsigned const s = mdb_fcursor_u8(&cur, &font->extra)) return s;
  }
  font->flag_a = f & 1;
  font->flag_b = (f >> 4) & 1;
  // Records what the field really held: bit 0 for the low font part, bit 1 for the extra byte. A
  // first byte of 0x22 gives 3.
  font->given = static_cast<uint8_t>(((f >> 1) & 1) | ((f >> 5) & 1) << 1);
  return MDB_OK;
}

unsigned MDB_get_lcl_airptdat(MDB_work_area_tag_type* area, uint32_t position, MDB_lcl_airptdat_type* data) {
  using namespace mdb_local_fields;
  mdb_fcursor_type cur;
  unsigned status = MDB_OK;
  if (!Open(area, position, data, &cur, &status)) return status;
  uint8_t b = 0;
  if (unsigned const s = mdb_fcursor_u8(&cur, &b)) return s;
  data->ap_flags = b;
  // Bit 1 of the first byte announces a second flag byte, which lands in bits 8 to 15.
  if (b & 2) {
    uint8_t second = 0;
    if (unsigned const s = mdb_fcursor_u8(&cur, &second)) return s;
    data->ap_flags |= uint32_t{second} << 8;
  }
  // Bits 4 to 6 hold the value's byte count less one, capped at the 4 bytes that ap_value can
  // take: flags 0x20 read 3 bytes, 0x70 would ask for 8 and read 4.
  return mdb_fcursor_num(&cur, &data->ap_value, ((data->ap_flags >> 4) & 7) + 1 > 4 ? 4 : ((data->ap_flags >> 4) & 7) + 1);
}

unsigned MDB_get_lcl_group_info(MDB_work_area_tag_type* area, uint32_t position, MDB_lcl_group_info_type* info) {
  using namespace mdb_local_fields;
  mdb_fcursor_type cur;
  unsigned status = MDB_OK;
  if (!Open(area, position, info, &cur, &status)) return status;
  // The whole field is one number, so the field's length is its width. It is at least 1, since
  // Open refuses an empty field, and of a longer field only the first 4 bytes are read.
  uint32_t const n = cur.end - cur.pos;
  return mdb_fcursor_num(&cur, &info->group_id, n < 4 ? n : 4);
}

unsigned MDB_get_lcl_group_id(MDB_work_area_tag_type* area, uint32_t position, uint32_t* id) {
  if (id == nullptr) return MDB_FAIL;
  MDB_lcl_group_info_type info;
  // The id is written whatever the status, so callers must test the status before using it.
  unsigned const s = MDB_get_lcl_group_info(area, position, &info);
  *id = info.group_id;
  return s;
}

unsigned MDB_get_lcl_landmark_info(MDB_work_area_tag_type* area, uint32_t position, MDB_lcl_landmark_info_type* info) {
  using namespace mdb_local_fields;
  if (area == nullptr || info == nullptr) return MDB_FAIL;
  *info = MDB_lcl_landmark_info_type{};
  // Unlike the neighbouring readers, an absent field is answered with MDB_NONE here, not with 0.
  if (position == kNone) return MDB_NONE;
  mdb_fbitbuf_tag_type fb;
  if (unsigned const s = mdb_fbitbuf_init(area->rgn_file, position, 0, &fb)) return s;
  uint32_t number = 0, v = 0;
  if (unsigned const s = mdb_fbitbuf_get_var_sz(&fb, &number)) return s;
  // The stored size serves only as a check that the field is not empty; the width of the number
  // comes from the region header.
  if (number == 0) return MDB_FAIL;
  // The extended header's count byte, its low 5 bits plus 1, as the open kept it.
  if (unsigned const s = mdb_fbitbuf_fetch(&fb, &v, area->rgn_ext.cnt44 ? area->rgn_ext.cnt44 : 1u)) return s;
  // The field stores the number relative to a base in the header: with base 100, a stored 7 means
  // landmark 107.
  info->landmark = v + area->rgn_ext.v48;
  return MDB_OK;
}

unsigned MDB_get_lcl_pnt_symbol(MDB_work_area_tag_type* area, uint32_t position, uint32_t* symbol) {
  using namespace mdb_local_fields;
  if (area == nullptr || symbol == nullptr) return MDB_FAIL;
  *symbol = 0;
  uint32_t const code = SizeCode(area->ext_point_blk, 3);
  // Code 0 means a one-byte symbol and code 1 a two-byte one; the other two codes are refused,
  // before the position is looked at.
  if (code >= 2) return MDB_FAIL;
  if (position == kNone) return MDB_OK;
  mdb_fcursor_type cur = Fixed(area, position);
  return mdb_fcursor_num(&cur, symbol, code + 1);
}

unsigned MDB_get_lcl_line_genlvl(MDB_work_area_tag_type* area, uint32_t position, MDB_lcl_genlvl_type* level) {
  using namespace mdb_local_fields;
  if (area == nullptr || level == nullptr) return MDB_FAIL;
  *level = MDB_lcl_genlvl_type{};
  if (SizeCode(area->ext_line_blk, 9) >= 2) return MDB_FAIL;
  if (position == kNone) return MDB_OK;
  mdb_fcursor_type cur = Fixed(area, position);
  uint8_t b = 0;
  if (unsigned const s = mdb_fcursor_u8(&cur, &b)) return s;
  // Two levels share the byte: 0x53 gives a low level of 3 and a high level of 5.
  level->lvl_lo = b & 0x0F;
  level->lvl_hi = b >> 4;
  return MDB_OK;
}

unsigned MDB_get_lcl_resodisp(MDB_work_area_tag_type* area, uint32_t position, MDB_lcl_resodisp_type* mask) {
  using namespace mdb_local_fields;
  mdb_fcursor_type cur;
  unsigned status = MDB_OK;
  if (!Open(area, position, mask, &cur, &status)) return status;
  uint8_t b = 0;
  if (unsigned const s = mdb_fcursor_u8(&cur, &b)) return s;
  // With bit 7 clear, the byte is the whole rule: bits 5 and 6 choose the form and the low 5 bits
  // are n. For n = 5 the four forms give all bits but 5, bit 5 alone, bits 0 to 3, and bits 5 to
  // 31.
  if ((b & 0x80) == 0) {
    unsigned const n = b & 0x1F;
    switch ((b >> 5) & 3) {
      case 0: mask->reso_mask = ~(1u << n); break;
      case 1: mask->reso_mask = 1u << n; break;
      // For n below 2 the unsigned n - 2 would wrap and set every bit, so the mask is 0 there.
      case 2: mask->reso_mask = n >= 2 ? Bits(0, n - 2) : 0; break;
      default: mask->reso_mask = Bits(n, 31); break;
    }
    return MDB_OK;
  }
  // With bit 7 set, the low 5 bits count the command bytes that follow, which build the mask step
  // by step. A list needs at least two.
  unsigned const count = b & 0x1F;
  if (count < 2) return MDB_FAIL;
  uint32_t m = 0;
  // The number of the command before, whatever its kind, is where a range begins; for the first
  // command that is 0.
  unsigned previous = 0;
  bool open = false;
  unsigned range_lo = 0, range_hi = 0;
  for (unsigned i = 0; i < count; ++i) {
    uint8_t command = 0;
    if (unsigned const s = mdb_fcursor_u8(&cur, &command)) return s;
    unsigned const n = command & 0x1F;
    switch ((command >> 5) & 3) {
      case 0:
        // Taking a bit out of an empty mask would do nothing, so an exclusion met then starts from
        // all bits: excluding 3 first gives 0xFFFFFFF7.
        if (m == 0) m = 0xFFFFFFFFu;
        m &= ~(1u << n);
        break;
      case 1: m |= 1u << n; break;
      case 2:
        // Commands of this kind work in pairs. After 0x24 (bit 4), 0x48 opens a range from 4 to 8
        // and the mask is 0x1F0. A following 0x54 closes it with n = 20: bits 4 to 8 go off again
        // and bits 20 to 31 come on, giving 0xFFF00000.
        if (!open) {
          range_lo = previous < n ? previous : n;
          range_hi = previous < n ? n : previous;
          m |= Bits(range_lo, range_hi);
        } else {
          // Closing: bits n to 31 on, what the first range set below n off.
          if (n > range_lo) m &= ~Bits(range_lo, (n - 1 < range_hi ? n - 1 : range_hi));
          m |= Bits(n, 31);
        }
        open = !open;
        break;
      default:
        // As the last command it turns on n and all above. Earlier it only sets where the next
        // range begins: 0x62 then 0x45 gives bits 2 to 5, 0x3C.
        if (i + 1 == count) m |= Bits(n, 31);
        break;
    }
    previous = n;
  }
  mask->reso_mask = m;
  return MDB_OK;
}

unsigned MDB_get_lcl_labelvertex_cnt(MDB_work_area_tag_type* area, uint32_t position, uint32_t* count) {
  using namespace mdb_local_fields;
  if (area == nullptr || count == nullptr) return MDB_FAIL;
  *count = 0;
  if (position == kNone) return MDB_OK;
  mdb_fcursor_type cur;
  if (unsigned const s = Field(area, position, &cur)) return s;
  // The count is the first byte of the field's data, so it is at most 255.
  return mdb_fcursor_num(&cur, count, 1);
}

unsigned MDB_get_lcl_labelvertex_recs(MDB_work_area_tag_type* area, uint32_t position, MDB_lcl_labelvertex_type* records,
                                      uint32_t n, uint32_t* count) {
  using namespace mdb_local_fields;
  if (area == nullptr || count == nullptr || (records == nullptr && n > 0)) return MDB_FAIL;
  *count = 0;
  if (position == kNone) return MDB_OK;
  mdb_fcursor_type cur;
  if (unsigned const s = Field(area, position, &cur)) return s;
  uint32_t stored = 0;
  if (unsigned const s = mdb_fcursor_num(&cur, &stored, 1)) return s;
  // Stops at the smaller of the stored count and the caller's room. *count grows only after a
  // record is read whole, so after a read error it still tells how many are valid.
  for (uint32_t i = 0; i < stored && i < n; ++i) {
    MDB_lcl_labelvertex_type r;
    if (unsigned const s = mdb_fcursor_u16(&cur, &r.lv_index)) return s;
    if (unsigned const s = mdb_fcursor_u8(&cur, &r.lv_value)) return s;
    records[(*count)++] = r;
  }
  return MDB_OK;
}

namespace mdb_local_fields {

// Calls visit(entry, number) for each alternate name until it returns true: 0, or a read status.
template <typename Visit_t>
unsigned EachAlias(MDB_work_area_tag_type* area, uint32_t position, uint32_t label, Visit_t visit) {
  mdb_lcl_alias_info_type info;
  if (unsigned const s = mdb_get_lcl_alias_info(area, position, label, &info)) return s;
  mdb_lcl_alias_type entry;
  uint32_t count = 0;
  for (uint32_t number = 0;; ++number) {
    // Entries are fetched one at a time, with info keeping the place between calls.
    unsigned const s = mdb_get_lcl_aliases(area, &info, &entry, 1, &count);
    // The end of the names gives 0, just as an accepted entry does, so a caller that must tell
    // them apart sets its own default first.
    if (s == MDB_NONE) return MDB_OK;
    if (s != MDB_OK) return s;
    if (visit(entry, number)) return MDB_OK;
  }
}

}  // namespace mdb_local_fields

unsigned mdb_get_alias_lang_idx(MDB_work_area_tag_type* area, uint32_t position, uint32_t label, uint32_t* label_out,
                                uint32_t* index_out) {
  using namespace mdb_local_fields;
  if (area == nullptr) return MDB_FAIL;
  // Set before the walk, so that without a name in the current language the caller gets the given
  // label back with index 0.
  if (label_out) *label_out = label;
  if (index_out) *index_out = 0;
  uint8_t const language = MDB_get_language();
  return EachAlias(area, position, label, [&](mdb_lcl_alias_type const& e, uint32_t number) {
    // Entries in the right language are still passed over when their kind is above 1.
    if (e.al_lang != language || e.al_kind > 1) return false;
    if (label_out) *label_out = e.al_lbl;
    if (index_out) *index_out = number;
    return true;
  });
}

unsigned MDB_get_alias_id(MDB_work_area_tag_type* area, uint32_t position, uint32_t label, uint32_t* label_out,
                          uint32_t n) {
  using namespace mdb_local_fields;
  if (area == nullptr || label_out == nullptr) return MDB_FAIL;
  *label_out = kNone;
  return EachAlias(area, position, label, [&](mdb_lcl_alias_type const& e, uint32_t number) {
    // Numbers count from 0. When there are n names or fewer, the label stays all ones and the
    // status is still 0.
    if (number != n) return false;
    *label_out = e.al_lbl;
    return true;
  });
}

unsigned mdb_get_lcl_type_info(MDB_work_area_tag_type* area, uint32_t position, uint32_t* start, uint32_t* end) {
  using namespace mdb_local_fields;
  if (area == nullptr || start == nullptr || end == nullptr) return MDB_FAIL;
  *start = kNone;
  *end = 0;
  if (position == kNone) return MDB_OK;
  mdb_fcursor_type cur = Fixed(area, position);
  uint32_t length = 0;
  if (unsigned const s = mdb_fcursor_var(&cur, &length)) return s;
  // Refused before the outputs are set, so they keep the empty range, start all ones and end 0.
  // The end is exclusive, and a length of 0 gives start equal to end.
  if (uint64_t{cur.pos} + length > kNone) return MDB_FAIL;
  *start = cur.pos;
  *end = cur.pos + length;
  return MDB_OK;
}

uint32_t mdb_get_alias_idx(MDB_work_area_tag_type* area, uint32_t position, uint32_t label, uint32_t wanted) {
  using namespace mdb_local_fields;
  if (area == nullptr) return 0;
  uint32_t found = kNone;
  // The first pass compares label ids, which needs no text. The walk's status is not used: an
  // error counts as not found.
  EachAlias(area, position, label, [&](mdb_lcl_alias_type const& e, uint32_t number) {
    if (e.al_lbl != wanted) return false;
    found = number;
    return true;
  });
  // Two labels can carry the same text under different ids, so a second pass compares the texts
  // themselves.
  if (found != kNone) return found;
  // Texts in the map's code page, compared by the map's collation.
  constexpr uint32_t kText = 151;
  char want[kText] = {};
  uint32_t reference = wanted;
  if (MDB_get_lbl_id_ex(area, &reference, 5, want, kText, MDB_LBL_MAP_CODE_PAGE, nullptr) != MDB_OK) return 0;
  EachAlias(area, position, label, [&](mdb_lcl_alias_type const& e, uint32_t number) {
    char text[kText] = {};
    uint32_t ref = e.al_lbl;
    // An entry whose text cannot be fetched is skipped and the search goes on.
    if (MDB_get_lbl_id_ex(area, &ref, 5, text, kText, MDB_LBL_MAP_CODE_PAGE, nullptr) != MDB_OK) return false;
    if (mdb_chr_strncmp_lvls(&area->srt, text, want, 0xFFFFFFFFu, 255) != 0) return false;
    found = number;
    return true;
  });
  // 0 stands both for no match and for a match with the first name.
  return found == kNone ? 0 : found;
}

unsigned mdb_get_lcl_ha_types(MDB_work_area_tag_type* area, uint32_t start, uint32_t end, mdb_lcl_alias_type* entries,
                              uint32_t n) {
  using namespace mdb_local_fields;
  if (area == nullptr || (entries == nullptr && n > 0)) return MDB_FAIL;
  // The default comes from the low byte of the point table's word 2. A non-empty range, as
  // mdb_get_lcl_type_info gives it, replaces it with its first byte.
  uint8_t flag = static_cast<uint8_t>(area->ext_point_blk[2] & 0xFF);
  if (start != kNone && start < end) {
    mdb_fcursor_type cur = Fixed(area, start);
    if (unsigned const s = mdb_fcursor_u8(&cur, &flag)) return s;
  }
  for (uint32_t i = 0; i < n; ++i) {
    // 0xFF marks an entry without a flag of its own; the others keep theirs. After a failed read
    // above, no entry has been changed.
    if (entries[i].al_flag == 0xFF) entries[i].al_flag = flag;
  }
  return MDB_OK;
}
