// The routing attributes of road links (classes, usage kind, both ends, guidance attributes,
// rush-hour categories, the nodes along a link), the cross-reference of a position onto a
// link or line with the one-way sector of its segment, and sublinks and places on a link:
// first-format links over link node records the builder appends to the routing graph, and
// second-format links over the builder's road tile whose links carry known geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "MDB_LinkGeometry.h"
#include "MDB_LinkLines.h"
#include "MDB_LinkRouting.h"
#include "MDB_LinkXref.h"
#include "MDB_Lines.h"
#include "MDB_NetLinks.h"
#include "MDB_NodeAccess.h"
#include "MDB_RoadSigns.h"
#include "MDB_RouteConfig.h"
#include "MDB_Sublinks.h"
#include "RTE_MapReaders.h"
#include "RTE_WorkArea.h"
#include "TLX_LinkAttributes.h"
#include "TLX_LinkGeometry.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RoadGraphF1.h"
#include "TLX_RoadNetFile.h"

namespace unt_link_attributes_test {

using namespace tlx::mapbuild;

constexpr uint32_t kNone = 0xFFFFFFFFu;

// A position at a heading (degrees clockwise from north) from a point at the equator, where
// the cosine factor is 1.
scposn_type Toward(double degrees, double r = 1.0e6) {
  double const a = degrees * M_PI / 180.0;
  return scposn_type{static_cast<int32_t>(std::lround(r * std::cos(a))), static_cast<int32_t>(std::lround(r * std::sin(a)))};
}

TEST(UntOneWaySector, CompassSectors) {
  scposn_type const o{0, 0};
  struct Case {
    double degrees;
    uint8_t sector;
  } const cases[] = {{0, 2}, {45, 3}, {90, 4}, {135, 5}, {180, 6}, {225, 7}, {270, 8}, {315, 9},
                     // Sector boundaries lie half-way: 20 degrees is still north, 25 north-east.
                     {20, 2}, {25, 3}, {340, 2},
                     // Ten degrees south of west stays in the west sector (index 0 wraps).
                     {260, 8}, {280, 8}};
  for (Case const& c : cases) {
    scposn_type const b = Toward(c.degrees);
    EXPECT_EQ(c.sector, mdb_determine_1way_dir(&o, &b)) << c.degrees;
  }
  EXPECT_EQ(1, mdb_determine_1way_dir(&o, &o));
  // Longitude differences shrink with the cosine of the latitude: at 60 degrees north, three
  // units east and one north run at 56 degrees (north-east), not at 72 (east).
  int32_t const lat60 = 0x2AAAAAAA;
  scposn_type const a{lat60, 0}, b{lat60 + 100000, 300000};
  EXPECT_EQ(3, mdb_determine_1way_dir(&a, &b));
  scposn_type const a0{0, 0}, b0{100000, 300000};
  EXPECT_EQ(4, mdb_determine_1way_dir(&a0, &b0));
}

// ---------------------------------------------------------------------------------------
// First-format links: each has one line of its own; the link node records lie in the
// routing graph file's first-format link data.

struct F1Model_t {
  F1Model_t(std::optional<linkattr::NodeRecord_t> r = std::nullopt, uint8_t type = 1, uint8_t u = 0,
           std::vector<Delta_t> pts = {{0, 0}, {10, 0}})
      : record(std::move(r)), lineType(type), usage(u), points(std::move(pts)) {}
  std::optional<linkattr::NodeRecord_t> record;  // none: no node data
  uint8_t lineType;
  uint8_t usage;  // in the node pointer
  std::vector<Delta_t> points;
  std::vector<std::optional<uint32_t>> marks;  // node marks per point (empty: none)
  Bytes adr;  // the link's address data, written before the node pointer (empty: none)
};

// The adjacency source of the tests: forward and backward entries of nodes along links.
std::map<std::pair<uint32_t, uint32_t>, std::vector<MDB_adj_node_info_type>> gAdj;
unsigned FakeAdj(MDB_work_area_tag_type*, uint32_t node, uint32_t link, MDB_adj_node_info_type* out, uint8_t max,
                 uint8_t* cnt) {
  *cnt = 0;
  auto const it = gAdj.find({node, link});
  if (it == gAdj.end()) return MDB_OK;
  for (MDB_adj_node_info_type const& a : it->second) {
    if (*cnt == max) return MDB_NO_ROOM;
    out[(*cnt)++] = a;
  }
  return MDB_OK;
}
MDB_adj_node_info_type Adj(uint32_t to, bool forward) {
  MDB_adj_node_info_type a;
  a.adj_node = to;
  a.adj_flags = forward ? kMdbAdjForward : 0;
  return a;
}

class UntF1Attributes : public ::testing::Test {
 protected:
  void TearDown() override {
    mdb_set_lnk_f1_adj_src(nullptr);
    gAdj.clear();
  }
  // With graph, the routing graph file is that first-format node graph with the link data
  // appended, its link index 1 being the first model's link.
  MDB_work_area_tag_type& Open(std::vector<F1Model_t> const& models, uint32_t netFlags = 0,
                               tlx::mapbuild::road::F1Graph_t* graph = nullptr) {
    std::vector<Bytes> records;
    std::vector<uint32_t> at;
    uint32_t next = 0;
    for (F1Model_t const& s : models) {
      at.push_back(next);
      if (s.record) {
        records.push_back(linkattr::EncodeNodeRecord(*s.record));
        next += static_cast<uint32_t>(records.back().size());
      }
    }
    net::Net_t model;
    model.netFlags = netFlags;
    for (size_t i = 0; i < models.size(); ++i) {
      net::F1Link_t k;
      k.levels = {{{1, static_cast<uint8_t>(i + 1)}}};
      k.hasNodes = models[i].record.has_value();
      if (!models[i].adr.empty()) {
        model.adrFormat = 20;
        k.hasAdr = true;
        k.nameInfo = 0x10;  // fixed name mask 1: no name-mask stream in the address data
        k.tail = models[i].adr;
      }
      if (k.hasNodes) {
        Bytes const ptr = linkattr::EncodeNodePointer(at[i], 2, models[i].usage);
        k.tail.insert(k.tail.end(), ptr.begin(), ptr.end());
      }
      model.f1.push_back(k);
    }
    mNet = net::BuildNetFile(model);
    Tile_t t = FullTile("ROADS", {{0, false, 24, 1}});
    Subdivision_t sub;
    sub.lat = 0x1000, sub.lon = 0x2000;
    for (size_t i = 0; i < models.size(); ++i) {
      Feature_t f;
      f.type = models[i].lineType;
      f.points = models[i].points;
      bool const marked = !models[i].marks.empty();
      f.label = (marked ? 0xC00000u : 0x800000u) | mNet.f1Offsets[i];
      if (marked) {
        f.stream.extraBits = 1;
        f.stream.extra = models[i].marks;
      }
      sub.lines.push_back(f);
    }
    t.subdivisions = {sub};
    Bytes data;
    for (Bytes const& r : records) data.insert(data.end(), r.begin(), r.end());
    Built_t built = linkattr::BuildF1Tile(t, mNet.bytes, data);
    if (graph != nullptr) {
      graph->ownLinkIds = {0x111, mNet.f1Offsets[0], 0x333};
      Bytes nod = tlx::mapbuild::road::BuildF1Nod(*graph);
      linkattr::AppendLinkData(&nod, {data});
      built.Truncate(".NOD", 0);
      built.Patch(".NOD", 0, nod);
    }
    EXPECT_EQ(MDB_OK, mFolder.Open(built));
    MDB_work_area_tag_type& area = mFolder.Area();
    EXPECT_EQ(0u, area.nod.f2_node_len);
    area.cur_lvl = area.min_lvl;
    return area;
  }
  MDB_ulnk_hdr_type Header(uint32_t i) {
    MDB_ulnk_hdr_type h;
    h.lnk_ofs = mNet.f1Offsets[i];
    EXPECT_EQ(MDB_OK, MDB_get_lnk_hdr(&mFolder.Area(), &h, 0, nullptr, 0));
    return h;
  }
  TileFolder_t mFolder;
  net::NetFile_t mNet;
};

linkattr::NodeRecord_t Nodes(uint16_t points, std::vector<uint16_t> at, uint8_t road = 3, uint8_t speed = 5) {
  linkattr::NodeRecord_t r;
  r.nodeList = true;
  r.firstNode = 0x1234;
  r.points = points;
  r.nodePoints = std::move(at);
  r.roadCls = road;
  r.speedCls = speed;
  return r;
}

TEST_F(UntF1Attributes, ClassesUsageAndBothEnds) {
  struct Case {
    F1Model_t model;
    uint8_t road, speed, usage, ends;
  };
  std::vector<Case> cases = {
      // Points 0 and 7 of eight: point 7 is bit 7 of the first node-bits byte.
      {{Nodes(8, {0, 7})}, 3, 5, 0, 1},
      {{Nodes(8, {0})}, 3, 5, 0, 0},
      {{Nodes(8, {7})}, 3, 5, 0, 0},
      // Point 8 of nine lies in the second byte.
      {{Nodes(9, {0, 8}, 6, 2)}, 6, 2, 0, 1},
      {{Nodes(9, {0, 7}, 6, 2)}, 6, 2, 0, 0},
      // Without node data the classes come from the first line's type, and so does the
      // usage kind.
      {{std::nullopt, 27}, 4, 0, 4, 0},
      {{std::nullopt, 12}, 4, 1, 2, 0},
      {{std::nullopt, 8}, 4, 1, 3, 0},
      {{std::nullopt, 5}, 1, 3, 0, 0},
      {{std::nullopt, 10}, 0, 1, 0, 0},
      // A node record without the usage flag: the line type still gives the usage kind.
      {{Nodes(8, {0, 7}, 2, 4), 9, 6}, 2, 4, 3, 1},
  };
  std::vector<F1Model_t> models;
  for (Case const& c : cases) models.push_back(c.model);
  MDB_work_area_tag_type& area = Open(models);
  for (size_t i = 0; i < cases.size(); ++i) {
    MDB_ulnk_hdr_type h = Header(static_cast<uint32_t>(i));
    uint8_t road = 99, speed = 99, usage = 99, ends = 99, cflag = 99;
    ASSERT_EQ(MDB_OK, MDB_get_lnk_rte_info(&area, &h, &road, &speed, &usage, &ends, &cflag)) << i;
    EXPECT_EQ(cases[i].road, road) << i;
    EXPECT_EQ(cases[i].speed, speed) << i;
    EXPECT_EQ(cases[i].usage, usage) << i;
    EXPECT_EQ(cases[i].ends, ends) << i;
    uint16_t type = 0;
    ASSERT_EQ(MDB_OK, mdb_get_lnk_type(&area, &h, &type));
    EXPECT_EQ(cases[i].model.lineType, type) << i;
  }
  // Without node data and no class asked there is nothing to answer.
  MDB_ulnk_hdr_type h = Header(5);
  uint8_t usage = 0;
  EXPECT_EQ(MDB_NONE, MDB_get_lnk_rte_info(&area, &h, nullptr, nullptr, &usage, nullptr, nullptr));
  EXPECT_EQ(4, usage);
  // The extended set of a first-format link: its classes and the first-format constants.
  // The records' node ids are not in this tile's routing graph, so no adjacency is read.
  MDB_lnk_f1_adj_src_type const noAdjacencies;
  mdb_set_lnk_f1_adj_src(&noAdjacencies);
  MDB_lnk_rte_info_ex_wa_t ex;
  uint8_t ends = 0;
  ex.ends_out = &ends;
  h = Header(0);
  ASSERT_EQ(MDB_OK, MDB_get_lnk_rte_info_ex(&area, &h, &ex));
  EXPECT_EQ(3, ex.road_cls);
  EXPECT_EQ(5, ex.spd_cls);
  EXPECT_EQ(7, ex.spd_code);
  EXPECT_EQ(1, ends);
}

TEST_F(UntF1Attributes, NodePointerBehindTheAddressData) {
  // Address data of one segment without lists or number stream (2 bytes), and one with a
  // 2-byte number stream (5 bytes); the node pointer follows each.
  F1Model_t bare{Nodes(8, {0, 7}, 2, 4)};
  F1Model_t a{Nodes(8, {0, 7}, 6, 1), 1, 5};
  a.adr = {0x00, 0xBC};
  F1Model_t b{Nodes(9, {0, 8}, 1, 3), 1, 2};
  b.adr = {0x00, 0x3C, 0x02, 0x55, 0xAA};
  F1Model_t c{std::nullopt};
  c.adr = {0x00, 0xBC};
  MDB_work_area_tag_type& area = Open({bare, a, b, c}, /*netFlags=*/1);
  uint32_t record[3] = {};
  uint32_t const size0 = static_cast<uint32_t>(linkattr::EncodeNodeRecord(*bare.record).size());
  uint32_t const size1 = static_cast<uint32_t>(linkattr::EncodeNodeRecord(*a.record).size());
  uint32_t const at[3] = {0, size0, size0 + size1};
  for (uint32_t i = 0; i < 3; ++i) {
    MDB_ulnk_hdr_type h = Header(i);
    EXPECT_EQ(i > 0, h.has_adr != 0) << i;
    uint8_t n = 0;
    ASSERT_EQ(MDB_OK, mdb_get_lnk_nodes_offset(&area, &h, &record[i], &n)) << i;
    EXPECT_EQ(area.nod.f1_lnk_ofst + at[i], record[i]) << i;
  }
  struct Want {
    uint8_t road, speed, usage, ends;
  };
  Want const want[3] = {{2, 4, 0, 1}, {6, 1, 5, 1}, {1, 3, 2, 1}};
  for (uint32_t i = 0; i < 3; ++i) {
    MDB_ulnk_hdr_type h = Header(i);
    uint8_t road = 99, speed = 99, usage = 99, ends = 99;
    ASSERT_EQ(MDB_OK, MDB_get_lnk_rte_info(&area, &h, &road, &speed, &usage, &ends, nullptr)) << i;
    EXPECT_EQ(want[i].road, road) << i;
    EXPECT_EQ(want[i].speed, speed) << i;
    EXPECT_EQ(want[i].usage, usage) << i;
    EXPECT_EQ(want[i].ends, ends) << i;
  }
  // Address data without node data: nothing to point at.
  MDB_ulnk_hdr_type h = Header(3);
  uint32_t pos = 0;
  uint8_t n = 0;
  EXPECT_EQ(MDB_NONE, mdb_get_lnk_nodes_offset(&area, &h, &pos, &n));
}

TEST_F(UntF1Attributes, UsageFromTheNodePointer) {
  F1Model_t a{Nodes(8, {0, 7}), 27, 3};
  F1Model_t b{std::nullopt, 27, 0};
  MDB_work_area_tag_type& area = Open({a, b}, /*netFlags=*/1);
  uint8_t usage = 0;
  MDB_ulnk_hdr_type h = Header(0);
  ASSERT_EQ(MDB_OK, MDB_get_lnk_rte_info(&area, &h, nullptr, nullptr, &usage, nullptr, nullptr));
  EXPECT_EQ(3, usage);
  h = Header(1);
  EXPECT_EQ(MDB_NONE, MDB_get_lnk_rte_info(&area, &h, nullptr, nullptr, &usage, nullptr, nullptr));
  EXPECT_EQ(4, usage);
}

// The sign records of a first-format link stand in the block behind its node record (node
// list skipped): two 4-byte records (4-bit indexes), read through the link's own lookup.
TEST_F(UntF1Attributes, RoadSignRecordsBehindTheNodeRecord) {
  Bytes const field = {0x05,                      // 4-bit dest and sign indexes, no explicit length
                       0x52, 0x23, 0x01, 0x40,    // dest 2, sign 5, sign link 0x123, text 1
                       0x36, 0x77, 0x00, 0x00};   // dest 6, sign 3, sign link 0x77, text 0
  linkattr::NodeRecord_t signs = Nodes(12, {0, 11});
  signs.signBlock = field;
  linkattr::NodeRecord_t texts = Nodes(4, {0, 3});
  texts.secondBlock = Bytes{0x00, 0x00};
  F1Model_t const models[] = {F1Model_t{signs}, F1Model_t{Nodes(4, {0, 3})}, F1Model_t{texts},
                              F1Model_t{std::nullopt}};
  MDB_work_area_tag_type& area = Open({models[0], models[1], models[2], models[3]});
  MDB_rte_sign_sws_type sws;
  sws.lnk_id = Header(0).lnk_ofs;
  sws.lo_pnt_idx = 11;  // given high to low
  sws.hi_pnt_idx = 0;
  EXPECT_TRUE(MDB_is_link_road_sign_dest(&area, sws.lnk_id));
  ASSERT_EQ(MDB_OK, MDB_get_1st_road_sign(&area, &sws));
  EXPECT_EQ(2, sws.loc.dest_pnt_idx);
  EXPECT_EQ(5, sws.loc.sign_pnt_idx);
  EXPECT_EQ(0x123u, sws.loc.sign_lnk_id);
  EXPECT_EQ(1, sws.loc.txt_ndx);
  ASSERT_EQ(MDB_OK, MDB_get_nxt_road_sign(&area, &sws));
  EXPECT_EQ(6, sws.loc.dest_pnt_idx);
  EXPECT_EQ(3, sws.loc.sign_pnt_idx);
  EXPECT_EQ(0x77u, sws.loc.sign_lnk_id);
  EXPECT_EQ(MDB_NONE, MDB_get_nxt_road_sign(&area, &sws));
  // No guidance byte, only a text field, no node data at all: no sign records.
  for (uint32_t i = 1; i < 4; ++i) {
    MDB_rte_sign_sws_type none;
    none.lnk_id = Header(i).lnk_ofs;
    none.hi_pnt_idx = 10;
    EXPECT_FALSE(MDB_is_link_road_sign_dest(&area, none.lnk_id)) << i;
    EXPECT_EQ(MDB_NONE, MDB_get_1st_road_sign(&area, &none)) << i;
  }
}

TEST_F(UntF1Attributes, GuidanceAttributesOfASegment) {
  auto guided = [](uint8_t kind, Bytes data, bool signs, bool second) {
    linkattr::NodeRecord_t r = Nodes(4, {0, 3});
    r.guidanceKind = kind;
    r.guidance = std::move(data);
    if (signs) r.signBlock = Bytes{1, 2, 3};
    if (second) r.secondBlock = Bytes(200, 7);
    return F1Model_t{r};
  };
  // Kind 3 by hand: a length of 4, header 0x0140 (3-bit keys, one-byte entries, attribute
  // bits 0 and 2 present), entries key 1 with bit 0 and key 4 with bit 2.
  Bytes const hand3 = {0x09, 0x40, 0x01, 0x09, 0x14};
  std::vector<linkattr::Kind3Entry_t> const entries = {{1, 0x01}, {4, 0x04}, {6, 0x05}};
  std::vector<F1Model_t> models = {
      guided(1, {0xA3}, true, false),
      guided(2, {5, 0x9C}, false, true),
      guided(3, hand3, true, true),
      guided(3, linkattr::GuidanceKind3(entries, 5, 0x05, true, false), false, false),
      guided(3, linkattr::GuidanceKind3(entries, 10, 0x05, false, true), false, false),
      guided(3, linkattr::GuidanceKind3(entries, 4, 0x05, true, true), false, false),
      F1Model_t{Nodes(4, {0, 3})},
  };
  MDB_work_area_tag_type& area = Open(models);
  struct Case {
    uint32_t link;
    uint8_t kind, signs;
    uint16_t seg;
    uint8_t attrs;
  } const cases[] = {
      // A kind-1 byte 0xA3: segment 3, bits 5 and 7 giving attribute bits 3 and 5.
      {0, 1, 1, 3, 0x28}, {0, 1, 1, 2, 0}, {1, 2, 0, 5, 0x9C}, {1, 2, 0, 4, 0},
      // A table whose first key is above the segment gives nothing.
      {2, 3, 1, 0, 0}, {2, 3, 1, 1, 0x01}, {2, 3, 1, 4, 0x04}, {2, 3, 1, 3, 0}, {2, 3, 1, 9, 0},
      {3, 3, 0, 6, 0x05}, {3, 3, 0, 4, 0x04}, {4, 3, 0, 6, 0x05}, {4, 3, 0, 1, 0x01}, {5, 3, 0, 6, 0x05},
      {6, 0, 0, 0, 0},
  };
  for (Case const& c : cases) {
    MDB_ulnk_hdr_type h = Header(c.link);
    uint32_t pos = 0;
    uint8_t kind = 9, signs = 9;
    ASSERT_EQ(MDB_OK, MDB_get_seg_guidance_offset(&area, &h, &pos, &kind, &signs)) << c.link;
    EXPECT_EQ(c.kind, kind) << c.link;
    EXPECT_EQ(c.signs, signs) << c.link;
    if (kind == 0) continue;
    uint8_t attrs = 99;
    ASSERT_EQ(MDB_OK, MDB_get_seg_guidance_attrs(&area, pos, kind, c.seg, &attrs)) << c.link << " " << c.seg;
    EXPECT_EQ(c.attrs, attrs) << c.link << " seg " << c.seg;
  }
  uint8_t attrs = 99;
  EXPECT_EQ(MDB_FAIL, MDB_get_seg_guidance_attrs(&area, 0, 0, 0, &attrs));
  EXPECT_EQ(MDB_FAIL, MDB_get_seg_guidance_attrs(&area, 0, 4, 0, &attrs));
  EXPECT_EQ(0, attrs);
}

TEST_F(UntF1Attributes, NodesAlongALink) {
  linkattr::NodeRecord_t none;  // a record without a node list
  none.guidanceKind = 1;
  none.guidance = {0x10};
  MDB_work_area_tag_type& area = Open({F1Model_t{Nodes(5, {0, 2, 4})}, F1Model_t{none}});
  uint32_t const link = mNet.f1Offsets[0];
  mdb_lnk_node_sws_type it;
  it.hdr = Header(1);
  uint32_t node = 0;
  EXPECT_EQ(MDB_NONE, mdb_get_1st_lnk_node(&area, &it, &node));
  EXPECT_EQ(kNone, node);
  // The second node is found from the first along the link: its last forward adjacency.
  gAdj[{0x1234, link}] = {Adj(0x2000, true), Adj(0x3000, true), Adj(0x4000, false)};
  gAdj[{0x3000, link}] = {Adj(0x5000, true)};
  MDB_lnk_f1_adj_src_type src;
  src.adj_list = FakeAdj;
  mdb_set_lnk_f1_adj_src(&src);
  std::vector<uint32_t> seen;
  mdb_lnk_node_sws_type walk;
  walk.hdr = Header(0);
  unsigned s = mdb_get_1st_lnk_node(&area, &walk, &node);
  for (; s == MDB_OK; s = mdb_get_nxt_lnk_node(&area, &walk, &node)) seen.push_back(node);
  EXPECT_EQ(MDB_NONE, s);
  EXPECT_EQ((std::vector<uint32_t>{0x1234, kNone, 0x3000, kNone, 0x5000}), seen);
  MDB_ulnk_hdr_type h = Header(0);
  uint32_t before = 0, after = 0;
  ASSERT_EQ(MDB_OK, MDB_get_lnk_seg_nodes(&area, &h, 1, 3, &before, &after));
  EXPECT_EQ(0x1234u, before);
  EXPECT_EQ(0x5000u, after);
  uint16_t idx = 0, cnt = 0;
  ASSERT_EQ(MDB_OK, MDB_get_node_segpoint_idx(&area, 0x5000, &h, &idx, &cnt));
  EXPECT_EQ(4, idx);
  EXPECT_EQ(2, cnt);
  EXPECT_EQ(MDB_NONE, MDB_get_node_segpoint_idx(&area, 0x6000, &h, &idx, &cnt));
  uint32_t nodes[8] = {};
  uint32_t count = 0;
  ASSERT_EQ(MDB_OK, MDB_lnk_all_seg_nodes(&area, link, 1, 4, nodes, &count, 8, 0));
  EXPECT_EQ((std::vector<uint32_t>{kNone, 0x3000, kNone, 0x5000}), std::vector<uint32_t>(nodes, nodes + count));
  ASSERT_EQ(MDB_OK, MDB_lnk_all_seg_nodes(&area, link, 1, 4, nodes, &count, 8, 1));
  EXPECT_EQ((std::vector<uint32_t>{0x1234, 0x3000, kNone, 0x5000}), std::vector<uint32_t>(nodes, nodes + count));
  // A span longer than the room: result 2, collection ended at max.
  EXPECT_EQ(MDB_NO_ROOM, MDB_lnk_all_seg_nodes(&area, link, 0, 4, nodes, &count, 2, 0));
  EXPECT_EQ(2u, count);
  EXPECT_EQ(MDB_FAIL, MDB_lnk_all_seg_nodes(&area, link, 3, 1, nodes, &count, 8, 0));
  // A node whose adjacencies lead nowhere forwards ends the walk with 1.
  gAdj[{0x3000, link}] = {Adj(0x1234, false)};
  mdb_lnk_node_sws_type broken;
  broken.hdr = Header(0);
  s = mdb_get_1st_lnk_node(&area, &broken, &node);
  while (s == MDB_OK) s = mdb_get_nxt_lnk_node(&area, &broken, &node);
  EXPECT_EQ(MDB_FAIL, s);
  // Rush-hour categories without rush-hour data are the speed class.
  uint8_t c1 = 0, c2 = 0;
  ASSERT_EQ(MDB_OK, MDB_get_lnk_rush_hour_info(&area, &h, &c1, &c2));
  EXPECT_EQ(5, c1);
  EXPECT_EQ(5, c2);
}

// Without a source of its own the walk reads the node graph of the map: the second node is
// the first node's forward neighbour along the link, and the extended attributes take the
// access values of that adjacency.
TEST_F(UntF1Attributes, NodesAlongALinkFromTheRoutingGraph) {
  tlx::mapbuild::road::F1Graph_t g;
  g.rushHour = {0x21, 0x2A, 0x33};  // link index 1: categories 2 and 5
  linkattr::NodeRecord_t r = Nodes(4, {0, 3});
  r.firstNode = 0;  // the graph's first node, whose first entry is link index 1 forwards
  MDB_work_area_tag_type& area = Open({F1Model_t{r}}, 0, &g);
  ASSERT_EQ(0u, g.nodeIds[0]);
  std::vector<uint32_t> seen;
  mdb_lnk_node_sws_type walk;
  walk.hdr = Header(0);
  uint32_t node = 0;
  unsigned s = mdb_get_1st_lnk_node(&area, &walk, &node);
  for (; s == MDB_OK; s = mdb_get_nxt_lnk_node(&area, &walk, &node)) seen.push_back(node);
  EXPECT_EQ(MDB_NONE, s);
  EXPECT_EQ((std::vector<uint32_t>{0, kNone, kNone, g.nodeIds[1]}), seen);
  MDB_ulnk_hdr_type h = Header(0);
  uint16_t idx = 0, cnt = 0;
  ASSERT_EQ(MDB_OK, MDB_get_node_segpoint_idx(&area, g.nodeIds[1], &h, &idx, &cnt));
  EXPECT_EQ(3, idx);
  EXPECT_EQ(1, cnt);
  // The same adjacency read straight from node access.
  MDB_rte_nod_wa_type nwa{};
  ASSERT_EQ(MDB_OK, MDB_open_rte_nod_work_area(&area, &nwa, 0, 0));
  MDB_adj_node_info_type adj[8];
  uint8_t n = 0;
  uint32_t const link = mNet.f1Offsets[0];
  ASSERT_EQ(MDB_OK, MDB_get_node_adj_list(&nwa, 0, adj, 8, &n, nullptr, &link, 0));
  ASSERT_EQ(1, n);
  EXPECT_EQ(g.nodeIds[1], adj[0].adj_node);
  MDB_lnk_rte_info_ex_wa_t ex;
  ASSERT_EQ(MDB_OK, MDB_get_lnk_rte_info_ex2(&area, &h, 0, &ex));
  EXPECT_EQ(static_cast<uint16_t>(adj[0].adj_type_bits << 10 | ((adj[0].adj_flags >> 17) & 0x3FF)), ex.info_u16);
  EXPECT_NE(0, ex.info_u16);
  EXPECT_EQ((adj[0].adj_flags >> 27) & 1, ex.w_b7);
  // The rush-hour categories: those of the link record that the first node's adjacency names,
  // found in the node's block.
  uint8_t c1 = 0, c2 = 0;
  ASSERT_EQ(MDB_OK, MDB_get_lnk_rush_hour_info(&area, &h, &c1, &c2));
  EXPECT_EQ(2, c1);
  EXPECT_EQ(5, c2);
  // An installed source that has no adjacencies stops the walk at the second node.
  MDB_lnk_f1_adj_src_type const empty;
  mdb_set_lnk_f1_adj_src(&empty);
  mdb_lnk_node_sws_type cut;
  cut.hdr = Header(0);
  s = mdb_get_1st_lnk_node(&area, &cut, &node);
  while (s == MDB_OK) s = mdb_get_nxt_lnk_node(&area, &cut, &node);
  EXPECT_EQ(MDB_FAIL, s);
}

// The default kind reader gives the straight-on test the links' routing kinds: a link of kind
// 3 (line type 8) does not continue a link of another kind, which every link has without it.
TEST_F(UntF1Attributes, StraightOnWithTheRoutingKindOfTheMap) {
  MDB_work_area_tag_type& area = Open({F1Model_t{std::nullopt, 1}, F1Model_t{std::nullopt, 8},
                                       F1Model_t{std::nullopt, 1}});
  auto adj = [&](uint32_t i, uint8_t heading) {
    MDB_adj_node_info_type a;
    a.adj_node = 0x100 + i;
    a.adj_link = mNet.f1Offsets[i];
    a.heading = heading;
    return a;
  };
  MDB_lnk_kind_reader_type const none{nullptr, nullptr};
  MDB_lnk_kind_reader_type const kinds = RTE_map_lnk_kind_reader();
  uint8_t kind = 0;
  MDB_ulnk_hdr_type scratch;
  ASSERT_EQ(MDB_OK, kinds.fn(kinds.ctx, &area, &scratch, mNet.f1Offsets[1], &kind));
  EXPECT_EQ(3, kind);
  struct Case {
    uint32_t on;  // the link straight on
    bool withKinds;
    uint8_t found;
  };
  for (Case const c : {Case{1, false, 1}, Case{1, true, 0}, Case{2, true, 1}}) {
    MDB_adj_node_info_type const adjs[2] = {adj(0, 0x00), adj(c.on, 0x80)};
    MDB_ulnk_hdr_type hdr;
    uint8_t out = 9;
    EXPECT_EQ(c.found, MDB_find_straight_adj(&area, adjs, 2, &hdr, 0, &out, 0, c.withKinds ? &kinds : &none))
        << c.on << " " << c.withKinds;
    EXPECT_EQ(c.found ? 1 : 2, out) << c.on << " " << c.withKinds;
  }
}

TEST_F(UntF1Attributes, CrossReferenceOfALine) {
  // Points are offsets from the subdivision's centre: east, then north.
  F1Model_t two{Nodes(3, {0, 2}), 1, 0, {{0, 0}, {20, 0}, {20, 20}}};
  F1Model_t one = two;
  one.lineType = 0x41;  // one-way
  MDB_work_area_tag_type& area = Open({two, one});
  MDB_uline_type line;
  MDB_init_line(&line, (1u << 16) | 1);
  ASSERT_EQ(MDB_OK, MDB_get_line(&area, &line, 0x7FFF, nullptr));
  ASSERT_EQ(3u, line.ual.pnts.size());
  std::vector<scposn_type> const pts = line.ual.pnts;
  // A position just east of the middle of the second segment (which runs north).
  scposn_type const near{pts[1].lat + (pts[2].lat - pts[1].lat) / 2, pts[1].lon + 300};
  for (uint32_t i : {0u, 1u}) {
    MDB_nrst_linfo_type info;
    ASSERT_EQ(MDB_OK, MDB_xref_line(&area, (1u << 16) | (i + 1), &near, &line, 0x7FFF, &info)) << i;
    EXPECT_EQ((1u << 16) | (i + 1), info.line_id);
    EXPECT_EQ(mNet.f1Offsets[i], info.lnk_ofs);
    EXPECT_EQ(1, info.seg_ndx);
    EXPECT_EQ(1, info.seg_pos);
    EXPECT_EQ(near.lat, info.posn.lat);
    EXPECT_EQ(pts[1].lon, info.posn.lon);
    EXPECT_EQ(i == 0 ? 10 : 2, info.dir) << i;
  }
  // The link's own walk: the line's position within its link.
  MDB_nrst_linfo_type info;
  info.lnk_ofs = mNet.f1Offsets[0];
  ASSERT_EQ(MDB_OK, MDB_get_lnk_xref(&area, &pts[0], &line, 0x7FFF, &info));
  EXPECT_EQ(0u, info.line_id);
  EXPECT_EQ(0, info.seg_ndx);
  EXPECT_EQ(0, info.seg_pos);
  EXPECT_EQ(0u, info.metric);
  // A position on the last point gives the last segment and place 2.
  info = MDB_nrst_linfo_type{};
  info.lnk_ofs = mNet.f1Offsets[1];
  ASSERT_EQ(MDB_OK, MDB_get_lnk_xref(&area, &pts[2], &line, 0x7FFF, &info));
  EXPECT_EQ(1, info.seg_ndx);
  EXPECT_EQ(2, info.seg_pos);
  EXPECT_EQ(2, info.dir);
  // No link: the record stays as given.
  info = MDB_nrst_linfo_type{};
  ASSERT_EQ(MDB_OK, MDB_get_lnk_xref(&area, &pts[2], &line, 0x7FFF, &info));
  EXPECT_EQ(kNone, info.metric);
}

TEST_F(UntF1Attributes, NodePointsOfMarkedLines) {
  // Five points, node marks on points 1, 2 and 3 (the last point counts as a node point).
  F1Model_t s{Nodes(5, {0, 1, 2, 3, 4}), 1, 0, {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 20}}};
  s.marks = {0u, 1u, 1u, 1u, 0u};
  MDB_work_area_tag_type& area = Open({s});
  MDB_uline_type line;
  MDB_init_line(&line, (1u << 16) | 1);
  ASSERT_EQ(MDB_OK, MDB_get_line(&area, &line, 0x7FFF, nullptr));
  std::vector<scposn_type> pts = line.ual.pnts;
  ASSERT_EQ(5u, pts.size());
  for (scposn_type& p : pts) p.lat &= ~1;
  void* list = nullptr;
  ASSERT_EQ(MDB_OK, MDB_get_link_aseg_line(&area, mNet.f1Offsets[0], 3, 1, 0, &list));
  ASSERT_NE(nullptr, list);
  auto const* got = static_cast<MDB_link_aseg_line_type*>(list);
  ASSERT_EQ(3u, got->count);
  for (uint32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(pts[3 - i].lat, got->pnts[i].lat) << i;
    EXPECT_EQ(pts[3 - i].lon, got->pnts[i].lon) << i;
  }
  // A list that is not empty is freed and refused; equal ordinals are refused.
  EXPECT_EQ(MDB_FAIL, MDB_get_link_aseg_line(&area, mNet.f1Offsets[0], 0, 4, 0, &list));
  EXPECT_EQ(nullptr, list);
  EXPECT_EQ(MDB_FAIL, MDB_get_link_aseg_line(&area, mNet.f1Offsets[0], 2, 2, 0, &list));
  // Beyond the last node point: no list.
  ASSERT_EQ(MDB_OK, MDB_get_link_aseg_line(&area, mNet.f1Offsets[0], 0, 6, 0, &list));
  EXPECT_EQ(nullptr, list);
  // With marks kept, the inner node points stay odd.
  ASSERT_EQ(MDB_OK, MDB_get_link_aseg_line(&area, mNet.f1Offsets[0], 0, 2, 1, &list));
  got = static_cast<MDB_link_aseg_line_type*>(list);
  ASSERT_EQ(3u, got->count);
  EXPECT_EQ(0, got->pnts[0].lat & 1);
  EXPECT_EQ(1, got->pnts[1].lat & 1);
  MDB_free_link_aseg_line(list);
  // Between ordinals 1 and 4: the first marked point and the link's last point.
  uint16_t const ords[2] = {1, 4};
  scposn_type out[2];
  MDB_sublink_type sub;
  ASSERT_EQ(MDB_OK, MDB_get_sublink_aseg_idxs(&area, &line, 0x7FFF, mNet.f1Offsets[0], ords, out, &sub));
  EXPECT_EQ(pts[1].lat, out[0].lat);
  EXPECT_EQ(pts[4].lat, out[1].lat);
  EXPECT_EQ(1, sub.first_pnt);
  EXPECT_EQ(4, sub.last_pnt);
  uint32_t const len = MDB_flat_dist(&pts[1], &pts[2]) + MDB_flat_dist(&pts[2], &pts[3]) + MDB_flat_dist(&pts[3], &pts[4]);
  EXPECT_EQ(len, sub.len_lvl >> 4);
  uint16_t const far[2] = {1, 7};
  EXPECT_EQ(MDB_FAIL, MDB_get_sublink_aseg_idxs(&area, &line, 0x7FFF, mNet.f1Offsets[0], far, out, &sub));
  // The node-point ordinal of the nearest segment.
  MDB_nrst_linfo_type info;
  info.lnk_ofs = mNet.f1Offsets[0];
  MDB_nrst_aseg_type aseg;
  scposn_type const mid{(pts[2].lat + pts[3].lat) / 2, (pts[2].lon + pts[3].lon) / 2};
  ASSERT_EQ(MDB_OK, MDB_get_lnk_xref_aseg(&area, &mid, &line, 0x7FFF, &info, &aseg));
  EXPECT_EQ(2, info.seg_ndx);
  EXPECT_EQ(2, aseg.ordinal);
  EXPECT_EQ(1, aseg.aseg_pos);
  ASSERT_EQ(MDB_OK, MDB_get_lnk_xref_aseg(&area, &pts[3], &line, 0x7FFF, &info, &aseg));
  // A tie between the end of segment 2 and the start of segment 3 takes the later one.
  EXPECT_EQ(3, info.seg_ndx);
  EXPECT_EQ(3, aseg.ordinal);
  EXPECT_EQ(0, aseg.aseg_pos);
}

// The builder's sample tile of first-format links (the fuzz seeds' base) reads back as built.
TEST(UntF1SampleTile, ReadsBackAsBuilt) {
  linkattr::SampleTile_t const sample = linkattr::SampleF1Tile();
  TileFolder_t folder;
  ASSERT_EQ(MDB_OK, folder.Open(linkattr::WithLinkData(sample, linkattr::SampleF1LinkData())));
  MDB_work_area_tag_type& area = folder.Area();
  area.cur_lvl = area.min_lvl;
  struct Case {
    uint8_t kind;
    uint16_t seg;
    uint8_t attrs;
  } const cases[] = {{0, 0, 0}, {1, 3, 0x28}, {2, 2, 0x5A}, {3, 4, 0x81}, {3, 3, 0x02}, {0, 0, 0}};
  for (uint32_t i = 0; i < sample.links.size(); ++i) {
    MDB_ulnk_hdr_type h;
    h.lnk_ofs = sample.links[i];
    ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &h, 0, nullptr, 0));
    uint32_t pos = 0;
    uint8_t kind = 9, signs = 9, attrs = 0;
    ASSERT_EQ(MDB_OK, MDB_get_seg_guidance_offset(&area, &h, &pos, &kind, &signs));
    EXPECT_EQ(cases[i].kind, kind) << i;
    if (kind != 0) {
      ASSERT_EQ(MDB_OK, MDB_get_seg_guidance_attrs(&area, pos, kind, cases[i].seg, &attrs));
      EXPECT_EQ(cases[i].attrs, attrs) << i;
    }
    uint8_t road = 0, speed = 0;
    ASSERT_EQ(MDB_OK, MDB_get_lnk_rte_info(&area, &h, &road, &speed, nullptr, nullptr, nullptr));
    EXPECT_EQ(i == 4 ? 0 : 2, road) << i;
  }
}

// ---------------------------------------------------------------------------------------
// Second-format links of the builder's road tile.

class UntF2Attributes : public ::testing::Test {
 protected:
  void SetUp() override {
    linkgeo::SampleRoad(&mNodes, &mLinks);
    mRoad = linkgeo::BuildRoadTile(mNodes, mLinks);
    road::Graph_t& g = *mRoad.tile.roadGraph;
    // Link 2 (three lines over four nodes): speed class 5, road class 3, one-way; link 1
    // has rush-hour categories.
    for (road::Link_t& k : g.links) {
      if (k.netId == mRoad.netIds[2]) k.speedCat = 5, k.level = 3, k.oneWay = true;
    }
    g.rushHour[mRoad.netIds[1]] = {2, 6};
    mNodeIds = road::BuildNod(g).nodeIds;
    Built_t built = Build(mRoad.tile);
    built.Truncate(".NET", 0);
    built.Patch(".NET", 0, mRoad.net);
    ASSERT_EQ(MDB_OK, mFolder.Open(built));
    ASSERT_NE(0u, Area().nod.f2_node_len);
    Area().cur_lvl = Area().min_lvl;
  }
  MDB_work_area_tag_type& Area() { return mFolder.Area(); }
  MDB_ulnk_hdr_type Header(uint32_t i) {
    MDB_ulnk_hdr_type h;
    h.lnk_ofs = mRoad.netIds[i];
    EXPECT_EQ(MDB_OK, MDB_get_lnk_hdr(&Area(), &h, 0, nullptr, 0));
    return h;
  }
  scposn_type Node(uint32_t model) const { return scposn_type{mNodes[model].lat, mNodes[model].lon}; }
  std::vector<scposn_type> Line(uint32_t link, uint32_t line) const {
    std::vector<scposn_type> out;
    for (linkgeo::Point_t const& p : linkgeo::ExpectedLine(mLinks[link], mNodes, line)) out.push_back({p.lat, p.lon});
    return out;
  }

  std::vector<road::Node_t> mNodes;
  std::vector<linkgeo::Link_t> mLinks;
  linkgeo::RoadTile_t mRoad;
  std::vector<uint32_t> mNodeIds;
  TileFolder_t mFolder;
};

TEST_F(UntF2Attributes, ClassesAndRushHourFromTheLinkRecords) {
  MDB_ulnk_hdr_type h = Header(2);
  uint8_t road = 0, speed = 0, usage = 9, ends = 0, cflag = 0;
  ASSERT_EQ(MDB_OK, MDB_get_lnk_rte_info(&Area(), &h, &road, &speed, &usage, &ends, &cflag));
  EXPECT_EQ(3, road);
  EXPECT_EQ(5, speed);
  EXPECT_EQ(0, usage);
  EXPECT_EQ(1, ends);
  EXPECT_EQ(1, cflag);  // the one-way bit
  h = Header(0);
  ASSERT_EQ(MDB_OK, MDB_get_lnk_rte_info(&Area(), &h, &road, &speed, nullptr, nullptr, &cflag));
  EXPECT_EQ(0, road);
  EXPECT_EQ(0, cflag);
  // The extended set: the record's classes and bits, both ends through the walk.
  MDB_lnk_rte_info_ex_wa_t ex;
  ex.ends_out = &ends;
  h = Header(2);
  ASSERT_EQ(MDB_OK, MDB_get_lnk_rte_info_ex2(&Area(), &h, 1, &ex));
  EXPECT_EQ(3, ex.road_cls);
  EXPECT_EQ(5, ex.spd_cls);
  EXPECT_EQ(1, ex.w_b3);
  EXPECT_EQ(0, ex.gdn_attrs);
  EXPECT_EQ(1, ends);
  uint8_t c1 = 0, c2 = 0;
  h = Header(1);
  ASSERT_EQ(MDB_OK, MDB_get_lnk_rush_hour_info(&Area(), &h, &c1, &c2));
  EXPECT_EQ(2, c1);
  EXPECT_EQ(6, c2);
  h = Header(2);
  ASSERT_EQ(MDB_OK, MDB_get_lnk_rush_hour_info(&Area(), &h, &c1, &c2));
  EXPECT_EQ(0, c1);
  EXPECT_EQ(0, c2);
  // A link index outside its block.
  MDB_rte_node_block_type blk;
  ASSERT_EQ(MDB_OK, mdb_get_blk_from_ndx_frmt2(&Area().nod, h.nod_blk, &blk));
  EXPECT_EQ(MDB_FAIL, mdb_get_rushhour_cats(&Area().nod, &blk, blk.link_cnt, &c1, &c2));
}

// In rush-hour routing the adjacencies of link 1 carry its categories as their road class
// (choice 1 the first, 2 the second) with adj_attr_lo bits 0-2 set; the others carry their
// own categories (none given: 0).
TEST_F(UntF2Attributes, RushHourCategoriesInTheAdjacencyLists) {
  MDB_rte_nod_wa_type nwa{};
  ASSERT_EQ(MDB_OK, MDB_open_rte_nod_work_area(&Area(), &nwa, 0, 0));
  uint32_t const rushLink = mRoad.netIds[1];
  struct Choice {
    uint8_t mode, cat;
  };
  size_t seen = 0;
  for (uint32_t node : mNodeIds) {
    auto read = [&](uint8_t mode, std::vector<MDB_adj_node_info_type>* out) {
      MDB_rte_cfg_type cfg{};
      cfg.vehicle_subkind = 255;
      cfg.rush_hour_mode = mode;
      MDB_rte_node_info_type info;
      info.node_id = node;
      MDB_rte_node_block_type blk;
      ASSERT_EQ(MDB_OK, MDB_get_node_info(&nwa, &blk, &info));
      MDB_adj_node_info_type adj[16];
      uint8_t cnt = 0;
      ASSERT_EQ(MDB_OK, MDB_rte_get_node_adj_list(&nwa, nullptr, &cfg, &info, &blk, adj, 16, &cnt, nullptr, nullptr));
      out->assign(adj, adj + cnt);
    };
    std::vector<MDB_adj_node_info_type> plain;
    read(0, &plain);
    for (Choice const c : {Choice{1, 2}, Choice{2, 6}}) {
      std::vector<MDB_adj_node_info_type> rush;
      read(c.mode, &rush);
      ASSERT_EQ(plain.size(), rush.size());
      for (size_t i = 0; i < rush.size(); ++i) {
        if (rush[i].adj_node == 0xFFFFFFFFu) continue;  // a stub has no link record
        uint32_t const want = rush[i].adj_link == rushLink ? c.cat : 0;
        EXPECT_EQ(want, (rush[i].adj_flags >> 14) & 7) << node << " " << i;
        EXPECT_EQ(7, rush[i].adj_attr_lo & 7) << node << " " << i;
        EXPECT_EQ(plain[i].adj_flags & ~(7u << 14), rush[i].adj_flags & ~(7u << 14)) << node << " " << i;
        if (rush[i].adj_link == rushLink) ++seen;
      }
    }
  }
  EXPECT_GT(seen, 0u);
}

TEST_F(UntF2Attributes, NodesAndNodePointsAlongALink) {
  // Link 2 runs over model nodes 2, 3, 4, 5, one line between each two.
  uint32_t const link = mRoad.netIds[2];
  std::vector<uint32_t> const want = {mNodeIds[2], mNodeIds[3], mNodeIds[4], mNodeIds[5]};
  uint32_t nodes[8] = {};
  uint32_t count = 0;
  ASSERT_EQ(MDB_OK, MDB_lnk_all_seg_nodes(&Area(), link, 0, 3, nodes, &count, 8, 0));
  EXPECT_EQ(want, std::vector<uint32_t>(nodes, nodes + count));
  MDB_ulnk_hdr_type h = Header(2);
  uint16_t idx = 0, cnt = 0;
  ASSERT_EQ(MDB_OK, MDB_get_node_segpoint_idx(&Area(), mNodeIds[4], &h, &idx, &cnt));
  EXPECT_EQ(2, idx);
  EXPECT_EQ(2, cnt);
  uint32_t before = 0, after = 0;
  ASSERT_EQ(MDB_OK, MDB_get_lnk_seg_nodes(&Area(), &h, 1, 2, &before, &after));
  EXPECT_EQ(mNodeIds[3], before);
  EXPECT_EQ(mNodeIds[4], after);
  // The node's point: line 1, point 1, after the lengths of two segments.
  MDB_uline_type line;
  for (uint32_t k : {2u, 5u}) {
    MDB_rte_aseg_info_tag_type rec;
    rec.link = link;
    rec.node = mNodeIds[k];
    ASSERT_EQ(MDB_OK, MDB_get_node_segpoint(&Area(), &line, 0x7FFF, &rec)) << k;
    EXPECT_EQ(Node(k).lat, rec.pnt.lat) << k;
    EXPECT_EQ(Node(k).lon, rec.pnt.lon) << k;
    EXPECT_EQ(k - 2u, rec.node_pnt_ndx);
    EXPECT_EQ(k == 2 ? 0 : 2, rec.line_ndx) << k;
    EXPECT_EQ(5, rec.spd_cls);
    uint32_t model = 0;
    for (uint32_t j = 2; j < k; ++j) {
      scposn_type const a = Node(j), b = Node(j + 1);
      model += MDB_flat_dist(&a, &b);
    }
    EXPECT_NEAR(model, rec.dist, 4.0) << k;
  }
  // The points between node points 1 and 3, reversed for a = 3, b = 1.
  void* list = nullptr;
  ASSERT_EQ(MDB_OK, MDB_get_link_aseg_line(&Area(), link, 3, 1, 0, &list));
  ASSERT_NE(nullptr, list);
  auto const* got = static_cast<MDB_link_aseg_line_type*>(list);
  std::vector<std::pair<int32_t, int32_t>> seen, expect;
  for (uint32_t i = 0; i < got->count; ++i) seen.emplace_back(got->pnts[i].lat, got->pnts[i].lon);
  for (uint32_t k : {5u, 4u, 3u}) expect.emplace_back(Node(k).lat, Node(k).lon);
  EXPECT_EQ(expect, seen);
  MDB_free_link_aseg_line(list);
  // A link without inner node points: ordinals 0 and 1 are its first and last point.
  uint16_t const ords[2] = {0, 1};
  scposn_type out[2];
  MDB_sublink_type sub;
  ASSERT_EQ(MDB_OK, MDB_get_sublink_aseg_idxs(&Area(), &line, 0x7FFF, mRoad.netIds[1], ords, out, &sub));
  std::vector<scposn_type> const curve = Line(1, 0);
  EXPECT_EQ(curve.front().lat, out[0].lat);
  EXPECT_EQ(curve.front().lon, out[0].lon);
  EXPECT_EQ(curve.back().lat, out[1].lat);
  EXPECT_EQ(curve.back().lon, out[1].lon);
  EXPECT_EQ(static_cast<uint16_t>(curve.size() - 1), sub.last_pnt);
}

// The route step's default readers over this map: the avoidance lookups of line-point
// indexes, node positions, adjacencies and a link's points between two positions, and the
// road walk's adjacencies.
// A node's segment point found before on a link of the open tile is taken again: over every
// link and node of the sample road (nodes off a link answer without being kept), in two read
// forms, the kept answers are the walk's (status, record, the line left behind), the second
// round comes from what was kept, and a tile opened in its place is walked afresh.
TEST_F(UntF2Attributes, KeptNodeSegmentPointsAreTheWalks) {
  struct Answer_t {
    unsigned status;
    MDB_rte_aseg_info_tag_type rec;
    MDB_uline_type line;
  };
  auto answers = [&] {
    std::vector<Answer_t> out;
    for (uint32_t link : mRoad.netIds)
      for (uint32_t node : mNodeIds)
        for (uint16_t opts : {uint16_t{0x7FFF}, uint16_t{0x101}}) {
          Answer_t a;
          a.rec.link = link;
          a.rec.node = node;
          a.rec.dist = 0xEEEE;
          a.status = MDB_get_node_segpoint(&Area(), &a.line, opts, &a.rec);
          out.push_back(a);
        }
    return out;
  };
  auto same = [](std::vector<Answer_t> const& x, std::vector<Answer_t> const& y) {
    ASSERT_EQ(x.size(), y.size());
    uint32_t found = 0;
    for (size_t i = 0; i < x.size(); ++i) {
      SCOPED_TRACE(i);
      Answer_t const &a = x[i], &b = y[i];
      ASSERT_EQ(a.status, b.status);
      EXPECT_EQ(a.rec.line_ndx, b.rec.line_ndx);
      EXPECT_EQ(a.rec.pnt.lat, b.rec.pnt.lat);
      EXPECT_EQ(a.rec.pnt.lon, b.rec.pnt.lon);
      EXPECT_EQ(a.rec.pnt_ndx, b.rec.pnt_ndx);
      EXPECT_EQ(a.rec.node_pnt_ndx, b.rec.node_pnt_ndx);
      EXPECT_EQ(a.rec.node_cnt, b.rec.node_cnt);
      EXPECT_EQ(a.rec.spd_cls, b.rec.spd_cls);
      EXPECT_EQ(a.rec.dist, b.rec.dist);
      if (a.status != MDB_OK) continue;
      ++found;
      EXPECT_EQ(a.line.ual.lctn, b.line.ual.lctn);
      EXPECT_EQ(a.line.ual.type, b.line.ual.type);
      EXPECT_EQ(a.line.net_off, b.line.net_off);
      EXPECT_EQ(a.line.lnk_ndx, b.line.lnk_ndx);
      EXPECT_EQ(a.line.lnk_class, b.line.lnk_class);
      ASSERT_EQ(a.line.ual.pnts.size(), b.line.ual.pnts.size());
      for (size_t k = 0; k < a.line.ual.pnts.size(); ++k) {
        EXPECT_EQ(a.line.ual.pnts[k].lat, b.line.ual.pnts[k].lat) << k;
        EXPECT_EQ(a.line.ual.pnts[k].lon, b.line.ual.pnts[k].lon) << k;
      }
    }
    EXPECT_GE(found, 8u);
  };
  bool const was = mdb_set_node_segpoint_memo(false);
  EXPECT_TRUE(was);
  // The link node walks kept per link too: walked afresh here, taken as kept after.
  EXPECT_TRUE(mdb_set_lnk_node_walk_memo(false));
  auto const walked = answers();
  mdb_set_node_segpoint_memo(true);
  mdb_set_lnk_node_walk_memo(true);
  uint64_t const walk_hits = mdb_lnk_node_walk_memo_hits();
  uint64_t const hits = mdb_node_segpoint_memo_hits();
  auto const first = answers();
  uint64_t const first_hits = mdb_node_segpoint_memo_hits() - hits;
  auto const kept = answers();
  uint64_t const kept_hits = mdb_node_segpoint_memo_hits() - hits - first_hits;
  same(walked, first);
  same(walked, kept);
  EXPECT_GE(mdb_lnk_node_walk_memo_hits() - walk_hits, mRoad.netIds.size()) << "node points from the kept walks";
  uint64_t const found = static_cast<uint64_t>(std::count_if(walked.begin(), walked.end(), [](Answer_t const& a) {
    return a.status == MDB_OK;
  }));
  EXPECT_EQ(first_hits, 0u);
  EXPECT_EQ(kept_hits, found);
  // The road with its second link's middle node moved, opened in the place of the first.
  std::vector<road::Node_t> moved = mNodes;
  moved[3].lat += 0x800;
  moved[3].lon -= 0x400;
  linkgeo::RoadTile_t const other = linkgeo::BuildRoadTile(moved, mLinks);
  Built_t built = Build(other.tile);
  built.Truncate(".NET", 0);
  built.Patch(".NET", 0, other.net);
  MDB_close(&Area());
  ASSERT_EQ(MDB_OK, mFolder.Open(built));
  Area().cur_lvl = Area().min_lvl;
  mdb_set_node_segpoint_memo(false);
  mdb_set_lnk_node_walk_memo(false);
  auto const walked_other = answers();
  mdb_set_node_segpoint_memo(true);
  mdb_set_lnk_node_walk_memo(true);
  auto const kept_other = answers();
  same(walked_other, kept_other);
  bool moved_any = false;
  for (size_t i = 0; i < walked.size(); ++i)
    moved_any = moved_any || (walked[i].status == MDB_OK && walked_other[i].status == MDB_OK &&
                              walked[i].rec.dist != walked_other[i].rec.dist);
  EXPECT_TRUE(moved_any);
}

// A link's record index in a block, found before for the open tile, is taken again: for every
// link of the sample road in every block of its graph, with and without the line count, the
// kept answers are the search's (the links in other blocks answer the nearest lower id or 1,
// and only found answers are kept); a lookup not kept yet searches its block's records as
// decoded once for the block, with the same answers.
TEST_F(UntF2Attributes, KeptLinkIndicesAreTheSearchs) {
  uint32_t const blocks = Area().nod.blk_tbl_rec_size ? Area().nod.blk_tbl_len / Area().nod.blk_tbl_rec_size : 0;
  ASSERT_GE(blocks, 1u);
  auto answers = [&] {
    std::vector<uint32_t> out;
    for (uint32_t link : mRoad.netIds)
      for (uint32_t b = 0; b <= blocks; ++b)
        for (bool with_cnt : {false, true}) {
          uint16_t ndx = 0xEEEE, cnt = 0xEEEE;
          out.push_back(mdb_get_lnk_node_info_frmt2(&Area(), link, b, &ndx, with_cnt ? &cnt : nullptr));
          out.push_back(ndx);
          out.push_back(cnt);
        }
    return out;
  };
  bool const was = mdb_set_lnk_node_info_memo(false);
  EXPECT_TRUE(was);
  auto const searched = answers();
  mdb_set_lnk_node_info_memo(true);
  uint64_t const hits = mdb_lnk_node_info_memo_hits();
  // The first round searches each block's records decoded once (every block, once).
  uint64_t const blocks_before = mdb_lnk_node_blocks_kept();
  EXPECT_EQ(answers(), searched);
  EXPECT_EQ(mdb_lnk_node_blocks_kept() - blocks_before, blocks);
  EXPECT_EQ(answers(), searched);
  uint64_t found = 0;
  for (size_t i = 0; i < searched.size(); i += 3) found += searched[i] == MDB_OK;
  EXPECT_GE(found, mRoad.netIds.size());
  EXPECT_EQ(mdb_lnk_node_info_memo_hits() - hits, found);
}

// A link's node block found before for the open tile is taken again: for every link of the
// sample road, offsets between and around them and past the last, the kept answers are the
// search's (failures are not kept), and a tile opened in the place of the first is searched.
TEST_F(UntF2Attributes, KeptLinkBlocksAreTheSearchs) {
  auto answers = [&] {
    std::vector<uint32_t> out;
    uint32_t top = 0;
    for (uint32_t link : mRoad.netIds) top = std::max(top, link);
    for (uint32_t link = 0; link <= top + 3; ++link) {
      uint32_t blk = 0xEEEE;
      out.push_back(mdb_find_link_node_block_ndx(&Area(), link, &blk));
      out.push_back(blk);
    }
    uint32_t blk = 0xEEEE;
    out.push_back(mdb_find_link_node_block_ndx(&Area(), 0xFFFFFFFF, &blk));
    out.push_back(blk);
    return out;
  };
  bool const was = mdb_set_link_block_memo(false);
  EXPECT_TRUE(was);
  auto const searched = answers();
  mdb_set_link_block_memo(true);
  uint64_t const hits = mdb_link_block_memo_hits();
  EXPECT_EQ(answers(), searched);
  uint64_t const first = mdb_link_block_memo_hits() - hits;
  EXPECT_EQ(answers(), searched);
  uint64_t found = 0;
  for (size_t i = 0; i < searched.size(); i += 2) found += searched[i] == MDB_OK;
  EXPECT_GE(found, mRoad.netIds.size());
  // The second round comes from what was kept (but for keys that share a slot).
  EXPECT_GE(mdb_link_block_memo_hits() - hits - first, found * 3 / 4);
  EXPECT_LE(mdb_link_block_memo_hits() - hits - first, found);
}

// The routing nodes around a goal, found before for a link of the open tile, are taken again:
// for a goal at every vertex of every line of every link of the sample road (and one line and one
// vertex past the last), the goal filled, the status and the node count are the walk's with and
// without what was kept, and the second round comes from what was kept.
TEST_F(UntF2Attributes, KeptGoalNodesAreTheWalks) {
  std::vector<int64_t> headings;
  auto answers = [&] {
    std::vector<int64_t> out;
    headings.clear();
    for (size_t i = 0; i < mRoad.netIds.size(); ++i) {
      MDB_ulnk_hdr_type const h0 = Header(static_cast<uint32_t>(i));
      std::vector<std::vector<scposn_type>> lines;
      {
        MDB_ulnk_hdr_type h = h0;
        MDB_uline_type line;
        for (unsigned s = MDB_get_lnk_1st_line(&Area(), &h, &line, 0x7FFF); s == MDB_OK && lines.size() < 8;
             s = MDB_get_lnk_next_line(&Area(), &h, &line, 0x7FFF))
          lines.push_back(line.ual.pnts);
      }
      for (size_t li = 0; li <= lines.size(); ++li) {
        size_t const n = li < lines.size() ? lines[li].size() : 1;
        for (size_t k = 0; k <= n; ++k) {
          MDB_rte_goal_type goal;
          mdb_initialize_goal_type(&goal, Area().map_id);
          goal.lnk = mRoad.netIds[i];
          goal.line_num = static_cast<uint16_t>(li);
          goal.seg_num = static_cast<uint16_t>(k);
          if (li < lines.size()) goal.posn = lines[li][std::min(k, n - 1)];
          MDB_ulnk_hdr_type h = h0;
          MDB_uline_type line;
          uint16_t count = 0xEEEE;
          out.push_back(mdb_fill_goal_nodes_from_address_segment(&Area(), &h, &line, 0x101, &goal, &count));
          out.insert(out.end(), {int64_t{count}, int64_t{goal.node_a}, int64_t{goal.node_b}, int64_t{goal.node_a_num},
                                 int64_t{goal.node_b_num}, int64_t{goal.lnk_dist}, int64_t{goal.line_type}});
          // The headings at both nodes towards the goal's other node (and towards a node that
          // is not the link's, answered from the vertices instead).
          if (goal.node_a == 0xFFFFFFFF || goal.node_b == 0xFFFFFFFF) continue;
          for (int other = 0; other < 2; ++other) {
            MDB_rte_goal_type g = goal;
            if (other) g.node_b = mNodeIds[(i + 5) % mNodeIds.size()];
            for (uint32_t node : {g.node_a, g.node_b}) {
              uint8_t heading = 0xEE;
              headings.push_back(get_node_angle(&Area(), node, &h, &g, &line, 0x101, &heading, nullptr));
              headings.push_back(heading);
            }
          }
        }
      }
    }
    return out;
  };
  bool const was = mdb_set_goal_nodes_memo(false);
  EXPECT_TRUE(was);
  EXPECT_TRUE(mdb_set_lnk_node_walk_memo(false));
  auto const walked = answers();
  auto const read_headings = headings;
  EXPECT_GE(read_headings.size(), 8 * mRoad.netIds.size());
  mdb_set_goal_nodes_memo(true);
  mdb_set_lnk_node_walk_memo(true);
  uint64_t const hits = mdb_goal_nodes_memo_hits();
  EXPECT_EQ(answers(), walked);
  EXPECT_EQ(headings, read_headings);
  uint64_t const first = mdb_goal_nodes_memo_hits() - hits;
  EXPECT_EQ(answers(), walked);
  EXPECT_EQ(headings, read_headings);
  EXPECT_GE(mdb_goal_nodes_memo_hits() - hits - first, 2 * mRoad.netIds.size());
  // Goals on links with more than two routing nodes have different nodes by segment.
  std::set<int64_t> node_as;
  for (size_t i = 0; i < walked.size(); i += 8) node_as.insert(walked[i + 2]);
  std::set<int64_t> angles;
  for (size_t i = 1; i < read_headings.size(); i += 2) angles.insert(read_headings[i]);
  EXPECT_GE(angles.size(), 4u);
  EXPECT_GT(node_as.size(), mRoad.netIds.size());
}

// A link line decoded before for the open tile is taken again: every line of every link of the
// sample road, walked from the first and read by its index (one past the last too), in four read
// forms (no points, all points with and without node marks, 257 points), reads the same with
// and without the kept lines, the second round from what was kept, and a tile opened in its
// place (a node moved) reads its own lines.
TEST_F(UntF2Attributes, KeptLinkLinesAreTheDecodersLines) {
  auto answers = [&] {
    std::vector<int64_t> out;
    auto put = [&out](unsigned s, MDB_uline_type const& line) {
      out.push_back(s);
      if (s != MDB_OK) return;
      out.insert(out.end(), {int64_t{line.ual.type}, int64_t{line.ual.subtype}, int64_t{line.ual.lctn},
                             int64_t{line.ual.lbl}, int64_t{line.ual.bbox.north}, int64_t{line.ual.bbox.east},
                             int64_t{line.ual.bbox.south}, int64_t{line.ual.bbox.west}, int64_t{line.net_off},
                             int64_t{line.lnk_aux}, int64_t{line.lnk_ndx}, int64_t{line.lnk_class},
                             int64_t{line.split_byte}, int64_t{line.oneway}, int64_t{line.lnk_flag_a},
                             int64_t{line.lnk_flag_b}, int64_t{line.lnk_flag_c}, int64_t{line.lnk_attr},
                             int64_t{line.lnk_byte}, static_cast<int64_t>(line.ual.pnts.size())});
      for (scposn_type const& p : line.ual.pnts) out.insert(out.end(), {p.lat, p.lon});
    };
    for (size_t i = 0; i < mRoad.netIds.size(); ++i)
      for (uint16_t opts : {uint16_t{0}, uint16_t{0x7FFF}, uint16_t{0xFFFF}, uint16_t{0x101}}) {
        MDB_ulnk_hdr_type h = Header(static_cast<uint32_t>(i));
        MDB_uline_type line;
        unsigned s = MDB_get_lnk_1st_line(&Area(), &h, &line, opts);
        for (int n = 0; n < 8 && s == MDB_OK; ++n) {
          put(s, line);
          s = MDB_get_lnk_next_line(&Area(), &h, &line, opts);
        }
        out.push_back(s);
        uint16_t count = 0;
        EXPECT_EQ(MDB_OK, mdb_lnk_line_count(&Area(), &h, &count));
        for (uint32_t k = 0; k <= count; ++k) put(MDB_get_line_from_lnk_feat_ndx(&Area(), &h, k, &line, opts), line);
      }
    return out;
  };
  bool const was = mdb_set_lnk_line_memo(false);
  EXPECT_TRUE(was);
  uint64_t const hits = mdb_lnk_line_memo_hits();
  auto const decoded = answers();
  EXPECT_EQ(mdb_lnk_line_memo_hits(), hits);
  mdb_set_lnk_line_memo(true);
  EXPECT_EQ(answers(), decoded);
  uint64_t const first = mdb_lnk_line_memo_hits() - hits;
  EXPECT_EQ(answers(), decoded);
  // The second round reads every line from what was kept (the walk and the reads by index
  // ask for each line at least twice).
  EXPECT_GE(mdb_lnk_line_memo_hits() - hits - first, 2 * mRoad.netIds.size() * 4);
  // The road with its second link's middle node moved, opened in the place of the first.
  std::vector<road::Node_t> moved = mNodes;
  moved[3].lat += 0x800;
  moved[3].lon -= 0x400;
  linkgeo::RoadTile_t const other = linkgeo::BuildRoadTile(moved, mLinks);
  Built_t built = Build(other.tile);
  built.Truncate(".NET", 0);
  built.Patch(".NET", 0, other.net);
  MDB_close(&Area());
  ASSERT_EQ(MDB_OK, mFolder.Open(built));
  Area().cur_lvl = Area().min_lvl;
  mdb_set_lnk_line_memo(false);
  auto const decoded_other = answers();
  mdb_set_lnk_line_memo(true);
  EXPECT_EQ(answers(), decoded_other);
  EXPECT_NE(decoded, decoded_other);
}

TEST_F(UntF2Attributes, DefaultReadersOfTheRouteStep) {
  MDB_rte_nod_wa_type nwa{};
  ASSERT_EQ(MDB_OK, MDB_open_rte_nod_work_area(&Area(), &nwa, 0, 0));
  uint32_t const link = mRoad.netIds[2];  // over model nodes 2, 3, 4, 5
  auto wa = std::make_unique<RTE_wa_type>();
  uint16_t ia = 0, ib = 0;
  // Without readers the section indexes stay unknown.
  get_node_indices(wa.get(), &nwa, link, mNodeIds[3], mNodeIds[4], &ia, &ib);
  EXPECT_EQ(0xFFFF, ia);
  EXPECT_EQ(0xFFFF, ib);
  RTE_avoid_readers_type const rd = RTE_map_avoid_readers(&Area());
  wa->avoid_rd = &rd;
  get_node_indices(wa.get(), &nwa, link, mNodeIds[3], mNodeIds[4], &ia, &ib);
  EXPECT_EQ(1, ia);
  EXPECT_EQ(2, ib);
  // A node that is not on the link has no index.
  uint16_t idx = 0;
  EXPECT_NE(MDB_OK, rd.node_segpoint_idx(rd.ctx, &nwa, link, mNodeIds[0], &idx));
  // Positions: the node's own point, within the graph's rounding.
  scposn_type posn{};
  ASSERT_EQ(MDB_OK, rd.node_posn(rd.ctx, &nwa, mNodeIds[3], &posn));
  EXPECT_NEAR(Node(3).lat, posn.lat, 256);
  EXPECT_NEAR(Node(3).lon, posn.lon, 256);
  // Adjacencies of node 3: both neighbours along link 2, the same as node access gives.
  MDB_adj_node_info_type adj[16], direct[16];
  uint8_t n = 0, m = 0;
  ASSERT_EQ(MDB_OK, rd.node_adjs(rd.ctx, &nwa, mNodeIds[3], adj, 16, &n));
  ASSERT_EQ(MDB_OK, MDB_get_node_adj_list(&nwa, mNodeIds[3], direct, 16, &m, nullptr, nullptr, 0));
  ASSERT_EQ(m, n);
  std::vector<uint32_t> along;
  for (uint8_t i = 0; i < n; ++i)
    if (adj[i].adj_link == link) along.push_back(adj[i].adj_node);
  std::sort(along.begin(), along.end());
  std::vector<uint32_t> wantAlong = {mNodeIds[2], mNodeIds[4]};
  std::sort(wantAlong.begin(), wantAlong.end());
  EXPECT_EQ(wantAlong, along);
  MDB_road_readers_type const road = RTE_map_road_readers(&Area());
  uint8_t r = 0;
  ASSERT_EQ(MDB_OK, road.node_adjs(road.ctx, &Area(), mNodeIds[3], adj, 16, &r));
  EXPECT_EQ(n, r);
  // The link's points from node 3 to node 5 pass node 4 and do not reach back to node 2.
  scposn_type const from = Node(3), to = Node(5);
  scposn_type pts[32];
  uint16_t cnt = 0;
  ASSERT_EQ(MDB_OK, rd.sublink_pts(rd.ctx, &nwa, link, &from, &to, pts, 32, &cnt));
  ASSERT_GE(cnt, 3);
  auto has = [&](scposn_type const& p) {
    return std::any_of(pts, pts + cnt, [&](scposn_type const& q) { return q.lat == p.lat && q.lon == p.lon; });
  };
  EXPECT_TRUE(has(Node(4)));
  EXPECT_FALSE(has(Node(2)));
  EXPECT_EQ(from.lat, pts[0].lat);
  EXPECT_EQ(to.lat, pts[cnt - 1].lat);
  EXPECT_EQ(to.lon, pts[cnt - 1].lon);
}

TEST_F(UntF2Attributes, CrossReferenceOntoALink) {
  // Link 3: three lines with shape points.
  std::vector<scposn_type> const line0 = Line(3, 0), line1 = Line(3, 1);
  MDB_uline_type line;
  MDB_nrst_linfo_type info;
  info.lnk_ofs = mRoad.netIds[3];
  ASSERT_EQ(MDB_OK, MDB_get_lnk_xref(&Area(), &line0.front(), &line, 0x7FFF, &info));
  EXPECT_EQ(0u, info.line_id);
  EXPECT_EQ(0, info.seg_ndx);
  EXPECT_EQ(0, info.seg_pos);
  EXPECT_EQ(0u, info.metric);
  EXPECT_EQ(10, info.dir);
  scposn_type const mid{line1[1].lat / 2 + line1[2].lat / 2, line1[1].lon / 2 + line1[2].lon / 2};
  info = MDB_nrst_linfo_type{};
  info.lnk_ofs = mRoad.netIds[3];
  ASSERT_EQ(MDB_OK, MDB_get_lnk_xref(&Area(), &mid, &line, 0x7FFF, &info));
  EXPECT_EQ(1u, info.line_id);
  EXPECT_EQ(1, info.seg_ndx);
  EXPECT_EQ(1, info.seg_pos);
  EXPECT_LE(info.metric, 2u);
  // A one-way link: the sector of its segment (link 2 runs east).
  info = MDB_nrst_linfo_type{};
  info.lnk_ofs = mRoad.netIds[2];
  scposn_type const n3 = Node(3);
  ASSERT_EQ(MDB_OK, MDB_get_lnk_xref(&Area(), &n3, &line, 0x7FFF, &info));
  EXPECT_EQ(4, info.dir);
  // Node-point ordinals across lines: a node where two lines meet counts once.
  std::vector<scposn_type> const c1 = Line(2, 1);
  scposn_type const half{c1[0].lat / 2 + c1[1].lat / 2, c1[0].lon / 2 + c1[1].lon / 2};
  MDB_nrst_aseg_type aseg;
  info = MDB_nrst_linfo_type{};
  info.lnk_ofs = mRoad.netIds[2];
  ASSERT_EQ(MDB_OK, MDB_get_lnk_xref_aseg(&Area(), &half, &line, 0x7FFF, &info, &aseg));
  EXPECT_EQ(1u, info.line_id);
  EXPECT_EQ(1, aseg.ordinal);
  EXPECT_EQ(1, aseg.aseg_pos);
  scposn_type const n4 = Node(4);
  ASSERT_EQ(MDB_OK, MDB_get_lnk_xref_aseg(&Area(), &n4, &line, 0x7FFF, &info, &aseg));
  EXPECT_EQ(2u, info.line_id);
  EXPECT_EQ(0, info.seg_ndx);
  EXPECT_EQ(2, aseg.ordinal);
  EXPECT_EQ(0, aseg.aseg_pos);
  // Lines of a second-format graph are not cross-referenced by id.
  EXPECT_EQ(MDB_FAIL, MDB_xref_line(&Area(), (1u << 16) | 1, &n3, &line, 0x7FFF, &info));
}

TEST_F(UntF2Attributes, SublinksAndPlaces) {
  MDB_uline_type line;
  // Link 1 is one curved line: two positions beside its middle segment.
  std::vector<scposn_type> const curve = Line(1, 0);
  ASSERT_EQ(4u, curve.size());
  scposn_type const pos[2] = {{curve[1].lat / 4 * 3 + curve[2].lat / 4 + 1000, curve[1].lon / 4 * 3 + curve[2].lon / 4},
                              {curve[1].lat / 4 + curve[2].lat / 4 * 3 + 1000, curve[1].lon / 4 + curve[2].lon / 4 * 3}};
  uint32_t flags = 0;
  MDB_sublink_type sub;
  ASSERT_EQ(MDB_OK, MDB_get_sublink(&Area(), &line, 0x7FFF, mRoad.netIds[1], pos, &flags, &sub));
  EXPECT_EQ(0xFFFF, sub.first_line);
  EXPECT_EQ(0, sub.last_line);
  EXPECT_EQ(1, sub.last_pnt);
  EXPECT_NE(kMdbNoPlaceLat, sub.in_pnt.lat);  // 1000 units off the road
  // Positions on two lines of link 2: the start moves to the next point when it lies inside
  // its segment and before the end.
  std::vector<scposn_type> const l0 = Line(2, 0), l2 = Line(2, 2);
  scposn_type const apart[2] = {{l0[0].lat / 2 + l0[1].lat / 2, l0[0].lon / 2 + l0[1].lon / 2}, l2[1]};
  sub = MDB_sublink_type{};  // the caller's in and out points are kept
  ASSERT_EQ(MDB_OK, MDB_get_sublink(&Area(), &line, 0x7FFF, mRoad.netIds[2], apart, &flags, &sub));
  EXPECT_EQ(0, sub.first_line);
  EXPECT_EQ(1, sub.first_pnt);
  EXPECT_EQ(2, sub.last_line);
  EXPECT_EQ(0, sub.last_pnt);
  EXPECT_EQ(kMdbNoPlaceLat, sub.in_pnt.lat);
  // The whole link, backwards and forwards.
  flags = 0x80;
  ASSERT_EQ(MDB_OK, MDB_get_sublink(&Area(), &line, 0x7FFF, mRoad.netIds[2], apart, &flags, &sub));
  EXPECT_EQ(2, sub.first_line);
  EXPECT_EQ(1, sub.first_pnt);
  EXPECT_EQ(0, sub.last_line);
  EXPECT_EQ(0, sub.last_pnt);
  flags = 0xC0;
  ASSERT_EQ(MDB_OK, MDB_get_sublink(&Area(), &line, 0x7FFF, mRoad.netIds[2], apart, &flags, &sub));
  EXPECT_EQ(0, sub.first_line);
  EXPECT_EQ(2, sub.last_line);
  EXPECT_EQ(1, sub.last_pnt);
  EXPECT_EQ(MDB_NONE, MDB_get_sublink(&Area(), &line, 0x7FFF, kNone, apart, &flags, &sub));
  // Between two routing nodes: from node 3 to node 5, the lengths of the lines between.
  uint32_t const ends[2] = {mNodeIds[3], mNodeIds[5]};
  ASSERT_EQ(MDB_OK, MDB_get_sublink_nodes(&Area(), &line, 0x7FFF, mRoad.netIds[2], apart, ends, &sub));
  EXPECT_EQ(0, sub.first_line);
  EXPECT_EQ(1, sub.first_pnt);
  EXPECT_EQ(2, sub.last_line);
  EXPECT_EQ(1, sub.last_pnt);
  scposn_type const n3 = Node(3), n4 = Node(4), n5 = Node(5);
  uint32_t const len = MDB_flat_dist(&n3, &n4) + MDB_flat_dist(&n4, &n5);
  EXPECT_EQ(len, sub.len_lvl >> 4);
  EXPECT_EQ(Area().min_lvl, sub.len_lvl & 0xF);
  // A start without a node: the place nearest its position (moved on past its segment).
  uint32_t const half[2] = {kNone, mNodeIds[5]};
  ASSERT_EQ(MDB_OK, MDB_get_sublink_nodes(&Area(), &line, 0x7FFF, mRoad.netIds[2], apart, half, &sub));
  EXPECT_EQ(0, sub.first_line);
  EXPECT_EQ(1, sub.first_pnt);
  EXPECT_EQ(2, sub.last_line);
  EXPECT_EQ(1, sub.last_pnt);
  EXPECT_EQ(len, sub.len_lvl >> 4);
}

TEST_F(UntF2Attributes, PlacesAtDistancesAlongALink) {
  MDB_uline_type line;
  std::vector<scposn_type> const curve = Line(1, 0);
  mdb_link_pnt_info_tag_type out[3];
  // First find the walked length of the first segment through a position on its end.
  scposn_type const at1 = curve[1];
  ASSERT_EQ(MDB_OK, mdb_get_link_points(&Area(), &line, 0x7FFF, mRoad.netIds[1], 1, nullptr, &at1, nullptr, out, nullptr));
  EXPECT_EQ(0, out[0].line_ndx);
  EXPECT_EQ(0u, out[0].dist);
  uint32_t const first = out[0].ofs;
  ASSERT_GT(first, 100u);
  uint32_t const half[3] = {first / 2, first, 0xFFFFFFF};
  mdb_line_cache_type cache[1];
  for (mdb_line_cache_type* c : {static_cast<mdb_line_cache_type*>(nullptr), cache, cache}) {
    ASSERT_EQ(MDB_OK, mdb_get_link_points(&Area(), &line, 0x7FFF, mRoad.netIds[1], 3, half, nullptr, nullptr, out, c));
    // Half-way along the first segment: interpolated, inside it.
    EXPECT_EQ(1, out[0].on_seg);
    EXPECT_EQ(0, out[0].pnt_ndx);
    EXPECT_NEAR(curve[0].lat / 2.0 + curve[1].lat / 2.0, out[0].posn.lat, 2.0);
    EXPECT_NEAR(curve[0].lon / 2.0 + curve[1].lon / 2.0, out[0].posn.lon, 2.0);
    EXPECT_EQ(0u, out[0].dist);
    EXPECT_EQ(first / 2, out[0].ofs);
    // At its end: the shape point.
    EXPECT_EQ(0, out[1].on_seg);
    EXPECT_EQ(curve[1].lat, out[1].posn.lat);
    // Beyond the link: its last point, on no segment.
    EXPECT_EQ(0, out[2].on_seg);
    EXPECT_EQ(curve.back().lat, out[2].posn.lat);
    EXPECT_EQ(curve.back().lon, out[2].posn.lon);
    EXPECT_EQ(0, out[2].line_ndx);
  }
  EXPECT_EQ(0, cache[0].line_ndx);
  EXPECT_GT(cache[0].len, first);
  // With the filled cache one position is found through the boxes.
  ASSERT_EQ(MDB_OK, mdb_get_link_points(&Area(), &line, 0x7FFF, mRoad.netIds[1], 1, nullptr, &at1, nullptr, out, cache));
  EXPECT_EQ(first, out[0].ofs);
  // The heading of a segment running east is a quarter turn.
  scposn_type const n3 = Node(3);
  ASSERT_EQ(MDB_OK, mdb_get_link_points(&Area(), &line, 0x7FFF, mRoad.netIds[2], 1, nullptr, &n3, nullptr, out, nullptr));
  EXPECT_NEAR(0x40000000, out[0].heading, 0x01000000);
  EXPECT_EQ(4, out[0].dir);
  EXPECT_EQ(MDB_NONE, mdb_get_link_points(&Area(), &line, 0x7FFF, kNone, 1, nullptr, &n3, nullptr, out, nullptr));
}

}  // namespace unt_link_attributes_test
