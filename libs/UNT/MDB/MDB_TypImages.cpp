// Point symbols and brand bitmaps of the custom drawing types file: the image block, its
// colour tables and packed pixel indices read into the caller's buffers, and the expansion of
// images and of area and line patterns into colour words.
#include <cstring>

#include "MDB_FileBuffers.h"
#include "MDB_TypFile.h"

namespace mdb_typ_images {

// Bits per colour of a colour mode.
uint8_t ModeBits(uint32_t mode) { return mode == 2 ? 28 : mode == 3 ? 32 : 24; }

// Bits per pixel index for k colours: the binary digits of k rounded up to a power of two.
uint8_t IndexBits(uint32_t k) {
  // The count itself is measured, not the highest index: 3 colours have 2 digits and take 2 bits,
  // while 4 colours have 3 digits and take 4 bits. A count of 0 or 1 still takes 1 bit.
  uint32_t digits = 0;
  while (digits < 32 && (k >> digits) != 0) ++digits;
  if (digits <= 1) return 1;
  if (digits <= 2) return 2;
  if (digits <= 4) return 4;
  if (digits <= 8) return 8;
  return 16;
}

// Each row of packed indices starts on a byte boundary, so 17 pixels of 4 bits (68 bits) take 9
// bytes. The product is widened to 64 bits before it is rounded up.
uint64_t RowBytes(uint32_t width, uint32_t bits) { return (uint64_t{width} * bits + 7) / 8; }

// Bytes of the pixels of an image: packed index rows, or the true-colour pixels with the key.
uint64_t PixelBytes(uint32_t width, uint32_t height, uint32_t bits, bool palette, bool key) {
  if (palette) return RowBytes(width, bits) * height;
  // True-colour pixels run on without row padding and are rounded up once at the end: 3 x 3 pixels
  // of 28 bits are 252 bits, so 32 bytes. The key counts as one more colour in front.
  return (uint64_t{bits} * ((key ? 1 : 0) + uint64_t{width} * height) + 7) / 8;
}

// Drops the bits left in the current byte.
void Align(mdb_fbitbuf_tag_type* fb) {
  uint32_t const extra = fb->bits % 8;
  if (extra != 0) {
    uint32_t dropped;
    mdb_fbitbuf_fetch(fb, &dropped, extra);
  }
}

// Splits the word that precedes each colour section: bits 0-11 are the number of stored colours,
// bits 12-13 the mode, and the top two bits are ignored. 0x1005 gives 5 colours in mode 1, where
// the transparent colour is not counted.
unsigned ColourWord(mdb_fbitbuf_tag_type* fb, uint32_t* count, uint32_t* mode) {
  uint32_t w = 0;
  if (unsigned const s = mdb_fbitbuf_fetch(fb, &w, 16)) return s;
  *count = w & 0xFFF;
  *mode = (w >> 12) & 3;
  return MDB_OK;
}

// Reads palette or true-colour pixels of one part (day or night) into the caller's buffers.
unsigned Pixels(mdb_fbitbuf_tag_type* fb, mdb_typ_img_hdr_type const* hdr, uint8_t bits, bool palette, bool key,
                MDB_typ_image_type* image, unsigned index_shortage) {
  // Capacity is checked before anything is read. The caller chooses the status for a short index
  // buffer, while a short colour buffer gives MDB_NO_ROOM.
  uint32_t const w = hdr->width, h = hdr->height;
  if (palette) {
    uint64_t const n = RowBytes(w, bits) * h;
    if (image->indices == nullptr || image->index_capacity < n) return index_shortage;
    return mdb_fbitbuf_fetch_bytes(fb, image->indices, static_cast<uint32_t>(n));
  }
  uint32_t const n = w * h;
  if (image->colours == nullptr || image->colour_capacity < n) return MDB_NO_ROOM;
  uint32_t key_colour = 0;
  // The key colour stands before the pixels. It goes with mode 1, whose colours have 24 bits, so
  // the alignment after this one-entry read drops nothing and the pixels follow directly.
  if (key) {
    if (unsigned const s = mdb_typ_read_clr_tbl(fb, 1, bits, nullptr, &key_colour)) return s;
  }
  return mdb_typ_read_clr_tbl(fb, n, bits, key ? &key_colour : nullptr, image->colours);
}

// The count includes the transparent entry, which is not stored in the file but appended as the
// last one: a count of 6 reads 5 colours and sets entry 5. A transparent palette needs a count of
// at least 1, which both callers check.
unsigned Palette(mdb_fbitbuf_tag_type* fb, uint32_t count, uint8_t bits, bool transparent, MDB_typ_image_type* image) {
  if (image->colours == nullptr || image->colour_capacity < count) return MDB_NO_ROOM;
  uint32_t const stored = transparent ? count - 1 : count;
  if (unsigned const s = mdb_typ_read_clr_tbl(fb, stored, bits, nullptr, image->colours)) return s;
  if (transparent) image->colours[count - 1] = kMdbTypNoColour;
  return MDB_OK;
}

}  // namespace mdb_typ_images

namespace mti = mdb_typ_images;

unsigned mdb_typ_read_clr_tbl(mdb_fbitbuf_tag_type* fb, uint32_t count, uint8_t bits, uint32_t const* key,
                              uint32_t* out) {
  if (bits != 24 && bits != 28 && bits != 32) return MDB_FAIL;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t v = 0;
    if (unsigned const s = mdb_fbitbuf_fetch(fb, &v, bits)) return s;
    // The top four bits of a 28-bit colour become the high byte in steps of 16, with 15 stretched
    // to 0xFF: 0x8123456 becomes 0x80123456.
    if (bits == 28) {
      uint32_t const t = v >> 24;
      v = (v & 0xFFFFFFu) | (t == 15 ? 0xFF000000u : (t * 16u) << 24);
    }
    // The comparison uses the converted word. The key was read through this same function, so both
    // sides have the same form.
    if (key != nullptr && v == *key) v = kMdbTypNoColour;
    out[i] = v;
  }
  // Every table ends on a whole byte: three 28-bit colours are 84 bits, so 4 more are dropped to
  // make 11 bytes. The skips over colour tables round up the same way, and the two must stay in
  // step.
  mti::Align(fb);
  return MDB_OK;
}

// Only the geometry is kept. Colours and pixels are skipped by computed size, and mdb_typ_read_sym
// later walks the same layout from the recorded position.
unsigned mdb_typ_read_img_block(mdb_fbitbuf_tag_type* fb, bool night, bool night_image, mdb_typ_img_hdr_type* out) {
  *out = mdb_typ_img_hdr_type();
  uint32_t wh = 0;
  if (unsigned const s = mdb_fbitbuf_fetch(fb, &wh, 16)) return s;
  out->width = static_cast<uint8_t>(wh);
  out->height = static_cast<uint8_t>(wh >> 8);
  uint32_t n = 0, mode = 0;
  if (unsigned const s = mti::ColourWord(fb, &n, &mode)) return s;
  // Taken after the day colour word, so a later read starts directly at the day colours.
  out->image_position = mdb_typ_bits_tell(fb);
  bool const t = mode == 1;
  out->flags = t ? 1 : 0;
  uint8_t const cbits = mti::ModeBits(mode);
  out->day_colour_count = n + (t ? 1 : 0);
  // Zero colour bits mark a true-colour image, whose pixel bits are then the bits per colour. The
  // colour count cannot serve as that mark, because the transparent colour makes it 1 even when
  // none are stored.
  if (n > 0) {
    out->day_colour_bits = cbits;
    out->day_pixel_bits = mti::IndexBits(out->day_colour_count);
  } else {
    out->day_pixel_bits = cbits;
  }
  // Only stored colours count here. A 16 x 16 image with the word 0x1005 has 15 bytes of colours,
  // then 6 colours including the transparent one, hence 4-bit indices and 128 bytes of pixels: 143
  // in all.
  uint64_t skip = (uint64_t{cbits} * (n > 0 ? n : 0) + 7) / 8;
  skip += mti::PixelBytes(out->width, out->height, out->day_pixel_bits, n > 0, t);
  if (unsigned const s = mdb_typ_bits_skip(fb, skip)) return s;
  if (!night) return MDB_OK;
  uint32_t n2 = 0, mode2 = 0;
  if (unsigned const s = mti::ColourWord(fb, &n2, &mode2)) return s;
  bool const t2 = mode2 == 1;
  if (t2) out->flags |= 2;
  uint8_t const cbits2 = mti::ModeBits(mode2);
  out->night_colour_count = n2 + (t2 ? 1 : 0);
  if (n2 == 0) {
    out->night_pixel_bits = cbits2;
  } else {
    out->night_colour_bits = cbits2;
    // Without a night image the pixel bits stay 0, which tells the readers that the night palette
    // goes with the day indices. With no night colours stored, true-colour night pixels are
    // assumed whatever night_image says.
    if (night_image) out->night_pixel_bits = mti::IndexBits(out->night_colour_count);
  }
  skip = (uint64_t{cbits2} * n2 + 7) / 8;
  if (out->night_pixel_bits != 0) {
    skip += mti::PixelBytes(out->width, out->height, out->night_pixel_bits, n2 > 0, t2);
  }
  return mdb_typ_bits_skip(fb, skip);
}

// Walks the block in file order: day colours, day pixels, night colour word, night colours, night
// pixels. Each part is either read or skipped by its exact size, since a wrong skip would shift
// everything after it.
unsigned mdb_typ_read_sym(MDB_typ_wa_type* wa, mdb_typ_img_hdr_type const* hdr, MDB_typ_image_type* image, bool day) {
  if (hdr->image_position == 0xFFFFFFFFu || image == nullptr) return hdr->image_position == 0xFFFFFFFFu ? MDB_NONE : MDB_FAIL;
  mdb_fbitbuf_tag_type fb;
  if (unsigned const s = mdb_typ_bits_at(wa, hdr->image_position, &fb)) return s;
  bool const t = (hdr->flags & 1) != 0, t2 = (hdr->flags & 2) != 0;
  // An image without night data answers a night request with its day colours and pixels.
  bool const has_night = hdr->night_colour_count != 0 || hdr->night_pixel_bits != 0;
  bool const palette = hdr->day_colour_bits != 0;
  // Day colours.
  if (hdr->day_colour_count != 0 && hdr->day_colour_bits != 0) {
    if (!day && has_night) {
      uint32_t const stored = hdr->day_colour_count - (t ? 1 : 0);
      if (unsigned const s = mdb_typ_bits_skip(&fb, (uint64_t{hdr->day_colour_bits} * stored + 7) / 8)) return s;
    } else {
      if (unsigned const s = mti::Palette(&fb, hdr->day_colour_count, hdr->day_colour_bits, t, image)) return s;
    }
  }
  // Day pixels.
  if (hdr->day_pixel_bits != 0) {
    // Day pixels are skipped only if the night has its own. With just a night palette, the day
    // indices are read here and the night colours further down.
    if (!day && hdr->night_pixel_bits != 0) {
      uint64_t const n = mti::PixelBytes(hdr->width, hdr->height, hdr->day_pixel_bits, palette, t);
      if (unsigned const s = mdb_typ_bits_skip(&fb, n)) return s;
    } else {
      if (unsigned const s = mti::Pixels(&fb, hdr, hdr->day_pixel_bits, palette, t, image, MDB_NO_ROOM)) return s;
    }
  }
  if (day) return MDB_OK;
  // Night colours.
  if (hdr->night_colour_count != 0 && hdr->night_colour_bits != 0) {
    // Steps over the two bytes of the night colour word, whose content is already in the header
    // record.
    if (unsigned const s = mdb_typ_bits_skip(&fb, 2)) return s;
    if (unsigned const s = mti::Palette(&fb, hdr->night_colour_count, hdr->night_colour_bits, t2, image)) return s;
  }
  // Night pixels.
  if (hdr->night_pixel_bits == 0) return MDB_OK;
  // True-colour night pixels: the palette step above did not run, so the colour word is still
  // ahead and is skipped here.
  if (hdr->night_colour_bits == 0) {
    if (unsigned const s = mdb_typ_bits_skip(&fb, 2)) return s;
    return mti::Pixels(&fb, hdr, hdr->night_pixel_bits, false, t2, image, MDB_NO_ROOM);
  }
  return mti::Pixels(&fb, hdr, hdr->night_pixel_bits, true, false, image, MDB_NONE);
}

unsigned MDB_typ_get_cpnt_sym(MDB_typ_wa_type* wa, MDB_typ_cpnt_info_type const* info, MDB_typ_image_type* image,
                              bool day) {
  mdb_typ_img_hdr_type hdr;
  mdb_typ_copy_image_fields(*info, hdr);
  hdr.flags &= 3;  // without the label font
  return mdb_typ_read_sym(wa, &hdr, image, day);
}

unsigned mdb_type_expand_img(uint32_t const* palette, uint32_t count, uint8_t bits, uint32_t width, uint32_t height,
                             uint8_t const* data, uint32_t* out) {
  if (bits == 0 || bits > 16) return MDB_FAIL;
  uint64_t const row = mti::RowBytes(width, bits);
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t const* const r = data + row * y;
    for (uint32_t x = 0; x < width; ++x) {
      uint64_t const bit = uint64_t{x} * bits;
      uint32_t v = 0;
      for (uint32_t k = 0; k < bits; ++k) {
        // Indices are packed from the lowest bit up: at 4 bits, pixel 0 is the low half of byte 0
        // and pixel 1 the high half.
        uint64_t const b = bit + k;
        v |= uint32_t{(r[b / 8] >> (b % 8)) & 1u} << k;
      }
      // An index outside the palette ends the expansion, leaving the pixels before it already
      // written.
      if (v >= count) return MDB_FAIL;
      *out++ = palette[v];
    }
  }
  return MDB_OK;
}

unsigned MDB_typ_expand_cpnt_info(MDB_typ_cpnt_info_type const* info, MDB_typ_image_type const* image, bool day,
                                  uint32_t* out) {
  uint32_t const n = uint32_t{info->width} * info->height;
  // No index buffer means a true-colour image, whose pixels are already colour words and are
  // copied as they are.
  if (image->indices == nullptr) {
    if (image->colours == nullptr || image->colour_capacity < n) return MDB_NO_ROOM;
    std::memcpy(out, image->colours, sizeof(uint32_t) * n);
    return MDB_OK;
  }
  uint8_t const bits = day || info->night_pixel_bits == 0 ? info->day_pixel_bits : info->night_pixel_bits;
  if (bits == 0 || bits > 16) return MDB_FAIL;
  if (mti::RowBytes(info->width, bits) * info->height > image->index_capacity) return MDB_NO_ROOM;
  // The index limit is the capacity of the colour buffer. Without that buffer it is 0, so the
  // first pixel fails before the null palette is read.
  return mdb_type_expand_img(image->colours, image->colours == nullptr ? 0 : image->colour_capacity, bits, info->width,
                             info->height, image->indices, out);
}

unsigned MDB_typ_expand_carea_info(MDB_typ_carea_tag_type const* area, bool day, uint32_t* out) {
  uint32_t const c1 = day ? area->day_colour_1 : area->night_colour_1;
  uint32_t const c2 = day ? area->day_colour_2 : area->night_colour_2;
  // Any style other than pattern fills the whole 32 x 32 square with the first colour. The output
  // needs room for 1024 words either way.
  if ((area->style & 3) != 2) {
    for (uint32_t i = 0; i < 1024; ++i) out[i] = c1;
    return MDB_OK;
  }
  // A set pattern bit selects the first colour and a clear bit the second, hence the reversed
  // order.
  uint32_t const palette[2] = {c2, c1};
  return mdb_type_expand_img(palette, 2, 1, 32, 32, area->pattern, out);
}

unsigned MDB_typ_expand_cline_info(MDB_typ_cline_tag_type const* line, bool day, uint32_t* out) {
  if (line->pattern_rows == 0) return MDB_FAIL;
  uint32_t const palette[2] = {day ? line->day_colour_2 : line->night_colour_2,
                               day ? line->day_colour_1 : line->night_colour_1};
  // A row of 32 one-bit pixels takes 4 bytes, so the 124-byte pattern holds at most 31 rows.
  uint32_t const rows = line->pattern_rows > 31 ? 31 : line->pattern_rows;
  return mdb_type_expand_img(palette, 2, 1, 32, rows, line->pattern, out);
}
