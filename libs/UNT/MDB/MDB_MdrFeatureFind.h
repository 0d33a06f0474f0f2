// The feature spell-find of the search index: the user types the first letters of a point
// of interest's name and steps, in name order, through the features of the whole product
// that match, optionally only those of some type groups or of one sub-class, of a list of
// maps, of a locality and of the user's language. Features are numbered from 1 in name
// order. Without groups the walk runs over the feature table; with groups every group
// element keeps a cursor in its run of the feature group table and the cursors are merged
// into one name order; one element of one sub-type whose type code the feature-type list
// index holds runs in the feature-type list instead. Names compare by primary collation
// weights over the typed text's length in collation elements.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"
#include "MDB_Search.h"

// Search flags: mode in bits 0-1 (0 at, 1 after, 2 before the text, 3 only names that begin
// with it), bit 2 the last feature of an equal name, bits 3-5 the end behaviour (0 stop, 8
// wrap, any other value clamp), bit 24 the strict language test, bit 29 one result per name.
enum : uint32_t {
  MDB_FEAT_SWS_AFTER = 1,
  MDB_FEAT_SWS_BEFORE = 2,
  MDB_FEAT_SWS_PREFIX = 3,
  MDB_FEAT_SWS_LAST = 0x4,
  MDB_FEAT_SWS_WRAP = 0x8,
  MDB_FEAT_SWS_CLAMP = 0x10,
  MDB_FEAT_SWS_STRICT_LANGUAGE = 0x1000000,
  MDB_FEAT_SWS_ONE_PER_NAME = 0x20000000
};

// One wanted type group (the caller fills group and subtypes, the rest starts zeroed).
struct MDB_mdr_feat_grp_sws_type {
  int32_t position = 0;     // current 1-based entry in its list
  uint32_t feature = 0;     // feature number there
  int32_t run_start = 0;    // first entry of its run
  uint32_t run_count = 0;
  uint8_t group = 0;
  uint32_t subtypes = 0;    // bit n: sub-type n wanted; 0 all
  int16_t type_code = -1;   // searched through the feature-type list when not -1
  uint8_t subtype = 0;      // sub-type of the entry at position
  uint8_t exhausted = 0;    // no further candidate in the current direction
};

// Locality filter kinds: 0 none; 1 one index city and its exact matches (k_first the city;
// the nearest operation writes the first and last exact match into k_second and l_number); 2 city, state and country names
// (k_text, l_text, m_text; n_first to n_last a range of index cities when n_last is not 0);
// 3 state and country references (k_first, k_second); 4 a country reference (k_second); 5
// state and country names (l_text, m_text); 6 a country name (m_text); 7 any of a list of
// country names (k_list of l_number texts).
struct MDB_mdr_feat_sws_type {
  char* name = nullptr;      // receives the current feature's name (index code page)
  uint8_t name_len = 0;      // the text's length in collation elements
  uint16_t name_size = 0;    // bytes of name
  uint32_t flags = 0;
  int32_t nearest = 0;       // 0-based position in name order where the search landed
  uint32_t feature_count = 0;
  uint32_t current = 0;      // 1-based feature number of the current result
  uint32_t match_count = 0;  // features whose names match the text
  MDB_mdr_feat_grp_sws_type* groups = nullptr;
  uint32_t group_count = 0;
  uint8_t current_group = 0;
  int32_t range_first = 0, range_last = 0;  // 0-based bounds of the name range
  uint32_t const* maps = nullptr;           // index map numbers; map_count 0: any map
  uint32_t map_count = 0;
  uint8_t locality = 0;
  uint32_t k_first = 0, k_second = 0;
  char const* k_text = nullptr;
  char const* const* k_list = nullptr;
  uint32_t l_number = 0;
  char const* l_text = nullptr;
  char const* m_text = nullptr;
  uint32_t n_first = 0, n_last = 0;
  uint8_t language = 0;      // the user's language, taken when a search starts
};

// Codes: 0; 1 a bad argument or unreadable record; 3 no (further) match; 4 stopped by the
// index's progress callback; other codes of the readers as they are.

// The name range of the text: range_first, range_last, nearest, current, match_count,
// feature_count and language set and the nearest feature's name loaded. Bit 0 of use_cache
// allows the narrowing search's cache.
unsigned MDB_mdr_splfnd_nrst_feat_name(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_feat_sws_type* sws,
                                       uint8_t use_cache);
// Places the search on the feature nearest the text that passes every filter (current,
// current_group and name), and steps to the next or previous result in name order.
unsigned MDB_mdr_splfnd_nrst_feat(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_feat_sws_type* sws,
                                  uint8_t use_cache);
unsigned MDB_mdr_splfnd_next_feat(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws);
unsigned MDB_mdr_splfnd_prev_feat(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type* sws);

// Entries from the element's position on in its run of equal names that pass the map and
// locality tests (at least 1).
uint32_t MDB_get_nmbr_dups(MDB_mdr_work_area_type* wa, MDB_mdr_feat_grp_sws_type* element,
                           MDB_mdr_feat_sws_type const* sws);
// The type code of element n's group: 3 for a group without one.
unsigned mdb_mdr_get_feat_tcs(MDB_mdr_feat_sws_type const* sws, uint32_t element, uint16_t* type_code);
// The locality filter test of one feature: code (when asked) a filter error such as 1 for
// a city filter over features without city numbers.
bool in_csc_fltr(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type const* sws, uint32_t feature, unsigned* code);
// Whether an element's candidate passes the sub-type, map, locality and language tests: 0
// or a read status.
unsigned is_in_filters(MDB_mdr_work_area_type* wa, MDB_mdr_feat_sws_type const* sws,
                       MDB_mdr_feat_grp_sws_type const* element, uint32_t feature, bool* passes);

// Frees the feature table's copy in memory that the search keeps in the work area (the
// index's close calls it).
void mdb_mdr_feat_mirror_free(MDB_mdr_work_area_type* wa);
// Bytes of that copy (0: none in use), for the benchmarks.
uint64_t mdb_mdr_feat_mirror_bytes(MDB_mdr_work_area_type const* wa);
// Whether the name searches over that copy are answered by one search over its names (the
// index was found consistent for it when the copy was made), for the tests.
bool mdb_mdr_feat_mirror_direct(MDB_mdr_work_area_type const* wa);
