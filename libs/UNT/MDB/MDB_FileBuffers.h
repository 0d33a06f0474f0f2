// The record buffer (runs of small records through a caller buffer of up to 255 bytes) and
// the bit buffer (fields of 1 to 32 bits, bytes and variable-size numbers, forwards or
// backwards, straight from the host's window of the file or through a refill routine).
// Both borrow their file handle.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

struct mdb_fbuf_type {
  mdb_file_type file = nullptr;
  int32_t next_pos = 0;
  int32_t file_size = 0;
  uint8_t buf_size = 0;
  uint8_t buf_idx = 0;
  uint8_t* data = nullptr;
  // The number of bytes the last fill loaded.
  uint8_t fill_cnt = 0;
};

unsigned mdb_fbuf_init(mdb_fbuf_type* fbuf, mdb_file_type file, int32_t position, uint8_t* buffer, uint32_t buffer_size);
unsigned mdb_fbuf_fetch(mdb_fbuf_type* fbuf, void* destination, uint16_t count, mdb_ltoh_type const* hook);
unsigned mdb_fbuf_seek(mdb_fbuf_type* fbuf, int32_t position);

struct mdb_fbitbuf_tag_type;
// Makes cur point at the byte at pos and sets limit, or sets cur empty when none is there.
using mdb_fbitbuf_refill_type = unsigned (*)(mdb_fbitbuf_tag_type* fb);

struct mdb_fbitbuf_tag_type {
  uint32_t bits = 0;
  uint32_t word = 0;
  uint32_t pos = 0;
  uint16_t user1 = 0;
  uint16_t user2 = 0;
  mdb_file_type file = nullptr;
  uint8_t const* cur = nullptr;
  uint32_t limit = 0;
  uint16_t user3 = 0;
  mdb_fbitbuf_refill_type refill = nullptr;
  void* user = nullptr;
};

// The context of mdb_fbitbuf_in_mem_rebuf: the whole data as one block.
struct mdb_mbitbuf_mem_type {
  uint8_t const* data = nullptr;
  uint32_t len = 0;
};

// The context of mdb_fbitbuf_in_mem_mutli_read_rebuf, for files the host cannot map.
struct mdb_mbitbuf_multi_read_user_type {
  mdb_file_type file = nullptr;
  uint32_t file_size = 0;
  uint8_t buf[16] = {};
};

unsigned forward_rebuffer(mdb_fbitbuf_tag_type* fb);
unsigned reverse_rebuffer(mdb_fbitbuf_tag_type* fb);
unsigned mdb_fbitbuf_in_mem_rebuf(mdb_fbitbuf_tag_type* fb);
unsigned mdb_fbitbuf_in_mem_mutli_read_rebuf(mdb_fbitbuf_tag_type* fb);
unsigned mdb_init_multi_read_bitbuf_user_hndl(mdb_file_type file, mdb_mbitbuf_multi_read_user_type* user);

// Forward, least significant bit first.
unsigned mdb_fbitbuf_init(mdb_file_type file, uint32_t byte_position, uint32_t bit_offset, mdb_fbitbuf_tag_type* fb);
unsigned mdb_fbitbuf_init_custom(mdb_file_type file, uint32_t byte_position, uint32_t bit_offset,
                                 mdb_fbitbuf_refill_type refill, void* user, mdb_fbitbuf_tag_type* fb);
unsigned mdb_fbitbuf_fetch(mdb_fbitbuf_tag_type* fb, uint32_t* value, uint32_t n);
unsigned mdb_fbitbuf_fetch_bytes(mdb_fbitbuf_tag_type* fb, void* destination, uint32_t count);
unsigned mdb_fbitbuf_get_var_sz(mdb_fbitbuf_tag_type* fb, uint32_t* value);
unsigned mdb_fbitbuf_get_sm_var_sz(mdb_fbitbuf_tag_type* fb, uint16_t* size, uint16_t* code, uint8_t* code_width);
unsigned mdb_fbitbuf_prepend(mdb_fbitbuf_tag_type* fb, uint32_t value, uint32_t n);

// Forward, most significant bit first.
unsigned mdb_fbitbuf_fetch_rev(mdb_fbitbuf_tag_type* fb, uint32_t* value, uint32_t n);

// Backward.
unsigned mdb_fbitbuf_rev_init(mdb_file_type file, uint32_t end_position, uint32_t bit_offset, mdb_fbitbuf_tag_type* fb);
unsigned mdb_fbitbuf_rev_fetch(mdb_fbitbuf_tag_type* fb, uint32_t* value, uint32_t n);
unsigned mdb_fbitbuf_rev_get_bytes(mdb_fbitbuf_tag_type* fb, void* destination, uint32_t count);
unsigned mdb_fbitbuf_rev_get_var_sz(mdb_fbitbuf_tag_type* fb, uint32_t* value);
unsigned mdb_fbitbuf_rev_get_sm_var_sz(mdb_fbitbuf_tag_type* fb, uint16_t* size, uint16_t* code, uint8_t* code_width);
unsigned mdb_fbitbuf_rev_skip_var_sz(mdb_fbitbuf_tag_type* fb);
unsigned mdb_fbitbuf_rev_skip_sm_var_sz(mdb_fbitbuf_tag_type* fb);

// A run of a file's bytes read in one piece while one record is read, from which the
// record's many small reads (label, class and local fields, size fields, the coordinate
// stream) are served instead of each asking the host. One span is current per thread; a
// scope makes its span current and ends with the record read, restoring the one before.
// A read that the span does not hold whole goes to the host as before, or, in a span that
// refills, reloads the span from that read's position.
class mdb_read_span_scope {
 public:
  static constexpr uint32_t kMaxBytes = 1024;
  // Reads up to count bytes at position (at most kMaxBytes, no further than file_size); an
  // unreadable run leaves the span empty.
  mdb_read_span_scope(mdb_file_type file, uint32_t position, uint32_t count, uint32_t file_size);
  // A span that is empty until the first read of the file and that each read it does not
  // hold reloads with up to count bytes from that read's position (runs of records read
  // one after the other, as the walk reads a subdivision's siblings).
  mdb_read_span_scope(mdb_file_type file, uint32_t count);
  ~mdb_read_span_scope();
  mdb_read_span_scope(mdb_read_span_scope const&) = delete;
  mdb_read_span_scope& operator=(mdb_read_span_scope const&) = delete;

  // The bytes [position, position + count) of the file when the current span holds them
  // all, else null.
  static uint8_t const* bytes(mdb_file_type file, uint64_t position, uint32_t count);

 private:
  bool Load(uint32_t position, uint32_t count, uint32_t file_size);

  mdb_read_span_scope* previous_;
  mdb_file_type file_;
  uint32_t start_;
  uint32_t len_ = 0;
  uint32_t refill_ = 0;        // the bytes a reload reads; 0: the span does not reload
  uint32_t file_size_ = 0;
  bool sized_ = false;
  uint8_t data_[kMaxBytes];
};
