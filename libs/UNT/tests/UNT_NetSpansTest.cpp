// Link spans over first-format road links of builder tiles: distances along a link and along
// a link list, the lines of a span trimmed to its start and end positions in travel
// direction, and the split ratio. The long route is checked against lengths recomputed in
// floating point from the points the line reader gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "MDB_Lines.h"
#include "MDB_NetSpans.h"
#include "MDB_Sublinks.h"
#include "TLX_LinkGeometry.h"
#include "TLX_MapTileFolder.h"
#include "TLX_RoadNetFile.h"

namespace unt_net_spans_test {

using namespace tlx::mapbuild;

constexpr double kPi = 3.14159265358979323846;

// A link's lines as vertex lists (level units from the subdivision centre).
using Shape_t = std::vector<std::vector<Delta_t>>;

double Len(scposn_type const& a, scposn_type const& b) {
  double const lat = (static_cast<double>(a.lat) + b.lat) / 2 * kPi / 2147483648.0;
  double const dx = (static_cast<double>(b.lon) - a.lon) * std::cos(lat), dy = static_cast<double>(b.lat) - a.lat;
  return std::sqrt(dx * dx + dy * dy);
}

double PolyLen(std::vector<scposn_type> const& p) {
  double s = 0;
  for (size_t i = 0; i + 1 < p.size(); ++i) s += Len(p[i], p[i + 1]);
  return s;
}

class UntNetSpans : public ::testing::Test {
 protected:
  // One subdivision whose lines are the links' lines in order; link k references them.
  // roadUnits: each link's stored road length (units of 256 semicircles); none: its
  // length as read, rounded.
  MDB_work_area_tag_type& Open(std::vector<Shape_t> const& links, std::vector<uint32_t> roadUnits = {}) {
    Tile_t t = FullTile("SPANS", {{0, false, 24, 1}});
    Subdivision_t sub;
    sub.lat = 0x1000, sub.lon = 0x2000;
    sub.halfWidth = 0x2000, sub.halfHeight = 0x2000;
    net::Net_t model;
    uint8_t index = 1;
    for (Shape_t const& shape : links) {
      net::F1Link_t k;
      k.levels = {{}};
      for (auto const& pts : shape) {
        Feature_t f;
        f.type = 0x01, f.label = 0;
        f.points = pts;
        sub.lines.push_back(f);
        k.levels[0].push_back({1, index++});
      }
      model.f1.push_back(k);
    }
    t.subdivisions = {sub};
    // Read the lines once to learn the lengths, then write the links' road lengths.
    for (int pass = 0; pass < 2; ++pass) {
      for (size_t i = 0; i < model.f1.size(); ++i)
        model.f1[i].roadLength = i < roadUnits.size() ? roadUnits[i] : 0;
      mFile = net::BuildNetFile(model);
      Built_t built = Build(t);
      built.Truncate(".NET", 0);
      built.Patch(".NET", 0, mFile.bytes);
      EXPECT_EQ(MDB_OK, mFolder.Open(built));
      MDB_work_area_tag_type& area = mFolder.Area();
      for (uint8_t lvl = 0; lvl < 9; ++lvl)
        if (area.net.lvl_map[lvl] == 0) area.cur_lvl = lvl;
      mPoints.clear();
      uint8_t id = 1;
      for (Shape_t const& shape : links) {
        std::vector<std::vector<scposn_type>> lines;
        for (size_t j = 0; j < shape.size(); ++j) lines.push_back(Points(area, id++));
        mPoints.push_back(lines);
      }
      if (!roadUnits.empty()) break;
      for (auto const& lines : mPoints) {
        double s = 0;
        for (auto const& l : lines) s += PolyLen(l);
        roadUnits.push_back(static_cast<uint32_t>(std::lround(s / 256)));
      }
    }
    mUnits = roadUnits;
    return mFolder.Area();
  }
  std::vector<scposn_type> Points(MDB_work_area_tag_type& area, uint8_t item) {
    MDB_uline_type l;
    MDB_init_line(&l, (1u << 16) | item);
    EXPECT_EQ(MDB_OK, MDB_get_line(&area, &l, 0x7FFF, nullptr));
    return l.ual.pnts;
  }
  TileFolder_t mFolder;
  net::NetFile_t mFile;
  std::vector<std::vector<std::vector<scposn_type>>> mPoints;  // per link, per line
  std::vector<uint32_t> mUnits;
};

std::unique_ptr<MDB_lnk_dscrptr_type> List(std::vector<uint32_t> const& links) {
  auto d = std::make_unique<MDB_lnk_dscrptr_type>();
  d->list.kind = 0;
  d->list.count = static_cast<uint16_t>(links.size());
  for (size_t i = 0; i < links.size(); ++i) d->list.links[i] = links[i];
  return d;
}

scposn_type North(scposn_type p, int32_t by) { return {p.lat + by, p.lon}; }

TEST_F(UntNetSpans, DistancesAlongOneLink) {
  // One straight line of 4 units (1024 semicircles) north; road length 512: distances halve.
  MDB_work_area_tag_type& area = Open({{{{0, 0}, {0, 2}, {0, 4}}}}, {2});
  scposn_type const a = mPoints[0][0].front();
  uint32_t const link = mFile.f1Offsets[0];
  MDB_uline_type line;
  uint32_t d = 0, total = 0;
  // A position beside the line at 500 semicircles along it.
  scposn_type const p{a.lat + 500, a.lon + 40};
  ASSERT_EQ(MDB_OK, mdb_get_distances(&area, link, &p, &line, 0x7FFF, &d, &total));
  EXPECT_EQ(250u, d);
  EXPECT_EQ(512u, total);
  EXPECT_EQ(MDB_NONE, mdb_get_distances(&area, 0xFFFFFFFF, &p, &line, 0x7FFF, &d, &total));

  struct Case {
    uint32_t rev;
    uint32_t start_ofs, end_ofs;
    uint32_t total;
  } const cases[] = {{0, 100, 400, 150}, {kMdbLnkListRev, 300, 0, 50}};
  for (Case const& c : cases) {
    auto dsc = List({link | c.rev});
    dsc->list.start_ofs = c.start_ofs;
    dsc->list.end_ofs = c.end_ofs;
    MDB_nrst_nlinfo_type info;
    ASSERT_EQ(MDB_OK, MDB_get_dist_along_net(&area, &p, &line, 0x7FFF, dsc.get(), &info));
    EXPECT_EQ(c.total, info.total) << c.rev;
    EXPECT_EQ(link, info.lnk);
    EXPECT_EQ(a.lat + 500, info.posn.lat);
    EXPECT_EQ(a.lon, info.posn.lon);
  }
  // The sublink form has no distance along a list.
  MDB_lnk_dscrptr_type sub;
  sub.sub = MDB_sublnk_list_type{1, {}, {}, 0xFFFFFFFF, nullptr};
  MDB_nrst_nlinfo_type info;
  EXPECT_EQ(MDB_NONE, MDB_get_dist_along_net(&area, &p, &line, 0x7FFF, &sub, &info));
}

TEST_F(UntNetSpans, StraightPieceWithoutALink) {
  MDB_work_area_tag_type& area = Open({{{{0, 0}, {0, 4}}}});
  MDB_lnk_dscrptr_type d;
  d.sub = MDB_sublnk_list_type{1, {1000, 2000}, {1500, 1800}, 0xFFFFFFFF, nullptr};
  MDB_netline_ws_type ws;
  MDB_uline_type line;
  ASSERT_EQ(MDB_OK, MDB_get_1st_net_line(&area, &line, 0x7FFF, &d, &ws));
  ASSERT_EQ(2u, line.ual.pnts.size());
  EXPECT_EQ(1000, line.ual.pnts[0].lat);
  EXPECT_EQ(1800, line.ual.pnts[1].lon);
  EXPECT_EQ(1500, line.ual.bbox.north);
  EXPECT_EQ(1000, line.ual.bbox.south);
  EXPECT_EQ(2000, line.ual.bbox.east);
  EXPECT_EQ(1800, line.ual.bbox.west);
  EXPECT_EQ(MDB_NONE, MDB_get_nxt_net_line(&area, &line, 0x7FFF, &d, &ws));
  EXPECT_EQ(MDB_NONE, MDB_get_nxt_net_line(&area, &line, 0x7FFF, &d, &ws));
}

TEST_F(UntNetSpans, StraightPieceWithIntermediatePoints) {
  MDB_work_area_tag_type& area = Open({{{{0, 0}, {0, 4}}}});
  scposn_type const start{1000, 2000}, end{1500, 1800}, in{1100, 1950}, out{1400, 1700};
  struct Case {
    bool in, out;
    std::vector<scposn_type> want;
  };
  Case const cases[] = {
      {true, true, {start, in, out, end}},
      {true, false, {start, in, end}},
      {false, true, {start, out, end}},
      {false, false, {start, end}},
  };
  for (Case const& c : cases) {
    MDB_sublink_type span;
    if (c.in) span.in_pnt = in;
    if (c.out) span.out_pnt = out;
    MDB_lnk_dscrptr_type d;
    d.sub = MDB_sublnk_list_type{1, start, end, 0xFFFFFFFF, &span};
    MDB_netline_ws_type ws;
    MDB_uline_type line;
    ASSERT_EQ(MDB_OK, MDB_get_1st_net_line(&area, &line, 0x7FFF, &d, &ws)) << c.in << c.out;
    ASSERT_EQ(c.want.size(), line.ual.pnts.size());
    for (size_t i = 0; i < c.want.size(); ++i) {
      EXPECT_EQ(c.want[i].lat, line.ual.pnts[i].lat) << i;
      EXPECT_EQ(c.want[i].lon, line.ual.pnts[i].lon) << i;
    }
    // The box is that of the start and the end only.
    EXPECT_EQ(1500, line.ual.bbox.north);
    EXPECT_EQ(1000, line.ual.bbox.south);
    EXPECT_EQ(2000, line.ual.bbox.east);
    EXPECT_EQ(1800, line.ual.bbox.west);
    EXPECT_EQ(MDB_NONE, MDB_get_nxt_net_line(&area, &line, 0x7FFF, &d, &ws));
  }
}

TEST_F(UntNetSpans, SplitRatio) {
  scposn_type const a{0, 0}, b{100, 0}, c{400, 0};
  uint8_t rest = 0;
  EXPECT_EQ(64, get_splits_ratio(&a, &b, &c, &rest));
  EXPECT_EQ(191, rest);
  // On the first point: at least 1.
  EXPECT_EQ(1, get_splits_ratio(&a, &a, &c, &rest));
  EXPECT_EQ(254, rest);
}

TEST_F(UntNetSpans, LinesOfOneLinkTrimmedInTravelDirection) {
  // Two lines: (0,0)-(0,4)-(0,8) and (0,8)-(4,8).
  MDB_work_area_tag_type& area = Open({{{{0, 0}, {0, 4}, {0, 8}}, {{0, 8}, {4, 8}}}});
  uint32_t const link = mFile.f1Offsets[0];
  scposn_type const o = mPoints[0][0].front();
  scposn_type const start{o.lat + 300, o.lon};  // on the first segment
  scposn_type const end{o.lat + 8 * 256, o.lon + 2 * 256};  // middle of the second line
  for (uint32_t rev : {0u, kMdbLnkListRev}) {
    auto dsc = List({link | rev});
    dsc->list.start = rev ? end : start;
    dsc->list.end = rev ? start : end;
    MDB_netline_ws_type ws;
    MDB_uline_type line;
    std::vector<std::vector<scposn_type>> got;
    for (unsigned s = MDB_get_1st_net_line(&area, &line, 0x7FFF, dsc.get(), &ws); s == MDB_OK;
         s = MDB_get_nxt_net_line(&area, &line, 0x7FFF, dsc.get(), &ws))
      got.push_back(line.ual.pnts);
    ASSERT_EQ(2u, got.size()) << rev;
    std::vector<scposn_type> const first{start, {o.lat + 4 * 256, o.lon}, {o.lat + 8 * 256, o.lon}};
    std::vector<scposn_type> const second{{o.lat + 8 * 256, o.lon}, end};
    auto same = [](std::vector<scposn_type> const& a, std::vector<scposn_type> b, bool reversed) {
      if (reversed) std::reverse(b.begin(), b.end());
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); ++i)
        if (a[i].lat != b[i].lat || a[i].lon != b[i].lon) return false;
      return true;
    };
    EXPECT_TRUE(same(got[rev ? 1 : 0], first, rev != 0)) << rev;
    EXPECT_TRUE(same(got[rev ? 0 : 1], second, rev != 0)) << rev;
    EXPECT_EQ(dsc->list.end.lat, ws.last_posn.lat);
    // Exhausted: 3, and again 3.
    EXPECT_EQ(MDB_NONE, MDB_get_nxt_net_line(&area, &line, 0x7FFF, dsc.get(), &ws));
  }
}

// The stretch of a link between two positions as a sublink descriptor: its lines in travel
// direction, trimmed to the two positions, both ways; also when the ends lie on the segments
// before and after one shape point, and when both lie on one segment.
TEST_F(UntNetSpans, StretchOfALinkInTravelDirection) {
  // Two lines: (0,0)-(0,4)-(0,8) and (0,8)-(4,8).
  MDB_work_area_tag_type& area = Open({{{{0, 0}, {0, 4}, {0, 8}}, {{0, 8}, {4, 8}}}});
  uint32_t const link = mFile.f1Offsets[0];
  scposn_type const o = mPoints[0][0].front();
  auto at = [&o](int32_t lat, int32_t lon) { return scposn_type{o.lat + lat * 64, o.lon + lon * 64}; };
  struct Case_t {
    char const* what;
    scposn_type start, end;
    std::vector<std::vector<scposn_type>> lines;
  } const cases[] = {
      {"two lines forward", at(2, 0), at(32, 8), {{at(2, 0), at(16, 0), at(32, 0)}, {at(32, 0), at(32, 8)}}},
      {"two lines backward", at(32, 8), at(2, 0), {{at(32, 8), at(32, 0)}, {at(32, 0), at(16, 0), at(2, 0)}}},
      {"around a shape point", at(8, 0), at(24, 0), {{at(8, 0), at(16, 0), at(24, 0)}}},
      {"around a shape point backward", at(24, 0), at(8, 0), {{at(24, 0), at(16, 0), at(8, 0)}}},
      {"one segment", at(20, 0), at(28, 0), {{at(20, 0), at(28, 0)}}},
  };
  // The lines of the stretch from start to end, read with opts; the work space's split
  // buffer must be gone when the lines end.
  auto stretch = [&area, link](scposn_type const& start, scposn_type const& end, uint16_t opts,
                               std::vector<std::vector<scposn_type>>* got) {
    MDB_sublink_type sub;
    MDB_uline_type line;
    scposn_type const positions[2] = {start, end};
    uint32_t flags = 0;
    EXPECT_EQ(MDB_OK, MDB_get_sublink(&area, &line, 0x7FFF, link, positions, &flags, &sub));
    MDB_lnk_dscrptr_type dsc;
    dsc.sub.kind = 1;
    dsc.sub.start = start, dsc.sub.end = end;
    dsc.sub.lnk = link;
    dsc.sub.span = &sub;
    MDB_netline_ws_type ws;
    unsigned s = MDB_get_1st_net_line(&area, &line, opts, &dsc, &ws);
    for (; s == MDB_OK; s = MDB_get_nxt_net_line(&area, &line, opts, &dsc, &ws)) got->push_back(line.ual.pnts);
    EXPECT_EQ(MDB_NONE, s);
    EXPECT_EQ(nullptr, ws.splits) << "freed at the end";
    return ws.last_posn;
  };
  // Each point of got against want, with the low bits that mask clears.
  auto same = [](std::vector<std::vector<scposn_type>> const& want, std::vector<std::vector<scposn_type>> const& got,
                 int32_t mask) {
    ASSERT_EQ(want.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(want[i].size(), got[i].size()) << i;
      for (size_t j = 0; j < got[i].size(); ++j) {
        EXPECT_EQ(want[i][j].lat & mask, got[i][j].lat) << i << " " << j;
        EXPECT_EQ(want[i][j].lon & mask, got[i][j].lon) << i << " " << j;
      }
    }
  };
  for (Case_t const& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::vector<scposn_type>> got;
    scposn_type const last = stretch(c.start, c.end, 0x7FFF, &got);
    same(c.lines, got, ~0);
    EXPECT_EQ(c.end.lat, last.lat);
  }
  // Asked with splits (the option bits then also the most points a line may have): a line
  // without split lists keeps its points, their low 4 bits cleared.
  std::vector<std::vector<scposn_type>> got;
  stretch(cases[1].start, cases[1].end, 0xFFFF, &got);
  same(cases[1].lines, got, ~0xF);
  // A stretch without its span record is refused.
  MDB_lnk_dscrptr_type dsc;
  dsc.sub.kind = 1;
  dsc.sub.lnk = link;
  dsc.sub.span = nullptr;
  MDB_netline_ws_type ws;
  MDB_uline_type line;
  EXPECT_EQ(MDB_FAIL, MDB_get_1st_net_line(&area, &line, 0x7FFF, &dsc, &ws));
}

// The split list edits: each split keeps its place on the line as points are replaced,
// inserted, appended or reversed, and the finished form carries the pieces' attributes.
std::vector<std::array<int, 3>> Splits(MDB_2d_split_type const* s, uint8_t n) {
  std::vector<std::array<int, 3>> v;
  for (uint8_t i = 0; i < n; ++i) v.push_back({s[i].pnt, s[i].ratio, s[i].attr});
  return v;
}

MDB_uline_type Straight(std::vector<int32_t> const& lats) {
  MDB_uline_type l;
  for (int32_t lat : lats) l.ual.pnts.push_back({lat, 0});
  return l;
}

TEST(UntNetSpanSplits, EditsKeepSplitsInPlace) {
  using V = std::vector<std::array<int, 3>>;
  // A reversed line of five points: pieces A up to (1, 64), B up to point 3, C to the end.
  MDB_2d_split_type s[255] = {{1, 64, 0xA}, {3, 0, 0xB}, {4, 0, 0xC}};
  mdb_mirror_splits(5, s, 3);
  EXPECT_EQ((V{{0, 255, 0xC}, {2, 191, 0xB}, {4, 0, 0xA}}), Splits(s, 3));
  // A new first point a quarter along the first segment: a split at its middle is rescaled,
  // one it has passed goes.
  struct Front_t {
    int32_t at;
    V after;
  } const fronts[] = {{64, {{0, 85, 0xA}, {1, 0, 0xB}}}, {192, {{1, 0, 0xB}}}};
  for (Front_t const& c : fronts) {
    MDB_uline_type l = Straight({0, 256});
    MDB_2d_split_type x[255] = {{0, 128, 0xA}, {1, 0, 0xB}};
    uint8_t n = 2;
    lbuf_front(&l, {c.at, 0}, x, &n);
    EXPECT_EQ(c.after, Splits(x, n)) << c.at;
    EXPECT_EQ(c.at, l.ual.pnts.front().lat);
  }
  // An inserted point divides the split's segment: the split moves to its part.
  struct Insert_t {
    int32_t at;
    V after;
  } const inserts[] = {
      {64, {{1, 85, 0xA}, {2, 0, 0xB}}}, {192, {{0, 171, 0xA}, {2, 0, 0xB}}}, {128, {{1, 0, 0xA}, {2, 0, 0xB}}}};
  for (Insert_t const& c : inserts) {
    MDB_uline_type l = Straight({0, 256});
    MDB_2d_split_type x[255] = {{0, 128, 0xA}, {1, 0, 0xB}};
    uint8_t n = 2;
    lbuf_pushinsert(&l, 1, {c.at, 0}, x, &n);
    EXPECT_EQ(c.after, Splits(x, n)) << c.at;
    ASSERT_EQ(3u, l.ual.pnts.size());
    EXPECT_EQ(c.at, l.ual.pnts[1].lat);
  }
  // Appending: a pending edge before the new point comes back on the new last segment; else
  // a last split at the old last point moves on.
  {
    MDB_uline_type l = Straight({0, 100});
    MDB_2d_split_type x[255] = {{1, 0, 0xA}};
    uint8_t n = 1;
    mdb_split_edge_type edge;
    edge.pnt = {150, 0}, edge.attr = 0xE;
    lbuf_pushback(&l, {200, 0}, x, &n, &edge);
    EXPECT_EQ((V{{1, 0, 0xA}, {1, 128, 0xE}}), Splits(x, n));
    EXPECT_EQ(static_cast<int32_t>(0xBFFFFFFFu), edge.pnt.lat) << "used up";
    lbuf_pushback(&l, {300, 0}, x, &n, &edge);
    EXPECT_EQ((V{{1, 0, 0xA}, {1, 128, 0xE}}), Splits(x, n));
    MDB_uline_type m = Straight({0, 100});
    MDB_2d_split_type y[255] = {{1, 0, 0xA}};
    uint8_t k = 1;
    mdb_split_edge_type far;
    far.pnt = {500, 0};
    lbuf_pushback(&m, {200, 0}, y, &k, &far);
    EXPECT_EQ((V{{2, 0, 0xA}}), Splits(y, k));
  }
}

TEST(UntNetSpanSplits, FinishedFormCarriesThePiecesAttributes) {
  // Splits inside segments become points while there is room; every point's low 4 bits
  // then hold its piece's attribute.
  struct Case_t {
    uint16_t max;
    std::vector<int32_t> lats;
    std::vector<int> attrs;  // per point, high nibble then low
  } const cases[] = {
      {10, {0, 128, 256, 512}, {0x12, 0x12, 0x34, 0x34}},
      {4, {0, 256, 512}, {0x12, 0x34, 0x34}},
  };
  for (Case_t const& c : cases) {
    MDB_uline_type l = Straight({0x3, 0x10F, 0x20A});
    l.ual.pnts[0].lon = 0x7, l.ual.pnts[2].lat = 512 + 0xA;
    l.ual.pnts[1].lat = 256 + 0xF;
    MDB_2d_split_type x[255] = {{0, 128, 0x12}, {2, 0, 0x34}};
    uint8_t n = 2;
    mdb_apply_splits(&l, x, &n, 0xFFFF, c.max);
    ASSERT_EQ(c.lats.size(), l.ual.pnts.size()) << c.max;
    for (size_t i = 0; i < c.lats.size(); ++i) {
      EXPECT_EQ(c.lats[i] | (c.attrs[i] >> 4), l.ual.pnts[i].lat) << c.max << " " << i;
      EXPECT_EQ(c.attrs[i] & 0xF, l.ual.pnts[i].lon) << c.max << " " << i;
    }
  }
  // A line left without splits takes the attribute of the piece that held its end.
  MDB_uline_type l = Straight({0, 256});
  MDB_2d_split_type x[255];
  uint8_t n = 0;
  mdb_apply_splits(&l, x, &n, 0x56, 100);
  ASSERT_EQ(1, n);
  EXPECT_EQ(5, l.ual.pnts[0].lat & 0xF);
  EXPECT_EQ(6, l.ual.pnts[1].lon & 0xF);
}

TEST_F(UntNetSpans, RouteOfTwentyLinksAgreesWithTheSummedSegments) {
  // Twenty links eastwards, each 80 units with a kink; odd links are stored westwards and
  // travelled against their direction; every third link has two lines.
  std::vector<Shape_t> links;
  for (int k = 0; k < 20; ++k) {
    int32_t const x = k * 80;
    std::vector<Delta_t> pts{{x, 0}, {x + 30, (k % 3) * 7 + 5}, {x + 55, -(k % 4) * 5}, {x + 80, 0}};
    Shape_t shape;
    if (k % 3 == 0) shape = {{pts[0], pts[1], pts[2]}, {pts[2], pts[3]}};
    else shape = {pts};
    if (k % 2 == 1) {
      std::reverse(shape.begin(), shape.end());
      for (auto& l : shape) std::reverse(l.begin(), l.end());
    }
    links.push_back(shape);
  }
  MDB_work_area_tag_type& area = Open(links);
  // The route's polyline in travel direction, one piece per link.
  std::vector<std::vector<scposn_type>> travel;
  for (int k = 0; k < 20; ++k) {
    std::vector<scposn_type> p;
    for (auto const& l : mPoints[k]) p.insert(p.end(), l.begin(), l.end());
    if (k % 2 == 1) std::reverse(p.begin(), p.end());
    travel.push_back(p);
  }
  std::vector<uint32_t> ids;
  for (int k = 0; k < 20; ++k) ids.push_back(mFile.f1Offsets[k] | (k % 2 == 1 ? kMdbLnkListRev : 0));
  auto dsc = List(ids);
  // Start 10 units into link 0's first segment, end 20 units before link 19's end (both on
  // straight pieces of the model).
  auto along = [](scposn_type a, scposn_type b, double f) {
    return scposn_type{static_cast<int32_t>(a.lat + (static_cast<double>(b.lat) - a.lat) * f),
                       static_cast<int32_t>(a.lon + (static_cast<double>(b.lon) - a.lon) * f)};
  };
  scposn_type const start = along(travel[0][0], travel[0][1], 1.0 / 3);
  scposn_type const end = along(travel[19][2], travel[19][3], 0.2);
  dsc->list.start = start;
  dsc->list.end = end;
  double const len0 = PolyLen(travel[0]);
  double const start_len = Len(travel[0][0], start);
  dsc->list.start_ofs = static_cast<uint32_t>(std::lround(start_len / len0 * mUnits[0] * 256));
  double const len19 = PolyLen(travel[19]);
  // Link 19 is odd: reversed, its stored start is the travel end.
  double const end_from_travel_start = Len(travel[19][0], travel[19][1]) + Len(travel[19][1], travel[19][2]) +
                                       Len(travel[19][2], end);
  dsc->list.end_ofs = static_cast<uint32_t>(std::lround((len19 - end_from_travel_start) / len19 * mUnits[19] * 256));

  // The lines of the span: they run from the start to the end without gaps, and their
  // length is the model's from the start to the end.
  MDB_netline_ws_type ws;
  MDB_uline_type line;
  std::vector<scposn_type> drawn;
  std::vector<std::vector<scposn_type>> pieces;
  int lines = 0;
  for (unsigned s = MDB_get_1st_net_line(&area, &line, 0x7FFF, dsc.get(), &ws); s == MDB_OK;
       s = MDB_get_nxt_net_line(&area, &line, 0x7FFF, dsc.get(), &ws)) {
    ASSERT_GE(line.ual.pnts.size(), 2u);
    pieces.push_back(line.ual.pnts);
    if (!drawn.empty()) {
      EXPECT_EQ(drawn.back().lat, line.ual.pnts.front().lat) << lines;
      EXPECT_EQ(drawn.back().lon, line.ual.pnts.front().lon) << lines;
    }
    drawn.insert(drawn.end(), line.ual.pnts.begin(), line.ual.pnts.end());
    ++lines;
  }
  EXPECT_EQ(27, lines);  // 20 links, 7 of them with two lines
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(start.lat, drawn.front().lat);
  EXPECT_EQ(end.lon, drawn.back().lon);
  double model = len0 - start_len + end_from_travel_start;
  for (int k = 1; k < 19; ++k) model += PolyLen(travel[k]);
  EXPECT_NEAR(model, PolyLen(drawn), model * 1e-4 + 4);

  // With clip set only the lines that meet the search box come: here those of links 3 to 6.
  MDB_bbox_type box{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
  for (int k = 3; k <= 6; ++k)
    for (scposn_type const& q : travel[k]) {
      box.north = std::max(box.north, q.lat), box.south = std::min(box.south, q.lat);
      box.east = std::max(box.east, q.lon), box.west = std::min(box.west, q.lon);
    }
  box.west += 1, box.east -= 1;  // the neighbours' shared end points stay outside
  std::vector<std::vector<scposn_type>> want;
  for (auto const& piece : pieces) {
    bool meets = false;
    for (size_t i = 0; i + 1 < piece.size() && !meets; ++i)
      meets = std::max(piece[i].lon, piece[i + 1].lon) >= box.west && std::min(piece[i].lon, piece[i + 1].lon) <= box.east;
    if (meets) want.push_back(piece);
  }
  MDB_bbox_type const saved = area.srch_bbox;
  area.srch_bbox = box;
  MDB_netline_ws_type clipped;
  clipped.clip = 1;
  std::vector<std::vector<scposn_type>> got;
  for (unsigned s = MDB_get_1st_net_line(&area, &line, 0x7FFF, dsc.get(), &clipped); s == MDB_OK;
       s = MDB_get_nxt_net_line(&area, &line, 0x7FFF, dsc.get(), &clipped))
    got.push_back(line.ual.pnts);
  area.srch_bbox = saved;
  ASSERT_EQ(want.size(), got.size());
  EXPECT_LT(want.size(), pieces.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(want[i].front().lon, got[i].front().lon) << i;
    EXPECT_EQ(want[i].back().lon, got[i].back().lon) << i;
  }

  // Distances along the list to positions on links 0, 7, 12 and 19, against the model's
  // summed lengths scaled as the links' road lengths (units of 256 semicircles) scale them.
  auto scaled = [&](int k, double part) { return part / PolyLen(travel[k]) * mUnits[k] * 256; };
  struct Case {
    int link;
    size_t seg;
    double f;
  } const cases[] = {{0, 1, 0.5}, {7, 0, 0.25}, {12, 2, 0.6}, {19, 1, 0.5}};
  for (Case const& c : cases) {
    scposn_type const p = along(travel[c.link][c.seg], travel[c.link][c.seg + 1], c.f);
    double part = Len(travel[c.link][c.seg], p);
    for (size_t i = 0; i < c.seg; ++i) part += Len(travel[c.link][i], travel[c.link][i + 1]);
    double want = c.link == 0 ? scaled(0, part) - dsc->list.start_ofs : mUnits[0] * 256.0 - dsc->list.start_ofs;
    for (int k = 1; k < c.link; ++k) want += mUnits[k] * 256.0;
    if (c.link != 0) want += scaled(c.link, part);
    MDB_nrst_nlinfo_type info;
    scposn_type const beside = North(p, 3);
    ASSERT_EQ(MDB_OK, MDB_get_dist_along_net(&area, &beside, &line, 0x7FFF, dsc.get(), &info)) << c.link;
    EXPECT_EQ(mFile.f1Offsets[c.link], info.lnk);
    // The position lies 3 beside the line, and the fixed-point scaling rounds within a few
    // semicircles per link.
    EXPECT_NEAR(want, info.total, 8 + 2 * c.link) << c.link;
    // Against the plain geometry the road lengths' rounding (half a unit each) adds up.
    double geo = c.link == 0 ? part - start_len : len0 - start_len;
    for (int k = 1; k < c.link; ++k) geo += PolyLen(travel[k]);
    if (c.link != 0) geo += part;
    EXPECT_NEAR(geo, info.total, 128.0 * (c.link + 1) + 8) << c.link;
  }
}

// Second-format links store no road length: their distances are the walked lengths, and the
// lines of a one-link list from its first to its last point are the link's own lines.
TEST(UntNetSpansF2, LinksOfASecondFormatGraph) {
  std::vector<road::Node_t> nodes;
  std::vector<linkgeo::Link_t> links;
  linkgeo::SampleRoad(&nodes, &links);
  linkgeo::RoadTile_t road = linkgeo::BuildRoadTile(nodes, links);
  Built_t built = Build(road.tile);
  built.Truncate(".NET", 0);
  built.Patch(".NET", 0, road.net);
  TileFolder_t folder;
  ASSERT_EQ(MDB_OK, folder.Open(built));
  MDB_work_area_tag_type& area = folder.Area();
  area.cur_lvl = area.min_lvl;
  for (uint32_t i = 0; i < links.size(); ++i) {
    std::vector<std::vector<scposn_type>> model;
    for (uint32_t k = 0; k < links[i].lines.size(); ++k) {
      std::vector<scposn_type> line;
      for (linkgeo::Point_t const& p : linkgeo::ExpectedLine(links[i], nodes, k)) line.push_back({p.lat, p.lon});
      model.push_back(line);
    }
    scposn_type const first = model.front().front(), last = model.back().back();
    double length = 0;
    for (auto const& l : model) length += PolyLen(l);
    MDB_uline_type line;
    uint32_t d = 0, total = 0;
    ASSERT_EQ(MDB_OK, mdb_get_distances(&area, road.netIds[i], &last, &line, 0x7FFF, &d, &total)) << i;
    EXPECT_NEAR(length, total, 2 + length * 1e-4) << i;
    EXPECT_NEAR(d, total, 1) << i;  // the nearest point is projected in fixed point
    auto dsc = List({road.netIds[i]});
    dsc->list.start = first;
    dsc->list.end = last;
    MDB_netline_ws_type ws;
    std::vector<std::vector<scposn_type>> got;
    for (unsigned s = MDB_get_1st_net_line(&area, &line, 0x7FFF, dsc.get(), &ws); s == MDB_OK;
         s = MDB_get_nxt_net_line(&area, &line, 0x7FFF, dsc.get(), &ws))
      got.push_back(line.ual.pnts);
    ASSERT_EQ(model.size(), got.size()) << i;
    for (size_t k = 0; k < model.size(); ++k) {
      ASSERT_EQ(model[k].size(), got[k].size()) << i << " " << k;
      for (size_t j = 0; j < model[k].size(); ++j) {
        EXPECT_EQ(model[k][j].lat, got[k][j].lat) << i << " " << k << " " << j;
        EXPECT_EQ(model[k][j].lon, got[k][j].lon) << i << " " << k << " " << j;
      }
    }
  }
}

}  // namespace unt_net_spans_test
