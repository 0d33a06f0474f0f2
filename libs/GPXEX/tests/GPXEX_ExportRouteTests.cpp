// Writing routes as GPX 1.1: the "Subclass" bytes of map feature references, route points
// with their trip, transportation-mode and route-point extensions, the automatically
// routed points of their legs, and the route's own extensions.
#include <gtest/gtest.h>

#include <memory>

#include "GDB_Path.h"
#include "GDB_Route.h"
#include "GDB_RouteNode.h"
#include "GDB_RoutePreferences.h"
#include "GDB_RouteTrail.h"
#include "GDB_RouteWaypoint.h"
#include "GDB_Waypoint.h"
#include "GEO_Polyline.h"
#include "GPXEX_ExportSupport.h"
#include "impl/GPXEX_RouteWaypoint.h"
#include "impl/GPXEX_WordTables.h"

namespace gpxex_exportroutetests {

using gpxexport::At;
using gpxexport::ChildNames;
using gpxexport::ChildText;
using gpxexport::Extension;
using gpxexport::ExtensionNames;

gdb::ExtFeatureId_t Ext(std::array<uint8_t, 8> bytes) { return gdb::ExtFeatureId_t(bytes); }

// Reads the optional without testing it, so the caller must pass a Subclass that is present. The
// 18 bytes come out as 36 upper-case hexadecimal digits, in stored order.
std::string Hex(const xsd::cxx::tree::optional<gpxx3::Subclass_t>& subclass) {
  return base::string::ToUtf8(subclass->encode());
}

gdb::WaypointId_t Key(const std::wstring& name) { return gdb::WaypointId_t(gdb::Name_t(name)); }

// The parameters follow the order in which the values appear in the written Subclass: link type,
// map id, link id, feature. The constructor takes them in another order, so the call below
// rearranges them.
gdb::RouteNode_t Node(const geo::Position_t& position, uint16_t linkType, uint32_t mapId, uint32_t linkId,
                      const gdb::ExtFeatureId_t& feature) {
  return gdb::RouteNode_t(position, {}, gdb::RouteNode_t::gcDefaultType, mapId, linkId, 0, feature, linkType,
                          glo::TimeSpan_t(), std::wstring(), gdb::Maneuver_t());
}

// The expected bytes are a two-byte word, two four-byte numbers and the eight extended bytes. Only
// the numbers are reversed: 0x2923 is written 23 29 and 0x01020304 is written 04 03 02 01, while
// the extended bytes keep their order.
TEST(GpxExportSubclass, PacksLittleEndianAndClearsTheSecondExtendedByteOnlyFor1CAnd5C) {
  struct Case_t {
    unsigned short word;
    unsigned int first, second;
    std::array<uint8_t, 8> ext;
    const char* hex;
  } const cases[] = {
      {0x2923, 0x01020304, 0x0A0B0C0D, {0x21, 0x1C, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}, "2329040302010D0C0B0A2100334455667788"},
      {0x2923, 0x01020304, 0x0A0B0C0D, {0x21, 0x5C, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}, "2329040302010D0C0B0A2100334455667788"},
      {0x2923, 0x01020304, 0x0A0B0C0D, {0x21, 0x9C, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}, "2329040302010D0C0B0A219C334455667788"},
      {0x2923, 0x01020304, 0x0A0B0C0D, {0x21, 0x1D, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}, "2329040302010D0C0B0A211D334455667788"},
      {0, 0, 0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "000000000000FFFFFFFFFFFFFFFFFFFFFFFF"},
  };
  for (const Case_t& c : cases) {
    EXPECT_EQ(Hex(gpxex::GpxxSubclass(c.word, c.first, c.second, Ext(c.ext))), c.hex) << c.hex;
  }
}

// Automotive, RV and OffRoading give their table words, the last one "OffRoad". Direct and Unknown
// give an empty optional for different reasons: Direct is excluded although it has a pair, Unknown
// has no pair.
TEST(GpxExportWords, ProfileNamesLeaveOutDirectAndUnknownTypes) {
  EXPECT_EQ(gpxex::GpxProfileName(pro::RV).Value(), L"RV");
  EXPECT_EQ(gpxex::GpxProfileName(pro::OffRoading).Value(), L"OffRoad");
  EXPECT_EQ(gpxex::GpxProfileName(pro::Automotive).Value(), L"Automotive");
  EXPECT_FALSE(gpxex::GpxProfileName(pro::Direct).IsKnown());
  EXPECT_FALSE(gpxex::GpxProfileName(pro::Unknown).IsKnown());
  // The readers find the words again without regard to case.
  EXPECT_EQ(gpxex::CalcTypeConversionTable().FindBySecond(L"curvyroads")->first, gdb::RoutePreferencesIntf_t::CurvyRoads);
  // Reading must still accept "Direct", which is why the table keeps the pair that GpxProfileName
  // leaves out.
  EXPECT_EQ(gpxex::ProfileConversionTable().FindBySecond(L"direct")->first, pro::Direct);
}

// StoreRoute() puts two waypoints and a route into mDatabase, Rtept() writes one of the route's
// points, and Via() picks the trip element out of it. A test that stores a second route clears the
// database first, since the names A, B and R are used again.
class GpxExportRoute : public gpxexport::ExportTest {
 protected:
  // Stores a waypoint at the position and returns its key.
  gdb::WaypointId_t AddWaypoint(const std::wstring& name, const geo::Position_t& position) {
    gdb::Waypoint_t waypoint(position);
    waypoint.Symbol(gdb::gcWaypointSymbol);
    mDatabase.wpt_insert(Key(name), waypoint);
    return Key(name);
  }

  // A two-point route A -> B stored under "R"; `edit` may change it first.
  template <class Edit>
  const gdb::Route_t& StoreRoute(Edit edit) {
    AddWaypoint(L"A", At(47.0, 8.0));
    AddWaypoint(L"B", At(47.1, 8.1));
    gdb::Route_t route;
    // The path passed with a point is the leg that leads to it: empty for A, which starts the
    // route, and A to B for the second point.
    route.push_back(gdb::RouteWaypoint_t(Key(L"A"), gdb::Path_t()), gdb::Path_t(), false);
    route.push_back(gdb::RouteWaypoint_t(Key(L"B"), gdb::Path_t()), gdb::Path_t(At(47.0, 8.0), At(47.1, 8.1)), false);
    // The edit runs before the insertion, so the stored route already holds the changes.
    edit(route);
    // The reference points into mDatabase and must not be used after the database is cleared.
    return mDatabase.rte_insert_noAutoname(mRouteKey, route)->second;
  }

  // The index counts via points only; nodes between them are not counted, so 1 is B even when
  // nodes lie before it. The route may be a changed copy, as long as a route is stored under
  // mRouteKey.
  gpx11::wptType Rtept(const gdb::Route_t& route, std::size_t index) {
    const gpxex::Document11_t document(gpxex::eWriteBothExtensions);
    return document.GpxRouteWaypoint(mRouteKey, route, route.Via(index), mDatabase);
  }

  // The via point must have a trip element named "ViaPoint"; a shaping point has "ShapingPoint"
  // instead and cannot be read with this.
  const xercesc::DOMElement& Via(const gpx11::wptType& rtept) {
    const xercesc::DOMElement* via = Extension(rtept, gpxex::gcTrpx1Namespace, u"ViaPoint");
    EXPECT_NE(via, nullptr);
    return *via;
  }
  // The element belongs to the route point: a temporary one would leave it dangling.
  const xercesc::DOMElement& Via(const gpx11::wptType&& rtept) = delete;

  gdb::RouteId_t mRouteKey{gdb::Name_t(L"R"), false};
};

// Point A must list what lies between it and B: two nodes plus the three inner positions of the
// last leg, five in all.
TEST_F(GpxExportRoute, NodesAddTheirLegsInnerPointsAndTheLastPointHasOnlyItsSubclass) {
  const gdb::ExtFeatureId_t feature = Ext({0x1F, 1, 2, 3, 4, 5, 6, 7});
  const gdb::Route_t& route = StoreRoute([&](gdb::Route_t& r) {
    // Drops the plain A to B route made by StoreRoute(); the two waypoints remain in the database
    // for the keys below.
    r.clear();
    r.push_back(gdb::RouteWaypoint_t(Key(L"A"), gdb::Path_t()), gdb::Path_t(), false);
    // Link type, map id and link id all differ, so swapped fields would show in the hexadecimal
    // text: 0x0102, 0x0A and 0x0B become 0201, 0A000000 and 0B000000.
    r.push_back(Node(At(47.01, 8.01), 0x0102, 0x0A, 0x0B, feature), gdb::Path_t(At(47.0, 8.0), At(47.01, 8.01)));
    r.push_back(Node(At(47.02, 8.02), 0x0304, 0x0C, 0x0D, feature), gdb::Path_t(At(47.01, 8.01), At(47.02, 8.02)));
    // The second node's leg: five positions, three of them inside.
    const geo::Polyline_t five{At(47.02, 8.02), At(47.03, 8.03), At(47.04, 8.04), At(47.05, 8.05), At(47.1, 8.1)};
    // The first and last of the five positions are the second node and B themselves, so only 8.03,
    // 8.04 and 8.05 remain to be written as inner points.
    r.push_back(gdb::RouteWaypoint_t(Key(L"B"), gdb::Path_t()),
                gdb::Path_t(gdb::Path_t::RoadLink, 1, feature, 2, 3, gdb::Path_t::Forward, five), false);
  });
  const gpx11::wptType first = Rtept(route, 0);
  EXPECT_EQ(ExtensionNames(first), (std::vector<std::string>{"ViaPoint", "RoutePointExtension"}));
  const gpxx3::RoutePointExtension_t extension(*Extension(first, gpxex::gcGpxx3Namespace, u"RoutePointExtension"));
  // An assertion that stops the test, because the lines below index up to element 4.
  ASSERT_EQ(extension.rpt().size(), 5u);
  EXPECT_EQ(Hex(extension.rpt()[0].Subclass()), "02010A0000000B0000001F01020304050607");
  EXPECT_NEAR(extension.rpt()[0].lat(), 47.01, 1e-6);
  EXPECT_EQ(Hex(extension.rpt()[1].Subclass()), "04030C0000000D0000001F01020304050607");
  // Inner positions of a leg have no Subclass, which tells them from nodes. The longitude follows
  // the index: i = 4 gives 8.03 + 0.02 = 8.05.
  for (std::size_t i = 2; i < 5; ++i) {
    EXPECT_FALSE(extension.rpt()[i].Subclass()) << i;
    EXPECT_NEAR(extension.rpt()[i].lon(), 8.03 + 0.01 * (i - 2), 1e-6) << i;
  }
  const gpx11::wptType last = Rtept(route, 1);
  // No leg starts at the last point, so its list is empty, but the extension is still written for
  // the point's own Subclass.
  const gpxx3::RoutePointExtension_t lastExtension(*Extension(last, gpxex::gcGpxx3Namespace, u"RoutePointExtension"));
  EXPECT_TRUE(lastExtension.Subclass());
  EXPECT_TRUE(lastExtension.rpt().empty());
}

// Three blocks go through the sources of the modes: a route that does not route automatically, a
// route with its own preferences, and profiles. Each block stores its own route and clears the
// database at its end.
TEST_F(GpxExportRoute, ViaModesFollowTheChosenPreferences) {
  // Without automatic routing: "Direct" alone, even with a named road.
  {
    const gdb::Route_t& route = StoreRoute([](gdb::Route_t& r) {
      gdb::RoutePreferences_t preferences;
      preferences.UseAutoroute(false);
      r.Preferences(preferences);
      r.Extensions().AddOrReplaceExtension(std::make_shared<gdb::RouteTrail_t>(L"Pass road", 7u, 8u), 0);
    });
    // The route point outlives the element: the element lives in its extensions' document.
    const gpx11::wptType rtept = Rtept(route, 0);
    const xercesc::DOMElement& via = Via(rtept);
    EXPECT_EQ(ChildNames(via), (std::vector<std::string>{"CalculationMode"}));
    EXPECT_EQ(ChildText(via, u"CalculationMode"), "Direct");
    // This ends the life of the route reference, so it comes after the last use. It also frees the
    // names for the next block.
    mDatabase.clear();
  }
  // Automatic routing with the route's own preferences and a named road whose id has all
  // bits set.
  {
    // Calculation and elevation type are both set to something other than the first table entry,
    // so a mode that fell back to number 0 would be noticed.
    const gdb::Route_t& route = StoreRoute([](gdb::Route_t& r) {
      gdb::RoutePreferences_t preferences;
      preferences.UseAutoroute(true);
      preferences.CalcType(gdb::RoutePreferencesIntf_t::ShorterDistance);
      preferences.ElevationType(gdb::RoutePreferencesIntf_t::MinimizeAscent);
      r.Preferences(preferences);
      r.Extensions().AddOrReplaceExtension(std::make_shared<gdb::RouteTrail_t>(L"Pass road", 4294967295u, 12u), 0);
      r.Via(0)->via.DepartureTime(glo::Time_t(2020, 5, 1, 8, 0, 0));
      r.Via(0)->via.StopDuration(glo::TimeSpan_t(90.0));
    });
    // The route point outlives the element: the element lives in its extensions' document.
    const gpx11::wptType rtept = Rtept(route, 0);
    const xercesc::DOMElement& via = Via(rtept);
    // Times come before the modes and the named road last, whatever the order of the setters.
    EXPECT_EQ(ChildNames(via), (std::vector<std::string>{"DepartureTime", "StopDuration", "CalculationMode",
                                                         "ElevationMode", "NamedRoad"}));
    EXPECT_EQ(ChildText(via, u"DepartureTime"), "2020-05-01T08:00:00Z");
    EXPECT_EQ(ChildText(via, u"CalculationMode"), "ShorterDistance");
    EXPECT_EQ(ChildText(via, u"ElevationMode"), "MinimizeAscent");
    const trpx1::ViaPointExtension_t typed(via);
    // The id is unsigned in the route but signed in the binding: 4294967295 has all 32 bits set
    // and reads back as -1, while 12 is unchanged.
    EXPECT_EQ(typed.NamedRoad()->Id(), -1);
    EXPECT_EQ(typed.NamedRoad()->ProductId(), 12);
    EXPECT_EQ(typed.NamedRoad()->Name(), L"Pass road");
    mDatabase.clear();
  }
  // A route point whose own profile exists takes that profile's modes over the route's,
  // and its transportation mode; a route without preferences takes its profile's.
  {
    // Both profiles route automatically but with different calculation types, so the written word
    // reveals which one was consulted: CurvyRoads for RV, FasterTime for Walking.
    gdb::RoutePreferencesIntf_t& hiking = mProfiles.Profile(pro::RV).Preferences();
    hiking.UseAutoroute(true);
    hiking.CalcType(gdb::RoutePreferencesIntf_t::CurvyRoads);
    gdb::RoutePreferencesIntf_t& walking = mProfiles.Profile(pro::Walking).Preferences();
    walking.UseAutoroute(true);
    walking.CalcType(gdb::RoutePreferencesIntf_t::FasterTime);
    // The route gets a profile but no preferences. Only its first point has a profile of its own.
    const gdb::Route_t& route = StoreRoute([](gdb::Route_t& r) {
      r.ProfileId(pro::Walking);
      r.Via(0)->via.ProfileId(static_cast<int>(pro::RV));
    });
    const gpx11::wptType first = Rtept(route, 0);
    EXPECT_EQ(ChildText(Via(first), u"CalculationMode"), "CurvyRoads");
    EXPECT_EQ(ExtensionNames(first),
              (std::vector<std::string>{"ViaPoint", "ViaPointTransportationMode", "RoutePointExtension"}));
    EXPECT_EQ(ChildText(*Extension(first, gpxex::gcVptmx1Namespace, u"ViaPointTransportationMode"),
                        u"TransportationMode"),
              "RV");
    // The second point has no profile, so the route's Walking profile decides its mode.
    const gpx11::wptType second = Rtept(route, 1);
    EXPECT_EQ(ChildText(Via(second), u"CalculationMode"), "FasterTime");
    mDatabase.clear();
  }
}

// A shaping point gets an empty "ShapingPoint" element even when an arrival time is set, yet its
// transportation mode is still written. The second half covers two profiles that have no word, for
// which the transportation element is left out altogether.
TEST_F(GpxExportRoute, ShapingPointsAndProfilesWithoutWords) {
  const gdb::Route_t& route = StoreRoute([](gdb::Route_t& r) {
    r.Via(0)->via.Type(gdb::RouteWaypoint_t::Shaping);
    r.Via(0)->via.ArrivalTime(glo::Time_t(2020, 5, 1, 8, 0, 0));
    r.Via(0)->via.ProfileId(static_cast<int>(pro::Hiking));
    r.Via(1)->via.ProfileId(static_cast<int>(pro::Direct));
  });
  const gpx11::wptType shaping = Rtept(route, 0);
  EXPECT_EQ(ExtensionNames(shaping),
            (std::vector<std::string>{"ShapingPoint", "ViaPointTransportationMode", "RoutePointExtension"}));
  EXPECT_TRUE(ChildNames(*Extension(shaping, gpxex::gcTrpx1Namespace, u"ShapingPoint")).empty());
  // Profile 6 (straight lines) has no transportation word.
  EXPECT_EQ(ExtensionNames(Rtept(route, 1)), (std::vector<std::string>{"ViaPoint", "RoutePointExtension"}));
  // A profile of vehicle type 0 has none either.
  const int custom = mProfiles.CreateProfile(L"Mine", L"", pro::Unknown);
  // Works on a copy, so the stored route stays as it was. The custom profile does exist; it is its
  // vehicle type that finds no pair in the table.
  gdb::Route_t changed = route;
  changed.Via(1)->via.ProfileId(custom);
  EXPECT_EQ(ExtensionNames(Rtept(changed, 1)), (std::vector<std::string>{"ViaPoint", "RoutePointExtension"}));
}

// A via point takes the destination ids if they are valid and otherwise the shaping ids; a shaping
// point takes the shaping ids. If the ids chosen are not valid, the bytes are six zeros followed
// by twelve FF.
TEST_F(GpxExportRoute, MapIdsAreChosenByPointKindAndValidity) {
  // The leading word joins the first two numbers, the second one shifted left by 11 bits: 5 gives
  // 0x2800, and with 0x123 that makes 0x2923, written 23 29. The byte 1C is cleared as in the
  // packing test.
  const gdb::MapIds_t shaping(0x123, 5, 0x01020304, 0x0A0B0C0D, 1, Ext({0x21, 0x1C, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
  // Here 33 shifted by 11 is 0x10800, of which 16 bits keep 0x0800; with 1 that is 0x0801, written
  // 01 08. As the fourth argument is gcNoId, 0x777 is written in its place as 77 07 00 00.
  const gdb::MapIds_t destination(1, 33, 0x01020304, gdb::MapIds_t::gcNoId, 0x777, Ext({0x0D, 1, 2, 3, 4, 5, 6, 7}));
  const gdb::MapIds_t invalid;
  struct Case_t {
    gdb::RouteWaypoint_t::Type_t type;
    const gdb::MapIds_t& shaping;
    const gdb::MapIds_t& destination;
    const char* hex;
  } const cases[] = {
      {gdb::RouteWaypoint_t::Shaping, shaping, destination, "2329040302010D0C0B0A2100334455667788"},
      // The link id unset: the feature id takes its place; subclass 33 loses its high bit.
      {gdb::RouteWaypoint_t::Via, shaping, destination, "010804030201770700000D01020304050607"},
      {gdb::RouteWaypoint_t::Via, shaping, invalid, "2329040302010D0C0B0A2100334455667788"},
      {gdb::RouteWaypoint_t::Shaping, invalid, invalid, "000000000000FFFFFFFFFFFFFFFFFFFFFFFF"},
  };
  const gdb::Route_t& route = StoreRoute([](gdb::Route_t&) {});
  for (const Case_t& c : cases) {
    // Both sets of ids are overwritten in each round, so nothing carries over from the row before.
    gdb::Waypoint_t waypoint = mDatabase.wpt_find(Key(L"A"))->second;
    waypoint.ShapingMapIds(c.shaping);
    waypoint.DestinationMapIds(c.destination);
    mDatabase.wpt_update(Key(L"A"), waypoint, false);
    // The kind of point comes from the route and the map ids from the stored waypoint, so each row
    // has to change both.
    gdb::Route_t changed = route;
    changed.Via(0)->via.Type(c.type);
    const gpx11::wptType rtept = Rtept(changed, 0);
    const gpxx3::RoutePointExtension_t extension(*Extension(rtept, gpxex::gcGpxx3Namespace, u"RoutePointExtension"));
    EXPECT_EQ(Hex(extension.Subclass()), c.hex) << c.hex;
  }
}

// The broken preconditions end the process.
using GpxExportRouteDeathTest = GpxExportRoute;

// A route may name a waypoint that the database does not hold. The point is then written from the
// route alone: name from the key, the usual symbol, position from the start of its leg, and no
// elevation, comment or link.
TEST_F(GpxExportRouteDeathTest, MissingWaypointsAreWrittenAtTheLegStartAndUnstoredRoutesFail) {
  const gdb::Route_t& stored = StoreRoute([](gdb::Route_t&) {});
  gdb::Route_t route = stored;
  route.Via(0)->via.WaypointId(Key(L"Gone"));
  // The leg starts away from A, at 46.5 and 7.25, so the position checked below cannot have come
  // from the stored waypoint.
  route.Via(0)->via.Path(gdb::Path_t(At(46.5, 7.25), At(47.1, 8.1)));
  route.Via(1)->via.WaypointId(Key(L"b"));  // the stored "B", named in other letter case
  const gpx11::wptType missing = Rtept(route, 0);
  EXPECT_EQ(*missing.name(), L"Gone");
  EXPECT_EQ(*missing.sym(), L"Waypoint");
  EXPECT_NEAR(missing.lat(), 46.5, 1e-6);
  EXPECT_NEAR(missing.lon(), 7.25, 1e-6);
  EXPECT_FALSE(missing.ele());
  EXPECT_FALSE(missing.cmt());
  EXPECT_TRUE(missing.link().empty());
  const gpxx3::RoutePointExtension_t extension(*Extension(missing, gpxex::gcGpxx3Namespace, u"RoutePointExtension"));
  EXPECT_EQ(Hex(extension.Subclass()), "000000000000FFFFFFFFFFFFFFFFFFFFFFFF");
  // The lookup ignores letter case, and the written name is the stored "B" and not the route's
  // "b".
  EXPECT_EQ(*Rtept(route, 1).name(), L"B");

  // An empty leg puts the missing waypoint at latitude 0, longitude 0.
  route.Via(0)->via.Path(gdb::Path_t());
  EXPECT_EQ(Rtept(route, 0).lat(), 0.0);

  // The route and its iterator below are in order; the broken part is the id, under which no route
  // is stored.
  const gpxex::Document11_t document(gpxex::eWriteBothExtensions);
  // A broken precondition ends the process.
  EXPECT_DEATH(document.GpxRouteWaypoint(gdb::RouteId_t(gdb::Name_t(L"Elsewhere")), stored, stored.via_begin(), mDatabase),
               "");
}

// The calculation table ends at number 2, so 3 has no word. Automatic routing must be on, because
// otherwise "Direct" is written whatever the calculation type.
TEST_F(GpxExportRouteDeathTest, CalculationTypesWithoutAWordFail) {
  const gdb::Route_t& route = StoreRoute([](gdb::Route_t& r) {
    gdb::RoutePreferences_t preferences;
    preferences.UseAutoroute(true);
    preferences.CalcType(gdb::RoutePreferencesIntf_t::CalcType_t(3));
    r.Preferences(preferences);
  });
  EXPECT_DEATH(Rtept(route, 0), "");
}

// Writes a whole document instead of a single point, to check the fields of the route itself and
// its two extensions.
TEST_F(GpxExportRoute, RouteElementsAndExtensions) {
  StoreRoute([](gdb::Route_t& r) {
    r.Color(gdb::Color_t(0));
    r.Description(L"Over the pass");
    r.Links(gdb::Links_t({L"http://example.com/r", L""}));
    r.ProfileId(pro::MountainBiking);
  });
  gdb::Waypoint_t a = mDatabase.wpt_find(Key(L"A"))->second;
  // One description serves two elements: the route point must show it both as comment and as
  // description.
  a.Description(L"x");
  mDatabase.wpt_update(Key(L"A"), a, false);
  // Has to follow the update above, since the document is filled from the database as it is at
  // this moment.
  Fill();
  ASSERT_EQ(Tree().rte().size(), 1u);
  const gpx11::rteType& rte = Tree().rte()[0];
  EXPECT_EQ(*rte.name(), L"R");
  EXPECT_EQ(*rte.desc(), L"Over the pass");
  ASSERT_EQ(rte.link().size(), 1u);
  EXPECT_EQ(std::wstring(rte.link()[0].href()), L"http://example.com/r");
  ASSERT_EQ(rte.rtept().size(), 2u);
  EXPECT_EQ(*rte.rtept()[0].cmt(), L"x");
  EXPECT_EQ(*rte.rtept()[0].desc(), L"x");
  EXPECT_EQ(ExtensionNames(rte), (std::vector<std::string>{"RouteExtension", "Trip"}));
  const xercesc::DOMElement& extension = *Extension(rte, gpxex::gcGpxx3Namespace, u"RouteExtension");
  EXPECT_EQ(ChildText(extension, u"IsAutoNamed"), "false");
  // Colour number 0 is a real colour and not "none": it is written by its word.
  EXPECT_EQ(ChildText(extension, u"DisplayColor"), "Magenta");
  // The route's own profile gives the transportation word of the trip, here from the same table as
  // for via points.
  EXPECT_EQ(ChildText(*Extension(rte, gpxex::gcTrpx1Namespace, u"Trip"), u"TransportationMode"), "MountainBiking");
}

}  // namespace gpxex_exportroutetests
