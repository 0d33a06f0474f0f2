// The address point table: a side file ("TALVEX SID" of kind 1, version 1) of a map product
// family that keeps the point-address blocks of road links for many map tiles. A table
// header names the map table (one entry per map id, sorted), the base of the maps' link
// tables and the address data region; a map's link table gives, per link table id, the
// offset of the link's point-address block within the region.
#pragma once

#include <cstdint>

#include "MDB_SideFiles.h"

// The table header as read (fields the reader does not use are kept as they come).
struct mdb_apt_header_type {
  uint32_t unused_4 = 0;
  uint32_t map_cnt = 0;
  uint32_t unused_12 = 0;
  uint32_t map_tbl_ofs = 0;
  uint32_t unused_20 = 0;
  uint32_t lnk_tbl_base = 0;
  uint32_t region_sz = 0;
  uint32_t region_ofs = 0;
};

// A map's link table header: flags (bit 0 usable, bits 1-3 entry width), a value not used,
// the value added to every entry.
struct mdb_apt_lnk_tbl_header_type {
  uint32_t flags = 0;
  uint32_t unused_4 = 0;
  uint32_t added = 0;
};

// One map table entry.
struct mdb_apt_map_entry_type {
  uint32_t map_id = 0;
  uint32_t lnk_tbl_ofs = 0;
  uint32_t unused_8 = 0;
};

struct mdb_apt_wa_type {
  MDB_sid_wa sid;
  mdb_apt_header_type hdr;
};

struct mdb_apt_adr_srch_wa_type {
  mdb_apt_wa_type wa;
  uint32_t map_id = 0xFFFFFFFF;
  uint32_t lnk_tbl_ofs = 0;
  uint32_t lnk_tbl_hdr_sz = 0;
  uint8_t width = 0;
  uint32_t added = 0;
};

// The side-file kind and format version of an address point table.
constexpr uint16_t kMdbAptKind = 1;
constexpr uint8_t kMdbAptVersion = 1;

void mdb_apt_init_wa(mdb_apt_wa_type* wa);
void mdb_apt_init_adr_srch_wa(mdb_apt_adr_srch_wa_type* wa);
// Opens the side file of the handle and reads its table header: 0; 3 for a side file of
// another kind or version (left open for the caller to close); the open or read failure.
unsigned mdb_apt_open_wa(uint32_t hndl, mdb_apt_wa_type* wa);
unsigned mdb_apt_close_wa(mdb_apt_wa_type* wa);
// Finds the table that lists the map and prepares its link table: 0, 3 when no usable
// table covers the map (the work area then cleared), or a read failure.
unsigned mdb_apt_open_adr_srch_wa(uint32_t map_id, mdb_apt_adr_srch_wa_type* wa);
unsigned mdb_apt_close_adr_srch_wa(mdb_apt_adr_srch_wa_type* wa);
unsigned mdb_apt_iterate_first(uint32_t* hndl);
unsigned mdb_apt_iterate_next(uint32_t* hndl);
// The map's link table offset: 0, 3 when the map is not listed (offset 0), a read failure.
unsigned mdb_apt_get_link_offset_table_offset(mdb_apt_wa_type* wa, uint32_t map_id, uint32_t* offset);
unsigned mdb_apt_read_packed_header(mdb_file_type file, uint32_t offset, mdb_apt_header_type* hdr);
unsigned mdb_apt_read_packed_link_data_offset_table_header(mdb_file_type file, uint32_t offset,
                                                           mdb_apt_lnk_tbl_header_type* hdr, uint32_t* size);
unsigned mdb_apt_read_packed_map_link_table_offset(mdb_file_type file, uint32_t map_tbl_ofs, uint32_t index,
                                                   mdb_apt_map_entry_type* entry);
// The offset of the link's point-address block within the address data region.
unsigned mdb_apt_get_link_address_data_offset(mdb_apt_adr_srch_wa_type* wa, uint32_t lnk_id, uint32_t* offset);

// Byte-order hooks of the packed records; nothing to convert on this host.
void ltoh_apt_header(void* data, void* ctx);
void ltoh_apt_link_offset_table_header(void* data, void* ctx);
void ltoh_apt_link_offset_table_offset_type(void* data, void* ctx);
