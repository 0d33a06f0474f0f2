// Routes over a generated town of 40 named streets (20 rows and 20 columns, the nodes moved
// off the grid a little): art::CalcRoute between 50 random pairs, fastest and shortest,
// against a plain Dijkstra over the builder's own graph (the link sequence between the
// route's first and last routing nodes, and its cost), and the directions naming every
// street the route turns onto, in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <limits>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <string>
#include <vector>

#include "ArtBuilderStub.h"
#include "ART_AutoRoute.h"
#include "ART_CalcRoute.h"
#include "ART_Maneuver.h"
#include "GLO_WString.h"
#include "WIN_ResourceString.h"
#include "MDB_RouteConfig.h"
#include "MDB_RouteRecord.h"
#include "MPL_MapCaching.h"
#include "MPL_MapFactory.h"
#include "MPL_MapReference.h"
#include "MPL_OpenedMap.h"
#include "MPL_ProductFixture.h"
#include "TLX_RoadSigns.h"
#include "TLX_RouteGrid.h"

namespace art_town_test {

namespace mb = tlx::mapbuild;
constexpr int32_t kLat = 0x10000000, kLon = 0x08000000;
constexpr int32_t kStep = 0x2000;

constexpr uint32_t kProduct = 0x00120001;

// A link length in the graph's distance units as whole metres, as the engine costs it.
using art::test::Metres;

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

class ArtTownBase : public ::testing::Test {
 protected:
  explicit ArtTownBase(uint32_t side) : kSide(side), mTown{kLat, kLon, kStep, side, side, 7} {}
  void SetUp() override {
    Build(nullptr);
    ASSERT_TRUE(mb::routegrid::RoadRefs(&mOpened->map.WorkArea(), mRoad.netIds, mRefs));
    Build(&mRefs);
    mb::routegrid::LinkCostOnly(mCfg);
    // The search goes on past its first meetings of the two fronts.
    mCfg.max_solutions = 255;
    mCfg.post_solution_expansions = 65535;
    glo::AutoPtr<mpl::MapReference_t> reference(new mpl::MapReference_t(mOpened->map, 1));
    mCaching.Insert(reference, false);
    mb::road::Graph_t const& graph = *mRoad.tile.roadGraph;
    for (uint32_t i = 0; i < mNodeIds.size(); ++i) mModel[mNodeIds[i]] = i;
    mAdjacent.resize(graph.nodes.size());
    for (mb::road::Link_t const& l : graph.links) {
      mAdjacent[l.from].push_back({l.to, Metres(l.length)});
      mAdjacent[l.to].push_back({l.from, Metres(l.length)});
    }
  }
  void Build(mb::Bytes const* refs) {
    mOpened.reset();
    mb::Built_t const built = mTown.Build(mRoad, refs);
    mName = built.Name();
    mOpened = std::make_unique<mpl_test::OpenedMap_t>(mRoad.tile, built);
    ASSERT_TRUE(mOpened->map.IsOpen());
    mNodeIds = mb::road::BuildNod(*mRoad.tile.roadGraph).nodeIds;
  }
  static uint8_t Enumerate(uint8_t first, MDB_rte_map_info_type* info, MDB_bbox_type const*, MDB_bbox_type const*,
                           MDB_rte_cfg_type const*, void* ud) {
    auto* self = static_cast<ArtTownBase*>(ud);
    if (!first) return 1;
    int32_t const far = static_cast<int32_t>(self->kSide) * kStep + 0x100000;
    *info = mb::routegrid::TownMapInfo(self->mOpened->map.Id(), self->mOpened->folder.Host(), self->mName, kLat, kLon,
                                       far);
    return 0;
  }
  // A position just off a node, along its row towards the inside of the town (the engine
  // answers 1 for an end that projects past the end of a link at the town's edge).
  geo::Position_t Near(uint32_t node) const {
    int32_t const along = node % kSide + 1 < kSide ? 700 : -700;
    scposn_type const p{mTown.nodes[node].lat + 40, mTown.nodes[node].lon + along};
    return static_cast<geo::Position_t>(p);
  }
  int Model(uint32_t id) const {
    auto const it = mModel.find(id);
    return it == mModel.end() ? -1 : static_cast<int>(it->second);
  }
  // The street of the link between two neighbouring model nodes.
  std::wstring Street(uint32_t a, uint32_t b) const {
    std::string const& name = a / kSide == b / kSide ? mTown.rowNames[a / kSide] : mTown.colNames[a % kSide];
    return Lower(glo::wstring(name, win::AsciiEncoding()));
  }
  // The plain Dijkstra: the model nodes of the shortest path and its cost in metres.
  std::pair<std::vector<uint32_t>, uint64_t> Shortest(uint32_t from, uint32_t to) const {
    return mb::routegrid::ShortestPath(mAdjacent, from, to);
  }
  art::AutoRoute_t Route(uint32_t a, uint32_t b) {
    return art::CalcRoute(mOpened->map, true, Near(a), Near(b), mCfg, false, Enumerate, nullptr, nullptr, mCaching,
                          nullptr, this, 500, nullptr, 0);
  }
  // The model nodes of the route's routing nodes, in order.
  std::vector<uint32_t> RouteNodes(art::AutoRoute_t const& route) const {
    std::vector<uint32_t> out;
    art::NodeList_t const& nodes = route.Nodes();
    for (std::size_t i = 1; i + 1 < nodes.Size(); ++i) {
      int const m = Model(nodes[i].NodeId());
      EXPECT_GE(m, 0) << i;
      if (m >= 0) out.push_back(static_cast<uint32_t>(m));
    }
    return out;
  }

  uint32_t const kSide;
  mpl_product_fixture::Installed_t mInstalled{kProduct, 1};
  mpl_product_fixture::Products_t mProducts{{mInstalled.product}};
  mb::routegrid::Grid_t mTown;
  std::vector<uint32_t> mNodeIds;
  std::map<uint32_t, uint32_t> mModel;
  std::vector<std::vector<std::pair<uint32_t, uint64_t>>> mAdjacent;
  mb::Bytes mRefs;
  mb::linkgeo::RoadTile_t mRoad;
  std::unique_ptr<mpl_test::OpenedMap_t> mOpened;
  std::string mName;
  MDB_rte_cfg_type mCfg{};
  mpl::MapCaching_t mCaching{mpl::MapFactory(), 40};
};

// The town of 40 streets.
class ArtTown : public ArtTownBase {
 protected:
  ArtTown() : ArtTownBase(20) {}
};

// A town of 50 x 50 nodes: more node blocks than one byte counts, so that the road
// references' group bases take two bytes.
class ArtLargeTown : public ArtTownBase {
 protected:
  ArtLargeTown() : ArtTownBase(50) {}
};

// Between its first and last routing node a route is a path of the town's links whose cost
// is the plain Dijkstra's (shortest; fastest within the rounding of link times); where the
// two differ in their links it is a tie.
// The route's distance covers that path and at most the partial links at its ends.
TEST_F(ArtTown, FiftyRoutesFollowThePlainDijkstraFastestAndShortest) {
  uint32_t const count = kSide * kSide;
  for (uint8_t model : {uint8_t{1}, uint8_t{0}}) {
    mCfg.cost_model = model;
    std::mt19937 pairs(29);
    int routes = 0, same = 0;
    while (routes < 50) {
      uint32_t const a = pairs() % count, b = pairs() % count;
      if (a == b) continue;
      ++routes;
      art::AutoRoute_t const route = Route(a, b);
      ASSERT_FALSE(route.Nodes().Empty()) << a << " " << b;
      std::vector<uint32_t> const got = RouteNodes(route);
      ASSERT_GE(got.size(), 1u);
      auto const [want, cost] = Shortest(got.front(), got.back());
      std::vector<std::size_t> unlinked;
      uint64_t const metres = mb::routegrid::PathLength(mAdjacent, got, &unlinked);
      for (std::size_t i : unlinked)
        ADD_FAILURE() << "pair " << a << " " << b << ": no link after node " << got[i];
      // Shortest: the Dijkstra's metres exactly. Fastest costs each link's time, rounded per
      // link (a link of the town takes a few seconds), so paths whose metres differ by less
      // than the roundings may trade places: within 3 %.
      if (model == 0)
        EXPECT_EQ(metres, cost) << "pair " << a << " " << b;
      else
        EXPECT_LE(metres * 100, cost * 103) << "pair " << a << " " << b;
      if (got == want) ++same;
      EXPECT_GE(route.Distance() + 2, cost) << "pair " << a << " " << b;
      EXPECT_LE(route.Distance(), cost + 2 * 160) << "pair " << a << " " << b;
    }
    // Ties are the exception: most routes take the Dijkstra's very links.
    EXPECT_GE(same, 35) << int(model);
  }
}

TEST_F(ArtTown, DirectionsNameEveryStreetTheRouteTurnsOntoInOrder) {
  mCfg.cost_model = 0;
  std::mt19937 pairs(31);
  int turns = 0, silent = 0;
  for (int k = 0; k < 12; ++k) {
    uint32_t const a = pairs() % (kSide * kSide), b = pairs() % (kSide * kSide);
    if (a / kSide == b / kSide || a % kSide == b % kSide) continue;  // a route with a turn
    art::AutoRoute_t const route = Route(a, b);
    art::NodeList_t const& nodes = route.Nodes();
    std::vector<uint32_t> const got = RouteNodes(route);
    ASSERT_GE(got.size(), 2u);
    // The start names the street it lies on: the start's row.
    std::wstring const row = Lower(glo::wstring(mTown.rowNames[a / kSide], win::AsciiEncoding()));
    EXPECT_NE(Lower(nodes.FrontNode().DirectionText()).find(row), std::wstring::npos)
        << nodes.FrontNode().DirectionText();
    for (std::size_t i = 1; i + 1 < got.size(); ++i) {
      std::wstring const in = Street(got[i - 1], got[i]), out = Street(got[i], got[i + 1]);
      std::wstring const text = Lower(nodes[i + 1].DirectionText());
      // Every sentence names the street the route leaves the node by.
      if (!text.empty()) {
        EXPECT_NE(text.find(out), std::wstring::npos) << "pair " << a << " " << b << " node " << i << ": "
                                                      << nodes[i + 1].DirectionText();
      }
      if (in == out) continue;
      ++turns;
      // The guidance may fold a turn into the one just before it (its code 0): no sentence.
      if (text.empty()) ++silent;
    }
  }
  EXPECT_GT(turns, 5);
  EXPECT_LE(silent * 10, turns) << silent << " of " << turns;
}

}  // namespace art_town_test

namespace art_town_test {

TEST_F(ArtLargeTown, RoutesCornerToCornerAsThePlainDijkstra) {
  mCfg.cost_model = 0;
  uint32_t const last = kSide * kSide - 1;
  struct Case_t {
    uint32_t from, to;
  } const cases[] = {{0, last}, {kSide - 1, last - (kSide - 1)}};
  for (Case_t const& c : cases) {
    art::AutoRoute_t const route = Route(c.from, c.to);
    ASSERT_FALSE(route.Nodes().Empty()) << c.from << " " << c.to;
    std::vector<uint32_t> const got = RouteNodes(route);
    ASSERT_GE(got.size(), 2u);
    // The ends lie just off the corners along their rows: the route's first and last routing
    // nodes are the corners or their row neighbours.
    EXPECT_LE(std::max(got.front(), c.from) - std::min(got.front(), c.from), 1u) << got.front();
    EXPECT_LE(std::max(got.back(), c.to) - std::min(got.back(), c.to), 1u) << got.back();
    auto const [want, cost] = Shortest(got.front(), got.back());
    std::vector<std::size_t> unlinked;
    uint64_t const metres = mb::routegrid::PathLength(mAdjacent, got, &unlinked);
    for (std::size_t i : unlinked) ADD_FAILURE() << "no link after node " << got[i];
    EXPECT_EQ(metres, cost) << c.from << " " << c.to;
    // Corner to corner crosses the whole town: at least a side's worth of links each way.
    EXPECT_GE(got.size(), 2 * kSide - 3);
  }
}

}  // namespace art_town_test

namespace art_town_test {

// A town of 8 x 8 nodes whose third row (south first) runs over two ramps from its third to
// its fifth node, the ramps named as the third column's avenue.
class ArtRampTown : public ArtTownBase {
 protected:
  ArtRampTown() : ArtTownBase(8) {
    std::vector<mb::net::F2Name_t> column;
    for (mb::linkgeo::Link_t const& l : mTown.links)
      if (l.nodes.front() == mTown.Index(2, 0) && l.nodes.back() == mTown.Index(2, 1)) column = l.names;
    for (mb::linkgeo::Link_t& l : mTown.links) {
      uint32_t const a = l.nodes.front(), b = l.nodes.back();
      if (a / kSide == 2 && b == a + 1 && (a % kSide == 2 || a % kSide == 3)) {
        l.type = 8;
        l.names = column;
        mRamps.push_back(a);
      }
    }
  }
  std::vector<uint32_t> mRamps;
};

TEST_F(ArtRampTown, TheStreetOverAChainOfRampsIsTheFirstLinkAfterThem) {
  mCfg.cost_model = 0;
  ASSERT_EQ(mRamps.size(), 2u);
  art::AutoRoute_t const route = Route(2 * kSide, 2 * kSide + 6);
  art::NodeList_t const& nodes = route.Nodes();
  ASSERT_FALSE(nodes.Empty());
  std::wstring const row = Lower(glo::wstring(mTown.rowNames[2], win::AsciiEncoding()));
  std::wstring const col = Lower(glo::wstring(mTown.colNames[2], win::AsciiEncoding()));
  bool seen = false;
  for (std::size_t i = 1; i + 1 < nodes.Size(); ++i) {
    if (Model(nodes[i].NodeId()) != static_cast<int>(mRamps.front())) continue;
    seen = true;
    // The node leaves by the first ramp: its street is the row's, the link after the two
    // ramps, not the ramps' own name.
    std::wstring const street = route.GetNodeStreetName(i, mCaching);
    EXPECT_EQ(Lower(street), row);
    // Its sentence is the ramp's (the engine calls the turn onto a ramp a manoeuvre of kind
    // 8), naming the row.
    ASSERT_EQ(nodes[i].Maneuver().Turn(), 8u);
    std::wstring const text = nodes[i].DirectionText();
    EXPECT_EQ(text, win::ResourceString(L"mpl", L"IDS_MPL_232", __FILE__, __LINE__, street));
    EXPECT_NE(text, win::ResourceString(L"mpl", L"IDS_MPL_233", __FILE__, __LINE__, street));
    EXPECT_EQ(Lower(text).find(col), std::wstring::npos) << text;
  }
  EXPECT_TRUE(seen) << "the route runs along the row over the ramps";
}

}  // namespace art_town_test

namespace art_town_test {

// A town of 8 x 8 nodes with a roundabout: the square of the fourth and fifth rows and
// columns (south and west first) made one-way ring links (type 12), driven anticlockwise.
class ArtRoundaboutTown : public ArtTownBase {
 protected:
  ArtRoundaboutTown() : ArtTownBase(8) {
    uint32_t const sw = mTown.Index(3, 3), se = mTown.Index(4, 3), ne = mTown.Index(4, 4), nw = mTown.Index(3, 4);
    std::pair<uint32_t, uint32_t> const ring[4] = {{sw, se}, {se, ne}, {ne, nw}, {nw, sw}};
    for (mb::linkgeo::Link_t& l : mTown.links)
      for (auto const& [from, to] : ring) {
        if (!((l.nodes.front() == from && l.nodes.back() == to) || (l.nodes.front() == to && l.nodes.back() == from)))
          continue;
        l.nodes = {from, to};
        l.type = 12;
        l.oneWay = true;
        ++mRingLinks;
      }
    mRing = {sw, se, ne, nw};
  }
  uint32_t mRingLinks = 0;
  std::vector<uint32_t> mRing;
};

// Along the fourth row from west to east the route enters the roundabout at its south-west
// node and leaves it at the first ring node with an exit, the south-east one, onto the row.
TEST_F(ArtRoundaboutTown, TheExitSentenceNamesTheExitAndTheStreet) {
  mCfg.cost_model = 0;
  ASSERT_EQ(mRingLinks, 4u);
  art::AutoRoute_t const route = Route(3 * kSide + 1, 3 * kSide + 6);
  art::NodeList_t const& nodes = route.Nodes();
  ASSERT_FALSE(nodes.Empty());
  std::wstring const row = Lower(glo::wstring(mTown.rowNames[3], win::AsciiEncoding()));
  bool entered = false, left = false;
  for (std::size_t i = 1; i + 1 < nodes.Size(); ++i) {
    int const m = Model(nodes[i].NodeId());
    unsigned const turn = nodes[i].Maneuver().Turn();
    if (m == static_cast<int>(mRing[0])) {
      entered = true;
      EXPECT_EQ(turn, 14u) << "into the roundabout";
    }
    if (m == static_cast<int>(mRing[1])) {
      left = true;
      ASSERT_TRUE(turn == 15 || turn == 16) << turn;
      EXPECT_EQ(art::Maneuver_t(nodes[i].Maneuver()).RoundaboutExitIndex(), 0u) << "the first exit";
      std::wstring const street = route.GetNodeStreetName(i, mCaching);
      EXPECT_EQ(Lower(street), row);
      std::wstring const key = turn == 15 ? L"IDS_MPL_278" : L"IDS_MPL_290";
      EXPECT_EQ(nodes[i].DirectionText(), win::ResourceString(L"mpl", key, __FILE__, __LINE__, street));
    }
  }
  EXPECT_TRUE(entered && left) << "the route passes the roundabout";
}

}  // namespace art_town_test

namespace art_town_test {

// A town of 8 x 8 nodes with a road sign: the third row's link from its third to its fourth
// node carries a sign at its first shape point whose texts are a destination of kind 2 (the
// seventh column's name) and one of kind 4 (the eighth row's name); the fourth column's link
// north from that row names the sign in its sign record.
class ArtSignTown : public ArtTownBase {
 protected:
  ArtSignTown() : ArtTownBase(8) {
    for (uint32_t i = 0; i < mTown.links.size(); ++i) {
      mb::linkgeo::Link_t const& l = mTown.links[i];
      if (l.nodes.front() == mTown.Index(2, 2) && l.nodes.back() == mTown.Index(3, 2)) mSignLink = i;
      if (l.nodes.front() == mTown.Index(3, 2) && l.nodes.back() == mTown.Index(3, 3)) mDestLink = i;
      if (l.nodes.front() == mTown.Index(6, 0) && l.nodes.back() == mTown.Index(6, 1)) mKind2 = l.names.front().label;
      if (l.nodes.front() == mTown.Index(0, 7) && l.nodes.back() == mTown.Index(1, 7)) mKind4 = l.names.front().label;
    }
    mb::signs::SignTextField_t texts;
    mb::signs::SignTextRecord_t r;
    r.groups[1] = {{mKind2, false}};
    r.groups[2] = {{mKind4, false}};
    texts.entries = {{0, {r}}};
    mTown.links[mSignLink].signTexts = mb::signs::EncodeSignTexts(texts);
    SignRecord(0);
  }
  // The sign record names the sign's link by its offset; its fixed widths keep the links
  // where a first build put them.
  void SignRecord(uint32_t signLinkOffset) {
    mb::signs::SignRecordField_t recs;
    recs.destCode = 1, recs.signCode = 1;
    recs.records = {{0, 0, 0, signLinkOffset}};
    mTown.links[mDestLink].signRecords = mb::signs::EncodeSignRecords(recs);
  }
  void SetUp() override {
    mb::linkgeo::RoadTile_t first;
    mTown.Build(first, nullptr);
    SignRecord(first.netIds[mSignLink]);
    ArtTownBase::SetUp();
  }
  uint32_t mSignLink = 0, mDestLink = 0, mKind2 = 0, mKind4 = 0;
};

// Along the third row and left at the fourth column: the turn's sentence is the sign's,
// onto its kind-2 destination towards its kind-4 one.
TEST_F(ArtSignTown, TheTurnAfterASignReadsTheSignsTexts) {
  mCfg.cost_model = 0;
  mb::road::Node_t const& corner = mTown.nodes[mTown.Index(3, 2)];
  geo::Position_t const goal(corner.lat + 700, corner.lon + 40);
  art::AutoRoute_t const route =
      art::CalcRoute(mOpened->map, true, Near(mTown.Index(1, 2)), goal, mCfg, false, Enumerate, nullptr, nullptr,
                     mCaching, nullptr, this, 500, nullptr, 0);
  art::NodeList_t const& nodes = route.Nodes();
  ASSERT_FALSE(nodes.Empty());
  std::wstring const kind2 = Lower(glo::wstring(mTown.colNames[6], win::AsciiEncoding()));
  std::wstring const kind4 = Lower(glo::wstring(mTown.rowNames[7], win::AsciiEncoding()));
  bool seen = false;
  for (std::size_t i = 1; i + 1 < nodes.Size(); ++i) {
    if (Model(nodes[i].NodeId()) != static_cast<int>(mTown.Index(3, 2))) continue;
    seen = true;
    std::wstring const text = Lower(nodes[i].DirectionText());
    ASSERT_EQ(art::SideOf(art::Maneuver_t(nodes[i].Maneuver())), art::ManeuverSide_t::Left) << text;
    EXPECT_EQ(text, Lower(win::ResourceString(L"mpl", L"IDS_MPL_328", __FILE__, __LINE__, kind2, kind4)));
  }
  EXPECT_TRUE(seen) << "the route turns at the sign's junction";
}

}  // namespace art_town_test
