/*
 * Packs a feature reference into a 16-byte id and takes it apart again. Building chooses a branch
 * by kind, fills a Fields_t and lets Pack write it out; extraction runs Unpack first and then the
 * branch of the same kind in the opposite direction. The two chains of branches describe the same
 * bit layouts, so a layout change belongs in both, and ids already stored would then read
 * differently. Nothing is kept between calls, and the work area is consulted only for kinds 15 and
 * 30.
 */
#include "MDB_MapIds.h"

#include "MDB_Frame.h"

namespace mdb_map_ids {

// The id's fields: word 0 the map id, word 4 the feature reference and flags, byte 8 the
// kind, bytes 9 to 11 A, B and C, half-words 12 and 14 D and E.
struct Fields_t {
  uint32_t map = 0, word = 0;
  uint8_t kind = 0, a = 0, b = 0, c = 0;
  uint16_t d = 0, e = 0;
};

// Assembles the value byte by byte, so neither the host's byte order nor the pointer's alignment
// matters: bytes 78 56 34 12 give 0x12345678. Widening to 32 bits comes first because a shift by
// 24 could reach the sign bit of an int.
uint32_t Le32(uint8_t const* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24; }

void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

Fields_t Unpack(MDB_tmap_id_type const& id) {
  uint8_t const* p = id.bytes.data();
  Fields_t f;
  f.map = Le32(p);
  f.word = Le32(p + 4);
  f.kind = p[8], f.a = p[9], f.b = p[10], f.c = p[11];
  f.d = static_cast<uint16_t>(p[12] | p[13] << 8);
  f.e = static_cast<uint16_t>(p[14] | p[15] << 8);
  return f;
}

// Writes all 16 bytes, so fields that a kind leaves alone come out as zero and equal fields give
// ids that are equal byte for byte.
void Pack(Fields_t const& f, MDB_tmap_id_type& id) {
  uint8_t* p = id.bytes.data();
  Put32(p, f.map);
  Put32(p + 4, f.word);
  p[8] = f.kind, p[9] = f.a, p[10] = f.b, p[11] = f.c;
  p[12] = static_cast<uint8_t>(f.d), p[13] = static_cast<uint8_t>(f.d >> 8);
  p[14] = static_cast<uint8_t>(f.e), p[15] = static_cast<uint8_t>(f.e >> 8);
}

// Bytes 12 to 15 as one u32 (D below E).
uint32_t Tail(Fields_t const& f) { return uint32_t{f.d} | uint32_t{f.e} << 16; }
void SetTail(Fields_t& f, uint32_t v) {
  f.d = static_cast<uint16_t>(v);
  f.e = static_cast<uint16_t>(v >> 16);
}

// A position as the top 24 bits of each coordinate: latitude bits 8-23 in D and 24-31 in
// A, longitude bits 8-23 in E and 24-31 in B.
void PackPosition(Fields_t& f, uint32_t lat, uint32_t lon) {
  // The low 8 bits are cut off, not rounded: 0x12345678 is kept as D 0x3456 and A 0x12, and
  // UnpackPosition returns 0x12345600.
  f.d = static_cast<uint16_t>(lat >> 8), f.a = static_cast<uint8_t>(lat >> 24);
  f.e = static_cast<uint16_t>(lon >> 8), f.b = static_cast<uint8_t>(lon >> 24);
}
void UnpackPosition(Fields_t const& f, MDB_bld_tmap_id_input_type& in) {
  in.val_a = uint32_t{f.a} << 24 | uint32_t{f.d} << 8;
  in.val_b = uint32_t{f.b} << 24 | uint32_t{f.e} << 8;
}

// Kinds whose id carries just the map id and the feature reference. Building and extracting both
// ask here, so a kind added to the list works in both directions.
bool IsPlain(uint8_t kind) {
  switch (kind) {
    case 5: case 8: case 12: case 14: case 18: case 20: case 32: return true;
    default: return false;
  }
}

// The intersection kind keeps the level in the high half of C when the map has neither
// link records nor the record block of the road-network header.
bool KeepsLevel(MDB_work_area_tag_type const* wa) {
  return wa != nullptr && wa->net.lnk_sz == 0 && wa->net.blk_sz == 0;
}

uint32_t Bit(bool on, int bit) { return on ? uint32_t{1} << bit : 0; }

}  // namespace mdb_map_ids

uint32_t mdb_tmap_id_val_c(MDB_bld_tmap_id_input_type const& input) { return mdb_map_ids::Le32(input.x); }
void mdb_tmap_id_set_val_c(MDB_bld_tmap_id_input_type& input, uint32_t value) { mdb_map_ids::Put32(input.x, value); }
int16_t mdb_tmap_id_x45(MDB_bld_tmap_id_input_type const& input) {
  return static_cast<int16_t>(input.x[4] | input.x[5] << 8);
}
void mdb_tmap_id_set_x45(MDB_bld_tmap_id_input_type& input, int16_t value) {
  input.x[4] = static_cast<uint8_t>(value);
  // The unsigned step makes this a plain bit copy for negative values: -2 is stored as FE FF, and
  // mdb_tmap_id_x45 reads -2 back.
  input.x[5] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
}

unsigned MDB_bld_tmap_id(uint8_t kind, MDB_tmap_id_type* id, MDB_bld_tmap_id_input_type const* input) {
  using namespace mdb_map_ids;
  if (id == nullptr) return MDB_FAIL;
  *id = MDB_tmap_id_type{};
  Fields_t f;
  if (input == nullptr) {
    // Without input the id is still written, with kind and map id 0, although the call reports
    // failure.
    f.word = 0xFFFFFFFF;
    Pack(f, *id);
    return MDB_FAIL;
  }
  MDB_bld_tmap_id_input_type const& in = *input;
  uint8_t const* x = in.x;
  uint8_t const* fl = in.f;
  uint32_t const ref = static_cast<uint32_t>(in.feat_ref);
  f.map = in.map_id;
  f.kind = kind;
  if (IsPlain(kind)) {
    f.word = ref;
  } else if (kind == 3 || kind == 13) {
    f.word = ref;
    PackPosition(f, in.val_a, in.val_b);
  } else if (kind == 15 || kind == 30) {
    // Kind 30 is stored as 15, which is why extraction has no branch for 30 and rejects that kind
    // byte.
    f.kind = 15;
    f.word = ref;
    PackPosition(f, in.val_a, in.val_b);
    f.c = static_cast<uint8_t>(fl[0] & 0x0F);
    // C is shared by two nibbles: level 3 with an f0 of 5 gives 0x35. Extraction hands back only
    // the low nibble, as f0.
    if (KeepsLevel(in.wa)) f.c = static_cast<uint8_t>(f.c | (in.wa->cur_lvl << 4));
  } else if (kind == 1) {
    // Bits 30 and 31 are taken by f4 and the top bit of x1, so the reference has to fit in 30
    // bits. x1 is a 3-bit value split over two places: 6 puts 1 in bit 31 here and 2 in bits 5-6
    // of A.
    f.word = ref | Bit(fl[4] != 0, 30) | static_cast<uint32_t>(x[1] / 4) << 31;
    f.a = static_cast<uint8_t>((x[0] & 0x1F) | ((x[1] << 5) & 0x60) | (x[3] << 7));
    uint16_t const x45 = static_cast<uint16_t>(mdb_tmap_id_x45(in));
    f.b = static_cast<uint8_t>(x45), f.c = static_cast<uint8_t>(x45 >> 8);
    uint32_t const flags = Le32(fl);
    // x2 takes the top nibble of the tail, so only the low four bits of x2 and the low 28 bits of
    // f0 to f3 survive.
    SetTail(f, uint32_t{x[2]} << 28 | (flags & 0x0FFFFFFF));
  } else if (kind == 23) {
    f.word = (in.val_a & 0x7FFFFF) | Bit(x[0] != 0, 31) | Bit(x[1] != 0, 30);
    f.a = static_cast<uint8_t>(in.val_b), f.b = static_cast<uint8_t>(in.val_b >> 8);
    f.c = static_cast<uint8_t>(in.val_b >> 16);
    SetTail(f, ref);
  } else if (kind == 31 || kind == 33) {
    uint32_t w = in.val_a;
    f.a = x[4];
    // D and B together hold one 24-bit value: the rounded val_c, or, for kind 31 with a reference
    // other than -1, the low 24 bits of that reference, with x5 in bit 22.
    if (kind == 33 || in.feat_ref == -1) {
      // Adding half a unit before the shift rounds to the nearest: 0x12345680 becomes 0x123457,
      // which extraction turns into 0x12345700.
      uint32_t const rounded = (mdb_tmap_id_val_c(in) + 128) >> 8;
      f.d = static_cast<uint16_t>(rounded), f.b = static_cast<uint8_t>(rounded >> 16);
    } else {
      f.d = static_cast<uint16_t>(ref), f.b = static_cast<uint8_t>(ref >> 16);
      w |= Bit(x[5] != 0, 22);
    }
    w |= Bit(x[6] != 0, 23) | Bit(x[7] != 0, 24) | Bit(fl[0] != 0, 25) | Bit(fl[1] != 0, 26);
    // Bit 30 has two meanings, f3 while f4 is clear and f6 while it is set; bit 31 tells
    // extraction which one applies.
    if (fl[4] == 0) w |= Bit(fl[2] != 0, 27) | Bit(fl[3] != 0, 30);
    w |= uint32_t{fl[8]} << 28;
    if (fl[4] != 0) w |= Bit(true, 31) | Bit(fl[7] != 0, 29) | Bit(fl[6] != 0, 30);
    if (fl[5] == 0) {
      // The top nibble of the map id is lent to f9, so map 0x01234567 with an f9 of 3 is stored as
      // 0x31234567. With f5 set the map id keeps its full 32 bits.
      f.map = (f.map & 0x0FFFFFFF) | uint32_t{fl[9]} << 28;
    } else if (fl[4] == 0) {
      w |= Bit(true, 31) | Bit(true, 27);
    }
    f.word = w;
    uint32_t const lon = (in.val_b + 128) >> 8;
    f.e = static_cast<uint16_t>(lon), f.c = static_cast<uint8_t>(lon >> 16);
  } else if (kind == 43) {
    // Nine bits of the reference fill the gap at bits 22 to 30: bits 0-4, then 8-10, then 16. A
    // reference of 0x10203 contributes 3, 2 and 1; its other bits are not kept.
    f.word = (in.val_a & 0x803FFFFF) | (ref & 0x1F) << 22 | ((ref >> 8) & 7) << 27 | ((ref >> 16) & 1) << 30;
    f.d = static_cast<uint16_t>(in.val_b), f.a = static_cast<uint8_t>(in.val_b >> 16);
    uint32_t const c = mdb_tmap_id_val_c(in);
    f.e = static_cast<uint16_t>(c), f.b = static_cast<uint8_t>(c >> 16);
  } else if (kind == 44) {
    SetTail(f, mdb_tmap_id_val_c(in));
    f.a = x[4];
    // val_a and val_b each keep their top 24 bits, the upper halves sharing word 4 and bits 8-15
    // going to B and C; val_c is kept whole in the tail.
    f.b = static_cast<uint8_t>(in.val_a >> 8);
    f.c = static_cast<uint8_t>(in.val_b >> 8);
    f.word = (in.val_a & 0xFFFF0000) | in.val_b >> 16;
  } else if (kind == 45) {
    f.word = in.val_a;
    uint8_t const low = static_cast<uint8_t>(in.val_b);
    // Only the low bytes 2 and 4 leave the high nibble to x0: low byte 4 with an x0 of 3 gives
    // 0x34.
    f.a = (low == 2 || low == 4) ? static_cast<uint8_t>(low | x[0] << 4) : low;
    SetTail(f, ref);
  } else {
    // Drops the map id and kind filled in above, so an id of unknown kind names no map.
    f = Fields_t{};
    f.word = 0xFFFFFFFF;
    Pack(f, *id);
    return MDB_FAIL;
  }
  Pack(f, *id);
  return MDB_OK;
}

unsigned MDB_extract_tmap_id(MDB_bld_tmap_id_input_type* input, MDB_tmap_id_type const* id) {
  using namespace mdb_map_ids;
  if (input == nullptr) return MDB_FAIL;
  *input = MDB_bld_tmap_id_input_type{};
  if (id == nullptr) return MDB_FAIL;
  Fields_t const f = Unpack(*id);
  MDB_bld_tmap_id_input_type& in = *input;
  in.map_id = f.map;
  uint8_t const kind = f.kind;
  if (IsPlain(kind)) {
    in.feat_ref = static_cast<int32_t>(f.word);
  } else if (kind == 3 || kind == 13 || kind == 15) {
    in.feat_ref = static_cast<int32_t>(f.word);
    UnpackPosition(f, in);
    if (kind == 15) in.f[0] = static_cast<uint8_t>(f.c & 0x0F);
  } else if (kind == 1) {
    in.feat_ref = static_cast<int32_t>(f.word & 0x3FFFFFFF);
    in.f[4] = static_cast<uint8_t>((f.word >> 30) & 1);
    in.x[0] = static_cast<uint8_t>(f.a & 0x1F);
    // Puts the 3-bit value together again: 2 from A and 1 from bit 31 give 2 + 4 = 6.
    in.x[1] = static_cast<uint8_t>(((f.a >> 5) & 3) | ((f.word >> 31) << 2));
    in.x[3] = static_cast<uint8_t>(f.a >> 7);
    mdb_tmap_id_set_x45(in, static_cast<int16_t>(f.b | f.c << 8));
    uint32_t const tail = Tail(f);
    in.x[2] = static_cast<uint8_t>(tail >> 28);
    Put32(in.f, tail & 0x0FFFFFFF);
  } else if (kind == 23) {
    in.val_a = f.word & 0x7FFFFF;
    in.x[0] = static_cast<uint8_t>(f.word >> 31);
    in.x[1] = static_cast<uint8_t>((f.word >> 30) & 1);
    in.val_b = uint32_t{f.a} | uint32_t{f.b} << 8 | uint32_t{f.c} << 16;
    in.feat_ref = static_cast<int32_t>(Tail(f));
  } else if (kind == 31 || kind == 33) {
    // The flags share word 4 with the value: the value keeps the bits below 22.
    uint32_t const w = f.word;
    in.val_a = w & 0x3FFFFF;
    in.x[4] = f.a;
    uint32_t const low24 = uint32_t{f.d} | uint32_t{f.b} << 16;
    if (kind == 33) {
      mdb_tmap_id_set_val_c(in, low24 << 8);
    } else {
      in.feat_ref = static_cast<int32_t>(low24);
      in.x[5] = static_cast<uint8_t>((w >> 22) & 1);
    }
    in.x[6] = static_cast<uint8_t>((w >> 23) & 1);
    in.x[7] = static_cast<uint8_t>((w >> 24) & 1);
    in.f[0] = static_cast<uint8_t>((w >> 25) & 1);
    in.f[1] = static_cast<uint8_t>((w >> 26) & 1);
    in.f[8] = static_cast<uint8_t>((w >> 28) & 1);
    bool const top = (w >> 31) & 1, b27 = (w >> 27) & 1;
    // Both bits have to be tested before bit 31 alone, since bit 31 by itself means f4. f2 is not
    // recoverable here, as bit 27 serves as part of the f5 mark.
    if (top && b27) {
      in.f[5] = 1;  // bits 31 and 27 together: set without f4
      in.f[3] = static_cast<uint8_t>((w >> 30) & 1);
    } else if (top) {
      in.f[4] = 1;
      in.f[7] = static_cast<uint8_t>((w >> 29) & 1);
      in.f[6] = static_cast<uint8_t>((w >> 30) & 1);
    } else {
      in.f[2] = static_cast<uint8_t>(b27);
      in.f[3] = static_cast<uint8_t>((w >> 30) & 1);
    }
    // Needs f5 decided first: only then is it known whether the top nibble of the map word is f9
    // or belongs to the map id.
    if (in.f[5] == 0) {
      in.f[9] = static_cast<uint8_t>(f.map >> 28);
      in.map_id = f.map & 0x0FFFFFFF;
    }
    in.val_b = (uint32_t{f.e} | uint32_t{f.c} << 16) << 8;
  } else if (kind == 43) {
    in.val_a = f.word & 0x803FFFFF;
    in.feat_ref = static_cast<int32_t>(((f.word >> 22) & 0x1F) | ((f.word >> 27) & 7) << 8 | ((f.word >> 30) & 1) << 16);
    in.val_b = uint32_t{f.d} | uint32_t{f.a} << 16;
    mdb_tmap_id_set_val_c(in, uint32_t{f.e} | uint32_t{f.b} << 16);
  } else if (kind == 44) {
    mdb_tmap_id_set_val_c(in, Tail(f));
    in.x[4] = f.a;
    in.val_a = (f.word & 0xFFFF0000) | uint32_t{f.b} << 8;
    // The left shift pushes val_a's half out of the word and leaves val_b's upper half in place;
    // the lowest 8 bits of both values come back as zero.
    in.val_b = (f.word << 16) | uint32_t{f.c} << 8;
  } else if (kind == 45) {
    in.val_a = f.word;
    uint8_t const low = static_cast<uint8_t>(f.a & 0x0F);
    if (low == 2 || low == 4) {
      in.val_b = low;
      in.x[0] = static_cast<uint8_t>(f.a >> 4);
    } else {
      in.val_b = f.a;
    }
    in.feat_ref = static_cast<int32_t>(Tail(f));
  } else {
    // Takes back the map id that was set before the kind was known.
    in.map_id = 0;
    return MDB_FAIL;
  }
  return MDB_OK;
}
