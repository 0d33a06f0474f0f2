// The box around everything a geodata database shows on a map.
#include "GDB_Database.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_Route.h"
#include "GDB_Track.h"
#include "GDB_Waypoint.h"
#include "GEO_Box.h"

namespace gdb {

// Unites the boxes of routes, tracks, waypoints and both overlay kinds into one, starting from a
// default box, which comes back unchanged when those tables are empty.
geo::Box_t Database_t::Extents() const {
  geo::Box_t box;
  for (rte_iterator it = rte_begin(); it != rte_end(); ++it) box = box.Union(it->second.BoundingBox());
  for (trk_iterator it = trk_begin(); it != trk_end(); ++it) {
    Track_t const& track = it->second;
    // The bounds are read after this check because they depend on a valid summary.
    if (!track.SummaryValid()) track.RecalcStats();
    box = box.Union(track.Bounds());
  }
  for (wpt_iterator it = wpt_begin(); it != wpt_end(); ++it) {
    geo::Position_t const& position = it->second.Position();
    // A waypoint is a single point, so its position serves as both corners.
    box = box.Union(geo::Box_t(position, position));
  }
  for (kovl_iterator it = kovl_begin(); it != kovl_end(); ++it) box = box.Union(it->second.Box());
  for (jovl_iterator it = jovl_begin(); it != jovl_end(); ++it) box = box.Union(it->second.BoundingBox());
  return box;
}

}  // namespace gdb
