// mpl::Map_t's labels over built tiles: the label cache (a second lookup of one key never
// reaches the engine: the tile's label file is taken away to prove it), the description of a
// failed lookup with its record dump, copyright lines, house-number addresses in the tile's
// order and the street line of point information.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "GLO_WString.h"
#include "MDB_Areas.h"
#include "MDB_Geometry.h"
#include "MDB_Lines.h"
#include "MDB_NearestLines.h"
#include "MDB_PointInfo.h"
#include "MDB_Points.h"
#include "MPL_Exception.h"
#include "MPL_Map.h"
#include "TLX_MapLabels.h"
#include "MPL_OpenedMap.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RoadNetFile.h"

namespace mpl_map_labels_tests {

using namespace tlx::mapbuild;

struct LabelTile_t {
  // The tile together with the label ids the section handed out, so tests can name a label without
  // knowing its place in the label data.
  Tile_t tile;
  uint32_t street = 0, area = 0, copyright = 0, other = 0, postalCode = 0;
};

LabelTile_t MakeTile(uint32_t displayWord = 0) {
  LabelTile_t t;
  t.tile = FullTile("LABELS", {{0, false, 24, 1}, {1, false, 20, 1}});
  t.tile.year = 2005;
  t.tile.mapNumber = 0x5151;
  t.tile.displayWord = displayWord;
  LabelSection_t section(9);
  t.street = section.Add("MAIN ST");
  t.area = section.Add("CITY PARK");
  // The sign is the single byte A9. The space after it also ends the hex escape, which would
  // otherwise take in the digits of the year.
  t.copyright = section.Add("\xA9 2026 TALVEX");
  t.other = section.Add("OPEN DATA");
  t.postalCode = section.Add("80331");
  // Taken after the last Add, so the data holds every label whose id is used below.
  t.tile.labelData = section.Data();
  // The postal-code table: record 1 names the postal code's label.
  t.tile.lblTables[7] = {0, 3, 0, {static_cast<uint8_t>(t.postalCode), static_cast<uint8_t>(t.postalCode >> 8), 0}};
  t.tile.copyrights = {t.copyright, 0, t.other};
  Subdivision_t top, child;
  // The parent is given by its position in the list, so top has to stay first in
  // tile.subdivisions.
  child.parent = 0;
  Feature_t park;
  park.type = 0x17;
  park.label = t.area;
  park.points = {{0, 0}, {8, 0}, {8, 8}};
  child.extAreas = {park};
  t.tile.subdivisions = {top, child};
  return t;
}

using Opened_t = mpl_test::OpenedMap_t;

using mpl_test::NoLabelFile_t;

// Runs f and returns the message of the engine error it must raise. If nothing is thrown the test
// is marked as failed and the empty text makes the caller's comparison fail too.
std::wstring MessageOf(std::function<void()> const& f) {
  try {
    f();
  } catch (mpl::MdbException_t const& e) {
    return e.Message();
  }
  ADD_FAILURE() << "no exception";
  return L"";
}

TEST(MplMapLabels, OneEngineLookupPerLabelIdAndFlags) {
  LabelTile_t const t = MakeTile();
  Opened_t o(t.tile);
  EXPECT_EQ(o.map.GetLabel(t.street, 0), L"MAIN ST");
  EXPECT_EQ(o.map.GetLabel(0, 0), L"");
  // Copied after the street label was cached, so the exception below shows that a copy starts
  // without the original's cached labels.
  mpl::Map_t copy(o.map);
  {
    // The label file is away while this object lives and back after the block, so the lookups that
    // follow it can reach the engine again.
    NoLabelFile_t gone(o.map);
    EXPECT_EQ(o.map.GetLabel(t.street, 0), L"MAIN ST") << "the second lookup comes from the cache";
    EXPECT_THROW(o.map.GetLabel(t.street, 0x800), mpl::MdbException_t) << "another key asks the engine";
    EXPECT_THROW(copy.GetLabel(t.street, 0), mpl::MdbException_t) << "a copy has a cache of its own";
  }
  EXPECT_EQ(o.map.GetLabel(t.street, 0x800), L"Main St");
  // Gives the same text as the flag 0x800 does, mixed case instead of the capitals stored in the
  // tile.
  EXPECT_EQ(o.map.GetLabelAbbrOrText(t.street), L"Main St");
  // Nothing was cached for the failed lookup, and the failure names the label.
  {
    NoLabelFile_t gone(o.map);
    // This label has not been asked for before, so the cache cannot answer and the engine has to
    // fail.
    std::wstring const message = MessageOf([&] { (void)o.map.GetLabel(t.other, 0); });
    // The map id is the tile's number, 0x5151, in decimal. The image line varies with the folder,
    // so the start and the end of the message are compared separately.
    EXPECT_EQ(message.rfind(L"Product id: 1179649\nMap id: 20817\nImage: ", 0), 0u) << message;
    std::wstring const tail = L"Error while finding label " + std::to_wstring(t.other) + L"\n";
    EXPECT_EQ(message.substr(message.size() - tail.size()), tail);
  }
  // Succeeds once the file is back, so the failure was not remembered as an answer.
  EXPECT_EQ(o.map.GetLabel(t.other, 0), L"OPEN DATA");
}

TEST(MplMapLabels, AFailedLookupDumpsTheRecord) {
  LabelTile_t const t = MakeTile();
  Opened_t o(t.tile);
  // A postal-code record whose index (its first four bytes) lies past the tile's table.
  unsigned char record[20];
  // The bytes are 0x41 to 0x54. The first four, read as a little-endian index, give 0x44434241,
  // far beyond the table's one record.
  for (int i = 0; i < 20; ++i) record[i] = static_cast<unsigned char>('A' + i);
  std::wstring const message = MessageOf([&] { (void)o.map.GetLabel(record, sizeof record, 6, 0); });
  // A row shows 16 bytes. The second has 4, and the 12 missing ones are padded with 3 columns
  // each, 36 blanks, so that the text column stays aligned.
  std::wstring const dump = L"Record type: 6\nRecord:\n"
                            L"0000: 41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50   ABCDEFGHIJKLMNOP\n"
                            L"0010: 51 52 53 54 " + std::wstring(36, L' ') + L"  QRST\n";
  EXPECT_NE(message.find(dump), std::wstring::npos) << message;
}

TEST(MplMapLabels, AreaLabelsResolveIntoTheRecord) {
  LabelTile_t const t = MakeTile();
  Opened_t o(t.tile);
  mdb_ual_type_tag area;
  ASSERT_EQ(MDB_get_1st_area(&o.map.WorkArea(), &area, 0x101, nullptr), MDB_OK);
  uint32_t const location = area.lctn;
  // Overwriting the label id forces the lookup to find it again from the area's location. The id
  // found is written back into the caller's record.
  area.lbl = 0xFFFFFFFF;
  EXPECT_EQ(o.map.GetLabel(area, 0x800), L"City Park");
  EXPECT_EQ(area.lbl, t.area);
  // An area that cannot be read: the map's block first, the area's ids last.
  mdb_ual_type_tag missing;
  // The high half asks for subdivision 40, while the tile has two, so the area cannot be read. The
  // label id stays at its unset value, which the message prints as 4294967295.
  missing.lctn = (40u << 16) | 1;
  std::wstring const message = MessageOf([&] { (void)o.map.GetLabel(missing, 0); });
  EXPECT_EQ(message.rfind(L"Product id: ", 0), 0u);
  std::wstring const tail = L"Error while finding area label\nArea id: " + std::to_wstring(missing.lctn) +
                            L"\nArea lbl id: 4294967295\n";
  ASSERT_GE(message.size(), tail.size());
  EXPECT_EQ(message.substr(message.size() - tail.size()), tail) << message;
  EXPECT_NE(location, missing.lctn);
}

TEST(MplMapLabels, LineLabelsWithTheDirectionFlagAreNeverCached) {
  LabelTile_t const t = MakeTile();
  Opened_t o(t.tile);
  MDB_uline_type line;
  line.ual.lctn = 0x10001;
  line.ual.lbl = t.street;
  line.net_off = 77;
  EXPECT_EQ(o.map.GetLabelAndId(line, 0), (std::pair<std::wstring, uint32_t>(L"MAIN ST", t.street)));
  (void)o.map.GetLabelAndId(line, 0x8000);
  // Both flag values were looked up successfully before the file goes away. Flag 0 is still
  // answered afterwards, and 0x8000 fails because its result was not kept.
  NoLabelFile_t gone(o.map);
  EXPECT_EQ(o.map.GetLabelAndId(line, 0).first, L"MAIN ST");
  std::wstring const message = MessageOf([&] { (void)o.map.GetLabelAndId(line, 0x8000); });
  EXPECT_NE(message.find(L"mpl::Map_t::GetLabelAndId\nLine feature link id: 77\n"), std::wstring::npos) << message;
  // Points resolve on a copy of their record.
  MDB_upnt_type point;
  point.lbl = t.street;
  point.lctn = 0;
  // The label file is still away here: the text comes from the entry the line lookup left in the
  // cache, so points and lines share it by label id and flags.
  EXPECT_EQ(o.map.GetLabel(point, 0), L"MAIN ST");
}

TEST(MplMapLabels, CopyrightLines) {
  LabelTile_t const t = MakeTile();
  Opened_t o(t.tile);
  // The first keeps its sign, the empty one is dropped, the last gets one.
  EXPECT_EQ(o.map.Copyrights(), (std::vector<std::wstring>{L"\u00A9 2026 Talvex", L"\u00A9 Open Data"}));
  mpl::Map_t closed;
  // Asking a closed map is a broken precondition that ends the process and not an exception a
  // caller could catch.
  EXPECT_DEATH((void)closed.Copyrights(), "");
}

TEST(MplMapLabels, AddressesInTheTilesOrder) {
  struct Case_t {
    uint32_t displayWord;
    std::wstring address;
  };
  // The value 4 in the tile's display word puts the house number after the street.
  for (Case_t const& c : {Case_t{0, L"12 Main St"}, Case_t{4, L"Main St 12"}}) {
    Opened_t o(MakeTile(c.displayWord).tile);
    EXPECT_EQ(o.map.MakeAddress(12, 0, L"Main St"), c.address);
  }
}

TEST(MplMapLabels, PostalCodesByIndex) {
  LabelTile_t const t = MakeTile();
  Opened_t o(t.tile);
  EXPECT_EQ(o.map.PostalCode(1), L"80331");
  // Index 0 means no postal code and gives an empty text. Index 2 is past the table's one record
  // and raises an error.
  EXPECT_EQ(o.map.PostalCode(0), L"");
  std::wstring const message = MessageOf([&] { (void)o.map.PostalCode(2); });
  EXPECT_NE(message.find(L"Error code: 3\n"), std::wstring::npos) << message;
  mpl::Map_t closed;
  EXPECT_DEATH((void)closed.PostalCode(1), "");
}

// Appends the low 24 bits, least significant byte first: 0x012345 becomes 45 23 01. Higher bits
// are dropped.
void Put24(Bytes& b, uint32_t v) {
  for (int i = 0; i < 3; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The stored record is the same in all cases. The tile's display word moves the number, and the
// options choose the letter case and the character width of the result.
TEST(MplMapLabels, ExtendedPointPutsTheNumberAfterTheStreet) {
  struct Case_t {
    uint32_t displayWord;
    unsigned options;
    char const* line;
  };
  for (Case_t const& c : {Case_t{0, 0x804, "12-3 Main St STE 201"}, Case_t{4, 0x804, "Main St 12-3 STE 201"},
                          Case_t{4, 0x800000, "MAIN ST 12-3 STE 201"}}) {
    LabelTile_t t = MakeTile(c.displayWord);
    // Name, house number 12--3-6201 (a unit follows), street, phone.
    Bytes rec;
    Put24(rec, t.area);
    rec.insert(rec.end(), {0x8D, 0x78, 0x2B, 0x44, 0x81});
    Put24(rec, t.street);
    rec.insert(rec.end(), {0x8C, 0x17, 0xA3});
    t.tile.lblTables[5] = {static_cast<uint32_t>(rec.size()), 0, 0x13, rec};
    Opened_t o(t.tile);
    MDB_upnt_type point;
    MDB_init_pnt(&point, 0);
    point.type = 0x2A;
    point.pinfo = 0;
    MDB_upinfo_tag_type const info = o.map.ExtendedPoint(point, c.options);
    // With 0x800000 the street field holds narrow characters. Otherwise the same field holds wide
    // ones and has to be read through a cast.
    if (c.options & 0x800000) {
      EXPECT_STREQ(info.street, c.line);
    } else {
      std::string const line = c.line;
      EXPECT_EQ(std::wstring(reinterpret_cast<wchar_t const*>(info.street)), std::wstring(line.begin(), line.end()));
    }
    // The offset just past the only record makes the lookup fail. The message prints the options
    // 0x804 in decimal as 2052.
    point.pinfo = static_cast<uint32_t>(rec.size());
    std::wstring const message = MessageOf([&] { (void)o.map.ExtendedPoint(point, 0x804); });
    EXPECT_NE(message.find(L"Error getting extended point info.\nId: 0 LblId: 4294967295 ExtId: " +
                           std::to_wstring(rec.size()) + L" Opts: 2052\n"),
              std::wstring::npos)
        << message;
  }
}

TEST(MplMapLabels, LocationInfoOfAPointAndFinderTexts) {
  LabelTile_t t = MakeTile();
  Opened_t o(t.tile);
  MDB_upinfo_tag_type info;
  std::wstring const street = L"12 MAIN ST";
  // The limit is counted in wide characters, not bytes. Both texts are shorter than their fields,
  // and wcsncpy fills the remainder with nulls, which terminates them.
  std::wcsncpy(reinterpret_cast<wchar_t*>(info.street), street.c_str(), sizeof info.street / sizeof(wchar_t) - 1);
  std::wcsncpy(reinterpret_cast<wchar_t*>(info.phone), L"555-0100", sizeof info.phone / sizeof(wchar_t) - 1);
  info.zip_idx = 1;
  // Each string starts with a marker of its own, so the joined text shows which outputs were left
  // untouched.
  std::wstring s = L"s", city = L"c", state = L"st", zip = L"z", country = L"co", phone = L"p";
  // Only point information of class 0 tells a location.
  info.poi_class = 5;
  o.map.LocationInfo(info, s, city, state, zip, country, phone);
  EXPECT_EQ(s + city + state + zip + country + phone, L"scstzcop");
  info.poi_class = 0;
  o.map.LocationInfo(info, s, city, state, zip, country, phone);
  // The street comes back in mixed case. The postal code is looked up through zip_idx 1, the
  // record MakeTile put into the table.
  EXPECT_EQ(s, L"12 Main St");
  EXPECT_EQ(phone, L"555-0100");
  EXPECT_EQ(zip, L"80331");
  // No city record: city, state and country keep what they held.
  EXPECT_EQ(city + state + country, L"cstco");
  // A tile without postal-code finders gives an empty finder text.
  EXPECT_EQ(o.map.EuroPostalCode(1, 0), L"");
}

// A nearest-line result without a label of its own is named by its road link; its failure
// names the line and the link.
TEST(MplMapLabels, ANearestLineTakesItsRoadsName) {
  LabelSection_t labels(9);
  uint32_t const name = labels.Add("RIVER RD");
  net::Net_t model;
  net::F1Link_t link;
  link.names = {{name, {}}};
  model.f1 = {link};
  net::NetFile_t const file = net::BuildNetFile(model);
  Tile_t tile = FullTile("ROADNAME", {{0, false, 24, 1}});
  tile.year = 2005;
  tile.mapNumber = 0x5153;
  tile.labelData = labels.Data();
  Subdivision_t sub;
  Feature_t road;
  // The label field holds the link's offset in the road network marked with 0x800000, instead of a
  // label id. The name is then found through the link.
  road.type = 0x02, road.label = 0x800000 | file.f1Offsets[0], road.points = {{0, 0}, {8, 8}};
  sub.lines = {road};
  tile.subdivisions = {sub};
  Built_t built = Build(tile);
  // Emptied before the new bytes go in, so nothing of the network section made by Build remains
  // behind them.
  built.Truncate(".NET", 0);
  built.Patch(".NET", 0, file.bytes);
  mpl_test::OpenedMap_t opened(tile, built);
  MDB_nrst_linfo_type result;
  result.line_id = 0x10001;
  result.lnk_ofs = file.f1Offsets[0];
  result.line_type = 0x02;
  EXPECT_EQ(opened.map.GetLabel(result, 0), L"RIVER RD");
  // The caller's record keeps its unset label, unlike the area lookup, which writes the resolved
  // id back.
  EXPECT_EQ(result.line_val, 0xFFFFFFFFu);  // resolved on a copy
  result.lnk_ofs = 0x3FFFF0;  // past the network's links
  std::wstring const message = MessageOf([&] { (void)opened.map.GetLabel(result, 0); });
  EXPECT_NE(message.find(L"Error while finding line label\nLine id: 65537\nLink id: 4194288\n"), std::wstring::npos)
      << message;
}

}  // namespace mpl_map_labels_tests
