// The elevation model of a tile: the DEM sub-file holds, per level, a raster of 16-bit
// samples cut into tiles, each coded with the elevation line decoder (MDB_DemDecoder.h).
// Map opening reads the header and the layer descriptions (mdb_dem_read_header, declared in
// MDB_Tile.h); a caller prepares one layer with its own buffer and asks for elevations at
// positions, nearest or bilinearly interpolated.
//
// Elevations are signed 32-bit values in 1/256 metre; kMdbNoElevation means none.
#pragma once

#include <cstdint>

#include "MDB_Frame.h"

constexpr int32_t kMdbNoElevation = INT32_MIN;  // 0x80000000

// Bytes of buffer that MDB_dem_init_read needs for the layer at the level of the set in use;
// 0 when there is no such layer.
uint32_t MDB_dem_get_min_mem_size(MDB_work_area_tag_type const* area, uint8_t level);
// Prepares the layer at the level: 0; 2 when the buffer is smaller than the minimum (nothing
// prepared); 3 without a DEM or such a layer. The buffer must stay valid while elevations are
// read; when it has room for the whole tile table, the table is read into it (bytes used then
// include it).
unsigned MDB_dem_init_read(MDB_work_area_tag_type* area, uint8_t level, void* buffer, uint32_t length, uint32_t* used);
// The elevation at a position, interpolated (interpolate 1) or of the nearest sample: 0 with
// the elevation (kMdbNoElevation for none); 3 without a DEM or a prepared layer, or for a
// position outside the layer (or a row beyond its tile); 1 when the decoder is missing or a
// read fails.
unsigned MDB_dem_get_pnt(MDB_work_area_tag_type* area, scposn_type const* position, uint8_t interpolate, int32_t* elevation);
// The highest (base plus maximum difference) and lowest (base) elevation of the tiles of the
// prepared layer under the box: 0; 1 for a missing argument; 3 for a box outside the layer or
// no tile.
unsigned MDB_dem_get_area_elev_range(MDB_work_area_tag_type* area, MDB_bbox_type const* box, int32_t* highest,
                                     int32_t* lowest);
// Forgets the prepared layer and the cached lines.
void MDB_dem_clr_read(MDB_work_area_tag_type* area);
// Chooses the layer set: 0; 3 when set 1 does not exist; 1 for another set. Forgets the
// prepared layer.
unsigned mdb_dem_switch_lyr_typ(MDB_work_area_tag_type* area, uint8_t set);
// The position of sample (row, column) of a tile of the prepared layer: 0; 1 for a tile
// beyond the layer; 3 without a prepared layer.
unsigned mdb_dem_raster_to_geo(MDB_work_area_tag_type const* area, uint32_t tile, uint32_t row, uint32_t column,
                               scposn_type* position);
// Bilinear interpolation of four elevations s00 (row r, column c), s01 (r, c + 1), s10
// (r + 1, c) and s11 (r + 1, c + 1) with fractions fy and fx of 65536: the elevation, or
// kMdbNoElevation when the nearest of the four has none.
int32_t mdb_dem_bilinear(int32_t s00, int32_t s01, int32_t s10, int32_t s11, uint32_t fy, uint32_t fx);
// A coded height h of the tile unit in 1/256 metre.
int32_t mdb_dem_to_elevation(MDB_dem_wa_type const* dem, int32_t h);
