// The map layer's search criteria and feature records: a criteria record names the
// resolution, box and type filter of a search of mpl::Map_t (the nearest-area walk adds a
// position), and each feature record holds one engine record with its auxiliary
// information. The ranges of Map_t::FindAreas and its kin hand out one heap record per
// range, refilled for each further item.
#pragma once

#include <cstdint>

#include "GEO_Box.h"
#include "GEO_Position.h"
#include "GLO_LookupTables.h"
#include "MDB_Fields.h"
#include "MDB_Geometry.h"
#include "MDB_Lines.h"
#include "MDB_Points.h"
#include "MPL_Filter.h"
#include "MPL_Map.h"

namespace mpl {

struct Criteria_t {
  uint8_t resolution = 0;  // the engine resolution to search at
  geo::Box_t box;          // the search box
  Filter_t types{Filter_t::Exclusive};
};

// Its filter applies to area types.
struct NrstCriteria_t : Criteria_t {
  geo::Position_t position;  // the point to search around
};

class Area_t {
 public:
  // Replaces the area record (fixed fields and points) with a copy of the given one.
  void Main(mdb_ual_type_tag const& record);
  void Aux(MDB_aux_info_tag_type const& aux);
  // Whether the position lies inside the area's polygon.
  bool Contains(geo::Position_t const& position) const;

  mdb_ual_type_tag record;
  MDB_aux_info_tag_type aux;
};

struct Line_t {
  MDB_uline_type record;
  MDB_aux_info_tag_type aux;
};

struct Point_t {
  MDB_upnt_type record;
  MDB_aux_info_tag_type aux;
};

// One entry point of a point of interest: where it is, the road reference (22 bits) the
// entry names, its one-bit flag and its two-bit kind, as the engine's walk reports them.
struct EntryPoint_t {
  geo::Position_t position;
  uint32_t reference = 0;
  bool flag = false;
  uint8_t kind = 0;
};

// A walk over the services of one exit: the current service record and one past the last.
struct ServiceSearch_t {
  uint32_t current = 0;
  uint32_t end = 0;
};

}  // namespace mpl
