// The waypoint key and waypoint of the older record files (data versions 100 to 143), as
// their reader hands them over: the map feature ids sit in the key, the altitude in the
// position, one time stands for creation and change, and the address and city have a
// second text each. WaypointId_t and Waypoint_t are built from them by their conversion
// constructors. The route nodes of old routes were stored as waypoints of their own (their
// key's extended feature id marks them); their travel time, turn text and manoeuvre sit in
// the old waypoint, their road class is the key's feature class. RouteNode_t is built
// from such a pair.
//
// Stream forms (data versions 100 to 143; 144 and later are a broken precondition):
//   key: name text, u32 type, country text, u32 map id, u32 feature id, the 8-byte
//   extended feature id, the feature class (u8 at 100, u16 from 101), from 103 on the
//   u32 link id. At 102 a route node's link id sits in the feature-id slot.
//   waypoint: position with optional altitude, comment, proximity (optional double),
//   display mode, colour, symbol, city, state, second address, u8 feature subclass, depth
//   (optional double), street address, second city; from 102 the u32 travel time and
//   the turn directions; the links; from 106 u16 categories, temperature (optional
//   double), time (optional); from 109 the contact entries (u32 count), country and
//   postal code; from 110 the manoeuvre (optional byte); from 111 the geocache record
//   (optional); from 112 the thumbnail; from 119 the samples (optional i32) and the
//   expiration time (optional).
// Texts are in the legacy encoding below 109 and UTF-8 from 109 on; an absent optional
// is followed by a placeholder at header version 101 or lower. Readers read into a fresh
// value and take it only when the stream is still good at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GDB_Color.h"
#include "GDB_ContactInfo.h"
#include "GDB_DisplayMode.h"
#include "GDB_Links.h"
#include "GDB_Maneuver.h"
#include "GDB_MapIds.h"
#include "GDB_Name.h"
#include "GDB_OldGeocacheData.h"
#include "GDB_Symbol.h"
#include "GDB_Thumbnail.h"
#include "GDB_WaypointType.h"
#include "GEO_PositionWithAlt.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace doc {
class Input_t;
class Output_t;
}  // namespace doc

namespace gdb {

class RouteNode_t;
class Waypoint_t;
class WaypointId_t;

struct WaypointId100to143_t {
  WaypointId100to143_t() = default;
  // A key of that name: type 0, no map feature, no country.
  explicit WaypointId100to143_t(Name_t const& aName) : name(aName) {}
  // The key of a current waypoint: the key's name and type, the waypoint's country and
  // its map-feature reference.
  WaypointId100to143_t(WaypointId_t const& key, Waypoint_t const& waypoint);
  // The key of a route node: no name (the waypoint table gives it one), the node's type,
  // map id, extended feature id, road class and link id, no feature id.
  explicit WaypointId100to143_t(RouteNode_t const& node);

  bool IsRouteNode() const { return extFeatureId.IsRouteNode(); }

  // The full order of old keys: name (upper-cased), type, country (exact text), map id,
  // feature id, extended feature id (bytes), feature class, link id.
  bool OldStyleless_than(WaypointId100to143_t const& other) const;
  bool OldStyleEquals(WaypointId100to143_t const& other) const;

  // See the top of the file.
  void Read(doc::Input_t& in);
  void Write(doc::Output_t& out) const;

  Name_t name;  // the text with its upper-case key
  WaypointType_t type;
  uint32_t mapId = 0;
  uint32_t linkId = MapIds_t::gcNoId;
  uint32_t featureId = MapIds_t::gcNoId;
  ExtFeatureId_t extFeatureId;
  uint16_t featureClass = 0;  // the map feature's class; a route node's road class
  std::wstring country;
};

// Orders maps of old keys by OldStyleless_than.
struct OldStyleLessThan_t {
  bool operator()(WaypointId100to143_t const& a, WaypointId100to143_t const& b) const {
    return a.OldStyleless_than(b);
  }
};

struct Waypoint100to143_t {
  Waypoint100to143_t() = default;
  // From a current waypoint (colour 9, no route-node fields; the geocache details
  // converted when present).
  explicit Waypoint100to143_t(Waypoint_t const& waypoint);
  // The route-node waypoint of a node: its position and altitude, display mode 0,
  // symbol 18, its travel time, turn directions and manoeuvre.
  explicit Waypoint100to143_t(RouteNode_t const& node);

  // See the top of the file. Write throws base::except::OutOfRange_t for a time outside
  // the signed 32-bit range or 2^32 contact entries or more.
  void Read(doc::Input_t& in);
  void Write(doc::Output_t& out) const;

  geo::PositionWithAlt_t position;
  std::wstring description;
  glo::Optional_t<double> proximity;
  DisplayMode_t displayMode = gcSymbolAndName;
  Color_t color = gcDefaultColor;
  Symbol_t symbol = gcNewWaypointSymbol;
  glo::Optional_t<double> temperature;
  // The one time the older records keep.
  glo::Optional_t<glo::Time_t> time;
  std::wstring city;
  std::wstring state;
  std::wstring secondCity;
  glo::Optional_t<double> depth;
  std::wstring streetAddress;
  std::wstring secondAddress;
  uint8_t featureSubClass = 0;
  Links_t links;
  uint16_t categoryBits = 0;
  std::vector<ContactInfo_t> contactInfos;
  std::wstring country;
  std::wstring postalCode;
  Thumbnail_t thumbnail;
  glo::Optional_t<GeocacheData100to143_t> geocacheData;
  glo::Optional_t<int> samples;
  glo::Optional_t<glo::Time_t> expirationTime;
  // Route nodes only: the travel time in seconds, the turn instruction and the manoeuvre.
  double travelTime = 0;
  std::wstring turnDirections;
  glo::Optional_t<Maneuver_t> maneuver;
};

}  // namespace gdb

namespace doc {
// The optional geocache field of an old waypoint (a presence byte and the record; after
// an absent one, at header version 101 or lower, an empty record that is dropped).
Input_t& operator>>(Input_t& in, glo::Optional_t<gdb::GeocacheData100to143_t>& data);
}  // namespace doc
