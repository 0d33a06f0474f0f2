// The product's search index "<base>.MDR" ("TALVEX MDR", little-endian): the common sub-file
// header, then up to 772 bytes of descriptors, each read only when the header length
// reaches its end, locating the tables of maps, countries, states, cities, streets,
// localities, features, postal codes, labels, acceleration tables, Bloom filters and more.
// Opening reads them into MDB_mdr_work_area_type (MDB_Frame.h), derives the field widths
// that follow from the table sizes and opens the companion sort file.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

// Opens "<base>.MDR" through the host and, when a sort name is given (not empty), the sort
// file "<sort>.SRT" on the index's sort ids. 0; 1 for a wrong tag or version, a width above
// 4 bytes, a Huffman table of 64 KiB or more or a Bloom delimiter string of more than 255
// bytes; 2 without memory; else the host's or the sort file's status. A failure leaves the
// work area closed.
unsigned MDB_mdr_open(MDB_mdr_work_area_type* wa, char const* base_name, char const* sort_name,
                      MDB_user_hndl_type_struct* host);
// Closes the index and sort files, releases the Bloom filter images and the delimiter copy.
// Safe on a work area never opened or already closed.
void MDB_mdr_close(MDB_mdr_work_area_type* wa);
// Reads the Huffman table's count x record size bytes into the caller's buffer wa->huff_buf
// (at least 64 KiB): 0 (also without reading when the table is empty); 1 without a buffer or
// for a table of 64 KiB or more; else the read status.
unsigned MDB_mdr_init_huff_tbl(MDB_mdr_work_area_type* wa);
// The bytes (1 to 4) that hold the value count; 1 for 0. Always 0.
unsigned mdb_mdr_get_rnum_fld_sz(uint32_t count, uint8_t* width);
// The bits that hold the offsets 0 to n - 1: 0 for 0, 1 for 1.
uint32_t mdb_mdr_get_offset_bit_sz(uint32_t n);
// Stores the progress callback of the index searches and its context.
void MDB_mdr_set_srch_prg_cb(MDB_mdr_work_area_type* wa, uint8_t (*callback)(uint8_t, uint8_t, void*),
                             void* context);
// Reads count bytes at an absolute offset of the index file: 0, 1 for an offset beyond the
// host's reach, else the host's status.
unsigned mdb_mdr_read(MDB_mdr_work_area_type const* wa, uint64_t offset, void* buffer, uint32_t count);
// Reads the bytes at an absolute offset up to and including the first NUL, at most count
// bytes (the bytes after the NUL are left as they are): 0, else the status of a read that
// the bytes before the NUL need.
unsigned mdb_mdr_read_text(MDB_mdr_work_area_type const* wa, uint64_t offset, char* text, uint32_t count);
// The bytes of the index file from an absolute offset that one of the work area's blocks
// holds, at most count, without copying them (the block filled as mdb_mdr_read fills it):
// their number, 0 when the blocks are not in use, the offset lies beyond the file or the
// host cannot read it. *bytes points into the work area until its next read.
uint32_t mdb_mdr_peek(MDB_mdr_work_area_type const* wa, uint64_t offset, uint32_t count, uint8_t const** bytes);
// Serves the work area's reads of the count bytes at offset from bytes (the file's bytes
// there, followed by 8 more readable bytes, kept by the caller until mdb_mdr_unpin or until
// the index closes or opens again): false when the blocks are not in use, the range lies
// outside the file or both regions are taken.
bool mdb_mdr_pin(MDB_mdr_work_area_type* wa, uint32_t offset, uint32_t count, uint8_t const* bytes);
// The pinned bytes from offset and their number to the region's end (*held); nullptr when no
// region holds offset.
uint8_t const* mdb_mdr_pinned(mdb_mdr_read_buf_type const& b, uint64_t offset, uint32_t* held);
// Fills the work area's name window (read_buf.stream) with the file's bytes from offset on
// (up to its size or the file's end) through the host: their number, 0 when the blocks are
// not in use, the offset lies beyond the file or the host cannot read them (the window is
// empty then).
uint32_t mdb_mdr_stream_fill(MDB_mdr_work_area_type const* wa, uint32_t offset);
// The same for the record window (read_buf.rec), MDB_MdrLabels.cpp's reads of a record with
// its name.
uint32_t mdb_mdr_record_fill(MDB_mdr_work_area_type const* wa, uint32_t offset);
// Stops serving reads from bytes (nothing when they are not pinned).
void mdb_mdr_unpin(MDB_mdr_work_area_type* wa, uint8_t const* bytes);
// The b bits (0 to 57) at bit position bit from byte offset base, bits counted from the
// least significant bit of each byte upwards: 0, 1 for b above 57, else the read status
// (value 0).
unsigned mdb_mdr_read_bits(MDB_mdr_work_area_type const* wa, uint64_t base, uint64_t bit, unsigned b, uint64_t* value);
// Opens the sort file "<name>.SRT" into the work area's collation work area on sort id 1
// and sort id 2 (without its flag bit 15); closes the file again on a failure.
unsigned mdr_open_srt_file(MDB_mdr_work_area_type* wa, char const* name);
