// Labels of road-network objects: a road line, a nearest-line result and a road-network
// reference that store no label take their link's name; the local name among a road's names
// follows the choice rules (shield codes, road-number prefixes, the current language, chains
// of links); a road label's direction letter is appended on request; exit lists give their
// exit label. The tiles are built with the test map builder's network writer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "MDB_Exits.h"
#include "MDB_HostPort.h"
#include "MDB_Labels.h"
#include "MDB_Lines.h"
#include "MDB_NearestLines.h"
#include "MDB_NetLinks.h"
#include "MDB_RoadLabels.h"
#include "TLX_MapLabels.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RoadNetFile.h"

namespace unt_road_labels_test {

using namespace tlx::mapbuild;

struct Read_t {
  unsigned status;
  std::string text;
};

Read_t Label(MDB_work_area_tag_type& area, void* object, uint8_t kind, uint32_t flags = 0) {
  char buffer[32];
  std::memset(buffer, 'x', sizeof buffer);
  unsigned const status =
      MDB_get_lbl_id_ex(&area, object, kind, buffer, sizeof buffer, flags | MDB_LBL_MAP_CODE_PAGE, nullptr);
  return {status, std::string(buffer, strnlen(buffer, sizeof buffer))};
}

// A tile of first-format road links with named roads, one line per link, and a NET record
// table whose one record names link 1.
class UntRoadLabels : public ::testing::Test {
 protected:
  void SetUp() override {
    uint8_t const mine = MDB_get_language();
    uint8_t const other = static_cast<uint8_t>((mine + 1) & 0x3F);
    LabelSection_t labels(9);
    uint32_t const main = labels.Add("MAIN");
    elm = labels.Add("ELM ST");
    uint32_t const i95 = labels.Add("\x02"
                                    "95");
    uint32_t const sr12 = labels.Add("SR-12");
    oak = labels.Add("OAK AVE");
    pine = labels.Add("PINE RD");
    // Link 0: one name with direction code 3 (east). Link 1: a shield, a road number, a
    // name in another language and one in the user's.
    net::Net_t model;
    net::F1Link_t l0;
    l0.names = {{elm, {}}};
    l0.classes = std::vector<uint8_t>{3};
    net::F1Link_t l1;
    l1.names = {{i95, {}}, {sr12, {}}, {oak, 0u}, {pine, {}}};
    l1.langWidth = 6;
    l1.langs = {mine, mine, other, mine};
    model.f1 = {l0, l1};
    net::NetFile_t file = net::BuildNetFile(model);
    links = file.f1Offsets;

    Tile_t t = FullTile("ROADS", {{0, false, 24, 1}});
    t.year = 2005;
    t.mapNumber = 0x3131;
    t.labelData = labels.Data();
    Subdivision_t a;
    Feature_t named, road0, road1;
    named.type = 0x06, named.label = main, named.points = {{0, 0}, {4, 4}};
    road0.type = 0x01, road0.label = 0x800000 | links[0], road0.points = {{1, 1}, {5, 5}};
    road1.type = 0x02, road1.label = 0x800000 | links[1], road1.points = {{2, 2}, {6, 6}};
    a.lines = {named, road0, road1};
    t.subdivisions = {a};
    Built_t built = Build(t);
    // The NET record table behind the links: one 5-byte record whose bytes 2-4 name link 1.
    uint32_t const records = static_cast<uint32_t>(file.bytes.size());
    file.bytes.insert(file.bytes.end(), {0, 0, static_cast<uint8_t>(links[1]), static_cast<uint8_t>(links[1] >> 8), 0});
    for (uint32_t i = 0; i < 4; ++i) file.bytes[30 + i] = static_cast<uint8_t>(records >> (8 * i));
    file.bytes[34] = 5;
    built.Truncate(".NET", 0);
    built.Patch(".NET", 0, file.bytes);
    ASSERT_EQ(folder.Open(built), 0u);
  }
  MDB_work_area_tag_type& Area() { return folder.Area(); }

  TileFolder_t folder;
  std::vector<uint32_t> links;
  uint32_t elm = 0, oak = 0, pine = 0;
};

TEST_F(UntRoadLabels, RoadsWithoutALabelTakeTheirLinksName) {
  MDB_work_area_tag_type& a = Area();
  MDB_uline_type line;
  // A line with a label of its own reads as usual.
  MDB_init_line(&line, 0x10001);
  EXPECT_EQ(Label(a, &line, 2).text, "MAIN");
  // A road line: its link's first name, the local name under 0x20 (the name in the user's
  // language that is no shield or road number), the direction letter under 0x8000.
  MDB_init_line(&line, 0x10002);
  Read_t r = Label(a, &line, 2);
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(line.net_off, links[0]);
  EXPECT_EQ(r.text, "ELM ST");
  MDB_init_line(&line, 0x10002);
  EXPECT_EQ(Label(a, &line, 2, MDB_LBL_DIRECTION).text, "ELM ST E");
  MDB_init_line(&line, 0x10003);
  EXPECT_EQ(Label(a, &line, 2, MDB_LBL_LOCAL_NAME).text, "PINE RD");
  // The line has no direction code for this name: nothing is appended.
  EXPECT_EQ(Label(a, &line, 2, MDB_LBL_DIRECTION).text, "PINE RD");

  // A nearest-line result without a label reference: its link's first name (the link
  // carries names in two languages, so the local name, shield first: the interstate).
  MDB_nrst_linfo_type info;
  info.lnk_ofs = links[0];
  EXPECT_EQ(Label(a, &info, 3).text, "ELM ST");
  EXPECT_EQ(info.line_val, elm);
  info = MDB_nrst_linfo_type{};
  info.lnk_ofs = links[1];
  r = Label(a, &info, 3);
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.text.substr(1), "95");
  // One with a label reference keeps it; one without a road has nothing to resolve.
  info.line_val = oak;
  EXPECT_EQ(Label(a, &info, 3).text, "OAK AVE");
  info = MDB_nrst_linfo_type{};
  r = Label(a, &info, 3);
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(r.text, "");

  // A road-network reference (kind 7): the NET record names link 1, and the name it takes is
  // the one whose network id is the record's index.
  struct NetRef_t {
    uint32_t net_index, link, label;
  } ref{0, 0xFFFFFFFF, 0xFFFFFFFF};
  r = Label(a, &ref, 7);
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(ref.link, links[1]);
  EXPECT_EQ(r.text, "OAK AVE");
  EXPECT_EQ(ref.label, oak);
  // Past the NET record table: no such reference.
  ref = {5, 0xFFFFFFFF, 0xFFFFFFFF};
  EXPECT_EQ(Label(a, &ref, 7).status, 3u);
}

TEST_F(UntRoadLabels, TheLocalNameFollowsTheChoiceRules) {
  MDB_work_area_tag_type& a = Area();
  uint32_t link = links[1], label = 0;
  uint8_t pos = 9;
  // Not shield first: the shield (code 2) and the road number "SR-" are no candidates, the
  // other language's name is a candidate, the user's language's name wins and ends the walk.
  ASSERT_EQ(mdb_get_local_name(&a, &link, &label, &pos, 0, 0), 0u);
  EXPECT_EQ(label, pine);
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(link, links[1]);
  // Shield first: the first name carries a shield code and is taken at once.
  ASSERT_EQ(mdb_get_local_name(&a, &link, &label, &pos, 0, 1), 0u);
  EXPECT_EQ(pos, 0);
  // A link with one plain name.
  link = links[0];
  ASSERT_EQ(mdb_get_local_name(&a, &link, &label, &pos, 1, 1), 0u);
  EXPECT_EQ(label, elm);
}

// Second-format links chain further names of one road: the walk follows the chain after
// every fourth name when asked to, and takes a candidate found on a later link.
TEST(UntRoadLabelsChain, AChainOfLinksIsFollowedOnlyWhenAsked) {
  LabelSection_t labels(9);
  uint32_t const shield = labels.Add("\x02"
                                     "5");
  uint32_t const sr = labels.Add("SR-7");
  uint32_t const bia = labels.Add("BIA-4");
  uint32_t const co = labels.Add("CO RD 9");
  uint32_t const cedar = labels.Add("CEDAR LN");
  net::Net_t model;
  model.f2Shift = 0;
  net::F2Link_t first, second;
  first.names = {{shield, false}, {sr, false}, {bia, false}, {co, false}};
  second.names = {{cedar, false}};
  model.f2 = {second, first};
  net::NetFile_t file = net::BuildNetFile(model);
  model.f2[1].moreLink = file.f2Offsets[0];
  file = net::BuildNetFile(model);
  Tile_t t = FullTile("CHAIN", {{0, false, 24, 1}});
  t.labelData = labels.Data();
  Built_t built = Build(t);
  built.Truncate(".NET", 0);
  built.Patch(".NET", 0, file.bytes);
  TileFolder_t folder;
  ASSERT_EQ(folder.Open(built), 0u);
  MDB_work_area_tag_type& a = folder.Area();
  uint32_t link = file.f2Offsets[1], label = 0;
  uint8_t pos = 9;
  MDB_ulnk_hdr_type hdr;
  hdr.lnk_ofs = link;
  ASSERT_EQ(MDB_get_lnk_hdr(&a, &hdr, 0, nullptr, 0), 0u);
  ASSERT_EQ(hdr.more_lnk, file.f2Offsets[0]);
  // Without following: four names and no candidate; the first (in the user's language) stays.
  ASSERT_EQ(mdb_get_local_name(&a, &link, &label, &pos, 0, 0), 0u);
  EXPECT_EQ(label, shield);
  EXPECT_EQ(link, file.f2Offsets[1]);
  // Following the chain: the next link's plain name is the local name.
  ASSERT_EQ(mdb_get_local_name(&a, &link, &label, &pos, 1, 0), 0u);
  EXPECT_EQ(label, cedar);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(link, file.f2Offsets[0]);
}

}  // namespace unt_road_labels_test
