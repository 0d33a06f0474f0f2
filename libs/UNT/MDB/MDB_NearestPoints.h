// The points of one tile nearest to a position: every point of the work area's search box
// (at its resolution, through its point filter), optionally only those one of whose names
// (in any language) holds a text or whose brand is listed, and optionally measured along a
// route within a corridor instead of in a straight line. Distances are in semicircles, the
// straight ones those of mdb_seglen with the cosine of the mean latitude.
#pragma once

#include <cstdint>

#include "MDB_Coordinates.h"

struct MDB_work_area_tag_type;
struct MDB_srt_wa_tag_type;
struct MDB_upnt_type;

// One result slot; point id 0 marks an empty slot.
struct MDB_nrst_pinfo_type {
  uint32_t point_id = 0;   // the point's feature id (its location)
  uint32_t distance = 0;   // straight or along the route
  scposn_type posn{};
  uint32_t brand_id = 0;   // the brand through which the point qualified, else 0xFFFFFFFF
  uint32_t map_id = 0;
};

// A route vertex and the distance along the route from its start to it.
struct MDB_rte_pnt_info_type {
  scposn_type posn{};
  uint32_t dist = 0;
};

// The name and brand test shared by the query kinds. The pattern is in upper case and in
// the map's code page; none or empty means no name test.
struct MDB_nrst_pnt_name_type {
  char const* pattern = nullptr;
  char* text = nullptr;        // scratch for a point's name
  uint16_t text_size = 0;
  uint8_t house_number = 0;    // keep only points whose information has a house number
  uint8_t alnum_only = 0;      // compare names without their ASCII non-alphanumerics
  uint32_t const* brands = nullptr;  // accepted brand ids, sorted; count 0: no brand test
  uint32_t brand_count = 0;
  uint8_t partial_match = 0;   // 1: the pattern's characters in order also match
};

// The query options: kind 2 nearest points by name (name, and the housing-area types a
// matching alternative name may have), kind 3 points along a route (name and route), kind
// 10 and up no filter.
struct MDB_nrst_pnt_input_type {
  uint8_t kind = 10;
  MDB_nrst_pnt_name_type name;
  // Kind 2.
  uint8_t const* alias_types = nullptr;
  uint8_t alias_type_count = 0;
  uint8_t restrict_alias_types = 0;
  // Kind 3: the route's vertices, further route pieces (a vertex whose latitude has its
  // lowest bit set ends a piece) and the largest distance from the route.
  MDB_rte_pnt_info_type const* route = nullptr;
  uint32_t route_count = 0;
  MDB_rte_pnt_info_type const* other = nullptr;
  uint32_t other_count = 0;
  uint32_t corridor = 0;
};

// The name comparison's state, built by the query from its options.
struct substr_cmp_wa_t {
  uint8_t plain = 0;        // the pattern holds only bytes 32 to 96
  uint8_t matched = 0;      // a name of the current point matched
  uint8_t alnum_only = 0;
  uint8_t alias_number = 0;  // how many names were read before the recorded match
  char const* pattern = nullptr;
  char* text = nullptr;
  uint16_t text_size = 0;
  uint32_t const* brands = nullptr;
  uint32_t brand_count = 0;
  uint8_t const* alias_types = nullptr;
  uint8_t alias_type_count = 0;
  uint8_t restrict_alias_types = 0;
  uint8_t partial_match = 0;
};

// The n points nearest to the position, by distance (equal distances keep the order the
// point query met them), into results (cleared first); point holds the first on success.
// 0; 3 when no point qualified or the search box misses the map; 4 stopped by the progress
// callback (the slots filled so far stay); else a read status. The search box narrows once
// the slots are full (not along a route) and is restored before returning.
unsigned MDB_get_nrst_pnts(MDB_work_area_tag_type* area, scposn_type const* position, MDB_upnt_type* point,
                           MDB_nrst_pinfo_type* results, uint16_t n, MDB_nrst_pnt_input_type const* options);
// Whether a name of the point holds the state's pattern: 0 when one in the user's language
// does; 3 when the names ran out (state->matched tells whether one in another language did);
// else a read status.
unsigned compare_substrings(MDB_work_area_tag_type* area, MDB_upnt_type* point, substr_cmp_wa_t* state,
                            uint8_t alternative_script);
// The text when the pattern's characters occur in it in order, else none. The character
// iterator of the map's code page yields no characters in this system (MDB_Text.h), so no
// text matches.
char const* mdb_chr_partial_match(MDB_work_area_tag_type* area, char const* text, char const* pattern);
// Removes, in place, the ASCII characters that are neither letters nor digits, walking the
// text with the character iterator of the code page (which yields nothing here: the text
// stays as it is).
void mdb_substr_make_alphanum(MDB_srt_wa_tag_type* sort, char* text, uint16_t code_page);
// Upper-cases the text in the map's code page (UNI_str_toupper_cp).
void mdb_make_substring_uppercase(MDB_work_area_tag_type* area, char* text);
