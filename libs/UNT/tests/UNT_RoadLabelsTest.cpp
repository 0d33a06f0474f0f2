// Labels of road-network objects: the names of road links live in the road network's link
// records, which this build does not read, so every label request that needs one reports
// status 1 with an empty text, while road references are still walked through the RGN
// groups and plain labels of the same tile read as usual.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "MDB_Labels.h"
#include "MDB_Lines.h"
#include "TLX_MapLabels.h"
#include "TLX_MapTileFolder.h"

namespace unt_road_labels_test {

using namespace tlx::mapbuild;

Tile_t RoadTile() {
  Tile_t t = FullTile("ROADS", {{0, false, 24, 1}});
  t.year = 2005;
  t.mapNumber = 0x3131;
  t.netHeaderLength = 55;
  t.nodLinkTableSize = 100, t.nodLinkRecordSize = 1;
  LabelSection_t labels(9);
  uint32_t const main = labels.Add("MAIN");
  t.labelData = labels.Data();
  Subdivision_t a;
  Feature_t named, road;
  named.type = 0x06, named.label = main, named.points = {{0, 0}, {4, 4}};
  road.type = 0x01, road.label = 0x800021, road.points = {{1, 1}, {5, 5}};  // bit 23: a road-network offset
  a.lines = {named, road};
  a.roadRefs = EncodeRoadRefGroup(3, 1, {0x10}, {}, {});
  t.subdivisions = {a};
  return t;
}

struct Read_t {
  unsigned status;
  std::string text;
};

Read_t Label(MDB_work_area_tag_type& area, void* object, uint8_t kind) {
  char buffer[32];
  std::memset(buffer, 'x', sizeof buffer);
  unsigned const status = MDB_get_lbl_id_ex(&area, object, kind, buffer, sizeof buffer, MDB_LBL_MAP_CODE_PAGE, nullptr);
  return {status, std::string(buffer, strnlen(buffer, sizeof buffer))};
}

TEST(UntRoadLabels, LabelsThatNameALinkReportStatusOne) {
  Built_t built = Build(RoadTile());
  // The NET network table: one record at offset 60 whose bytes 2-4 name link 0x21.
  built.Patch(".NET", 30, {60, 0, 0, 0, 5, 0, 0, 0, 0});
  built.Patch(".NET", 60, {0, 0, 0x21, 0, 0});
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(built), 0u);
  MDB_work_area_tag_type& a = folder.Area();
  // A line with a label of its own reads as usual.
  MDB_uline_type line;
  MDB_init_line(&line, 0x10001);
  Read_t r = Label(a, &line, 2);
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.text, "MAIN");
  // A line whose label field names the road network: its offset, no label, status 1.
  MDB_init_line(&line, 0x10002);
  r = Label(a, &line, 2);
  EXPECT_EQ(line.net_off, 0x21u);
  EXPECT_EQ(r.status, 1u);
  EXPECT_EQ(r.text, "");
  // A road reference of the RGN groups: walked, but neither its line nor its label is read.
  ASSERT_EQ(mdb_get_road_ref(&a, 1), 0u);
  EXPECT_EQ(a.rref_lo, 0x10);
  MDB_init_line(&line, 0x10000 | kMdbLctnRoadRef | 1);
  EXPECT_EQ(MDB_get_line(&a, &line, 2, nullptr), 1u);
  r = Label(a, &line, 2);
  EXPECT_EQ(r.status, 1u);
  EXPECT_EQ(r.text, "");
  // A road-network reference that names a link (kind 7), and the link kinds 1 and 3.
  struct NetRef_t {
    uint32_t net_index, link, label;
  } net{0, 0xFFFFFFFF, 0xFFFFFFFF};
  r = Label(a, &net, 7);
  EXPECT_EQ(net.link, 0x21u);
  EXPECT_EQ(r.status, 1u);
  EXPECT_EQ(r.text, "");
  // Past the network table: no such reference.
  net = {5, 0xFFFFFFFF, 0xFFFFFFFF};
  EXPECT_EQ(Label(a, &net, 7).status, 3u);
  // A reference whose label is known reads it.
  net = {0, 0xFFFFFFFF, 1};
  r = Label(a, &net, 7);
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.text, "MAIN");
  for (uint8_t kind : {uint8_t{1}, uint8_t{3}}) {
    MDB_init_line(&line, 0x10001);
    EXPECT_EQ(Label(a, &line, kind).status, 1u) << int{kind};
  }
}

}  // namespace unt_road_labels_test
