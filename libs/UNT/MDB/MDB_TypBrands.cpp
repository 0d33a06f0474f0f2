// Brands of the custom drawing types file: the brand index and brand data with their bitmap
// and svgz images (the image nearest to a wanted size), the label pool, the brand name and
// brand identifier tables, and membership in sorted lists of brand identifiers.
#include <cstdlib>
#include <cstring>

#include "MDB_Collation.h"
#include "MDB_FileBuffers.h"
#include "MDB_HostPort.h"
#include "MDB_TypFile.h"

namespace mdb_typ_brands {

// Assembles n bytes, lowest first; n is at most 4, as the result has 32 bits.
uint32_t Le(uint8_t const* b, uint32_t n) {
  uint32_t v = 0;
  for (uint32_t i = 0; i < n; ++i) v |= uint32_t{b[i]} << (8 * i);
  return v;
}

unsigned Byte(mdb_fbitbuf_tag_type* fb, uint8_t* out) {
  uint32_t v = 0;
  if (unsigned const s = mdb_fbitbuf_fetch(fb, &v, 8)) return s;
  *out = static_cast<uint8_t>(v);
  return MDB_OK;
}

// Reads record i of a fixed-size table into up to 16 bytes: 3 past the count.
unsigned Record(MDB_typ_wa_type const* wa, uint32_t offset, uint32_t record_size, uint32_t count, uint32_t i,
                uint32_t need, uint8_t* out) {
  if (i >= count) return MDB_NONE;
  // A format whose fields need more bytes than the record holds is refused, since the read would
  // run into the next record.
  if (need > record_size) return MDB_FAIL;
  uint64_t const at = uint64_t{offset} + uint64_t{i} * record_size;
  // The host port takes a signed 32-bit offset; the sum is made in 64 bits so that it cannot wrap
  // before this check.
  if (at + need > 0x7FFFFFFFu) return MDB_FAIL;
  if (need == 0) return MDB_OK;
  return mdb_fread(wa->file, static_cast<int32_t>(at), out, need, nullptr);
}

// Field widths of a record format: 0 absent, above 4 unreadable.
bool Width(uint32_t format, unsigned shift, uint32_t* width) {
  *width = (format >> shift) & 7;
  return *width <= 4;
}

uint32_t Field(uint8_t const* b, uint32_t* at, uint32_t width) {
  // An absent field yields the all-ones marker and leaves the read position alone, so the fields
  // after it still line up.
  if (width == 0) return 0xFFFFFFFFu;
  uint32_t const v = Le(b + *at, width);
  *at += width;
  return v;
}

// Position of a brand's data record, 1 when the brand is not in the index.
unsigned BrandData(MDB_typ_wa_type* wa, uint32_t brand_id, uint32_t* position) {
  mdb_typ_loc_wa_type loc;
  loc.kind = MDB_TYP_KIND_BRAND;
  loc.brand_id = brand_id;
  uint32_t offset = 0;
  // A failed lookup, the marker offset and an offset outside the brand data all give the same
  // MDB_FAIL, so callers cannot tell a missing brand from a read error.
  if (wa->file == nullptr || mdb_typ_find_feature(wa, &loc, &offset) != MDB_OK || offset == 0xFFFFFFFFu ||
      offset >= wa->brand_data_length) {
    return MDB_FAIL;
  }
  *position = wa->brand_data_offset + offset;
  return MDB_OK;
}

// Comparing rather than subtracting keeps the order right for large values: 3 minus 0xFFFFFFFF
// would wrap to 4 and look greater.
int Compare(uint32_t a, uint32_t b) { return a < b ? -1 : a > b ? 1 : 0; }

}  // namespace mdb_typ_brands

namespace mtb = mdb_typ_brands;

void MDB_typ_init_cbrand_options(MDB_typ_cbrand_image_options_type* options) {
  *options = MDB_typ_cbrand_image_options_type();
}

unsigned MDB_typ_get_cbrand_image_info(uint32_t brand_id, MDB_typ_wa_type* wa, MDB_typ_image_info_type* info,
                                       bool day, uint8_t width, uint8_t height) {
  MDB_typ_cbrand_image_options_type options;
  MDB_typ_init_cbrand_options(&options);
  options.day = day ? 1 : 0;
  // A width or height of 0 means no wish, and the default from the options stays in force.
  if (width != 0) options.width = width;
  if (height != 0) options.height = height;
  return MDB_typ_get_cbrand_image_info_ex(brand_id, wa, info, &options);
}

// Only the low six bits count images, so 0x43 means 3; a brand with no images is reported as
// MDB_NONE.
unsigned mdb_typ_get_cbrand_count(uint8_t count_byte, uint8_t* count) {
  *count = count_byte & 0x3F;
  return *count == 0 ? MDB_NONE : MDB_OK;
}

unsigned mdb_typ_read_image_header(mdb_fbitbuf_tag_type* fb, uint8_t* flags, uint8_t* width, uint8_t* height) {
  if (unsigned const s = mtb::Byte(fb, flags)) return s;
  if (unsigned const s = mtb::Byte(fb, width)) return s;
  return mtb::Byte(fb, height);
}

// Walks the brand's images and remembers where the best one starts, then decodes just that one. An
// error during the walk only ends it: an image chosen earlier is still returned, and without one
// the position stays all ones, which the decoder refuses.
unsigned MDB_typ_get_cbrand_image_info_ex(uint32_t brand_id, MDB_typ_wa_type* wa, MDB_typ_image_info_type* info,
                                          MDB_typ_cbrand_image_options_type const* options) {
  uint32_t chosen = 0xFFFFFFFFu;
  uint32_t position = 0;
  mdb_fbitbuf_tag_type fb;
  uint8_t count_byte = 0, count = 0;
  if (mtb::BrandData(wa, brand_id, &position) == MDB_OK && mdb_typ_bits_at(wa, position, &fb) == MDB_OK &&
      mtb::Byte(&fb, &count_byte) == MDB_OK && mdb_typ_get_cbrand_count(count_byte, &count) == MDB_OK) {
    uint32_t best_w = 255, best_h = 255;
    for (uint8_t i = 0; i < count; ++i) {
      // An exact match ends the search, unless a vector image is preferred, as one may still
      // follow.
      if (best_w == 0 && best_h == 0 && options->prefer_vector == 0) break;
      uint32_t length = 0;
      if (mdb_fbitbuf_get_var_sz(&fb, &length) != MDB_OK) break;
      // The stored length counts from here, at the image's flags byte, so start plus length is
      // where the next image's length begins.
      uint32_t const start = mdb_typ_bits_tell(&fb);
      uint8_t g = 0, w = 0, h = 0;
      if (mdb_typ_read_image_header(&fb, &g, &w, &h) != MDB_OK) break;
      // Bits 2 and 3 of the flags mark a vector image. The first one is taken when vectors are
      // preferred; otherwise it is passed over.
      if (g & 0x0C) {
        if (options->prefer_vector != 0) {
          chosen = start;
          break;
        }
      } else {
        uint32_t const dw = static_cast<uint32_t>(std::abs(int{options->width} - int{w}));
        uint32_t const dh = static_cast<uint32_t>(std::abs(int{options->height} - int{h}));
        // A bitmap replaces the current choice only when it is closer in both width and height.
        // With 32x32 wanted, a 24x24 image differs by 8 and 8; a later 30x20 one differs by 2 and
        // 12 and is not taken.
        if (dw < best_w && dh < best_h) {
          chosen = start;
          best_w = dw, best_h = dh;
        }
      }
      // Seeking from the image's start is needed because only its three header bytes have been
      // read so far.
      if (mdb_typ_bits_at(wa, uint64_t{start} + length, &fb) != MDB_OK) break;
    }
  }
  return mdb_typ_cbrand_read_image_info(chosen, wa, info, options);
}

// Decodes the image whose flags byte is at the position. The result is reset first, so whatever
// the image lacks keeps its default.
unsigned mdb_typ_cbrand_read_image_info(uint32_t position, MDB_typ_wa_type* wa, MDB_typ_image_info_type* info,
                                        MDB_typ_cbrand_image_options_type const* options) {
  *info = MDB_typ_image_info_type();
  info->day = options->day;
  if (position == 0xFFFFFFFFu || uint64_t{position} >= uint64_t{wa->brand_data_offset} + wa->brand_data_length) {
    return MDB_FAIL;
  }
  mdb_fbitbuf_tag_type fb;
  if (unsigned const s = mdb_typ_bits_at(wa, position, &fb)) return s;
  uint8_t g = 0;
  if (unsigned const s = mtb::Byte(&fb, &g)) return s;
  if ((g & 3) == 0) {
    // MDB_OK here comes with is_vector unset and no image positions filled in: either the image is
    // a vector one and none was asked for, or its flags announce neither kind.
    if (options->prefer_vector == 0 || (g & 0x0C) == 0) return MDB_OK;
    // Width and height are read only to get past them to the length of the first vector image.
    uint8_t w = 0, h = 0;
    if (unsigned const s = mtb::Byte(&fb, &w)) return s;
    if (unsigned const s = mtb::Byte(&fb, &h)) return s;
    uint32_t l1 = 0;
    if (unsigned const s = mdb_fbitbuf_get_var_sz(&fb, &l1)) return s;
    info->vector_day_position = mdb_typ_bits_tell(&fb);
    info->vector_day_length = l1;
    // With just bit 3 set, a second image for the night follows the first, behind its own length.
    if ((g & 0x0C) == 0x08) {
      if (unsigned const s = mdb_typ_bits_skip(&fb, l1)) return s;
      uint32_t l2 = 0;
      if (unsigned const s = mdb_fbitbuf_get_var_sz(&fb, &l2)) return s;
      info->vector_night_position = mdb_typ_bits_tell(&fb);
      info->vector_night_length = l2;
    }
    info->is_vector = 1;
    return MDB_OK;
  }
  mdb_typ_img_hdr_type hdr;
  if (unsigned const s = mdb_typ_read_img_block(&fb, (g & 2) != 0, (g & 3) == 3, &hdr)) return s;
  mdb_typ_copy_image_fields(hdr, *info);
  return MDB_OK;
}

void mdb_typ_image_info_as_cpnt(MDB_typ_image_info_type const* info, MDB_typ_cpnt_info_type* out) {
  *out = MDB_typ_cpnt_info_type();
  mdb_typ_copy_image_fields(*info, *out);
  // Only the two low bits, which describe the bitmap, are kept; the vector bits have no place in a
  // component's flags.
  out->flags &= 3;
}

// Works for bitmaps only: the image is recast as a component so that the symbol reader for those
// can load it. Vector images go through MDB_typ_get_cbrand_svgz_image.
unsigned MDB_typ_get_cbrand_image(MDB_typ_wa_type* wa, MDB_typ_image_info_type const* info, MDB_typ_image_type* image,
                                  bool day) {
  if (info->is_vector != 0) return MDB_FAIL;
  MDB_typ_cpnt_info_type as_point;
  mdb_typ_image_info_as_cpnt(info, &as_point);
  return MDB_typ_get_cpnt_sym(wa, &as_point, image, day);
}

// The caller provides the buffer, with room for the day or night length that applies; nothing is
// allocated and no terminator is added. The bytes are copied as stored, still compressed.
unsigned MDB_typ_get_cbrand_svgz_image(MDB_typ_wa_type* wa, MDB_typ_image_info_type const* info, char** buffer) {
  // A day request without a day image turns to the night one, but a night request never turns to
  // the day image.
  bool const use_day = info->day != 0 && info->vector_day_position != 0xFFFFFFFFu;
  uint32_t const position = use_day ? info->vector_day_position : info->vector_night_position;
  uint32_t const length = use_day ? info->vector_day_length : info->vector_night_length;
  if (position == 0xFFFFFFFFu) return MDB_NONE;
  if (buffer == nullptr || *buffer == nullptr || wa->file == nullptr || position > 0x7FFFFFFFu) return MDB_FAIL;
  if (length == 0) return MDB_OK;
  return mdb_fread(wa->file, static_cast<int32_t>(position), *buffer, length, nullptr);
}

// Reads the index record at the work area's cursor, which the caller must have set. The brand
// identifier is taken from the argument and not checked against the record.
unsigned mdb_typ_read_cbrand_info(MDB_typ_wa_type* wa, uint32_t key_bytes, uint32_t brand_id,
                                  MDB_typ_cbrand_info_type* out) {
  *out = MDB_typ_cbrand_info_type();
  out->brand_id = brand_id;
  if (wa->file == nullptr || wa->cursor >= wa->brand_count || key_bytes > 4) return MDB_FAIL;
  uint32_t const ofs_bytes = mdb_typ_offset_bytes(wa->brand_data_length);
  uint8_t b[4] = {};
  // The record begins with the key; the data offset sits behind it, as wide as the length of the
  // brand data requires.
  uint64_t const at = uint64_t{wa->brand_index_offset} + uint64_t{wa->cursor} * wa->brand_index_record_size + key_bytes;
  if (at + ofs_bytes > 0x7FFFFFFFu) return MDB_FAIL;
  if (unsigned const s = mdb_fread(wa->file, static_cast<int32_t>(at), b, ofs_bytes, nullptr)) return s;
  out->data_offset = mtb::Le(b, ofs_bytes);
  if (out->data_offset >= wa->brand_data_length) return MDB_FAIL;
  uint64_t const record = uint64_t{wa->brand_data_offset} + out->data_offset;
  if (record > 0x7FFFFFFFu) return MDB_FAIL;
  uint8_t count_byte = 0;
  if (unsigned const s = mdb_fread(wa->file, static_cast<int32_t>(record), &count_byte, 1, nullptr)) return s;
  return mdb_typ_get_cbrand_count(count_byte, &out->image_count);
}

// The entries must have room for image_count records, a number taken from the brand as
// mdb_typ_read_cbrand_info fills it in.
unsigned mdb_typ_get_all_review_image_info(MDB_typ_cbrand_info_type const* brand, MDB_typ_wa_type* wa,
                                           MDB_typ_image_review_info_type* entries) {
  mdb_fbitbuf_tag_type fb;
  if (unsigned const s = mdb_typ_bits_at(wa, uint64_t{wa->brand_data_offset} + brand->data_offset, &fb)) return s;
  uint8_t count_byte = 0;
  if (unsigned const s = mtb::Byte(&fb, &count_byte)) return s;
  MDB_typ_cbrand_image_options_type options;
  // Without this preference, vector images would come back as successful but empty entries.
  options.prefer_vector = 1;
  for (uint8_t i = 0; i < brand->image_count; ++i) {
    entries[i].brand_id = brand->brand_id;
    uint32_t length = 0;
    if (unsigned const s = mdb_fbitbuf_get_var_sz(&fb, &length)) return s;
    uint32_t const start = mdb_typ_bits_tell(&fb);
    uint8_t g = 0, w = 0, h = 0;
    if (unsigned const s = mdb_typ_read_image_header(&fb, &g, &w, &h)) return s;
    if (unsigned const s = mdb_typ_cbrand_read_image_info(start, wa, &entries[i].info, &options)) return s;
    if (unsigned const s = mdb_typ_bits_at(wa, uint64_t{start} + length, &fb)) {
      // After the last image there may be nothing left to seek to, so a failure there does not
      // matter; before it, the walk cannot go on.
      if (i + 1 < brand->image_count) return s;
    }
  }
  return MDB_OK;
}

// Copies as much as fits without knowing the label's length: a label that ends sooner is cut by
// its own zero byte, a longer one is truncated to the buffer. The buffer holds an empty string on
// the early failures.
unsigned mdb_typ_get_lbl(MDB_typ_wa_type const* wa, uint32_t label_offset, char* buffer, uint32_t length) {
  if (buffer == nullptr || length == 0) return MDB_FAIL;
  buffer[0] = 0;
  if (wa->label_pool_format & 7) return MDB_FAIL;
  if (label_offset >= wa->label_pool_size) return MDB_NONE;
  uint32_t const room = wa->label_pool_size - label_offset;
  // One byte is kept for the terminator. At offset 990 of a pool of 1000 bytes, a 152-byte buffer
  // gets 9 bytes and a zero.
  uint32_t const n = (length < room ? length : room) - 1;
  uint64_t const at = uint64_t{wa->label_pool_offset} + label_offset;
  if (at + n > 0x7FFFFFFFu || wa->file == nullptr) return MDB_FAIL;
  if (n > 0) {
    if (unsigned const s = mdb_fread(wa->file, static_cast<int32_t>(at), buffer, n, nullptr)) return s;
  }
  buffer[n] = 0;
  return MDB_OK;
}

unsigned MDB_typ_get_lbl(MDB_typ_wa_type const* wa, uint32_t label_offset, char* buffer, uint32_t length) {
  return mdb_typ_get_lbl(wa, label_offset, buffer, length);
}

unsigned get_brand_name_rec(MDB_typ_wa_type const* wa, uint32_t index, brand_name_t* out) {
  uint32_t wl = 0, wi = 0;
  if (index >= wa->brand_name_count) return MDB_NONE;
  // The format packs the label width in bits 0-2, the identifier width in bits 3-5 and the
  // presence of one more byte in bit 6. So 0x5B means 3 + 3 + 1 = 7 bytes; the most possible is 9,
  // which fits the 16-byte buffer.
  if (!mtb::Width(wa->brand_name_format, 0, &wl) || !mtb::Width(wa->brand_name_format, 3, &wi)) return MDB_FAIL;
  uint32_t const we = (wa->brand_name_format >> 6) & 1;
  uint8_t b[16] = {};
  if (unsigned const s = mtb::Record(wa, wa->brand_name_offset, wa->brand_name_record_size, wa->brand_name_count,
                                     index, wl + wi + we, b)) {
    return s;
  }
  uint32_t at = 0;
  out->label_offset = mtb::Field(b, &at, wl);
  out->brand_id = mtb::Field(b, &at, wi);
  out->extra = we ? b[at] : 0;
  return MDB_OK;
}

unsigned get_brand_id_rec(MDB_typ_wa_type const* wa, uint32_t index, brand_id_t* out) {
  uint32_t wi = 0, wl = 0;
  if (index >= wa->brand_id_count) return MDB_NONE;
  // Here the identifier comes first and the label second, the reverse of the brand name table.
  if (!mtb::Width(wa->brand_id_format, 0, &wi) || !mtb::Width(wa->brand_id_format, 3, &wl)) return MDB_FAIL;
  uint32_t const wv = (wa->brand_id_format >> 6) & 1;
  uint8_t b[16] = {};
  if (unsigned const s = mtb::Record(wa, wa->brand_id_offset, wa->brand_id_record_size, wa->brand_id_count, index,
                                     wi + wl + wv, b)) {
    return s;
  }
  uint32_t at = 0;
  out->brand_id = mtb::Field(b, &at, wi);
  out->label_offset = mtb::Field(b, &at, wl);
  // The last byte holds the variant in its low seven bits and the default mark in the top one:
  // 0x85 is variant 5, marked as default.
  out->variant = wv ? static_cast<uint8_t>(b[at] & 0x7F) : 0;
  out->is_default = wv ? static_cast<uint8_t>(b[at] >> 7) : 0;
  return MDB_OK;
}

// Used for both sorting and searching, so the lists sorted here are in the order the membership
// test expects.
int mdb_cbrand_qsort_compare_uint32(void const* a, void const* b) {
  return mtb::Compare(*static_cast<uint32_t const*>(a), *static_cast<uint32_t const*>(b));
}

// An exact search halves the name table, which must be sorted by the collation, and gives at most
// one identifier. Otherwise each label is scanned for the name as a part of it. The count is
// written only on success.
unsigned MDB_typ_find_brand_ids(MDB_typ_wa_type* wa, char const* name, bool exact, uint32_t max, uint32_t* ids,
                                uint32_t* count) {
  if (wa->brand_name_count == 0) return MDB_NONE;
  // Labels can be compared only with a collation for the file's own code page.
  if (wa->collation == nullptr || wa->collation->code_page != wa->code_page || name == nullptr) return MDB_FAIL;
  char label[152];
  if (exact) {
    // The first record whose label does not sort before the name.
    uint32_t low = 0, high = wa->brand_name_count;
    while (low < high) {
      uint32_t const probe = low + (high - low) / 2;
      brand_name_t rec;
      if (get_brand_name_rec(wa, probe, &rec) != MDB_OK || rec.label_offset == 0xFFFFFFFFu ||
          mdb_typ_get_lbl(wa, rec.label_offset, label, sizeof label) != MDB_OK) {
        return MDB_NONE;
      }
      if (mdb_chr_strncmp_lvls(wa->collation, name, label, 0xFFFFFFFFu, 0) > 0) {
        low = probe + 1;
      } else {
        high = probe;
      }
    }
    // The record is read again because the buffer holds the last label probed, not necessarily the
    // one at low. When every label sorts before the name, low equals the count and the read fails,
    // which gives MDB_NONE.
    brand_name_t rec;
    if (get_brand_name_rec(wa, low, &rec) != MDB_OK || rec.label_offset == 0xFFFFFFFFu ||
        mdb_typ_get_lbl(wa, rec.label_offset, label, sizeof label) != MDB_OK ||
        mdb_chr_strncmp_lvls(wa->collation, name, label, 0xFFFFFFFFu, 0) != 0 || rec.brand_id == 0xFFFFFFFFu) {
      return MDB_NONE;
    }
    if (max == 0) return MDB_NO_ROOM;
    ids[0] = rec.brand_id;
    *count = 1;
    return MDB_OK;
  }
  uint32_t n = 0;
  for (uint32_t i = 0; i < wa->brand_name_count; ++i) {
    brand_name_t rec;
    if (unsigned const s = get_brand_name_rec(wa, i, &rec)) return s;
    if (rec.label_offset == 0xFFFFFFFFu) return MDB_NONE;
    if (unsigned const s = mdb_typ_get_lbl(wa, rec.label_offset, label, sizeof label)) return s;
    uint32_t position = 0, length = 0;
    if (mdb_chr_strstr(wa->collation, label, name, &position, &length) == nullptr) continue;
    // The room is checked only when another match turns up, so exactly max matches still succeed.
    // On overflow the identifiers found so far are in the array, unsorted.
    if (n == max) return MDB_NO_ROOM;
    ids[n++] = rec.brand_id;
  }
  *count = n;
  // Matches arrive in name order, so they are sorted by identifier; an identifier with several
  // matching names appears more than once.
  std::qsort(ids, n, sizeof *ids, mdb_cbrand_qsort_compare_uint32);
  return MDB_OK;
}

// Finds the run of records with the identifier by two binary searches, which need the table in
// ascending order, and then picks one record of the run by variant.
unsigned MDB_typ_find_brand_label_id_ex(MDB_typ_wa_type* wa, uint32_t brand_id, uint32_t* label_offset,
                                        bool need_table, uint8_t variant) {
  if (need_table && !wa->has_brand_id_table) return MDB_NONE;
  if (wa->brand_id_count == 0) return MDB_NONE;
  // The first record with the identifier, then the end of its run.
  uint32_t low = 0, high = wa->brand_id_count;
  brand_id_t rec;
  while (low < high) {
    uint32_t const probe = low + (high - low) / 2;
    if (get_brand_id_rec(wa, probe, &rec) != MDB_OK) return MDB_FAIL;
    if (rec.brand_id < brand_id) {
      low = probe + 1;
    } else {
      high = probe;
    }
  }
  uint32_t const first = low;
  // The second search starts at the run's first record and looks for the first larger identifier.
  // For 7 in 5, 7, 7, 9 the run starts at 1 and this ends at 3, so there are 2 matches.
  high = wa->brand_id_count;
  while (low < high) {
    uint32_t const probe = low + (high - low) / 2;
    if (get_brand_id_rec(wa, probe, &rec) != MDB_OK) return MDB_FAIL;
    if (rec.brand_id <= brand_id) {
      low = probe + 1;
    } else {
      high = probe;
    }
  }
  uint32_t const matches = low - first;
  if (matches == 0) return MDB_NONE;
  // The run's first record is the answer when variants are absent, or when neither the wanted
  // variant nor a default is found.
  uint32_t taken = first;
  bool const has_variants = ((wa->brand_id_format >> 6) & 1) != 0;
  if (matches > 1 && has_variants) {
    uint32_t default_at = 0xFFFFFFFFu;
    bool found = false;
    for (uint32_t i = first; i < first + matches; ++i) {
      if (get_brand_id_rec(wa, i, &rec) != MDB_OK) return MDB_FAIL;
      // The wanted variant wins at once; a default is only remembered, since the match may come
      // later in the run.
      if (rec.variant == variant) {
        taken = i;
        found = true;
        break;
      }
      if (rec.is_default) default_at = i;
    }
    if (!found && default_at != 0xFFFFFFFFu) taken = default_at;
  }
  // The searches leave some other record in rec, so the chosen one is read again.
  if (get_brand_id_rec(wa, taken, &rec) != MDB_OK) return MDB_FAIL;
  *label_offset = rec.label_offset;
  return MDB_OK;
}

unsigned MDB_typ_find_brand_label_id(MDB_typ_wa_type* wa, uint32_t brand_id, uint32_t* label_offset, bool need_table) {
  return MDB_typ_find_brand_label_id_ex(wa, brand_id, label_offset, need_table, 0);
}

unsigned MDB_typ_find_brand_label_ex2(MDB_typ_wa_type* wa, uint32_t brand_id, char* buffer, uint32_t length,
                                      bool need_table, uint8_t variant) {
  uint32_t offset = 0;
  if (unsigned const s = MDB_typ_find_brand_label_id_ex(wa, brand_id, &offset, need_table, variant)) return s;
  // A record without a label field gives the all-ones offset, which lies past any pool, so the
  // result is MDB_NONE.
  return mdb_typ_get_lbl(wa, offset, buffer, length);
}

unsigned MDB_typ_find_brand_label_ex(MDB_typ_wa_type* wa, uint32_t brand_id, char* buffer, uint32_t length,
                                     bool need_table) {
  return MDB_typ_find_brand_label_ex2(wa, brand_id, buffer, length, need_table, 0);
}

// Insists on the brand identifier table being flagged as present and asks for variant 0.
unsigned MDB_typ_find_brand_label(MDB_typ_wa_type* wa, uint32_t brand_id, char* buffer, uint32_t length) {
  return MDB_typ_find_brand_label_ex2(wa, brand_id, buffer, length, true, 0);
}

// The list must be in ascending unsigned order for the binary search; a null or empty list
// contains nothing.
int MDB_typ_is_brand_in_array(uint32_t brand_id, uint32_t const* sorted_ids, int32_t count) {
  if (sorted_ids == nullptr || count <= 0) return 0;
  return std::bsearch(&brand_id, sorted_ids, static_cast<std::size_t>(count), sizeof *sorted_ids,
                      mdb_cbrand_qsort_compare_uint32) != nullptr
             ? 1
             : 0;
}
