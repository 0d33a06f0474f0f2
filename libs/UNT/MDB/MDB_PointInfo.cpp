#include "MDB_PointInfo.h"

#include <cstdio>
#include <cstring>

#include "MDB_ExtPoints.h"
#include "MDB_Geometry.h"
#include "MDB_HostPort.h"
#include "MDB_Labels.h"
#include "MDB_LinkPois.h"
#include "MDB_LocalFields.h"
#include "MDB_Points.h"
#include "MDB_Text.h"

namespace mdb_pointinfo {

constexpr char kBcdAlphabet[] = "0123456789-?";
constexpr char const* kUnits[8] = {"# ", "APT ", "BLDG ", "DEPT ", "FL ", "RM ", "STE ", "UNIT "};
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Reads forward through the record, never past the end of the point-information table.
struct Reader_t {
  mdb_file_type file;
  uint32_t pos;
  uint32_t end;

  unsigned Bytes(uint8_t* out, uint32_t n) {
    if (n == 0) return MDB_OK;
    if (pos > end || end - pos < n) return MDB_FAIL;
    if (unsigned const s = mdb_fread(file, static_cast<int32_t>(pos), out, n, nullptr)) return s;
    pos += n;
    return MDB_OK;
  }
  unsigned Number(uint32_t* value, uint32_t n) {
    uint8_t b[4] = {};
    if (unsigned const s = Bytes(b, n)) return s;
    *value = b[0] | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    return MDB_OK;
  }
  unsigned VarSize(uint32_t* value) {
    uint8_t b[4] = {};
    if (unsigned const s = Bytes(b, 1)) return s;
    uint32_t const n = (b[0] & 1) ? 1 : (b[0] & 2) ? 2 : (b[0] & 4) ? 3 : 4;
    if (unsigned const s = Bytes(b + 1, n - 1)) return s;
    mdb_decode_var_fld_size(b, n, value);
    return MDB_OK;
  }
  unsigned Skip(uint64_t to) {
    if (to > end) return MDB_FAIL;
    pos = static_cast<uint32_t>(to);
    return MDB_OK;
  }
};

uint32_t IndexWidth(uint32_t count) { return count <= 255 ? 1 : count <= 65535 ? 2 : 3; }

// A BCD-plus field through the reader: the digits, or the label form decoded.
unsigned BcdPlus(MDB_work_area_tag_type* area, Reader_t& r, char* text) {
  text[0] = 0;
  uint8_t first = 0;
  if (unsigned const s = r.Bytes(&first, 1)) return s;
  if ((first & 0x80) == 0) {
    uint8_t rest[2];
    if (unsigned const s = r.Bytes(rest, 2)) return s;
    uint32_t const label = uint32_t{first & 0x3Fu} << 16 | rest[0] | uint32_t{rest[1]} << 8;
    unsigned const s = mdb_get_lbl_offset(area, label, text, 104, MDB_LBL_MAP_CODE_PAGE, nullptr, nullptr);
    return s == MDB_NONE ? MDB_OK : s;
  }
  uint8_t bytes[64];
  uint32_t n = 0;
  bytes[n++] = first;
  for (;;) {
    uint8_t b = 0;
    if (unsigned const s = r.Bytes(&b, 1)) return s;
    if (n < sizeof bytes) bytes[n++] = b;
    if (b & 0x80) break;
  }
  uint32_t label = 0;
  mdb_decode_bcd_plus(bytes, n, text, &label);
  return MDB_OK;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace mdb_pointinfo

uint8_t mdb_pinfo_class(uint16_t type) {
  if (type >= 0x16 && type <= 0x1B) return 2;
  if (type >= 0x20 && type <= 0x27) return 1;
  if (type >= 0x29 && type <= 0x32) return 0;
  if (type == 0x12) return 4;
  if (type == 0x1D) return 3;
  if ((type >= 0x10B && type <= 0x111) || type == 0x114 || (type >= 0x135 && type <= 0x137) ||
      (type >= 0x139 && type <= 0x13A) || (type >= 0x13E && type <= 0x143) || type == 0x145)
    return 6;
  return 5;
}

uint32_t mdb_decode_bcd_plus(uint8_t const* bytes, uint32_t available, char* text, uint32_t* label) {
  using namespace mdb_pointinfo;
  text[0] = 0;
  if (available == 0) return 0;
  if ((bytes[0] & 0x80) == 0) {
    if (available < 3) return 0;
    if (label) *label = uint32_t{bytes[0] & 0x3Fu} << 16 | bytes[1] | uint32_t{bytes[2]} << 8;
    return 3;
  }
  uint32_t n = 0, used = 0;
  for (uint32_t i = 0; i < available; ++i) {
    uint32_t const v = bytes[i] & 0x7F;
    for (uint32_t symbol : {v / 11, v % 11}) {
      if (n < 103) text[n++] = kBcdAlphabet[symbol < 12 ? symbol : 11];
    }
    used = i + 1;
    if (i > 0 && (bytes[i] & 0x80)) break;
  }
  while (n > 0 && text[n - 1] == '-') --n;
  text[n] = 0;
  return used;
}

uint32_t mdb_split_house_number(char const* text, char* number, uint32_t size, char* unit, uint32_t unit_size) {
  using namespace mdb_pointinfo;
  uint32_t n = 0;
  std::size_t i = 0;
  if (unit && unit_size) unit[0] = 0;
  while (text[i] != 0) {
    if (text[i] == '-') {
      if (text[i + 1] == '-') {
        if (n + 1 < size) number[n++] = '-';
        i += 2;
        continue;
      }
      // A single "-": the next character selects the unit word, the rest is its text.
      if (text[i + 1] != 0 && unit && unit_size) {
        char const c = text[i + 1];
        int const digit = c >= '0' && c <= '7' ? c - '0' : 0;
        std::snprintf(unit, unit_size, "%s%s", kUnits[digit], text + i + 2);
      }
      break;
    }
    if (n + 1 < size) number[n++] = text[i];
    ++i;
  }
  if (size) number[n] = 0;
  return n;
}

unsigned MDB_get_pinfo_with_opts(MDB_work_area_tag_type* area, MDB_upinfo_tag_type* info, MDB_upnt_type const* point,
                                 uint32_t options) {
  using namespace mdb_pointinfo;
  if (area == nullptr || info == nullptr || point == nullptr) return MDB_FAIL;
  *info = MDB_upinfo_tag_type{};
  info->pinfo_ofs = point->pinfo;
  info->poi_class = mdb_pinfo_class(point->type);
  if (info->poi_class == 6) {
    // Extended points carry their information in their class fields; a point of a link's
    // point group takes it from its group's block and its road's address data.
    if ((point->lpl_pos & 0x1FFFF) != 0) return mdb_get_lpl_epnt_info(area, point, info, options);
    unsigned const status = mdb_get_embedded_epnt_info(area, point, info, options);
    info->poi_class = 6;
    return status;
  }
  mdb_lbl_rec_type const& table = area->lbl_recs[4];
  if (point->pinfo == kNone) return MDB_NONE;
  uint64_t const at = mdb_scaled_offset(point->pinfo, area->poi_ofs_mult);
  if (at >= table.sz) return MDB_NONE;
  uint32_t const global = table.flags;
  Reader_t r{area->lbl_file, static_cast<uint32_t>(table.ofs + at), table.ofs + table.sz};
  uint32_t head = 0;
  if (unsigned const s = r.Number(&head, 3)) return s;
  info->lbl_id = head & 0x3FFFFF;
  // The local mask: 7 bits a byte, the byte with bit 7 the last.
  uint64_t local = ~uint64_t{0};
  if (head & 0x800000u) {
    local = 0;
    for (uint32_t shift = 0;; shift += 7) {
      uint8_t b = 0;
      if (unsigned const s = r.Bytes(&b, 1)) return s;
      if (shift < 64) local |= uint64_t{b & 0x7Fu} << shift;
      if (b & 0x80) break;
      if (shift > 70) return MDB_FAIL;
    }
  }
  uint32_t next_local = 0;
  auto has = [&](uint32_t bit) {
    if ((global >> bit & 1) == 0) return false;
    bool const present = (local >> next_local++ & 1) != 0;
    return present;
  };
  char number_text[104] = {};
  if (has(0)) {
    if (unsigned const s = BcdPlus(area, r, info->phone)) return s;
    std::memcpy(number_text, info->phone, sizeof number_text);
    info->phone[0] = 0;
  }
  if (has(1)) {
    uint32_t street = 0;
    if (unsigned const s = r.Number(&street, 3)) return s;
    info->street_lbl_id = street;
    if (!(info->poi_class == 2 && (street & 0x400000u))) {
      uint32_t ref = street & 0x3FFFFF;
      info->street_lbl_id = ref;
      if (MDB_get_lbl_id_ex(area, &ref, 5, info->street, sizeof info->street, options | MDB_LBL_MAP_CODE_PAGE,
                            nullptr) != MDB_OK) {
        info->street_lbl_id = kNone;
        info->street[0] = 0;
      }
    }
  }
  info->street_len = static_cast<uint8_t>(strnlen(info->street, sizeof info->street));
  // The street line: number, street, unit.
  char number[104] = {}, unit[104] = {};
  info->num_len = static_cast<uint8_t>(mdb_split_house_number(number_text, number, sizeof number, unit, sizeof unit));
  char line[152] = {};
  std::size_t len = 0;
  auto append = [&line, &len](char const* text) {
    for (; *text != 0 && len + 1 < sizeof line; ++text) line[len++] = *text;
  };
  if (info->num_len != 0) {
    append(number);
    if (info->street[0] != 0) append(" ");
  }
  append(info->street);
  if (unit[0] != 0) {
    if (len != 0) append(" ");
    append(unit);
    info->line_len = static_cast<uint8_t>(len);
  }
  std::memcpy(info->street, line, sizeof line);
  uint16_t const cp = area->code_page;
  if ((options & (MDB_LBL_MAP_CODE_PAGE | MDB_LBL_PHONETIC)) == 0) mdb_cnvt_str_to_sys_frmt(info->street, 152, cp);
  if (has(2)) {
    if (unsigned const s = r.Number(&info->city_idx, IndexWidth(area->lbl_recs[2].cnt))) return s;
  }
  if (has(3)) {
    if (unsigned const s = r.Number(&info->zip_idx, IndexWidth(area->lbl_recs[6].cnt))) return s;
  }
  if (has(4)) {
    if (unsigned const s = BcdPlus(area, r, info->phone)) return s;
    if ((options & MDB_LBL_MAP_CODE_PAGE) == 0) mdb_cnvt_str_to_sys_frmt(info->phone, 104, cp);
  }
  if (has(5)) {
    uint32_t exit = 0;
    if (unsigned const s = r.Number(&exit, 3)) return s;
    info->exit_flag = (exit >> 22) & 1;
    info->exit_ref = exit & 0x3FFFFF;
    if (unsigned const s = r.Number(&info->hwy_idx, IndexWidth(area->lbl_recs[7].cnt))) return s;
    if (exit & 0x800000u) {
      if (unsigned const s = r.Number(&info->exit_fac_idx, IndexWidth(area->lbl_recs[8].cnt))) return s;
    }
  }
  if (has(6)) {
    uint32_t length = 0, flags = 0;
    for (uint32_t k = 0;; ++k) {
      uint8_t b = 0;
      if (unsigned const s = r.Bytes(&b, 1)) return s;
      if (k < 8) length |= uint32_t{b & 0x0Fu} << (4 * k), flags |= uint32_t{(b >> 4) & 7u} << (3 * k);
      if (b & 0x80) break;
      if (k > 8) return MDB_FAIL;
    }
    if (length > 0xFFFF) return MDB_FAIL;
    info->blk_len = static_cast<uint16_t>(length);
    info->blk_pos = r.pos;
    info->blk_flags = flags;
    if (flags & 4) {
      if (length < 3) return MDB_FAIL;
      Reader_t v{r.file, r.pos + length - 3, r.end};
      if (unsigned const s = v.Number(&info->blk_value, 3)) return s;
    }
    if (unsigned const s = r.Skip(uint64_t{r.pos} + length)) return s;
  }
  if (has(7)) {
    uint32_t length = 0;
    if (unsigned const s = r.VarSize(&length)) return s;
    uint64_t const block_end = uint64_t{r.pos} + length;
    if (unsigned const s = r.Bytes(&info->ext_flags, 1)) return s;
    uint8_t const f = info->ext_flags;
    if (f & 1) {
      if (unsigned const s = r.Number(&info->ext_ref1, 3)) return s;
    }
    if (f & 2) {
      if (unsigned const s = r.Number(&info->ext_ref2, 3)) return s;
    }
    if (f & 0x0C) {
      if (unsigned const s = r.Bytes(&info->ext_byte1, 1)) return s;
    }
    if (f & 0x30) {
      if (unsigned const s = r.Bytes(&info->ext_byte2, 1)) return s;
    }
    if (f & 0x40) {
      if (unsigned const s = r.Number(&info->ext_word, 4)) return s;
    }
    if (f & 0x80) {
      if (unsigned const s = r.Bytes(&info->photo_info, 1)) return s;
      info->photo_pos = r.pos;
      if (unsigned const s = r.Skip(uint64_t{r.pos} + 4u * (info->photo_info & 7))) return s;
      if (info->photo_info & 8) info->ext_data_pos = r.pos;
    }
    if (block_end < r.pos) return MDB_FAIL;
    if (unsigned const s = r.Skip(block_end)) return s;
  }
  if (has(8)) {
    uint32_t length = 0;
    if (unsigned const s = r.VarSize(&length)) return s;
    uint64_t const block_end = uint64_t{r.pos} + length;
    if (unsigned const s = r.Bytes(&info->tail_byte, 1)) return s;
    info->tail_pos = r.pos;
    if (block_end < r.pos) return MDB_FAIL;
    if (unsigned const s = r.Skip(block_end)) return s;
  }
  if (has(13)) {
    uint32_t alt = 0;
    if (unsigned const s = r.Number(&alt, 3)) return s;
    info->alt_lbl_id = alt & 0x3FFFFF;
  }
  if (has(19)) {
    uint32_t const bytes = ((((global >> 14) & 0x1F) + 8) >> 3);
    if (bytes > 4) return MDB_FAIL;
    if (unsigned const s = r.Number(&info->brand_id, bytes)) return s;
  }
  // The landmark the point's local fields name.
  if (point->lcl_flds.pos_g != kNone) {
    MDB_lcl_landmark_info_type landmark;
    if (unsigned const s = MDB_get_lcl_landmark_info(area, point->lcl_flds.pos_g, &landmark)) return s;
    info->landmark_id = landmark.landmark;
  }
  return MDB_OK;
}

unsigned MDB_get_pinfo(MDB_work_area_tag_type* area, MDB_upinfo_tag_type* info, MDB_upnt_type const* point) {
  return MDB_get_pinfo_with_opts(area, info, point, MDB_LBL_MAP_CODE_PAGE | MDB_LBL_SHIELD_TEXT);
}

unsigned MDB_get_brand_id(MDB_work_area_tag_type* area, MDB_upnt_type const* point, uint32_t* brand) {
  if (brand == nullptr) return MDB_FAIL;
  *brand = 0xFFFFFFFF;
  if (area == nullptr || point == nullptr || point->pinfo == 0xFFFFFFFF) return MDB_OK;
  // A point of a link's point group that can carry a brand takes it from its group's block
  // alone: its road, which the whole point information also reads, is not needed for it.
  uint16_t const t = point->type;
  bool const branded = (t >= 0x10B && t <= 0x111) || (t >= 0x135 && t <= 0x137) || (t >= 0x139 && t <= 0x13A) ||
                       (t >= 0x13E && t <= 0x140);
  if (branded && (point->lpl_pos & 0x1FFFF) != 0) return mdb_get_lpl_brand_id(area, point, brand);
  MDB_upinfo_tag_type info;
  unsigned const s = MDB_get_pinfo_with_opts(area, &info, point, MDB_LBL_MAP_CODE_PAGE | MDB_LBL_SHIELD_TEXT);
  *brand = info.brand_id;
  return s;
}

unsigned mdb_get_phone_num(MDB_work_area_tag_type* area, mdb_fbitbuf_tag_type* in, char* text, uint32_t size,
                           uint32_t* bits) {
  if (area == nullptr || in == nullptr || text == nullptr || size == 0 || bits == nullptr) return MDB_FAIL;
  std::memset(text, 0, size);
  *bits = 0;
  auto bit = [&](uint32_t n, uint32_t* v) {
    *bits += n;
    return mdb_fbitbuf_fetch(in, v, n);
  };
  uint32_t v = 0;
  if (unsigned const s = bit(1, &v)) return s;
  if (v == 0) {
    uint32_t label = 0;
    if (unsigned const s = bit(22, &label)) return s;
    return mdb_get_lbl_offset(area, label, text, size, MDB_LBL_MAP_CODE_PAGE, nullptr, nullptr);
  }
  mdb_lbl_rec_type const& prefixes = area->lbl_recs[20];
  mdb_lbl_rec_type const& middles = area->lbl_recs[21];
  uint32_t const T = prefixes.flags & 7, K = (prefixes.flags >> 3) & 3, M = middles.flags & 7;
  uint32_t const prefix_count = prefixes.cnt;
  if (prefix_count == 0 || prefixes.rec_sz == 0) return MDB_FAIL;
  uint32_t const middle_count = middles.cnt;
  if (middle_count == 0) return MDB_NONE;
  uint32_t index = 0;
  if (prefix_count >= 2) {
    for (;;) {
      if (unsigned const s = bit(1, &v)) return s;
      if (v == 0) break;
      if (++index >= prefix_count) return MDB_FAIL;
    }
  }
  if (index >= prefix_count) return MDB_FAIL;
  auto record_number = [&](uint32_t i, uint8_t* rec) -> unsigned {
    uint64_t const at = uint64_t{i} * prefixes.rec_sz;
    if (at + T + K > prefixes.sz) return MDB_FAIL;
    return mdb_fread(area->lbl_file, static_cast<int32_t>(prefixes.ofs + at), rec, T + K, nullptr);
  };
  uint8_t rec[16] = {};
  if (size < T + K) return MDB_NO_ROOM;
  if (unsigned const s = record_number(index, rec)) return s;
  std::memcpy(text, rec, T);
  uint32_t const L = static_cast<uint32_t>(strnlen(text, T));
  std::memset(text + L, 0, size - L);
  uint32_t first = 0;
  for (uint32_t i = 0; i < K; ++i) first |= uint32_t{rec[T + i]} << (8 * i);
  uint32_t range = 0;
  if (index + 1 == prefix_count) {
    range = middle_count > first ? middle_count - first : 0;
  } else {
    uint8_t next[16] = {};
    if (unsigned const s = record_number(index + 1, next)) return s;
    uint32_t following = 0;
    for (uint32_t i = 0; i < K; ++i) following |= uint32_t{next[T + i]} << (8 * i);
    range = following > first ? following - first : 0;
  }
  if (range == 0) return MDB_FAIL;
  uint32_t offset = 0;
  if (range > 1) {
    uint32_t b = 0;
    for (uint32_t x = range - 1; x != 0; x >>= 1) ++b;
    if (b > 32) return MDB_NO_ROOM;
    if (unsigned const s = bit(b, &offset)) return s;
  }
  uint64_t const middle = uint64_t{first} + offset;
  if (middle >= middle_count) return MDB_FAIL;
  if (size < L + M) return MDB_NO_ROOM;
  if (M > 0) {
    if (unsigned const s = mdb_fread(area->lbl_file, static_cast<int32_t>(middles.ofs + middle * middles.rec_sz), text + L, M,
                                     nullptr))
      return s;
  }
  uint32_t const len = static_cast<uint32_t>(strnlen(text, L + M));
  uint32_t const N = (area->lbl_recs[4].flags >> 9) & 0x0F;
  uint64_t max = 1;
  for (uint32_t i = 0; i < N; ++i) max *= 10;
  uint32_t b = 0;
  for (uint64_t x = max - 1; x != 0; x >>= 1) ++b;
  if (b == 0) b = 1;
  if (b > 32) return MDB_NO_ROOM;
  if (size < len + N + 1) return MDB_NO_ROOM;
  uint32_t digits = 0;
  if (unsigned const s = bit(b, &digits)) return s;
  std::snprintf(text + len, size - len, "%0*u", static_cast<int>(N), digits);
  if (N == 0) text[len] = 0;
  return MDB_OK;
}
