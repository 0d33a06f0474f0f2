// The order of an adventure's waypoints along its main track: each waypoint's distance
// into the main track in whole metres, indexed by that distance (not unique, entries of
// equal distance in insertion order) and by the waypoint key (unique).
#pragma once

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index_container.hpp>

#include <cstdint>

#include "GDB_WaypointId.h"

namespace adv {

struct WaypointOrderItem_t {
  std::uint32_t mOrder = 0;
  gdb::WaypointId_t mWptId;
};

struct WaypointOrderByIndexTag_t {};
struct WaypointOrderByIdTag_t {};

namespace waypointorder {
// Waypoint keys ordered by name only: the order holds each name once.
struct NameLess_t {
  bool operator()(gdb::WaypointId_t const& a, gdb::WaypointId_t const& b) const {
    return a.Name().Str() < b.Name().Str();
  }
};
}  // namespace waypointorder

using WaypointOrderContainer_t = boost::multi_index_container<
    WaypointOrderItem_t,
    boost::multi_index::indexed_by<
        boost::multi_index::ordered_non_unique<boost::multi_index::tag<WaypointOrderByIndexTag_t>,
                                               boost::multi_index::member<WaypointOrderItem_t, std::uint32_t,
                                                                          &WaypointOrderItem_t::mOrder>>,
        boost::multi_index::ordered_unique<
            boost::multi_index::tag<WaypointOrderByIdTag_t>,
            boost::multi_index::member<WaypointOrderItem_t, gdb::WaypointId_t, &WaypointOrderItem_t::mWptId>,
            waypointorder::NameLess_t>>>;

// A class of its own so that headers can declare it without the container's headers.
class WaypointOrder_t : public WaypointOrderContainer_t {
 public:
  using WaypointOrderContainer_t::WaypointOrderContainer_t;
};

}  // namespace adv
