// Global map ids: references to map features packed into the 16-byte MDB_tmap_id_type that
// the drawing support, the nearest-feature results and the routing nodes pass around and
// that user data stores. The kind byte says how the rest is packed; positions keep the top
// 24 bits of each coordinate.
#pragma once

#include <cstdint>

#include "MDB_TmapId.h"

struct MDB_work_area_tag_type;

// What an id is built from (and what extracting gives back). The 8 kind-specific bytes x
// hold, by kind, eight single bytes x0 to x7 (a signed 16-bit x45 over bytes 4 and 5), or
// a u32 val_c in bytes 0 to 3 followed by x4 and x5; the intersection kinds take the map's
// work area instead, which extracting leaves empty.
struct MDB_bld_tmap_id_input_type {
  uint32_t map_id = 0;
  uint32_t val_a = 0;  // the latitude of a position
  uint32_t val_b = 0;  // the longitude
  int32_t feat_ref = 0;
  uint8_t x[8] = {};
  MDB_work_area_tag_type* wa = nullptr;
  uint8_t f[10] = {};  // f0 to f9
};

uint32_t mdb_tmap_id_val_c(MDB_bld_tmap_id_input_type const& input);
void mdb_tmap_id_set_val_c(MDB_bld_tmap_id_input_type& input, uint32_t value);
int16_t mdb_tmap_id_x45(MDB_bld_tmap_id_input_type const& input);
void mdb_tmap_id_set_x45(MDB_bld_tmap_id_input_type& input, int16_t value);

// Clears the id and packs the input by kind: 0, or 1 for an unknown kind (map id 0,
// feature reference 0xFFFFFFFF, kind 0).
unsigned MDB_bld_tmap_id(uint8_t kind, MDB_tmap_id_type* id, MDB_bld_tmap_id_input_type const* input);
// Clears the input and unpacks the id by its kind: 0, or 1 for an unknown kind (map id 0).
unsigned MDB_extract_tmap_id(MDB_bld_tmap_id_input_type* input, MDB_tmap_id_type const* id);
