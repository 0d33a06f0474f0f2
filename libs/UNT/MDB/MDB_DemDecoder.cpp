#include "MDB_DemDecoder.h"

#include <cstring>

#include "MDB_Frame.h"

uint8_t const utl_jls_zeros_tbl[128 + 32] = {
    // Leading zeros of 0 to 127 as a byte.
    8, 7, 6, 6, 5, 5, 5, 5, 4, 4, 4, 4, 4, 4, 4, 4, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3,
    2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    // The run-length table J.
    0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 9, 10, 11, 12, 13, 14, 15};

namespace mdb_dem_decoder {

constexpr uint8_t const* kRunJ = utl_jls_zeros_tbl + 128;

// Adds the next input byte below the valid bits (at most 24 bits may be held).
inline unsigned PullByte(UTL_jls_expand_type* dec) {
  if (dec->inpos >= static_cast<int16_t>(kUtlJlsBlock)) {
    if (unsigned const s = utl_jls_read_input_file(dec)) return s;
  }
  uint32_t const byte = dec->inbuf[dec->inpos++];
  dec->word |= byte << (24 - dec->fill);
  dec->fill = static_cast<int8_t>(dec->fill + 8);
  return MDB_OK;
}

// The next count bits (at most 16), most significant first.
inline unsigned Bits(UTL_jls_expand_type* dec, unsigned count, uint32_t* value) {
  while (dec->fill < static_cast<int>(count)) {
    if (unsigned const s = PullByte(dec)) return s;
  }
  *value = count == 0 ? 0 : dec->word >> (32 - count);
  dec->word = count == 0 ? dec->word : dec->word << count;
  dec->fill = static_cast<int8_t>(dec->fill - static_cast<int>(count));
  return MDB_OK;
}

// A Golomb-Rice value with unary limit `limit` and parameter k. Zero bits are counted a byte
// at a time through the table. A prefix longer than the limit cannot come from the coder and
// ends the line with 2, so a run of zero bytes never loops on.
unsigned Golomb(UTL_jls_expand_type* dec, unsigned k, unsigned limit, uint32_t* value) {
  unsigned zeros = 0;
  for (;;) {
    if (dec->fill == 0) {
      if (unsigned const s = PullByte(dec)) return s;
    }
    uint32_t const top = dec->word >> 24;
    if (top != 0) {
      unsigned const lz = top >= 128 ? 0 : utl_jls_zeros_tbl[top];
      zeros += lz;
      dec->word <<= lz + 1;
      dec->fill = static_cast<int8_t>(dec->fill - static_cast<int>(lz) - 1);
      break;
    }
    // Every valid bit of the top byte is zero (the bits below the fill are zero too).
    unsigned const taken = dec->fill < 8 ? static_cast<unsigned>(dec->fill) : 8u;
    zeros += taken;
    dec->word <<= taken;
    dec->fill = static_cast<int8_t>(dec->fill - static_cast<int>(taken));
    if (zeros > limit) return MDB_NO_ROOM;
  }
  if (zeros > limit) return MDB_NO_ROOM;
  uint32_t low = 0;
  if (zeros < limit) {
    if (unsigned const s = Bits(dec, k, &low)) return s;
    *value = (zeros << k) + low;
    return MDB_OK;
  }
  if (unsigned const s = Bits(dec, dec->qbpp, &low)) return s;
  *value = low + 1;
  return MDB_OK;
}

// Smallest k with n << k at least a.
inline unsigned GolombK(uint32_t n, uint32_t a) {
  unsigned k = 0;
  while ((n << k) < a && k < 24) ++k;
  return k;
}

// Brings a reconstructed value back into the sample range: the modular correction, then the
// limits 0 to maxval.
inline uint16_t Correct(UTL_jls_expand_type const* dec, int64_t rx) {
  int64_t const step = int64_t{2} * dec->near + 1;
  if (rx < -int64_t{dec->near}) {
    rx += int64_t{dec->range} * step;
  } else if (rx > int64_t{dec->maxval} + dec->near) {
    rx -= int64_t{dec->range} * step;
  }
  if (rx < 0) rx = 0;
  if (rx > dec->maxval) rx = dec->maxval;
  return static_cast<uint16_t>(rx);
}

inline void SetRunIndex(UTL_jls_expand_type* dec, unsigned index) {
  dec->run_index = static_cast<uint8_t>(index);
  dec->run_j = kRunJ[index];
  dec->run_m = static_cast<uint16_t>(1u << dec->run_j);
}

// The regular mode in context 1: the sample at a column with neighbours ra (left), rb (above)
// and rc (above left).
unsigned Regular(UTL_jls_expand_type* dec, int32_t ra, int32_t rb, int32_t rc, uint16_t* out) {
  int32_t px = ra + rb - rc;
  if (px < 0) px = 0;
  if (px > dec->maxval) px = dec->maxval;
  int32_t const n = dec->n[1];
  unsigned const k = GolombK(static_cast<uint32_t>(n), dec->a[1]);
  uint32_t v = 0;
  if (unsigned const s = Golomb(dec, k, dec->limit_q, &v)) return s;
  int64_t errval = (v & 1) == 0 ? int64_t{v / 2} : -((int64_t{v} + 1) / 2);
  int32_t b = dec->bn[1];
  if (dec->near == 0 && k == 0 && 2 * b <= -n) errval = -errval - 1;
  int64_t const scaled = errval * (int64_t{2} * dec->near + 1);
  int64_t const rx = ra < rb ? px + scaled : px - scaled;
  *out = Correct(dec, rx);
  // Counters: B in scaled units, A in unscaled magnitudes; B is kept in (-N, 0].
  int64_t bb = b + scaled;
  int64_t aa = int64_t{dec->a[1]} + (errval < 0 ? -errval : errval);
  int32_t nn = n;
  if (nn == 64) {
    nn = 32;
    aa /= 2;
    bb >>= 1;
  }
  nn += 1;
  if (bb <= -nn) {
    bb += nn;
    if (bb <= -nn) bb = -nn + 1;
  } else if (bb > 0) {
    bb -= nn;
    if (bb > 0) bb = 0;
  }
  dec->a[1] = static_cast<uint16_t>(aa);
  dec->bn[1] = static_cast<int16_t>(bb);
  dec->n[1] = static_cast<uint8_t>(nn);
  return MDB_OK;
}

// The sample that interrupts a run of value ra, with rb above it.
unsigned Interruption(UTL_jls_expand_type* dec, int32_t ra, int32_t rb, uint16_t* out) {
  int32_t const diff = ra > rb ? ra - rb : rb - ra;
  int32_t const t = diff <= dec->near ? 1 : 0;
  unsigned const ctx = 2 + static_cast<unsigned>(t);
  int32_t const n = dec->n[ctx];
  uint32_t const temp = dec->a[ctx] + (t ? static_cast<uint32_t>(n >> 1) : 0u);
  unsigned const k = GolombK(static_cast<uint32_t>(n), temp);
  uint32_t v = 0;
  if (unsigned const s = Golomb(dec, k, dec->ri_limit, &v)) return s;
  int32_t const nn_old = dec->bn[ctx];
  int32_t const map = k == 0 && (t == 1 || v != 0) && 2 * nn_old < n ? 1 : 0;
  int64_t const p = int64_t{v} + t + map;
  int64_t errval, d;
  int32_t nn = nn_old;
  if (p & 1) {
    nn += 1;
    errval = map - (p + 1) / 2;
    d = -errval;
  } else {
    errval = p / 2;
    d = errval;
  }
  int64_t const e = errval * (int64_t{2} * dec->near + 1);
  int64_t rx;
  if (t == 1) {
    rx = ra + e;
  } else if (rb < ra) {
    rx = rb - e;
  } else if (rb > ra) {
    rx = rb + e;
  } else {
    return MDB_NO_ROOM;
  }
  *out = Correct(dec, rx);
  int64_t aa = int64_t{dec->a[ctx]} + d - t;
  int32_t cnt = n;
  if (cnt == 64) {
    cnt = 32;
    aa >>= 1;
    nn >>= 1;
  }
  cnt += 1;
  dec->a[ctx] = static_cast<uint16_t>(aa);
  dec->bn[ctx] = static_cast<int16_t>(nn);
  dec->n[ctx] = static_cast<uint8_t>(cnt);
  return MDB_OK;
}

}  // namespace mdb_dem_decoder

void utl_jls_init_bit_buffer(UTL_jls_expand_type* dec) {
  // Bytes are taken as the codes need them, so a tile that ends at the file's end never asks
  // for a block beyond it.
  dec->word = 0;
  dec->fill = 0;
}

void utl_jls_init_byte_buffer(UTL_jls_expand_type* dec) { dec->inpos = static_cast<int16_t>(kUtlJlsBlock); }

unsigned utl_jls_read_input_file(UTL_jls_expand_type* dec) {
  std::memcpy(dec->behind, dec->inbuf + kUtlJlsBlock - 4, 4);
  std::memset(dec->inbuf, 0, kUtlJlsBlock);
  uint64_t const at = uint64_t{dec->data_pos} + dec->consumed;
  if (dec->reader == nullptr || at > UINT32_MAX) return MDB_FAIL;
  uint32_t position = static_cast<uint32_t>(at);
  if (unsigned const s = dec->reader(dec->inbuf, kUtlJlsBlock, &position, dec->source)) return s;
  dec->consumed += kUtlJlsBlock;
  dec->inpos = 0;
  return MDB_OK;
}

void utl_jls_initial_run_mode(UTL_jls_expand_type* dec) { mdb_dem_decoder::SetRunIndex(dec, 0); }

void utl_jls_init_expand_vars(UTL_jls_expand_type* dec) {
  uint32_t const step = 2u * dec->near + 1;
  uint32_t const range = dec->near != 0 ? (uint32_t{dec->maxval} + 2u * dec->near) / step + 1 : uint32_t{dec->maxval} + 1;
  dec->range = static_cast<uint16_t>(range);
  unsigned bpp = 1;
  while ((1u << bpp) < uint32_t{dec->maxval} + 1) ++bpp;
  unsigned qbpp = 1;
  while ((1u << qbpp) < range) ++qbpp;
  dec->bpp = static_cast<uint8_t>(bpp);
  dec->qbpp = static_cast<uint8_t>(qbpp);
  unsigned const limit = 2 * (bpp + (bpp > 8 ? bpp : 8));
  dec->limit_q = static_cast<uint8_t>(limit - qbpp - 1);
  dec->ri_j1 = 1;
  dec->ri_limit = static_cast<uint8_t>(dec->limit_q - 1);
  uint16_t const a0 = static_cast<uint16_t>(range < 160 ? 2 : (range + 32) >> 6);
  for (unsigned i = 0; i < 4; ++i) {
    dec->a[i] = a0;
    dec->bn[i] = 0;
    dec->n[i] = 1;
  }
  utl_jls_init_bit_buffer(dec);
  utl_jls_initial_run_mode(dec);
}

unsigned utl_jls_process_run_mode(UTL_jls_expand_type* dec, uint32_t limit, uint32_t* length, uint8_t* to_end) {
  using namespace mdb_dem_decoder;
  uint32_t count = 0;
  *to_end = 0;
  for (;;) {
    uint32_t bit = 0;
    if (unsigned const s = Bits(dec, 1, &bit)) return s;
    if (bit == 0) break;
    count += dec->run_m;
    if (count >= limit) {
      if (count == limit && dec->run_index < 31) SetRunIndex(dec, dec->run_index + 1u);
      *length = limit;
      *to_end = 1;
      return MDB_OK;
    }
    if (dec->run_index < 31) SetRunIndex(dec, dec->run_index + 1u);
  }
  uint32_t rest = 0;
  if (unsigned const s = Bits(dec, dec->run_j, &rest)) return s;
  count += rest;
  dec->ri_j1 = static_cast<uint8_t>(dec->run_j + 1);
  dec->ri_limit = static_cast<uint8_t>(dec->limit_q - dec->ri_j1);
  if (dec->run_index > 0) SetRunIndex(dec, dec->run_index - 1u);
  // An interruption sample must follow inside the line.
  if (count >= limit) return MDB_NO_ROOM;
  *length = count;
  return MDB_OK;
}

unsigned UTL_jls_decode_nxt_line(uint16_t const* prev, uint16_t* cur, UTL_jls_expand_type* dec) {
  using namespace mdb_dem_decoder;
  uint32_t const width = dec->width;
  int32_t const near = dec->near;
  cur[0] = prev[1];
  int32_t ra = cur[0];
  uint32_t x = 1;
  while (x <= width) {
    int32_t rb = prev[x];
    int32_t const diff = ra > rb ? ra - rb : rb - ra;
    if (diff <= near) {
      uint32_t length = 0;
      uint8_t to_end = 0;
      if (unsigned const s = utl_jls_process_run_mode(dec, width - x + 1, &length, &to_end)) return s;
      for (uint32_t i = 0; i < length; ++i) cur[x + i] = static_cast<uint16_t>(ra);
      x += length;
      if (to_end) break;
      rb = prev[x];
      uint16_t rx = 0;
      if (unsigned const s = Interruption(dec, ra, rb, &rx)) return s;
      cur[x] = rx;
      ra = rx;
      ++x;
      continue;
    }
    uint16_t rx = 0;
    if (unsigned const s = Regular(dec, ra, rb, prev[x - 1], &rx)) return s;
    cur[x] = rx;
    ra = rx;
    ++x;
  }
  dec->line = static_cast<uint16_t>(dec->line + 1);
  return MDB_OK;
}

unsigned UTL_jls_decode_first_line(uint16_t* prev, uint16_t* cur, UTL_jls_expand_type* dec) {
  std::memset(prev, 0, (std::size_t{dec->width} + 3) * sizeof *prev);
  std::memset(cur, 0, (std::size_t{dec->width} + 3) * sizeof *cur);
  dec->consumed = 0;
  dec->line = 0;
  utl_jls_init_byte_buffer(dec);
  // A range beyond 16 bits (maximum value 65535 without an error bound) cannot be held.
  if (dec->near == 0 && dec->maxval == 0xFFFF) return MDB_NO_ROOM;
  utl_jls_init_expand_vars(dec);
  return UTL_jls_decode_nxt_line(prev, cur, dec);
}

unsigned UTL_jls_read_to_line(uint16_t** prev, uint16_t** cur, UTL_jls_expand_type* dec, uint16_t row) {
  if (row >= dec->height) return MDB_NONE;
  uint32_t const target = uint32_t{row} + 1;
  if (dec->line == target) return MDB_OK;
  if (dec->line == 0xFFFF || dec->line > target) {
    if (unsigned const s = UTL_jls_decode_first_line(*prev, *cur, dec)) {
      dec->line = 0xFFFF;
      return s;
    }
  }
  while (dec->line < target) {
    uint16_t* const t = *prev;
    *prev = *cur;
    *cur = t;
    if (unsigned const s = UTL_jls_decode_nxt_line(*prev, *cur, dec)) {
      dec->line = 0xFFFF;
      return s;
    }
  }
  return MDB_OK;
}
