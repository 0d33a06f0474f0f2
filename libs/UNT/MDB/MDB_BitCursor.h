// A forward bit reader over one file that knows its exact bit position and can be moved to
// any position, the file's end included: the bit buffer beneath is only set up again when
// the next field is read (or at once, by mdb_bitcursor_seek_now, where a move that cannot be
// buffered is itself an error).
#pragma once

#include <cstdint>

#include "MDB_FileBuffers.h"

struct mdb_bitcursor_type {
  mdb_file_type file = nullptr;
  mdb_fbitbuf_tag_type fb;
  bool loaded = false;
  uint64_t target = 0;  // the position in bits while not loaded
};

inline uint64_t mdb_bitcursor_tell(mdb_bitcursor_type const* c) {
  return c->loaded ? uint64_t{c->fb.pos} * 8 - c->fb.bits : c->target;
}

inline void mdb_bitcursor_seek(mdb_bitcursor_type* c, uint64_t bit_position) {
  c->loaded = false;
  c->target = bit_position;
}

inline unsigned mdb_bitcursor_load(mdb_bitcursor_type* c) {
  if (c->loaded) return MDB_OK;
  if (c->target / 8 > 0x7FFFFFFFu) return MDB_FAIL;
  if (unsigned const s = mdb_fbitbuf_init(c->file, static_cast<uint32_t>(c->target / 8),
                                          static_cast<uint32_t>(c->target % 8), &c->fb))
    return s;
  c->loaded = true;
  return MDB_OK;
}

inline unsigned mdb_bitcursor_seek_now(mdb_bitcursor_type* c, uint64_t bit_position) {
  mdb_bitcursor_seek(c, bit_position);
  return mdb_bitcursor_load(c);
}

// n bits (1 to 32), least significant first.
inline unsigned mdb_bitcursor_fetch(mdb_bitcursor_type* c, uint32_t* value, uint32_t n) {
  if (unsigned const s = mdb_bitcursor_load(c)) return s;
  return mdb_fbitbuf_fetch(&c->fb, value, n);
}

// Moves on to the next byte boundary (nothing when on one).
inline void mdb_bitcursor_align(mdb_bitcursor_type* c) {
  uint64_t const at = mdb_bitcursor_tell(c);
  if (at % 8 != 0) mdb_bitcursor_seek(c, (at + 7) / 8 * 8);
}
