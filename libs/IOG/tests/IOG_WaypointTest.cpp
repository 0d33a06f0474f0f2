// Fixed-field waypoint records and the proximity waypoint records against the bytes the
// tools' struct generator packs from the protocol's layout tables, and their conversions to
// and from geodata waypoints.
#include <gtest/gtest.h>

#include <memory>

#include "BIN_Stream.h"
#include "IOA_Exception.h"
#include "IOG_Exception.h"
#include "IOG_Makers.h"
#include "IOL_Exception.h"
#include "TLX_LinkRecords.h"

namespace iog_waypointtest {

using Bytes_t = std::vector<unsigned char>;

const ioa::Protocol_t kA100{'A', 100};

Bytes_t Generated(const std::string& arguments) { return tlx::test::LinkRecordBytes("wpt " + arguments); }

std::unique_ptr<iog::Waypoint_t> Make(int type, ioa::Protocol_t transfer = kA100) {
  return iog::MakeWaypoint(transfer, {'D', static_cast<uint16_t>(type)}, ioa::Protocols_t());
}

iol::Frame_t FrameOf(const Bytes_t& bytes, uint16_t id = 35) { return iol::Frame_t(id, bytes.data(), bytes.size()); }

std::string Text(const Bytes_t& bytes, std::size_t offset, std::size_t width) {
  return std::string(bytes.begin() + static_cast<long>(offset), bytes.begin() + static_cast<long>(offset + width));
}

// The record's bytes for a geodata waypoint under a key of the given name.
Bytes_t Sent(int type, const std::wstring& name, const gdb::Waypoint_t& waypoint) {
  std::unique_ptr<iog::Waypoint_t> record = Make(type);
  record->AcceptGdbWaypoint(gdb::WaypointId_t(gdb::Name_t(name)), waypoint);
  return record->ProduceFrame().Bytes();
}

TEST(IogWaypointTest, RecordsReadIntoWaypointsAndWriteTheSameBytes) {
  struct Row_t {
    int type;
    std::string fields;
    std::size_t size;
    bool proximity;
  };
  const std::vector<Row_t> rows = {
      {100, "spare=7", 58, false},         {101, "prox=12.5 sym=8", 63, true},  {102, "prox=0 sym=8313", 64, true},
      {103, "sym=15 dspl=2", 60, false},   {104, "sym=8314 dspl=5", 65, true},  {107, "prox=3 sym=2 dspl=1", 65, true},
      {400, "prox=250", 62, true},         {403, "sym=1 dspl=1 prox=9", 64, true},
  };
  for (const Row_t& row : rows) {
    const Bytes_t bytes = Generated(std::to_string(row.type) + " WPT1 536870912 -1073741824 'NEAR THE GATE' " + row.fields);
    ASSERT_EQ(bytes.size(), row.size) << row.type;
    std::unique_ptr<iog::Waypoint_t> record = Make(row.type);
    record->AcceptFrame(FrameOf(bytes));
    EXPECT_EQ(record->ProduceFrame().Bytes(), bytes) << row.type << " " << row.fields;
    std::string name;
    gdb::WaypointId_t key;
    gdb::Waypoint_t waypoint;
    record->ProduceGdbWaypoint(name, key, waypoint);
    EXPECT_EQ(name, "WPT1");
    EXPECT_TRUE(key.NameRef().Str().empty());
    EXPECT_EQ(waypoint.Position().Lat(), 536870912);
    EXPECT_EQ(waypoint.Position().Lon(), -1073741824);
    EXPECT_EQ(waypoint.Description(), L"NEAR THE GATE");
    EXPECT_EQ(waypoint.Proximity().IsKnown(), row.proximity) << row.type;
    EXPECT_FALSE(record->IsRouteNode());
    EXPECT_TRUE(record->IsUniquenessGuaranteed());
    // And back: the waypoint under the device name makes the same bytes (the spare word
    // excepted, which a waypoint sets to 0).
    if (row.type != 100) {
      EXPECT_EQ(Sent(row.type, L"WPT1", waypoint), bytes) << row.type << " " << row.fields;
    }
    Bytes_t cut = bytes;
    cut.pop_back();
    EXPECT_THROW(Make(row.type)->AcceptFrame(FrameOf(cut)), iol::BadFrame_t) << row.type;
  }
}

TEST(IogWaypointTest, IdentifiersAndCommentsTakeTheirFixedWidths) {
  const gdb::Waypoint_t plain;
  EXPECT_EQ(Text(Sent(100, L"ab c", plain), 0, 6), "ABC   ");
  EXPECT_EQ(Text(Sent(104, L"ab c", plain), 0, 6), "AB C  ");

  gdb::Waypoint_t described;
  described.Description(std::wstring(L"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHI"));
  ASSERT_EQ(described.Description().size(), 45u);
  EXPECT_EQ(Text(Sent(100, L"W", described), 18, 40), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZABCD");
  described.Description(L"ten chars!");
  EXPECT_EQ(Text(Sent(100, L"W", described), 18, 40), "TEN CHARS!" + std::string(30, ' '));

  struct Row_t {
    int type;
    std::string identifier;
    std::string name;
  };
  for (const Row_t& row : std::vector<Row_t>{{100, "WPT_  ", "WPT"}, {100, "A B C", "ABC"}, {104, "A B C", "A B C"}}) {
    std::unique_ptr<iog::Waypoint_t> record = Make(row.type);
    record->AcceptFrame(FrameOf(Generated(std::to_string(row.type) + " '" + row.identifier + "' 0 0 ''")));
    std::string name;
    gdb::WaypointId_t key;
    gdb::Waypoint_t waypoint;
    record->ProduceGdbWaypoint(name, key, waypoint);
    EXPECT_EQ(name, row.name) << row.type << " " << row.identifier;
    EXPECT_TRUE(waypoint.Description().empty());
  }
}

TEST(IogWaypointTest, SymbolsDisplayCodesAndProximities) {
  // A one-byte symbol not in the table reads as 18; a symbol whose code needs two bytes goes
  // through D101 as 18, through D102 whole.
  const Bytes_t d101 = Generated("101 W 0 0 '' sym=200");
  ASSERT_EQ(d101.size(), 63u);
  iog::D101Wpt_t record(kA100);
  record.AcceptFrame(FrameOf(d101));
  EXPECT_EQ(record.symbol.Code(), 18u);
  gdb::Waypoint_t waypoint;
  waypoint.Symbol(gdb::Symbol_t(177));
  EXPECT_EQ(Sent(101, L"W", waypoint).back(), 18);
  const Bytes_t d102 = Sent(102, L"W", waypoint);
  EXPECT_EQ(d102[62] | d102[63] << 8, 8313);

  // A display byte 0 of D104 reads as 3.
  iog::D104Wpt_t d104(kA100);
  d104.AcceptFrame(FrameOf(Generated("104 W 0 0 '' dspl=0")));
  EXPECT_EQ(d104.display.Code(), 3u);

  // D107 reads every colour code 0 to 3 and sends a waypoint with 0 (dark gray).
  iog::D107Wpt_t d107(kA100);
  d107.AcceptFrame(FrameOf(Generated("107 W 0 0 '' color=3")));
  EXPECT_EQ(d107.color.Code(), 3u);
  d107.AcceptGdbWaypoint(gdb::WaypointId_t(gdb::Name_t(L"W")), waypoint);
  EXPECT_EQ(d107.color.Code(), 0u);

  // A proximity of 0 and none both come back as a set 0.
  for (const glo::Optional_t<double>& proximity : {glo::Optional_t<double>(0.0), glo::Optional_t<double>()}) {
    gdb::Waypoint_t given;
    given.Proximity(proximity);
    for (int type : {101, 400, 403}) {
      std::unique_ptr<iog::Waypoint_t> sent = Make(type);
      sent->AcceptFrame(FrameOf(Sent(type, L"P", given)));
      std::string name;
      gdb::WaypointId_t key;
      gdb::Waypoint_t back;
      sent->ProduceGdbWaypoint(name, key, back);
      ASSERT_TRUE(back.Proximity().IsKnown()) << type;
      EXPECT_EQ(back.Proximity().Value(), 0.0) << type;
    }
  }
}

TEST(IogWaypointTest, CodesOutsideTheirRangesAreBadFrames) {
  for (const char* arguments : {"103 W 0 0 '' sym=16", "103 W 0 0 '' dspl=3", "107 W 0 0 '' color=4",
                                       "403 W 0 0 '' dspl=3", "104 W 0 0 '' dspl=2"}) {
    const Bytes_t bytes = Generated(arguments);
    EXPECT_THROW(Make(std::stoi(arguments))->AcceptFrame(FrameOf(bytes)), iol::BadFrame_t) << arguments;
  }
}

TEST(IogWaypointTest, ALatitudeBeyondAPoleIsInvalidUserData) {
  for (int type : {100, 107, 400}) {
    std::unique_ptr<iog::Waypoint_t> record = Make(type);
    record->AcceptFrame(FrameOf(Generated(std::to_string(type) + " W 1073741825 0 C")));
    std::string name = "old";
    gdb::WaypointId_t key;
    gdb::Waypoint_t waypoint;
    try {
      record->ProduceGdbWaypoint(name, key, waypoint);
      ADD_FAILURE() << type;
    } catch (const iog::InvalidUserData_t& e) {
      EXPECT_EQ(e.Type(), 0u);
      EXPECT_TRUE(e.Name().empty());
    }
    EXPECT_TRUE(name.empty());
    gdb::RouteNode_t node;
    EXPECT_THROW(record->ProduceGdbRouteNode(node), iog::InvalidUserData_t);
  }
  // A route node gives only its position, and comes back as a default node there.
  const gdb::RouteNode_t given(geo::Position_t(1000, -2000), glo::Optional_t<double>(5.0),
                               gdb::WaypointType_t::Type_t(10), 7, 8, 9, gdb::ExtFeatureId_t(), 3,
                               glo::TimeSpan_t(4.0), L"left", gdb::Maneuver_t());
  iog::D100Wpt_t record(kA100);
  record.AcceptGdbRouteNode(given);
  gdb::RouteNode_t node;
  record.ProduceGdbRouteNode(node);
  EXPECT_EQ(node.Position().Lat(), 1000);
  EXPECT_EQ(node.Position().Lon(), -2000);
  EXPECT_EQ(node.MapId(), gdb::RouteNode_t().MapId());
  EXPECT_FALSE(node.Altitude().IsKnown());
}

TEST(IogWaypointTest, MakerSelectsByTypeAndTakesThePacketIdFromTheTransfer) {
  EXPECT_NE(dynamic_cast<iog::D400Prx_t*>(Make(400).get()), nullptr);
  EXPECT_NE(dynamic_cast<iog::D403Prx_t*>(Make(403).get()), nullptr);
  EXPECT_NE(dynamic_cast<iog::D104Wpt_t*>(Make(104).get()), nullptr);
  EXPECT_EQ(Make(400)->Id(), 35);
  EXPECT_EQ(Make(103, {'A', 200})->Id(), 30);
  EXPECT_EQ(Make(103, {'A', 201})->Id(), 30);
  EXPECT_EQ(Make(100, {'A', 400})->Id(), 19);
  EXPECT_EQ(Make(102)->ProduceFrame().Bytes(), Generated("102 '' 0 0 ''"));
  EXPECT_EQ(Make(107)->ProduceFrame().Bytes(), Generated("107 '' 0 0 ''"));
  for (int type : {153, 401, 402}) EXPECT_THROW(Make(type), ioa::DataTypeNotFound_t) << type;
}

TEST(IogWaypointDeathTest, ForeignFramesAndProtocolsAreBrokenPreconditions) {
  EXPECT_DEATH(iog::MakeWaypoint(kA100, {'A', 110}, ioa::Protocols_t()), "");
  EXPECT_DEATH(Make(100, {'A', 300}), "");
  EXPECT_DEATH(Make(100)->AcceptFrame(FrameOf(Generated("100 W 0 0 C"), 30)), "");
}

}  // namespace iog_waypointtest
