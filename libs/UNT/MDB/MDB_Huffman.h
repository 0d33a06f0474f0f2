// Canonical Huffman tables stored as a numbered list of records in the RGN sub-file: a
// record is a variable-size body length followed by the body. For each code length the
// codes are consecutive, so a table holds the first code of each run, an optional direct
// lookup for short codes and the symbols in code order. Tables 0 to 3 are kept in the work
// area's decoding slots until the tile is closed; higher numbers belong to the caller.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

// Position and size (length number included) of record number: 0; 3 when the list ends
// first or a record would end past the section; a read status otherwise.
unsigned mdb_get_huffman_rec_info(MDB_work_area_tag_type* area, uint32_t number, uint32_t* size, uint32_t* position);
// Loads record number into a new block (std::malloc; the caller frees it): 0, 1 when the
// allocation fails, 3 or a read status (buffer then empty).
unsigned get_huff_buff(MDB_work_area_tag_type* area, uint32_t number, void** buffer);
// Record number's block: tables 0 to 3 from the work area's slots (cached 1), others fresh
// (cached 0, the caller frees).
unsigned mdb_get_huffman_buffer(MDB_work_area_tag_type* area, uint32_t number, uint8_t* cached, void** buffer);
// Describes table number in table: 0; 1 when there is no area, table or block, or the body
// is not a consistent table (code lengths outside 1 to L, parts past the record's end).
unsigned mdb_get_huffman_tbl(MDB_work_area_tag_type* area, uint32_t number, MDB_huffman_tbl_type* table);
// Describes a table over a record held in memory (length number first, size its bytes):
// 0, or 1 as above. The table points into record.
unsigned mdb_huffman_tbl_from_record(uint8_t const* record, uint32_t size, MDB_huffman_tbl_type* table);
// One code from window (the next 32 bits of the stream, next bit in bit 31): symbol and the
// code's length in bits. 0, or 1 when the table does not code the window.
unsigned mdb_get_huffman_sym(MDB_huffman_tbl_type const* table, uint32_t window, uint32_t* symbol, uint8_t* length);
// Decodes a coded string into out: the bytes written. A negative out_size allows |out_size|
// bytes and stops after the first zero byte. carry_bits/carry_count (both or neither) hold
// a code cut at the end of the previous piece and receive the bits left at this piece's end;
// used_bits (optional) receives the source bits consumed.
int32_t mdb_unpack_huffman(uint8_t* out, int32_t out_size, MDB_huffman_tbl_type const* table, uint8_t const* source,
                           uint32_t source_bytes, uint32_t* carry_bits, uint8_t* carry_count, uint32_t* used_bits);
// A decoding table for a table of whole 8-bit symbols (sym_bits 8), by the stream's next
// kMdbHuffGroupBits bits: each entry holds up to three codes that those bits decide whatever
// bits follow (a code longer than them too when they decide it). Built once per table.
constexpr uint32_t kMdbHuffGroupBits = 12;
constexpr uint32_t kMdbHuffGroupCount = 1u << kMdbHuffGroupBits;
// Fills groups (kMdbHuffGroupCount entries) for table. Tables that look at more than 14 bits,
// or whose symbols are not whole bytes, get empty entries (every code then found as
// mdb_get_huffman_sym finds it).
void mdb_huffman_make_groups(MDB_huffman_tbl_type const* table, uint32_t* groups);
// mdb_unpack_huffman(out, -capacity, table, bytes, n, nullptr, nullptr, used) for a table of
// 8-bit symbols, with the codes looked up in groups (made by mdb_huffman_make_groups for the
// same table) as far as they decide them: the same bytes, count and bits, and nothing written
// past the bytes it returns.
int32_t mdb_unpack_huffman_grouped(uint32_t const* groups, MDB_huffman_tbl_type const* table, uint8_t* out,
                                   uint32_t capacity, uint8_t const* bytes, uint32_t n, uint32_t* used);
// mdb_unpack_huffman_grouped for a caller that overwrites the rest of out: the same bytes, count
// and bits, but the bytes of out past the result (up to capacity) may be overwritten.
int32_t mdb_unpack_huffman_grouped_spare(uint32_t const* groups, MDB_huffman_tbl_type const* table, uint8_t* out,
                                         uint32_t capacity, uint8_t const* bytes, uint32_t n, uint32_t* used);
// result 1 when the table may give one symbol for different codes, else 0. Returns 1 only
// when both arguments are missing.
unsigned mdb_check_huffman_duplicates(MDB_huffman_tbl_type const* table, uint8_t* result);
