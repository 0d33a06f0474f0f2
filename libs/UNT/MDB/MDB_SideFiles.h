// Side files of a map product family ("TALVEX SID"): a packed header behind the tag names
// the copyright text, the part number and the file description, each a length-prefixed
// string. The engine opens no file itself: the host enumerates the family's side files by
// a 16-bit key and opens one by its handle (the functions below without a body here are
// the host's, MPL_SidFiles.cpp).
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

// The work area of one open side file: the file, the host's handle, then the packed
// header's values in header order (first value, description, part-number and copyright
// positions, the u32 at 24, the two bytes of the u16 at 10, the byte at 12, the u32 at 17,
// the u16 at 21, the byte at 23). Values the header is too short to hold stay 0.
struct MDB_sid_wa {
  mdb_file_type file = nullptr;
  uint32_t hndl = 0;
  uint16_t key = 0;
  uint32_t desc_pos = 0;
  uint32_t part_pos = 0;
  uint32_t copyright_pos = 0;
  uint32_t hdr_24 = 0;
  uint8_t hdr_10_lo = 0, hdr_10_hi = 0;
  uint8_t hdr_12 = 0;
  uint32_t hdr_17 = 0;
  uint16_t hdr_21 = 0;
  uint8_t hdr_23 = 0;
};

// The length of the packed header the engine reads (a longer one is cut there).
constexpr uint32_t kMdbSidHeaderSize = 28;

void MDB_sid_init_wa(MDB_sid_wa* wa);
// Checks the tag of an opened file and reads its packed header into the work area, which
// keeps the file: 0, 1 for a missing file or a wrong tag, or the status of a failed read.
unsigned mdb_sid_open_wa(mdb_file_type file, MDB_sid_wa* wa);
// Has the host open side file number and reads its header; any failure lets the host close
// the file again and returns the status.
unsigned MDB_sid_open_wa(uint32_t number, MDB_sid_wa* wa);
// Lets the host close the file and clears the work area: the host's status.
unsigned MDB_sid_close_wa(MDB_sid_wa* wa);
// The string at the kept position: a block of count + 1 bytes from the system allocator
// (the caller frees it) holding the bytes and a terminating zero. On failure the text is
// null and the status of the failed read or allocation (1) is returned.
unsigned mdb_sid_get_header_str(MDB_sid_wa* wa, uint32_t position, char** text);
unsigned MDB_sid_get_copyright_str(MDB_sid_wa* wa, char** text);
unsigned MDB_sid_get_part_number_str(MDB_sid_wa* wa, char** text);
unsigned MDB_sid_get_file_description_str(MDB_sid_wa* wa, char** text);

// The host's side (the calling thread's side-file list). A handle is an index into it.
void MDB_sid_init_hndl(uint32_t* hndl);
// 0 with the handle at the first valid file with the key at or after it; 3 when there is
// none (the handle unchanged).
unsigned MDB_sid_iterate_first(uint16_t key, uint32_t* hndl);
// The same, after the handle.
unsigned MDB_sid_iterate_next(uint16_t key, uint32_t* hndl);
// 1 when equal, else 0.
unsigned MDB_sid_hndls_equal(uint32_t a, uint32_t b);
// 0 with the file of the handle; 1 for a handle beyond the list or an invalid file.
unsigned mdb_sid_open(uint32_t hndl, mdb_file_type* file);
// Forgets the work area's file as open (the first argument is not read): 0.
unsigned mdb_sid_close(void* unused, MDB_sid_wa* wa);
// Whether the host supports premium point addresses: 1.
unsigned MDB_premium_pnt_addr_supported();
