// Which areas of a tile contain a position and which lie nearest, with the two geometric
// primitives every nearest query of the engine shares: the exact point-in-polygon test
// (the time-zone lookup applies it to every local time it shows) and the nearest point of a
// segment. Distances are unsigned lengths in semicircles of latitude in a local plane whose
// longitude differences are scaled by a cosine factor k (signed 1.31 fixed point).
#pragma once

#include <cstdint>

#include "MDB_Coordinates.h"

// 1 when the position lies inside the polygon, else 0. The polygon is the vertex list,
// closed implicitly (the last vertex joins the first). The box chooses the longitude
// origin only: a box whose east is below its west spans 180 degrees. Crossing-number rule
// with a ray toward increasing longitude: on an axis-aligned rectangle the south and west
// sides are outside, the north and east sides inside. Every vertex counts: a list longer
// than the 65,535 vertices an area can hold is not truncated here.
uint8_t MDB_pnt_in_polygon(scposn_type const* vertices, uint32_t count, MDB_bbox_type box, scposn_type const* position);

// Writes the point of the segment a to b nearest to the position and returns the distance
// between them.
uint32_t mdb_nearest_segpnt(scposn_type const* a, scposn_type const* b, scposn_type const* position,
                            scposn_type* nearest, int32_t k);

// The length of a short step: sqrt((|dx| * cos >> 31)^2 + dy^2), cos taken as an unsigned
// 32-bit fraction, so that 0x80000000 leaves dx unscaled.
uint32_t mdb_seglen(int32_t dx, int32_t dy, int32_t cos);

// inside = 1 when south <= latitude <= north and the longitude's eastward distance from the
// west edge does not exceed the east edge's.
void MDB_pnt_in_bbx(MDB_bbox_type const* box, scposn_type const* position, uint8_t* inside);
