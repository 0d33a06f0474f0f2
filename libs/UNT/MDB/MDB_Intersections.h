// Where a road of one street crosses a road of another within one tile: the request and
// result records, the crossings of two road lines, the match key that orders the results,
// the result array kept sorted by it, the test that tells two links of one road apart from
// two roads, and the sort form of a label.
#pragma once

#include <cstdint>

#include "MDB_Coordinates.h"

struct MDB_work_area_tag_type;
struct MDB_uline_type;
struct MDB_ulnk_hdr_type;
struct mdb_lnk_loc_type;

// A wanted locality: kind 1 city, 2 state, 3 country.
struct MDB_csc_type {
  uint32_t id;
  uint8_t kind;
};

// The intersection asked for.
struct MDB_dsrd_int_type {
  uint32_t street1;  // label id of the first street name
  uint32_t street2;  // of the second
  MDB_csc_type const* cscs;  // wanted localities, or none
  uint32_t csc_cnt;
  uint32_t pcode;  // wanted postal code, 0xFFFFFFFF any
  uint8_t exact;   // bit 0: first-street label equal to the request first; bit 1 the same for the second
};

// A found intersection. A result array is filled with 0xFF bytes before a search; a key of
// 0xFF marks an empty slot.
struct MDB_iinfo_type {
  uint8_t dir1;    // the first street's line at the crossing: one-way sector code 2-9 (1 zero length), else 10
  uint8_t slot1;   // which of the first link's four labels is the street
  uint16_t line1;  // number of the crossing line within the first link
  uint32_t lbl1;
  uint32_t lnk1;
  uint8_t dir2;
  uint8_t slot2;
  uint16_t line2;
  uint32_t lbl2;
  uint32_t lnk2;
  uint32_t city;
  uint16_t state;
  uint16_t country;
  uint32_t pcode;
  scposn_type posn;   // the crossing point
  uint8_t xcity_list;  // 1-based extra city list that matched the locality, 0 the main list
  uint8_t side2;       // 1 when the locality matched the city on the road's second side
  uint8_t key;         // match key, lower is better
};

// Fills count result slots with 0xFF bytes (empty).
void mdb_clear_iinfo(MDB_iinfo_type* results, uint32_t count);

// The two road lines whose crossings are walked: line 1 read with its routing-node vertices
// marked in the lowest latitude bit, line 2 plain. found receives each crossing's point and
// the two links with their directions there.
struct mdb_int_lines_type {
  MDB_uline_type const* line1 = nullptr;
  MDB_uline_type const* line2 = nullptr;
  uint8_t segments = 0;  // segments that cross without a shared vertex count too
  MDB_iinfo_type* found = nullptr;
};

// The next crossing of the two lines from line 1's vertex cursor on: 1 with the crossing
// written and the cursor past line 1's vertex, 0 when line 1's vertices are exhausted. Each
// routing-node vertex of line 1 walked adds one to nodes; at_node tells whether the vertex
// of the crossing is one.
uint8_t check_lines_for_int(mdb_int_lines_type* state, int32_t* nodes, uint8_t* at_node, uint16_t* cursor);

// The match key of a found intersection for the request: bit 0 unless the second street's
// label is asked to match exactly and does (whichever of the found labels names it), bit 1
// the same for the first street, bit 2
// unless a wanted locality is the spot's city, state or country, bit 3 when a wanted postal
// code differs from the spot's. 0 matches in everything.
uint8_t dtrmn_int_skey(MDB_dsrd_int_type const* desired, MDB_iinfo_type const* found);

// Keeps the found intersection with the key in the sorted array of capacity slots: of two at
// one crossing point the better key stays (the earlier at equal keys); it goes in front of
// the first entry with a greater key, the last entry dropping out of a full array.
void insert_iinfo(MDB_iinfo_type* results, uint32_t capacity, MDB_iinfo_type const* found, uint8_t key);

// Whether two links are one road: link 1's street label (at slot 1) is among link 2's labels
// and link 2's (at slot 2) among link 1's.
bool lnks_have_mtch_lbls(MDB_ulnk_hdr_type const* header1, MDB_ulnk_hdr_type const* header2, uint8_t slot1,
                         uint8_t slot2);

// The sort form of a label's first length characters, in place: a leading road-shield code
// (a byte below 32) moves to the end as its letter (1 to 6: I, U, S, M, P, O; other codes a
// space), and the other control bytes become spaces.
void mdb_lbl2sortkey(MDB_work_area_tag_type* area, char* text, uint32_t length);

// Whether the link lies in one of the localities (count of them; none asked: cscs null or
// count 0) with the postal code (0xFFFFFFFF any): *answer 1 or 0, with neither asked 1. loc
// (optional) is the link's street-sorted entry. 0 or the first read failure.
unsigned mdb_is_csc_match(MDB_work_area_tag_type* area, MDB_csc_type const* cscs, uint32_t count, uint32_t pcode,
                          MDB_ulnk_hdr_type const* lnk, mdb_lnk_loc_type const* loc, uint8_t* answer);

// Names the spot of a crossing on the link: the city and postal code of the address
// segment after nodes address nodes (the one before when at_node and that one matches
// first; negative nodes: the link's first values), tested against the localities and the
// postal code; the found city, postal code, extra city list and side go into found.
// *matched 1 or 0; 0 or a read failure. mdb_match_address gives 3 for no match.
unsigned match_address(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type const* lnk, mdb_lnk_loc_type const* loc,
                       MDB_csc_type const* cscs, uint32_t count, uint32_t pcode, uint8_t force_pcode, int32_t nodes,
                       uint8_t at_node, MDB_iinfo_type* found, uint8_t* matched);
unsigned mdb_match_address(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type const* lnk, mdb_lnk_loc_type const* loc,
                           MDB_csc_type const* cscs, uint32_t count, uint32_t pcode, uint8_t force_pcode,
                           int32_t nodes, uint8_t at_node, MDB_iinfo_type* found);

// The search's state while naming a crossing: the request and the first (outer) link.
struct mdb_int_srch_type {
  MDB_work_area_tag_type* area = nullptr;
  MDB_dsrd_int_type const* desired = nullptr;
  MDB_ulnk_hdr_type const* lnk1 = nullptr;
  mdb_lnk_loc_type const* loc1 = nullptr;
  mdb_int_lines_type lines;
};
// Names the spot of the current crossing on the outer link and, when it matches, reads the
// state and country of its city: *done 1. 0 or a read failure.
unsigned populate_iinfo(mdb_int_srch_type* state, uint8_t* done, int32_t nodes, uint8_t at_node);

// The crossings of a road of street desired->street1 with a road of street2 in the tile,
// the best capacity & 0x7FFFFFFF of them in results (ordered by match key; bit 31 of
// capacity: segments crossing without a shared vertex count too). line1 and line2 are the
// caller's line records, options the line read options; cache (optional, cache_size bytes)
// holds 16 bytes per link of the second street between outer links. 0 after a completed
// search; 3 without a street-sorted link list; 4 stopped by the progress callback; 2 out of
// memory; a reader's failure.
unsigned MDB_intrsctn_srch(MDB_work_area_tag_type* area, MDB_dsrd_int_type const* desired, MDB_uline_type* line1,
                           MDB_uline_type* line2, uint16_t options, MDB_iinfo_type* results, uint32_t capacity,
                           uint8_t* cache, uint32_t cache_size);
