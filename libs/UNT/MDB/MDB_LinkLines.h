// The lines of a road link: walking them in either direction from the link header, the
// position of a line within its link, whether the link has geometry at the current level,
// and the mappings from a link offset to its names' labels, its first line and its names'
// second ids. A first-format link keeps its line references in the network sub-file; a
// link of a second-format routing graph is drawn from its own geometry record
// (MDB_LinkGeometry.h).
#pragma once

#include <cstdint>

#include "MDB_NetLinks.h"

struct MDB_uline_type;

// The first line in walking direction (from the far end when hdr->rev): 0, 3 no line, or
// the line reader's result. On success the line record's id is all ones.
unsigned MDB_get_lnk_1st_line(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, MDB_uline_type* line,
                              uint16_t opts);
// The line at hdr->cur_line; cur_line then moves one step (down when rev, else up).
unsigned MDB_get_lnk_next_line(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, MDB_uline_type* line,
                               uint16_t opts);
// A second-format link's lines are kept per thread as the geometry reader gave them (with
// the answer that there is no such line), and a later read of the same tile, node block,
// link, line, read options and lowest level takes the kept line instead of decoding it again
// (the nearest-node step reads the same few links for every point of a track, twice each).
// The tile is told by the work area, its two files and the host port's open-and-close count.
// The switch (for tests comparing both ways) returns the previous setting; the count is of
// the reads answered from what was kept.
bool mdb_set_lnk_line_memo(bool on);
uint64_t mdb_lnk_line_memo_hits();
// The line at a position counted in walking direction; cur_line is unchanged afterwards.
unsigned MDB_get_line_from_lnk_feat_ndx(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, uint32_t index,
                                        MDB_uline_type* line, uint32_t opts);
// The next n line ids in walking direction (first format): 0, or 3 (no link, n 0, outside
// the link's lines) with the ids all ones; cur_line moves by n.
unsigned MDB_get_lnk_lines(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, uint32_t* ids, uint16_t n);
// The stored position of a line within the link (the last one when it occurs twice): 0, or
// 1 when the link has no such line (*index n_lines forwards, all ones reversed).
unsigned MDB_line_2_lnk_feat_ndx(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, uint32_t line_id,
                                 uint32_t* index);
// Makes sure a second-format link's node block (table index) and link index within it are
// known in the header (with rev, also its line count): 0 or the lookups' result.
unsigned mdb_lnk_f2_lookup(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr);
// The number of lines of a link: the header's count (first format), or the count its node
// block stores (second format, whose forward headers leave it open).
unsigned mdb_lnk_line_count(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, uint16_t* count);
// *answer 1 when the link has geometry at the current level.
unsigned MDB_lnk_has_geo_at_lvl(MDB_work_area_tag_type* area, MDB_ulnk_hdr_type* hdr, uint8_t* answer);

// The label offsets of a link's names: the one whose second id is net_id (all ones: none
// wanted), else the one at name_ndx 0-3, else (name_ndx 4 and up) all of them in the four
// slots. *selector (optional) receives the name selector. 0, or 3 no such link or name.
unsigned mdb_lnk2lbl_id(MDB_work_area_tag_type* area, uint32_t lnk_ofs, uint32_t net_id, uint8_t name_ndx,
                        uint32_t* lbl_ofs, uint16_t* selector);
// The first line id of a first-format link: 0, 3 no such link, or the read failure (the id
// all ones then).
unsigned mdb_lnk2line_id(MDB_work_area_tag_type* area, uint32_t lnk_ofs, uint32_t* line_id);
// The second ids of a first-format link's names, chosen as mdb_lnk2lbl_id chooses labels
// (by label offset, else by name_ndx); a name without one has 0x3FFFFF.
unsigned mdb_lnk2net_id(MDB_work_area_tag_type* area, uint32_t lnk_ofs, uint32_t lbl_ofs, uint8_t name_ndx,
                        uint32_t* net_ids);

// Byte-order hook of packed line references; nothing to convert on this host.
void ltoh_pckd_ids(void* data, void* ctx);
