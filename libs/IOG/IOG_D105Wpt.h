// Waypoint records of units that name their waypoints with a variable-length identifier:
// D105 (position, a two-byte symbol and the identifier) and D106, which puts a class code
// and thirteen bytes of map identity before it and a link identifier after it. The map bytes
// have no place in the geodata model and are carried unchanged.
#pragma once

#include <cstdint>
#include <string>

#include "IOG_Waypoint.h"

namespace iog {

class D105Wpt_t : public Waypoint_t {
 public:
  explicit D105Wpt_t(const ioa::Protocol_t& transfer) : Waypoint_t(transfer) {}
  void AcceptGdbWaypoint(const gdb::WaypointId_t& key, const gdb::Waypoint_t& waypoint) override;
  void ProduceGdbWaypoint(std::string& deviceName, gdb::WaypointId_t& key,
                          gdb::Waypoint_t& waypoint) const override;
  void Read(bin::istream& in) override;
  void Write(bin::ostream& out) const override;

  Smbl102_t symbol;
  IdentVariableIoString_t identifier{64};
};

class D106Wpt_t : public D105Wpt_t {
 public:
  // The class code AcceptGdbWaypoint writes for a map waypoint; it has no geodata type.
  static constexpr uint8_t mcMapClass = 255;

  using D105Wpt_t::D105Wpt_t;
  void AcceptGdbWaypoint(const gdb::WaypointId_t& key, const gdb::Waypoint_t& waypoint) override;
  // A class code without a geodata type (the map class among them) is a broken precondition.
  void ProduceGdbWaypoint(std::string& deviceName, gdb::WaypointId_t& key,
                          gdb::Waypoint_t& waypoint) const override;
  // A class code or map byte outside the accepted values fails the stream.
  void Read(bin::istream& in) override;
  void Write(bin::ostream& out) const override;

  uint8_t classCode = 0;
  uint32_t mapWord = 0xFFFFFFFF;
  uint16_t mapPart = 0;
  uint8_t mapByte = 0xFF;
  uint32_t thirdMapWord = 0xFFFFFFFF;
  uint16_t lastMapPart = 0;
  std::wstring linkIdentifier;
};

}  // namespace iog
