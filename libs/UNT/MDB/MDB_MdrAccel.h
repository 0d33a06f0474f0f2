// The search index's acceleration tables: short sorted lists of name prefixes, each naming
// the first record of a big table that begins with it, so that a typed prefix is narrowed
// to a record range with a few reads; and per-region blocks of such entries for searches
// inside one state or country. The area is a run of tables, each a variable-size length
// and a header word: entry tables (bit 0) or block tables (bit 15).
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

struct MDB_mdr_splfnd_tbl_type {
  uint32_t ofs = 0;  // of the first entry or block
  uint16_t hdr = 0;
  uint16_t word2 = 0;
  uint32_t cnt = 0;
  uint32_t total = 0;  // records of the big table
  uint32_t data_sz = 0;
};

struct MDB_mdr_splfnd_entry_type {
  char prefix[17] = {};
  uint32_t rnum = 0;
};

struct mdb_mdr_accel_blk_info_type {
  uint16_t hdr = 0;
  uint32_t base = 0;  // added to every entry's record number
  uint32_t ofs = 0;   // within the block table's data
  uint32_t cnt = 0;
  uint32_t sz = 0;
  uint32_t last = 0;  // the region's last record number
};

// Table n (1-based) of the area, for a big table of total records: 1 for an empty area, a
// walk past its end, an entry table without entries or an unusable header word (no entries).
unsigned mdb_mdr_get_splfnd_tbl(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t total, MDB_mdr_splfnd_tbl_type* table);
// Entry n (1-based) of an entry table: 1 for 0 or beyond the count.
unsigned mdb_mdr_get_splfnd_entry(MDB_mdr_work_area_type* wa, MDB_mdr_splfnd_tbl_type const* table,
                                  MDB_mdr_splfnd_entry_type* entry, uint32_t n);
// The records whose names begin with the key's first key_len characters: the first record
// and the count (with count_entries the number of matching entries instead); position (when
// asked) the entry where the search ended.
unsigned mdb_mdr_accel_srch(MDB_mdr_work_area_type* wa, MDB_mdr_splfnd_tbl_type const* table, uint32_t* first,
                            uint32_t* count, uint32_t* position, char const* key, uint32_t key_len, bool count_entries);
// The same inside one region (kind 9 a state spelling, 10 a country spelling), through its
// block when the spelling table stores block header words, else its entry range; last
// (when asked) the region's last record number for a block.
unsigned mdb_mdr_csc_accel_srch(MDB_mdr_work_area_type* wa, MDB_mdr_splfnd_tbl_type const* table, uint32_t* first,
                                uint32_t* count, uint32_t* position, char const* key, uint32_t key_len,
                                uint32_t region, uint8_t kind, bool count_entries, uint32_t* last = nullptr);
unsigned mdb_mdr_get_state_lloc_accel_block_info(MDB_mdr_work_area_type* wa, uint32_t spelling, uint32_t table_size,
                                                 mdb_mdr_accel_blk_info_type* block);
unsigned mdb_mdr_get_cntry_lloc_accel_block_info(MDB_mdr_work_area_type* wa, uint32_t spelling, uint32_t table_size,
                                                 mdb_mdr_accel_blk_info_type* block);
// The entries (1-based, inclusive) of a region in a table of count entries.
unsigned mdb_mdr_get_csc_acc_tbl_range(MDB_mdr_work_area_type* wa, uint32_t count, uint32_t region, uint8_t kind,
                                       uint32_t* first, uint32_t* last);

// The same operations over a secondary find-by-name file, which this system never attaches:
// they fail, and their callers use the index's own tables.
unsigned mdb_fbn_get_splfnd_tbl(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t total, MDB_mdr_splfnd_tbl_type* table);
unsigned mdb_fbn_get_splfnd_entry(MDB_mdr_work_area_type* wa, MDB_mdr_splfnd_tbl_type const* table,
                                  MDB_mdr_splfnd_entry_type* entry, uint32_t n);
unsigned mdb_fbn_accel_srch(MDB_mdr_work_area_type* wa, MDB_mdr_splfnd_tbl_type const* table, uint32_t* first,
                            uint32_t* count, uint32_t* position, char const* key, uint32_t key_len, bool count_entries);
