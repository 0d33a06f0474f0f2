/*
 * Parses the optional data stored after a feature's label. mdb_get_class_flds picks a class from
 * the record kind, type and subtype and decodes one typed value, mdb_get_lcl_flds walks the
 * numbered local fields and notes where they lie, and mdb_get_gbl_flds steps over the global ones.
 * Each takes a position by pointer and moves it past what it consumed, so the calls have to follow
 * the order of the data. The noted positions go later to MDB_get_lcl_hgtdepth or
 * mdb_get_lcl_alias_info, whose result mdb_get_lcl_aliases then hands out in batches. Small reads
 * go through ReadBytes, which tries the thread's read window before the file.
 */
#include "MDB_Fields.h"

#include <cstring>

#include "MDB_FieldCursor.h"
#include "MDB_FileBuffers.h"
#include "MDB_Geometry.h"
#include "MDB_HostPort.h"
#include "MDB_Marine.h"

namespace mdb_fields {

// The same bit pattern has two meanings: kNone is the position of an absent field, kAll a mask
// that accepts all 32 subtypes.
constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kAll = 0xFFFFFFFFu;

// Both ends are included: Bits(2, 6) sets bits 2 to 6, which is 0x7C. The arguments must stay
// below 32, the width of the mask.
constexpr uint32_t Bits(unsigned from, unsigned to) {
  uint32_t mask = 0;
  for (unsigned b = from; b <= to; ++b) mask |= 1u << b;
  return mask;
}
constexpr uint32_t Bit(unsigned b) { return 1u << b; }

// The class-field table: class, record kind code, unified type, subtype mask.
struct ClassRow_t {
  uint8_t cls;
  uint8_t kind;
  uint16_t type;
  uint32_t subtypes;
};
constexpr uint8_t A = kMdbClassKindArea, L = kMdbClassKindLine, P = kMdbClassKindPoint;
// No combination of kind, type and subtype is matched by two rows, so the order of the rows has no
// effect. Keep it so when adding one: ClassOf stops at the first match. The two rows for point
// type 0x103 show the pattern, as class 3 takes exactly the subtypes that class 2 leaves.
constexpr ClassRow_t kClassRows[] = {
    {2, A, 0x83, Bits(2, 6) | Bits(8, 16)}, {2, L, 0x43, Bits(1, 6)}, {2, P, 0x103, Bit(1) | Bit(12) | Bit(13)},
    {3, A, 0x81, Bit(5)}, {3, L, 0x41, Bits(5, 7)}, {3, P, 0x103, ~(Bit(1) | Bit(12) | Bit(13))}, {3, P, 0x13B, kAll},
    {4, L, 0x44, kAll}, {4, L, 0x45, kAll}, {4, L, 0x46, kAll},
    {5, P, 0x105, kAll}, {5, A, 0x86, Bit(1) | Bit(10) | Bit(23)},
    {6, L, 0x41, Bit(8)},
    {7, P, 0x101, kAll}, {8, P, 0x102, kAll}, {9, P, 0x104, kAll},
    {10, P, 0x109, Bit(3)},
    {11, A, 0x81, Bit(4) | Bit(7)}, {11, L, 0x41, Bit(9)},
    {12, A, 0x87, Bit(1) | Bit(4)}, {12, P, 0x108, kAll}, {12, P, 0x109, Bit(2)}, {12, A, 0x8E, Bit(17)},
    {14, P, 0x10B, kAll}, {14, P, 0x10C, kAll}, {14, P, 0x10D, kAll}, {14, P, 0x10E, kAll}, {14, P, 0x10F, kAll},
    {14, P, 0x110, kAll}, {14, P, 0x111, kAll}, {14, P, 0x114, kAll}, {14, P, 0x135, kAll}, {14, P, 0x136, kAll},
    {14, P, 0x137, kAll}, {14, P, 0x13A, kAll}, {14, P, 0x13E, kAll}, {14, P, 0x13F, kAll}, {14, P, 0x140, kAll},
    {14, P, 0x141, kAll}, {14, P, 0x142, kAll}, {14, P, 0x143, kAll}, {14, P, 0x139, Bits(0, 2)},
    {15, P, 0x107, Bit(13)},
    {16, A, 0x86, Bit(19) | Bit(21) | Bit(24) | Bit(26)},
    {17, A, 0x8D, Bit(3)},
    {18, A, 0x92, Bit(0)},
    {19, A, 0x93, Bits(7, 10)},
    {20, P, 0x13D, Bit(0) | Bit(1)},
    {21, P, 0x144, kAll},
};

// A linear search for the row whose mask has the subtype's bit. Only the low five bits of the
// subtype count, which keeps the shift below 32, so subtype 33 is looked up as 1.
uint8_t ClassOf(uint8_t kind, uint16_t type, uint8_t subtype) {
  for (ClassRow_t const& row : kClassRows) {
    if (row.kind == kind && row.type == type && (row.subtypes >> (subtype & 31)) & 1) return row.cls;
  }
  // Class 1 stands for a feature without a row. mdb_get_class_flds stores no data for it but still
  // steps over the bytes.
  return 1;
}

// Known replacement types: point type, subtype mask.
struct Override_t {
  uint16_t type;
  uint32_t subtypes;
};
// Each type has one row only, and mdb_is_type_override_known relies on that: it answers from the
// first row with the type and does not look at later ones.
constexpr Override_t kOverrides[] = {
    {0x10B, Bits(19, 31)}, {0x10C, Bits(5, 12)}, {0x10D, Bits(13, 23) | Bits(27, 31)}, {0x10E, Bits(12, 25)},
    {0x10F, Bits(12, 31)}, {0x110, Bits(24, 31)}, {0x111, Bits(9, 14)},  {0x114, Bit(13)},
    {0x135, kAll},         {0x136, Bits(0, 19)},  {0x137, Bits(0, 19) | Bits(21, 31)}, {0x13E, Bits(1, 4)},
    {0x141, Bits(0, 1)},   {0x142, Bits(0, 3)},   {0x143, Bits(0, 1)},   {0x145, Bits(0, 15)},
};

// Reads exactly count bytes or returns an error. The sum is made in 64 bits so that it cannot
// wrap, and it is limited to 0x7FFFFFFF because mdb_fread takes a signed position.
unsigned ReadBytes(MDB_work_area_tag_type* area, uint32_t position, void* buffer, uint32_t count) {
  if (!MDB_fopen_chk(area->rgn_file) || uint64_t{position} + count > 0x7FFFFFFFu) return MDB_FAIL;
  // A window set up by mdb_read_span_scope on this thread can serve the bytes without a file call.
  // A null result only means that the window cannot help, so the normal read follows.
  if (uint8_t const* held = mdb_read_span_scope::bytes(area->rgn_file, position, count)) {
    std::memcpy(buffer, held, count);
    return MDB_OK;
  }
  return mdb_fread(area->rgn_file, static_cast<int32_t>(position), buffer, count, nullptr);
}

// Bytes past the fourth are ignored, and a count of 0 gives 0.
uint32_t LittleEndian(uint8_t const* bytes, uint32_t count) {
  uint32_t v = 0;
  for (uint32_t i = 0; i < count && i < 4; ++i) v |= uint32_t{bytes[i]} << (8 * i);
  return v;
}

// Which member a local field fills, by mode and field number.
enum Member_t : uint8_t { kSkip, kStyle, kHgt, kC, kD, kE, kF, kG, kAlias, kClear, kH, kI, kJ, kK, kOverride };
// The index is the field number, which starts at 1, so entry 0 is filler. Entries not listed are
// zero, which is kSkip because it is the first enumerator: such fields are stepped over and not
// recorded. The order of the enumerators therefore matters here.
constexpr Member_t kArea[30] = {kSkip, kStyle, kClear, kHgt, kAlias, kC, kH, kD, kJ, kSkip, kE, kK, kF, kG};
constexpr Member_t kLine[30] = {kSkip, kStyle, kClear, kAlias, kHgt, kH, kJ, kK, kC, kD, kE};
constexpr Member_t kPoint[30] = {kSkip, kAlias, kClear, kStyle, kHgt, kSkip, kOverride, kH, kC,
                                 kI,    kJ,     kD,     kE,     kF,   kG,    kK};

// Returns null for kSkip and kOverride, which have no position member. The caller takes null as
// nothing to record.
uint32_t* Slot(MDB_lcl_field_type* f, Member_t m) {
  switch (m) {
    case kStyle: return &f->style_pos;
    case kHgt: return &f->hgtdepth_pos;
    case kC: return &f->pos_c;
    case kD: return &f->pos_d;
    case kE: return &f->pos_e;
    case kF: return &f->pos_f;
    case kG: return &f->pos_g;
    case kAlias: return &f->alias_pos;
    case kClear: return &f->clear_pos;
    case kH: return &f->pos_h;
    case kI: return &f->pos_i;
    case kJ: return &f->pos_j;
    case kK: return &f->pos_k;
    default: return nullptr;
  }
}

// Classes 15 (photo reference) and 16 (photo with bounds), data at position.
unsigned Photo(MDB_work_area_tag_type* area, uint8_t cls, uint8_t c, uint32_t position, uint32_t size,
               MDB_aux_info_tag_type* aux) {
  auto& p = aux->data.photo;
  // The caller has cleared the data, so flags not set here stay 0. For class 16 the two flags come
  // from bits 1-2 and 3-4 of c. With c = 0xED bit 0 is set and they become 0x18 | 2 = 26 and 0x18
  // | 1 = 25; with c = 0xEC they become 25 + 2 = 27 and 25 + 1 = 26. With bit 0 and bits 3-4 all
  // clear both remain 0.
  if (cls == 15) {
    p.photo_flag_a = c & 1;
    p.photo_flag_b = (c >> 1) & 1;
  } else if (c & 1) {
    p.photo_flag_a = static_cast<uint8_t>(((c >> 1) & 3) | 0x18);
    p.photo_flag_b = static_cast<uint8_t>(((c >> 3) & 3) | 0x18);
  } else if ((c >> 3) & 3) {
    p.photo_flag_a = static_cast<uint8_t>(25 + ((c >> 1) & 3));
    p.photo_flag_b = static_cast<uint8_t>(25 + ((c >> 3) & 3));
  }
  mdb_fcursor_type cur;
  cur.file = area->rgn_file;
  cur.pos = position;
  // The photo table (LBL record 27) says how wide an index is.
  uint32_t const width = mdb_get_ndx_fld_sz(area->lbl_recs[26].cnt);
  // An empty table gives width 0; the cursor then reads nothing and the index becomes 0.
  if (unsigned const s = mdb_fcursor_num(&cur, &p.photo_idx, width)) return s;
  if (cls == 15) {
    if (unsigned const s = mdb_fcursor_u8(&cur, &p.photo_byte)) return s;
    // The extra byte is in the file only when the second flag is set. It becomes the top byte of
    // the word, so 0x12 is stored as 0x12000000.
    if (p.photo_flag_b) {
      uint8_t top = 0;
      if (unsigned const s = mdb_fcursor_u8(&cur, &top)) return s;
      p.photo_word1 = uint32_t{top} << 24;
    }
    p.photo_end = cur.pos;
    return MDB_OK;
  }
  uint32_t* words[4] = {&p.photo_word1, &p.photo_word2, &p.photo_word3, &p.photo_word4};
  for (uint32_t* w : words) {
    if (unsigned const s = mdb_fcursor_num(&cur, w, 4)) return s;
  }
  // The index and four words take width + 16 bytes, and a fifth word is read only when the field
  // is longer than that. With width 2, a size of 18 stops after four words and a size of 22 reads
  // the fifth.
  if (width + 16 < size) {
    if (unsigned const s = mdb_fcursor_num(&cur, &p.photo_word5, 4)) return s;
  }
  return MDB_OK;
}

// Class 19: a region rule record, read as bit fields.
unsigned RegionRule(MDB_work_area_tag_type* area, uint8_t c, uint32_t position, MDB_aux_info_tag_type* aux) {
  auto& r = aux->data.rule;
  // The width of the region number is the bit length of the region count: 5 regions need 3 bits.
  // An empty table still takes 1 bit, because mdb_fbitbuf_fetch rejects a width of 0.
  uint32_t regions = area->lbl_recs[1].cnt;
  uint32_t region_bits = 0;
  while (regions != 0) ++region_bits, regions >>= 1;
  if (region_bits == 0) region_bits = 1;
  mdb_fbitbuf_tag_type fb;
  if (unsigned const s = mdb_fbitbuf_init(area->rgn_file, position, 0, &fb)) return s;
  uint32_t v[10] = {};
  // The order and widths are the record's layout, read from the lowest bit up with no padding
  // between members. With 3 region bits and bit 0 of c clear the total is 40 bits, or 5 bytes. The
  // last entry is 0 and the loop stops before it, since a fetch of 0 bits fails.
  uint32_t const widths[10] = {region_bits, 7, 1, 2, 9, 1, 2, 9, (c & 1) ? 10u : 6u, 0};
  for (unsigned i = 0; i < 9; ++i) {
    if (unsigned const s = mdb_fbitbuf_fetch(&fb, &v[i], widths[i])) return s;
  }
  r.rule_region = v[0];
  r.rule_a = static_cast<uint8_t>(v[1]);
  r.rule_b1 = static_cast<uint8_t>(v[2]);
  r.rule_b2 = static_cast<uint8_t>(v[3]);
  r.rule_b3 = v[4];
  r.rule_c1 = static_cast<uint8_t>(v[5]);
  r.rule_c2 = static_cast<uint8_t>(v[6]);
  r.rule_c3 = v[7];
  r.rule_d = static_cast<uint16_t>(v[8] & 0xFF);
  r.rule_flag = (c >> 1) & 1;
  return MDB_OK;
}

}  // namespace mdb_fields

void mdb_init_lcl_flds(MDB_lcl_field_type* fields, uint8_t mode) {
  MDB_utl_assert_impl(mode == 0 || mode == 2 || mode == 4, "libs/UNT/MDB/mdb_lcl_flds", __LINE__);
  *fields = MDB_lcl_field_type{};
  fields->mode = mode;
  // For an area pos_g holds the value of field 13 and not a position, so its absent value is 0.
  // pos_d also holds a value for areas but keeps 0xFFFFFFFF when absent.
  if (mode == 0) fields->pos_g = 0;
}

// The low byte is the type without its 0x100, and bits 8-12 are the subtype. 0x050C means type
// 0x10C, subtype 5, which is in the table; 0x040C has subtype 4 and is not.
bool mdb_is_type_override_known(uint16_t value) {
  auto const type = static_cast<uint16_t>(0x100 + (value & 0xFF));
  unsigned const subtype = (value >> 8) & 0x1F;
  for (mdb_fields::Override_t const& o : mdb_fields::kOverrides) {
    if (o.type == type) return (o.subtypes >> subtype) & 1;
  }
  return false;
}

// The width follows from the largest index, n - 1, and not from n: 256 records still fit 1 byte,
// 257 need 2. An empty table has no index and takes 0 bytes.
uint8_t mdb_get_ndx_fld_sz(uint32_t n) {
  if (n == 0) return 0;
  uint32_t const last = n - 1;
  return last < 0x100 ? 1 : last < 0x10000 ? 2 : last < 0x1000000 ? 3 : 4;
}

// The first byte c holds both the size and part of the value. With bit 7 clear nothing follows and
// the value is in c itself; otherwise bits 5-6 give 1, 2 or 3 bytes, or a separate length. For
// example 0xA5 >> 5 is 5, so 2 bytes follow.
unsigned mdb_get_class_flds(MDB_work_area_tag_type* area, uint8_t kind, uint16_t type, uint8_t subtype,
                            uint32_t* position, MDB_aux_info_tag_type* aux) {
  using namespace mdb_fields;
  if (area == nullptr || position == nullptr) return MDB_FAIL;
  uint8_t c = 0;
  if (unsigned const s = ReadBytes(area, *position, &c, 1)) return s;
  // The walk uses a local copy, and *position is written only at the end. An error return
  // therefore leaves the caller's position unchanged, though aux may already be partly filled.
  uint32_t at = *position + 1;
  uint32_t size = 0;
  bool variable = false;
  if (c & 0x80) {
    switch (c >> 5) {
      case 4: size = 1; break;
      case 5: size = 2; break;
      case 6: size = 3; break;
      default:
        variable = true;
        if (unsigned const s = mdb_get_var_fld_size(area->rgn_file, &at, &size)) return s;
        break;
    }
  }
  if (aux != nullptr) {
    uint8_t cls = ClassOf(kind, type, subtype);
    aux->aux_class = cls;
    uint8_t data[4] = {};
    // Only values of up to 4 bytes are loaded here. For longer ones data stays zero, and the
    // classes that accept them read from the file themselves.
    if (size > 0 && size <= 4) {
      if (unsigned const s = ReadBytes(area, at, data, size)) return s;
    }
    switch (cls) {
      case 5:
        if (size == 0) {
          aux->data.code.aux_code = c & 0x0F;
        } else {
          // A size that the class does not know turns it into class 1, so a reader of aux sees no
          // value. The call still succeeds and steps over the bytes.
          aux->aux_class = 1;
        }
        break;
      case 10:
        std::memset(&aux->data, 0, sizeof aux->data);
        if (size == 0) {
          aux->data.value.aux_value = c & 0x7F;
        } else if (size <= 2) {
          // The low five bits of c are the lowest bits of the value, and the bytes that follow go
          // above them: c = 0x83 with byte 0x02 gives 3 + 32 * 2 = 67.
          aux->data.value.aux_value = (c & 0x1Fu) + 32u * LittleEndian(data, size);
        } else {
          aux->aux_class = 1;
        }
        break;
      case 12:
        std::memset(&aux->data, 0, sizeof aux->data);
        if (size == 0) {
          aux->data.value.aux_value = c & 0x7F;
        } else if (size <= 3) {
          // The reverse of class 10: here the five bits of c go above the bytes that follow. c =
          // 0x83 with byte 0x02 gives 2 | 3 << 8 = 770.
          aux->data.value.aux_value = LittleEndian(data, size) | (c & 0x1Fu) << (8 * size);
        } else {
          aux->aux_class = 1;
        }
        break;
      case 14:
        // Bit 31 tells the two forms apart. When it is set the rest is the file position of the
        // data; when it is clear the value is a 22-bit number, too small to reach that bit.
        if (c & 1) {
          aux->data.value.aux_value = at | 0x80000000u;
        } else {
          uint8_t u24[3];
          if (unsigned const s = ReadBytes(area, at, u24, 3)) return s;
          aux->data.value.aux_value = LittleEndian(u24, 3) & 0x3FFFFF;
        }
        break;
      case 2:
      case 3:
        if (unsigned const s = mdb_get_depth_height_data(area, at, c, size, aux)) return s;
        break;
      case 4:
        if (unsigned const s = mdb_get_color_linestyle_data(area, at, c, size, aux)) return s;
        break;
      case 6:
        if (unsigned const s = mdb_get_rcmnd_route_data(area, at, c, size, aux, variable)) return s;
        break;
      case 7:
        if (unsigned const s = mdb_get_marine_light_data(area, at, c, size, aux)) return s;
        break;
      case 8:
        if (unsigned const s = mdb_get_marine_buoy_data(area, at, c, size, aux)) return s;
        break;
      case 9:
        if (unsigned const s = mdb_get_isolated_danger_data(area, at, c, size, aux)) return s;
        break;
      case 11:
        if (unsigned const s = mdb_get_chart_id_data(area, at, c, size, aux)) return s;
        break;
      case 17:
        if (unsigned const s = mdb_get_marine_route_data(area, at, c, size, aux, variable)) return s;
        break;
      case 15:
      case 16:
        // Photo fills only the members that its class has, so the union is cleared first to keep
        // data of an earlier feature out of the others.
        std::memset(&aux->data, 0, sizeof aux->data);
        if (size == 0) return MDB_FAIL;
        if (unsigned const s = Photo(area, cls, c, at, size, aux)) return s;
        break;
      case 19:
        std::memset(&aux->data, 0, sizeof aux->data);
        if (size == 0) return MDB_FAIL;
        if (unsigned const s = RegionRule(area, c, at, aux)) return s;
        break;
      case 18:
        if (size == 0) {
          aux->data.value.aux_value = c & 0x7F;
        } else {
          uint32_t k = size;
          if (variable) {
            // A variable-size value is as wide as the country count demands, but never wider than
            // the field. The count itself is compared, so 256 countries give 2 bytes, while
            // mdb_get_ndx_fld_sz gives 1 for 256. The bytes are read again because data is still
            // empty when size is above 4.
            uint32_t const countries = area->lbl_recs[0].cnt;
            k = countries < 0x100 ? 1 : countries < 0x10000 ? 2 : countries < 0x1000000 ? 3 : 4;
            if (k > size) k = size;
            if (unsigned const s = ReadBytes(area, at, data, k)) return s;
          }
          aux->data.value.aux_value = LittleEndian(data, k > 4 ? 4 : k);
        }
        break;
      case 20: {
        std::memset(&aux->data, 0, sizeof aux->data);
        uint32_t const k = variable ? (c & 3u) + 1 : size;
        // Unlike the other size mismatches, this one fails the call as well as setting class 1, so
        // *position does not move.
        if (k > 2) {
          aux->aux_class = 1;
          return MDB_FAIL;
        }
        aux->data.value.aux_value = k == 0 ? c & 0x7Fu : LittleEndian(data, k);
        break;
      }
      default:
        // Classes 1 and 21 store nothing.
        break;
    }
  }
  *position = at + size;
  return MDB_OK;
}

// Bits 0-28 of table[4] say which fields this kind of feature can have, and bit 29 says that a
// presence mask comes first. Presence bits and size codes are numbered by rank among the allowed
// fields, not by field number. If fields 1, 3 and 4 are allowed and the mask byte is 0x0B, it
// takes one byte and holds 0x0B >> 1 = 5, so ranks 0 and 2 are present: fields 1 and 4.
unsigned mdb_get_lcl_flds(MDB_work_area_tag_type* area, uint32_t const* table, uint32_t* position,
                          MDB_lcl_field_type* fields) {
  using namespace mdb_fields;
  if (area == nullptr || table == nullptr || position == nullptr) return MDB_FAIL;
  uint32_t const allowed = table[4];
  uint32_t at = *position;
  // Without a presence mask every allowed field is taken as present.
  uint32_t presence = 0xFFFFFFFFu;
  if (allowed & (1u << 29)) {
    uint8_t b[4] = {};
    if (unsigned const s = ReadBytes(area, at, b, 1)) return s;
    uint32_t const size = (b[0] & 1) ? 1 : (b[0] & 2) ? 2 : (b[0] & 4) ? 3 : 4;
    if (size > 1) {
      if (unsigned const s = ReadBytes(area, at + 1, b + 1, size - 1)) return s;
    }
    uint32_t const raw = LittleEndian(b, size);
    // The size marker takes 1, 2 or 3 low bits, which leaves 7, 14, 21 or 29 presence flags. The
    // 4-byte form thus covers all 29 fields.
    presence = size == 1 ? raw >> 1 : size == 2 ? raw >> 2 : raw >> 3;
    at += size;
  }
  Member_t const* members = nullptr;
  if (fields != nullptr) members = fields->mode == 0 ? kArea : fields->mode == 2 ? kLine : kPoint;
  unsigned code_index = 0;
  for (unsigned f = 1; f <= 29; ++f) {
    if (((allowed >> (f - 1)) & 1) == 0) continue;
    // The rank goes up for an absent field too. Counting only the present ones would pair the
    // later fields with the wrong flags and size codes.
    unsigned const index = code_index++;
    uint32_t const code = index < 32 ? (table[5 + index / 16] >> (2 * (index % 16))) & 3 : 0;
    if (index >= 32 || ((presence >> index) & 1) == 0) continue;
    // Codes 0 to 2 mean 1 to 3 bytes. For code 3 data moves on past the stored length while at
    // stays on it, and at is what gets recorded, because readers such as MDB_get_lcl_hgtdepth read
    // the length again.
    uint32_t data = at, size = code + 1;
    if (code == 3) {
      if (unsigned const s = mdb_get_var_fld_size(area->rgn_file, &data, &size)) return s;
    }
    if (members != nullptr && f < 30) {
      Member_t const member = members[f];
      if (fields->mode == 4 && member == kOverride) {
        // 0xFFFF marks a replacement type that is present but unknown or not 2 bytes long, while 0
        // means that the point has none.
        fields->type_override = 0xFFFF;
        if (code == 1) {
          uint8_t b[2];
          if (unsigned const s = ReadBytes(area, at, b, 2)) return s;
          auto const value = static_cast<uint16_t>(b[0] | b[1] << 8);
          if (mdb_is_type_override_known(value)) fields->type_override = value;
        }
      } else if (fields->mode == 0 && f == 7) {
        // Area field 7 keeps its value.
        uint32_t k = code < 3 ? size : 0;
        // The width of a variable-size value comes from this LBL entry and is cut to the field's
        // size. When the entry is 0 nothing is read and pos_d keeps its absent value.
        if (code == 3) {
          uint32_t const third = area->lbl_recs[30].flags;
          k = third == 0 ? 0 : third < 0x100 ? 1 : third < 0x10000 ? 2 : third < 0x1000000 ? 3 : 4;
          if (k > size) k = size;
        }
        if (k > 0) {
          uint8_t b[4] = {};
          if (unsigned const s = ReadBytes(area, data, b, k)) return s;
          fields->pos_d = LittleEndian(b, k);
        }
      } else if (fields->mode == 0 && f == 13) {
        uint8_t b = 0;
        if (unsigned const s = ReadBytes(area, data, &b, 1)) return s;
        fields->pos_g = b;
      } else if (fields->mode == 4 && f == 13 && (area->rgn_ext.v52 & 1) == 0) {
        // Stored only when the map's extended header says so.
      } else if (uint32_t* slot = Slot(fields, member)) {
        *slot = at;
      }
    }
    // Runs for fields that are not recorded as well, since the next field starts where this one
    // ends.
    at = data + size;
  }
  *position = at;
  return MDB_OK;
}

// table[3] holds sixteen 2-bit sizes, so the step follows from the table alone without reading the
// file. A word of 6 has sizes 2 and 1 and moves the position by 3; the largest step is 48.
unsigned mdb_get_gbl_flds(MDB_work_area_tag_type*, uint32_t const* table, uint32_t* position) {
  uint32_t sum = 0;
  for (unsigned i = 0; i < 16; ++i) sum += (table[3] >> (2 * i)) & 3;
  *position += sum;
  return MDB_OK;
}

unsigned MDB_get_lcl_hgtdepth(MDB_work_area_tag_type* area, uint32_t position, MDB_lcl_hgtdepth_type* value) {
  using namespace mdb_fields;
  if (area == nullptr || value == nullptr) return MDB_FAIL;
  *value = MDB_lcl_hgtdepth_type{};
  if (position == kNone) return MDB_OK;
  uint32_t at = position, length = 0;
  if (unsigned const s = mdb_get_var_fld_size(area->rgn_file, &at, &length)) return s;
  if (length == 0) return MDB_FAIL;
  uint8_t flags = 0;
  if (unsigned const s = ReadBytes(area, at, &flags, 1)) return s;
  // Bits 3-4 hold the size less one. Flags 0x0D give 2 bytes, and the bytes 0x2C 0x01 then read as
  // 300.
  uint32_t const size = ((flags >> 3) & 3) + 1u;
  uint8_t b[4] = {};
  if (unsigned const s = ReadBytes(area, at + 1, b, size)) return s;
  value->hd_flags = flags;
  value->hd_value = LittleEndian(b, size);
  return MDB_OK;
}

unsigned mdb_get_lcl_alias_info(MDB_work_area_tag_type* area, uint32_t position, uint32_t label,
                                mdb_lcl_alias_info_type* info) {
  using namespace mdb_fields;
  if (area == nullptr || info == nullptr) return MDB_FAIL;
  *info = mdb_lcl_alias_info_type{};
  info->ali_lbl = label;
  if (position == kNone) return MDB_OK;
  uint32_t at = position, length = 0;
  if (unsigned const s = mdb_get_var_fld_size(area->rgn_file, &at, &length)) return s;
  // An empty field is no error here, unlike in MDB_get_lcl_hgtdepth: the feature still has its own
  // label, with language 0.
  if (length == 0) return MDB_OK;
  uint8_t b = 0;
  if (unsigned const s = ReadBytes(area, at, &b, 1)) return s;
  info->ali_lang = b & 0x3F;
  info->ali_end = at + length;
  // Without bit 6 ali_list stays absent, and mdb_get_lcl_aliases then hands out the own label
  // only.
  if (b & 0x40) info->ali_list = at + 1;
  return MDB_OK;
}

// The progress is kept in info, so repeated calls with the same info go on where the last one
// stopped. After a read error *count tells how many entries were stored, and info still points at
// the entry that failed.
unsigned mdb_get_lcl_aliases(MDB_work_area_tag_type* area, mdb_lcl_alias_info_type* info, mdb_lcl_alias_type* entries,
                             uint32_t n, uint32_t* count) {
  using namespace mdb_fields;
  if (area == nullptr || info == nullptr || entries == nullptr || count == nullptr) return MDB_FAIL;
  *count = 0;
  while (*count < n) {
    if (!info->ali_taken) {
      entries[(*count)++] = {info->ali_lang, 0, info->ali_lbl, 0};
      info->ali_taken = 1;
      continue;
    }
    // An entry takes 4 bytes, so a shorter rest at the end of the field is not read.
    if (info->ali_list == kNone || info->ali_list + 4 > info->ali_end) break;
    uint8_t b[4];
    if (unsigned const s = ReadBytes(area, info->ali_list, b, 4)) return s;
    uint32_t const e = LittleEndian(b, 4);
    // Bits 0-21 are the label, 22-23 the kind, 24-29 the language, bit 30 the flag and bit 31
    // marks the last entry. 0xC5800123 gives label 0x123, kind 2, language 5, flag 0xFF, and ends
    // the list.
    entries[(*count)++] = {static_cast<uint8_t>((e >> 24) & 0x3F), static_cast<uint8_t>((e >> 22) & 3), e & 0x3FFFFF,
                           static_cast<uint8_t>((e >> 30) & 1 ? 0xFF : 0)};
    info->ali_list = (e >> 31) ? kNone : info->ali_list + 4;
  }
  return *count == 0 ? MDB_NONE : MDB_OK;
}

