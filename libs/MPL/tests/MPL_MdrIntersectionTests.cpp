// Where two streets cross, over a family through its search index: the crossing streets of
// two maps searched pair by pair of street matches in one map, the same crossing kept once
// (also when the second map names its streets in the other order), the progress of the
// pairs and the cancel.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "MDB_Lines.h"
#include "MDB_MdrFile.h"
#include "MDB_MdrIntersections.h"
#include "MDB_Search.h"
#include "MPL_MdrFamilyFixture.h"
#include "TLX_MapRoads.h"
#include "TLX_SearchIndex.h"

namespace mpl_mdr_intersection_tests {

using namespace tlx::mapbuild;

// Map r holds the crossing streets; map 2 has two more MAIN ST links far away, which make
// MAIN ST its outer street, so that it reports its crossings with the labels swapped.
CrossingStreets_t Streets(uint32_t r) { return CrossingStreetsTile(r == 2 ? 2 : 0); }

Built_t StreetTile(uint32_t r) {
  CrossingStreets_t s = Streets(r);
  s.tile.name = ImageName(r);
  s.tile.mapNumber = r;
  s.tile.year = 2005;
  Built_t built = Build(s.tile);
  built.Truncate(".NET", 0);
  built.Patch(".NET", 0, s.net.bytes);
  return built;
}

std::vector<uint8_t> Index() {
  mdr::Product_t p;
  p.mapIds = {1, 2};
  return mdr::Build(p);
}

struct Family_t : mpl_mdr_family_fixture::MdrFamily_t {
  Family_t() : MdrFamily_t({{"A"}, {"B"}}, Index(), {}, [](uint32_t r) { return StreetTile(r); }) {
    CrossingStreets_t const s = Streets(1);
    main = s.main, ash = s.ash;
  }
  uint32_t main = 0, ash = 0;

  struct Run_t {
    unsigned code = 0;
    std::vector<MDB_mdr_iinfo_type> found;  // the used records
  };
  Run_t Search(std::vector<MDB_mdr_strt_mtch_type> const& first, std::vector<MDB_mdr_strt_mtch_type> const& second,
               uint16_t count = 8) {
    std::vector<MDB_mdr_iinfo_type> found(count);
    std::vector<MDB_iinfo_type> per(4);
    MDB_uline_type l1, l2;
    Run_t r;
    r.code = MDB_mdr_intrsctn_srch(&index, first.data(), static_cast<uint32_t>(first.size()), second.data(),
                                   static_cast<uint32_t>(second.size()), {}, 0xFFFFFFFF, &l1, &l2, 0x7FFF,
                                   found.data(), count, per.data(), 4, nullptr, 0);
    for (MDB_mdr_iinfo_type const& f : found) {
      if (f.map != 0) r.found.push_back(f);
      else EXPECT_EQ(0xFF, f.iinfo.key);
    }
    return r;
  }
};

struct Progress_t {
  std::vector<uint8_t> percents;
  int stopAt = -1;
};

uint8_t Record(uint8_t valid, uint8_t percent, void* context) {
  auto* p = static_cast<Progress_t*>(context);
  if (valid != 1) return 1;  // the per-map search's own calls
  p->percents.push_back(percent);
  return static_cast<int>(p->percents.size()) - 1 == p->stopAt ? 0 : 1;
}

TEST(MplMdrIntersection, TheSameCrossingOfTwoMapsIsKeptOnce) {
  Family_t f;
  ASSERT_EQ(MDB_mdr_open(&f.index, "FAMILY", nullptr, f.host.Get()), MDB_OK);
  Progress_t progress;
  MDB_mdr_set_srch_prg_cb(&f.index, Record, &progress);
  // Each street in both maps: four pairs, two of them in one map.
  Family_t::Run_t const both = f.Search({{1, f.main, 0, 0, 0}, {2, f.main, 0, 0, 0}}, {{1, f.ash, 0, 0, 0}, {2, f.ash, 0, 0, 0}});
  ASSERT_EQ(MDB_OK, both.code);
  EXPECT_EQ((std::vector<uint8_t>{25, 100}), progress.percents);
  // Map 1's two crossings; map 2 reports the same two with MAIN ST first.
  ASSERT_EQ(2u, both.found.size());
  for (MDB_mdr_iinfo_type const& x : both.found) {
    EXPECT_EQ(1u, x.map);
    EXPECT_EQ(f.ash, x.iinfo.lbl1);
    EXPECT_EQ(f.main, x.iinfo.lbl2);
  }
  EXPECT_NE(both.found[0].iinfo.posn.lat, both.found[1].iinfo.posn.lat);
  // Map 2 alone: the same points with the labels the other way round.
  progress.percents.clear();
  Family_t::Run_t const second = f.Search({{2, f.main, 0, 0, 0}}, {{2, f.ash, 0, 0, 0}});
  ASSERT_EQ(MDB_OK, second.code);
  ASSERT_EQ(2u, second.found.size());
  for (MDB_mdr_iinfo_type const& x : second.found) {
    EXPECT_EQ(2u, x.map);
    EXPECT_EQ(f.main, x.iinfo.lbl1);
    EXPECT_EQ(1, do_iinfos_match(&x.iinfo, &both.found[0].iinfo) + do_iinfos_match(&x.iinfo, &both.found[1].iinfo));
  }
  EXPECT_EQ(nullptr, f.index.cur_map) << "each tile released";
  MDB_mdr_set_srch_prg_cb(&f.index, nullptr, nullptr);
}

TEST(MplMdrIntersection, ProgressOfThePairsAndTheCancel) {
  Family_t f;
  ASSERT_EQ(MDB_mdr_open(&f.index, "FAMILY", nullptr, f.host.Get()), MDB_OK);
  Progress_t progress;
  MDB_mdr_set_srch_prg_cb(&f.index, Record, &progress);
  // One first match and two second matches in its map: 50 and 100 percent.
  Family_t::Run_t const two = f.Search({{1, f.main, 0, 0, 0}}, {{1, f.ash, 0, 0, 0}, {1, f.ash, 1, 0, 0}});
  ASSERT_EQ(MDB_OK, two.code);
  EXPECT_EQ((std::vector<uint8_t>{50, 100}), progress.percents);
  // The exact flag of the second match clears a key bit: its results sort first.
  ASSERT_EQ(4u, two.found.size());
  EXPECT_LT(two.found[0].iinfo.key, two.found[3].iinfo.key);
  // Pairs of different maps are not searched and report nothing.
  progress.percents.clear();
  Family_t::Run_t const apart = f.Search({{1, f.main, 0, 0, 0}}, {{2, f.ash, 0, 0, 0}});
  EXPECT_EQ(MDB_OK, apart.code);
  EXPECT_TRUE(apart.found.empty());
  EXPECT_TRUE(progress.percents.empty());
  // A stop at the first report ends the search before that pair is merged.
  progress.stopAt = 0;
  Family_t::Run_t const stopped = f.Search({{1, f.main, 0, 0, 0}}, {{1, f.ash, 0, 0, 0}, {1, f.ash, 1, 0, 0}});
  EXPECT_EQ(MDB_STOPPED, stopped.code);
  EXPECT_TRUE(stopped.found.empty());
  EXPECT_EQ(1u, progress.percents.size());
  MDB_mdr_set_srch_prg_cb(&f.index, nullptr, nullptr);
}

TEST(MplMdrIntersection, CrossingsMatchByPointAndEitherLabelOrder) {
  MDB_iinfo_type a{}, b{};
  a.posn = b.posn = {100, 200};
  a.lbl1 = 5, a.lbl2 = 9;
  b.lbl1 = 9, b.lbl2 = 5;
  EXPECT_EQ(1, do_iinfos_match(&a, &b));
  b.lbl2 = 6;
  EXPECT_EQ(0, do_iinfos_match(&a, &b));
  b = a;
  b.posn.lon = 201;
  EXPECT_EQ(0, do_iinfos_match(&a, &b));
}

}  // namespace mpl_mdr_intersection_tests
