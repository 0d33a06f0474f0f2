/*
 * Checks a cache that maps exact positions to pairs of converted coordinates. Job packs points and
 * two comma-separated texts into one batch, SaveToCache pairs the values in those texts with the
 * batch's positions by order, and the searches read them back, as numbers for one position or as
 * bracketed texts for segments and whole tracks. The tests that save entries each build a cache of
 * their own, so no entry carries over from one to the next.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "KAV_BaiduGeoConvertWorker.h"
#include "KAV_BaiduTestSupport.h"
#include "KAV_GeoPositionsCache.h"

namespace kav_geopositionscachetest {

using kav_baidu_test::PointAt;
using kav_baidu_test::TrackOf;

// A search for a position that is not in the cache answers with this value in both halves of the
// pair.
constexpr double kMax = std::numeric_limits<double>::max();

kav::BaiduGeoConvertJob_t Job(std::vector<gdb::Trackpoint_t> const& points, std::wstring lats, std::wstring lons) {
  kav::BaiduGeoConvertJob_t job;
  job.segment = 1;
  job.batch = 1;
  job.batchTrack = TrackOf(points);
  job.lats = std::move(lats);
  job.lons = std::move(lons);
  return job;
}

TEST(KavGeoPositionsCache, SavesValuesPairedWithTheBatchPositionsInOrder) {
  kav::GeoPositionsCache_t cache;
  // Empty pieces are skipped: two values each for three positions.
  cache.SaveToCache(Job({PointAt(10, 20), PointAt(11, 21), PointAt(12, 22)}, L"1.5,,2.5", L"3.5,4.5"));
  // The empty piece uses up no position: 2.5 goes to the second point, and the third gets no entry
  // at all, so it does not count here.
  EXPECT_EQ(cache.Size(), 2u);
  EXPECT_EQ(cache.SearchCacheForPosition(geo::Position_t(10, 20)), std::make_pair(1.5, 3.5));
  EXPECT_EQ(cache.SearchCacheForPosition(geo::Position_t(11, 21)), std::make_pair(2.5, 4.5));
  EXPECT_EQ(cache.SearchCacheForPosition(geo::Position_t(12, 22)), std::make_pair(kMax, kMax));
  // Exact matching: one semicircle off is another position.
  EXPECT_EQ(cache.SearchCacheForPosition(geo::Position_t(11, 20)), std::make_pair(kMax, kMax));
  EXPECT_EQ(cache.SearchCacheForPosition(geo::Position_t(10, 21)), std::make_pair(kMax, kMax));

  // The same position twice in a batch keeps the later value; a later save replaces.
  cache.SaveToCache(Job({PointAt(30, 40), PointAt(30, 40)}, L"7,8", L"9,10"));
  EXPECT_EQ(cache.SearchCacheForPosition(geo::Position_t(30, 40)), std::make_pair(8.0, 10.0));
  // A number is read from the front of its piece, past a leading space and up to the first foreign
  // character. Text without a number is stored as 0.0, which a search returns as a found value,
  // not as a miss.
  cache.SaveToCache(Job({PointAt(10, 20)}, L" 6.25xyz", L"no number"));
  EXPECT_EQ(cache.SearchCacheForPosition(geo::Position_t(10, 20)), std::make_pair(6.25, 0.0));
}

TEST(KavGeoPositionsCache, AReplyWithFewerValuesLeavesTheLastPositionsOut) {
  kav::GeoPositionsCache_t cache;
  std::vector<gdb::Trackpoint_t> points;
  std::wstring lats, lons;
  for (int i = 0; i < 100; ++i) {
    points.push_back(PointAt(i * 1000, 5));
    // The comma goes before each value except the first, so 99 values come out with no empty piece
    // between them. Halves and quarters are exact in binary, which lets the checks compare with
    // ==.
    if (i < 99) {
      lats += (i ? L"," : L"") + std::to_wstring(i) + L".5";
      lons += (i ? L"," : L"") + std::to_wstring(i) + L".25";
    }
  }
  cache.SaveToCache(Job(points, lats, lons));
  EXPECT_EQ(cache.Size(), 99u);
  EXPECT_EQ(cache.SearchCacheForPosition(geo::Position_t(98000, 5)), std::make_pair(98.5, 98.25));
  EXPECT_EQ(cache.SearchCacheForPosition(geo::Position_t(99000, 5)), std::make_pair(kMax, kMax));
}

TEST(KavGeoPositionsCache, GivesTheTextsOfSegmentsAndTracks) {
  kav::GeoPositionsCache_t cache;
  // The third latitude has more digits than the text output keeps: 14 significant digits remain,
  // and the small longitude comes back in exponent form.
  cache.SaveToCache(Job({PointAt(1, 1), PointAt(2, 2), PointAt(3, 3)}, L"1.5,2.5,39.123456789012345", L"3.5,4.5,-0.00001"));
  const kav::LatsLonsJson_t segment = cache.SearchCacheForTrackSegment(TrackOf({PointAt(1, 1), PointAt(2, 2)}));
  EXPECT_EQ(segment.lats, L"[ 1.5,2.5 ]");
  EXPECT_EQ(segment.lons, L"[ 3.5,4.5 ]");
  const kav::LatsLonsJson_t digits = cache.SearchCacheForTrackSegment(TrackOf({PointAt(3, 3)}));
  EXPECT_EQ(digits.lats, L"[ 39.123456789012 ]");
  EXPECT_EQ(digits.lons, L"[ -1e-05 ]");
  // An empty segment still gives brackets, while one missing position empties both texts, so a
  // caller can tell the two apart.
  const kav::LatsLonsJson_t none = cache.SearchCacheForTrackSegment(gdb::Track_t());
  EXPECT_EQ(none.lats, L"[  ]");
  EXPECT_EQ(none.lons, L"[  ]");
  const kav::LatsLonsJson_t missing = cache.SearchCacheForTrackSegment(TrackOf({PointAt(1, 1), PointAt(9, 9)}));
  EXPECT_EQ(missing.lats, L"");
  EXPECT_EQ(missing.lons, L"");

  // The true flag makes the third point begin a new segment, so the track splits into two points
  // and one.
  const auto track = cache.SearchCacheForTrack(TrackOf({PointAt(1, 1), PointAt(2, 2), PointAt(3, 3, true)}));
  ASSERT_EQ(track.size(), 2u);
  EXPECT_EQ(track.front().lats, L"[ 1.5,2.5 ]");
  EXPECT_EQ(track.back().lons, L"[ -1e-05 ]");
  // One position missing in the last segment: nothing at all.
  EXPECT_TRUE(cache.SearchCacheForTrack(TrackOf({PointAt(1, 1), PointAt(2, 2, true), PointAt(9, 9)})).empty());
  // No points means no segments, hence an empty list and not one entry with empty brackets.
  EXPECT_TRUE(cache.SearchCacheForTrack(gdb::Track_t()).empty());
}

TEST(KavGeoPositionsCache, OneCacheInTheProcess) {
  EXPECT_EQ(&kav::GeoPositionsCache_t::Instance(), &kav::GeoPositionsCache_t::Instance());
}

}  // namespace kav_geopositionscachetest
