#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "GEO_BoundingBox.h"
#include "GEO_Box.h"
#include "GEO_SpatialMap.h"

namespace geo_spatial_map_test {

using geo::Box_t;
using geo::Position_t;

// A waypoint table: the value carries its own box (north, east, south, west).
struct Waypoint_t {
  std::string Name;
  geo::BoundingBox_t Box;
};
struct WaypointBox_t {
  geo::BoundingBox_t operator()(Waypoint_t const& w) const { return w.Box; }
};
using Map_t = geo::SpatialMap_t<int, Waypoint_t, WaypointBox_t>;
using Tree_t = Map_t::Index_t::Tree_t;

constexpr int32_t kDeg = 11930465;

Waypoint_t Point(std::string name, int32_t lat, int32_t lon) { return {std::move(name), {lat, lon, lat, lon}}; }
Box_t Query(int32_t north, int32_t east, int32_t south, int32_t west) {
  return Box_t(Position_t(north, east), Position_t(south, west));
}
std::vector<int> Keys(Map_t::List_t const& list) {
  std::vector<int> keys;
  for (auto const& it : list) keys.push_back(it->first);
  return keys;
}
std::vector<int> Keys(glo::AutoPtr<Map_t::List_t> const& list) { return Keys(*list); }
std::vector<int> SortedKeys(glo::AutoPtr<Map_t::List_t> const& list) {
  std::vector<int> keys = Keys(list);
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Walks the tree: node fill, levels, covering rectangles; returns the leaf entries.
int CheckNode(Tree_t::Node const* node, bool root, Tree_t::Rect const* parent) {
  if (!root) {
    EXPECT_GE(node->mCount, 4);
  } else if (!node->IsLeaf()) {
    EXPECT_GE(node->mCount, 2);
  }
  EXPECT_LE(node->mCount, 8);
  int entries = 0;
  for (int i = 0; i < node->mCount; ++i) {
    Tree_t::Rect const& rect = node->mBranch[i].mRect;
    if (parent) {
      for (int d = 0; d < 2; ++d) {
        EXPECT_LE(parent->mMin[d], rect.mMin[d]);
        EXPECT_GE(parent->mMax[d], rect.mMax[d]);
      }
    }
    if (node->IsLeaf()) {
      ++entries;
    } else {
      EXPECT_EQ(node->mBranch[i].mChild->mLevel, node->mLevel - 1);
      entries += CheckNode(node->mBranch[i].mChild, false, &rect);
    }
  }
  return entries;
}

TEST(GeoSpatialMap, InsertEraseAndFindByBox) {
  Map_t map;
  EXPECT_TRUE(map.insert({1, Point("a", 10, 10)}).second);
  EXPECT_TRUE(map.insert({2, Point("b", 20, 20)}).second);
  EXPECT_TRUE(map.insert({3, {"area", {40, 40, 30, 30}}}).second);
  // A key already present leaves map and index as they are.
  const auto again = map.insert({1, Point("other", 500, 500)});
  EXPECT_FALSE(again.second);
  EXPECT_EQ(again.first->second.Name, "a");
  EXPECT_EQ(map.size(), 3u);
  EXPECT_TRUE(SortedKeys(map.find(Query(1000, 1000, 400, 400))).empty());

  EXPECT_EQ(SortedKeys(map.find(Query(20, 20, 10, 10))), (std::vector<int>{1, 2}));  // edges included
  EXPECT_EQ(SortedKeys(map.find(Query(35, 35, 35, 35))), (std::vector<int>{3}));
  EXPECT_EQ(SortedKeys(map.find(Query(100, 100, 0, 0))), (std::vector<int>{1, 2, 3}));
  EXPECT_THROW(map.find(Box_t()), base::except::OutOfRange_t);  // the empty box has no corners

  EXPECT_EQ(map.erase(2), 1u);
  EXPECT_EQ(map.erase(2), 0u);
  map.erase(map.end());
  EXPECT_EQ(SortedKeys(map.find(Query(100, 100, 0, 0))), (std::vector<int>{1, 3}));
  map.erase(map.find(3));
  EXPECT_EQ(SortedKeys(map.find(Query(100, 100, 0, 0))), (std::vector<int>{1}));
  map.clear();
  EXPECT_EQ(map.size(), 0u);
  EXPECT_TRUE(map.find(Query(100, 100, 0, 0))->empty());
  EXPECT_EQ(CheckNode(map.Index().Tree().Root(), true, nullptr), 0);
}

TEST(GeoSpatialMap, BoxesAcrossTheMeridianAreTwoRectangles) {
  Map_t map;
  map.insert({1, {"date line", {5 * kDeg, -179 * kDeg, -5 * kDeg, 179 * kDeg}}});
  map.insert({2, Point("antimeridian", 0, geo::gcMinLon)});  // 180 degrees, stored as -180
  map.insert({3, Point("greenwich", 0, 0)});
  EXPECT_EQ(CheckNode(map.Index().Tree().Root(), true, nullptr), 4);  // 2 + 1 + 1 rectangles

  EXPECT_EQ(SortedKeys(map.find(Query(1, 179 * kDeg + kDeg / 2, -1, 179 * kDeg))), (std::vector<int>{1}));
  EXPECT_EQ(SortedKeys(map.find(Query(1, -179 * kDeg, -1, -179 * kDeg - kDeg / 2))), (std::vector<int>{1}));
  EXPECT_EQ(SortedKeys(map.find(Query(1, -179 * kDeg, -1, geo::gcMinLon))), (std::vector<int>{1, 2}));
  // A query across the meridian is two searches: the entry across it is reported by both;
  // the second starts one unit east of -180 degrees, so the point exactly on -180 degrees
  // is met only by a query that does not cross.
  EXPECT_EQ(SortedKeys(map.find(Query(1, -178 * kDeg, -1, 178 * kDeg))), (std::vector<int>{1, 1}));
  EXPECT_EQ(SortedKeys(map.find(Query(1, -178 * kDeg, -1, geo::gcMinLon))), (std::vector<int>{1, 2}));
  // The whole world meets both rectangles of the entry across the meridian.
  EXPECT_EQ(SortedKeys(map.find(Query(geo::gcMaxLat, geo::gcMaxLon, geo::gcMinLat, geo::gcMinLon))),
            (std::vector<int>{1, 1, 2, 3}));

  // Erasing takes both rectangles out of the index.
  EXPECT_EQ(map.erase(1), 1u);
  EXPECT_EQ(CheckNode(map.Index().Tree().Root(), true, nullptr), 2);
  EXPECT_TRUE(map.find(Query(1, -178 * kDeg, -1, 178 * kDeg))->empty());
  EXPECT_EQ(SortedKeys(map.find(Query(1, 179 * kDeg, -1, geo::gcMinLon))), (std::vector<int>{2, 3}));
}

TEST(GeoSpatialMap, RandomEditsKeepTheTreeSoundAndFindsExact) {
  Map_t map;
  std::map<int, Box_t> model;
  std::mt19937 random(77);
  auto coordinate = [&](int32_t span) { return static_cast<int32_t>(random() % (2 * span)) - span; };
  for (int step = 0; step < 4000; ++step) {
    const int key = static_cast<int>(random() % 1500);
    if (random() % 3 == 0) {
      EXPECT_EQ(map.erase(key), model.erase(key));
    } else {
      const int32_t lat = coordinate(80 * kDeg);
      // A quarter of the entries near the 180-degree meridian, many of them across it.
      const int32_t lon = random() % 4 == 0 ? geo::LonAdd(geo::gcMaxLon, static_cast<uint32_t>(coordinate(3 * kDeg)))
                                            : coordinate(INT32_MAX / 2) * 2;
      const uint32_t width = random() % 4 == 0 ? static_cast<uint32_t>(random() % (4 * kDeg)) : 0;
      const int32_t east = geo::LonAdd(lon, width);
      const int32_t north = lat + static_cast<int32_t>(random() % kDeg);
      const bool inserted = map.insert({key, {"w", {north, east, lat, lon}}}).second;
      EXPECT_EQ(inserted, model.emplace(key, Query(north, east, lat, lon)).second);
    }
    if (step % 500 == 499) {
      size_t rectangles = 0;
      for (auto const& [k, box] : model) rectangles += box.East() >= box.West() ? 1 : 2;
      ASSERT_EQ(static_cast<size_t>(CheckNode(map.Index().Tree().Root(), true, nullptr)), rectangles);
      for (int q = 0; q < 40; ++q) {
        const int32_t south = coordinate(85 * kDeg);
        const int32_t west = coordinate(INT32_MAX / 2) * 2;
        const Box_t query = Query(std::min<int64_t>(geo::gcMaxLat, south + static_cast<int64_t>(random() % (20 * kDeg))),
                                  geo::LonAdd(west, static_cast<uint32_t>(random() % (60u * kDeg))), south, west);
        std::set<int> expected;
        for (auto const& [k, box] : model) {
          if (box.Overlaps(query)) expected.insert(k);
        }
        const std::vector<int> found = SortedKeys(map.find(query));
        ASSERT_EQ(std::set<int>(found.begin(), found.end()), expected) << step;
      }
    }
  }
  // A copy holds the same entries in a fresh index of its own.
  Map_t copy(map);
  ASSERT_EQ(copy.size(), map.size());
  const Box_t everything = Query(geo::gcMaxLat, geo::gcMaxLon, geo::gcMinLat, geo::gcMinLon);
  EXPECT_EQ(SortedKeys(copy.find(everything)), SortedKeys(map.find(everything)));
  const auto inCopy = copy.find(everything);
  for (auto const& it : *inCopy) EXPECT_EQ(copy.find(it->first), it);
  copy.clear();
  EXPECT_EQ(SortedKeys(map.find(everything)).size(), static_cast<size_t>(CheckNode(map.Index().Tree().Root(), true, nullptr)));
}

TEST(GeoSpatialMap, FilterAndGroupFollowTheNodesOfTheTree) {
  // Five points of one cluster, then four of another far away: the ninth entry splits the
  // root leaf, the seeds being the two points farthest apart, and each cluster becomes
  // one leaf (the first cluster in the first).
  Map_t map;
  const int32_t u = 1000;
  for (int i = 0; i < 5; ++i) map.insert({10 + i, Point("a", 0, i * u)});
  // While the root is a leaf, nothing is grouped and nothing filtered out.
  EXPECT_TRUE(map.GroupByMinDistance(1 << 30)->empty());
  EXPECT_EQ(Keys(map.FilterByMinDistance(1 << 30)), (std::vector<int>{10, 11, 12, 13, 14}));
  for (int i = 0; i < 4; ++i) map.insert({20 + i, Point("b", 1000 * u, 1000 * u + i * u)});
  Tree_t::Node const* root = map.Index().Tree().Root();
  ASSERT_EQ(root->mLevel, 1);
  ASSERT_EQ(root->mCount, 2);

  // d at least the clusters' width: one group per cluster, one representative each.
  const auto groups = map.GroupByMinDistance(4 * u);
  ASSERT_EQ(groups->size(), 2u);
  EXPECT_EQ(Keys((*groups)[0]), (std::vector<int>{10, 11, 12, 13, 14}));
  EXPECT_EQ(Keys((*groups)[1]), (std::vector<int>{20, 21, 22, 23}));
  EXPECT_EQ(Keys(map.FilterByMinDistance(4 * u)), (std::vector<int>{10, 20}));
  // Narrower than the first cluster (4u wide) but not the second (3u): only the second
  // is a group; filtering needs one narrow dimension only, and each cluster is 0 high.
  const auto narrow = map.GroupByMinDistance(3 * u);
  ASSERT_EQ(narrow->size(), 1u);
  EXPECT_EQ(Keys((*narrow)[0]), (std::vector<int>{20, 21, 22, 23}));
  EXPECT_EQ(Keys(map.FilterByMinDistance(0)), (std::vector<int>{10, 20}));
  // Below zero nothing is narrow: every entry, in leaf order, and no groups.
  EXPECT_EQ(Keys(map.FilterByMinDistance(-1)), (std::vector<int>{10, 11, 12, 13, 14, 20, 21, 22, 23}));
  EXPECT_TRUE(map.GroupByMinDistance(-1)->empty());
}

TEST(GeoSpatialMap, GroupsOfALargerTreeAreWholeSubtreesWithinTheDistance) {
  // Three clusters of 60 waypoints each, far apart: every group lies inside one cluster and
  // is no wider than d, the groups are disjoint, and filtering keeps one entry per group
  // reached.
  Map_t map;
  std::mt19937 random(5);
  const int32_t centres[3][2] = {{0, 0}, {40 * kDeg, 100 * kDeg}, {-40 * kDeg, -100 * kDeg}};
  for (int c = 0; c < 3; ++c) {
    for (int i = 0; i < 60; ++i) {
      map.insert({c * 100 + i, Point("w", centres[c][0] + static_cast<int32_t>(random() % kDeg),
                                     centres[c][1] + static_cast<int32_t>(random() % kDeg))});
    }
  }
  const int d = kDeg / 2;
  const auto groups = map.GroupByMinDistance(d);
  ASSERT_FALSE(groups->empty());
  std::set<int> seen;
  size_t grouped = 0;
  for (auto const& group : *groups) {
    ASSERT_FALSE(group.empty());
    const int cluster = group.front()->first / 100;
    int32_t minLat = INT32_MAX, maxLat = INT32_MIN, minLon = INT32_MAX, maxLon = INT32_MIN;
    for (auto const& it : group) {
      EXPECT_EQ(it->first / 100, cluster);
      EXPECT_TRUE(seen.insert(it->first).second);
      minLat = std::min(minLat, it->second.Box.South());
      maxLat = std::max(maxLat, it->second.Box.North());
      minLon = std::min(minLon, it->second.Box.West());
      maxLon = std::max(maxLon, it->second.Box.East());
    }
    EXPECT_LE(maxLat - minLat, d);
    EXPECT_LE(maxLon - minLon, d);
    grouped += group.size();
  }
  EXPECT_LT(grouped, map.size());  // the entries of wide leaves belong to no group
  const auto filtered = map.FilterByMinDistance(d);
  EXPECT_LT(filtered->size(), map.size());
  std::set<int> unique;
  for (auto const& it : *filtered) EXPECT_TRUE(unique.insert(it->first).second);
  // Each group's first entry is its representative in the filtered list.
  for (auto const& group : *groups) EXPECT_TRUE(unique.count(group.front()->first)) << group.front()->first;
}

}  // namespace geo_spatial_map_test
