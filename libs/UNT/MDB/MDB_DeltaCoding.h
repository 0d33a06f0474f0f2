// The coordinate-delta coding of second-format geometry, shared by the link geometry and
// the auxiliary geometry readers over their own bit sources: a Huffman-coded magnitude,
// shifted, signed by the coordinate's sign mode (0: a sign bit follows a non-zero value,
// +1 positive, -1 negative). A bit source has Take(n, &value) (MDB_NONE when fewer than n
// bits are left) and left().
#pragma once

#include <cstdint>

#include "MDB_Huffman.h"

// One code: its symbol; MDB_NONE when the bits left hold no whole code, MDB_FAIL when the
// table codes no symbol there.
template <class Bits>
unsigned mdb_delta_code(Bits& in, MDB_huffman_tbl_type const* t, uint32_t* symbol) {
  uint64_t const left = in.left();
  uint32_t const n = static_cast<uint32_t>(left < t->max_len ? left : t->max_len);
  if (n == 0) return MDB_NONE;
  Bits peek = in;
  uint32_t bits = 0;
  if (unsigned const s = peek.Take(n, &bits)) return s;
  uint8_t len = 0;
  if (mdb_get_huffman_sym(t, n == 32 ? bits : bits << (32 - n), symbol, &len) != MDB_OK)
    return n < t->max_len ? MDB_NONE : MDB_FAIL;
  if (len > n) return MDB_NONE;
  uint32_t skip = 0;
  return in.Take(len, &skip);
}

// A sign mode as stored: 0 gives 0; 1 then 0 gives +1; 1 then 1 gives -1.
template <class Bits>
unsigned mdb_delta_sign_mode(Bits& in, int* mode) {
  uint32_t b = 0;
  if (unsigned const s = in.Take(1, &b)) return s;
  if (b == 0) return *mode = 0, MDB_OK;
  if (unsigned const s = in.Take(1, &b)) return s;
  *mode = b ? -1 : 1;
  return MDB_OK;
}

// One delta: MDB_NONE when the bits end inside it.
template <class Bits>
unsigned mdb_delta_value(Bits& in, MDB_huffman_tbl_type const* t, int mode, uint32_t shift, int64_t* d) {
  uint32_t m = 0;
  if (unsigned const s = mdb_delta_code(in, t, &m)) return s;
  int64_t v = shift >= 32 ? 0 : int64_t{m} << shift;
  if (v != 0) {
    if (mode < 0) {
      v = -v;
    } else if (mode == 0) {
      uint32_t sign = 0;
      if (unsigned const s = in.Take(1, &sign)) return s;
      if (sign) v = -v;
    }
  }
  *d = v;
  return MDB_OK;
}
