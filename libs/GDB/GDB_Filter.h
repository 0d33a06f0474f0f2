// The item filter of the database's area queries: a query keeps only the items the filter
// accepts. Filter_t accepts everything, for callers that want every item in an area.
#pragma once

namespace gdb {

class JnxOverlayDataId_t;
class KmlOverlayDataId_t;
class Map_t;
class RouteId_t;
class TrackId_t;
class WaypointId_t;

class FilterIntf_t {
 public:
  virtual ~FilterIntf_t() = default;
  virtual bool HasMap(Map_t const& map) const = 0;
  virtual bool HasRoute(RouteId_t const& key) const = 0;
  virtual bool HasTrack(TrackId_t const& key) const = 0;
  virtual bool HasWaypoint(WaypointId_t const& key) const = 0;
  virtual bool HasOverlay(KmlOverlayDataId_t const& key) const = 0;
  virtual bool HasOverlay(JnxOverlayDataId_t const& key) const = 0;
};

class Filter_t : public FilterIntf_t {
 public:
  bool HasMap(Map_t const&) const override { return true; }
  bool HasRoute(RouteId_t const&) const override { return true; }
  bool HasTrack(TrackId_t const&) const override { return true; }
  bool HasWaypoint(WaypointId_t const&) const override { return true; }
  bool HasOverlay(KmlOverlayDataId_t const&) const override { return true; }
  bool HasOverlay(JnxOverlayDataId_t const&) const override { return true; }
};

}  // namespace gdb
