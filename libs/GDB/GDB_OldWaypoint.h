// The waypoint key and waypoint of the older record files (data versions 100 to 143), as
// their reader hands them over: the map feature ids sit in the key, the altitude in the
// position, one time stands for creation and change, and the address and city have a
// second text each. WaypointId_t and Waypoint_t are built from them by their conversion
// constructors. The route nodes of old routes were stored as waypoints of their own (their
// key's extended feature id marks them); their travel time, turn text and manoeuvre sit in
// the old waypoint, their road class is the key's feature class. RouteNode_t is built
// from such a pair.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

namespace gdb {

struct WaypointId100to143_t {
  WaypointId100to143_t() = default;
  // A key of that name: type 0, no map feature, no country.
  explicit WaypointId100to143_t(Name_t const& aName) : name(aName) {}

  bool IsRouteNode() const { return extFeatureId.IsRouteNode(); }

  Name_t name;  // the text with its upper-case key
  WaypointType_t type;
  uint32_t mapId = 0;
  uint32_t linkId = MapIds_t::gcNoId;
  uint32_t featureId = MapIds_t::gcNoId;
  ExtFeatureId_t extFeatureId;
  uint16_t featureClass = 0;  // the map feature's class; a route node's road class
  std::wstring country;
};

struct Waypoint100to143_t {
  geo::PositionWithAlt_t position;
  std::wstring description;
  glo::Optional_t<double> proximity;
  DisplayMode_t displayMode = gcSymbolAndName;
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
