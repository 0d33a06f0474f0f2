// The result of one route search on the map: the engine's route record read into route
// points in order (start goal, routing nodes, map jumps, end goal), with a turn-by-turn
// direction text written into the points: the start instruction with its compass heading,
// one sentence per manoeuvre with its street name, and road-sign sentences where the map
// has signs.
#pragma once

#include <cstdint>
#include <string>

#include "ART_Nodes.h"
#include "GLO_AutoPtr.h"
#include "GLO_Exception.h"

struct MDB_rte_goal_type;
struct MDB_rte_type;

namespace mpl {
class Link_t;
class MapCachingIntf_t;
class MapReference_t;
}

namespace art {

// A map the route needs is not in the map cache.
class AutoRoutingMapException_t : public glo::Exception_t {
 public:
  AutoRoutingMapException_t(char const* file, uint16_t line);
};

class AutoRoute_t {
 public:
  // A segment of the route between two nodes on one link, while road signs are looked for.
  struct RouteSeg_t {
    uint16_t first = 0xFFFF;
    uint16_t second = 0xFFFF;
    uint32_t link = 0xFFFFFFFF;
    mpl::MapReference_t const* map = nullptr;
    uint32_t index = 0;
  };

  // No route: all totals 0, no points, the first-leg flag clear.
  AutoRoute_t() = default;
  // The result of a search between two positions with its two goals.
  AutoRoute_t(bool firstLeg, MDB_rte_type const& route, unsigned char& vehicleKind, MDB_rte_goal_type& startGoal,
              mpl::MapCachingIntf_t const& maps, MDB_rte_goal_type& endGoal);
  // The result without goals (a route made from a line).
  AutoRoute_t(bool firstLeg, MDB_rte_type const& route, unsigned char vehicleKind, mpl::MapCachingIntf_t const& maps);

  bool FirstLeg() const { return mFirstLeg; }
  // The route record's three totals as they stand: distance, time and fuel.
  uint32_t Distance() const { return mTotals[0]; }
  uint32_t Time() const { return mTotals[1]; }
  uint32_t Fuel() const { return mTotals[2]; }
  NodeList_t const& Nodes() const { return mNodes; }
  NodeList_t& Nodes() { return mNodes; }
  uint8_t VehicleKind() const { return mVehicleKind; }

  void BuildRouteDirections(mpl::MapCachingIntf_t const& maps);
  void AddRoadSignDirections(mpl::MapCachingIntf_t const& maps);

  // The name of the street the point at index turns onto.
  std::wstring GetNodeStreetName(std::size_t index, mpl::MapCachingIntf_t const& maps) const;
  // The start instruction at point index towards the next point.
  std::wstring GetJoinRoadGuidance(std::size_t index, mpl::MapCachingIntf_t const& maps) const;
  // The text of three keys for the node's manoeuvre (the link of the node tells a ramp).
  std::wstring GetManeuverString(std::wstring const& name, mpl::MapCachingIntf_t const& maps, AbstNode_t const& node,
                                 wchar_t const* key1, wchar_t const* key2, wchar_t const* key3) const;
  // The key's text with the name as its one placeholder.
  static std::wstring GetManeuverString(std::wstring const& name, wchar_t const* key);
  // The node's link at resolution 24, forward; a map the cache does not hold is a broken
  // precondition.
  static glo::AutoPtr<mpl::Link_t> GetLink(AbstNode_t const& node, mpl::MapCachingIntf_t const& maps);

 private:
  bool mFirstLeg = false;
  uint32_t mTotals[3] = {0, 0, 0};
  NodeList_t mNodes;
  uint8_t mVehicleKind = 0;
};

}  // namespace art
