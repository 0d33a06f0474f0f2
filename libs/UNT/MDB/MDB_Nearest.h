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

struct MDB_work_area_tag_type;
struct mdb_ual_type_tag;
struct MDB_aux_info_tag_type;

// Saves a work area's search box and puts it back when it goes: the nearest queries narrow
// the box while they walk and restore it on every return.
class MDB_KeepSearchBox_t {
 public:
  explicit MDB_KeepSearchBox_t(MDB_work_area_tag_type* area);
  ~MDB_KeepSearchBox_t();
  MDB_KeepSearchBox_t(MDB_KeepSearchBox_t const&) = delete;
  MDB_KeepSearchBox_t& operator=(MDB_KeepSearchBox_t const&) = delete;
  MDB_bbox_type const& Saved() const { return mBox; }

 private:
  MDB_work_area_tag_type* mArea;
  MDB_bbox_type mBox;
};

// The area queries around a position over the work area's running area query (the read
// options are its vertex request; the map layer passes 0x101). Each leaves the work area's
// search box as it found it. 0 found; 3 nothing found, or the position lies outside the
// search box (then nothing is read); other codes of the area query as they are.
//
// The first area (of the walk at the current level, through the area filter) whose polygon
// contains the position; the next form continues the same walk and asks the progress
// callback before each area it reads.
unsigned MDB_get_1st_nrst_area(MDB_work_area_tag_type* area, scposn_type const* position, mdb_ual_type_tag* record,
                               uint16_t options, MDB_aux_info_tag_type* aux);
unsigned MDB_get_nxt_nrst_area(MDB_work_area_tag_type* area, scposn_type const* position, mdb_ual_type_tag* record,
                               uint16_t options, MDB_aux_info_tag_type* aux);
// Containment mode: the first slots areas that contain the position, in walk order. Nearest
// mode (options bit 0x8000 with an id array): every area of the search box kept by ascending
// distance (0 for a containing one; ties in walk order). Empty slots come out as id
// 0xFFFFFFFF and an auxiliary record whose first byte is 0xFF. The progress callback is
// asked before each read; an answer of 0 ends the walk with what was found. 0 when an area
// was found (nearest mode: read), else 3.
unsigned MDB_get_nrst_areas(MDB_work_area_tag_type* area, scposn_type const* position, mdb_ual_type_tag* record,
                            uint16_t options, uint32_t* ids, MDB_aux_info_tag_type* auxs, uint16_t slots);
unsigned MDB_get_nrst_area(MDB_work_area_tag_type* area, scposn_type const* position, mdb_ual_type_tag* record,
                           uint16_t options, MDB_aux_info_tag_type* aux);
// The first background area (types 0x4B and 0x8D) of the tile's most detailed level that
// contains the position; resolution, boxes, the three type filters and the further query
// restrictions are restored afterwards.
unsigned MDB_get_nrst_clip_poly(MDB_work_area_tag_type* area, scposn_type const* position, mdb_ual_type_tag* record,
                                uint16_t options, MDB_aux_info_tag_type* aux);

// The tile and settings a query hint's walk was made under: the work area, its tile (files,
// sections and the host port's open-and-close count), the level walked and the read options. A
// hint answers from what it holds only while the key still matches.
namespace fil {
class FileIntf_t;
}
struct mdb_tile_walk_key_type {
  MDB_work_area_tag_type const* area = nullptr;
  fil::FileIntf_t* rgn_file = nullptr;
  fil::FileIntf_t* tre_file = nullptr;
  uint32_t rgn_data_ofs = 0, subdiv_ofs = 0, generation = 0, map_id = 0;
  uint16_t subdiv_cnt = 0, options = 0;
  uint8_t level = 0;
};
void mdb_tile_walk_key_take(mdb_tile_walk_key_type* key, MDB_work_area_tag_type const* area, uint16_t options,
                            uint8_t level);
bool mdb_tile_walk_key_matches(mdb_tile_walk_key_type const& key, MDB_work_area_tag_type const* area,
                               uint16_t options, uint8_t level);

// The background query of a track's points, one after the other, with what the query before it
// learnt as a hint. On a query outside the held box (or of another work area, tile, level or
// read options) the hint walks the background areas of a box around the position wider than
// the query's square by the hint's margin, with the query's own settings otherwise, and holds
// whether that walk met any. A later query whose position lies inside that box, when the walk
// met none, is answered 3 without reading: an area whose polygon holds the position has a box
// that holds it and lies in a subdivision that holds it, so the walk would have met it. Every
// other query runs MDB_get_nrst_clip_poly, as does any query with a progress callback. A query
// answered without reading leaves the record as it was (the walk's own answer 3 leaves it as
// its last read did).
struct mdb_clip_poly_hint_type;
mdb_clip_poly_hint_type* mdb_new_clip_poly_hint(int32_t margin);
void mdb_free_clip_poly_hint(mdb_clip_poly_hint_type* hint);
// Queries answered without reading, and wider walks made.
uint64_t mdb_clip_poly_hint_skips(mdb_clip_poly_hint_type const* hint);
uint64_t mdb_clip_poly_hint_walks(mdb_clip_poly_hint_type const* hint);
unsigned mdb_get_nrst_clip_poly_hinted(MDB_work_area_tag_type* area, scposn_type const* position,
                                       mdb_ual_type_tag* record, uint16_t options, MDB_aux_info_tag_type* aux,
                                       mdb_clip_poly_hint_type* hint);
