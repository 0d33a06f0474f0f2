// Route transfers of the user-data channel against the simulated unit: the active route
// and its ordinary twin, automatic and comment names, empty routes, A201 legs, and the
// route numbers sent back.
#include <gtest/gtest.h>

#include "GDB_Database.h"
#include "GDB_Route.h"
#include "GDB_Route0.h"
#include "IOG_Channel.h"
#include "IOG_ChannelFixture.h"
#include "IOG_Exception.h"
#include "IOG_Makers.h"
#include "IOG_MapWaypoint.h"
#include "IOU_SimBus.h"
#include "IOU_UsbLink.h"
#include "THR_Cancel.h"

namespace iog_channelroutestest {

using iog_channelfixture::Frames_t;
using iog_channelfixture::FrameOf;
using iog_channelfixture::Protocols_t;

// The D entries after an A entry are that transfer's data types in order: under A200 the route
// header is a D201 and each point a D100, whereas kA201 gives its routes a D202 header, D108
// points and D210 links. Reordering the list would change how the channel reads the unit's
// records.
const Protocols_t kA200 = {{'L', 1}, {'A', 10}, {'A', 100}, {'D', 100}, {'A', 200}, {'D', 201}, {'D', 100}};
const Protocols_t kA201 = {{'L', 1}, {'A', 10}, {'A', 201}, {'D', 202}, {'D', 108}, {'D', 210}};


// The number ends up as the first byte of the frame, where HeaderNumbers reads it back. The tests
// use number 0 for the unit's active route and 1 upwards for the ordinary ones.
iou::sim::Frame_t D201(uint8_t number, const std::wstring& comment) {
  iog::D201RteHdr_t header;
  header.number = number;
  header.comment.SetText(comment);
  return FrameOf(header);
}

// This header brings no comment, so a route that starts with it has no name of its own and leaves
// the naming to the database.
iou::sim::Frame_t D200(uint8_t number) {
  iog::D200RteHdr_t header;
  header.number = number;
  return FrameOf(header);
}

// The record is made for the given transfer, because the same data type goes under another packet
// id in another transfer. Longitude is fixed at 1000, so two points are equal when name and
// latitude agree; a test makes them differ by changing either one.
iou::sim::Frame_t Point(ioa::Protocol_t transfer, uint16_t type, const std::wstring& name, int32_t lat) {
  std::unique_ptr<iog::Waypoint_t> record = iog::MakeWaypoint(transfer, {'D', type}, ioa::Protocols_t());
  gdb::Waypoint_t waypoint;
  waypoint.Position(geo::Position_t(lat, 1000));
  record->AcceptGdbWaypoint(gdb::WaypointId_t(gdb::Name_t(name)), waypoint);
  return FrameOf(*record);
}

iou::sim::Frame_t A200Point(const std::wstring& name, int32_t lat) { return Point({'A', 200}, 100, name, lat); }

class IogChannelRoutesTest : public iog_channelfixture::ChannelFixture_t {
 protected:
  // Names come in the database's iteration order, not in the order of arrival: in the A201 test
  // Ride arrives before Lone, yet Lone is listed first. Expected lists have to follow the
  // database's order.
  std::vector<std::wstring> RouteNames() const {
    std::vector<std::wstring> names;
    for (auto it = mDatabase.rte_begin(); it != mDatabase.rte_end(); ++it) names.push_back(it->first.NameRef().Str());
    return names;
  }
  // The route numbers of the headers sent to the unit, in order.
  static std::vector<int> HeaderNumbers(const Frames_t& frames) {
    std::vector<int> numbers;
    // Packet id 29 marks a route header under A200 and A201 alike, but only the A200 headers begin
    // with a number. For a D202 header the first byte would belong to its identifier, so the A201
    // test compares packet ids instead.
    for (const auto& frame : frames)
      if (frame.id == 29) numbers.push_back(frame.data.at(0));
    return numbers;
  }

};

// Route 0 has the same name and points as route 1, so the two become one stored route, and the
// active route's flag records that an ordinary twin exists. EMPTY has a header and no points and
// is not stored, though its header still counts as received: 3 + 3 + 3 + 1 = 10 records.
TEST_F(IogChannelRoutesTest, AnActiveRouteEqualToAnOrdinaryOneIsStoredOnceAndSentTwice) {
  iou::sim::Unit_t& unit = Unit(kA200);
  unit.recordSets[4] = {D201(0, L"HOMERUN"), A200Point(L"A", 10), A200Point(L"B", 20),
                        D201(1, L"HOMERUN"), A200Point(L"A", 10), A200Point(L"B", 20),
                        D201(2, L"LAKE"),     A200Point(L"B", 20), A200Point(L"C", 30),
                        D201(3, L"EMPTY")};
  Channel().GetRoutes(mDatabase, mProgress);
  EXPECT_EQ(RouteNames(), (std::vector<std::wstring>{L"HOMERUN", L"LAKE"}));
  ASSERT_NE(mDatabase.Route0(), nullptr);
  EXPECT_EQ(mDatabase.Route0()->RouteId().NameRef().Str(), L"HOMERUN");
  EXPECT_TRUE(mDatabase.Route0()->Flag());
  EXPECT_EQ(mProgress.Phase(), thr::TransferPhase_t(8));
  EXPECT_EQ(mProgress.Completed(), 10u);

  // The unit's record set 4 now holds what was sent, in place of what it served. HOMERUN goes out
  // as number 0 and again as number 1, and LAKE follows as 2: three routes of one header and two
  // points make 9 records.
  Channel().SendRoutes(mDatabase, mProgress);
  EXPECT_EQ(HeaderNumbers(unit.recordSets[4]), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(unit.recordSets[4].size(), 9u);
  EXPECT_EQ(mProgress.Total(), 9u);
}

// The two routes share the name X but end in different points, B and C, so they are not twins.
// Both are stored, one of them under another name because route names are unique in the database.
// With the flag false, the active route goes out only as number 0 and the other route becomes
// number 1.
TEST_F(IogChannelRoutesTest, AnActiveRouteEqualToNoneGoesOnlyAsNumberZero) {
  iou::sim::Unit_t& unit = Unit(kA200);
  unit.recordSets[4] = {D201(0, L"X"), A200Point(L"A", 10), A200Point(L"B", 20),
                        D201(1, L"X"), A200Point(L"A", 10), A200Point(L"C", 30)};
  Channel().GetRoutes(mDatabase, mProgress);
  const std::vector<std::wstring> names = RouteNames();
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], L"X");
  ASSERT_NE(mDatabase.Route0(), nullptr);
  EXPECT_FALSE(mDatabase.Route0()->Flag());
  Channel().SendRoutes(mDatabase, mProgress);
  EXPECT_EQ(HeaderNumbers(unit.recordSets[4]), (std::vector<int>{0, 1}));
}

TEST_F(IogChannelRoutesTest, D200RoutesAreNamedByTheDatabaseAndD201RoutesByTheirComments) {
  iou::sim::Unit_t& unit = Unit({{'L', 1}, {'A', 10}, {'A', 200}, {'D', 200}, {'D', 100}});
  // Three headers arrive, but the third has no points, so two routes are stored.
  unit.recordSets[4] = {D200(1), A200Point(L"A", 10), A200Point(L"B", 20), D200(2), A200Point(L"C", 30), D200(3)};
  Channel().GetRoutes(mDatabase, mProgress);
  const std::vector<std::wstring> automatic = RouteNames();
  ASSERT_EQ(automatic.size(), 2u);
  EXPECT_FALSE(automatic[0].empty());
  EXPECT_NE(automatic[0], automatic[1]);
  // None of the headers has the number 0, so the database gets no active route.
  EXPECT_EQ(mDatabase.Route0(), nullptr);
  // The waypoints of the points are stored once each, without proximity distances.
  EXPECT_NE(mDatabase.wpt_find(gdb::WaypointId_t(gdb::Name_t(L"C"))), mDatabase.wpt_end());

  // The second half starts from a database that already has a route LAKE with other content. The
  // received LAKE must not overwrite it.
  gdb::Database_t named(gdb::Name_t(L"named"), 10);
  gdb::RouteId_t lake(gdb::Name_t(L"LAKE"));
  const gdb::WaypointId_t z(gdb::Name_t(L"Z"));
  named.wpt_insert(z, gdb::Waypoint_t());
  gdb::Route_t mine;
  mine.push_back(gdb::RouteWaypoint_t(z, gdb::Path_t()), gdb::Path_t(), true);
  named.rte_insert(lake, mine);
  // The fixture's bus already has a unit at this address, so the second unit gets a bus of its
  // own. The channel is declared after the link it uses and is therefore destroyed before it.
  iou::sim::Bus_t bus;
  iou::sim::Unit_t& other = bus.Add("usb:1-1");
  other.protocols = kA200;
  other.recordSets[4] = {D201(1, L"LAKE"), A200Point(L"A", 10)};
  iou::UsbLink_t link(mCancel, bus, "usb:1-1", 3000);
  iog::Channel_t channel(link);
  channel.GetRoutes(named, mProgress);
  std::vector<std::wstring> names;
  for (auto it = named.rte_begin(); it != named.rte_end(); ++it) names.push_back(it->first.NameRef().Str());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0], L"LAKE");
  EXPECT_NE(names[1], L"LAKE");
  // A result of 0 from rfind with start position 0 means that the name begins with LAKE: the
  // received route keeps its comment as the stem and gets something added to make it unique.
  EXPECT_EQ(names[1].rfind(L"LAKE", 0), 0u);
  EXPECT_TRUE(named.rte_find(lake)->second.Equals(mine));
}

TEST_F(IogChannelRoutesTest, A201RoutesAreNamedAfterTheirIdentifiersAndLinksSitBetweenPoints) {
  iou::sim::Unit_t& unit = Unit(kA201);
  iog::D202RteHdr_t ride;
  ride.identifier.SetText(L"Ride");
  iog::D202RteHdr_t lone;
  lone.identifier.SetText(L"Lone");
  iog::D210RteLink_t link;
  const ioa::Protocol_t a201{'A', 201};
  // A link record stands between the two points it joins, so a route of n points has n - 1 links:
  // one for Ride and none for Lone.
  unit.recordSets[4] = {FrameOf(ride), Point(a201, 108, L"A", 10), FrameOf(link), Point(a201, 108, L"B", 20),
                        FrameOf(lone), Point(a201, 108, L"C", 30)};
  Channel().GetRoutes(mDatabase, mProgress);
  EXPECT_EQ(RouteNames(), (std::vector<std::wstring>{L"Lone", L"Ride"}));
  const auto stored = mDatabase.rte_find(gdb::RouteId_t(gdb::Name_t(L"Ride")));
  // Two points give two segments; the link between them adds no third.
  ASSERT_EQ(stored->second.Segments().size(), 2u);

  // Sent back numbered from 0: a route of one point goes as its header and one waypoint.
  Channel().SendRoutes(mDatabase, mProgress);
  std::vector<uint16_t> ids;
  for (const auto& frame : unit.recordSets[4]) ids.push_back(frame.id);
  // Lone comes first in the database, giving 29, 30. Ride gives 29, 30, 98, 30: header, point,
  // link, point. The total below adds up the same way: 2 headers, 1 record for Lone's point and 3
  // for Ride's two points and link.
  EXPECT_EQ(ids, (std::vector<uint16_t>{29, 30, 29, 30, 98, 30}));
  EXPECT_EQ(mProgress.Total(), 2u + 1u + 3u);
}

// A unit's route that opens with a routed point has no waypoint to hang it on: the transfer
// ends with a user-data error naming the route, and the program goes on.
TEST_F(IogChannelRoutesTest, ARouteThatStartsWithARoutedPointEndsTheTransferWithAnError) {
  // Both transfers run against the same mDatabase, so the check after the first round also ensures
  // that the second starts without routes.
  for (const uint16_t protocol : {200, 201}) {
    const ioa::Protocol_t transfer{'A', protocol};
    iog::D110Wpt_t node(transfer);
    node.latitude = 10;
    // This extended id makes the record count as a routed point. The assertion below confirms it,
    // since with an ordinary point the transfer would have no reason to fail.
    node.extendedId = gdb::ExtFeatureId_t(gdb::ExtFeatureId_t::Bytes_t{0x21, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(node.IsRouteNode());
    iog::D202RteHdr_t header;
    header.identifier.SetText(L"Ride");
    iou::sim::Bus_t bus;
    iou::sim::Unit_t& unit = bus.Add("usb:1-1");
    unit.protocols = {{'L', 1}, {'A', 10}, {'A', protocol}, {'D', 202}, {'D', 110}, {'D', 210}};
    unit.recordSets[4] = {FrameOf(header), FrameOf(node), Point(transfer, 110, L"A", 20)};
    iou::UsbLink_t link(mCancel, bus, "usb:1-1", 3000);
    iog::Channel_t channel(link);
    try {
      channel.GetRoutes(mDatabase, mProgress);
      // Reached only when no exception came. Without it, a transfer that ended normally would pass
      // by both checks in the handler.
      ADD_FAILURE() << "A" << protocol << ": no error";
    } catch (const iog::InvalidUserData_t& error) {
      EXPECT_EQ(error.Type(), 1u) << "A" << protocol;
      EXPECT_EQ(error.Name(), "Ride") << "A" << protocol;
    }
    EXPECT_EQ(mDatabase.rte_begin(), mDatabase.rte_end()) << "A" << protocol;
  }
}

// Each row stores a waypoint A, saves a received A over it and checks who ends up with the name.
// The types are not symmetrical: a received 13 meeting a stored 0 is renamed, while a received 0
// meeting a stored 13 is dropped in favour of the stored one. With equal types, a different
// position leads to a second waypoint only when unique is false.
TEST(IogRouteWaypointTest, AStoredWaypointOfTheSameNameIsReusedMovedOrKept) {
  struct Row_t {
    int storedType;
    int receivedType;
    bool unique;
    bool equal;
    bool receivedRenamed;  // the received waypoint went under a new name
    bool storedMoved;      // the stored one went under a new name, the received took the key
  };
  const std::vector<Row_t> rows = {
      {0, 0, true, true, false, false},   {0, 0, true, false, false, false}, {0, 0, false, false, true, false},
      {0, 8, true, false, true, false},   {0, 13, true, false, true, false}, {8, 0, true, false, false, true},
      {12, 0, true, false, false, true},  {13, 0, true, false, false, false},
  };
  for (const Row_t& row : rows) {
    gdb::Database_t database(gdb::Name_t(L"test"), 10);
    gdb::Waypoint_t stored;
    stored.Position(geo::Position_t(10, 10));
    database.wpt_insert(gdb::WaypointId_t(gdb::Name_t(L"A"), gdb::WaypointType_t(iog::WaypointType_t(row.storedType))),
                        stored);
    gdb::Waypoint_t received = stored;
    if (!row.equal) received.Position(geo::Position_t(20, 20));
    // The key is not const because SaveRouteWaypoint writes a new name into it when the received
    // waypoint had to be renamed. A caller must use the key as it is after the call to refer to
    // the right waypoint.
    gdb::WaypointId_t key(gdb::Name_t(L"A"), gdb::WaypointType_t(iog::WaypointType_t(row.receivedType)));
    iog::SaveRouteWaypoint(database, key, received, row.unique);
    const std::string label = std::to_string(row.storedType) + "/" + std::to_string(row.receivedType);
    EXPECT_EQ(key.NameRef().Str() != L"A", row.receivedRenamed) << label;
    std::size_t count = 0;
    for (auto it = database.wpt_begin(); it != database.wpt_end(); ++it) ++count;
    // A rename on either side means that both waypoints are kept; otherwise the stored one serves
    // for both and the count stays 1.
    EXPECT_EQ(count, row.receivedRenamed || row.storedMoved ? 2u : 1u) << label;
    const auto atA = database.wpt_find(gdb::WaypointId_t(gdb::Name_t(L"A")));
    // Latitude tells the two apart: 10 is the stored waypoint and 20 the received one. In the
    // equal row both have 10, so this is false there, as the row expects.
    const bool receivedAtA = atA->second.Position().Lat() == 20;
    EXPECT_EQ(receivedAtA, row.storedMoved) << label;
  }
}

}  // namespace iog_channelroutestest
