// Labels of road links: the local name among a road's names, the road label of a line or a
// nearest-line result that stores none, and the direction letter of a road label.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

struct MDB_uline_type;
struct MDB_nrst_linfo_type;

// Chooses the local name among the names of the road of *link (the link's up to four names;
// with follow, also those of the links chained to it): a name in the current language that
// is no road number wins; with shield_first, a first name with a shield code is taken at
// once. label receives the chosen reference (all ones: none), position its slot 0-3 and
// *link the link it was found on. 0, or the code of a failed read.
unsigned mdb_get_local_name(MDB_work_area_tag_type* area, uint32_t* link, uint32_t* label, uint8_t* position,
                            uint8_t follow, uint8_t shield_first);
// Appends a space and the direction letter of the line's road label to name (capacity
// bytes) when the label carries a direction code 1-12: 1 when appended, else 0.
uint8_t mdb_append_direction_sys_cp(MDB_work_area_tag_type* area, MDB_uline_type const* line, char* name,
                                    uint32_t capacity);
uint8_t MDB_append_direction(MDB_work_area_tag_type* area, MDB_uline_type const* line, char* name, uint32_t capacity,
                             uint16_t code_page);
// Fills the label reference of a road line that stores none from its link (the local name
// under MDB_LBL_LOCAL_NAME, the name in the current language under MDB_LBL_ALIAS, else the
// link's first name), reading the line first where its location or link is missing. 0, or
// the code of the failed read.
unsigned mdb_road_line_lbl(MDB_work_area_tag_type* area, MDB_uline_type* line, uint32_t flags);
// Fills the label reference of a nearest-line result that has none from its road link.
unsigned mdb_nrst_line_lbl(MDB_work_area_tag_type* area, MDB_nrst_linfo_type* info);
