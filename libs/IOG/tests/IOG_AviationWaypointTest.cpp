// The waypoint records D105, D106, D150 and the D151 family against the bytes the tools'
// struct generator packs from the protocol's layout tables: reading, writing, the field
// rules of their classes and their conversions to and from geodata waypoints.
#include <gtest/gtest.h>

#include <memory>

#include "BIN_Stream.h"
#include "IOG_Makers.h"
#include "IOL_Exception.h"
#include "TLX_LinkRecords.h"
#include "WIN_Encoding.h"

namespace iog_aviationwaypointtest {

using Bytes_t = std::vector<unsigned char>;

const ioa::Protocol_t kA100{'A', 100};

Bytes_t Generated(const std::string& arguments) { return tlx::test::LinkRecordBytes(arguments); }

std::unique_ptr<iog::Waypoint_t> Make(int type) {
  return iog::MakeWaypoint(kA100, {'D', static_cast<uint16_t>(type)}, ioa::Protocols_t());
}

iol::Frame_t FrameOf(const Bytes_t& bytes) { return iol::Frame_t(35, bytes.data(), bytes.size()); }

struct Produced_t {
  std::string name;
  gdb::WaypointId_t key;
  gdb::Waypoint_t waypoint;
};

Produced_t Produce(const iog::Waypoint_t& record) {
  Produced_t out;
  record.ProduceGdbWaypoint(out.name, out.key, out.waypoint);
  return out;
}

std::unique_ptr<iog::Waypoint_t> Read(int type, const Bytes_t& bytes) {
  std::unique_ptr<iog::Waypoint_t> record = Make(type);
  record->AcceptFrame(FrameOf(bytes));
  return record;
}

gdb::WaypointId_t Key(const std::wstring& name, int type = 0) {
  return gdb::WaypointId_t(gdb::Name_t(name), gdb::WaypointType_t(iog::WaypointType_t(type)));
}

Bytes_t Sent(int type, const gdb::WaypointId_t& key, const gdb::Waypoint_t& waypoint) {
  std::unique_ptr<iog::Waypoint_t> record = Make(type);
  record->AcceptGdbWaypoint(key, waypoint);
  return record->ProduceFrame().Bytes();
}

std::string Text(const Bytes_t& bytes, std::size_t offset, std::size_t width) {
  return std::string(bytes.begin() + static_cast<long>(offset), bytes.begin() + static_cast<long>(offset + width));
}

TEST(IogAviationWaypointTest, RecordsReadIntoWaypointsAndGoBackAsTheSameBytes) {
  struct Row_t {
    int type;
    std::string arguments;
    std::size_t size;
    int keyType;
    bool altitude;
  };
  const std::string place = " name='OLD FIELD' city=SPRINGS state=CO cc=US alt=1650";
  const std::vector<Row_t> rows = {
      {105, "vwpt 105 536870912 -1073741824 8313 'Wpt 1'", 16, 0, false},
      {106, "vwpt 106 536870912 -1073741824 8313 'Wpt 1' cls=131 map=010000000200a503000000040b link='L 7'", 34, 9,
       false},
      {150, "d150 WPT1 US 0 536870912 -1073741824 1650 SPRINGS CO 'OLD FIELD' 'NEAR THE GATE'", 115, 1, true},
      {150, "d150 WPT1 US 5 536870912 -1073741824 0 SPRINGS CO 'OLD FIELD' 'NEAR THE GATE'", 115, 5, false},
      {151, "wpt 151 WPT1 536870912 -1073741824 'NEAR THE GATE' prox=12.5 cls=0" + place, 124, 1, true},
      {152, "wpt 152 WPT1 536870912 -1073741824 'NEAR THE GATE' cls=3 name=VOR", 124, 4, false},
      {154, "wpt 154 WPT1 536870912 -1073741824 'NEAR THE GATE' cls=0 sym=8314" + place, 126, 1, true},
      {155, "wpt 155 WPT1 536870912 -1073741824 'NEAR THE GATE' cls=0 sym=8314 dspl=5" + place, 127, 1, true},
  };
  for (const Row_t& row : rows) {
    const Bytes_t bytes = Generated(row.arguments);
    ASSERT_EQ(bytes.size(), row.size) << row.arguments;
    std::unique_ptr<iog::Waypoint_t> record = Read(row.type, bytes);
    EXPECT_EQ(record->ProduceFrame().Bytes(), bytes) << row.arguments;
    const Produced_t got = Produce(*record);
    EXPECT_EQ(got.key.Type().Type(), row.keyType) << row.arguments;
    EXPECT_EQ(got.waypoint.Position().Lat(), 536870912);
    EXPECT_EQ(got.waypoint.Position().Lon(), -1073741824);
    EXPECT_EQ(got.waypoint.Elevation().IsKnown(), row.altitude) << row.arguments;
    if (row.altitude) {
      EXPECT_EQ(got.waypoint.Elevation().Value(), 1650.0);
    }
    if (row.type >= 105 && row.type <= 106) {
      EXPECT_EQ(got.name, "Wpt 1");
      EXPECT_EQ(got.waypoint.Symbol(), gdb::Symbol_t(177));
      EXPECT_TRUE(got.waypoint.Description().empty());
    } else {
      EXPECT_EQ(got.name, "WPT1");
      EXPECT_EQ(got.waypoint.Description(), L"NEAR THE GATE");
    }
    if (row.type >= 151 || row.keyType == 1) {
      EXPECT_EQ(got.waypoint.StreetAddress(), row.type == 152 ? L"VOR" : L"OLD FIELD") << row.arguments;
    }
    // The geodata waypoint under its device name and type makes the same bytes again.
    std::unique_ptr<iog::Waypoint_t> back = Make(row.type);
    if (row.type == 106) back->AcceptFrame(FrameOf(bytes));  // keeps the map bytes and the link
    back->AcceptGdbWaypoint(Key(bin::DecodeText(got.name, win::SystemEncoding()), got.key.Type().Type()),
                            got.waypoint);
    if (row.type == 106) {
      // A map area goes with the class code of a map waypoint.
      EXPECT_EQ(dynamic_cast<iog::D106Wpt_t&>(*back).classCode, 255);
      dynamic_cast<iog::D106Wpt_t&>(*back).classCode = 131;
    }
    EXPECT_EQ(back->ProduceFrame().Bytes(), bytes) << row.arguments;
    Bytes_t cut = bytes;
    cut.pop_back();
    EXPECT_THROW(Make(row.type)->AcceptFrame(FrameOf(cut)), iol::BadFrame_t) << row.arguments;
  }
}

TEST(IogAviationWaypointTest, FieldRulesOfTheClasses) {
  // A D151 user waypoint holds no place and no altitude, whatever the bytes held.
  const std::unique_ptr<iog::Waypoint_t> user =
      Read(151, Generated("wpt 151 W 0 0 '' cls=2 name=FIELD city=TOWN state=CO cc=US alt=300"));
  const auto& d151 = dynamic_cast<const iog::D151Wpt_t&>(*user);
  EXPECT_TRUE(d151.name.Text().empty());
  EXPECT_TRUE(d151.city.Text().empty());
  EXPECT_TRUE(d151.state.Text().empty());
  EXPECT_TRUE(d151.country.Text().empty());
  EXPECT_EQ(d151.altitude, 0);
  // A D152 intersection keeps its place but not its altitude; the name stands in for an
  // empty comment.
  const Produced_t intersection =
      Produce(*Read(152, Generated("wpt 152 W 0 0 '' cls=1 name=CROSS city=TOWN alt=300")));
  EXPECT_EQ(intersection.key.Type().Type(), 2);
  EXPECT_EQ(intersection.waypoint.City(), L"TOWN");
  EXPECT_EQ(intersection.waypoint.Description(), L"CROSS");
  EXPECT_FALSE(intersection.waypoint.Elevation().IsKnown());

  // A D150 user waypoint sent keeps its city, state and name; read back it loses them.
  gdb::Waypoint_t waypoint;
  waypoint.City(L"Town");
  waypoint.State(L"co");
  waypoint.StreetAddress(L"Old Field");
  waypoint.Country(L"us");
  waypoint.Elevation(glo::Optional_t<double>(1234.9));
  const Bytes_t d150 = Sent(150, Key(L"ab c"), waypoint);
  EXPECT_EQ(Text(d150, 0, 8), "AB C  US");
  EXPECT_EQ(d150[8], 4);
  EXPECT_EQ(Text(d150, 19, 4), "TOWN");
  EXPECT_EQ(Text(d150, 45, 9), "OLD FIELD");
  EXPECT_EQ(d150[17] | d150[18] << 8, 1234);
  const std::unique_ptr<iog::Waypoint_t> back150 = Read(150, d150);
  const auto& read150 = dynamic_cast<const iog::D150Wpt_t&>(*back150);
  EXPECT_TRUE(read150.city.Text().empty());
  EXPECT_TRUE(read150.name.Text().empty());
  EXPECT_TRUE(read150.country.Text().empty());
  EXPECT_EQ(read150.altitude, 0);
  EXPECT_EQ(read150.identifier.Text(), L"AB C");

  // Altitudes go truncated toward zero; 0 when unset.
  for (const auto& [given, metres] : std::vector<std::pair<glo::Optional_t<double>, int>>{
           {glo::Optional_t<double>(1234.9), 1234}, {glo::Optional_t<double>(-0.7), 0},
           {glo::Optional_t<double>(-20.9), -20}, {glo::Optional_t<double>(), 0}}) {
    gdb::Waypoint_t airport;
    airport.Elevation(given);
    const Bytes_t bytes = Sent(150, Key(L"A", 1), airport);
    EXPECT_EQ(static_cast<int16_t>(bytes[17] | bytes[18] << 8), metres);
    const Bytes_t d154 = Sent(154, Key(L"A", 1), airport);
    EXPECT_EQ(static_cast<int16_t>(d154[118] | d154[119] << 8), metres);
  }
}

TEST(IogAviationWaypointTest, ClassCodesOfTheD151Family) {
  // A runway threshold (5), an airport intersection (6) and an NDB (7) go through D154 as
  // user waypoints, as does a type without a code; a VOR (4) keeps its code 3.
  for (const auto& [type, code] : std::vector<std::pair<int, int>>{{5, 4}, {6, 4}, {7, 4}, {12, 4}, {4, 3}, {1, 0}}) {
    EXPECT_EQ(Sent(154, Key(L"R", type), gdb::Waypoint_t())[123], code) << type;
  }
  EXPECT_EQ(Sent(151, Key(L"R", 4), gdb::Waypoint_t())[123], 1);
  EXPECT_EQ(Sent(151, Key(L"R", 12), gdb::Waypoint_t())[123], 2);
  EXPECT_EQ(Sent(155, Key(L"R", 12), gdb::Waypoint_t())[123], 4);
  // Uniqueness holds except for D154's codes 5 to 8; code 8 is a user waypoint.
  for (int code = 0; code <= 9; ++code) {
    const std::unique_ptr<iog::Waypoint_t> record =
        Read(154, Generated("wpt 154 W 0 0 '' cls=" + std::to_string(code)));
    EXPECT_EQ(record->IsUniquenessGuaranteed(), code < 5 || code > 8) << code;
    if (code == 8) {
      EXPECT_EQ(Produce(*record).key.Type().Type(), 0);
    }
  }
  EXPECT_TRUE(Read(155, Generated("wpt 155 W 0 0 '' cls=5"))->IsUniquenessGuaranteed());
  // D155 keeps the identifier's spaces, D151 removes them.
  EXPECT_EQ(Text(Sent(155, Key(L"a b"), gdb::Waypoint_t()), 0, 6), "A B   ");
  EXPECT_EQ(Text(Sent(151, Key(L"a b"), gdb::Waypoint_t()), 0, 6), "AB    ");
  // Fresh records.
  EXPECT_EQ(Make(151)->ProduceFrame().Bytes(), Generated("wpt 151 '' 0 0 ''"));
  EXPECT_EQ(Make(155)->ProduceFrame().Bytes(), Generated("wpt 155 '' 0 0 ''"));
  EXPECT_EQ(Make(150)->ProduceFrame().Bytes(), Generated("d150 '' '' 4 0 0 0 '' '' '' ''"));
  EXPECT_EQ(Make(106)->ProduceFrame().Bytes(), Generated("vwpt 106 0 0 18 ''"));
}

TEST(IogAviationWaypointTest, FieldsOutsideTheirValuesAreBadFrames) {
  const std::vector<std::pair<int, std::string>> bad = {
      {150, "d150 W '' 7 0 0 0 '' '' '' ''"},        {151, "wpt 151 W 0 0 '' cls=4"},
      {152, "wpt 152 W 0 0 '' cls=6"},               {154, "wpt 154 W 0 0 '' cls=10"},
      {155, "wpt 155 W 0 0 '' cls=6"},               {155, "wpt 155 W 0 0 '' dspl=2"},
      {106, "vwpt 106 0 0 18 W cls=132"},            {106, "vwpt 106 0 0 18 W cls=255"},
      {106, "vwpt 106 0 0 18 W map=ffffffff0000a8ffffffff0000"},
  };
  for (const auto& [type, arguments] : bad) {
    EXPECT_THROW(Read(type, Generated(arguments)), iol::BadFrame_t) << arguments;
  }
  const std::vector<std::pair<int, std::string>> good = {
      {151, "wpt 151 W 0 0 '' cls=3"},  {152, "wpt 152 W 0 0 '' cls=5"}, {154, "wpt 154 W 0 0 '' cls=9 sym=60000"},
      {155, "wpt 155 W 0 0 '' dspl=0"}, {106, "vwpt 106 0 0 18 W cls=148 map=ffffffff0000a7ffffffff0000"},
  };
  for (const auto& [type, arguments] : good) {
    EXPECT_NO_THROW(Read(type, Generated(arguments))) << arguments;
  }
  // A two-byte symbol not in the table reads as 18; D155's display 0 as 3.
  EXPECT_EQ(dynamic_cast<const iog::D154Wpt_t&>(*Read(154, Generated("wpt 154 W 0 0 '' sym=60000"))).symbol.Code(), 18u);
  EXPECT_EQ(dynamic_cast<const iog::D105Wpt_t&>(*Read(105, Generated("vwpt 105 0 0 60000 W"))).symbol.Code(), 18u);
  EXPECT_EQ(dynamic_cast<const iog::D155Wpt_t&>(*Read(155, Generated("wpt 155 W 0 0 '' dspl=0"))).display.Code(), 3u);
}

TEST(IogAviationWaypointTest, MapClassesAndIdentifiersOfD105AndD106) {
  struct Row_t {
    int code;
    int type;
    uint16_t featureClass;
  };
  for (const Row_t& row : std::vector<Row_t>{{0, 0, 0}, {129, 8, 0}, {130, 8, 41}, {131, 9, 0}, {144, 11, 0},
                                             {145, 8, 32}, {146, 11, 0}, {147, 12, 0}, {148, 10, 0}}) {
    const Produced_t got = Produce(*Read(106, Generated("vwpt 106 0 0 18 W cls=" + std::to_string(row.code))));
    EXPECT_EQ(got.key.Type().Type(), row.type) << row.code;
    EXPECT_EQ(got.waypoint.DestinationMapIds().FeatureClass(), row.featureClass) << row.code;
  }
  // Identifiers keep spaces and case; one of 70 bytes goes as 63 and a NUL; one received
  // without a NUL ends at 64 bytes.
  const Bytes_t sent = Sent(105, Key(std::wstring(L"ab c") + std::wstring(66, L'x')), gdb::Waypoint_t());
  ASSERT_EQ(sent.size(), 10u + 64u);
  EXPECT_EQ(Text(sent, 10, 4), "ab c");
  EXPECT_EQ(sent.back(), 0);
  const std::string long64(64, 'y');
  const std::unique_ptr<iog::Waypoint_t> unterminated = Read(105, Generated("vwpt 105 0 0 18 " + long64 + " nonul=1"));
  EXPECT_EQ(Produce(*unterminated).name, long64);
  // A user waypoint goes through D106 with class 0, and an unknown symbol as 36.
  gdb::Waypoint_t plain;
  plain.Symbol(gdb::Symbol_t(30000));
  const Bytes_t d106 = Sent(106, Key(L"U"), plain);
  EXPECT_EQ(d106[0], 0);
  EXPECT_EQ(d106[22] | d106[23] << 8, 36);
}

TEST(IogAviationWaypointDeathTest, AMapClassWithoutATypeIsABrokenPrecondition) {
  iog::D106Wpt_t record(kA100);
  record.AcceptGdbWaypoint(Key(L"M", 8), gdb::Waypoint_t());
  EXPECT_EQ(record.classCode, 255);
  std::string name;
  gdb::WaypointId_t key;
  gdb::Waypoint_t waypoint;
  EXPECT_DEATH(record.ProduceGdbWaypoint(name, key, waypoint), "");
}

}  // namespace iog_aviationwaypointtest
