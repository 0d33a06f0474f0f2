// The street lists of the search index: the street table with every street of the product
// and the city, state and country locality tables with each locality's own street list,
// all sorted by street body. Reads an entry of any list as a street, bounds the list of a
// city, state or country, reads a city's list kept as a bit-packed block of positions,
// finds the runs of identical names from their run-start marks and the runs of identical
// cities (same name, state and country, one per map). 0 success; 1 a bad argument or an
// unsupported list; 3 no list or an empty range; else a read status.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

struct MDB_mdr_ustreet_type;

// List kinds: the street table and the city, state and country locality tables.
enum : uint8_t { MDB_MDR_LIST_STREETS = 0, MDB_MDR_LIST_CITY = 1, MDB_MDR_LIST_STATE = 2, MDB_MDR_LIST_COUNTRY = 3 };

// A city's street list in block form.
struct MDB_mdr_city_lloc_blk_info_type {
  uint32_t start = 0;   // byte position of the block in the city locality table
  uint32_t region = 0;  // the city's region spelling
  uint32_t size = 0;    // bytes of the block
  uint8_t bits = 0;     // bits per position
  uint32_t count = 0;   // positions in the block
  uint32_t base = 0;    // added to a position: a state (country) locality record number
};

// Entry n (1-based) of the list read as a street; a city's block entry with the block
// flag. Locality entries that stand for street records are replaced by those.
unsigned MDB_mdr_get_lloc_rec(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, uint32_t n, uint8_t kind,
                              uint8_t block_flag, MDB_mdr_city_lloc_blk_info_type const* block);
// The 0-based range of a city's (kind 1), state spelling's (2) or country spelling's (3)
// street list; kind 0 the whole street table.
unsigned MDB_mdr_get_csc_lloc_range(MDB_mdr_work_area_type* wa, uint32_t restriction, uint8_t kind, uint32_t* first,
                                    uint32_t* last);
unsigned set_city_lloc_range(MDB_mdr_work_area_type* wa, uint32_t city, uint32_t* first, uint32_t* last);
unsigned set_state_lloc_range(MDB_mdr_work_area_type* wa, uint32_t spelling, uint32_t* first, uint32_t* last);
unsigned set_cntry_lloc_range(MDB_mdr_work_area_type* wa, uint32_t spelling, uint32_t* first, uint32_t* last);
// The block of a city's list (the output cleared first).
unsigned MDB_mdr_get_city_lloc_blk_info(MDB_mdr_work_area_type* wa, uint32_t city,
                                        MDB_mdr_city_lloc_blk_info_type* block);
// The run of identical names that holds entry n, from the run-start marks: first 0-based.
unsigned mdb_mdr_find_exact_strt_mtch_msb(MDB_mdr_work_area_type* wa, uint32_t n, uint8_t kind, uint32_t* first,
                                          uint32_t* count);
unsigned find_exact_strt_mtch_msb(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first, uint32_t* count);
unsigned mdb_mdr_find_exact_city_lloc_mtch_msb(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first,
                                               uint32_t* count);
unsigned mdb_mdr_find_exact_state_lloc_mtch_msb(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first,
                                                uint32_t* count);
unsigned mdb_mdr_find_exact_cntry_lloc_mtch_msb(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first,
                                                uint32_t* count);
// The acceleration table number of a list, 0 none.
uint32_t mdb_mdr_get_lloc_acc_tbl_num(MDB_mdr_work_area_type const* wa, uint8_t kind);
// The first street (1-based) of locality index entry i (0-based) and that of entry i + 1,
// or the street count after the last entry.
unsigned mdb_mdr_get_lloc_ndx_lloc_ids(MDB_mdr_work_area_type* wa, uint32_t i, uint32_t* first, uint32_t* next);
// The key of locality index entry i, terminated, into key (at least 151 bytes).
unsigned mdb_mdr_get_lloc_ndx_key(MDB_mdr_work_area_type* wa, uint32_t i, char* key);
// The first city (1-based) and the number of cities with the name, state and country of
// city n.
unsigned MDB_mdr_find_exact_city_matches(MDB_mdr_work_area_type* wa, uint32_t n, uint32_t* first, uint32_t* count);
// The comparison callback of that search (context: its search state).
uint8_t mdb_mdr_exact_city_bscf(void* context, int32_t i);

// Helpers of the list searches: a list's entry count and table flags, its raw entry n (not
// replaced by the street it names) and that entry's run-start mark.
uint32_t mdb_mdr_lloc_count(MDB_mdr_work_area_type const* wa, uint8_t kind);
uint32_t mdb_mdr_lloc_flags(MDB_mdr_work_area_type const* wa, uint8_t kind);
unsigned mdb_mdr_get_raw_lloc(MDB_mdr_work_area_type* wa, MDB_mdr_ustreet_type* out, uint32_t n, uint8_t kind);
bool mdb_mdr_lloc_run_start(MDB_mdr_work_area_type const* wa, MDB_mdr_ustreet_type const& raw, uint8_t kind);
