// Extended points: the records of a subdivision's extended-points section (types 0x100 and
// up) with their label, class, local and global fields, the replacement of a point's type
// by its local override field, the point types the map's function flags switch off, the
// stadium points whose fate rests on external information, and the refinement of their
// positions. Link point lists (records of type byte 10) are made into points by the road
// network, which this build does not read: such a record reads as status 1.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

struct MDB_upnt_type;
struct MDB_aux_info_tag_type;

// Reads the extended point that point->lctn names (subdivision, item) through the work
// area's active filter (none: every point): 0; 3 filtered out, switched off or past the
// section's end; 1 a malformed record or a link point list; or a read status. aux (may be
// null) receives the class fields.
unsigned mdb_aux_get_pnt(MDB_work_area_tag_type* area, MDB_upnt_type* point, MDB_aux_info_tag_type* aux);
// 1 for a stadium point (type 0x10D, subtype 22) when the map's stadium flags are set.
unsigned mdb_pnt_needs_external_info_check(MDB_work_area_tag_type const* area, MDB_upnt_type const* point);
