// The lines of first-format road links walked forwards and backwards, the position of a
// line within its link, the level test, and the mappings from a link to its names' labels,
// second ids and first line, over tiles whose network sub-file the builder writes.
#include <gtest/gtest.h>

#include <vector>

#include "MDB_LinkLines.h"
#include "MDB_Lines.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RoadNetFile.h"

namespace unt_link_lines_test {

using namespace tlx::mapbuild;

constexpr uint32_t kNone = 0xFFFFFFFFu;

uint32_t LineId(uint8_t index) { return (1u << 16) | index; }

class UntLinkLines : public ::testing::Test {
 protected:
  // A two-level tile with four lines in subdivision 1 and the links of the model.
  MDB_work_area_tag_type& Open(net::Net_t const& model) {
    Tile_t t = FullTile("ROADS", {{0, false, 24, 1}, {1, false, 22, 1}});
    Subdivision_t sub;
    sub.lat = 0x1000, sub.lon = 0x2000;
    for (int i = 0; i < 4; ++i) {
      Feature_t f;
      f.type = 0x01, f.label = 0;
      f.points = {{i * 10, 0}, {i * 10 + 5, 7}};
      sub.lines.push_back(f);
    }
    t.subdivisions = {sub};
    mFile = net::BuildNetFile(model);
    Built_t built = Build(t);
    built.Truncate(".NET", 0);
    built.Patch(".NET", 0, mFile.bytes);
    EXPECT_EQ(MDB_OK, mFolder.Open(built));
    // Line counts are read at the level of level index 0.
    MDB_work_area_tag_type& area = mFolder.Area();
    for (uint8_t lvl = 0; lvl < 9; ++lvl)
      if (area.net.lvl_map[lvl] == 0) area.cur_lvl = lvl;
    return area;
  }
  // The first point of line index i as the line reader gives it.
  scposn_type First(MDB_work_area_tag_type& area, uint8_t i) {
    MDB_uline_type l;
    MDB_init_line(&l, LineId(i));
    EXPECT_EQ(MDB_OK, MDB_get_line(&area, &l, 0x7FFF, nullptr));
    return l.ual.pnts.empty() ? scposn_type{} : l.ual.pnts.front();
  }
  TileFolder_t mFolder;
  net::NetFile_t mFile;
};

net::F1Link_t Lines(std::vector<uint8_t> const& indexes) {
  net::F1Link_t k;
  k.levels = {{}};
  for (uint8_t i : indexes) k.levels[0].push_back({1, i});
  return k;
}

TEST_F(UntLinkLines, WalksTheLinesInEitherDirection) {
  net::Net_t model;
  model.f1 = {Lines({1, 2, 3})};
  MDB_work_area_tag_type& area = Open(model);
  for (uint8_t rev : {0, 1}) {
    MDB_ulnk_hdr_type h;
    h.lnk_ofs = mFile.f1Offsets[0];
    ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &h, rev, nullptr, 0));
    std::vector<uint8_t> const order = rev ? std::vector<uint8_t>{3, 2, 1} : std::vector<uint8_t>{1, 2, 3};
    MDB_uline_type l;
    for (size_t step = 0; step < order.size(); ++step) {
      unsigned const s = step == 0 ? MDB_get_lnk_1st_line(&area, &h, &l, 0x7FFF) : MDB_get_lnk_next_line(&area, &h, &l, 0x7FFF);
      ASSERT_EQ(MDB_OK, s) << int{rev} << " " << step;
      ASSERT_FALSE(l.ual.pnts.empty());
      EXPECT_EQ(First(area, order[step]).lat, l.ual.pnts.front().lat) << int{rev} << " " << step;
      // A line read on the link's behalf carries no line id of its own.
      EXPECT_EQ(kNone, l.ual.lctn);
    }
    EXPECT_EQ(MDB_NONE, MDB_get_lnk_next_line(&area, &h, &l, 0x7FFF));
    // A position counted in walking direction; the walk position stays where it was.
    uint16_t const cur = h.cur_line;
    ASSERT_EQ(MDB_OK, MDB_get_line_from_lnk_feat_ndx(&area, &h, 0, &l, 0x7FFF));
    EXPECT_EQ(First(area, order[0]).lat, l.ual.pnts.front().lat);
    EXPECT_EQ(cur, h.cur_line);
    EXPECT_EQ(MDB_NONE, MDB_get_line_from_lnk_feat_ndx(&area, &h, 3, &l, 0x7FFF));
    EXPECT_EQ(cur, h.cur_line);
  }
}

TEST_F(UntLinkLines, CopiesLineIdsInWalkingOrder) {
  net::Net_t model;
  model.f1 = {Lines({1, 2, 3})};
  MDB_work_area_tag_type& area = Open(model);
  MDB_ulnk_hdr_type h;
  h.lnk_ofs = mFile.f1Offsets[0];
  ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &h, 1, nullptr, 0));
  ASSERT_EQ(2u, h.cur_line);
  uint32_t ids[4] = {};
  ASSERT_EQ(MDB_OK, MDB_get_lnk_lines(&area, &h, ids, 2));
  EXPECT_EQ(LineId(3), ids[0]);
  EXPECT_EQ(LineId(2), ids[1]);
  EXPECT_EQ(0u, h.cur_line);
  // Two more than the link has left: nothing, the ids all ones.
  EXPECT_EQ(MDB_NONE, MDB_get_lnk_lines(&area, &h, ids, 2));
  EXPECT_EQ(kNone, ids[0]);
  EXPECT_EQ(kNone, ids[1]);
  ASSERT_EQ(MDB_OK, MDB_get_lnk_lines(&area, &h, ids, 1));
  EXPECT_EQ(LineId(1), ids[0]);
  // Forwards: all three, then none; n = 0 is nothing.
  ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &h, 0, nullptr, 0));
  EXPECT_EQ(MDB_NONE, MDB_get_lnk_lines(&area, &h, ids, 0));
  EXPECT_EQ(MDB_NONE, MDB_get_lnk_lines(&area, &h, ids, 4));
  ASSERT_EQ(MDB_OK, MDB_get_lnk_lines(&area, &h, ids, 3));
  EXPECT_EQ((std::vector<uint32_t>{LineId(1), LineId(2), LineId(3)}), std::vector<uint32_t>(ids, ids + 3));
  EXPECT_EQ(3u, h.cur_line);
}

TEST_F(UntLinkLines, PositionOfALineWithinItsLink) {
  net::Net_t model;
  model.f1 = {Lines({1, 2, 1})};
  MDB_work_area_tag_type& area = Open(model);
  struct Case {
    uint8_t rev;
    uint32_t line;
    unsigned status;
    uint32_t index;
  } const cases[] = {
      // A line that occurs twice gives its later position in walking order, in stored order.
      {0, LineId(1), MDB_OK, 2},
      {1, LineId(1), MDB_OK, 0},
      {0, LineId(2), MDB_OK, 1},
      {1, LineId(2), MDB_OK, 1},
      {0, LineId(3), MDB_FAIL, 3},
      {1, LineId(3), MDB_FAIL, kNone},
  };
  for (Case const& c : cases) {
    MDB_ulnk_hdr_type h;
    h.lnk_ofs = mFile.f1Offsets[0];
    ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &h, c.rev, nullptr, 0));
    uint16_t const cur = h.cur_line;
    uint32_t index = 99;
    EXPECT_EQ(c.status, MDB_line_2_lnk_feat_ndx(&area, &h, c.line, &index)) << int{c.rev} << " " << c.line;
    EXPECT_EQ(c.index, index) << int{c.rev} << " " << c.line;
    EXPECT_EQ(cur, h.cur_line);
  }
}

TEST_F(UntLinkLines, GeometryAtTheCurrentLevel) {
  net::Net_t model;
  net::F1Link_t two = Lines({1});
  two.levels.push_back({{1, 2}});
  model.f1 = {Lines({1}), two};
  MDB_work_area_tag_type& area = Open(model);
  for (uint32_t k = 0; k < 2; ++k) {
    MDB_ulnk_hdr_type h;
    h.lnk_ofs = mFile.f1Offsets[k];
    ASSERT_EQ(MDB_OK, MDB_get_lnk_hdr(&area, &h, 0, nullptr, 0));
    uint8_t answer = 9;
    area.cur_lvl = area.min_lvl;
    ASSERT_EQ(MDB_OK, MDB_lnk_has_geo_at_lvl(&area, &h, &answer));
    EXPECT_EQ(1, answer);
    area.cur_lvl = static_cast<uint8_t>(area.min_lvl + 1);
    ASSERT_EQ(MDB_OK, MDB_lnk_has_geo_at_lvl(&area, &h, &answer));
    EXPECT_EQ(k == 1 ? 1 : 0, answer) << k;
    area.cur_lvl = area.min_lvl;
  }
}

TEST_F(UntLinkLines, NamesLabelsAndSecondIds) {
  net::Net_t model;
  net::F1Link_t two = Lines({2, 1});
  two.names = {{0x101, 0x222}, {0x102, {}}};
  two.nameInfo = 0x03;
  net::F1Link_t three = Lines({3});
  three.names = {{0x201, {}}, {0x202, 0x333}, {0x203, {}}};
  three.nameInfo = 0x02;
  three.langWidth = 2;
  three.langs = {1, 0, 2};
  model.f1 = {two, three};
  MDB_work_area_tag_type& area = Open(model);
  uint32_t const a = mFile.f1Offsets[0], b = mFile.f1Offsets[1];

  uint32_t lbl[4] = {};
  uint16_t sel = 99;
  // All names: two labels, the other slots all ones.
  ASSERT_EQ(MDB_OK, mdb_lnk2lbl_id(&area, a, kNone, 4, lbl, &sel));
  EXPECT_EQ((std::vector<uint32_t>{0x101, 0x102, kNone, kNone}), std::vector<uint32_t>(lbl, lbl + 4));
  EXPECT_EQ(3, sel);
  // One name by index, by second id; a name that is not there.
  ASSERT_EQ(MDB_OK, mdb_lnk2lbl_id(&area, a, kNone, 1, lbl, nullptr));
  EXPECT_EQ(0x102u, lbl[0]);
  ASSERT_EQ(MDB_OK, mdb_lnk2lbl_id(&area, a, 0x222, 0, lbl, nullptr));
  EXPECT_EQ(0x101u, lbl[0]);
  EXPECT_EQ(MDB_NONE, mdb_lnk2lbl_id(&area, a, kNone, 2, lbl, nullptr));
  EXPECT_EQ(kNone, lbl[0]);
  EXPECT_EQ(MDB_NONE, mdb_lnk2lbl_id(&area, a, 0x999, 0, lbl, nullptr));
  EXPECT_EQ(MDB_NONE, mdb_lnk2lbl_id(&area, kNone, kNone, 0, lbl, nullptr));
  // Three names with languages: the selector of one name equals that of all of them.
  uint16_t one = 0, all = 0;
  ASSERT_EQ(MDB_OK, mdb_lnk2lbl_id(&area, b, kNone, 0, lbl, &one));
  EXPECT_EQ(0x201u, lbl[0]);
  ASSERT_EQ(MDB_OK, mdb_lnk2lbl_id(&area, b, kNone, 4, lbl, &all));
  EXPECT_EQ(2 + 8, all);
  EXPECT_EQ(all, one);

  // Second ids: a name without one has 0x3FFFFF.
  uint32_t net[4] = {};
  ASSERT_EQ(MDB_OK, mdb_lnk2net_id(&area, a, kNone, 4, net));
  EXPECT_EQ((std::vector<uint32_t>{0x222, 0x3FFFFF, kNone, kNone}), std::vector<uint32_t>(net, net + 4));
  ASSERT_EQ(MDB_OK, mdb_lnk2net_id(&area, b, 0x202, 0, net));
  EXPECT_EQ(0x333u, net[0]);
  ASSERT_EQ(MDB_OK, mdb_lnk2net_id(&area, b, kNone, 2, net));
  EXPECT_EQ(0x3FFFFFu, net[0]);
  EXPECT_EQ(MDB_NONE, mdb_lnk2net_id(&area, b, 0x209, 0, net));
  EXPECT_EQ(kNone, net[0]);

  // The first line of each link.
  uint32_t id = 0;
  ASSERT_EQ(MDB_OK, mdb_lnk2line_id(&area, a, &id));
  EXPECT_EQ(LineId(2), id);
  ASSERT_EQ(MDB_OK, mdb_lnk2line_id(&area, b, &id));
  EXPECT_EQ(LineId(3), id);
  EXPECT_EQ(MDB_NONE, mdb_lnk2line_id(&area, kNone, &id));
  EXPECT_EQ(kNone, id);
}

}  // namespace unt_link_lines_test
