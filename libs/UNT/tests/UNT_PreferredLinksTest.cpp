// The learned preferred-links database over class-6 files written by sqlite3 and registered
// in the thread's registry: drives merged within half an hour, segment counts, the filtered
// counts and cache fills (query order up to capacity, the nearest links beyond it), the
// unfiltered finders and the cache lookups. Every file written is read back by sqlite3.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "MDB_Frame.h"
#include "MDB_PreferredLinks.h"
#include "MDB_SqlFileSystem.h"
#include "UNT_PrefLinksDb.h"

namespace unt_preferred_links_test {

using unt_pref_links_db::Db_t;

TEST(PreferredLinks, SqlCipherHasTheRtreeModule) {
  Db_t d(true);
  SQL_stmt_struct* s = nullptr;
  ASSERT_EQ(SQL_prepare_utf8(d.db, "PRAGMA compile_options", &s), SQL_OK);
  bool rtree = false;
  while (SQL_step(s) == SQL_ROW) rtree |= std::string(SQL_read_text_utf8(s, 0)) == "ENABLE_RTREE";
  SQL_finalize(&s);
  ASSERT_TRUE(rtree) << "the linked SQLCipher lacks the R*Tree module that route_segment_rtree needs";
}

TEST(PreferredLinks, DrivesWithinHalfAnHourShareOneRoute) {
  Db_t d(true);
  scposn_type const a{100, 200}, b{300, 400};
  date_type const wednesday{12, 16, 2026};
  // Ends and date stay fixed, so the clock time alone decides whether a drive joins an earlier
  // route; the value returned is that route's id.
  auto drive = [&](int16_t hour, uint8_t minute) {
    time_type const at{hour, minute, 0};
    return MDB_add_preferred_route(d.db, &a, &b, &wednesday, &at, 30);
  };
  // In seconds of the day the three drives start at 28,800, 30,000 and 30,600. The route's start
  // moves to the mean each time: 28,800, then 29,400, then 29,800, the start_tod read below. The
  // end lies 1,800 s after it. last_time leaves 30,600 when divided by 86,400, so it holds the
  // latest drive's 08:30 and not the mean.
  EXPECT_EQ(drive(8, 0), 1u);
  EXPECT_EQ(drive(8, 20), 1u);
  EXPECT_EQ(drive(8, 30), 1u);
  // 08:16:40 is the running average; 08:50 lies 2,000 s from it.
  EXPECT_EQ(d.Query("SELECT _id, start_tod, end_tod, start_lat, start_lon, end_lat, end_lon, day_of_week, "
                    "last_time, driven_count FROM route;"),
            "1|29800|31600|100|200|300|400|4|1166344200|3\n");
  EXPECT_EQ(drive(8, 50), 2u);
  // 9:00 is 32,400 s: 2,600 s from route 1's mean but 600 s from route 2's start of 31,800, so it
  // joins route 2.
  EXPECT_EQ(drive(9, 0), 2u);
  EXPECT_EQ(drive(7, 0), 3u);  // 7:00 is more than half an hour before both
  // One unit of latitude at the start is enough for a new route, though the time would fit route
  // 1; the same holds for another weekday below.
  scposn_type const elsewhere{101, 200};
  time_type const at{8, 0, 0};
  EXPECT_EQ(MDB_add_preferred_route(d.db, &elsewhere, &b, &wednesday, &at, 30), 4u);
  date_type const thursday{12, 17, 2026};
  EXPECT_EQ(MDB_add_preferred_route(d.db, &a, &b, &thursday, &at, 30), 5u);
  // A route driven once holds its count as text, and a merge turns it into an integer. SQL that
  // compares or sorts driven_count has to allow for both storage classes.
  EXPECT_EQ(d.Query("SELECT _id, driven_count, typeof(driven_count) FROM route ORDER BY _id;"),
            "1|3|integer\n2|2|integer\n3|1|text\n4|1|text\n5|1|text\n");
}

TEST(PreferredLinks, SegmentsCountTheirTravels) {
  {
    Db_t d(true);
    scposn_type const p{-50, 60};
    // Bit 63 is the direction. The id is stored as two 32-bit halves, so backward gives low 7 and
    // high 0x80000001, which reads back as 2147483649.
    uint64_t const forward = 0x0000000100000007ull, backward = forward | (1ull << 63);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(MDB_add_preferred_ssid_segment(d.db, forward, &p, 1), MDB_OK);
    EXPECT_EQ(MDB_add_preferred_ssid_segment(d.db, backward, &p, 1), MDB_OK);
    EXPECT_EQ(MDB_add_preferred_ssid_segment(d.db, forward, &p, 2), MDB_OK);
    // Id, direction and route together identify a row: three equal calls raise one travel_count to
    // 3, while the reverse direction and route 2 each start a row of their own. Both time columns
    // stay null.
    EXPECT_EQ(d.Query("SELECT _id, route_id, typeof(traveled_tod), typeof(traveled_time), travel_count, posn_lat, "
                      "posn_lon, low_ssid, high_ssid_dir FROM route_segment ORDER BY _id;"),
              "1|1|null|null|3|-50|60|7|1\n2|1|null|null|1|-50|60|7|2147483649\n3|2|null|null|1|-50|60|7|1\n");
    // Adding a segment puts nothing in the R*Tree, which is why TripRows fills that table itself.
    EXPECT_EQ(d.Query("SELECT COUNT(*) FROM route_segment_rtree;"), "0\n");
  }
  Db_t d(false);
  scposn_type const p{10, 20};
  // The link id is above the signed 32-bit range and must come back as 4294967280, not as -16. A
  // different from_node_id, 8 instead of 7, makes a separate row.
  EXPECT_EQ(MDB_add_preferred_node_link_segment(d.db, 5, 6, 7, 0xFFFFFFF0u, &p, 1), MDB_OK);
  EXPECT_EQ(MDB_add_preferred_node_link_segment(d.db, 5, 6, 7, 0xFFFFFFF0u, &p, 1), MDB_OK);
  EXPECT_EQ(MDB_add_preferred_node_link_segment(d.db, 5, 6, 8, 0xFFFFFFF0u, &p, 1), MDB_OK);
  EXPECT_EQ(d.Query("SELECT _id, travel_count, map_id, node_id, from_node_id, link_id FROM route_segment;"),
            "1|2|5|6|7|4294967280\n2|1|5|6|8|4294967280\n");
  EXPECT_EQ(MDB_add_preferred_node_link_segment(nullptr, 5, 6, 7, 8, &p, 1), MDB_FAIL);
}

// Five qualifying links 101 to 105 on Wednesday's routes 1 and 2 (link 103 on both), at
// latitudes that do not follow their order, and links that fail one test each: 106 on a
// Thursday route, 107 outside the box, 108 travelled too seldom, 109 at another time.
std::string TripRows() {
  std::string rows =
      "INSERT INTO route VALUES(1, 29000, 30000, 0, 0, 9, 9, 4, 0, 1);"
      "INSERT INTO route VALUES(2, 29000, 30000, 0, 0, 9, 9, 4, 0, 1);"
      "INSERT INTO route VALUES(3, 29000, 30000, 0, 0, 9, 9, 5, 0, 1);";
  int id = 0;
  // The segment and its R*Tree row must share one id, since that is what ties them together. The
  // indexed box is a single point, with equal lower and upper bounds.
  auto seg = [&](int route, int tod, int count, int lat, int lon, uint32_t ssid) {
    ++id;
    rows += "INSERT INTO route_segment VALUES(" + std::to_string(id) + "," + std::to_string(route) + "," +
            std::to_string(tod) + ", 10," + std::to_string(count) + "," + std::to_string(lat) + "," +
            std::to_string(lon) + "," + std::to_string(ssid) + ", 0);";
    rows += "INSERT INTO route_segment_rtree VALUES(" + std::to_string(id) + "," + std::to_string(lat) + "," +
            std::to_string(lat) + "," + std::to_string(lon) + "," + std::to_string(lon) + ");";
  };
  seg(1, 29000, 2, 5000, 50, 101);
  seg(1, 29100, 2, 1000, 10, 102);
  seg(1, 29000, 2, 3000, 30, 103);
  seg(2, 28000, 2, 3000, 30, 103);
  seg(1, 30500, 2, 2000, 20, 104);
  seg(1, 29000, 3, 4000, 40, 105);
  seg(3, 29000, 2, 100, 10, 106);
  seg(1, 29000, 2, 200000, 10, 107);
  seg(1, 29000, 1, 100, 10, 108);
  seg(1, 40000, 2, 100, 10, 109);
  return rows;
}

struct Trip_t {
  scposn_type ref{0, 0};
  MDB_preferred_link_filter_type filter;
  Trip_t() {
    // The order is north, east, south, west, so link 107 at latitude 200,000 lies beyond the north
    // edge.
    filter.bbox = MDB_bbox_type{100000, 100000, -10, -10};
    // The filter points into this same object: a later change of trip.ref takes effect without
    // touching the filter, but a copied Trip_t would still point at the original's ref.
    filter.ref_posn = &ref;
    filter.min_travel_count = 2;
    // Both bounds are 29,000, yet segments at 28,000 and 30,500 qualify and the one at 40,000 does
    // not, so the match allows a margin around the bounds.
    filter.tod_from = 29000, filter.tod_to = 29000;
    filter.day_of_week = 4;
  }
};

std::vector<uint32_t> Ssids(std::vector<MDB_preferred_ssid_link_type> const& links, uint32_t count) {
  std::vector<uint32_t> out;
  // The count comes from the cache because the vector keeps its full size, and records past the
  // count may be left from an earlier fill.
  for (uint32_t i = 0; i < count; ++i) out.push_back(links[i].low_ssid);
  return out;
}

TEST(PreferredLinks, CachesHoldTheQualifyingLinksNearestFirstBeyondCapacity) {
  Db_t d(true, TripRows());
  EXPECT_EQ(d.Query("SELECT COUNT(*) FROM route_segment_rtree;"), "10\n");
  MDB_pref_link_wa_type wa;
  ASSERT_EQ(MDB_init_preferred_link_wa(&wa, nullptr, false, true), MDB_OK);
  Trip_t trip;
  MDB_preferred_link_stats_type stats;
  // Link 103 has two segments but counts once. Its travels add up over routes 1 and 2, 2 + 2 = 4,
  // which beats the 3 of link 105.
  ASSERT_EQ(MDB_count_preferred_links(d.db, &trip.filter, &stats, &wa), MDB_OK);
  EXPECT_EQ(stats.link_count, 5u);
  EXPECT_EQ(stats.max_route_count, 2u);
  EXPECT_EQ(stats.max_travel_count, 4u);

  std::vector<MDB_preferred_ssid_link_type> links(5);
  MDB_preferred_link_cache_type cache;
  cache.links = links.data();
  cache.capacity = 5;
  ASSERT_EQ(MDB_find_preferred_ssid_links(d.db, &trip.filter, &cache, &wa), MDB_OK);
  // Five links fit a capacity of exactly five, so no selection by distance takes place and the
  // cache's box is the filter's own.
  EXPECT_EQ(Ssids(links, cache.count), (std::vector<uint32_t>{101, 102, 103, 104, 105}));
  EXPECT_EQ(links[2].route_count, 2u);
  EXPECT_EQ(links[2].travel_count, 4u);
  EXPECT_EQ(cache.link_bbox.north, trip.filter.bbox.north);
  EXPECT_EQ(cache.link_bbox.west, trip.filter.bbox.west);

  // One more than capacity: 101 is the farthest from the reference and falls out.
  cache.capacity = 4;
  ASSERT_EQ(MDB_find_preferred_ssid_links(d.db, &trip.filter, &cache, &wa), MDB_OK);
  EXPECT_EQ(Ssids(links, cache.count), (std::vector<uint32_t>{102, 104, 103, 105}));
  EXPECT_EQ(links[4].low_ssid, 105u);  // the fifth record is untouched
  // The box now spans the reference and the links kept: south 0 is the reference itself, as the
  // nearest link is at 1,000, and north 4,000 is link 105.
  EXPECT_EQ(cache.link_bbox.south, 0);
  EXPECT_EQ(cache.link_bbox.north, 4000);
  EXPECT_EQ(cache.link_bbox.west, 0);
  EXPECT_EQ(cache.link_bbox.east, 40);

  // With the reference at the far end the nearest are the high latitudes.
  trip.ref = scposn_type{6000, 60};
  cache.capacity = 2;
  ASSERT_EQ(MDB_find_preferred_ssid_links(d.db, &trip.filter, &cache, &wa), MDB_OK);
  // From latitude 6,000, link 101 is 1,000 away and 105 is 2,000 away. The box runs from 105 up to
  // the reference.
  EXPECT_EQ(Ssids(links, cache.count), (std::vector<uint32_t>{101, 105}));
  EXPECT_EQ(cache.link_bbox.south, 4000);
  EXPECT_EQ(cache.link_bbox.north, 6000);

  // One route's links: every segment of route 2.
  uint32_t const route = 2;
  // The filter holds the address, so route has to outlive the searches below. Link 103 then counts
  // its segment on route 2 alone, and its route count drops from 2 to 1.
  trip.filter.route_id = &route;
  ASSERT_EQ(MDB_count_preferred_links(d.db, &trip.filter, &stats, &wa), MDB_OK);
  EXPECT_EQ(stats.link_count, 1u);
  EXPECT_EQ(stats.max_route_count, 1u);
  cache.capacity = 5;
  ASSERT_EQ(MDB_find_preferred_ssid_links(d.db, &trip.filter, &cache, &wa), MDB_OK);
  EXPECT_EQ(Ssids(links, cache.count), std::vector<uint32_t>{103});

  EXPECT_EQ(MDB_find_preferred_ssid_links(d.db, &trip.filter, nullptr, &wa), 2u);
  // The work area was opened with its last argument true, for ssid links, so the node finder
  // refuses it.
  EXPECT_EQ(MDB_find_preferred_node_links(d.db, &trip.filter, &cache, &wa), MDB_FAIL);  // the other mode
  EXPECT_EQ(MDB_close_preferred_link_wa(&wa), MDB_OK);
}

TEST(PreferredLinks, UnfilteredFindersAndLookups) {
  Db_t d(true, TripRows());
  MDB_bbox_type const box{100000, 100000, -10, -10};
  uint32_t count = 0;
  ASSERT_EQ(MDB_count_preferred_ssid_links_wo_filter(d.db, &box, &count), MDB_OK);
  // Without the filter, weekday, time and travel count no longer matter: 106, 108 and 109 come in,
  // and 103 still counts once.
  EXPECT_EQ(count, 8u);  // all but 107, outside the box
  std::vector<MDB_preferred_ssid_link_type> links(3);
  MDB_preferred_link_cache_type cache;
  cache.links = links.data();
  cache.capacity = 3;
  // There is no reference position here, so a full cache keeps the first links in id order instead
  // of the nearest.
  ASSERT_EQ(MDB_find_preferred_ssid_links_wo_filter(d.db, &box, &cache), MDB_OK);
  EXPECT_EQ(Ssids(links, cache.count), (std::vector<uint32_t>{101, 102, 103}));
  EXPECT_EQ(links[2].route_count, 2u);

  MDB_preferred_ssid_link_type probe{103, 0, 0, 0};
  // A hit copies the cached counts into the probe, which is both key and result.
  EXPECT_EQ(MDB_get_preferred_ssid_link(&cache, &probe), MDB_OK);
  EXPECT_EQ(probe.travel_count, 4u);
  MDB_preferred_ssid_link_type reverse{103, 0x80000000u, 0, 0};
  // The two refusals differ: 103 with the direction bit set, cached in the forward direction
  // alone, gives MDB_NONE, while id 0 with that bit gives MDB_FAIL.
  EXPECT_EQ(MDB_get_preferred_ssid_link(&cache, &reverse), MDB_NONE);
  MDB_preferred_ssid_link_type none{0, 0x80000000u, 0, 0};
  EXPECT_EQ(MDB_get_preferred_ssid_link(&cache, &none), MDB_FAIL);

  MDB_preferred_node_link_type const a{1, 2, 3, 4, 0, 0}, b{1, 2, 3, 0xFFFFFFF0u, 0, 0}, c{2, 0, 0, 0, 0, 0};
  // Link ids compare as unsigned; read as signed, 0xFFFFFFF0 would be -16 and sort before 4. In
  // the next check the first field decides, although the rest of c is zero.
  EXPECT_LT(mdb_compare_preferred_node_links(&a, &b), 0);
  EXPECT_LT(mdb_compare_preferred_node_links(&b, &c), 0);
  EXPECT_EQ(mdb_compare_preferred_node_links(&a, &a), 0);
  std::vector<MDB_preferred_node_link_type> nodes{a, b, c};
  MDB_preferred_link_cache_type nodeCache;
  nodeCache.links = nodes.data();
  nodeCache.count = nodeCache.capacity = 3;
  MDB_preferred_node_link_type probeNode{1, 2, 3, 0xFFFFFFF0u, 0, 0};
  // The cache refers to the vector's storage, so this change made after the setup is what the
  // lookup must return.
  nodes[1].travel_count = 9;
  EXPECT_EQ(MDB_get_preferred_node_link(&nodeCache, &probeNode), MDB_OK);
  EXPECT_EQ(probeNode.travel_count, 9u);
  probeNode.link_id = 0xFFFFFFFFu;
  EXPECT_EQ(MDB_get_preferred_node_link(&nodeCache, &probeNode), MDB_FAIL);
}

TEST(PreferredLinks, NodeModeFindsLinksByIdentity) {
  Db_t d(false);
  scposn_type const p{10, 20}, q{5000, 20};
  MDB_add_preferred_node_link_segment(d.db, 1, 2, 3, 0xFFFFFFF0u, &p, 1);
  MDB_add_preferred_node_link_segment(d.db, 1, 2, 3, 4, &p, 1);
  MDB_add_preferred_node_link_segment(d.db, 1, 2, 3, 4, &p, 2);
  MDB_add_preferred_node_link_segment(d.db, 1, 2, 3, 5, &q, 2);
  MDB_bbox_type const box{1000, 1000, 0, 0};
  uint32_t count = 0;
  ASSERT_EQ(MDB_count_preferred_node_links_wo_filter(d.db, &box, &count), MDB_OK);
  // Link 4 on routes 1 and 2 is one link with both counts at 2, and link 5 at latitude 5,000 is
  // outside the box. Link 0xFFFFFFF0 was added first, so the order checked below is not that of
  // insertion.
  EXPECT_EQ(count, 2u);
  std::vector<MDB_preferred_node_link_type> links(4);
  MDB_preferred_link_cache_type cache;
  cache.links = links.data();
  cache.capacity = 4;
  ASSERT_EQ(MDB_find_preferred_node_links_wo_filter(d.db, &box, &cache), MDB_OK);
  ASSERT_EQ(cache.count, 2u);
  EXPECT_EQ(links[0].link_id, 4u);  // unsigned order: 4 before 0xFFFFFFF0
  EXPECT_EQ(links[0].route_count, 2u);
  EXPECT_EQ(links[0].travel_count, 2u);
  EXPECT_EQ(links[1].link_id, 0xFFFFFFF0u);

  MDB_pref_link_wa_type wa;
  uint32_t const route = 2;
  ASSERT_EQ(MDB_init_preferred_link_wa(&wa, &route, false, false), MDB_OK);
  EXPECT_EQ(wa.trip.route_id, nullptr);  // kept only when asked to use it
  EXPECT_FALSE(wa.ssid_mode);
  EXPECT_EQ(MDB_close_preferred_link_wa(&wa), MDB_OK);
  EXPECT_EQ(wa.db, nullptr);
  ASSERT_EQ(MDB_init_preferred_link_wa(&wa, &route, true, false), MDB_OK);
  // The work area keeps the caller's pointer, not the number, so route must stay alive as long as
  // the work area uses it.
  EXPECT_EQ(wa.trip.route_id, &route);
  EXPECT_EQ(MDB_close_preferred_link_wa(&wa), MDB_OK);
}

TEST(PreferredLinks, NoClassSixDatabaseMeansNoWorkArea) {
  mdb::SqlFileSystem_t registry;
  mdb::SetThreadSqlFileSystem(&registry);
  MDB_pref_link_wa_type wa;
  EXPECT_EQ(MDB_init_preferred_link_wa(&wa, nullptr, false, true), MDB_FAIL);
  registry.RegisterFileCollection(std::make_shared<mdb::SqlFileCollection_t>(kMdbPreferredLinksClass));
  // A registered collection that holds no file fails just like an empty registry, and the database
  // pointer stays null.
  EXPECT_EQ(MDB_init_preferred_link_wa(&wa, nullptr, false, true), MDB_FAIL);
  EXPECT_EQ(wa.db, nullptr);
  // The registry is a local object, so the thread must let go of it before it is destroyed. The
  // checks above are EXPECTs, which lets a failure still reach this line.
  mdb::SetThreadSqlFileSystem(nullptr);
}

}  // namespace unt_preferred_links_test
