// Reading GPX routes into the geodata database: the profile a route gets from its via
// points, transportation modes and trip (with the in-memory profile manager), route points
// stored as waypoints or reusing stored ones, route nodes and map ids from the route-point
// extension, and the route's own texts and extensions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GDB_Database.h"
#include "GDB_Route.h"
#include "GDB_RouteTrail.h"
#include "GDB_Waypoint.h"
#include "GPXEX_ImportSamples.h"
#include "GPXEX_TestSupport.h"
#include "GdbFakeProfileManager.h"
#include "THR_Cancel.h"
#include "XML_Lib.h"
#include "impl/GPXEX_DocumentFactory.h"

namespace gpxex_importroutetests {

using gpxtest::Rtept;
using gpxtest::TransportationMode;
using gpxtest::ViaPoint;

// The tests compare imported positions with these for equality, so the degrees here must be the
// same numbers as those given to Pos.
geo::Position_t Deg(double lat, double lon) {
  geo::Position_t position;
  position.LatDegrees(lat);
  position.LonDegrees(lon);
  return position;
}

// Writes the attributes of a point from the same two numbers that Deg takes, latitude first.
std::string Pos(double lat, double lon) {
  return "lat=\"" + gpxtest::Number(lat) + "\" lon=\"" + gpxtest::Number(lon) + "\"";
}

// Belongs directly after the route's name and before its points: GPX 1.1 fixes the order of a
// route's children, with the extensions ahead of the rtept elements.
std::string Trip(const std::string& mode) {
  return "<extensions><trp:Trip><trp:TransportationMode>" + mode +
         "</trp:TransportationMode></trp:Trip></extensions>";
}

// Keeps one database for the whole test, so later lookups see everything its imports stored.
// GoogleTest builds a new fixture, and with it an empty database, for each test.
class GpxImportRoute : public ::testing::Test {
 protected:
  void SetUp() override {
    gpxtest::UseProgramResources();
    // Sets the profile that the routes without a usable one of their own must fall back to; the
    // tests expect 3 for them.
    mProfiles.CurrentProfile(3);
  }

  // Adds the given elements to the database. A read error is not caught here and fails the test.
  void Import(const std::string& body) {
    const std::string path = mFolder.File("in" + std::to_string(mCount++) + ".gpx");
    gpxtest::WriteFile(path, gpxtest::ImportDocument(body));
    const thr::CancelRequestedFunctor_t cancel;
    gpxex::ReadDatabaseFromDocument(base::string::FromUtf8(path), cancel, mDatabase);
  }

  // Looks a route up by name and returns null when there is none. The pointer leads to mRoute, so
  // the next call that finds a route replaces what an earlier pointer shows; finish with one route
  // before asking for another.
  const gdb::Route_t* Route(const std::wstring& name) {
    const gdb::rte_iterator found = mDatabase.rte_find(gdb::RouteId_t(gdb::Name_t(name)));
    if (found == mDatabase.rte_end()) return nullptr;
    mRoute = (*found).second;
    return &mRoute;
  }

  // Returns the route's points in order, one per segment; the last point has a segment too, so
  // three points give three. They are copies and stay valid when Route is called again.
  std::vector<gdb::RouteWaypoint_t> Vias(const gdb::Route_t& route) {
    std::vector<gdb::RouteWaypoint_t> vias;
    for (const gdb::Route_t::Segment_t& segment : route.Segments()) vias.push_back(segment.via);
    return vias;
  }

  xml::Lib_t mLib;
  gdbtest::FakeProfileManager_t mProfiles;
  // Has to stand after mProfiles, which it takes, so that the manager is built first and destroyed
  // last.
  gdbtest::FakeProfileManager_t::Installed_t mInstalled{mProfiles};
  gpxtest::Folder_t mFolder;
  int mCount = 0;
  gdb::Database_t mDatabase{gdb::Name_t(L"Test"), 20};
  gdb::Route_t mRoute;
};

TEST_F(GpxImportRoute, TheProfileComesFromDirectLegsTransportModesTripOrTheCurrentOne) {
  // A custom car profile that calculates the shorter distance; the built-in car profile
  // calculates the faster time.
  const int shortCar = mProfiles.CreateProfile(L"Short car", L"", pro::Automotive);
  mProfiles.Profile(shortCar).Preferences().CalcType(gdb::RoutePreferencesIntf_t::ShorterDistance);
  // The expectations for ByProfile and Kept rest on this: were the built-in profile set to the
  // shorter distance, it would match ByProfile itself.
  ASSERT_EQ(mProfiles.Profile(1).Preferences().CalcType(), gdb::RoutePreferencesIntf_t::FasterTime);

  const std::string direct = ViaPoint("direct") + TransportationMode("Walking");
  // ByProfile asks for a car and the shorter distance, which the custom profile calculates.
  // Override asks for curvy roads, which neither car profile does, so it gets the built-in one and
  // keeps the wish on the route. Kept matches the built-in profile as it is. The changing case of
  // the mode names must make no difference. In OneShaping the middle point is not direct, so the
  // route as a whole is not either.
  Import("<rte><name>Plain</name>" + Rtept("P1", Pos(47.01, 8.01)) + Rtept("P2", Pos(47.02, 8.02)) +
         Rtept("P3", Pos(47.03, 8.03)) + "</rte>\n" +
         "<rte><name>AllDirect</name>" + Rtept("D1", Pos(47.11, 8.11), direct) +
         Rtept("D2", Pos(47.12, 8.12), direct) + Rtept("D3", Pos(47.13, 8.13), direct) + "</rte>\n" +
         "<rte><name>OneShaping</name>" + Rtept("S1", Pos(47.21, 8.21), direct) +
         Rtept("S2", Pos(47.22, 8.22), "<trp:ShapingPoint/>" + TransportationMode("Walking")) +
         Rtept("S3", Pos(47.23, 8.23), direct) + "</rte>\n" +
         "<rte><name>ByProfile</name>" + Trip("Automotive") + Rtept("B1", Pos(47.31, 8.31), ViaPoint("shorterdistance")) +
         Rtept("B2", Pos(47.32, 8.32), ViaPoint("ShorterDistance")) + "</rte>\n" +
         "<rte><name>Override</name>" + Trip("Automotive") + Rtept("O1", Pos(47.41, 8.41), ViaPoint("CurvyRoads")) +
         Rtept("O2", Pos(47.42, 8.42), ViaPoint("")) + "</rte>\n" +
         "<rte><name>Kept</name>" + Trip("automotive") + Rtept("K1", Pos(47.51, 8.51), ViaPoint("FasterTime")) +
         Rtept("K2", Pos(47.52, 8.52), ViaPoint("FasterTime")) + "</rte>\n");

  struct Expected_t {
    const wchar_t* name;
    int profile;
    // Whether the route carries a calculation type of its own that departs from its profile's.
    bool override;
  };
  const std::vector<Expected_t> expected = {
      {L"Plain", pro::gcDirectProfile, false},    {L"AllDirect", pro::gcDirectProfile, false},
      {L"OneShaping", 3, false},                  {L"ByProfile", shortCar, false},
      {L"Override", pro::Automotive, true},       {L"Kept", pro::Automotive, false},
  };
  for (const Expected_t& e : expected) {
    const std::wstring name = e.name;
    // Names the route in the failure messages. Narrowing character by character is enough because
    // the names are plain ASCII.
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    const gdb::Route_t* route = Route(name);
    ASSERT_NE(route, nullptr);
    EXPECT_EQ(route->ProfileId(), e.profile);
    EXPECT_EQ(route->DesiredCalcType().IsKnown(), e.override);
  }
  // Fetched again because the loop has since loaded another route into mRoute.
  EXPECT_EQ(Route(L"Override")->DesiredCalcType().Value(), gdb::RoutePreferencesIntf_t::CurvyRoads);

  const std::vector<gdb::RouteWaypoint_t> direct3 = Vias(*Route(L"AllDirect"));
  ASSERT_EQ(direct3.size(), 3u);
  // The route itself has the direct profile, so the way of travelling is kept at each of its
  // points.
  for (const gdb::RouteWaypoint_t& via : direct3) EXPECT_EQ(via.ProfileId().Value(), pro::Walking);
  const std::vector<gdb::RouteWaypoint_t> shaped = Vias(*Route(L"OneShaping"));
  ASSERT_EQ(shaped.size(), 3u);
  EXPECT_EQ(shaped[0].Type(), gdb::RouteWaypoint_t::Via);
  EXPECT_EQ(shaped[1].Type(), gdb::RouteWaypoint_t::Shaping);

  // Route points not yet stored become type-8 waypoints shown by symbol only.
  const gdb::wpt_iterator p1 = mDatabase.wpt_find(gdb::WaypointId_t(gdb::Name_t(L"P1")));
  ASSERT_NE(p1, mDatabase.wpt_end());
  EXPECT_EQ((*p1).first.Type().Type(), 8);
  EXPECT_EQ((*p1).second.DisplayMode(), gdb::gcSymbolOnly);
}

TEST_F(GpxImportRoute, RoutePointsNodesAndTheRoutesOwnData) {
  const std::string subclassA = "2329040302010D0C0B0A2100334455667788";  // not a shaping point
  // Ten bytes, while the other strings have eighteen: the eight bytes of the feature id are left
  // out at the end.
  const std::string subclassB = "01000100000002000000";  // without the feature id
  const std::string shapingC = "01000100000002000000" "0D00000000000000";  // ext id 0D: a shaping point
  // Differs from subclassA in the second byte alone, so the map, link and feature ids expected of
  // the node are those expected of waypoint A.
  const std::string nodeSubclass = "2301040302010D0C0B0A2100334455667788";
  // The waypoint Home comes first because the route Reuse refers to it twice, once at its own
  // position and once elsewhere. The other routes cover a single point, no points, nodes with map
  // ids, and a route marked as auto-named.
  Import("<wpt " + Pos(47.0, 8.0) + "><name>Home</name></wpt>\n" +
         "<rte><name>Reuse</name>" + Rtept("Home", Pos(47.0, 8.0)) + Rtept("Home", Pos(47.5, 8.5)) + "</rte>\n" +
         "<rte><name>One</name>" + Rtept("Lonely", Pos(45.0, 7.0)) + "</rte>\n" +
         "<rte><name>None</name></rte>\n" +
         "<rte><name>Nodes</name><desc>by the mill</desc><link href=\"http://example.org/r%20oute\"/><extensions>"
         "<gpxx:RouteExtension><gpxx:IsAutoNamed>false</gpxx:IsAutoNamed><gpxx:DisplayColor>Green"
         "</gpxx:DisplayColor></gpxx:RouteExtension></extensions>" +
         Rtept("A", Pos(46.0, 7.0),
               "<trp:ViaPoint><trp:DepartureTime>2024-01-01T08:00:00Z</trp:DepartureTime>"
               "<trp:StopDuration>PT5M</trp:StopDuration><trp:CalculationMode>FasterTime</trp:CalculationMode>"
               "<trp:NamedRoad><trp:Name>Mill Road</trp:Name><trp:Id>77</trp:Id><trp:ProductId>5</trp:ProductId>"
               "</trp:NamedRoad></trp:ViaPoint>"
               "<gpxx:RoutePointExtension><gpxx:Subclass>" + subclassA + "</gpxx:Subclass>"
               "<gpxx:rpt " + Pos(46.1, 7.1) + "/><gpxx:rpt " + Pos(46.2, 7.2) + "/>"
               "<gpxx:rpt " + Pos(46.3, 7.3) + "><gpxx:Subclass>" + nodeSubclass + "</gpxx:Subclass></gpxx:rpt>"
               "<gpxx:rpt " + Pos(46.4, 7.4) + "/></gpxx:RoutePointExtension>") +
         Rtept("B", Pos(46.5, 7.5),
               "<gpxx:RoutePointExtension><gpxx:Subclass>" + subclassB + "</gpxx:Subclass>"
               "</gpxx:RoutePointExtension>") +
         Rtept("C", Pos(46.6, 7.6),
               "<gpxx:RoutePointExtension><gpxx:Subclass>" + shapingC + "</gpxx:Subclass>"
               "</gpxx:RoutePointExtension>") +
         "</rte>\n"
         "<rte><name>Ignored</name><extensions><gpxx:RouteExtension><gpxx:IsAutoNamed>true</gpxx:IsAutoNamed>"
         "</gpxx:RouteExtension></extensions>" + Rtept("Auto1", Pos(44.0, 6.0)) + Rtept("Auto2", Pos(44.1, 6.1)) +
         "</rte>\n");

  // The first point is the stored "Home"; the second, elsewhere, becomes a new type-8
  // waypoint under another name.
  const std::vector<gdb::RouteWaypoint_t> reuse = Vias(*Route(L"Reuse"));
  ASSERT_EQ(reuse.size(), 2u);
  EXPECT_EQ(reuse[0].WaypointId().Name().Str(), L"Home");
  // Type 0 shows that the ordinary waypoint from the file was used and not a type-8 copy of it.
  EXPECT_EQ((*mDatabase.wpt_find(reuse[0].WaypointId())).first.Type().Type(), 0);
  EXPECT_NE(reuse[1].WaypointId().Name().Str(), L"Home");
  // Looked up by the id the route holds, since the new name is chosen during the import and is not
  // known here.
  const gdb::wpt_iterator moved = mDatabase.wpt_find(reuse[1].WaypointId());
  ASSERT_NE(moved, mDatabase.wpt_end());
  EXPECT_EQ((*moved).first.Type().Type(), 8);
  EXPECT_EQ((*moved).second.Position(), Deg(47.5, 8.5));

  const gdb::Route_t* one = Route(L"One");
  ASSERT_NE(one, nullptr);
  ASSERT_EQ(one->Segments().size(), 1u);
  // A single point has no leg to a next one, so its segment is stored with an empty path.
  EXPECT_TRUE(one->Segments().front().via.Path().Polyline().empty());
  EXPECT_EQ(Route(L"None"), nullptr);

  const gdb::Route_t* nodes = Route(L"Nodes");
  ASSERT_NE(nodes, nullptr);
  EXPECT_EQ(nodes->Description(), L"by the mill");
  // The link is stored decoded: %20 in the file has become a space.
  EXPECT_EQ(nodes->Links().Links(), (gdb::Links_t::List_t{L"http://example.org/r oute"}));
  EXPECT_EQ(nodes->Color(), gdb::Color_t(11));
  const auto trail = nodes->Extensions().GetExtension<gdb::RouteTrail_t>(0);
  ASSERT_TRUE(trail);
  // The road stands at the first via point in the file, but it is stored as an extension of the
  // route. The arguments are its name, id and product id.
  EXPECT_TRUE(trail->equals(gdb::RouteTrail_t(L"Mill Road", 77, 5)));
  EXPECT_EQ(nodes->ProfileId(), 3);  // a calculated route without a profile: the current one
  ASSERT_EQ(nodes->Segments().size(), 3u);
  const gdb::Route_t::Segment_t& a = nodes->Segments().front();
  EXPECT_EQ(a.via.DepartureTime().Value(), glo::Time_t(2024, 1, 1, 8, 0, 0));
  // PT5M is five minutes, 5 * 60 = 300 seconds.
  EXPECT_EQ(a.via.StopDuration().Value().Seconds(), 300.0);
  // The leg from A runs through the two shape points to the node; the shape point after
  // the node is not used, the node goes straight on to B.
  EXPECT_EQ(a.via.Path().Polyline(),
            (geo::Polyline_t{Deg(46.0, 7.0), Deg(46.1, 7.1), Deg(46.2, 7.2), Deg(46.3, 7.3)}));
  // Of the four rpt elements only the third has a Subclass, and that is what makes it a node and
  // not a mere shape point.
  ASSERT_EQ(a.nodes.size(), 1u);
  const gdb::RouteNode_t& node = a.nodes.front();
  EXPECT_EQ(node.Position(), Deg(46.3, 7.3));
  EXPECT_EQ(node.LinkType(), 0x123);
  // The bytes are read with the lowest first: 04030201 in the text is 0x01020304. The link id
  // below follows the same rule, while the feature id keeps the order of the text.
  EXPECT_EQ(node.MapId(), 0x01020304u);
  EXPECT_EQ(node.LinkId(), 0x0A0B0C0Du);
  EXPECT_EQ(node.FeatureId(), gdb::ExtFeatureId_t(gdb::ExtFeatureId_t::Bytes_t{0x21, 0x00, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
  EXPECT_EQ(node.WaypointType().Type(), 8);
  EXPECT_EQ(node.Path().Polyline(), (geo::Polyline_t{Deg(46.3, 7.3), Deg(46.5, 7.5)}));

  const gdb::Waypoint_t wa = (*mDatabase.wpt_find(gdb::WaypointId_t(gdb::Name_t(L"A")))).second;
  // The first two bytes, 23 and 29, make 0x2923, which is 5 * 0x800 + 0x123. Class and subclass
  // thus share one 16-bit number; in the node's string the bytes are 23 and 01, and the upper part
  // is 0.
  EXPECT_EQ(wa.DestinationMapIds().FeatureClass(), 0x123);
  EXPECT_EQ(wa.DestinationMapIds().FeatureSubClass(), 5);
  EXPECT_EQ(wa.DestinationMapIds().MapId(), 0x01020304u);
  EXPECT_EQ(wa.DestinationMapIds().LinkId(), 0x0A0B0C0Du);
  EXPECT_FALSE(wa.ShapingMapIds().IsValid());
  // A short "Subclass" leaves the feature id with every bit set; a shaping mark puts the
  // ids on the shaping side, and an inner point with valid ids is a shaping point.
  const gdb::Waypoint_t wb = (*mDatabase.wpt_find(gdb::WaypointId_t(gdb::Name_t(L"B")))).second;
  EXPECT_EQ(wb.DestinationMapIds().ExtFeatureId(), gdb::ExtFeatureId_t());
  EXPECT_TRUE(wb.DestinationMapIds().IsValid());
  const gdb::Waypoint_t wc = (*mDatabase.wpt_find(gdb::WaypointId_t(gdb::Name_t(L"C")))).second;
  EXPECT_TRUE(wc.ShapingMapIds().IsValid());
  EXPECT_FALSE(wc.DestinationMapIds().IsValid());
  EXPECT_EQ(std::next(nodes->Segments().begin())->via.Type(), gdb::RouteWaypoint_t::Shaping);

  // An auto-named route is stored under a name of the database's making.
  EXPECT_EQ(Route(L"Ignored"), nullptr);
  int routes = 0;
  for (gdb::rte_iterator it = mDatabase.rte_begin(); it != mDatabase.rte_end(); ++it) ++routes;
  // Reuse, One, Nodes and the auto-named route. None has no points and is not stored.
  EXPECT_EQ(routes, 4);
}

}  // namespace gpxex_importroutetests
