// A forward cursor over one sub-file for the field readers: little-endian numbers of 1 to 4
// bytes and variable-size lengths read at pos, which moves past them. Reads never go past
// end (the end of the field being read, or the largest position when the field has no
// known end) nor past the file's end: both give status 1.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"
#include "MDB_Geometry.h"
#include "MDB_HostPort.h"

struct mdb_fcursor_type {
  mdb_file_type file = nullptr;
  uint32_t pos = 0;
  uint32_t end = 0xFFFFFFFFu;
};

inline unsigned mdb_fcursor_bytes(mdb_fcursor_type* cur, void* out, uint32_t n) {
  if (n == 0) return MDB_OK;
  if (!MDB_fopen_chk(cur->file) || cur->pos > cur->end || cur->end - cur->pos < n ||
      uint64_t{cur->pos} + n > 0x7FFFFFFFu)
    return MDB_FAIL;
  if (unsigned const s = mdb_fread(cur->file, static_cast<int32_t>(cur->pos), out, n, nullptr)) return s;
  cur->pos += n;
  return MDB_OK;
}

// A little-endian number of n bytes (0 to 4).
inline unsigned mdb_fcursor_num(mdb_fcursor_type* cur, uint32_t* value, uint32_t n) {
  uint8_t b[4] = {};
  if (n > 4) return MDB_FAIL;
  if (unsigned const s = mdb_fcursor_bytes(cur, b, n)) return s;
  *value = b[0] | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
  return MDB_OK;
}

inline unsigned mdb_fcursor_u8(mdb_fcursor_type* cur, uint8_t* value) { return mdb_fcursor_bytes(cur, value, 1); }

inline unsigned mdb_fcursor_u16(mdb_fcursor_type* cur, uint16_t* value) {
  uint32_t v = 0;
  if (unsigned const s = mdb_fcursor_num(cur, &v, 2)) return s;
  *value = static_cast<uint16_t>(v);
  return MDB_OK;
}

// A variable-size length (its first byte says whether it takes 1, 2, 3 or 4 bytes).
inline unsigned mdb_fcursor_var(mdb_fcursor_type* cur, uint32_t* value) {
  uint8_t b[4] = {};
  if (unsigned const s = mdb_fcursor_bytes(cur, b, 1)) return s;
  uint32_t const n = (b[0] & 1) ? 1 : (b[0] & 2) ? 2 : (b[0] & 4) ? 3 : 4;
  if (unsigned const s = mdb_fcursor_bytes(cur, b + 1, n - 1)) return s;
  mdb_decode_var_fld_size(b, n, value);
  return MDB_OK;
}

// Moves the cursor to a position inside its range.
inline unsigned mdb_fcursor_skip(mdb_fcursor_type* cur, uint64_t n) {
  if (n > uint64_t{cur->end} - cur->pos) return MDB_FAIL;
  cur->pos += static_cast<uint32_t>(n);
  return MDB_OK;
}
