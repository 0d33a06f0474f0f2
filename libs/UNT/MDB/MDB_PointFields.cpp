#include "MDB_PointFields.h"

#include "MDB_FieldCursor.h"
#include "MDB_FileBuffers.h"

namespace mdb_point_fields {

constexpr uint32_t kNone = 0xFFFFFFFFu;

// A bit reader at a byte position and bit offset, with the absolute bit position it stands at.
struct Bits_t {
  mdb_fbitbuf_tag_type fb;
  uint64_t at = 0;  // bits from the file's start

  unsigned Start(mdb_file_type file, uint32_t position, uint8_t bit) {
    at = uint64_t{position} * 8 + bit;
    return mdb_fbitbuf_init(file, position, bit, &fb);
  }
  unsigned Get(uint32_t* value, uint32_t n) {
    *value = 0;
    if (n == 0) return MDB_OK;
    if (unsigned const s = mdb_fbitbuf_fetch(&fb, value, n)) return s;
    at += n;
    return MDB_OK;
  }
  unsigned Skip(uint32_t n) {
    uint32_t ignored = 0;
    while (n > 0) {
      uint32_t const step = n > 32 ? 32 : n;
      if (unsigned const s = Get(&ignored, step)) return s;
      n -= step;
    }
    return MDB_OK;
  }
};

}  // namespace mdb_point_fields

unsigned MDB_get_lcl_pnt_yellow_pages_init(MDB_work_area_tag_type* area, uint32_t position,
                                           MDB_lcl_yellow_pages_wa_type* wa) {
  using namespace mdb_point_fields;
  if (area == nullptr || wa == nullptr) return MDB_FAIL;
  *wa = MDB_lcl_yellow_pages_wa_type{};
  uint32_t const widths = area->rgn_ext.v36;
  wa->yp_text_bits = static_cast<uint8_t>((widths & 0x1F) + 1);
  wa->yp_kind_bits = static_cast<uint8_t>(((widths >> 5) & 0x1F) + 1);
  wa->yp_id_bits = static_cast<uint8_t>(((widths >> 10) & 0x1F) + 1);
  if (position == kNone) return MDB_FAIL;
  mdb_fcursor_type cur;
  cur.file = area->rgn_file;
  cur.pos = position;
  uint32_t length = 0;
  if (unsigned const s = mdb_fcursor_var(&cur, &length)) return s;
  if (length == 0) return MDB_FAIL;
  Bits_t bits;
  if (unsigned const s = bits.Start(area->rgn_file, cur.pos, 0)) return s;
  if (unsigned const s = bits.Skip(wa->yp_id_bits + 1u)) return s;
  if (unsigned const s = bits.Get(&wa->yp_desc_cnt, 8)) return s;
  wa->yp_pos = cur.pos;
  wa->yp_list_pos = static_cast<uint32_t>(bits.at / 8);
  wa->yp_list_bit = static_cast<uint8_t>(bits.at % 8);
  return MDB_OK;
}

unsigned MDB_get_lcl_pnt_yellow_pages_info(MDB_work_area_tag_type* area, MDB_lcl_yellow_pages_wa_type const* wa,
                                           MDB_lcl_yellow_pages_info_type* info) {
  using namespace mdb_point_fields;
  if (area == nullptr || wa == nullptr || info == nullptr) return MDB_FAIL;
  *info = MDB_lcl_yellow_pages_info_type{};
  if (wa->yp_pos == kNone) return MDB_FAIL;
  Bits_t bits;
  uint32_t id = 0, flag = 0;
  if (unsigned const s = bits.Start(area->rgn_file, wa->yp_pos, 0)) return s;
  if (unsigned const s = bits.Get(&id, wa->yp_id_bits)) return s;
  if (unsigned const s = bits.Get(&flag, 1)) return s;
  info->yp_id = id + area->rgn_ext.v40;
  info->yp_flag = static_cast<uint8_t>(flag);
  return MDB_OK;
}

unsigned mdb_get_lcl_pnt_yellow_pages_desc_text_list(MDB_work_area_tag_type* area, MDB_lcl_yellow_pages_wa_type const* wa,
                                                     MDB_lcl_yellow_text_type* texts, uint32_t n, uint32_t* count) {
  using namespace mdb_point_fields;
  if (area == nullptr || wa == nullptr || count == nullptr || (texts == nullptr && n > 0)) return MDB_FAIL;
  *count = 0;
  if (wa->yp_pos == kNone) return MDB_FAIL;
  if (wa->yp_desc_cnt == 0 || n == 0) return MDB_OK;
  Bits_t bits;
  if (unsigned const s = bits.Start(area->rgn_file, wa->yp_list_pos, wa->yp_list_bit)) return s;
  for (uint32_t i = 0; i < wa->yp_desc_cnt && i < n; ++i) {
    MDB_lcl_yellow_text_type t;
    if (unsigned const s = bits.Get(&t.yt_lbl, wa->yp_text_bits)) return s;
    if (unsigned const s = bits.Get(&t.yt_kind, wa->yp_kind_bits)) return s;
    texts[(*count)++] = t;
  }
  return MDB_OK;
}

uint32_t mdb_get_lcl_pnt_yellow_pages_desc_text_count(MDB_lcl_yellow_pages_wa_type const* wa) {
  return wa == nullptr ? 0 : wa->yp_desc_cnt;
}

unsigned MDB_get_lcl_pnt_yellow_text_info(MDB_work_area_tag_type* area, MDB_lcl_yellow_pages_wa_type const* wa,
                                          uint32_t kind, MDB_lcl_yellow_text_type* text) {
  using namespace mdb_point_fields;
  if (area == nullptr || wa == nullptr || text == nullptr) return MDB_FAIL;
  *text = MDB_lcl_yellow_text_type{};
  if (wa->yp_pos == kNone) return MDB_FAIL;
  if (wa->yp_desc_cnt == 0) return MDB_NONE;
  Bits_t bits;
  if (unsigned const s = bits.Start(area->rgn_file, wa->yp_list_pos, wa->yp_list_bit)) return s;
  for (uint32_t i = 0; i < wa->yp_desc_cnt; ++i) {
    MDB_lcl_yellow_text_type t;
    if (unsigned const s = bits.Get(&t.yt_lbl, wa->yp_text_bits)) return s;
    if (unsigned const s = bits.Get(&t.yt_kind, wa->yp_kind_bits)) return s;
    if (i == 0) *text = t;
    if (t.yt_kind == kind) {
      *text = t;
      break;
    }
  }
  return MDB_OK;
}

void MDB_get_lcl_pnt_poi_to_poi_init_wa(MDB_lcl_poi_to_poi_wa_type* wa) {
  if (wa) *wa = MDB_lcl_poi_to_poi_wa_type{};
}

void MDB_lcl_poi_to_poi_rel_type_init(MDB_lcl_poi_to_poi_rel_type* relation) {
  if (relation) *relation = MDB_lcl_poi_to_poi_rel_type{};
}

unsigned MDB_get_lcl_pnt_poi_to_poi_open_wa(MDB_work_area_tag_type* area, uint32_t offset, MDB_lcl_poi_to_poi_wa_type* wa) {
  using namespace mdb_point_fields;
  if (area == nullptr || wa == nullptr) return MDB_FAIL;
  MDB_get_lcl_pnt_poi_to_poi_init_wa(wa);
  uint32_t const widths = area->rgn_ext.v56;
  wa->pp_width1 = static_cast<uint8_t>((widths & 0x1F) + 1);
  wa->pp_width2 = static_cast<uint8_t>(((widths >> 5) & 0x1F) + 1);
  wa->pp_width3 = static_cast<uint8_t>(((widths >> 10) & 0x1F) + 1);
  wa->pp_count_width = static_cast<uint8_t>(((widths >> 15) & 0x0F) + 1);
  uint64_t const position = uint64_t{offset} + area->rgn_ext.v60;
  if (position > 0x7FFFFFFFu) return MDB_FAIL;
  Bits_t bits;
  uint32_t count = 0;
  if (unsigned const s = bits.Start(area->rgn_file, static_cast<uint32_t>(position), 0)) return s;
  if (unsigned const s = bits.Get(&count, wa->pp_count_width)) return s;
  wa->pp_count = count;
  wa->pp_pos = static_cast<uint32_t>(bits.at / 8);
  wa->pp_bit = static_cast<uint8_t>(bits.at % 8);
  return MDB_OK;
}

unsigned MDB_get_lcl_pnt_poi_to_poi_info(MDB_work_area_tag_type* area, MDB_lcl_poi_to_poi_wa_type const* wa,
                                         MDB_lcl_poi_to_poi_rel_type* relations, uint32_t n, uint32_t* count) {
  using namespace mdb_point_fields;
  if (area == nullptr || wa == nullptr || count == nullptr || (relations == nullptr && n > 0)) return MDB_FAIL;
  *count = 0;
  if (wa->pp_pos == kNone) return MDB_FAIL;
  if (wa->pp_count == 0 || n == 0) return MDB_OK;
  Bits_t bits;
  if (unsigned const s = bits.Start(area->rgn_file, wa->pp_pos, wa->pp_bit)) return s;
  for (uint32_t i = 0; i < wa->pp_count && i < n; ++i) {
    uint32_t low = 0, high = 0, flag = 0;
    MDB_lcl_poi_to_poi_rel_type r;
    if (unsigned const s = bits.Get(&low, 12)) return s;
    if (unsigned const s = bits.Get(&high, 16)) return s;
    if (unsigned const s = bits.Get(&flag, 1)) return s;
    if (unsigned const s = bits.Get(&r.rel_b, wa->pp_width3)) return s;
    if (unsigned const s = bits.Get(&r.rel_c, wa->pp_width2)) return s;
    r.rel_word = low | high << 16 | flag << 15;
    relations[(*count)++] = r;
  }
  return MDB_OK;
}

unsigned MDB_get_lcl_pnt_extrnal_info(MDB_work_area_tag_type* area, uint32_t position, MDB_lcl_external_id_info_type* info) {
  using namespace mdb_point_fields;
  if (area == nullptr || info == nullptr) return MDB_FAIL;
  *info = MDB_lcl_external_id_info_type{};
  if (position == kNone) return MDB_FAIL;
  mdb_fcursor_type cur;
  cur.file = area->rgn_file;
  cur.pos = position;
  if (unsigned const s = mdb_fcursor_var(&cur, &info->ext_len)) return s;
  if (info->ext_len == 0) return MDB_FAIL;
  uint32_t const start = cur.pos;
  uint8_t b = 0;
  if (unsigned const s = mdb_fcursor_u8(&cur, &b)) return s;
  uint32_t header = b;
  if (b >> 6) {
    cur.pos = start;
    if (unsigned const s = mdb_fcursor_num(&cur, &header, (b >> 6) + 1u)) return s;
  }
  info->ext_hdr = header;
  info->ext_count = static_cast<uint16_t>(((header & 7) | ((header >> 8) & 0xFFF) << 3) + 1);
  info->ext_pos = cur.pos;
  return MDB_OK;
}

unsigned MDB_get_1st_external_record(MDB_work_area_tag_type* area, MDB_external_info_sws_type* state) {
  if (area == nullptr || state == nullptr) return MDB_FAIL;
  if (state->info.ext_pos == 0xFFFFFFFFu) return MDB_NONE;
  state->ext_left = state->info.ext_count;
  state->ext_at = state->info.ext_pos;
  state->ext_bit = 0;
  return MDB_get_nxt_external_record(area, state);
}

unsigned MDB_get_nxt_external_record(MDB_work_area_tag_type* area, MDB_external_info_sws_type* state) {
  using namespace mdb_point_fields;
  if (area == nullptr || state == nullptr) return MDB_FAIL;
  if (state->ext_left == 0) return MDB_NONE;
  uint32_t const header = state->info.ext_hdr;
  uint32_t const kind_bits = (header & 8) ? 8 : 4;
  Bits_t bits;
  uint32_t kind = 0, value = 0;
  uint64_t next = 0;
  if (header & 0x10) {
    // A length on whole bytes, then the kind; the next record starts that many bytes after
    // the length.
    if (state->ext_bit != 0) return MDB_FAIL;
    mdb_fcursor_type cur;
    cur.file = area->rgn_file;
    cur.pos = state->ext_at;
    if (unsigned const s = mdb_fcursor_var(&cur, &value)) return s;
    next = (uint64_t{cur.pos} + value) * 8;
    if (unsigned const s = bits.Start(area->rgn_file, cur.pos, 0)) return s;
    if (unsigned const s = bits.Get(&kind, kind_bits)) return s;
  } else {
    if (unsigned const s = bits.Start(area->rgn_file, state->ext_at, state->ext_bit)) return s;
    if (unsigned const s = bits.Get(&kind, kind_bits)) return s;
    if (unsigned const s = bits.Get(&value, 32)) return s;
    next = bits.at;
  }
  if (next / 8 > 0x7FFFFFFFu) return MDB_FAIL;
  state->ext_kind = static_cast<uint8_t>(kind);
  state->ext_value = value;
  state->ext_at = static_cast<uint32_t>(next / 8);
  state->ext_bit = static_cast<uint8_t>(next % 8);
  --state->ext_left;
  return MDB_OK;
}
