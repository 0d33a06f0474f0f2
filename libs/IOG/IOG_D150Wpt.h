// Waypoint records of aviation units: D150, and the D151 family (D151, D152, D154, D155)
// that extends the D100 line with a proximity distance, a place (name, city, state, country
// code), an altitude in whole metres and a class code. Each applies a field rule for its
// class: only airports keep an altitude, and waypoints of the user's own hold no place.
#pragma once

#include <cstdint>
#include <string>

#include "IOG_Waypoint.h"

namespace iog {

class D150Wpt_t : public Waypoint_t {
 public:
  explicit D150Wpt_t(const ioa::Protocol_t& transfer) : Waypoint_t(transfer) {}
  void AcceptGdbWaypoint(const gdb::WaypointId_t& key, const gdb::Waypoint_t& waypoint) override;
  void ProduceGdbWaypoint(std::string& deviceName, gdb::WaypointId_t& key,
                          gdb::Waypoint_t& waypoint) const override;
  // A class code outside the table fails the stream; a good read applies the field rule.
  void Read(bin::istream& in) override;
  void Write(bin::ostream& out) const override;
  // The field rule: types other than airports hold altitude 0, and type 0 holds no place.
  void Type(WaypointType_t type);

  IdentFixedIoString_t identifier{6};
  FixedIoString_t country{2};
  Type150_t classCode;
  int16_t altitude = 0;
  FixedIoString_t city{24};
  FixedIoString_t state{2};
  FixedIoString_t name{30};
  FixedIoString_t comment{40};
};

class D151Base_t : public D101Base_t {
 public:
  void AcceptGdbWaypoint(const gdb::WaypointId_t& key, const gdb::Waypoint_t& waypoint) override;
  void ProduceGdbWaypoint(std::string& deviceName, gdb::WaypointId_t& key,
                          gdb::Waypoint_t& waypoint) const override;
  // A class code above the record's highest fails the stream; a good read applies the
  // field rule.
  void Read(bin::istream& in) override;
  void Write(bin::ostream& out) const override;
  // The field rule: types other than airports hold altitude 0, user types hold no place.
  void Type(WaypointType_t type);

  FixedIoString_t name{30};
  FixedIoString_t city{24};
  FixedIoString_t state{2};
  int16_t altitude = 0;
  FixedIoString_t country{2};
  uint8_t spareByte = 0;
  uint32_t classCode;

 protected:
  D151Base_t(const ioa::Protocol_t& transfer, uint32_t classCode, uint32_t highestClass, bool keepSpaces = false)
      : D101Base_t(transfer, keepSpaces), classCode(classCode), mHighestClass(highestClass) {}
  // The geodata type of the held class code, and the class code of a geodata type.
  virtual WaypointType_t TypeOfClass() const = 0;
  virtual uint32_t ClassOfType(const gdb::WaypointType_t& type) const = 0;
  // The fields after the class code.
  virtual void AcceptTail(const gdb::Waypoint_t&) {}
  virtual void ProduceTail(gdb::Waypoint_t&) const {}
  virtual void ReadTail(bin::istream&) {}
  virtual void WriteTail(bin::ostream&) const {}

 private:
  uint32_t mHighestClass;
};

class D151Wpt_t : public D151Base_t {
 public:
  explicit D151Wpt_t(const ioa::Protocol_t& transfer) : D151Base_t(transfer, 2, 3) {}

 protected:
  WaypointType_t TypeOfClass() const override;
  uint32_t ClassOfType(const gdb::WaypointType_t& type) const override;
};

class D152Wpt_t : public D151Base_t {
 public:
  explicit D152Wpt_t(const ioa::Protocol_t& transfer) : D151Base_t(transfer, 4, 5) {}

 protected:
  WaypointType_t TypeOfClass() const override;
  uint32_t ClassOfType(const gdb::WaypointType_t& type) const override;
};

// The D151 fields and a two-byte symbol; runway thresholds, airport intersections and NDBs
// go as user waypoints, and the unit may hold several of those under one identifier.
class D154Wpt_t : public D151Base_t {
 public:
  explicit D154Wpt_t(const ioa::Protocol_t& transfer) : D151Base_t(transfer, 4, 9) {}
  bool IsUniquenessGuaranteed() const override { return classCode < 5 || classCode > 8; }

  Smbl102_t symbol;

 protected:
  WaypointType_t TypeOfClass() const override;
  uint32_t ClassOfType(const gdb::WaypointType_t& type) const override;
  void AcceptTail(const gdb::Waypoint_t& waypoint) override;
  void ProduceTail(gdb::Waypoint_t& waypoint) const override;
  void ReadTail(bin::istream& in) override;
  void WriteTail(bin::ostream& out) const override;
};

// D154's fields with D152's class codes and a display code; keeps the identifier's spaces.
class D155Wpt_t : public D151Base_t {
 public:
  explicit D155Wpt_t(const ioa::Protocol_t& transfer) : D151Base_t(transfer, 4, 5, true) {}

  Smbl102_t symbol;
  Dspl104_t display;

 protected:
  WaypointType_t TypeOfClass() const override;
  uint32_t ClassOfType(const gdb::WaypointType_t& type) const override;
  void AcceptTail(const gdb::Waypoint_t& waypoint) override;
  void ProduceTail(gdb::Waypoint_t& waypoint) const override;
  void ReadTail(bin::istream& in) override;
  void WriteTail(bin::ostream& out) const override;
};

}  // namespace iog
