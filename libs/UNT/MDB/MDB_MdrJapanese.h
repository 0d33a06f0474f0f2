// The Japanese addresses of the search index: a directory of levels (prefecture, city,
// district, block ...), each level a table of bit records sorted by name within a parent's
// range. A search state walks one level: the first record whose name begins with the typed
// text (by collation, or in a natural order in which digit runs compare as numbers), the
// next and previous records (skipping those marked to be skipped), housing areas filtered by
// type, and the points of interest listed for an address. Names are map labels, read from
// the record's map tile.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

constexpr uint32_t kMdbMdrJapanMaxLevels = 32;  // levels a state holds; more is refused

// A level's directory record and the widths unpacked from it.
struct MDB_mdr_packed_japan_addr_dir_type {
  uint32_t ofs = 0, size = 0, rec_bits = 0, width_a = 0, width_b = 0;
  uint8_t map_bits = 0, lbl_bits = 0, coord_bits = 0, parent_bits = 0, type_bits = 0;
  uint8_t link_bits = 0, ha1_bits = 0, ha2_bits = 0, poi_bits = 0;
  uint8_t has_name = 0, has_sort = 0;
  uint32_t count = 0;  // records of the level
};

struct MDB_mdr_japan_addr_type {
  uint32_t map = 0;
  uint32_t sort_lbl = 0xFFFFFFFFu, name_lbl = 0xFFFFFFFFu;  // all ones: none
  uint32_t parent = 0, link = 0;
  uint32_t type = 0;  // 0x10 skipped by steps, 0x20 a housing area subject to type filtering
  uint32_t x = 0xBFFFFFFFu, y = 0xBFFFFFFFu;  // 32-bit coordinates; 0xBFFFFFFF no position
  uint8_t ha_type1 = 0, ha_type2 = 0;
  uint32_t poi = 0xFFFFFFFFu;  // byte position of the POI list, 0xFFFFFFFF none
};

// The caller's search state; init fills the directory part, the caller the search part.
struct MDB_mdr_japan_addr_sws_type {
  MDB_mdr_work_area_type* wa = nullptr;
  uint32_t level_count = 0;
  MDB_mdr_packed_japan_addr_dir_type levels[kMdbMdrJapanMaxLevels];
  uint16_t code_page = 0;      // of the sort file
  uint32_t srt_info = 1;       // the sort file's first table version, 1 when unknown
  uint32_t first = 0, last = 0;  // 1-based records of the level searched
  uint32_t level = 0;          // 0-based
  char const* key = nullptr;
  uint8_t no_ha_filter = 0;    // housing areas are not filtered at all
  uint8_t ha_by_type = 0;      // flagged housing areas pass when of a listed type
  uint8_t const* ha_types = nullptr;
  uint32_t ha_type_count = 0;  // 0: every type passes
  uint32_t match_count = 0;
  uint32_t position = 0;       // 1-based current record
};

// 1 for null arguments or more levels than the state holds; 3 without levels; else the
// status of the last directory read.
unsigned MDB_mdr_init_japan_addr_sws(MDB_mdr_work_area_type* wa, MDB_mdr_japan_addr_sws_type* sws);
// Record n (1-based) of a level (0-based): 3 out of range; fields not read hold their
// empty values.
unsigned MDB_mdr_get_japan_addr_rec(MDB_mdr_japan_addr_sws_type* sws, uint32_t n, uint32_t level,
                                    MDB_mdr_japan_addr_type* out);
// The first record of the range whose name begins with the key: 1 for an unknown comparison
// kind (or natural order without a sort file); 3 for an empty range.
unsigned MDB_mdr_find_nrst_japan_addr(MDB_mdr_japan_addr_sws_type* sws);
unsigned MDB_mdr_find_nxt_japan_addr(MDB_mdr_japan_addr_sws_type* sws);
unsigned MDB_mdr_find_prev_japan_addr(MDB_mdr_japan_addr_sws_type* sws);
// The POI list at a record's POI position: 1 for the position 0xFFFFFFFF; 3 when the widths
// are 0 or (ids) the 1-based index is 0 or beyond the count; id 0xFFFFFFFF on failure.
unsigned MDB_mdr_get_japan_addr_to_poi_count(MDB_mdr_japan_addr_sws_type* sws, uint32_t position, uint32_t* count);
unsigned MDB_mdr_get_japan_addr_to_poi_id(MDB_mdr_japan_addr_sws_type* sws, uint32_t position, uint32_t index,
                                          uint32_t* id);
// The level that follows a prefecture address level code.
uint32_t MDB_prefecture_addr_get_next_level(uint32_t code);
// The natural comparison of a key with a name (digit runs as numbers, then collation weights
// at levels 0 and 1): MDB_BSCF_KEY_LESS, MDB_BSCF_KEY_GREATER, MDB_BSCF_MATCH (also when the
// key is a prefix of the name) or MDB_BSCF_FAIL.
uint8_t mdb_mdr_japan_natural_cmp(MDB_mdr_japan_addr_sws_type const* sws, char const* key, char const* name);
