// The address search from a postal-code finder of the search index and a house number: the
// road nearest to the finder's position gives the street names, each name found in the
// street list of the finder's region is searched through the index address search with the
// finder's postal code, and the results merge into one list ordered by search key.
#pragma once

#include <cstdint>

#include "MDB_MdrAddressSearch.h"

// The road line types a finder's nearest road is chosen among.
extern uint16_t const MDB_rd_line_typs[24];

// Codes: 0; 3 when the finder's nearest road has a label of its own or no street label, or
// the finder has no postal code; 1 when its postal code is not in the index; 4 cancelled by
// the index's progress callback; reader, tile-loading and search codes as they are. found
// (count records) comes back ordered by key; work (work_count records) holds one name's
// results; line, line_opts, per_map and per_map_count go to the index address search.
unsigned MDB_mdr_pcode_fndr_adr_srch(MDB_mdr_work_area_type* wa, char const* nmbr, uint32_t finder,
                                     MDB_mdr_ainfo_type* found, uint16_t count, MDB_mdr_ainfo_type* work,
                                     uint16_t work_count, MDB_uline_type* line, uint16_t line_opts,
                                     MDB_ainfo_type* per_map, uint16_t per_map_count);
