// The key of a waypoint in the geodata database: its name and its waypoint type, with a
// flag that the caller gives at construction (not stored). Keys are ordered and found by
// their names alone (case and surrounding white space ignored); the type takes no part.
//
// Stream form (data version 144 on): the name as Name_t writes it, then the type.
#pragma once

#include <string>

#include "GDB_Key.h"
#include "GDB_Name.h"
#include "GDB_WaypointType.h"

namespace gdb {

class WaypointId_t : public Key_t {
 public:
  WaypointId_t() = default;
  explicit WaypointId_t(Name_t const& name, WaypointType_t const& type = WaypointType_t(), bool flag = false)
      : mName(name), mType(type), mFlag(flag) {}

  Name_t Name() const override { return mName; }
  // "Waypoint: " and the name's text.
  std::wstring String() const override;

  WaypointType_t const& Type() const { return mType; }
  void Type(WaypointType_t const& type) { mType = type; }
  bool Flag() const { return mFlag; }

  bool LessThan(WaypointId_t const& other) const { return mName.LessThan(other.mName); }
  bool operator<(WaypointId_t const& other) const { return LessThan(other); }

  // Below data version 144 reading throws doc::InvalidVersionException_t and writing is a
  // failed assertion. Read assigns name, type and a false flag only when both were read.
  void Read(doc::Input_t& in);
  void Write(doc::Output_t& out) const;

 private:
  gdb::Name_t mName;
  WaypointType_t mType;
  bool mFlag = false;
};

}  // namespace gdb
