// Route transfers of the user-data channel: A200 (headers and waypoint records) and A201
// (headers, waypoint records and route links), both ways.
#include <map>
#include <optional>

#include "BASE_Exception.h"
#include "GDB_Database.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_DatabaseWaypointPosition.h"
#include "GDB_Route.h"
#include "GDB_Route0.h"
#include "IOA_Packet.h"
#include "IOG_Channel.h"
#include "IOG_ChannelSupport.h"
#include "IOG_Exception.h"
#include "IOG_Makers.h"
#include "IOL_Link.h"
#include "WIN_Error.h"

namespace iog {

namespace iog_channelroutes {

constexpr uint16_t kRoutes = 4;
constexpr int kPhaseRoutes = 8;
// Route points, links and the transfer-complete packet of a route transfer.
constexpr win::Duration_t kPointTimeout = 15000;

using Complete_t = ioa::Packet_t<12, unsigned short>;

bool IsMapType(const gdb::WaypointType_t& type, int32_t highest) { return type.Type() >= 8 && type.Type() <= highest; }

// The position of the route's last point: its last node, else its last route waypoint.
geo::Position_t LastPosition(const gdb::Database_t& database, const gdb::Route_t& route) {
  const gdb::Route_t::Segment_t& last = route.Segments().back();
  if (!last.nodes.empty()) return last.nodes.back().Position();
  return gdb::DatabaseWaypointPosition_t(database).Position(last.via.WaypointId());
}

// The leg to a new point: a direct path from the last point, none for the first.
gdb::Path_t LegTo(const gdb::Database_t& database, const gdb::Route_t& route, const geo::Position_t& to) {
  if (route.empty()) return gdb::Path_t();
  return gdb::Path_t(LastPosition(database, route), to);
}

// One point of a route in sending order: a route waypoint or a route node.
struct Point_t {
  const gdb::RouteWaypoint_t* via = nullptr;
  const gdb::RouteNode_t* node = nullptr;
};

// The points that are sent: every point, less the nodes without turn directions when
// `skipNodes` is set; the first point always.
std::vector<Point_t> ChosenPoints(const gdb::Route_t& route, bool skipNodes) {
  std::vector<Point_t> points;
  for (const gdb::Route_t::Segment_t& segment : route.Segments()) {
    points.push_back({&segment.via, nullptr});
    for (const gdb::RouteNode_t& node : segment.nodes) {
      if (skipNodes && node.TurnDirections().empty()) continue;
      points.push_back({nullptr, &node});
    }
  }
  return points;
}

}  // namespace iog_channelroutes

using namespace iog_channelroutes;
using channel::Named;
using channel::Wide;

void SaveRouteWaypoint(gdb::Database_t& database, gdb::WaypointId_t& key, const gdb::Waypoint_t& waypoint,
                       bool uniquenessGuaranteed) {
  const auto stored = database.wpt_find(key);
  if (stored == database.wpt_end()) {
    database.wpt_insert(key, waypoint);
    return;
  }
  if (stored->second.Equals(waypoint)) return;
  if (!uniquenessGuaranteed || IsMapType(key.Type(), 13)) {
    database.wpt_unique_key(key);
    database.wpt_insert(key, waypoint);
    return;
  }
  if (IsMapType(stored->first.Type(), 12)) {
    const gdb::WaypointId_t storedKey = stored->first;
    gdb::WaypointId_t moved = storedKey;
    database.wpt_unique_key(moved);
    database.wpt_change_key(storedKey, moved);
    database.wpt_insert(key, waypoint);
  }
}

void Channel_t::AddRoutePoint(const Waypoint_t& record, gdb::Database_t& database, gdb::Route_t& route, bool plain) {
  if (record.IsRouteNode()) {
    gdb::RouteNode_t node;
    record.ProduceGdbRouteNode(node);
    // A routed point hangs on the route waypoint before it: a route that opens with one
    // cannot be built, and the unit's data are told to be unusable rather than stored.
    if (route.empty()) BASE_THROW(InvalidUserData_t, 1, std::string());
    route.push_back(node, LegTo(database, route, node.Position()));
    return;
  }
  std::string deviceName;
  gdb::WaypointId_t key;
  gdb::Waypoint_t waypoint;
  record.ProduceGdbWaypoint(deviceName, key, waypoint);
  if (plain) {
    waypoint.Proximity(glo::Optional_t<double>());
    waypoint.UpdateTimeStamp();
  }
  const bool unique = record.IsUniquenessGuaranteed();
  try {
    key = Named(key, Wide(deviceName));
    SaveRouteWaypoint(database, key, waypoint, unique);
  } catch (const win::Error_t&) {
    const auto mapped = mWaypointNames.find(deviceName);
    if (mapped != mWaypointNames.end()) {
      key = Named(key, mapped->second);
      SaveRouteWaypoint(database, key, waypoint, unique);
    } else {
      key = Named(key, Wide(deviceName));
      SaveRouteWaypoint(database, key, waypoint, unique);
      mWaypointNames.emplace(deviceName, key.NameRef().Str());
    }
  }
  const geo::Position_t to = gdb::DatabaseWaypointPosition_t(database).Position(key);
  route.push_back(gdb::RouteWaypoint_t(key, gdb::Path_t()), LegTo(database, route, to), true);
}

void Channel_t::GetRoutes(gdb::Database_t& database, TransferProgress_t& progress) {
  CheckCommandProtocol();
  const Position_t position = FindFirst({scProtocolA200, scProtocolA201});
  if (position == Protocols().end()) return;
  if (*position == scProtocolA200) {
    ReceiveA200(position, database, progress);
  } else {
    ReceiveA201(position, database, progress);
  }
}

void Channel_t::SendRoutes(gdb::Database_t& database, TransferProgress_t& progress) {
  CheckCommandProtocol();
  const Position_t position = FindFirst({scProtocolA200, scProtocolA201});
  if (position == Protocols().end()) return;
  if (*position == scProtocolA200) {
    SendA200(position, database, progress);
  } else {
    SendA201(position, database, progress);
  }
}

void Channel_t::ReceiveA200(Position_t position, gdb::Database_t& database, TransferProgress_t& progress) {
  std::unique_ptr<RouteHeader_t> header;
  std::unique_ptr<Waypoint_t> record;
  MakeA200Types(position, header, record);
  std::multimap<RouteKey_t, gdb::Route_t> routes;
  std::optional<RouteKey_t> activeKey;
  auto produce = [&](RouteKey_t& key) {
    bool active = false;
    key = RouteKey_t();
    header->ProduceGdbRouteId(key.deviceName, key.routeId, active);
    if (active) {
      key.active = true;
      activeKey = key;
    }
  };
  Guarded([&] {
    SendCommand(kRoutes);
    const uint16_t count = ReceiveRecordCount();
    progress.Phase(thr::TransferPhase_t(kPhaseRoutes), count);
    if (count > 0) {
      RouteKey_t current;
      gdb::Route_t route;
      GetPacket(*header);
      produce(current);
      progress.Increment(1);
      const std::vector<iol::Packet_t*> expected = {header.get(), record.get()};
      for (uint16_t i = 1; i < count; ++i) {
        if (Link().GetPacket(expected, Link().Timeout()) == 0) {
          routes.emplace(current, route);
          produce(current);
          route = gdb::Route_t();
        } else {
          try {
            AddRoutePoint(*record, database, route, true);
          } catch (const InvalidUserData_t&) {
            BASE_THROW(InvalidUserData_t, 1, current.deviceName);
          }
        }
        progress.Increment(1);
      }
      routes.emplace(current, route);
    }
    GetXferCmplt(kRoutes);
  });

  if (activeKey) {
    const auto active = routes.find(*activeKey);
    BASE_ASSERT(active != routes.end());
    bool alsoStored = false;
    const RouteKey_t ordinary{activeKey->deviceName, gdb::RouteId_t(), false};
    for (auto [it, end] = routes.equal_range(ordinary); it != end; ++it) {
      if (it->second.Equals(active->second)) {
        routes.erase(it);
        alsoStored = true;
        break;
      }
    }
    if (!active->second.empty()) {
      gdb::RouteId_t id = active->first.routeId;
      if (!id.AutoNamed()) id.Name(gdb::Name_t(Wide(active->first.deviceName)));
      const auto inserted = database.rte_insert(id, active->second);
      BASE_ASSERT(inserted != database.rte_end());
      routes.erase(active);
      database.rt0_insert(gdb::Route0_t(id, alsoStored));
    }
  }
  std::vector<BadRoute_t> bad;
  for (const auto& [key, route] : routes) {
    if (route.empty()) continue;
    gdb::RouteId_t id = key.routeId;
    try {
      if (!id.AutoNamed()) {
        id.Name(gdb::Name_t(Wide(key.deviceName)));
        if (database.rte_find(id) != database.rte_end()) database.rte_unique_key(id);
      }
      database.rte_insert(id, route);
    } catch (const win::Error_t&) {
      bad.push_back({key.deviceName, key.routeId, std::make_shared<gdb::Route_t>(route)});
    }
  }
  if (!bad.empty()) InsertBadRoutes(bad, database);
}

namespace iog_channelroutes {

// Names the route after its device name (no automatic name), made unique, and inserts it.
void InsertUnderDeviceName(const std::string& deviceName, gdb::RouteId_t key, const gdb::Route_t& route,
                           gdb::Database_t& database) {
  key.Name(gdb::Name_t(Wide(deviceName)));
  key.AutoNamed(false);
  if (database.rte_find(key) != database.rte_end()) database.rte_unique_key(key);
  database.rte_insert(key, route);
}

}  // namespace iog_channelroutes

void Channel_t::SaveRoute(const std::string& deviceName, gdb::RouteId_t key, const gdb::Route_t& route,
                          gdb::Database_t& database, std::vector<BadRoute_t>& bad) {
  if (route.empty()) return;
  try {
    InsertUnderDeviceName(deviceName, key, route, database);
  } catch (const win::Error_t&) {
    bad.push_back({deviceName, key, std::make_shared<gdb::Route_t>(route)});
  }
}

void Channel_t::InsertBadRoutes(const std::vector<BadRoute_t>& bad, gdb::Database_t& database) {
  for (const BadRoute_t& entry : bad) InsertUnderDeviceName(entry.deviceName, entry.key, *entry.route, database);
}

void Channel_t::ReceiveA201(Position_t position, gdb::Database_t& database, TransferProgress_t& progress) {
  std::unique_ptr<RouteHeader_t> header;
  std::unique_ptr<Waypoint_t> record;
  std::unique_ptr<RteLink_t> link;
  MakeA201Types(position, header, record, link);
  std::vector<BadRoute_t> bad;
  Guarded([&] {
    SendCommand(kRoutes);
    const uint16_t count = ReceiveRecordCount();
    progress.Phase(thr::TransferPhase_t(kPhaseRoutes), count);
    if (count > 0) {
      std::string deviceName;
      gdb::RouteId_t key;
      bool active = false;
      gdb::Route_t route;
      gdb::Path_t pending;
      GetPacket(*header);
      header->ProduceGdbRouteId(deviceName, key, active);
      progress.Increment(1);
      enum State_t { eAfterHeader, eAfterWaypoint, eAfterLink } state = eAfterHeader;
      const std::vector<iol::Packet_t*> points = {header.get(), record.get()};
      const std::vector<iol::Packet_t*> links = {header.get(), link.get()};
      for (uint16_t i = 1; i < count; ++i) {
        const std::size_t got = Link().GetPacket(state == eAfterWaypoint ? links : points, Link().Timeout());
        if (got == 0) {
          SaveRoute(deviceName, key, route, database, bad);
          route = gdb::Route_t();
          header->ProduceGdbRouteId(deviceName, key, active);
          pending = gdb::Path_t();
          state = eAfterHeader;
        } else if (state == eAfterWaypoint) {
          // The link's leg is replaced by the direct path to the next point.
          link->ProduceGdbPath(pending);
          state = eAfterLink;
        } else {
          try {
            AddRoutePoint(*record, database, route, false);
          } catch (const InvalidUserData_t&) {
            BASE_THROW(InvalidUserData_t, 1, deviceName);
          }
          state = eAfterWaypoint;
        }
        progress.Increment(1);
      }
      SaveRoute(deviceName, key, route, database, bad);
    }
    GetXferCmplt(kRoutes);
  });
  if (!bad.empty()) InsertBadRoutes(bad, database);
}

void Channel_t::SendRoutePoints(const gdb::Database_t& database, const gdb::Route_t& route, Waypoint_t& waypoint,
                                RteLink_t* link, TransferProgress_t& progress, bool autoRouting) {
  const std::vector<Point_t> points = ChosenPoints(route, !autoRouting);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Point_t& point = points[i];
    if (point.node) {
      if (autoRouting) {
        waypoint.AcceptGdbRouteNode(*point.node);
      } else {
        const gdb::RouteNode_t& node = *point.node;
        const gdb::RouteNode_t copy(node.Position(), node.Altitude(), node.WaypointType().Type(), node.MapId(),
                                    node.LinkId(), node.NodeId(), gdb::ExtFeatureId_t(), node.LinkType(),
                                    node.TravelTime(), node.TurnDirections(), node.Maneuver());
        waypoint.AcceptGdbRouteNode(copy);
      }
    } else {
      const gdb::WaypointId_t& key = point.via->WaypointId();
      const auto stored = database.wpt_find(key);
      if (stored == database.wpt_end()) throw gdb::KeyNotFound_t(key.String(), __FILE__, __LINE__);
      gdb::Waypoint_t copy = stored->second;
      copy.ExtFeatureId(gdb::ExtFeatureId_t());
      waypoint.AcceptGdbWaypoint(key, copy);
    }
    Link().SendPacket(waypoint, kPointTimeout);
    progress.Increment(1);
    // A link between two points sent: the node's own leg for a unit that routes by itself.
    if (link && i + 1 < points.size()) {
      link->AcceptGdbPath(autoRouting && point.node ? point.node->Path() : gdb::Path_t());
      Link().SendPacket(*link, kPointTimeout);
      progress.Increment(1);
    }
  }
}

void Channel_t::SendRoute(const gdb::Database_t& database, const gdb::RouteId_t& key, const gdb::Route_t& route,
                          unsigned number, RouteHeader_t& header, Waypoint_t& waypoint, TransferProgress_t& progress,
                          bool autoRouting) {
  try {
    header.AcceptGdbRouteId(key, number);
  } catch (const base::except::OutOfRange_t&) {
    return;
  }
  SendPacket(header);
  SendRoutePoints(database, route, waypoint, nullptr, progress, autoRouting);
  progress.Increment(1);
}

void Channel_t::SendA200(Position_t position, gdb::Database_t& database, TransferProgress_t& progress) {
  uint64_t routes = 0;
  for (auto it = database.rte_begin(); it != database.rte_end(); ++it) ++routes;
  if (routes > 0xFFFFFFFFull) BASE_THROW(base::except::OutOfRange_t, L"routes");
  if (routes == 0) return;
  std::unique_ptr<RouteHeader_t> header;
  std::unique_ptr<Waypoint_t> record;
  MakeA200Types(position, header, record);
  const bool autoRouting = Protocols().SupportsAutoRouting();
  const gdb::Route0_t* active = database.Route0();
  auto isActive = [&](const gdb::RouteId_t& key) {
    return active && active->RouteId().NameRef().Equals(key.NameRef());
  };
  uint64_t total = routes;
  for (auto it = database.rte_begin(); it != database.rte_end(); ++it) {
    const uint64_t points = ChosenPoints(it->second, !autoRouting).size();
    total += points;
    if (isActive(it->first) && active->Flag()) total += points + 1;
  }
  Guarded([&] {
    progress.Phase(thr::TransferPhase_t(kPhaseRoutes), static_cast<unsigned>(total));
    SendRecordCount(total, L"IDS_GDB_496");
    if (active) {
      const auto it = database.rte_find(active->RouteId());
      BASE_ASSERT(it != database.rte_end());
      SendRoute(database, it->first, it->second, 0, *header, *record, progress, autoRouting);
    }
    unsigned number = 1;
    for (auto it = database.rte_begin(); it != database.rte_end(); ++it) {
      if (isActive(it->first) && !active->Flag()) continue;
      SendRoute(database, it->first, it->second, number++, *header, *record, progress, autoRouting);
    }
    Link().SendPacket(Complete_t(kRoutes), kPointTimeout);
  });
}

void Channel_t::SendA201(Position_t position, gdb::Database_t& database, TransferProgress_t& progress) {
  uint64_t routes = 0;
  for (auto it = database.rte_begin(); it != database.rte_end(); ++it) ++routes;
  if (routes > 0xFFFFFFFFull) BASE_THROW(base::except::OutOfRange_t, L"routes");
  if (routes == 0) return;
  std::unique_ptr<RouteHeader_t> header;
  std::unique_ptr<Waypoint_t> record;
  std::unique_ptr<RteLink_t> link;
  MakeA201Types(position, header, record, link);
  const bool autoRouting = Protocols().SupportsAutoRouting();
  uint64_t total = routes;
  for (auto it = database.rte_begin(); it != database.rte_end(); ++it) {
    if (!it->second.empty()) total += 2 * ChosenPoints(it->second, !autoRouting).size() - 1;
  }
  Guarded([&] {
    progress.Phase(thr::TransferPhase_t(kPhaseRoutes), static_cast<unsigned>(total));
    SendRecordCount(total, L"IDS_GDB_496");
    unsigned number = 0;
    for (auto it = database.rte_begin(); it != database.rte_end(); ++it) {
      header->AcceptGdbRouteId(it->first, number++);
      SendPacket(*header);
      SendRoutePoints(database, it->second, *record, link.get(), progress, autoRouting);
      progress.Increment(1);
    }
    Link().SendPacket(Complete_t(kRoutes), kPointTimeout);
  });
}

}  // namespace iog
