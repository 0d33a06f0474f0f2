// A route: an ordered chain of via points (stops at waypoints of the database, named by
// key), each followed by the nodes that the automatic router placed on the way to the
// next via point. Every route point owns the leg that leaves it. The route also holds its
// display attributes, its routing mode (a routing profile, or preferences of its own),
// the vehicle it is planned for, a default start time, item extensions, the box of its
// legs and cached display lines at five levels of detail.
//
// The derived state (calculated via-point times and distances, box, routing-mode test,
// display lines) is brought up to date by the operations that say so; the editing
// operations call them as each one states.
//
// Stream form (data version 144 on, v the data version; texts in UTF-8):
//   u32 segment count, per segment the via point, a u32 node count and the nodes; box;
//   links; colour; optional preferences (absent whenever the route has a profile);
//   description; a legacy direct-route byte (0); an empty legacy polyline and box;
//   optional i64 vehicle id; i32 profile id (v >= 145); profile-assigned byte
//   (v >= 149); an absent legacy trail (152 <= v <= 187); optional default start time
//   (v >= 173); extensions (v >= 188).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <list>
#include <string>
#include <type_traits>
#include <utility>

#include "GDB_Color.h"
#include "GDB_Extensions.h"
#include "GDB_Links.h"
#include "GDB_RouteFilteredLine.h"
#include "GDB_RouteNode.h"
#include "GDB_RoutePreferences.h"
#include "GDB_RouteWaypoint.h"
#include "GEO_Box.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

struct Route100to143_t;
struct WaypointTable100to143_t;

class Route_t {
 public:
  using Nodes_t = std::list<RouteNode_t>;

  // A via point and the nodes between it and the next via point.
  struct Segment_t {
    RouteWaypoint_t via;
    Nodes_t nodes;
    // Via points Equal, the same number of nodes, pairwise Equal.
    bool Equal(Segment_t const& other) const;
  };
  using Segments_t = std::list<Segment_t>;

  using via_iterator = Segments_t::iterator;
  using const_via_iterator = Segments_t::const_iterator;

  // Steps over every route point: a via point, its nodes, the next via point.
  template <bool Const>
  class PointIterator_t;
  using iterator = PointIterator_t<false>;
  using const_iterator = PointIterator_t<true>;

  // 0 every leg in full detail, 1 to 4 ever coarser.
  enum RouteZoomLevel_t : int { Level0 = 0, Level1 = 1, Level2 = 2, Level3 = 3, Level4 = 4 };
  static constexpr std::size_t gcLineCount = 5;
  // Magenta.
  static constexpr Color_t gcDefaultColor = Color_t(14);

  Route_t() = default;
  // A route from an old route whose points are looked up in the old waypoint table;
  // points the table does not hold are skipped. Route nodes at either end of the route
  // become ordinary waypoints in the table (their extended feature id cleared) and via
  // points here. The routing mode is repaired as on reading.
  Route_t(Route100to143_t const& old, WaypointTable100to143_t& table);
  Route_t(Route_t const&) = default;
  Route_t& operator=(Route_t const&) = default;
  ~Route_t();

  // ---- Iteration --------------------------------------------------------------------
  via_iterator via_begin() { return mSegments.begin(); }
  via_iterator via_end() { return mSegments.end(); }
  const_via_iterator via_begin() const { return mSegments.begin(); }
  const_via_iterator via_end() const { return mSegments.end(); }
  iterator begin();
  iterator end();
  const_iterator begin() const;
  const_iterator end() const;
  Segments_t const& Segments() const { return mSegments; }
  bool empty() const { return mSegments.empty(); }

  // ---- Editing (`path` is the leg that leads into the new material from the point
  // before it; `update` asks for the box and the times to be brought up to date) ------
  void push_back(RouteWaypoint_t const& via, Path_t const& path, bool update);
  // Appends a node to the last segment; on an empty route a broken precondition.
  void push_back(RouteNode_t const& node, Path_t const& path);
  void push_front(RouteWaypoint_t const& via, bool update);
  via_iterator insert(via_iterator position, RouteWaypoint_t const& via, Path_t const& path, bool update);
  via_iterator insert(via_iterator position, std::list<RouteWaypoint_t>::const_iterator first,
                      std::list<RouteWaypoint_t>::const_iterator last, Path_t const& path, bool update);
  // Inserts a node before a node, or at the end of the nodes of the segment before a via
  // point (of the first segment for the first via point). `update` has no effect.
  iterator insert(iterator position, RouteNode_t const& node, Path_t const& path, bool update);
  via_iterator SegmentsInsert(via_iterator position, Segments_t const& segments, Path_t const& path, bool update);
  via_iterator erase(via_iterator via);
  // Removes the points from `first` up to the via point `last`.
  iterator erase(iterator first, via_iterator const& last, Path_t const& path);
  void erase_nodes(via_iterator via);
  // Appends copies of the source's points from `first` up to `last`. Starting at the
  // source's first point needs that point to be a via point (a broken precondition
  // otherwise).
  void copy(Route_t const& source, const_iterator first, const_iterator const& last, bool update);
  void reverse();
  void clear();
  void ClearAutoRoute();

  // ---- Queries -----------------------------------------------------------------------
  // The n-th via point (from 0), the end when there are fewer.
  via_iterator Via(std::size_t n);
  const_via_iterator Via(std::size_t n) const;
  // Via points and nodes.
  std::size_t total_size() const;
  // No segment has nodes.
  bool IsDirectRoute() const;
  // The via points naming the waypoint (by name; type and flag of the key aside).
  std::list<via_iterator> ViasContainingWaypoint(WaypointId_t const& id);
  std::list<const_via_iterator> ViasContainingWaypoint(WaypointId_t const& id) const;
  // The via point of the segment the point belongs to.
  via_iterator PreceedingVia(iterator point);
  const_via_iterator PreceedingVia(const_iterator point) const;
  // The via points inside the range of route points, as (first, end).
  std::pair<via_iterator, via_iterator> ViaRange(iterator first, iterator last);
  std::pair<const_via_iterator, const_via_iterator> ViaRange(const_iterator first, const_iterator last) const;
  // Appends the description and every link text.
  void SearchStr(std::wstring& text) const;
  // Segments, links, colour, vehicle and start time.
  bool Equals(Route_t const& other) const;
  // Segment count, links, colour, vehicle and the via points; nodes and start time aside.
  bool FuzzyEquals(Route_t const& other) const;

  // ---- Attributes --------------------------------------------------------------------
  geo::Box_t const& BoundingBox() const { return mBoundingBox; }
  Links_t const& Links() const { return mLinks; }
  void Links(Links_t const& links) { mLinks = links; }
  Color_t Color() const { return mColor; }
  void Color(Color_t color) { mColor = color; }
  std::wstring const& Description() const { return mDescription; }
  void Description(std::wstring const& text) { mDescription = text; }
  // The route's own routing preferences, used when it has no profile.
  glo::Optional_t<RoutePreferences_t> const& Preferences() const { return mPreferences; }
  // Own preferences copied through the getters; marks the routing mode assigned (the
  // profile id stays).
  void Preferences(RoutePreferencesIntf_t const& preferences);
  void ClearPreferences() { mPreferences.MakeUnknown(); }
  glo::Optional_t<long long> const& VehicleId() const { return mVehicleId; }
  void VehicleId(glo::Optional_t<long long> const& id) { mVehicleId = id; }
  // The routing profile; 0 means none.
  int ProfileId() const { return mProfileId; }
  void ProfileId(int id) { mProfileId = id; }
  bool ProfileAssigned() const { return mProfileAssigned; }
  void ProfileAssigned(bool assigned) { mProfileAssigned = assigned; }
  // The calculation mode an imported file asked for (not stored).
  glo::Optional_t<RoutePreferencesIntf_t::CalcType_t> const& DesiredCalcType() const { return mDesiredCalcType; }
  void DesiredCalcType(glo::Optional_t<RoutePreferencesIntf_t::CalcType_t> const& type) { mDesiredCalcType = type; }
  Extensions_t& Extensions() { return mExtensions; }
  Extensions_t const& Extensions() const { return mExtensions; }

  // ---- Times, box, routing mode, display lines ----------------------------------------
  // UpdateBoundingBox, then the times from the first via point.
  void UpdateRouteStats();
  void UpdateAllViaPointTimes();
  // Calculated travel time, distance, arrival and departure of every via point from
  // `start` on; the first via point with a fixed time sets the times before it.
  void UpdateViaTimesToEnd(via_iterator start);
  void UpdateViaCalculatedTimes(via_iterator via);
  // Walks back from `via` to the first via point, setting the calculated departures and
  // arrivals from the via point's fixed (or displayed) times.
  void UpdateViaDepartureTimes(via_iterator via);
  // The union of the boxes of all legs.
  void UpdateBoundingBox();
  // The sum of the via points' travel times.
  glo::TimeSpan_t TravelTime() const;
  // The start time of the route; unset: the time of the calculation.
  glo::Optional_t<glo::Time_t> const& DefaultStartTime() const { return mDefaultStartTime; }
  void DefaultStartTime(glo::Time_t const& time) { mDefaultStartTime.Value(time); }
  void DefaultStartTime(glo::Optional_t<glo::Time_t> const& time) { mDefaultStartTime = time; }
  // Whether the legs must be computed by the automatic router: the route's routing mode
  // uses it, or a via point in the range has a profile that does.
  bool RequiresAutoRouting() const;
  bool RequiresAutoRouting(const_via_iterator const& from, const_via_iterator const& to) const;
  bool HasRouteableWaypoints(const_via_iterator const& from, const_via_iterator const& to) const;
  // Line 0: one segment per leg.
  RouteFilteredLine_t const& RouteLine() const;
  // The line of the level for a scale: 4 above 20000, 3 above 8000, 2 above 2500, 1 above
  // 800, else 0; built when empty.
  RouteFilteredLine_t const& RouteLine(double const& scale) const;
  void UpdateRouteLine() const;
  // Levels 1 to 4 only (a broken precondition otherwise).
  void UpdateZoomLine(RouteZoomLevel_t level) const;
  void InvalidateRouteLines() const;
  void DebugPrint() const;

  // ---- Stream form -------------------------------------------------------------------
  // Below data version 144 writing is a broken precondition; more than 2^32 - 1 segments
  // or nodes in a segment throw base::except::OutOfRange_t.
  void Write(doc::Output_t& out) const;
  // Below data version 144 reading throws doc::InvalidVersionException_t. Repairs the
  // routing profile through the profile manager and calculates the times. Any failure
  // (damaged data, times out of range) leaves the route as it was and the stream failed.
  void Read(doc::Input_t& in);

 private:
  RoutePointIntf_t* PointBefore(via_iterator position);
  RoutePointIntf_t& LastPoint();

  Segments_t mSegments;
  geo::Box_t mBoundingBox;
  Links_t mLinks;
  Color_t mColor = gcDefaultColor;
  std::wstring mDescription;
  glo::Optional_t<RoutePreferences_t> mPreferences;
  glo::Optional_t<long long> mVehicleId;
  int mProfileId = 0;
  bool mProfileAssigned = false;
  glo::Optional_t<RoutePreferencesIntf_t::CalcType_t> mDesiredCalcType;
  glo::Optional_t<glo::Time_t> mDefaultStartTime;
  mutable std::array<RouteFilteredLine_t, gcLineCount> mRouteLines;
  Extensions_t mExtensions;
};

template <bool Const>
class Route_t::PointIterator_t {
 public:
  using RouteType = std::conditional_t<Const, Route_t const, Route_t>;
  using SegmentIterator = std::conditional_t<Const, Segments_t::const_iterator, Segments_t::iterator>;
  using NodeIterator = std::conditional_t<Const, Nodes_t::const_iterator, Nodes_t::iterator>;

  using iterator_category = std::bidirectional_iterator_tag;
  using value_type = RoutePointIntf_t;
  using difference_type = std::ptrdiff_t;
  using pointer = std::conditional_t<Const, RoutePointIntf_t const*, RoutePointIntf_t*>;
  using reference = std::conditional_t<Const, RoutePointIntf_t const&, RoutePointIntf_t&>;

  PointIterator_t() = default;
  // At the segment's via point (or the end).
  PointIterator_t(RouteType* route, SegmentIterator segment) : mRoute(route), mSegment(segment) {}
  // At a node of the segment.
  PointIterator_t(RouteType* route, SegmentIterator segment, NodeIterator node)
      : mRoute(route), mSegment(segment), mAtVia(false), mNode(node) {}
  // A mutable iterator converts to a const one.
  template <bool Other, class = std::enable_if_t<Const && !Other>>
  PointIterator_t(PointIterator_t<Other> const& other)  // NOLINT: converts like the list's iterators
      : mRoute(other.mRoute), mSegment(other.mSegment), mAtVia(other.mAtVia), mNode(other.mNode) {}

  reference operator*() const {
    if (mAtVia) return mSegment->via;
    return *mNode;
  }
  pointer operator->() const { return &**this; }

  // A via point moves to its first node or the next via point; a node to the next node
  // or past the last node to the next via point; the end stays.
  PointIterator_t& operator++() {
    if (IsEnd()) return *this;
    if (mAtVia) {
      if (!mSegment->nodes.empty()) {
        mNode = mSegment->nodes.begin();
        mAtVia = false;
        return *this;
      }
      ++mSegment;
      return *this;
    }
    if (++mNode == mSegment->nodes.end()) {
      ++mSegment;
      mAtVia = true;
    }
    return *this;
  }
  PointIterator_t operator++(int) {
    PointIterator_t old = *this;
    ++*this;
    return old;
  }
  // The reverse of ++; the first via point stays.
  PointIterator_t& operator--() {
    if (mAtVia) {
      if (mSegment == mRoute->mSegments.begin()) return *this;
      --mSegment;
      if (!mSegment->nodes.empty()) {
        mNode = std::prev(mSegment->nodes.end());
        mAtVia = false;
      }
      return *this;
    }
    if (mNode == mSegment->nodes.begin()) {
      mAtVia = true;
    } else {
      --mNode;
    }
    return *this;
  }
  PointIterator_t operator--(int) {
    PointIterator_t old = *this;
    --*this;
    return old;
  }

  bool operator==(PointIterator_t const& other) const {
    if (IsEnd() || other.IsEnd()) return IsEnd() && other.IsEnd();
    return mSegment == other.mSegment && mAtVia == other.mAtVia && (mAtVia || mNode == other.mNode);
  }

  bool IsEnd() const { return mSegment == mRoute->mSegments.end(); }
  // At a via point (true at the end too).
  bool IsVia() const { return mAtVia; }
  SegmentIterator Segment() const { return mSegment; }
  NodeIterator Node() const { return mNode; }

 private:
  template <bool>
  friend class PointIterator_t;
  friend class Route_t;

  RouteType* mRoute = nullptr;
  SegmentIterator mSegment{};
  bool mAtVia = true;
  NodeIterator mNode{};
};

inline Route_t::iterator Route_t::begin() { return iterator(this, mSegments.begin()); }
inline Route_t::iterator Route_t::end() { return iterator(this, mSegments.end()); }
inline Route_t::const_iterator Route_t::begin() const { return const_iterator(this, mSegments.begin()); }
inline Route_t::const_iterator Route_t::end() const { return const_iterator(this, mSegments.end()); }

// Repairs the routing mode of a route whose profile the profile manager does not know:
// the default profile when the route has no preferences of its own, else a built-in
// profile chosen by those preferences (which the route then loses).
void EnsureValidProfile(Route_t& route, int defaultProfile);

}  // namespace gdb
