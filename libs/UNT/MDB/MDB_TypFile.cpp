#include "MDB_TypFile.h"

#include <cstring>

#include "MDB_FileBuffers.h"
#include "MDB_HostPort.h"

namespace mdb_typ_file {

constexpr uint32_t kMinHeader = 91;
constexpr uint32_t kMaxHeader = 174;
constexpr char kTag[] = "TALVEX TYP";

uint32_t U16(uint8_t const* h, unsigned at) { return uint32_t{h[at]} | uint32_t{h[at + 1]} << 8; }
uint32_t U32(uint8_t const* h, unsigned at) { return U16(h, at) | U16(h, at + 2) << 16; }
uint32_t Count(uint32_t size, uint32_t record_size) { return record_size == 0 ? 0 : size / record_size; }

uint32_t Bytes(uint8_t const* b, uint32_t n) {
  uint32_t v = 0;
  for (uint32_t i = 0; i < n; ++i) v |= uint32_t{b[i]} << (8 * i);
  return v;
}

// The index, its record size and count, and the data section that a kind's lookup uses.
struct Index_t {
  uint32_t offset = 0, record_size = 0, count = 0, key_bytes = 2;
  uint32_t data_length = 0;
};

bool IndexOf(MDB_typ_wa_type const* wa, uint8_t kind, Index_t* out) {
  switch (kind) {
    case MDB_TYP_KIND_AREA:
      *out = {wa->area_index_offset, wa->area_index_record_size, wa->area_count, 2, wa->area_data_length};
      return true;
    case MDB_TYP_KIND_LINE:
      *out = {wa->line_index_offset, wa->line_index_record_size, wa->line_count, 2, wa->line_data_length};
      return true;
    case MDB_TYP_KIND_POINT:
      *out = {wa->point_index_offset, wa->point_index_record_size, wa->point_count, 2, wa->point_data_length};
      return true;
    case MDB_TYP_KIND_LINE_VARIANT:
      *out = {wa->line_variant_index_offset, wa->line_variant_record_size, wa->line_variant_count, 4,
              wa->line_data_length};
      return true;
    case MDB_TYP_KIND_BRAND:
      *out = {wa->brand_index_offset, wa->brand_index_record_size, wa->brand_count,
              ((wa->brand_key_bits % 32u) + 8u) / 8u, wa->brand_data_length};
      return true;
    default:
      return false;
  }
}

// Reads key and data offset of index record i (key_bytes may differ from the index's for
// the brand iteration).
unsigned ReadIndexRecord(MDB_typ_wa_type const* wa, Index_t const& index, uint32_t i, uint32_t key_bytes,
                         uint32_t* key, uint32_t* data_offset) {
  uint32_t const ofs_bytes = mdb_typ_offset_bytes(index.data_length);
  uint64_t const at = uint64_t{index.offset} + uint64_t{i} * index.record_size;
  if (at + key_bytes + ofs_bytes > 0x7FFFFFFFu) return MDB_FAIL;
  uint8_t b[8] = {};
  if (unsigned const s = mdb_fread(wa->file, static_cast<int32_t>(at), b, key_bytes + ofs_bytes, nullptr)) return s;
  *key = Bytes(b, key_bytes);
  *data_offset = Bytes(b + key_bytes, ofs_bytes);
  return MDB_OK;
}

// A colour word from three stored bytes.
unsigned Colour(mdb_fbitbuf_tag_type* fb, uint32_t* out) { return mdb_fbitbuf_fetch(fb, out, 24); }

unsigned Byte(mdb_fbitbuf_tag_type* fb, uint8_t* out) {
  uint32_t v = 0;
  if (unsigned const s = mdb_fbitbuf_fetch(fb, &v, 8)) return s;
  *out = static_cast<uint8_t>(v);
  return MDB_OK;
}

// A label block at the reader: its position is kept, its bytes are skipped.
unsigned LabelBlock(mdb_fbitbuf_tag_type* fb, int32_t* position) {
  uint32_t const at = mdb_typ_bits_tell(fb);
  uint32_t length = 0;
  if (unsigned const s = mdb_fbitbuf_get_var_sz(fb, &length)) return s;
  *position = static_cast<int32_t>(at);
  return mdb_typ_bits_skip(fb, length);
}

// The extension byte of a record: label colours and font.
unsigned Extension(mdb_fbitbuf_tag_type* fb, uint32_t* day, uint32_t* night, uint8_t* font) {
  uint8_t e = 0;
  if (unsigned const s = Byte(fb, &e)) return s;
  if (e & 0x08) {
    if (unsigned const s = Colour(fb, day)) return s;
  }
  if (e & 0x10) {
    if (unsigned const s = Colour(fb, night)) return s;
  }
  *font = (e & 7) > 4 ? 0 : (e & 7);
  return MDB_OK;
}

// The record's start in the file, 1 for a data offset of none.
unsigned RecordStart(MDB_typ_wa_type const* wa, uint32_t section, uint32_t data_offset, mdb_fbitbuf_tag_type* fb) {
  if (data_offset == 0xFFFFFFFFu) return MDB_FAIL;
  return mdb_typ_bits_at(wa, uint64_t{section} + data_offset, fb);
}

// Looks the request up and checks its data offset against the section.
unsigned Find(MDB_typ_wa_type* wa, mdb_typ_loc_wa_type const& loc, uint32_t section_length, uint32_t* data_offset) {
  if (wa->file == nullptr) return MDB_FAIL;
  if (unsigned const s = mdb_typ_find_feature(wa, &loc, data_offset)) return s;
  if (*data_offset == 0xFFFFFFFFu || *data_offset >= section_length) return MDB_NONE;
  return MDB_OK;
}

bool InFamilyList(uint16_t family) {
  static constexpr uint16_t kRanges[][2] = {
      {2388, 2389}, {2403, 2403}, {2422, 2422}, {2470, 2470}, {2554, 2558}, {2562, 2562}, {2575, 2578},
      {2580, 2580}, {2635, 2635}, {2713, 2713}, {2784, 2792}, {2849, 2849}, {2857, 2859}, {2879, 2879},
      {2884, 2885}, {2949, 2949}, {2959, 2962}, {2988, 2989}, {3056, 3056}, {3078, 3078}, {3080, 3086},
      {3088, 3095}};
  for (auto const& r : kRanges) {
    if (family >= r[0] && family <= r[1]) return true;
  }
  return false;
}

}  // namespace mdb_typ_file

namespace mtf = mdb_typ_file;

uint32_t mdb_typ_offset_bytes(uint32_t section_length) {
  uint32_t b = 1;
  while (b < 32 && (section_length >> b) != 0) ++b;
  return (b + 7) / 8;
}

unsigned mdb_typ_bits_at(MDB_typ_wa_type const* wa, uint64_t position, mdb_fbitbuf_tag_type* fb) {
  if (position > 0x7FFFFFFFu) return MDB_FAIL;
  return mdb_fbitbuf_init(wa->file, static_cast<uint32_t>(position), 0, fb);
}

uint32_t mdb_typ_bits_tell(mdb_fbitbuf_tag_type const* fb) { return fb->pos - fb->bits / 8; }

unsigned mdb_typ_bits_skip(mdb_fbitbuf_tag_type* fb, uint64_t bytes) {
  uint64_t const to = uint64_t{mdb_typ_bits_tell(fb)} + bytes;
  if (to > 0x7FFFFFFFu) return MDB_FAIL;
  if (mdb_fbitbuf_init(fb->file, static_cast<uint32_t>(to), 0, fb) != MDB_OK) {
    // At or past the file's end: the skip itself is fine, the next read fails.
    fb->pos = static_cast<uint32_t>(to);
    fb->bits = 0;
    fb->cur = nullptr;
  }
  return MDB_OK;
}

unsigned MDB_typ_open(MDB_typ_wa_type* wa, char const* path, MDB_user_hndl_type_struct* host) {
  if (wa == nullptr || path == nullptr) return MDB_FAIL;
  if (wa->file != nullptr) {
    unsigned const s = mdb_fclose(&wa->file);
    MDB_typ_close(wa);
    if (s != MDB_OK) return s;
  }
  if (unsigned const s = standard_fopen(host, &wa->file, path)) return s;
  uint8_t h[mtf::kMaxHeader] = {};
  unsigned const read = mdb_fread(wa->file, 0, h, 2, nullptr);
  uint32_t length = mtf::U16(h, 0);
  if (length < mtf::kMinHeader) return MDB_FAIL;
  if (read != MDB_OK) return read;
  if (length > mtf::kMaxHeader) length = mtf::kMaxHeader;
  if (unsigned const s = mdb_fread(wa->file, 0, h, length, nullptr)) return s;
  if (std::memcmp(h + 2, mtf::kTag, 10) != 0 || mtf::U16(h, 12) != 1) return MDB_FAIL;
  using mtf::U16, mtf::U32, mtf::Count;
  wa->code_page = static_cast<uint16_t>(U16(h, 21));
  wa->point_data_offset = U32(h, 23), wa->point_data_length = U32(h, 27);
  wa->line_data_offset = U32(h, 31), wa->line_data_length = U32(h, 35);
  wa->area_data_offset = U32(h, 39), wa->area_data_length = U32(h, 43);
  wa->family_id = static_cast<uint16_t>(U16(h, 47));
  wa->product_id = h[49];
  wa->point_index_offset = U32(h, 51), wa->point_index_record_size = static_cast<uint16_t>(U16(h, 55));
  wa->point_count = Count(U32(h, 57), wa->point_index_record_size);
  wa->line_index_offset = U32(h, 61), wa->line_index_record_size = static_cast<uint16_t>(U16(h, 65));
  wa->line_count = Count(U32(h, 67), wa->line_index_record_size);
  wa->area_index_offset = U32(h, 71), wa->area_index_record_size = static_cast<uint16_t>(U16(h, 75));
  wa->area_count = Count(U32(h, 77), wa->area_index_record_size);
  wa->draw_order_offset = U32(h, 81), wa->draw_order_record_size = static_cast<uint16_t>(U16(h, 85));
  wa->draw_order_size = U32(h, 87);
  wa->brand_index_offset = U32(h, 91), wa->brand_index_record_size = static_cast<uint16_t>(U16(h, 95));
  wa->brand_count = Count(U32(h, 97), wa->brand_index_record_size);
  wa->brand_key_bits = h[101] & 0x1F;
  wa->brand_data_offset = U32(h, 102), wa->brand_data_length = U32(h, 106);
  wa->label_pool_format = U32(h, 110), wa->label_pool_offset = U32(h, 114), wa->label_pool_size = U32(h, 118);
  wa->brand_name_record_size = U32(h, 122), wa->brand_name_format = U32(h, 126);
  wa->brand_name_offset = U32(h, 130), wa->brand_name_count = Count(U32(h, 134), wa->brand_name_record_size);
  wa->brand_id_record_size = U32(h, 138), wa->brand_id_format = U32(h, 142);
  wa->has_brand_id_table = U32(h, 150) != 0;
  wa->brand_id_offset = wa->has_brand_id_table ? U32(h, 146) : U32(h, 156);
  wa->brand_id_count = Count(wa->has_brand_id_table ? U32(h, 150) : U32(h, 160), wa->brand_id_record_size);
  wa->header_word_154 = static_cast<uint16_t>(U16(h, 154));
  wa->line_variant_index_offset = U32(h, 164), wa->line_variant_record_size = static_cast<uint16_t>(U16(h, 168));
  wa->line_variant_count = Count(U32(h, 170), wa->line_variant_record_size);
  return MDB_OK;
}

void MDB_typ_close(MDB_typ_wa_type* wa) {
  if (wa == nullptr) return;
  if (wa->file != nullptr) mdb_fclose(&wa->file);
  *wa = MDB_typ_wa_type();
}

uint32_t mdb_typ_key(mdb_typ_loc_wa_type const* loc) {
  uint32_t base = 0;
  switch (loc->kind) {
    case MDB_TYP_KIND_AREA: base = 0x80; break;
    case MDB_TYP_KIND_LINE:
    case MDB_TYP_KIND_LINE_VARIANT: base = 0x40; break;
    case MDB_TYP_KIND_POINT: base = 0x100; break;
    default: return loc->brand_id;
  }
  uint32_t key = loc->subtype & 0x1Fu;
  if (loc->type >= base) {
    key |= 0x2000u | (((loc->type - base) & 0xFFu) << 5);
  } else {
    key |= (loc->type & 0xFFu) << 5;
  }
  if (loc->kind == MDB_TYP_KIND_LINE_VARIANT) key |= uint32_t{loc->variant_1} << 16 | uint32_t{loc->variant_2} << 24;
  return key;
}

unsigned mdb_typ_find_feature(MDB_typ_wa_type* wa, mdb_typ_loc_wa_type const* loc, uint32_t* data_offset) {
  *data_offset = 0xFFFFFFFFu;
  mtf::Index_t index;
  if (!mtf::IndexOf(wa, loc->kind, &index)) return MDB_FAIL;
  uint32_t const wanted = mdb_typ_key(loc);
  uint32_t low = 0, high = index.count;
  while (low < high) {
    uint32_t const probe = low + (high - low) / 2;
    uint32_t key = 0, offset = 0;
    if (unsigned const s = mtf::ReadIndexRecord(wa, index, probe, index.key_bytes, &key, &offset)) return s;
    if (wanted < key) {
      high = probe;
    } else if (wanted > key) {
      low = probe + 1;
    } else {
      *data_offset = offset;
      return MDB_OK;
    }
  }
  return MDB_OK;
}

unsigned mdb_typ_read_carea_info(MDB_typ_wa_type* wa, uint32_t data_offset, MDB_typ_carea_tag_type* out) {
  *out = MDB_typ_carea_tag_type();
  mdb_fbitbuf_tag_type fb;
  if (unsigned const s = mtf::RecordStart(wa, wa->area_data_offset, data_offset, &fb)) return s;
  uint8_t f = 0;
  if (unsigned const s = mtf::Byte(&fb, &f)) return s;
  if (unsigned const s = mtf::Colour(&fb, &out->day_colour_1)) return s;
  if (!(f & 0x02)) {
    if (unsigned const s = mtf::Colour(&fb, &out->day_colour_2)) return s;
  }
  if (f & 0x01) {
    if (unsigned const s = mtf::Colour(&fb, &out->night_colour_1)) return s;
    if (!(f & 0x04)) {
      if (unsigned const s = mtf::Colour(&fb, &out->night_colour_2)) return s;
    }
  } else {
    out->night_colour_1 = out->day_colour_1;
    out->night_colour_2 = out->day_colour_2;
  }
  out->style = 1;
  if (f & 0x08) {
    if (unsigned const s = mdb_fbitbuf_fetch_bytes(&fb, out->pattern, sizeof out->pattern)) return s;
    out->style = 2;
  }
  if (f & 0x10) {
    if (unsigned const s = mtf::LabelBlock(&fb, &out->label_position)) return s;
  }
  if (f & 0x20) {
    uint8_t font = 0;
    if (unsigned const s = mtf::Extension(&fb, &out->day_label_colour, &out->night_label_colour, &font)) return s;
    out->style = static_cast<uint8_t>(out->style | font << 2);
  }
  return MDB_OK;
}

unsigned mdb_typ_read_cline_info(MDB_typ_wa_type* wa, uint32_t data_offset, MDB_typ_cline_tag_type* out) {
  *out = MDB_typ_cline_tag_type();
  mdb_fbitbuf_tag_type fb;
  if (unsigned const s = mtf::RecordStart(wa, wa->line_data_offset, data_offset, &fb)) return s;
  uint32_t w = 0;
  if (unsigned const s = mdb_fbitbuf_fetch(&fb, &w, 16)) return s;
  uint8_t const rows = static_cast<uint8_t>((w >> 3) & 0x1F);
  if (unsigned const s = mtf::Colour(&fb, &out->day_colour_1)) return s;
  if (!(w & 0x02)) {
    if (unsigned const s = mtf::Colour(&fb, &out->day_colour_2)) return s;
  }
  if (w & 0x01) {
    if (unsigned const s = mtf::Colour(&fb, &out->night_colour_1)) return s;
    if (!(w & 0x04)) {
      if (unsigned const s = mtf::Colour(&fb, &out->night_colour_2)) return s;
    }
  } else {
    out->night_colour_1 = out->day_colour_1;
    out->night_colour_2 = out->day_colour_2;
  }
  out->pattern_rows = rows;
  if (rows > 0) {
    if (unsigned const s = mdb_fbitbuf_fetch_bytes(&fb, out->pattern, 4u * rows)) return s;
    if (w & 0x200) out->style |= 0x01;
  } else {
    if (unsigned const s = mtf::Byte(&fb, &out->width)) return s;
    if ((w & 0x06) != 0x06) {
      if (unsigned const s = mtf::Byte(&fb, &out->border_width)) return s;
    }
  }
  if (w & 0x100) {
    if (unsigned const s = mtf::LabelBlock(&fb, &out->label_position)) return s;
  }
  if (w & 0x400) {
    uint8_t font = 0;
    if (unsigned const s = mtf::Extension(&fb, &out->day_label_colour, &out->night_label_colour, &font)) return s;
    out->style = static_cast<uint8_t>(out->style | font << 1);
  }
  if (w & 0x800) out->style |= 0x10;
  return MDB_OK;
}

unsigned mdb_typ_read_cpnt_info(MDB_typ_wa_type* wa, uint32_t data_offset, MDB_typ_cpnt_info_type* out) {
  *out = MDB_typ_cpnt_info_type();
  mdb_fbitbuf_tag_type fb;
  if (unsigned const s = mtf::RecordStart(wa, wa->point_data_offset, data_offset, &fb)) return s;
  uint8_t f = 0;
  if (unsigned const s = mtf::Byte(&fb, &f)) return s;
  if (f & 0x03) {
    mdb_typ_img_hdr_type hdr;
    if (unsigned const s = mdb_typ_read_img_block(&fb, (f & 0x02) != 0, (f & 0x03) == 0x03, &hdr)) return s;
    mdb_typ_copy_image_fields(hdr, *out);
  }
  if (f & 0x04) {
    if (unsigned const s = mtf::LabelBlock(&fb, &out->label_position)) return s;
  }
  if (f & 0x08) {
    uint8_t font = 0;
    if (unsigned const s = mtf::Extension(&fb, &out->day_label_colour, &out->night_label_colour, &font)) return s;
    out->flags = static_cast<uint8_t>(out->flags | font << 2);
  }
  return MDB_OK;
}

unsigned MDB_typ_get_carea_info(MDB_typ_wa_type* wa, uint16_t type, uint8_t subtype, MDB_typ_carea_tag_type* out) {
  mdb_typ_loc_wa_type loc;
  loc.type = type, loc.subtype = subtype, loc.kind = MDB_TYP_KIND_AREA;
  uint32_t offset = 0;
  if (unsigned const s = mtf::Find(wa, loc, wa->area_data_length, &offset)) return s;
  return mdb_typ_read_carea_info(wa, offset, out);
}

unsigned MDB_typ_get_cline_info(MDB_typ_wa_type* wa, uint16_t type, uint8_t subtype, MDB_typ_cline_tag_type* out) {
  return MDB_typ_get_cline_info_ex(wa, type, subtype, 255, 255, out);
}

unsigned MDB_typ_get_cline_info_ex(MDB_typ_wa_type* wa, uint16_t type, uint8_t subtype, uint8_t variant_1,
                                   uint8_t variant_2, MDB_typ_cline_tag_type* out) {
  mdb_typ_loc_wa_type loc;
  loc.type = type, loc.subtype = subtype, loc.variant_1 = variant_1, loc.variant_2 = variant_2;
  uint32_t offset = 0;
  if (variant_1 != 255) {
    loc.kind = MDB_TYP_KIND_LINE_VARIANT;
    unsigned const s = mtf::Find(wa, loc, wa->line_data_length, &offset);
    if (s == MDB_OK) return mdb_typ_read_cline_info(wa, offset, out);
    if (s != MDB_NONE) return s;
  }
  loc.kind = MDB_TYP_KIND_LINE;
  if (unsigned const s = mtf::Find(wa, loc, wa->line_data_length, &offset)) return s;
  return mdb_typ_read_cline_info(wa, offset, out);
}

unsigned MDB_typ_get_cpnt_info(MDB_typ_wa_type* wa, uint16_t type, uint8_t subtype, MDB_typ_cpnt_info_type* out) {
  mdb_typ_loc_wa_type loc;
  loc.type = type, loc.subtype = subtype, loc.kind = MDB_TYP_KIND_POINT;
  uint32_t offset = 0;
  if (unsigned const s = mtf::Find(wa, loc, wa->point_data_length, &offset)) return s;
  return mdb_typ_read_cpnt_info(wa, offset, out);
}

unsigned MDB_typ_read_area_lyrs(MDB_typ_wa_type* wa, uint32_t* position, int16_t* types, int32_t* masks,
                                uint32_t* count, uint32_t max, bool backwards) {
  *count = 0;
  if (wa->file == nullptr || max == 0) return MDB_FAIL;
  uint64_t const start = wa->draw_order_offset;
  uint64_t const end = start + wa->draw_order_size;
  uint32_t const rec = wa->draw_order_record_size;
  if (wa->draw_order_size == 0) return MDB_NONE;
  if (rec < 5 || end > 0x7FFFFFFFu) return MDB_FAIL;
  if (*position == 0) {
    uint64_t const first = backwards ? (wa->draw_order_size >= rec ? end - rec : end) : start;
    *position = static_cast<uint32_t>(first);
  }
  uint64_t at = *position;
  if (at >= end || at < start) return MDB_NONE;
  uint32_t n = 0;
  for (;;) {
    uint8_t b[5];
    if (unsigned const s = mdb_fread(wa->file, static_cast<int32_t>(at), b, 5, nullptr)) {
      *count = n;
      return s;
    }
    // The record after this one in the direction of reading, or the end once passed.
    bool exhausted = false;
    uint64_t next = at;
    if (backwards) {
      if (at < start + rec) {
        exhausted = true;
      } else {
        next = at - rec;
      }
    } else {
      next = at + rec;
      if (next + rec > end) exhausted = true;
    }
    uint32_t const mask = mtf::Bytes(b + 1, 4);
    if (b[0] != 0) {
      types[n] = static_cast<int16_t>(mask != 0 ? 0x80 + b[0] : b[0]);
      masks[n] = static_cast<int32_t>(mask != 0 ? mask : 0xFFFFFFFFu);
      ++n;
    } else if (n > 0) {
      *position = static_cast<uint32_t>(exhausted ? end : next);
      break;
    }
    if (exhausted) {
      *position = static_cast<uint32_t>(end);
      break;
    }
    at = next;
    *position = static_cast<uint32_t>(at);
    if (n == max) break;
  }
  *count = n;
  return n == 0 ? MDB_NONE : MDB_OK;
}

unsigned MDB_typ_get_desc(MDB_typ_wa_type* wa, uint32_t label_position, uint8_t language, char* buffer,
                          uint32_t length) {
  if (buffer == nullptr || length == 0) return MDB_FAIL;
  std::memset(buffer, 0, length);
  if (label_position == 0xFFFFFFFFu) return MDB_NONE;
  mdb_fbitbuf_tag_type fb;
  if (unsigned const s = mdb_typ_bits_at(wa, label_position, &fb)) return s;
  uint32_t total = 0;
  if (unsigned const s = mdb_fbitbuf_get_var_sz(&fb, &total)) return s;
  uint32_t used = 0;
  bool first = true;
  bool complete_one = false;
  while (used < total) {
    uint8_t lang = 0;
    if (unsigned const s = mtf::Byte(&fb, &lang)) return s;
    ++used;
    bool const copy = first || lang == 0 || lang == language;
    first = false;
    uint32_t i = 0;
    bool complete = false;
    while (used < total) {
      uint8_t c = 0;
      if (unsigned const s = mtf::Byte(&fb, &c)) return s;
      ++used;
      if (copy) {
        if (i < length - 1) buffer[i] = static_cast<char>(c);
        ++i;
      }
      if (c == 0) {
        complete = true;
        break;
      }
    }
    if (copy) buffer[i < length ? i : length - 1] = 0;
    if (copy) buffer[length - 1] = 0;
    if (complete) complete_one = true;
    if (complete && lang == language) break;
  }
  return complete_one ? MDB_OK : MDB_NONE;
}

unsigned MDB_typ_get_first(MDB_typ_wa_type* wa, uint8_t kind, MDB_typ_item_type* item) {
  wa->cursor = 0;
  return MDB_typ_get_nxt(wa, kind, item);
}

unsigned MDB_typ_get_nxt(MDB_typ_wa_type* wa, uint8_t kind, MDB_typ_item_type* item) {
  mtf::Index_t index;
  if (wa->file == nullptr || item == nullptr || item->info == nullptr || !mtf::IndexOf(wa, kind, &index)) {
    return MDB_FAIL;
  }
  if (wa->cursor >= index.count) return MDB_NONE;
  uint32_t const at = wa->cursor++;
  if (kind == MDB_TYP_KIND_BRAND) {
    uint32_t const key_bytes = ((wa->brand_key_bits % 32u) + 7u) / 8u;
    uint32_t id = 0, offset = 0;
    if (unsigned const s = mtf::ReadIndexRecord(wa, index, at, key_bytes, &id, &offset)) return s;
    wa->cursor = at;
    unsigned const s = mdb_typ_read_cbrand_info(wa, key_bytes, id, static_cast<MDB_typ_cbrand_info_type*>(item->info));
    wa->cursor = at + 1;
    item->type = 0, item->subtype = 0, item->variant_1 = 0, item->variant_2 = 0;
    return s;
  }
  uint32_t key = 0, offset = 0;
  if (unsigned const s = mtf::ReadIndexRecord(wa, index, at, index.key_bytes, &key, &offset)) return s;
  if (offset >= index.data_length) return MDB_FAIL;
  uint32_t const base = kind == MDB_TYP_KIND_AREA ? 0x80 : kind == MDB_TYP_KIND_POINT ? 0x100 : 0x40;
  item->type = static_cast<uint16_t>(((key >> 5) & 0xFF) + ((key & 0x2000) ? base : 0));
  item->subtype = static_cast<uint8_t>(key & 0x1F);
  item->variant_1 = kind == MDB_TYP_KIND_LINE_VARIANT ? static_cast<uint8_t>(key >> 16) : 0;
  item->variant_2 = kind == MDB_TYP_KIND_LINE_VARIANT ? static_cast<uint8_t>(key >> 24) : 0;
  switch (kind) {
    case MDB_TYP_KIND_AREA: return mdb_typ_read_carea_info(wa, offset, static_cast<MDB_typ_carea_tag_type*>(item->info));
    case MDB_TYP_KIND_POINT: return mdb_typ_read_cpnt_info(wa, offset, static_cast<MDB_typ_cpnt_info_type*>(item->info));
    default: return mdb_typ_read_cline_info(wa, offset, static_cast<MDB_typ_cline_tag_type*>(item->info));
  }
}

bool mdb_is_unmarked_abe_map(uint16_t family) { return mtf::InFamilyList(family); }
