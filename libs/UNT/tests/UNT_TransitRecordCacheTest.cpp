// The transit file's records read through a lent record cache against the same records read
// from the file alone: stops (decoded in runs across the owners of several maps), accesses,
// segment lists (decoded ahead), schedules of intervals and times of day (with records too
// large for a slot), strand lines through the timed and untimed ride allowances, in random
// order so that slots are taken over, on a small file of three maps and on a grid of more
// stops than the smallest cache has slots.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "MDB_TransitRecordCache.h"
#include "RTE_TransitAdjacencies.h"
#include "RTE_TransitSchedules.h"
#include "UNT_TransitFileFixture.h"
#include "UNT_TransitJourneyTest.h"

namespace unt_transit_record_cache_test {

namespace tt = tlx::mapbuild::transit;
using unt_transit_fixture::TransitFolder_t;

constexpr uint32_t kNone = 0xFFFFFFFFu;

// 40 stops over three maps (12, 17 and 11 stops), so that runs of 16 stops cross owners;
// accesses on each map (one leading to no stop); schedules of intervals, of times of day in groups with odd counts,
// of both, and two too large for a cache slot (10 intervals, 50 times).
tt::File_t ThreeMaps() {
  tt::File_t f;
  f.maps = {0x00A10001, 0x00A10002, 0x00A10003};
  f.stopLayout = 0x15, f.strandLayout = 0x5, f.segmentLayout = 0x1A5, f.fwdSegmentUnit = 4, f.revSegmentUnit = 2;
  uint32_t const per_map[] = {12, 17, 11};
  for (uint32_t m = 0, k = 0; m < 3; ++m) {
    for (uint32_t i = 0; i < per_map[m]; ++i, ++k) {
      tt::Stop_t s;
      s.lat = 560000000 + int32_t(k) * 25600, s.lon = 120000000 + int32_t(k % 7) * 25600;
      s.poiKey = i + 1, s.map = m;
      f.stops.push_back(s);
    }
  }
  for (uint32_t a = 0; a < 9; ++a) {
    tt::Access_t acc;
    acc.flags = static_cast<uint16_t>(a * 37);
    acc.stop = a * 4 + 1, acc.cost = 30 + a, acc.extra = a;
    acc.lat = f.stops[acc.stop].lat + 256, acc.lon = f.stops[acc.stop].lon;
    acc.map = a < 3 ? 0 : a < 6 ? 1 : 2;
    f.accesses.push_back(acc);
  }
  // An access that leads to no stop.
  tt::Access_t lost;
  lost.map = 2;
  f.accesses.push_back(lost);
  f.labels = {"L"};
  f.systems = {tt::System_t{{{1, 0}}, tt::kNone}, tt::System_t{{{1, 0}}, tt::kNone}};
  f.companies = {tt::Company_t{{{1, 0}}, false, {}}, tt::Company_t{{{1, 0}}, false, {}}};
  tt::Schedule_t iv;
  iv.intervals = {tt::Interval_t{0x7F, 360, 24, 10}, tt::Interval_t{tt::Day(1) | tt::Day(7), 480, 5, 30}};
  tt::Schedule_t tod;
  tod.days = 0x3E;
  tod.groups = {tt::Group_t{0x7F, {300, 420, 600}}, tt::Group_t{tt::Day(2), {421, 422, 1439, 0, 5}}};
  tt::Schedule_t both = iv;
  both.groups = tod.groups;
  tt::Schedule_t many_iv;
  for (uint16_t i = 0; i < 10; ++i) many_iv.intervals.push_back(tt::Interval_t{0x7F, uint16_t(300 + i * 50), 3, 7});
  tt::Schedule_t many_times;
  tt::Group_t g;
  for (uint16_t i = 0; i < 50; ++i) g.times.push_back(static_cast<uint16_t>(1400 - i * 27));
  many_times.groups = {g};
  f.schedules = {iv, tod, both, many_iv, many_times};
  // Lines of both systems and companies; strands along the stops in runs.
  for (uint32_t l = 0; l < 6; ++l) {
    tt::Line_t line;
    line.type = 3, line.names = {{1, 0}}, line.system = l % 2, line.company = (l / 2) % 2;
    f.lines.push_back(line);
  }
  std::mt19937 rng(77);
  for (uint32_t s = 0; s < 14; ++s) {
    tt::Strand_t strand;
    strand.line = s % 6;
    uint32_t const first = rng() % 30, step = 1 + rng() % 3;
    for (uint32_t k = first; k < f.stops.size() && strand.stops.size() < 6; k += step) strand.stops.push_back(k);
    for (size_t p = 0; p + 1 < strand.stops.size(); ++p) {
      tt::Segment_t seg;
      seg.flags = tt::kSegSchedule, seg.target = strand.stops[p + 1], seg.strand = s, seg.mode = 2 + s % 3;
      seg.value = 1 + (p % 3);
      seg.schedule = (s + p) % f.schedules.size();
      f.stops[strand.stops[p]].forward.push_back(seg);
      seg.target = strand.stops[p];
      f.stops[strand.stops[p + 1]].reverse.push_back(seg);
    }
    f.strands.push_back(strand);
  }
  // Walks between neighbours, one with its stored length, and rides to accesses.
  for (uint32_t k = 0; k + 1 < f.stops.size(); k += 3) {
    tt::Segment_t walk;
    walk.flags = tt::kSegWalk | (k % 2 ? tt::kSegStoredLength : 0), walk.target = k + 1, walk.mode = 1;
    walk.value = 200 + k;
    f.stops[k].forward.push_back(walk);
  }
  for (uint32_t a = 0; a < f.accesses.size(); a += 2) {
    tt::Segment_t to_access;
    to_access.flags = tt::kSegAccess | tt::kSegWalk, to_access.target = a, to_access.mode = 1, to_access.value = 40;
    f.stops[f.accesses[a].stop].forward.push_back(to_access);
  }
  return f;
}

// Two work areas over the same file: one reads the file alone, the other through a cache.
class TransitRecordCache : public ::testing::TestWithParam<int> {
 protected:
  void Open(tt::File_t const& model) {
    file = model;
    ASSERT_EQ(folder.Open(model, &layout), MDB_OK);
    ASSERT_EQ(folder.OpenInto(&cached), MDB_OK);
    memory.assign(mdb_mmr_record_cache_bytes(0), 0xA5);
    cached.recordCache = mdb_mmr_record_cache_create(memory.data(), 0);
  }
  void TearDown() override { MDB_close_multimodal_wa(&cached); }
  _MDB_multi_nod_wa_type* Plain() { return &folder.wa; }

  TransitFolder_t folder;
  tt::File_t file;
  tt::Layout_t layout;
  _MDB_multi_nod_wa_type cached;
  std::vector<uint8_t> memory;
};

void ExpectSameStop(_MDB_multi_stop_node_type const& a, _MDB_multi_stop_node_type const& b) {
  EXPECT_EQ(a.stopId, b.stopId);
  EXPECT_EQ(a.mapId, b.mapId);
  EXPECT_EQ(a.lat, b.lat);
  EXPECT_EQ(a.lon, b.lon);
  EXPECT_EQ(a.poiKey, b.poiKey);
  EXPECT_EQ(a.fwdSegmentOffset, b.fwdSegmentOffset);
  EXPECT_EQ(a.revSegmentOffset, b.revSegmentOffset);
}

void ExpectSameAdj(_RTE_multimodal_adj_type const& a, _RTE_multimodal_adj_type const& b) {
  EXPECT_EQ(a.targetId, b.targetId);
  EXPECT_EQ(a.strandId, b.strandId);
  EXPECT_EQ(a.targetMapId, b.targetMapId);
  EXPECT_EQ(a.adjCost, b.adjCost);
  EXPECT_EQ(a.departSec, b.departSec);
  EXPECT_EQ(a.nextDepartSec, b.nextDepartSec);
  EXPECT_EQ(a.waitSec, b.waitSec);
  EXPECT_EQ(a.alongRoad, b.alongRoad);
  EXPECT_EQ(a.offRoad, b.offRoad);
  EXPECT_EQ(a.position.lat, b.position.lat);
  EXPECT_EQ(a.position.lon, b.position.lon);
  EXPECT_EQ(a.adjMode, b.adjMode);
  EXPECT_EQ(a.adjKind, b.adjKind);
  EXPECT_EQ(a.adjFlags, b.adjFlags);
}

tt::File_t Model(int which) { return which == 0 ? ThreeMaps() : unt_transit_journey::GridTimetable(25, 32, 5); }

TEST_P(TransitRecordCache, StopsAndAccessesAsTheFileHasThem) {
  Open(Model(GetParam()));
  uint32_t const n = static_cast<uint32_t>(file.stops.size()), size = layout.stopRecordSize;
  std::mt19937 rng(5);
  // Random order, each stop several times, and offsets that are no record's start or lie past
  // the section.
  for (int round = 0; round < 4 * static_cast<int>(n); ++round) {
    uint32_t const offset = rng() % 9 == 0 ? rng() % (n * size + 3 * size) : (rng() % n) * size;
    _MDB_multi_stop_node_type a, b;
    unsigned const sa = RTE_get_stop_info_by_offset(Plain(), offset, &a);
    ASSERT_EQ(RTE_get_stop_info_by_offset(&cached, offset, &b), sa) << offset;
    if (sa == MDB_OK) ExpectSameStop(a, b);
  }
  for (uint32_t id = 0; id <= n + 1; ++id) {
    _MDB_multi_stop_node_type a, b;
    unsigned const sa = RTE_get_stop_info(Plain(), id, 0, &a);
    ASSERT_EQ(RTE_get_stop_info(&cached, id, 0, &b), sa) << id;
    if (sa == MDB_OK) ExpectSameStop(a, b);
  }
  for (uint32_t round = 0; round < 3; ++round) {
    for (uint32_t k = 0; k < file.accesses.size() + 1; ++k) {
      RTE_multi_access_node_type a, b;
      uint32_t const offset = k * layout.accessRecordSize;
      unsigned const sa = rte_get_access_info_by_offset(Plain(), offset, &a);
      ASSERT_EQ(rte_get_access_info_by_offset(&cached, offset, &b), sa) << k;
      if (sa != MDB_OK) continue;
      EXPECT_EQ(a.accessId, b.accessId);
      EXPECT_EQ(a.mapId, b.mapId);
      EXPECT_EQ(a.accessFlags, b.accessFlags);
      EXPECT_EQ(a.lat, b.lat);
      EXPECT_EQ(a.lon, b.lon);
      EXPECT_EQ(a.accessCost, b.accessCost);
      EXPECT_EQ(a.stopOffset, b.stopOffset);
      EXPECT_EQ(a.accessExtra, b.accessExtra);
      // By id within its map too.
      unsigned const by_id = RTE_get_access_info(Plain(), a.accessId, a.mapId, &a);
      ASSERT_EQ(RTE_get_access_info(&cached, a.accessId, a.mapId, &b), by_id);
      EXPECT_EQ(a.stopOffset, b.stopOffset);
    }
  }
}

TEST_P(TransitRecordCache, SegmentListsAsTheFileHasThem) {
  Open(Model(GetParam()));
  uint32_t const n = static_cast<uint32_t>(file.stops.size());
  std::mt19937 rng(6);
  uint32_t const cosine = rte_multi_cosine(file.stops[0].lat);
  for (uint32_t round = 0; round < 3 * n; ++round) {
    uint32_t const stop = rng() % n + 1;
    bool const reverse = file.reverseLists && rng() % 2 == 1;
    scposn_type oa{}, ob{};
    uint32_t na = 0, nb = 0;
    for (bool first = true;; first = false) {
      _rte_prv_multimodal_adj a, b;
      unsigned const sa = get_next_adjacency_segment(first, Plain(), stop, 0, reverse, cosine, &oa, &a, &na);
      ASSERT_EQ(get_next_adjacency_segment(first, &cached, stop, 0, reverse, cosine, &ob, &b, &nb), sa) << stop;
      if (sa != MDB_OK) break;
      EXPECT_EQ(na, nb);
      EXPECT_EQ(a.targetId, b.targetId);
      EXPECT_EQ(a.targetMapId, b.targetMapId);
      EXPECT_EQ(a.strandId, b.strandId);
      EXPECT_EQ(a.cost, b.cost);
      EXPECT_EQ(a.scheduleRef, b.scheduleRef);
      EXPECT_EQ(a.kind, b.kind);
      EXPECT_EQ(a.mode, b.mode);
      EXPECT_EQ(a.walkFlag, b.walkFlag);
      EXPECT_EQ(a.accessFlags, b.accessFlags);
      EXPECT_EQ(a.position.lat, b.position.lat);
    }
  }
}

TEST_P(TransitRecordCache, SchedulesAsTheFileHasThem) {
  Open(Model(GetParam()));
  uint16_t const times[] = {0, 5, 299, 300, 359, 360, 365, 419, 420, 421, 600, 601, 900, 1439};
  _rte_interval_frequency ia[64], ib[64];
  uint16_t ta[64], tb[64];
  for (int round = 0; round < 2; ++round) {
    for (uint32_t ref : layout.scheduleRefs) {
      for (unsigned day = 1; day <= 7; ++day) {
        for (uint16_t t : times) {
          for (bool reverse : {false, true}) {
            uint8_t nia = 0, nta = 0, nib = 0, ntb = 0;
            unsigned const sa = read_adjacency_schedules(Plain(), ref, reverse, tt::Day(day), t, ia, &nia, ta, &nta);
            ASSERT_EQ(read_adjacency_schedules(&cached, ref, reverse, tt::Day(day), t, ib, &nib, tb, &ntb), sa);
            ASSERT_EQ(nia, nib);
            ASSERT_EQ(nta, ntb);
            for (uint8_t i = 0; i < nia; ++i) {
              EXPECT_EQ(ia[i].ivStart, ib[i].ivStart);
              EXPECT_EQ(ia[i].ivPeriod, ib[i].ivPeriod);
              EXPECT_EQ(ia[i].ivCount, ib[i].ivCount);
            }
            for (uint8_t i = 0; i < nta; ++i) EXPECT_EQ(ta[i], tb[i]) << ref << " " << day << " " << t;
          }
        }
      }
    }
  }
}

TEST_P(TransitRecordCache, TimedRidesAndAllowancesAsFromTheFile) {
  // Rides timed against their schedules and priced with the transfer allowances of their
  // lines' systems and companies, from every stop, on every strand, forward and reverse.
  Open(Model(GetParam()));
  uint32_t const cosine = rte_multi_cosine(file.stops[0].lat);
  _RTE_multimodal_adj_type a[64], b[64];
  for (uint32_t stop = 1; stop <= file.stops.size(); stop += GetParam() == 0 ? 1 : 7) {
    for (uint32_t s = 0; s <= layout.strandIds.size(); ++s) {
      for (int variant = 0; variant < 4; ++variant) {
        RTE_multimodal_ride_ctx_type ctx;
        ctx.curStrand = s < layout.strandIds.size() ? layout.strandIds[s] : kNone;
        ctx.transferMin = 6, ctx.boardMin = 4, ctx.systemChangeMin = 2, ctx.companyChangeMin = 3;
        for (auto& p : ctx.speeds) p = {130, 100};
        RTE_multimodal_adj_filter_type filter;
        filter.useRoadNodes = filter.useEntrances = filter.useAccessStop = 0;
        filter.wantSchedules = variant < 3;
        filter.reverse = variant == 1 && file.reverseLists;
        filter.timeOfDay = static_cast<uint16_t>(variant == 2 ? 1430 : 362 + stop % 50);
        filter.dayOfWeek = static_cast<uint8_t>(1 + stop % 7);
        RTE_multimodal_adj_req_type ra, rb;
        ra.transit = Plain(), rb.transit = &cached;
        ra.cosine = rb.cosine = &cosine;
        ra.mapId = rb.mapId = file.maps[0];
        uint8_t na = 0, nb = 0;
        unsigned const sa = RTE_get_multimodal_adjs(&ra, stop, &filter, &ctx, a, 64, &na);
        ASSERT_EQ(RTE_get_multimodal_adjs(&rb, stop, &filter, &ctx, b, 64, &nb), sa) << stop;
        ASSERT_EQ(na, nb);
        for (uint8_t i = 0; i < na; ++i) ExpectSameAdj(a[i], b[i]);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, TransitRecordCache, ::testing::Values(0, 1),
                         [](::testing::TestParamInfo<int> const& info) {
                           return info.param == 0 ? std::string("ThreeMaps") : std::string("Grid800");
                         });

TEST(TransitRecordCacheLayout, ClassesDoubleAndFitTheirBytes) {
  for (uint32_t c = 0; c < 4; ++c) {
    size_t const bytes = mdb_mmr_record_cache_bytes(c);
    EXPECT_GT(mdb_mmr_record_cache_bytes(c + 1), bytes * 19 / 10);
    std::vector<uint8_t> memory(bytes + 1, 0);
    // An odd start: the cache aligns itself within the bytes it asks for.
    MDB_multi_record_cache_type* cache = mdb_mmr_record_cache_create(memory.data() + 1, c);
    uint8_t const* end = reinterpret_cast<uint8_t const*>(cache->windows + cache->windowSlots);
    EXPECT_LE(end, memory.data() + 1 + bytes);
    EXPECT_EQ(cache->stopSlots, 512u << c);
    EXPECT_EQ(cache->stops[cache->stopSlots - 1].offset, MDB_multi_record_cache_type::kEmpty);
    EXPECT_EQ(cache->windows[cache->windowSlots - 1].base, MDB_multi_record_cache_type::kEmpty);
  }
}

}  // namespace unt_transit_record_cache_test
