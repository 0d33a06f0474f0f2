/*
 * Decodes packed marine feature data from the RGN file: a class reader unpacks the bits of its
 * class byte c and then the bytes at the given position, in stored order, into aux->data. Optional
 * fields carry no offsets, so a reader must step over each one present to reach the next. Flash
 * and sector lists are not unpacked; the readers keep their file positions in aux, and the walk
 * functions later read one step per call from a state the caller holds. A walk over a light's
 * lists must begin with its MDB_get_1st function, which sets up that state.
 */
#include "MDB_Marine.h"

#include <cstring>

#include "MDB_FieldCursor.h"

namespace mdb_marine {

// Marks an absent reference or position. A 3-byte reference read from the file is at most
// 0xFFFFFF, so it cannot collide with this value.
constexpr uint32_t kNone = 0xFFFFFFFFu;

// Builds a separate cursor on the RGN file. Moving it does not touch the position it was made
// from; functions that take a uint32_t* cursor write cur.pos back themselves once their reads
// succeed.
mdb_fcursor_type At(MDB_work_area_tag_type* area, uint32_t position) {
  mdb_fcursor_type cur;
  cur.file = area->rgn_file;
  cur.pos = position;
  return cur;
}

// Clears the class data but not aux_class, so a field the file leaves out reads 0 unless the
// reader sets another default afterwards. Defaults such as kNone must therefore be set after this
// call.
void ClearData(MDB_aux_info_tag_type* aux) { std::memset(&aux->data, 0, sizeof aux->data); }

// A 9-bit value: with the short form one byte whose bit 8 comes from high, else a u16.
unsigned Nine(mdb_fcursor_type* cur, bool short_form, bool high, uint16_t* value) {
  // With high set, a byte of 0x2C gives 0x12C = 300. Callers pass two neighbouring flag bits: the
  // upper one picks the short form, the lower one is high.
  if (short_form) {
    uint8_t b = 0;
    if (unsigned const s = mdb_fcursor_u8(cur, &b)) return s;
    *value = static_cast<uint16_t>(b + (high ? 0x100 : 0));
    return MDB_OK;
  }
  // Here high plays no part: the u16 is stored whole, without a mask to nine bits.
  return mdb_fcursor_u16(cur, value);
}

// Steps the cursor over count phase values (repeats included).
unsigned SkipPhases(MDB_work_area_tag_type* area, uint32_t* cursor, uint32_t count) {
  // The repeat state is local and starts empty, so the cursor must stand at the start of a field.
  // count is in values, not bytes: one stored field can account for up to four of them.
  uint16_t saved = 0, value = 0;
  uint8_t repeats = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (unsigned const s = get_phase_field(area, cursor, &saved, &repeats, &value)) return s;
  }
  return MDB_OK;
}

// Steps the cursor over a sector list, to just after its last raw sector.
unsigned SkipSectors(MDB_work_area_tag_type* area, uint32_t* cursor) {
  raw_sector_type r;
  // The end is known only from the last bit of a sector, so at least one sector is read and the
  // list has to be walked to find what follows it.
  do {
    if (unsigned const s = read_raw_sector(area, cursor, &r)) return s;
  } while (!r.last);
  return MDB_OK;
}

// Reads one 4-bit value of a packed stream, low half of the byte first: index 4 is the low half of
// byte 2, index 5 its high half. The result counts only when *status is MDB_OK.
uint8_t Nibble(MDB_work_area_tag_type* area, uint32_t stream, uint32_t index, unsigned* status) {
  mdb_fcursor_type cur = At(area, stream + (index >> 1));
  uint8_t b = 0;
  *status = mdb_fcursor_u8(&cur, &b);
  return static_cast<uint8_t>((index & 1) ? b >> 4 : b & 0x0F);
}

}  // namespace mdb_marine

// Gives one value per call, though a stored field may serve several calls. The top two bits of its
// first byte say how many more times it repeats, and the cursor moves only when a new field is
// read. Bytes 0xBF 0x05 give 63 + 5 = 68, with 2 repeats left, so three calls in a row return 68.
unsigned get_phase_field(MDB_work_area_tag_type* area, uint32_t* cursor, uint16_t* saved, uint8_t* repeats,
                         uint16_t* value) {
  using namespace mdb_marine;
  *value = 0;
  // The caller must keep saved and repeats together with the cursor between calls and start both
  // at 0. Each list being walked needs its own set.
  if (*repeats > 0) {
    --*repeats;
  } else {
    *saved = 0;
    mdb_fcursor_type cur = At(area, *cursor);
    uint8_t x = 0;
    if (unsigned const s = mdb_fcursor_u8(&cur, &x)) return s;
    *repeats = static_cast<uint8_t>(x >> 6);
    // Six one-bits are an escape: a second byte follows and its low seven bits are added to 63.
    // Smaller values take one byte.
    if ((x & 0x3F) == 0x3F) {
      uint8_t y = 0;
      if (unsigned const s = mdb_fcursor_u8(&cur, &y)) return s;
      *saved = static_cast<uint16_t>(x + 256u * y);
    } else {
      *saved = x;
    }
    *cursor = cur.pos;
  }
  *value = static_cast<uint16_t>((*saved & 0x3F) + ((*saved >> 8) & 0x7F));
  return MDB_OK;
}

// Unpacks a u16 holding the angle in bits 0 to 11, the colour in bits 12 to 14 and the end mark in
// bit 15. 0xB384 is the last sector, colour 3, angle 900 (90 degrees). The cursor moves only on
// success.
unsigned read_raw_sector(MDB_work_area_tag_type* area, uint32_t* cursor, raw_sector_type* sector) {
  using namespace mdb_marine;
  mdb_fcursor_type cur = At(area, *cursor);
  uint16_t v = 0;
  if (unsigned const s = mdb_fcursor_u16(&cur, &v)) return s;
  *sector = raw_sector_type{};
  sector->angle = v & 0x0FFF;
  sector->colour = (v >> 12) & 7;
  sector->last = (v >> 15) & 1;
  // Colour 0 has no range byte, so a stored sector takes two or three bytes and the list cannot be
  // indexed, only walked.
  if (sector->colour != 0) {
    if (unsigned const s = mdb_fcursor_u8(&cur, &sector->range)) return s;
  }
  *cursor = cur.pos;
  return MDB_OK;
}

// The size n picks the layout and the spare bits of c extend the stored bytes. Layouts with two
// values fill dh_value and dh_max and change the class to 13, which is how a caller can tell a
// range from a single value.
unsigned mdb_get_depth_height_data(MDB_work_area_tag_type* area, uint32_t position, uint8_t c, uint32_t n,
                                   MDB_aux_info_tag_type* aux) {
  using namespace mdb_marine;
  ClearData(aux);
  mdb_aux_depth_type& d = aux->data.depth;
  if (n == 0) {
    d.dh_unit = (c & 0x40) ? 2 : 0;
    d.dh_value = c & 0x3F;
    return MDB_OK;
  }
  d.dh_unit = (c >> 3) & 3;
  mdb_fcursor_type cur = At(area, position);
  uint32_t v = 0;
  if (n == 1) {
    if (unsigned const s = mdb_fcursor_num(&cur, &v, 1)) return s;
    // The low three bits of c become bits 8 to 10: c = 0x0A with byte 0x10 gives unit 1 and value
    // 512 + 16 = 528.
    d.dh_value = static_cast<int32_t>(v + ((c & 7u) << 8));
    return MDB_OK;
  }
  if (n <= 3) {
    if (unsigned const s = mdb_fcursor_num(&cur, &v, n)) return s;
    // Half of the data in bits, used when two values share the bytes: 8 for n = 2, 12 for n = 3.
    unsigned const half = 4 * n;
    if ((c & 4) == 0) {
      // A signed number of 8n + 2 bits.
      unsigned const bits = 8 * n + 2;
      uint32_t const raw = v | (c & 3u) << (8 * n);
      uint32_t const sign = 1u << (bits - 1);
      // Flipping the sign bit and subtracting it extends the sign to 32 bits. For n = 2 the number
      // has 18 bits: raw 0x3FFFF becomes 0x1FFFF - 0x20000 = -1.
      d.dh_value = static_cast<int32_t>((raw ^ sign) - sign);
      return MDB_OK;
    }
    aux->aux_class = 13;
    uint32_t const m = (1u << half) - 1;
    // The low half is the first value and the high half the second; bits 0 and 1 of c add one top
    // bit to each. With n = 2, c = 6 and v = 0x1E0A the values are 10 and 30 + 256 = 286.
    d.dh_value = static_cast<int32_t>((v & m) + ((c & 1u) << half));
    d.dh_max = ((v >> half) & m) + (((c >> 1) & 1u) << half);
    return MDB_OK;
  }
  aux->aux_class = 13;
  d.dh_extra = (c >> 1) & 3;
  // Bit 0 of c, not n, sets the width of both values: two bytes each or three bytes each.
  uint32_t const k = 2 + (c & 1u);
  uint32_t high = 0;
  if (unsigned const s = mdb_fcursor_num(&cur, &v, k)) return s;
  if (unsigned const s = mdb_fcursor_num(&cur, &high, k)) return s;
  d.dh_value = static_cast<int32_t>(v);
  d.dh_max = high;
  return MDB_OK;
}

// Without data, colour and style share c. With one byte the colour stays in c, while the style
// moves to the byte and gains ls_extra.
unsigned mdb_get_color_linestyle_data(MDB_work_area_tag_type* area, uint32_t position, uint8_t c, uint32_t n,
                                      MDB_aux_info_tag_type* aux) {
  using namespace mdb_marine;
  ClearData(aux);
  mdb_aux_line_style_type& l = aux->data.line_style;
  if (n == 0) {
    l.ls_colour = c & 0x0F;
    l.ls_style = (c >> 4) & 7;
  } else if (n == 1) {
    mdb_fcursor_type cur = At(area, position);
    uint8_t e = 0;
    if (unsigned const s = mdb_fcursor_u8(&cur, &e)) return s;
    l.ls_colour = c & 0x0F;
    l.ls_style = e & 7;
    l.ls_extra = (e >> 3) & 3;
  } else {
    aux->aux_class = 1;
  }
  return MDB_OK;
}

unsigned mdb_get_rcmnd_route_data(MDB_work_area_tag_type* area, uint32_t position, uint8_t c, uint32_t n,
                                  MDB_aux_info_tag_type* aux, uint8_t variable) {
  using namespace mdb_marine;
  ClearData(aux);
  mdb_aux_rcmnd_route_type& r = aux->data.route;
  // ClearData has set this to 0, but its value when the data has no nibble byte is 8.
  r.rr_nib_lo = 8;
  if (n == 0 || (!variable && n > 3)) {
    aux->aux_class = 1;
    return MDB_OK;
  }
  // The cursor ends with the data: a flag asking for bytes the size does not hold gives 1.
  mdb_fcursor_type cur = At(area, position);
  cur.end = position + n;
  uint8_t b = 0;
  if (unsigned const s = mdb_fcursor_u8(&cur, &b)) return s;
  r.rr_kind = c & 3;
  // Bits 2 and 3 of c become bits 8 and 9 of the flags, so c = 0x0C adds 0x300 to the first data
  // byte.
  r.rr_flags = static_cast<uint16_t>(b + ((c & 0x0Cu) << 6));
  // Reads a value of one or two bytes: bit 0 of the first byte says whether a second follows. Both
  // the fixed and the variable form use it.
  auto value_a = [&cur, &r]() -> unsigned {
    uint8_t d = 0, high = 0;
    if (unsigned const s = mdb_fcursor_u8(&cur, &d)) return s;
    r.rr_val_a = d >> 1;
    if (d & 1) {
      if (unsigned const s = mdb_fcursor_u8(&cur, &high)) return s;
      r.rr_val_a = static_cast<uint16_t>(r.rr_val_a + 256u * high);
    }
    r.rr_has_a = 1;
    return MDB_OK;
  };
  if (!variable) {
    // In the fixed form the flag byte itself tells which value follows, and at most one is read:
    // the u16 is tested first, and it fits only when n is exactly 3.
    if (b & 0x0E) {
      if (n != 3) return MDB_FAIL;
      if (unsigned const s = mdb_fcursor_u16(&cur, &r.rr_val_b)) return s;
      r.rr_has_b = 1;
      return MDB_OK;
    }
    if (b & 0x70) return value_a();
    return MDB_OK;
  }
  // The variable form has a selector byte of its own, so both values and the nibble byte can be
  // present together, stored in the order of its bits.
  uint8_t e = 0;
  if (unsigned const s = mdb_fcursor_u8(&cur, &e)) return s;
  if (e & 1) {
    if (unsigned const s = value_a()) return s;
  }
  if (e & 2) {
    if (unsigned const s = mdb_fcursor_u16(&cur, &r.rr_val_b)) return s;
    r.rr_has_b = 1;
  }
  if (e & 4) {
    uint8_t g = 0;
    if (unsigned const s = mdb_fcursor_u8(&cur, &g)) return s;
    r.rr_nib_lo = g & 0x0F;
    r.rr_nib_hi = (g >> 4) & 7;
  }
  return MDB_OK;
}

// The first u16 (v), the size byte after it and c together tell which fields follow. The size
// argument is not used here: the flags alone drive the reading, and each optional field has to be
// consumed in this order or all later ones are misread.
unsigned mdb_get_marine_light_data(MDB_work_area_tag_type* area, uint32_t position, uint8_t c, uint32_t,
                                   MDB_aux_info_tag_type* aux) {
  using namespace mdb_marine;
  ClearData(aux);
  mdb_aux_light_type& l = aux->data.light;
  // A stored angle is masked to 12 bits, so 0xFFFF can only mean that there is none.
  l.lt_angle = 0xFFFF;
  l.lt_ref1 = l.lt_ref2 = l.lt_ref3 = kNone;
  l.lt_flag = c & 1;
  mdb_fcursor_type cur = At(area, position);
  uint16_t v = 0;
  if (unsigned const s = mdb_fcursor_u16(&cur, &v)) return s;
  l.lt_code = v & 0x3F;
  uint8_t b = 0;
  if (unsigned const s = mdb_fcursor_u8(&cur, &b)) return s;
  l.lt_a = (b >> 4) & 3;
  l.lt_b = b & 3;
  // The two top bits are the byte count of the first number, 1 to 3, with 0 for absent; bits 2 and
  // 3 do the same for the second.
  if (b >> 6) {
    if (unsigned const s = mdb_fcursor_num(&cur, &l.lt_num1, b >> 6)) return s;
  }
  if ((b >> 2) & 3) {
    if (unsigned const s = mdb_fcursor_num(&cur, &l.lt_num2, (b >> 2) & 3)) return s;
  }
  // Bit 7 selects the one-byte form, with bit 6 as the ninth bit; bit 6 alone means a full u16.
  if (v & 0xC0) {
    if (unsigned const s = Nine(&cur, (v & 0x80) != 0, (v & 0x40) != 0, &l.lt_nine)) return s;
  }
  uint32_t* refs[3] = {&l.lt_ref1, &l.lt_ref2, &l.lt_ref3};
  for (unsigned i = 0; i < 3; ++i) {
    // Bits 1 to 3 of c announce the three references, each 3 bytes long. One that is absent takes
    // no space and keeps kNone.
    if ((c >> (i + 1)) & 1) {
      if (unsigned const s = mdb_fcursor_num(&cur, refs[i], 3)) return s;
    }
  }
  if (v & 0x200) {
    uint16_t angle = 0;
    if (unsigned const s = mdb_fcursor_u16(&cur, &angle)) return s;
    l.lt_angle = angle & 0x0FFF;
  }
  if (v & 0x400) {
    uint8_t nibble = 0;
    if (unsigned const s = mdb_fcursor_u8(&cur, &nibble)) return s;
    l.lt_nibble = nibble & 0x0F;
  }
  // With bit 11 clear, one colour and range byte serves the whole light; with it set, a sector
  // list takes its place.
  if ((v & 0x800) == 0) {
    uint8_t b2 = 0;
    if (unsigned const s = mdb_fcursor_u8(&cur, &b2)) return s;
    l.lt_colour = b2 >> 5;
    l.lt_range = b2 & 0x1F;
    // 31 is an escape that adds a second byte: 0x7F followed by 9 gives colour 3 and range 40.
    if (l.lt_range == 0x1F) {
      uint8_t more = 0;
      if (unsigned const s = mdb_fcursor_u8(&cur, &more)) return s;
      l.lt_range = static_cast<uint8_t>(l.lt_range + more);
    }
  } else {
    // The start is kept for the sector walk before the cursor steps over the list. A position of 0
    // later tells the walk that the light has no list.
    l.lt_sctr_pos = cur.pos;
    if (unsigned const s = SkipSectors(area, &cur.pos)) return s;
  }
  if (v & 0x100) {
    uint8_t b3 = 0;
    if (unsigned const s = mdb_fcursor_u8(&cur, &b3)) return s;
    l.lt_flash_cnt = b3 & 0x7F;
    // Without this bit only the count is stored; lt_flash_pos stays 0 and the flash walk reports
    // no steps.
    if (b3 & 0x80) {
      l.lt_flash_pos = cur.pos;
      // Two phase lists of lt_flash_cnt values lie one after the other, hence the doubled count.
      if (unsigned const s = SkipPhases(area, &cur.pos, 2u * l.lt_flash_cnt)) return s;
    }
  }
  if (v & 0x8000) {
    uint8_t b4 = 0;
    if (unsigned const s = mdb_fcursor_u8(&cur, &b4)) return s;
    if (b4 & 1) {
      // Start of a stream of 4-bit colours, one for each sector. Without a sector list its first
      // nibble is the colour of the whole light and replaces the one read above.
      l.lt_colour_pos = cur.pos;
      if (l.lt_sctr_pos == 0) {
        uint8_t colour = 0;
        if (unsigned const s = mdb_fcursor_u8(&cur, &colour)) return s;
        l.lt_colour = colour & 0x0F;
      }
    }
  }
  return MDB_OK;
}

unsigned mdb_get_marine_buoy_data(MDB_work_area_tag_type* area, uint32_t position, uint8_t c, uint32_t n,
                                  MDB_aux_info_tag_type* aux) {
  using namespace mdb_marine;
  ClearData(aux);
  mdb_aux_buoy_type& y = aux->data.buoy;
  y.by_ref1 = y.by_ref2 = y.by_ref3 = kNone;
  y.by_flag = c & 1;
  if (n == 0) {
    y.by_colour = (c >> 1) & 0x3F;
    return MDB_OK;
  }
  // With data present, the top three bits of c must all be set; another pattern is reported as
  // class 1.
  if ((c >> 5) != 7) {
    aux->aux_class = 1;
    return MDB_OK;
  }
  mdb_fcursor_type cur = At(area, position);
  uint16_t v = 0;
  if (unsigned const s = mdb_fcursor_u16(&cur, &v)) return s;
  y.by_colour = v & 0x3F;
  y.by_light_colour = static_cast<uint8_t>((v >> 10) & 0x0F);
  // The 4-bit colour wins, and the older-placed 3-bit field at bits 6 to 8 is used only when it is
  // 0. If both are 0, the code byte below is not stored.
  if (y.by_light_colour == 0) y.by_light_colour = (v >> 6) & 7;
  uint32_t* refs[3] = {&y.by_ref1, &y.by_ref2, &y.by_ref3};
  for (unsigned i = 0; i < 3; ++i) {
    if ((c >> (i + 1)) & 1) {
      if (unsigned const s = mdb_fcursor_num(&cur, refs[i], 3)) return s;
    }
  }
  if (y.by_light_colour != 0) {
    uint8_t b = 0;
    if (unsigned const s = mdb_fcursor_u8(&cur, &b)) return s;
    y.by_code = b & 0x3F;
    if (b & 0xC0) {
      if (unsigned const s = Nine(&cur, (b & 0x80) != 0, (b & 0x40) != 0, &y.by_nine)) return s;
    }
  }
  if (v & 0x200) {
    uint8_t d = 0;
    if (unsigned const s = mdb_fcursor_u8(&cur, &d)) return s;
    y.by_flash_cnt = d & 0x7F;
    // The phase lists come last among the fields read here, so their start is noted and nothing is
    // stepped over.
    if (d & 0x80) y.by_flash_pos = cur.pos;
  }
  return MDB_OK;
}

unsigned mdb_get_isolated_danger_data(MDB_work_area_tag_type* area, uint32_t position, uint8_t c, uint32_t n,
                                      MDB_aux_info_tag_type* aux) {
  using namespace mdb_marine;
  ClearData(aux);
  mdb_aux_danger_type& g = aux->data.danger;
  g.dg_kind = c & 7;
  if (n == 0) {
    g.dg_class = (c >> 3) & 7;
    return MDB_OK;
  }
  if (n > 3) {
    aux->aux_class = 1;
    return MDB_OK;
  }
  // With data the class is not stored: it is fixed at 5, and bits 3 and 4 of c hold the unit
  // instead.
  g.dg_class = 5;
  g.dg_unit = (c >> 3) & 3;
  mdb_fcursor_type cur = At(area, position);
  uint32_t left = n;
  // Kind 7 is an escape: the real kind is in an extra byte that n includes. With n = 3 the value
  // then has two bytes left.
  if ((c & 7) == 7) {
    uint8_t e = 0;
    if (unsigned const s = mdb_fcursor_u8(&cur, &e)) return s;
    g.dg_kind = e & 7;
    g.dg_subkind = (e >> 3) & 3;
    --left;
  }
  return mdb_fcursor_num(&cur, &g.dg_value, left);
}

unsigned mdb_get_chart_id_data(MDB_work_area_tag_type* area, uint32_t position, uint8_t c, uint32_t n,
                               MDB_aux_info_tag_type* aux) {
  using namespace mdb_marine;
  ClearData(aux);
  if (n == 0) {
    aux->data.value.aux_value = c & 0x7F;
  } else if (n == 1) {
    mdb_fcursor_type cur = At(area, position);
    uint32_t b = 0;
    if (unsigned const s = mdb_fcursor_num(&cur, &b, 1)) return s;
    // Five bits of c sit above the byte: c = 3 with byte 0x10 gives 768 + 16 = 784.
    aux->data.value.aux_value = b + ((c & 0x1Fu) << 8);
  } else {
    aux->aux_class = 1;
  }
  return MDB_OK;
}

unsigned mdb_get_marine_route_data(MDB_work_area_tag_type* area, uint32_t position, uint8_t, uint32_t n,
                                   MDB_aux_info_tag_type* aux, uint8_t variable) {
  using namespace mdb_marine;
  aux->data.value.aux_value = 0;
  // Four bytes are accepted only in the variable form. Unlike the other readers, this one clears
  // just aux_value beforehand.
  if ((n >= 1 && n <= 3) || (variable && n <= 4)) {
    mdb_fcursor_type cur = At(area, position);
    return mdb_fcursor_num(&cur, &aux->data.value.aux_value, n);
  }
  aux->aux_class = 1;
  return MDB_OK;
}

// Sets up one cursor for each phase list, then hands over to MDB_get_nxt_light_flash for the first
// step. A class other than 7 or 8, or no stored list, gives MDB_NONE.
unsigned MDB_get_1st_light_flash(MDB_work_area_tag_type* area, MDB_aux_info_tag_type const* aux,
                                 MDB_light_flash_sws_type* state, MDB_light_flash_type* flash) {
  using namespace mdb_marine;
  if (area == nullptr || aux == nullptr || state == nullptr || flash == nullptr) return MDB_FAIL;
  *state = MDB_light_flash_sws_type{};
  uint32_t position = 0;
  uint32_t count = 0;
  if (aux->aux_class == 7) {
    position = aux->data.light.lt_flash_pos, count = aux->data.light.lt_flash_cnt;
  } else if (aux->aux_class == 8) {
    position = aux->data.buoy.by_flash_pos, count = aux->data.buoy.by_flash_cnt;
  }
  if (position == 0) return MDB_NONE;
  state->fl_pos1 = state->fl_pos2 = position;
  state->fl_left = static_cast<uint16_t>(count);
  // The second list starts where the first list's values end.
  if (unsigned const s = SkipPhases(area, &state->fl_pos2, count)) return s;
  return MDB_get_nxt_light_flash(area, state, flash);
}

unsigned MDB_get_nxt_light_flash(MDB_work_area_tag_type* area, MDB_light_flash_sws_type* state,
                                 MDB_light_flash_type* flash) {
  if (area == nullptr || state == nullptr || flash == nullptr) return MDB_FAIL;
  if (state->fl_left == 0) return MDB_NONE;
  // Counted down before the reads, so a step that fails is used up as well.
  --state->fl_left;
  if (unsigned const s = get_phase_field(area, &state->fl_pos1, &state->fl_saved1, &state->fl_rep1, &flash->phase1))
    return s;
  return get_phase_field(area, &state->fl_pos2, &state->fl_saved2, &state->fl_rep2, &flash->phase2);
}

unsigned MDB_get_1st_light_sctr(MDB_work_area_tag_type* area, MDB_aux_info_tag_type const* aux,
                                MDB_light_sctr_sws_type* state, MDB_light_sctr_type* sector) {
  using namespace mdb_marine;
  if (area == nullptr || aux == nullptr || state == nullptr || sector == nullptr) return MDB_FAIL;
  *state = MDB_light_sctr_sws_type{};
  if (aux->aux_class != 7) return MDB_NONE;
  mdb_aux_light_type const& l = aux->data.light;
  if (l.lt_sctr_pos == 0) {
    // A light without a sector list shines all round.
    *sector = MDB_light_sctr_type{0, 3600, l.lt_colour, l.lt_range};
    if (l.lt_colour_pos != 0) {
      mdb_fcursor_type cur = At(area, l.lt_colour_pos);
      uint8_t b = 0;
      if (unsigned const s = mdb_fcursor_u8(&cur, &b)) return s;
      sector->sctr_colour = b & 0x0F;
    }
    // Marks the walk as finished, so the next call returns MDB_NONE.
    state->sc_last = state->sc_done = 1;
    return MDB_OK;
  }
  state->sc_pos = l.lt_sctr_pos;
  state->sc_colour_pos = l.lt_colour_pos;
  raw_sector_type r;
  // A stored sector holds only its start; its end is the start of the one after it. The first is
  // therefore read ahead here, and its angle is kept in sc_first to close the circle at the end.
  if (unsigned const s = read_raw_sector(area, &state->sc_pos, &r)) return s;
  state->sc_first = state->sc_prev = state->sc_saved = r.angle;
  state->sc_colour = r.colour;
  state->sc_range = r.range;
  state->sc_last = r.last;
  return MDB_get_nxt_light_sctr(area, state, sector);
}

// Returns the sector whose start, colour and range the state already holds, using the next stored
// angle as its end. Stored angles 900 (colour 1) and 1800 (colour 2, last) give 900 to 1800 in
// colour 1, then 1800 to 900 in colour 2, so an end may be smaller than its start.
unsigned MDB_get_nxt_light_sctr(MDB_work_area_tag_type* area, MDB_light_sctr_sws_type* state,
                                MDB_light_sctr_type* sector) {
  using namespace mdb_marine;
  if (area == nullptr || state == nullptr || sector == nullptr) return MDB_FAIL;
  if (state->sc_done) return MDB_NONE;
  if (state->sc_colour_pos != 0) {
    unsigned status = MDB_OK;
    // A colour from the nibble stream replaces the one in the sector list; sc_index keeps the two
    // in step.
    state->sc_colour = Nibble(area, state->sc_colour_pos, state->sc_index, &status);
    if (status != MDB_OK) return status;
  }
  if (state->sc_last) {
    // Nothing is left to read: the last sector runs on to the first stored angle.
    state->sc_done = 1;
    *sector = MDB_light_sctr_type{state->sc_prev, state->sc_first, state->sc_colour, state->sc_range};
  } else {
    raw_sector_type r;
    if (unsigned const s = read_raw_sector(area, &state->sc_pos, &r)) return s;
    uint16_t start = state->sc_prev;
    // An angle equal to the one before adds another sector over the same arc. Stored angles 900,
    // 1800, 1800 give 900 to 1800 twice, the second time with the colour and range of the second
    // entry, because sc_saved still holds 900.
    if (r.angle == state->sc_prev) {
      start = state->sc_saved;
    } else {
      state->sc_saved = state->sc_prev;
    }
    *sector = MDB_light_sctr_type{start, r.angle, state->sc_colour, state->sc_range};
    state->sc_prev = r.angle;
    state->sc_colour = r.colour;
    state->sc_range = r.range;
    state->sc_last = r.last;
  }
  ++state->sc_index;
  return MDB_OK;
}

// A 4-byte flag word after the length tells which fields follow; those that are absent keep the
// defaults of MDB_lcl_navaid_type.
unsigned MDB_get_lcl_navaid(MDB_work_area_tag_type* area, uint32_t position, MDB_lcl_navaid_type* navaid) {
  using namespace mdb_marine;
  if (area == nullptr || navaid == nullptr) return MDB_FAIL;
  *navaid = MDB_lcl_navaid_type{};
  if (position == 0 || position == kNone) return MDB_FAIL;
  mdb_fcursor_type cur = At(area, position);
  uint32_t length = 0;
  if (unsigned const s = mdb_fcursor_var(&cur, &length)) return s;
  uint32_t f = 0;
  if (unsigned const s = mdb_fcursor_num(&cur, &f, 4)) return s;
  uint8_t b = 0;
  if (f & 1) {
    if (unsigned const s = mdb_fcursor_u8(&cur, &b)) return s;
    navaid->nv_buoy_colour = b & 0x7F;
  }
  if (f & 2) {
    if (unsigned const s = mdb_fcursor_u8(&cur, &b)) return s;
    navaid->nv_byte_b = b & 0x3F;
  }
  if (f & 4) {
    if (unsigned const s = mdb_fcursor_u8(&cur, &navaid->nv_byte_c)) return s;
  }
  // Stored order is a, b, c, which differs from the order of the members in the struct.
  uint32_t* refs[3] = {&navaid->nv_ref_a, &navaid->nv_ref_b, &navaid->nv_ref_c};
  for (unsigned i = 0; i < 3; ++i) {
    if ((f >> (3 + i)) & 1) {
      if (unsigned const s = mdb_fcursor_num(&cur, refs[i], 3)) return s;
    }
  }
  navaid->nv_flag = (f >> 10) & 1;
  navaid->nv_kind = (f >> 11) & 3;
  if (f & 0x200) {
    // 7-bit characters, bit 7 set on every one but the last; only three are kept.
    uint32_t kept = 0;
    do {
      if (unsigned const s = mdb_fcursor_u8(&cur, &b)) return s;
      // Longer text is still read to its end, since the lights begin right after it. At most three
      // characters are kept, leaving room in nv_text for the closing zero.
      if (kept < 3) navaid->nv_text[kept++] = static_cast<char>(b & 0x7F);
    } while (b & 0x80);
    navaid->nv_text[kept] = 0;
  }
  navaid->nv_light_cnt = (f >> 6) & 7;
  // Points at the length prefix of the first light, which is what MDB_get_nxt_lcl_navaid_light
  // expects in nls_pos.
  if (navaid->nv_light_cnt != 0) navaid->nv_light_pos = cur.pos;
  if (f & 0x2000) {
    // The tail value lies behind the lights, so each is stepped over by its length prefix.
    for (unsigned i = 0; i < navaid->nv_light_cnt; ++i) {
      uint32_t light = 0;
      if (unsigned const s = mdb_fcursor_var(&cur, &light)) return s;
      if (unsigned const s = mdb_fcursor_skip(&cur, light)) return s;
    }
    if (unsigned const s = mdb_fcursor_u16(&cur, &navaid->nv_tail)) return s;
  }
  return MDB_OK;
}

unsigned MDB_get_nxt_lcl_navaid_light(MDB_work_area_tag_type* area, MDB_lcl_navaid_light_sws_type* state,
                                      MDB_lcl_navaid_light_type* light) {
  using namespace mdb_marine;
  if (area == nullptr || state == nullptr || light == nullptr) return MDB_FAIL;
  *light = MDB_lcl_navaid_light_type{};
  // The index is 8 bits wide: a walk ends after 255 lights whatever the total says.
  if (state->nls_index >= state->nls_total || state->nls_index == 0xFF || state->nls_pos == kNone) return MDB_FAIL;
  mdb_fcursor_type cur = At(area, state->nls_pos);
  uint32_t length = 0;
  if (unsigned const s = mdb_fcursor_var(&cur, &length)) return s;
  // Added in 64 bits so that a large length cannot wrap round to a low position.
  if (uint64_t{cur.pos} + length > kNone) return MDB_FAIL;
  // The next light is found from the length, not from where the fields below end. The state moves
  // on before they are read, so a failure there does not hold the walk at this light.
  state->nls_pos = cur.pos + length;
  ++state->nls_index;
  uint32_t g = 0;
  if (unsigned const s = mdb_fcursor_num(&cur, &g, 4)) return s;
  light->nl_code = (g >> 5) & 0x3F;
  light->nl_flag = (g >> 11) & 1;
  light->nl_sector_flag = (g >> 19) & 1;
  light->nl_sector_cnt = g & 0x1F;
  // Bits 17 and 18 are the byte count of the value, 1 to 3; 0 means there is none.
  if ((g >> 17) & 3) {
    if (unsigned const s = mdb_fcursor_num(&cur, &light->nl_value, (g >> 17) & 3)) return s;
  }
  if (g & 0x3000) {
    if (unsigned const s = Nine(&cur, (g & 0x2000) != 0, (g & 0x1000) != 0, &light->nl_nine)) return s;
  }
  if (g & 0x100000) {
    uint8_t h = 0;
    if (unsigned const s = mdb_fcursor_u8(&cur, &h)) return s;
    light->nl_lo = h & 0x0F;
    light->nl_mid = (h >> 4) & 7;
    if (h & 0x80) {
      uint8_t extra = 0;
      if (unsigned const s = mdb_fcursor_u8(&cur, &extra)) return s;
      light->nl_hi = extra & 7;
    }
  }
  // The sectors follow the fields just read. This position, with the count and the flag, is what
  // the caller puts in the state of the sector walk.
  if (light->nl_sector_cnt != 0) light->nl_sector_pos = cur.pos;
  return MDB_OK;
}

unsigned MDB_get_nxt_lcl_navaid_light_sector(MDB_work_area_tag_type* area, MDB_lcl_navaid_light_sector_sws_type* state,
                                             MDB_lcl_navaid_light_sector_type* sector) {
  using namespace mdb_marine;
  if (area == nullptr || state == nullptr || sector == nullptr) return MDB_FAIL;
  *sector = MDB_lcl_navaid_light_sector_type{};
  if (state->nss_index >= state->nss_total || state->nss_index == 0xFF) return MDB_FAIL;
  mdb_fcursor_type cur = At(area, state->nss_pos);
  uint8_t b = 0;
  if (unsigned const s = mdb_fcursor_u8(&cur, &b)) return s;
  sector->ns_colour = b & 0x3F;
  uint32_t value = 0;
  // The top two bits of the first byte give the size of the value; ns_value keeps its low 16 bits.
  if (unsigned const s = mdb_fcursor_num(&cur, &value, b >> 6)) return s;
  sector->ns_value = static_cast<uint16_t>(value);
  // A single sector has no stored angle and covers the full circle.
  if (state->nss_total == 1) {
    sector->ns_start = 0;
    sector->ns_end = 3600;
  } else {
    uint16_t start = 0;
    if (unsigned const s = mdb_fcursor_u16(&cur, &start)) return s;
    sector->ns_start = start & 0x0FFF;
    // This flag holds for all sectors of the light: it adds a byte to each, whose top two bits say
    // whether a nine-bit value follows and in which form.
    if (state->nss_flag) {
      uint8_t d = 0;
      if (unsigned const s = mdb_fcursor_u8(&cur, &d)) return s;
      sector->ns_byte = d & 0x3F;
      if (d & 0x80) {
        if (unsigned const s = Nine(&cur, true, (d & 0x40) != 0, &sector->ns_nine)) return s;
      } else if (d & 0x40) {
        if (unsigned const s = mdb_fcursor_u16(&cur, &sector->ns_nine)) return s;
      }
    }
    // Kept because the last sector has no successor and must end where the first began. Starts 0,
    // 1200 and 2400 give a last sector of 2400 to 3600, with a first start of 0 written as 3600.
    if (state->nss_index == 0) state->nss_first = sector->ns_start;
    if (state->nss_index + 1u >= state->nss_total) {
      sector->ns_end = state->nss_first == 0 ? 3600 : state->nss_first;
    } else {
      // The next sector's start, read ahead without moving.
      mdb_fcursor_type ahead = cur;
      uint8_t next = 0;
      uint16_t angle = 0;
      if (unsigned const s = mdb_fcursor_u8(&ahead, &next)) return s;
      // The next sector's value lies between its first byte and its angle, so it is skipped by its
      // own size bits.
      if (unsigned const s = mdb_fcursor_skip(&ahead, next >> 6)) return s;
      if (unsigned const s = mdb_fcursor_u16(&ahead, &angle)) return s;
      sector->ns_end = angle & 0x0FFF;
    }
  }
  // Index and position change only after all reads succeed, so a call after a failure starts at
  // the same sector again.
  ++state->nss_index;
  state->nss_pos = cur.pos;
  return MDB_OK;
}
