// The postal-code spell-finds of the search index: the user types the first characters of
// a postal code and steps through the postal codes of all maps in name order (one name
// however many maps hold it), or through the postal-code finders, optionally only those of
// one state or country; and a typed text shaped like the beginning of an outward-and-inward
// postal code gets the separating space. Names compare by primary collation weights.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"
#include "MDB_MdrRecords.h"

// Search-state flags: the mode in bits 0-1 (0 at, 1 after, 2 before the typed text, 3 only
// names that begin with it), bit 2 the last of an equal name; bits 3-5 of the postal-code
// search: 1 wrap around the ends, 0 try the other direction when a map filter finds nothing
// ahead.
enum : uint32_t { MDB_MDR_PCODE_LAST = 0x4, MDB_MDR_PCODE_WRAP = 0x8, MDB_MDR_PCODE_ENDS = 0x38 };

struct MDB_mdr_pcode_sws_type {
  char* name = nullptr;  // the current postal code's name (index code page)
  uint8_t name_len = 0;  // collation elements of the typed text
  uint16_t name_size = 151;
  uint32_t flags = 0;
  int32_t nearest = 0;
  uint32_t pcode_count = 0;
  MDB_mdr_upcode_type code;  // the current record
  uint32_t current = 0;      // 1-based record number, the first of its name after a step
  uint32_t const* maps = nullptr;
  uint32_t map_count = 0;
  uint32_t match_count = 0;  // records of the current name (one per map)
};

struct MDB_mdr_pcode_fndr_sws_type {
  char* name = nullptr;
  uint8_t name_len = 0;
  uint16_t name_size = 151;
  uint32_t flags = 0;
  int32_t nearest = 0;
  uint32_t finder_count = 0;
  uint32_t current = 0;  // 1-based finder record number
  MDB_mdr_upcode_fndr_type finder;
  uint32_t match_count = 0;             // entries matching the typed text (set by nearest)
  uint32_t restriction = 0xFFFFFFFFu;   // a state or country spelling, 0xFFFFFFFF none
  uint32_t restriction_kind = 0;        // 9 state, 10 country
  uint32_t restriction_first = 0, restriction_last = 0;
  int32_t restriction_position = -1;    // entry of the spelling's finder list, -1 none
};

// 0; 1 a bad argument; 3 none (an empty table, a narrowing without match, the end of the
// table); 4 stopped by the progress callback; else a reader's status. Postal-code steps
// never wrap.
unsigned MDB_mdr_splfnd_nrst_pcode(MDB_mdr_work_area_type* wa, char const* text, MDB_mdr_pcode_sws_type* sws);
unsigned MDB_mdr_splfnd_nxt_pcode(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_sws_type* sws);
unsigned MDB_mdr_splfnd_prev_pcode(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_sws_type* sws);
// The finder searches; a restriction's spelling without a finder list gives its range code.
// A mode-3 step past the names beginning with the text gives 3 and leaves the state.
unsigned MDB_mdr_splfnd_nrst_pcode_fndr(MDB_mdr_work_area_type* wa, char const* text,
                                        MDB_mdr_pcode_fndr_sws_type* sws);
unsigned MDB_mdr_splfnd_nxt_pcode_fndr(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_fndr_sws_type* sws, void* unused);
unsigned MDB_mdr_splfnd_prev_pcode_fndr(MDB_mdr_work_area_type* wa, MDB_mdr_pcode_fndr_sws_type* sws, void* unused);

// Whether the text (index code page) is shaped like a postal code whose last characters
// form a second group ("A" a letter, "N" a digit: ANN, AANNA, ANNAA, NNNNN, ...): found 1
// and out the text with a space before that group; else found 0 and out empty. 3 (found 0)
// for a character that is neither a digit nor a letter; 1 for a bad argument or an out
// buffer too small for the result.
unsigned MDB_mdr_get_poss_pcode_str(MDB_mdr_work_area_type* wa, char const* text, void* unused, uint8_t* found,
                                    char* out, uint32_t out_size);
