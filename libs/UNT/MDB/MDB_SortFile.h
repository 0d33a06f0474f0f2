// The product's sort file ("TALVEX SRT", little-endian): a header, a primary and a
// secondary directory of sort tables, each table naming its sort identifier, version, code
// page, flags and the positions of its character index, expansion and contraction areas and,
// for UTF-8, of its page table and extended character index. Opening chooses one table into
// the collation work area (MDB_srt_wa_tag_type, MDB_Frame.h) that the collation reads.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

struct mdb_srt_info_type {
  uint16_t id = 0;
  uint16_t version = 0;
};

// Chooses the first table of the open file whose identifier is the one asked and whose
// version is at least the one asked, in the primary directory first, then the secondary.
// 0; 1 no file open or not a sort file; 3 no table matches; else the failed read's status.
unsigned MDB_open_srt_work_area(MDB_srt_wa_tag_type* area, uint16_t id, uint16_t version);
// Clears the tile's collation work area, opens the sort file through the host and opens
// it on the tile's sort identifier and version (without the version's flag bit 15). On a
// failure the file is closed again.
unsigned mdb_open_srt_file(MDB_work_area_tag_type* tile, char const* path);
// Opens table n (0-based, file order) of the secondary directory (secondary set) or the
// primary one, into a cleared work area that holds the file. 3 when n is beyond the
// directory; 1 no file or not a sort file; else the read status.
unsigned mdb_open_srt_wa_by_ndx(MDB_srt_wa_tag_type* area, uint32_t n, uint8_t secondary);
// The identifier and version of the tables of the primary, then the secondary directory,
// up to capacity; count (when asked) receives the number filled.
unsigned mdb_get_srt_file_info(mdb_file_type file, mdb_srt_info_type* entries, uint16_t capacity, uint16_t* count);

// Every read of table data: from the memory image when the work area has one, else from
// the file. 0, or 1 when the bytes are not all there.
unsigned fread_srt_wa(MDB_srt_wa_tag_type const* area, uint32_t position, void* buffer, uint32_t count);

// Byte-order hooks of the records (the file's order is the host's).
void ltoh_pckd_srt_hdr_type(void* data, void* ctx);
void ltoh_pckd_srt_dir_rec_type(void* data, void* ctx);
void ltoh_pckd_srt_tbl_hdr_type(void* data, void* ctx);
void ltoh_pckd_srt_tbl_hdr_info_type(void* data, void* ctx);
