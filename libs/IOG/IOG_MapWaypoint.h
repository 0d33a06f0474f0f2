// Waypoint records with variable-length texts and a map identity (D108, D109 and its form
// for units that route automatically, D110): class, colour, display and symbol codes, the
// map feature or routing point the waypoint came from, altitude, depth, proximity, state and
// country, then the identifier and five texts, each ending with a NUL. A record whose
// extended feature id marks a routing point stands for a routed point of a route.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "GDB_MapIds.h"
#include "IOG_Waypoint.h"

namespace iog {

// The fields and conversions the four records share; the record kind picks their layout,
// their code tables and how the 32-bit id is converted.
class MapWaypoint_t : public Waypoint_t {
 public:
  enum Kind_t { eD108, eD109, eD109B, eD110 };

  void AcceptGdbWaypoint(const gdb::WaypointId_t& key, const gdb::Waypoint_t& waypoint) override;
  void ProduceGdbWaypoint(std::string& deviceName, gdb::WaypointId_t& key,
                          gdb::Waypoint_t& waypoint) const override;
  void AcceptGdbRouteNode(const gdb::RouteNode_t& node) override;
  void ProduceGdbRouteNode(gdb::RouteNode_t& node) const override;
  bool IsRouteNode() const override { return extendedId.IsRouteNode(); }
  // A data marker other than 1 or attributes of another record throw
  // glo::CommunicationsError_t; codes outside their tables fail the stream.
  void Read(bin::istream& in) override;
  void Write(bin::ostream& out) const override;

  uint32_t classCode = 0;
  uint32_t colorCode = 0;
  uint32_t displayCode = 0;
  Smbl102_t symbol;
  uint16_t featureClass = 0;
  uint8_t featureSubClass = 0;
  uint32_t mapId = 0;
  uint32_t id = 0xFFFFFFFF;
  gdb::ExtFeatureId_t extendedId;
  float altitude = 1.0e25f;
  float depth = 1.0e25f;
  float proximity = 1.0e25f;
  FixedIoString_t state{2};
  FixedIoString_t country{2};
  uint32_t travelTime = 0xFFFFFFFF;
  float temperature = 1.0e25f;
  uint32_t time = 0xFFFFFFFF;
  uint16_t categories = 0;
  std::string identifier;
  std::wstring comment;
  std::wstring facility;
  std::wstring city;
  std::wstring address;
  std::wstring crossRoad;

 protected:
  MapWaypoint_t(const ioa::Protocol_t& transfer, Kind_t kind, uint32_t colorCode);

 private:
  std::optional<WaypointType_t> TypeOfClass() const;
  std::optional<uint32_t> ClassOfType(WaypointType_t type) const;
  std::optional<uint32_t> DisplayCodeOf(gdb::DisplayMode_t mode) const;
  // Field limits and the class rules: map identities only for map waypoints, a comment only
  // for user waypoints, facility and city, address and cross road only where they belong.
  void EnforceConstraints();
  void ClearMapIdentity();

  Kind_t mKind;
};

class D108Wpt_t : public MapWaypoint_t {
 public:
  explicit D108Wpt_t(const ioa::Protocol_t& transfer) : MapWaypoint_t(transfer, eD108, 255) {}
};

class D109Wpt_t : public MapWaypoint_t {
 public:
  explicit D109Wpt_t(const ioa::Protocol_t& transfer) : MapWaypoint_t(transfer, eD109, 31) {}
};

// D109 of a unit that routes automatically: the 32-bit id is the link id.
class D109BWpt_t : public MapWaypoint_t {
 public:
  explicit D109BWpt_t(const ioa::Protocol_t& transfer) : MapWaypoint_t(transfer, eD109B, 31) {}
};

class D110Wpt_t : public MapWaypoint_t {
 public:
  explicit D110Wpt_t(const ioa::Protocol_t& transfer) : MapWaypoint_t(transfer, eD110, 0) {}
};

}  // namespace iog
