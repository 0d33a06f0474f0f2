// Tracks: storage segments with overlap copies, iterators, edits, defragmentation,
// filters, the cached summary, and a randomised comparison with a plain vector model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "GDB_SegmentHandling.h"
#include "GDB_Track.h"
#include "WIN_Folders.h"

using gdb::Track_t;
using gdb::Trackpoint_t;
using gdb::TrackSegment_t;

namespace gdbtracktest {

constexpr int32_t kLat = 500000000;
constexpr int32_t kLon = 100000000;
constexpr long kT0 = 1600000000;
constexpr double kMetersPerSemi = 0.009330691929342794;

// Point number id: a position of its own (about 9.3 m apart, wandering east), a time
// and an altitude.
Trackpoint_t Point(int id, bool newSegment = false) {
  Trackpoint_t p;
  p.Position = geo::Position_t(kLat + id * 1000, kLon + (id % 7) * 300);
  p.Time.Value(glo::Time_t(kT0 + id * 2));
  p.Altitude.Value(100.0 + (id % 13));
  p.NewSegment = newSegment;
  return p;
}

// The id a point was made from (its latitude).
int Id(Trackpoint_t const& p) { return (p.Position.Lat() - kLat) / 1000; }

Track_t Pushed(int count, int firstId = 0) {
  Track_t t;
  for (int i = 0; i < count; ++i) t.push_back(Point(firstId + i));
  return t;
}

std::vector<std::size_t> Sizes(Track_t const& t) {
  std::vector<std::size_t> sizes;
  for (TrackSegment_t const& s : t.Segments()) sizes.push_back(s.size());
  return sizes;
}

std::vector<int> Visited(Track_t const& t) {
  std::vector<int> ids;
  for (Track_t::const_iterator it = t.begin(); it != t.end(); ++it) ids.push_back(Id(*it));
  return ids;
}

std::vector<int> Range(int first, int count) {
  std::vector<int> ids;
  for (int i = 0; i < count; ++i) ids.push_back(first + i);
  return ids;
}

// The iterator of point j of storage segment k.
Track_t::iterator At(Track_t& t, std::size_t k, std::size_t j) {
  auto& segments = const_cast<Track_t::Segments_t&>(t.Segments());
  auto s = std::next(segments.begin(), static_cast<std::ptrdiff_t>(k));
  return Track_t::iterator(&t, s, std::next(s->begin(), static_cast<std::ptrdiff_t>(j)));
}

// The storage rules: every storage segment after the first is led by an overlap copy
// (equal to the last point before it, NewSegment clear) or by a point with NewSegment;
// none holds an overlap copy alone; the counts agree.
void ExpectStorageRules(Track_t const& t) {
  auto const& segments = t.Segments();
  std::size_t stored = 0;
  for (auto s = segments.begin(); s != segments.end(); ++s) {
    stored += s->size();
    if (s == segments.begin()) continue;
    ASSERT_FALSE(s->empty()) << "empty storage segment after the first";
    Trackpoint_t const& lead = s->points().front();
    if (lead.NewSegment) continue;
    auto before = std::prev(s);
    ASSERT_FALSE(before->empty());
    EXPECT_TRUE(lead.Position.Equals(before->points().back().Position)) << "overlap copy differs";
    EXPECT_GT(s->size(), 1u) << "overlap copy alone";
  }
  const std::size_t visible = Visited(t).size();
  if (!segments.empty() && !t.empty()) {
    EXPECT_EQ(visible, stored - t.PerformanceSegmentsCount() + 1);
  }
  EXPECT_EQ(Track_t::distance(t.begin(), t.end()), visible);
}

class HeightsFake_t : public gdb::HeightIntf_t {
 public:
  glo::Optional_t<double> Elevation(geo::Position_t const& p) override {
    glo::Optional_t<double> v;
    if ((p.Lat() - kLat) / 1000 % 2 == 0) v.Value(555.0);
    return v;
  }
  glo::Optional_t<double> Depth(geo::Position_t const& p) override {
    glo::Optional_t<double> v;
    if ((p.Lat() - kLat) / 1000 % 3 == 1) v.Value(12.0);
    return v;
  }
};

glo::Optional_t<uint32_t> KeepSegments() { return glo::Optional_t<uint32_t>(2u); }

TEST(GdbTrack, PushBackChunksIntoStorageSegmentsWithOverlapCopies) {
  Track_t t = Pushed(250);
  EXPECT_EQ(Sizes(t), (std::vector<std::size_t>{100, 100, 52}));
  auto s = t.Segments().begin();
  auto s2 = std::next(s);
  auto s3 = std::next(s2);
  EXPECT_EQ(Id(s2->points().front()), Id(s->points().back()));
  EXPECT_EQ(Id(s3->points().front()), Id(s2->points().back()));
  EXPECT_EQ(Id(s3->points().front()), 198);
  EXPECT_EQ(Visited(t), Range(0, 250));
  EXPECT_EQ(t.PointCount(), 250u);
  EXPECT_EQ(Id(t[100]), 100);
  EXPECT_EQ(Id(t[249]), 249);
  EXPECT_THROW(t[250], base::except::OutOfRange_t);
  EXPECT_EQ(t.PerformanceSegmentsCount(), 3u);
  // Steps across storage segments, both ways.
  EXPECT_EQ(Id(*(t.begin() + 199)), 199);
  EXPECT_TRUE((t.begin() + 250) == t.end());
  EXPECT_TRUE((t.begin() + 900) == t.end());
  EXPECT_EQ(Id(*(t.end() - 1)), 249);
  EXPECT_EQ(Id(*(t.end() - 151)), 99);
  EXPECT_TRUE((t.end() - 400) == t.begin());
  EXPECT_TRUE((t.begin() + 0) == t.begin());
  Track_t::iterator it = t.begin() + 100;
  --it;
  EXPECT_EQ(Id(*it), 99);
  ++it;
  EXPECT_EQ(Id(*it), 100);
  Track_t::iterator first = t.begin();
  --first;
  EXPECT_TRUE(first == t.begin());
  Track_t::iterator past = t.end();
  ++past;
  EXPECT_TRUE(past == t.end());
  EXPECT_EQ(Track_t::distance(t.begin() + 10, t.begin() + 210), 200u);
  EXPECT_TRUE(Track_t::InOrder(t.begin() + 99, t.begin() + 100));
  EXPECT_FALSE(Track_t::InOrder(t.begin() + 100, t.begin() + 99));
  EXPECT_FALSE(Track_t::InOrder(t.begin(), t.end()));
  t.RecalcStats();
  EXPECT_EQ(t.PointCount(), 250u);
  EXPECT_EQ(t.StartTime().Value().Seconds(), kT0);
  EXPECT_EQ(t.EndTime().Value().Seconds(), kT0 + 249 * 2);
}

TEST(GdbTrack, NewSegmentPoints) {
  Track_t t;
  t.push_back(Point(0, true));
  EXPECT_FALSE(t.Segments().front().points().front().NewSegment);
  for (int i = 1; i < 10; ++i) t.push_back(Point(i));
  t.push_back(Point(10, true));
  t.push_back(Point(11));
  EXPECT_EQ(Sizes(t), (std::vector<std::size_t>{10, 2}));
  EXPECT_TRUE(t.Segments().back().points().front().NewSegment);
  EXPECT_EQ(Visited(t), Range(0, 12));
  EXPECT_EQ(t.PerformanceSegmentsCount(), 1u);
  t.RecalcStats();
  EXPECT_EQ(t.PointCount(), 12u);
  // The base line starts a line segment at the recording break.
  ASSERT_EQ(t.TrackLine().size(), 2u);
  EXPECT_EQ(t.TrackLine()[0].PositionCount(), 10u);
  EXPECT_EQ(t.TrackLine()[1].PositionCount(), 2u);
}

TEST(GdbTrack, DeFragNeededAndDeFrag) {
  // 100, 100 and 60 points: mean deviation 0.133.
  EXPECT_EQ(Sizes(Pushed(258)), (std::vector<std::size_t>{100, 100, 60}));
  EXPECT_FALSE(Pushed(258).DeFragNeeded());
  // 100 and 40: mean 0.3, yet only the last storage segment is short.
  Track_t short40 = Pushed(139);
  EXPECT_EQ(Sizes(short40), (std::vector<std::size_t>{100, 40}));
  EXPECT_TRUE(short40.DeFragNeeded());
  short40.DeFrag();
  EXPECT_EQ(Sizes(short40), (std::vector<std::size_t>{100, 40}));

  // 30, 30 and 100 points (158 visible) become 100 and 59.
  Track_t t = Pushed(298);
  t.ErasePoints(At(t, 0, 29), At(t, 0, 99));
  t.ErasePoints(At(t, 1, 1), At(t, 1, 71));
  EXPECT_EQ(Sizes(t), (std::vector<std::size_t>{30, 30, 100}));
  const std::vector<int> before = Visited(t);
  ASSERT_EQ(before.size(), 158u);
  EXPECT_TRUE(t.DeFragNeeded());
  t.DeFrag();
  EXPECT_EQ(Sizes(t), (std::vector<std::size_t>{100, 59}));
  EXPECT_EQ(Visited(t), before);
  ExpectStorageRules(t);

  // Oversized storage segments are split, the rest refilled.
  Track_t big = Pushed(120);
  for (int i = 0; i < 150; ++i) big.insert(big.begin() + 50, Point(1000 + i), false);
  const std::vector<int> bigBefore = Visited(big);
  EXPECT_EQ(Sizes(big), (std::vector<std::size_t>{250, 21}));
  big.DeFrag();
  EXPECT_EQ(Sizes(big), (std::vector<std::size_t>{100, 100, 72}));
  EXPECT_EQ(Visited(big), bigBefore);
  ExpectStorageRules(big);

  // A copy of a long range is laid out as a pushed track of its points.
  const Track_t source = Pushed(1300);
  const Track_t range(source.begin() + 10, source.begin() + 1260);
  EXPECT_EQ(Visited(range), Range(10, 1250));
  EXPECT_EQ(Sizes(range), Sizes(Pushed(1250)));
  ExpectStorageRules(range);
  EXPECT_EQ(range.PointCount(), 1250u);

  // The setting "SegmentHandling" 2 keeps the storage segments as they are.
  gdb::SetSegmentHandlingSource(&KeepSegments);
  Track_t kept = Pushed(298);
  kept.ErasePoints(At(kept, 0, 29), At(kept, 0, 99));
  EXPECT_FALSE(kept.DeFragNeeded());
  kept.DeFrag();
  EXPECT_EQ(Sizes(kept), (std::vector<std::size_t>{30, 100, 100}));
  gdb::SetSegmentHandlingSource(nullptr);
}

TEST(GdbTrack, ACopyOfARangeKeepsItsRecordingSegmentsWhereTheyAreKept) {
  // With "SegmentHandling" 2 the storage segments keep the recording segments: a copy of
  // a range across a recording break (here 1000 points away and 2000 s later) measures
  // the range and its time offsets as the track it came from does, without the gap.
  gdb::SetSegmentHandlingSource(&KeepSegments);
  Track_t source = Pushed(150);
  for (int i = 0; i < 150; ++i) source.push_back(Point(1150 + i, i == 0));
  source.RecalcStats();
  const Track_t::const_iterator first = source.begin() + 120;
  const Track_t::const_iterator last = source.begin() + 200;
  const TrackSegment_t::Stats_t range = source.Stats(first, last);

  const Track_t copy(first, last);
  std::vector<int> ids = Range(120, 30);
  for (int id = 1150; id < 1200; ++id) ids.push_back(id);
  EXPECT_EQ(Visited(copy), ids);
  EXPECT_EQ(copy.PointCount(), 80u);
  EXPECT_EQ(Sizes(copy), (std::vector<std::size_t>{30, 50}));
  EXPECT_DOUBLE_EQ(copy.Stats().Distance, range.Distance);
  EXPECT_EQ(copy.Stats().ElapsedTime.Value().Seconds(), range.ElapsedTime.Value().Seconds());
  EXPECT_EQ(range.ElapsedTime.Value().Seconds(), 29 * 2 + 49 * 2);
  // 70 s into the copy: 58 s to the break, then 12 s into the second recording.
  const Track_t::const_iterator at = copy.PointAtOrGreaterThanTimeOffset(glo::TimeSpan_t(70.0));
  ASSERT_TRUE(at != copy.end());
  EXPECT_EQ(Id(*at), 1156);
  gdb::SetSegmentHandlingSource(nullptr);
}

TEST(GdbTrack, EraseRanges) {
  Track_t t = Pushed(250);
  Track_t::iterator next = t.erase(t.begin());
  EXPECT_TRUE(next == t.begin());
  EXPECT_EQ(Id(*next), 1);
  // Across a storage segment boundary; the result is the point after the range.
  next = t.erase(t.begin() + 90, t.begin() + 120);
  EXPECT_EQ(Id(*next), 121);
  EXPECT_EQ(t.PointCount(), 219u);
  ExpectStorageRules(t);
  next = t.erase(t.begin(), t.end());
  EXPECT_TRUE(t.begin() == t.end());
  EXPECT_TRUE(next == t.end());
  EXPECT_TRUE(t.empty());
  EXPECT_EQ(t.PointCount(), 0u);
  // The next point appended is visible again.
  t.push_back(Point(7));
  EXPECT_EQ(Visited(t), std::vector<int>{7});

  // A point index beyond the points throws even when PointCount is stale.
  Track_t stale = Pushed(20);
  stale.erase(stale.begin(), stale.begin() + 10, false);
  EXPECT_EQ(stale.PointCount(), 20u);
  EXPECT_THROW(stale[15], base::except::OutOfRange_t);
}

TEST(GdbTrack, EditsAroundRecordingBreaksKeepEveryPointVisible) {
  // Erasing the point that starts a recording segment: its follower takes the break.
  Track_t t;
  for (int i = 0; i < 10; ++i) t.push_back(Point(i, i == 5));
  t.erase(t.begin() + 5);
  EXPECT_EQ(Visited(t), (std::vector<int>{0, 1, 2, 3, 4, 6, 7, 8, 9}));
  EXPECT_TRUE((t.begin() + 5)->NewSegment);
  ExpectStorageRules(t);

  // Inserting before the point that starts a recording segment.
  Track_t u;
  for (int i = 0; i < 10; ++i) u.push_back(Point(i, i == 5));
  Track_t::iterator inserted = u.insert(u.begin() + 5, Point(50));
  EXPECT_EQ(Id(*inserted), 50);
  EXPECT_EQ(Visited(u), (std::vector<int>{0, 1, 2, 3, 4, 50, 5, 6, 7, 8, 9}));
  ExpectStorageRules(u);
  // Inserting at the start clears NewSegment on the stored copy.
  inserted = u.insert(u.begin(), Point(60, true));
  EXPECT_FALSE(inserted->NewSegment);
  EXPECT_EQ(Id(*u.begin()), 60);

  // Moving out a range that begins with the point that starts a recording segment and
  // ends in a later storage segment: the rest joins the storage segment before.
  Track_t v;
  for (int i = 0; i < 121; ++i) v.push_back(Point(i, i == 10));
  EXPECT_EQ(Sizes(v), (std::vector<std::size_t>{10, 100, 12}));
  Track_t taken;
  taken.splice(taken.end(), v, v.begin() + 10, v.begin() + 115);
  std::vector<int> rest = Range(0, 10);
  for (int id : Range(115, 6)) rest.push_back(id);
  EXPECT_EQ(Visited(v), rest);
  EXPECT_EQ(Visited(taken), Range(10, 105));
  ExpectStorageRules(v);

  // Updating the last point of a storage segment refreshes the overlap copy after it.
  Track_t w = Pushed(150);
  Trackpoint_t moved = Point(500);
  w.update(w.begin() + 99, moved);
  EXPECT_EQ(Id(w[99]), 500);
  EXPECT_EQ(Id(std::next(w.Segments().begin())->points().front()), 500);
  ExpectStorageRules(w);
  EXPECT_NEAR(w.Stats().Distance, TrackSegment_t(w.begin(), w.end()).stats().Distance, 1e-6);
}

TEST(GdbTrack, SpliceMovesPointsBetweenTracks) {
  Track_t a = Pushed(150);
  Track_t b = Pushed(250, 1000);
  a.splice(a.begin() + 10, b, b.begin() + 50, b.begin() + 180);
  std::vector<int> expectA = Range(0, 10);
  for (int id : Range(1050, 130)) expectA.push_back(id);
  for (int id : Range(10, 140)) expectA.push_back(id);
  EXPECT_EQ(Visited(a), expectA);
  std::vector<int> expectB = Range(1000, 50);
  for (int id : Range(1180, 70)) expectB.push_back(id);
  EXPECT_EQ(Visited(b), expectB);
  EXPECT_EQ(a.PointCount(), 280u);
  EXPECT_EQ(b.PointCount(), 120u);
  ExpectStorageRules(a);
  ExpectStorageRules(b);
  // Into an empty track, everything.
  Track_t c;
  c.splice(c.end(), b, b.begin(), b.end());
  EXPECT_EQ(Visited(c), expectB);
  EXPECT_TRUE(b.empty());
  ExpectStorageRules(c);
}

TEST(GdbTrack, ReverseMovesTheRecordingBreaks) {
  Track_t t;
  for (int i = 0; i < 150; ++i) t.push_back(Point(i, i == 120));
  t.reverse();
  std::vector<int> expect = Range(0, 150);
  std::reverse(expect.begin(), expect.end());
  EXPECT_EQ(Visited(t), expect);
  ExpectStorageRules(t);
  // The break lay between 119 and 120; reversed it lies before 119.
  ASSERT_EQ(t.TrackLine().size(), 2u);
  EXPECT_EQ(t.TrackLine()[0].PositionCount(), 30u);
  EXPECT_EQ(t.TrackLine()[1].PositionCount(), 120u);
  t.RecalcStats();
  EXPECT_EQ(t.PointCount(), 150u);
}

TEST(GdbTrack, CopiesComparisonsAndAttributes) {
  Track_t a = Pushed(120);
  a.Description(L"one");
  Track_t b = a;
  b.Description(L"two");
  EXPECT_TRUE(a.equal(b));
  EXPECT_TRUE(a.FuzzyEquals(b));
  b.Display(false);
  EXPECT_FALSE(a.equal(b));
  Track_t c = Pushed(120);
  c.update(c.begin() + 3, Point(77));
  EXPECT_FALSE(a.equal(c));

  gdb::Links_t links(gdb::Links_t::List_t{L"x", L"y", L"x"});
  a.AddLinks(links);
  a.RemoveLinks(gdb::Links_t(gdb::Links_t::List_t{L"x"}));
  EXPECT_EQ(a.Links().Links(), (gdb::Links_t::List_t{L"y", L"x"}));
  a.ReplaceLink(L"x", L"z");
  EXPECT_EQ(a.Links().Links(), (gdb::Links_t::List_t{L"y", L"z"}));
  std::wstring text = L">";
  a.SearchStr(text);
  EXPECT_EQ(text, L">oneyz");

  a.AddMovieTimeIndex(10, glo::Optional_t<uint32_t>(), 2);
  a.AddMovieTimeIndex(10, glo::Optional_t<uint32_t>(), 2);
  EXPECT_EQ(a.MovieTimeIndex().size(), 1u);
  a.AddMovieTimeIndex(10, glo::Optional_t<uint32_t>(5u), 2);
  EXPECT_EQ(a.MovieTimeIndex().size(), 2u);

  // The starting line widens the bounds.
  a.RecalcStats();
  const geo::Position_t far(kLat - 50000, kLon - 50000);
  a.StartingLine(Track_t::StartingLine_t(far, far));
  EXPECT_EQ(a.Bounds().South(), kLat - 50000);
}

TEST(GdbTrack, StatisticsSummaryAndDeviceValues) {
  Track_t t = Pushed(250);
  TrackSegment_t::Stats_t const& stats = t.Stats();
  const TrackSegment_t::Stats_t whole = TrackSegment_t(t.begin(), t.end()).stats();
  EXPECT_EQ(stats.PointCount, 250u);
  EXPECT_NEAR(stats.Distance, whole.Distance, 1e-6);
  EXPECT_EQ(t.TotalElapsedTime().Value().Seconds(), 498.0);
  EXPECT_TRUE(t.SummaryValid());

  gdb::DeviceTrackStats_t device;
  device.Distance.Value(12345.0);
  device.Ascent.Value(10.0);
  device.Descent.Value(20.0);
  t.DeviceStats(glo::Optional_t<gdb::DeviceTrackStats_t>(device));
  t.RecalcStats();
  EXPECT_EQ(t.Stats().Distance, 12345.0);
  EXPECT_EQ(t.Ascent().Value(), 10.0);
  EXPECT_EQ(t.Descent().Value(), 20.0);
  // The computed distance stays the summary's.
  EXPECT_NEAR(t.Distance(), whole.Distance, 1e-6);
  // Editing drops the device's values.
  t.erase(t.begin());
  EXPECT_FALSE(t.DeviceStats().IsKnown());

  // Has-any flags.
  Track_t m;
  Trackpoint_t p = Point(0);
  p.Altitude.MakeUnknown();
  m.push_back(p);
  EXPECT_FALSE(m.ContainsAnyAltitudeInfo());
  EXPECT_TRUE(m.ContainsAnyTimeInfo());
  EXPECT_FALSE(m.ContainsAnyHeartRateInfo());
  p.HeartRate.Value(120);
  m.push_back(p);
  EXPECT_TRUE(m.ContainsAnyHeartRateInfo());
  EXPECT_FALSE(m.ContainsAnyTempInfo());
  p.WaterTemperature.Value(9.0);
  m.push_back(p);
  EXPECT_TRUE(m.ContainsAnyTempInfo());

  // Map elevations: depth first, then elevation.
  Track_t h = Pushed(12);
  HeightsFake_t heights;
  h.SetTrackToMapElevation(heights);
  // 4: depth and elevation known, the depth wins; 2: elevation; 3: neither.
  EXPECT_EQ(h[4].Depth.Value(), 12.0);
  EXPECT_FALSE(h[4].Altitude.IsKnown());
  EXPECT_EQ(h[2].Altitude.Value(), 555.0);
  EXPECT_FALSE(h[2].Depth.IsKnown());
  EXPECT_EQ(h[3].Altitude.Value(), 103.0);
  EXPECT_TRUE(h.ContainsAnyDepthInfo());
}

TEST(GdbTrack, DistanceFilterKeepsPointsAlongThePath) {
  Track_t t;
  t.ChangeFilter(gdb::DistanceFilter_t(5.0));
  // Points 1 m apart to the north (2 mm more, so that rounding to whole
  // semicircles never leaves five legs short of 5 m). Distances are corrected for the
  // earth's flattening f: north-south at latitude p a semicircle of latitude is, to first
  // order in f, the sphere's kMetersPerSemi times 1 - f (2 - 3 sin^2 p), 0.22 % less at kLat.
  const double sin2 = std::pow(std::sin(kLat / 683565275.5764323), 2);
  const double metresPerSemiNorth = kMetersPerSemi * (1 - (2 - 3 * sin2) / 298.257223563);
  auto metre = [metresPerSemiNorth](int i) {
    Trackpoint_t p;
    p.Position = geo::Position_t(kLat + static_cast<int32_t>(std::lround(i * 1.002 / metresPerSemiNorth)), kLon);
    return p;
  };
  std::vector<bool> removed;
  for (int i = 0; i <= 11; ++i) removed.push_back(t.FilteredAppend(metre(i)));
  std::vector<int32_t> lats;
  for (Trackpoint_t const& p : t.Segments().front()) lats.push_back(p.Position.Lat());
  ASSERT_EQ(lats.size(), 4u);
  EXPECT_EQ(lats[1], metre(5).Position.Lat());
  EXPECT_EQ(lats[2], metre(10).Position.Lat());
  EXPECT_EQ(lats[3], metre(11).Position.Lat());
  EXPECT_FALSE(removed[0]);
  EXPECT_FALSE(removed[1]);
  EXPECT_TRUE(removed[2]);

  // A copy restarts its filter on its own points and leaves the original alone.
  Track_t copy = t;
  copy.FilteredAppend(metre(12));
  copy.FilteredAppend(metre(13));
  EXPECT_EQ(t.Segments().front().size(), 4u);
  EXPECT_EQ(copy.Segments().front().size(), 5u);
}

TEST(GdbTrack, TrackLinesAreRebuiltAfterChanges) {
  Track_t t = Pushed(250);
  EXPECT_EQ(t.TrackLine().PositionCount(), 250u);
  EXPECT_TRUE(&t.TrackLine(800.0) == &t.TrackLine());
  EXPECT_FALSE(t.TrackLine(800.5).empty());
  t.push_back(Point(250));
  EXPECT_EQ(t.TrackLine().PositionCount(), 251u);
}

TEST(GdbTrack, DuplicateAndCleanup) {
  Track_t t = Pushed(3);
  t.Duplicate();
  EXPECT_EQ(t.SegmentsGuid().size(), 36u);
  EXPECT_TRUE(t.SegmentsModified());
  const std::string guid = t.SegmentsGuid();
  t.Duplicate();
  EXPECT_NE(t.SegmentsGuid(), guid);
  t.Cleanup();  // no side file: nothing happens
  EXPECT_TRUE(t.SegmentsPath().empty());
}

// Random edits against a plain vector of the visible points.
TEST(GdbTrack, RandomEditsMatchAVectorModel) {
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    // The odd seeds also append points that start recording segments.
    const bool withBreaks = seed % 2 == 1;
    std::mt19937 rng(seed);
    auto pick = [&rng](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n)(rng); };
    Track_t track;
    Track_t donor;
    std::vector<Trackpoint_t> model;
    std::vector<Trackpoint_t> donorModel;
    int nextId = 0;
    for (int step = 0; step < 250; ++step) {
      // Edits with recalc false leave the summary to the caller.
      bool recalc = true;
      SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
      const std::size_t op = pick(withBreaks ? 11 : 9);
      const std::size_t n = model.size();
      if (op <= 2) {
        const int count = static_cast<int>(pick(120));
        for (int i = 0; i < count; ++i) {
          const bool newSegment = withBreaks && pick(12) == 0;
          track.push_back(Point(nextId, newSegment));
          model.push_back(Point(nextId++, newSegment));
        }
      } else if (op == 3) {
        const std::size_t at = pick(n);
        recalc = pick(1) == 0;
        Track_t::iterator it = track.insert(track.begin() + at, Point(nextId), recalc);
        EXPECT_EQ(Id(*it), nextId);
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), Point(nextId++));
      } else if (op == 4 && n > 0) {
        std::size_t a = pick(n);
        std::size_t b = pick(n);
        if (a > b) std::swap(a, b);
        recalc = pick(1) == 0;
        Track_t::iterator next = track.erase(track.begin() + a, track.begin() + b, recalc);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(a), model.begin() + static_cast<std::ptrdiff_t>(b));
        if (a < model.size()) {
          ASSERT_FALSE(next.IsEnd());
          EXPECT_EQ(Id(*next), Id(model[a]));
        } else {
          EXPECT_TRUE(next.IsEnd());
        }
      } else if (op == 5) {
        // Fill the donor, then move a range of it into the track.
        const int count = static_cast<int>(pick(250));
        for (int i = 0; i < count; ++i) {
          donor.push_back(Point(nextId));
          donorModel.push_back(Point(nextId++));
        }
        std::size_t a = pick(donorModel.size());
        std::size_t b = pick(donorModel.size());
        if (a > b) std::swap(a, b);
        const std::size_t at = pick(n);
        track.splice(track.begin() + at, donor, donor.begin() + a, donor.begin() + b);
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at),
                     donorModel.begin() + static_cast<std::ptrdiff_t>(a),
                     donorModel.begin() + static_cast<std::ptrdiff_t>(b));
        donorModel.erase(donorModel.begin() + static_cast<std::ptrdiff_t>(a),
                         donorModel.begin() + static_cast<std::ptrdiff_t>(b));
      } else if (op == 6) {
        track.DeFrag();
      } else if (op == 7 && n > 0) {
        const std::size_t at = pick(n - 1);
        track.update(track.begin() + at, Point(nextId));
        model[at] = Point(nextId++);
      } else if (op == 8 && n > 0) {
        // Move a range back out of the track into the donor's end.
        std::size_t a = pick(n);
        std::size_t b = pick(n);
        if (a > b) std::swap(a, b);
        donor.splice(donor.end(), track, track.begin() + a, track.begin() + b);
        donorModel.insert(donorModel.end(), model.begin() + static_cast<std::ptrdiff_t>(a),
                          model.begin() + static_cast<std::ptrdiff_t>(b));
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(a), model.begin() + static_cast<std::ptrdiff_t>(b));
      } else if (op >= 10) {
        // Edits right at a point that starts a recording segment.
        std::vector<std::size_t> breaks;
        std::size_t index = 0;
        for (Track_t::iterator it = track.begin(); it != track.end(); ++it, ++index) {
          if (it->NewSegment) breaks.push_back(index);
        }
        if (!breaks.empty()) {
          const std::size_t at = breaks[pick(breaks.size() - 1)];
          const std::size_t count = std::min<std::size_t>(pick(3), model.size() - at);
          const auto from = model.begin() + static_cast<std::ptrdiff_t>(at);
          const auto to = from + static_cast<std::ptrdiff_t>(count);
          switch (pick(2)) {
            case 0:
              track.erase(track.begin() + at, track.begin() + (at + count));
              model.erase(from, to);
              break;
            case 1:
              track.insert(track.begin() + at, Point(nextId));
              model.insert(from, Point(nextId++));
              break;
            default:
              donor.splice(donor.end(), track, track.begin() + at, track.begin() + (at + count));
              donorModel.insert(donorModel.end(), from, to);
              model.erase(from, to);
              break;
          }
        }
      } else if (op == 9) {
        track.reverse();
        recalc = false;
        std::reverse(model.begin(), model.end());
      }

      std::vector<int> expect;
      for (Trackpoint_t const& p : model) expect.push_back(Id(p));
      ASSERT_EQ(Visited(track), expect);
      std::vector<int> donorExpect;
      for (Trackpoint_t const& p : donorModel) donorExpect.push_back(Id(p));
      ASSERT_EQ(Visited(donor), donorExpect);
      ExpectStorageRules(track);
      ExpectStorageRules(donor);

      // Statistics against a brute-force fold over the visible points.
      if (!recalc) track.RecalcStats();
      TrackSegment_t::Stats_t const& stats = track.Stats();
      EXPECT_EQ(track.PointCount(), model.size());
      EXPECT_EQ(stats.PointCount, model.size());
      // The counts the track keeps across the edits are those a copy takes from scratch.
      // (The summary itself may lag: erase and splice recompute it before DeFrag, which
      // can join storage segments across a recording break.)
      const Track_t fresh(track);
      EXPECT_EQ(track.PerformanceSegmentsCount(), fresh.PerformanceSegmentsCount());
      EXPECT_EQ(track.DeFragNeeded(), fresh.DeFragNeeded());
      if (model.empty()) continue;
      const std::size_t i = pick(model.size() - 1);
      EXPECT_EQ(Id(track[i]), Id(model[i]));
      EXPECT_EQ(Id(*(track.end() - (model.size() - i))), Id(model[i]));
      EXPECT_EQ(track.TrackLine().PositionCount(), model.size());
      // Legs across recording breaks take no part in the statistics.
      if (withBreaks) continue;
      const TrackSegment_t::Stats_t brute = TrackSegment_t(model.begin(), model.end()).stats();
      EXPECT_EQ(stats.PointCount, brute.PointCount);
      EXPECT_NEAR(stats.Distance, brute.Distance, 1e-6 * (1.0 + brute.Distance));
      EXPECT_EQ(stats.ElapsedTime.Value().Seconds(), brute.ElapsedTime.Value().Seconds());
      EXPECT_EQ(stats.MaxAltitude.Value(), brute.MaxAltitude.Value());
      EXPECT_EQ(stats.MinAltitude.Value(), brute.MinAltitude.Value());
      EXPECT_EQ(stats.MaxSpeed.IsKnown(), brute.MaxSpeed.IsKnown());
      if (brute.MaxSpeed.IsKnown()) {
        EXPECT_NEAR(stats.MaxSpeed.Value(), brute.MaxSpeed.Value(), 1e-9);
      }
      ASSERT_FALSE(stats.Box.IsEmpty());
      EXPECT_EQ(stats.Box.North(), brute.Box.North());
      EXPECT_EQ(stats.Box.South(), brute.Box.South());
      EXPECT_EQ(stats.Box.East(), brute.Box.East());
      EXPECT_EQ(stats.Box.West(), brute.Box.West());
      EXPECT_EQ(track.StartTime().Value().Seconds(), model.front().Time.Value().Seconds());
    }
  }
}

}  // namespace gdbtracktest
