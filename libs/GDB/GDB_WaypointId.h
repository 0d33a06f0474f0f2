// The key of a waypoint in the geodata database: its name and its waypoint type, with a
// flag that the caller gives at construction (not stored). Keys are ordered and found by
// their names alone (case and surrounding white space ignored); the type takes no part.
//
// Stream form (data version 144 on): the name as Name_t writes it, then the type.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "GDB_Key.h"
#include "GDB_Name.h"
#include "GDB_WaypointType.h"

namespace gdb {

struct Waypoint100to143_t;
struct WaypointId100to143_t;

class WaypointId_t : public Key_t {
 public:
  WaypointId_t() = default;
  explicit WaypointId_t(Name_t const& name, WaypointType_t const& type = WaypointType_t(), bool flag = false)
      : mName(name), mType(type), mFlag(flag) {}
  // The key of a waypoint of the older record files: its name and type, the geocache
  // type when the waypoint carries geocache data; the flag false.
  WaypointId_t(WaypointId100to143_t const& oldKey, Waypoint100to143_t const& oldWaypoint);

  Name_t Name() const override { return mName; }
  // The same name, without a copy.
  Name_t const& NameRef() const { return mName; }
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
  // Reads the same stored form from the front of `bytes` (a document of `dataVersion`) and
  // moves `bytes` past it; false, with the key and `bytes` unchanged, where Read would fail
  // the stream. Below data version 144 it throws as Read does.
  bool Decode(std::span<unsigned char const>& bytes, unsigned short dataVersion);
  // Appends the stored form that Write writes in a document of `dataVersion`. Below data
  // version 144 it is a failed assertion, as for Write.
  void Encode(std::vector<unsigned char>& to, unsigned short dataVersion) const;

 private:
  gdb::Name_t mName;
  WaypointType_t mType;
  bool mFlag = false;
};

}  // namespace gdb
