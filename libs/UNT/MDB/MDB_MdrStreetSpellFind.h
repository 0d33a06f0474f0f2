// The street spell-find of the search index: the user types the first letters of a street
// and steps, in the product's name order, through the streets of the whole product or of
// one city, state or country. The search lands on the first entry of a run of identical
// names (one entry per map) and reports the run's length; next and previous skip whole
// runs. Everything the search keeps lives in the caller's search state, so searches over
// different indexes (or threads with their own work areas) never share anything.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"
#include "MDB_MdrRecords.h"
#include "MDB_MdrStreets.h"

// Search-state flags: the mode in bits 0-1 (0 at, 1 after, 2 before the typed text, 3 only
// names that begin with it), bit 2 the last entry of the run, bit 3 wrap.
enum : uint32_t { MDB_MDR_STREET_LAST = 0x4, MDB_MDR_STREET_WRAP = 0x8 };
// Options of the nearest search: the name returned without its prefix; the delimiter-
// tolerant search.
enum : uint32_t { MDB_MDR_STREET_OPT_NO_PREFIX = 0x2, MDB_MDR_STREET_OPT_DELIMS = 0x4 };
// Restriction kinds.
enum : uint32_t { MDB_MDR_RESTRICT_CITY = 1, MDB_MDR_RESTRICT_STATE = 9, MDB_MDR_RESTRICT_COUNTRY = 10 };

// The caller's search state (with its 151-byte name buffer).
struct MDB_mdr_street_sws_type {
  char* name = nullptr;      // the search text on entry, the current street's name after a call
  uint8_t name_len = 0;      // collation elements of the search text
  uint16_t name_size = 0;    // bytes of name
  uint32_t flags = 0;
  int32_t nearest = 0;       // 0-based position where the search landed
  uint32_t street_count = 0;
  uint32_t current = 0;      // 1-based entry of the list
  uint32_t label = 0;        // index label of the entry read last (else its map label)
  uint32_t match_count = 0;  // entries of the current run of identical names
  uint32_t map = 0;
  uint32_t const* maps = nullptr;
  uint32_t map_count = 0;
  uint32_t restriction = 0;  // city, state or country spelling; 0 or 0xFFFFFFFF none
  int32_t range_first = 0, range_last = 0;
  int32_t search_first = 0, search_last = 0;
  uint32_t restriction_kind = 0;
  uint8_t list_kind = 0;
  uint8_t block_form = 0;
  MDB_mdr_city_lloc_blk_info_type block;
  char const* delimiters = nullptr;
};

// The working context of one search call (the comparison callbacks' context).
struct street_ws_type {
  MDB_mdr_work_area_type* wa = nullptr;
  char const* key = nullptr;
  uint32_t cmp_len = 0;
  MDB_mdr_street_sws_type* sws = nullptr;
  unsigned* status = nullptr;
  MDB_mdr_ustreet_type last;
  uint8_t list_kind = 0;
  // The run search: the key entry's index label, 0-based position and prefix length.
  uint32_t key_label = kMdbMdrNoLabel;
  int32_t key_pos = 0;
  uint8_t key_prefix = 0;
  // The comparison of the final binary search of street_srch (street_body_bscf when empty).
  uint8_t (*compare)(void* context, int32_t i) = nullptr;
};

unsigned MDB_mdr_splfnd_nrst_street(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_street_sws_type* sws,
                                    uint32_t options);
unsigned MDB_mdr_splfnd_nxt_street(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* sws);
unsigned MDB_mdr_splfnd_prev_street(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* sws);

// Comparison callbacks (context street_ws_type): the key with an entry's body; the run of
// identical names around the key entry.
uint8_t street_body_bscf(void* context, int32_t i);
uint8_t mdb_mdr_exact_street_name_bscf(void* context, int32_t i);
// The key within [low, high] (0-based) by way of the acceleration table or the locality
// index: the number of matching entries, first the first match or the insertion position.
int32_t street_srch(street_ws_type* ws, int32_t low, int32_t high, int32_t* first);
// The run of identical names of entry current (1-based) within [low, high]: the run's
// first entry (0-based) and its length.
unsigned mdb_mdr_street_run(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* sws, uint32_t current, int32_t low,
                            int32_t high, uint32_t* first, uint32_t* count);
// The list of a restriction, as the nearest search chooses it (widen: a state or country
// without lists falls back to the street table).
unsigned mdb_mdr_street_choose_list(MDB_mdr_work_area_type* wa, MDB_mdr_street_sws_type* sws, bool widen);
// Whether the map is kept by the state's map filter.
bool mdb_mdr_street_map_kept(MDB_mdr_street_sws_type const* sws, uint32_t map);
// Releases the bodies of every k-th street that the spell-find keeps in the work area
// (wa->street_keys); the index's close calls it.
void mdb_mdr_street_keys_free(MDB_mdr_work_area_type* wa);
