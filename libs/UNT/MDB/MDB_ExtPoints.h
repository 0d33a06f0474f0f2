// Extended points: the records of a subdivision's extended-points section (types 0x100 and
// up) with their label, class, local and global fields, the replacement of a point's type
// by its local override field, the point types the map's function flags switch off, the
// stadium points whose fate rests on external information, and the refinement of their
// positions. A link point list (a record of type byte 10) holds a group of points along a
// road, read by the link point list reader (MDB_LinkPois.h): each point takes one item
// number, and a list the wanted item does not lie in is stepped over whole.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

struct MDB_upnt_type;
struct MDB_aux_info_tag_type;

// Reads the extended point that point->lctn names (subdivision, item) through the work
// area's active filter (none: every point): 0; 3 filtered out, switched off or past the
// section's end; 1 a malformed record or link point list; or a read status. aux (may be
// null) receives the class fields.
unsigned mdb_aux_get_pnt(MDB_work_area_tag_type* area, MDB_upnt_type* point, MDB_aux_info_tag_type* aux);
// 1 for a stadium point (type 0x10D, subtype 22) when the map's stadium flags are set.
unsigned mdb_pnt_needs_external_info_check(MDB_work_area_tag_type const* area, MDB_upnt_type const* point);
// The filter's answer (none: every point passes) for a point that has external information
// (its local field 11); a stadium point the filter refuses passes when its external record
// of kind 3 has the bit of a stadium row set whose type and subtype the filter accepts. 0
// with *keep set; 1 for a missing argument or a point without external information; or a
// read status.
unsigned mdb_pnt_is_in_filter_with_external_info(MDB_work_area_tag_type* area, mpl::Filter_t const* filter,
                                                 MDB_upnt_type const* point, uint8_t* keep);

struct MDB_upinfo_tag_type;

// The point information that an extended point embeds in its class fields (at point->pinfo):
// the house number (digits or a label), the street label, city and postal-code indexes, the
// phone number, and the street line made of house number, street and unit. 1 when there
// is no embedded information there, or a city or postal-code index in a map without cities
// or postal codes; 2 when the street line does not fit; a read status. options
// 0xA00000 (MDB_LBL_MAP_CODE_PAGE and MDB_LBL_PHONETIC) keep the texts in the map's code page.
// After the phone number, while the information's length lasts: the brand, then as the
// point-information table's flags announce them the alternative label, a phone format, a
// trailing block, street text and street label by the engine's language, a second phone
// format, a 24-bit value, the opening-hours block and the extension flags and values.
unsigned mdb_get_embedded_epnt_info(MDB_work_area_tag_type* area, MDB_upnt_type const* point,
                                    MDB_upinfo_tag_type* info, uint32_t options);
// Splits the street text at its first single '-': it ends there, and a digit 0-7 after it
// names the unit designator put before the rest in unit ("--" stands for one '-'; another
// character gives no unit). 1 for a missing argument or capacity 0, 2 when the unit does not
// fit.
unsigned mdb_split_epnt_addr(MDB_work_area_tag_type* area, char* street, char* unit, uint32_t capacity);
// The street line of a point's information record: the house number (number, split at its
// unit mark in place), the street name (label info->street_lbl_id, none when all ones) and
// the unit, joined by blanks, with the three byte lengths. 0; 2 when the line would exceed
// 151 bytes; split and label failures.
unsigned mdb_compose_epnt_street(MDB_work_area_tag_type* area, char* number, MDB_upinfo_tag_type* info);

struct mdb_fbitbuf_tag_type;

// The phone number formatted by the LBL phone-format table (an index into it, unary or
// n-bit, whose label is a pattern: a digit d from 1 to 9 takes the next d digits of the
// number, '0' is left out), or by a label of its own, else the number as it is, into
// formatted (152 bytes).
unsigned mdb_get_phone_format(MDB_work_area_tag_type* area, mdb_fbitbuf_tag_type* fb, char const* phone,
                              char* formatted);
// The opening-hours block (table flags bit 25) while bits remain before end: its byte
// position and bit offset (0xFFFFFFFF none), the block stepped over.
unsigned mdb_read_opening_dtm_offsets(mdb_fbitbuf_tag_type* fb, uint64_t end, uint32_t flags, uint32_t* pos,
                                      uint32_t* bit);
// The extension flags (table flags bit 26) while bits remain before end: 2 bits n, then 8n + 8 bits.
unsigned mdb_read_pinfo_ext_flags(mdb_fbitbuf_tag_type* fb, uint64_t end, uint32_t flags, uint32_t* out);
