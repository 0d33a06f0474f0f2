// Read-only minimal perfect hash tables kept inside an engine data file: a fixed-length
// binary key becomes a record index 0 to key count - 1 without the keys being stored. The
// 41-byte header names the hash form (one key; the eight-word checksum with tab and
// scramble tables; lookup2 with a tab table, without or with a scramble table), the salt,
// the two ranges and where the tables are. Table entries are read from the file on every
// lookup; the work area holds no heap memory and never closes its file.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

// The header as stored, little-endian and packed.
struct __attribute__((packed)) mdb_mph_packed_header_type {
  uint8_t kind;
  uint32_t init_value;
  uint32_t a_len;
  uint32_t b_len;
  uint32_t key_count;
  uint32_t scramble_size;
  uint32_t scramble_width;
  uint32_t scramble_offset;  // relative to the header's own file offset
  uint32_t tab_size;
  uint32_t tab_width;
  uint32_t tab_offset;  // relative to the header's own file offset
};
static_assert(sizeof(mdb_mph_packed_header_type) == 41);

constexpr uint32_t kMdbMphHeaderSize = 41;

// One table of the file: its size in bytes, bytes per entry and absolute file offset.
struct MDB_mph_table_type {
  uint32_t size = 0;
  uint32_t width = 0;
  uint32_t offset = 0;
};

struct MDB_mph_wa_type {
  mdb_file_type file = nullptr;  // borrowed
  uint8_t kind = 0;
  uint32_t init_value = 0;
  uint32_t a_len = 0;
  uint32_t b_len = 0;
  uint32_t key_count = 0;
  uint32_t a_shift = 0;
  MDB_mph_table_type scramble;
  MDB_mph_table_type tab;
};

void MDB_mph_init_wa(MDB_mph_wa_type* wa);
// Version must be 1 (else 1, the work area unchanged). Reads min(header size, 41) bytes at
// the offset (missing bytes stay 0) and fills the work area: 0 for kinds 1 to 4, 1 for any
// other kind or an a range above 2^31 (the fields are filled all the same).
unsigned MDB_mph_open_wa(mdb_file_type file, uint32_t header_offset, uint32_t version, uint32_t header_size,
                         MDB_mph_wa_type* wa);
// Zeroes the header and reads min(header size, 41) bytes into it: the read's result.
unsigned mdb_mph_read_packed_header(mdb_file_type file, uint32_t header_offset, uint32_t header_size,
                                    mdb_mph_packed_header_type* header);
// The shift of the a part: 32 - ceil(log2 a_len) for kinds 3 and 4, 0 for kinds 1 and 2;
// 1 for another kind or an a range above 2^31.
unsigned MDB_mph_get_a_value(uint8_t kind, uint32_t a_len, uint32_t* shift);
// The key's index: 0, 3 when it is not below the key count (the index is stored all the
// same), 1 for an unusable work area or a table entry that cannot be read.
unsigned MDB_mph_get_index(MDB_mph_wa_type const* wa, void const* key, uint32_t length, uint32_t* index);
// The lookup2 hash of the key with the initial value.
uint32_t MDB_mph_lookup(void const* key, uint32_t length, uint32_t init_value);
// The 256-bit checksum hash of the key over the caller's eight-word state, in place.
void MDB_mph_checksum(void const* key, uint32_t length, uint32_t state[8]);
// One table entry, least significant byte first: 1 for a width above 4 or an entry beyond
// the table, else the read's result.
unsigned read_file_table_value(MDB_mph_wa_type const* wa, MDB_mph_table_type const* table, uint32_t index,
                               uint32_t* value);
// The header's byte-order hook: nothing to do on a little-endian host.
void ltoh_packed_header(void* data, void* ctx);
