// The work of one automatic-routing request on the worker thread: which map of the product
// each via lies on, then the legs between the vias one by one, each by a route search
// between two positions or along the polyline the via carries for its leg, the route nodes
// inserted into the route copy, and the finished route handed back to the router.
#pragma once

#include <cstdint>
#include <list>
#include <utility>
#include <vector>

#include "ART_AutoRouteBuilderBase.h"
#include "GDB_Route.h"
#include "GLO_AutoPtr.h"
#include "GLO_Optional.h"
#include "MDB_Frame.h"

namespace gdb {
class RouteTrail_t;
}

namespace mpl {
class Map_t;
}

namespace art {

class RouteWaypoints_t;

class AutoRouteBuilder_t : public AutoRouteBuilderBase_t {
 public:
  // The region (the map cache's id of one map of the product, 0 for its base map) of each
  // via of the request, in via order.
  class ViaRegionList_t {
   public:
    using Entry_t = std::pair<gdb::Route_t::via_iterator, glo::Optional_t<unsigned int>>;
    using Entries_t = std::list<Entry_t>;

    // Appends the via; two consecutive vias that both have a region need automatic routing.
    void Insert(gdb::Route_t::via_iterator via, glo::Optional_t<unsigned int> const& region);
    // The first entry of the via, or the end.
    Entries_t::const_iterator Find(gdb::Route_t::const_via_iterator via) const;
    Entries_t::const_iterator end() const { return mEntries.end(); }
    bool NeedToAutoRoute() const { return mNeedAutoRoute; }

   private:
    Entries_t mEntries;
    bool mNeedAutoRoute = false;
  };

  // Takes the route copy and the waypoint set. Legs are built for the vias from `first` up
  // to, not including, `last`.
  AutoRouteBuilder_t(AutoRouterImplIntf_t& router, mpl::MapFactory_t& factory, mpl::MapCaching_t& cache,
                     glo::AutoPtr<gdb::Route_t>& route, glo::AutoPtr<RouteWaypoints_t>& waypoints,
                     gdb::Route_t::via_iterator first, gdb::Route_t::via_iterator last,
                     gdb::RoutePreferencesIntf_t const* preferences, gdb::RouteTrail_t const* trail,
                     uint32_t productId);
  ~AutoRouteBuilder_t() override;

  // Runs the request: a final report (RouteCompleted, or RouteCancelled with its reason),
  // nothing after a cancel, or an exception.
  void Calculate(thr::CancelRequested_t& cancel) override;

  void ProcessAutoRoute(thr::CancelRequested_t& cancel);
  void ProcessDirectRoute(thr::CancelRequested_t& cancel);
  // False when the request ended (a report was given).
  bool BuildSegment(thr::CancelRequested_t& cancel, gdb::Route_t::via_iterator via);
  bool BuildSegmentFromPolyline(thr::CancelRequested_t& cancel, gdb::Route_t::via_iterator via);
  bool BuildStandardSegment(thr::CancelRequested_t& cancel, gdb::Route_t::via_iterator via);

  ViaRegionList_t const& Regions() const { return mRegions; }

 private:
  RouteWaypoints_t& Copies() const;
  gdb::Waypoint_t& Copy(gdb::WaypointId_t const& key, uint16_t line) const;
  glo::Optional_t<unsigned int> RegionOf(geo::Position_t const& position);
  mpl::Map_t const& RegionMap(unsigned int region, uint16_t line);
  void StraightLeg(gdb::Route_t::via_iterator via);
  // Gives the last element of the via's leg a straight leg with climbing to the next via.
  void FinishLeg(gdb::Route_t::via_iterator via, gdb::Route_t::iterator last);
  void ReportCompleted();
  void CancelProductGone();
  std::wstring SegmentText(gdb::Route_t::via_iterator via) const;

  gdb::Route_t::via_iterator mFirst;
  gdb::Route_t::via_iterator mLast;
  gdb::RouteTrail_t const* mTrail;
  ViaRegionList_t mRegions;
  std::vector<MDB_bbox_type> mAvoidBoxes;
};

}  // namespace art
