/*
 * Turns a key into an index below a key count by hashing it and combining part of the hash with a
 * value read from a small table in the file. Opening reads a header into the work area and derives
 * the shift that some forms need; each lookup then picks one of four hash forms by the stored
 * kind. The tables stay in the file, so a lookup costs up to two short reads and the file must
 * remain open. The key itself is never compared, so a key that was not in the set can still get a
 * valid index and the caller has to check the entry found.
 */
#include "MDB_Mph.h"

#include <cstring>

#include "MDB_HostPort.h"

namespace mdb_mph {

// The largest a range whose shift the counting rule can express.
constexpr uint32_t kMaxALen = 0x80000000u;

// Built byte by byte, so the result depends on neither the host's byte order nor the key's
// alignment.
uint32_t Word(uint8_t const* k) {
  return uint32_t{k[0]} | uint32_t{k[1]} << 8 | uint32_t{k[2]} << 16 | uint32_t{k[3]} << 24;
}

// The three-word mix of lookup2: each word in turn loses the other two and takes in a
// shifted copy of the last one changed.
inline void Mix(uint32_t& a, uint32_t& b, uint32_t& c) {
  // The sums wrap modulo 2^32 by design. The order of steps and the shift counts are part of the
  // file format, as the stored tables fit only this exact hash.
  a -= b; a -= c; a ^= c >> 13;
  b -= c; b -= a; b ^= a << 8;
  c -= a; c -= b; c ^= b >> 13;
  a -= b; a -= c; a ^= c >> 12;
  b -= c; b -= a; b ^= a << 16;
  c -= a; c -= b; c ^= b >> 5;
  a -= b; a -= c; a ^= c >> 3;
  b -= c; b -= a; b ^= a << 10;
  c -= a; c -= b; c ^= b >> 15;
}

// One round of the checksum's eight-word mix.
inline void Mix8(uint32_t& a, uint32_t& b, uint32_t& c, uint32_t& d, uint32_t& e, uint32_t& f, uint32_t& g,
                 uint32_t& h) {
  // Each step uses words already changed by the steps before it, so the lines cannot be reordered.
  a ^= b << 11; d += a; b += c;
  b ^= c >> 2;  e += b; c += d;
  c ^= d << 8;  f += c; d += e;
  d ^= e >> 16; g += d; e += f;
  e ^= f << 10; h += e; f += g;
  f ^= g >> 4;  a += f; g += h;
  g ^= h << 8;  b += g; h += a;
  h ^= a >> 9;  c += h; a += b;
}

// The two lookup2 forms: the a part (the hash's high bits) xor the tab value, or the scramble
// value the tab value names.
unsigned LookupForm(MDB_mph_wa_type const* wa, void const* key, uint32_t length, bool scrambled, uint32_t* index) {
  if (wa->a_len > kMaxALen) return MDB_FAIL;
  uint32_t const v = MDB_mph_lookup(key, length, wa->init_value);
  uint32_t t = 0;
  // The low bits of the hash pick the table entry. The mask acts as a remainder only when b_len is
  // a power of two: 256 gives the mask 255.
  if (unsigned const s = read_file_table_value(wa, &wa->tab, v & (wa->b_len - 1), &t)) return s;
  if (scrambled) {
    if (unsigned const s = read_file_table_value(wa, &wa->scramble, t, &t)) return s;
  }
  // For a range of 1 the shift is 32, which C++ leaves undefined for a 32-bit value, so the hash
  // part is set to 0 instead.
  uint32_t const h = wa->a_shift <= 31 ? v >> wa->a_shift : 0;
  *index = h ^ t;
  return MDB_OK;
}

// Gives index 0 for whatever key comes and reads nothing, which fits a set of one key.
unsigned hash_function_1(MDB_mph_wa_type const*, void const*, uint32_t, uint32_t* index) {
  *index = 0;
  return MDB_OK;
}

unsigned hash_function_2(MDB_mph_wa_type const* wa, void const* key, uint32_t length, uint32_t* index) {
  uint32_t state[8];
  // Every word of the state starts from the same seed, which the checksum then mixes with the key.
  for (uint32_t& w : state) w = wa->init_value;
  MDB_mph_checksum(key, length, state);
  uint32_t t = 0;
  if (unsigned const s = read_file_table_value(wa, &wa->tab, state[1] & (wa->b_len - 1), &t)) return s;
  uint32_t scrambled = 0;
  // Unlike the lookup2 forms, this one takes low bits from two separate hash words and goes
  // through the scramble table in every case.
  if (unsigned const s = read_file_table_value(wa, &wa->scramble, t, &scrambled)) return s;
  *index = (state[0] & (wa->a_len - 1)) ^ scrambled;
  return MDB_OK;
}

unsigned hash_function_3(MDB_mph_wa_type const* wa, void const* key, uint32_t length, uint32_t* index) {
  return LookupForm(wa, key, length, false, index);
}

unsigned hash_function_4(MDB_mph_wa_type const* wa, void const* key, uint32_t length, uint32_t* index) {
  return LookupForm(wa, key, length, true, index);
}

using HashFunction = unsigned (*)(MDB_mph_wa_type const*, void const*, uint32_t, uint32_t*);
// Kinds run from 1 to 4, so a kind's function is at kind - 1.
constexpr HashFunction kHashFunctions[4] = {hash_function_1, hash_function_2, hash_function_3, hash_function_4};

}  // namespace mdb_mph

// Leaves the data as read; it serves as the conversion hook for the header read.
void ltoh_packed_header(void*, void*) {}

void MDB_mph_init_wa(MDB_mph_wa_type* wa) { *wa = MDB_mph_wa_type(); }

unsigned mdb_mph_read_packed_header(mdb_file_type file, uint32_t header_offset, uint32_t header_size,
                                    mdb_mph_packed_header_type* header) {
  std::memset(header, 0, sizeof *header);
  // A longer header is cut to the known size, and a shorter one leaves the remaining fields 0.
  uint32_t const n = header_size < kMdbMphHeaderSize ? header_size : kMdbMphHeaderSize;
  if (n == 0) return MDB_OK;
  if (header_offset > 0x7FFFFFFFu) return MDB_FAIL;
  // A short read leaves the bytes it did not reach 0: read into a zeroed copy, then keep
  // what arrived.
  uint8_t bytes[kMdbMphHeaderSize] = {};
  mdb_ltoh_type const hook{ltoh_packed_header, nullptr};
  unsigned const s = mdb_fread(file, static_cast<int32_t>(header_offset), bytes, n, &hook);
  std::memcpy(header, bytes, sizeof bytes);
  return s;
}

// The shift keeps just enough high bits of a 32-bit hash to cover the range: for 1000 the loop
// stops at 10 bits and the shift is 22, which gives values from 0 to 1023. Kinds 1 and 2 do not
// use it.
unsigned MDB_mph_get_a_value(uint8_t kind, uint32_t a_len, uint32_t* shift) {
  if (kind == 1 || kind == 2) {
    *shift = 0;
    return MDB_OK;
  }
  if (kind != 3 && kind != 4) return MDB_FAIL;
  // Above 2^31 no power of two within 32 bits reaches the range.
  if (a_len > mdb_mph::kMaxALen) return MDB_FAIL;
  uint32_t c = 0;
  while ((uint64_t{1} << c) < a_len) ++c;
  *shift = 32 - c;
  return MDB_OK;
}

unsigned MDB_mph_open_wa(mdb_file_type file, uint32_t header_offset, uint32_t version, uint32_t header_size,
                         MDB_mph_wa_type* wa) {
  if (version != 1) return MDB_FAIL;
  mdb_mph_packed_header_type h;
  mdb_mph_read_packed_header(file, header_offset, header_size, &h);
  wa->file = file;
  wa->kind = h.kind;
  wa->init_value = h.init_value;
  wa->a_len = h.a_len;
  wa->b_len = h.b_len;
  wa->key_count = h.key_count;
  // Table offsets in the header count from the header's start, so its own offset is added to get
  // positions in the file.
  wa->scramble = {h.scramble_size, h.scramble_width, header_offset + h.scramble_offset};
  wa->tab = {h.tab_size, h.tab_width, header_offset + h.tab_offset};
  wa->a_shift = 0;
  return MDB_mph_get_a_value(wa->kind, wa->a_len, &wa->a_shift);
}

unsigned read_file_table_value(MDB_mph_wa_type const* wa, MDB_mph_table_type const* table, uint32_t index,
                               uint32_t* value) {
  if (table->width > 4) return MDB_FAIL;
  uint32_t const at = table->width * index;  // 32-bit, as the table's size is
  // The size is in bytes and not in entries: at width 2, index 5 is byte 10 and needs a size above
  // 10.
  if (at >= table->size) return MDB_FAIL;
  uint32_t const position = table->offset + at;
  if (position > 0x7FFFFFFFu) return MDB_FAIL;
  // Bytes beyond the table's width stay 0, so narrow values are widened without a sign.
  uint8_t bytes[4] = {};
  unsigned const s = mdb_fread(wa->file, static_cast<int32_t>(position), bytes, table->width, nullptr);
  *value = mdb_mph::Word(bytes);
  return s;
}

unsigned MDB_mph_get_index(MDB_mph_wa_type const* wa, void const* key, uint32_t length, uint32_t* index) {
  // The kind comes from the file and indexes the function table below, so it must be checked
  // first.
  if (wa->kind < 1 || wa->kind > 4) return MDB_FAIL;
  uint32_t i = 0;
  if (unsigned const s = mdb_mph::kHashFunctions[wa->kind - 1](wa, key, length, &i)) return s;
  *index = i;
  // The combined value may exceed the number of keys, which means the key is not in the set. The
  // index is stored even then, so callers must look at the status.
  return i < wa->key_count ? MDB_OK : MDB_NONE;
}

uint32_t MDB_mph_lookup(void const* key, uint32_t length, uint32_t init_value) {
  auto const* k = static_cast<uint8_t const*>(key);
  uint32_t a = 0x9e3779b9u, b = 0x9e3779b9u, c = init_value;
  uint32_t len = length;
  while (len >= 12) {
    a += mdb_mph::Word(k);
    b += mdb_mph::Word(k + 4);
    c += mdb_mph::Word(k + 8);
    mdb_mph::Mix(a, b, c);
    k += 12;
    len -= 12;
  }
  // Adds the full length, not just the tail's, so keys that differ only in trailing zero bytes
  // still hash differently.
  c += length;
  // The low byte of c carries the length, so the tail's bytes 8 to 10 go in above it.
  switch (len) {
    // Each case adds its own byte and falls through to the lower ones: a tail of 5 puts byte 4
    // into b and bytes 0 to 3 into a.
    case 11: c += uint32_t{k[10]} << 24; [[fallthrough]];
    case 10: c += uint32_t{k[9]} << 16; [[fallthrough]];
    case 9: c += uint32_t{k[8]} << 8; [[fallthrough]];
    case 8: b += uint32_t{k[7]} << 24; [[fallthrough]];
    case 7: b += uint32_t{k[6]} << 16; [[fallthrough]];
    case 6: b += uint32_t{k[5]} << 8; [[fallthrough]];
    case 5: b += k[4]; [[fallthrough]];
    case 4: a += uint32_t{k[3]} << 24; [[fallthrough]];
    case 3: a += uint32_t{k[2]} << 16; [[fallthrough]];
    case 2: a += uint32_t{k[1]} << 8; [[fallthrough]];
    case 1: a += k[0]; [[fallthrough]];
    default: break;
  }
  // This last mix runs even when no tail is left, because the length has just been added.
  mdb_mph::Mix(a, b, c);
  return c;
}

// The state is both seed and result, so the caller must fill it first; the work is done on a copy
// and written back at the end.
void MDB_mph_checksum(void const* key, uint32_t length, uint32_t state[8]) {
  auto const* k = static_cast<uint8_t const*>(key);
  uint32_t w[8];
  std::memcpy(w, state, sizeof w);
  auto rounds = [&w] {
    // Four rounds follow each block, and the final one below uses the same number.
    for (int i = 0; i < 4; ++i) mdb_mph::Mix8(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
  };
  uint32_t len = length;
  while (len >= 32) {
    for (int i = 0; i < 8; ++i) w[i] += mdb_mph::Word(k + 4 * i);
    rounds();
    k += 32;
    len -= 32;
  }
  w[7] += length;
  // The tail, little-endian word by word; h's low byte holds the length, so bytes 28 to 30
  // go in above it.
  for (uint32_t i = 0; i < len; ++i) {
    uint32_t const word = i / 4;
    // Byte 5 goes to word 1 with shift 8, while byte 28 goes to word 7 with shift 8 instead of 0.
    uint32_t const shift = word == 7 ? 8 * (i % 4 + 1) : 8 * (i % 4);
    w[word] += uint32_t{k[i]} << shift;
  }
  rounds();
  std::memcpy(state, w, sizeof w);
}
