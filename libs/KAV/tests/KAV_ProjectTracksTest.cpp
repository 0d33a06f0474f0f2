// A project's track, time index and statistics track built from its clips' pieces of log.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GDB_Track.h"
#include "KAV_ClipTrackInfo.h"
#include "KAV_ProjectTracks.h"
#include "TELEMETRY_Laps.h"

namespace kav_project_tracks_test {

constexpr long gcBase = 1600000000;

using Groups_t = std::multimap<std::shared_ptr<gdb::Track_t>, unsigned int>;
using Points_t = std::vector<gdb::Trackpoint_t>;

// A point of a straight walk north, one step of about 9 m a second.
gdb::Trackpoint_t PointAt(long second, bool timed = true) {
  gdb::Trackpoint_t point;
  point.Position = geo::Position_t(static_cast<geo::Semicircle_t>(second * 1000), 1000);
  if (timed) point.Time = glo::Time_t(gcBase + second);
  return point;
}

Points_t Seconds(long from, long to) {
  Points_t points;
  for (long s = from; s <= to; ++s) points.push_back(PointAt(s));
  return points;
}

std::shared_ptr<gdb::Track_t> TrackOf(Points_t const& points) {
  auto track = std::make_shared<gdb::Track_t>();
  for (auto const& point : points) track->push_back(point);
  return track;
}

std::shared_ptr<kav::ClipTrackInfo_t> Clip(Points_t const& points, double startOffset, double duration,
                                           double rate = 1) {
  auto record = std::make_shared<kav::ClipTrackInfo_t>();
  record->mTrackStorage = std::make_unique<gdb::Track_t>();
  for (auto const& point : points) record->mTrackStorage->push_back(point);
  record->mTrack = record->mTrackStorage.get();
  record->mTrackStartOffset = startOffset;
  record->mDuration = duration;
  record->mRecordedRate = rate;
  return record;
}

// The points [from, to] of a track, as copies.
Points_t Piece(gdb::Track_t const& track, std::size_t from, std::size_t to) {
  Points_t points;
  for (std::size_t i = from; i <= to; ++i) points.push_back(track[i]);
  return points;
}

struct Built_t {
  gdb::Track_t project;
  gdb::Track_t stats;
  kav::TrackTimeIndexMap_t index;
};

std::unique_ptr<Built_t> Build(kav::ClipTrackInfos_t const& clips, Groups_t groups = {}) {
  auto built = std::make_unique<Built_t>();
  // Leftovers of an earlier build must go.
  built->project.push_back(PointAt(-5));
  built->stats.push_back(PointAt(-5));
  built->index[77] = kav::TrackTimeIndex_t{1, 2};
  kav::BuildProjectAndStatsTracks(clips, groups, built->project, built->stats, built->index);
  return built;
}

std::size_t CountOf(gdb::Track_t const& track) { return gdb::Track_t::distance(track.begin(), track.end()); }

// A track's first point begins its first segment (the track keeps no flag on it); every
// later point with the new-segment flag begins another.
std::size_t Segments(gdb::Track_t const& track) {
  std::size_t segments = 0;
  for (auto point = track.begin(); point != track.end(); ++point) {
    segments += point == track.begin() || point->NewSegment ? 1 : 0;
  }
  return segments;
}

struct Entry_t {
  unsigned int position;
  double movieTime;
  double trackpointOffset;
};

void ExpectIndex(kav::TrackTimeIndexMap_t const& index, std::vector<Entry_t> const& expected) {
  ASSERT_EQ(index.size(), expected.size());
  auto entry = index.begin();
  for (Entry_t const& e : expected) {
    EXPECT_EQ(entry->first, e.position);
    EXPECT_DOUBLE_EQ(entry->second.movieTime, e.movieTime) << "at " << e.position;
    EXPECT_DOUBLE_EQ(entry->second.trackpointOffset, e.trackpointOffset) << "at " << e.position;
    ++entry;
  }
}

TEST(KavProjectTracks, NothingToBuildEmptiesTheOutputs) {
  const auto built = Build({});
  EXPECT_TRUE(built->project.empty());
  EXPECT_TRUE(built->stats.empty());
  EXPECT_TRUE(built->index.empty());
  // A log whose clip positions lie beyond the clip list adds nothing either.
  const auto log = TrackOf(Seconds(0, 5));
  const auto beyond = Build({Clip(Seconds(0, 5), 0, 5)}, Groups_t{{log, 1}, {log, 7}});
  EXPECT_TRUE(beyond->stats.empty());
  EXPECT_EQ(CountOf(beyond->project), 6u);
}

TEST(KavProjectTracks, TwoClipsEndToEnd) {
  // Durations 10 and 20 s, start offset 0.5, a point every second one past each end.
  const auto built = Build({Clip(Seconds(0, 11), 0.5, 10), Clip(Seconds(100, 121), 0.5, 20)});
  EXPECT_EQ(CountOf(built->project), 34u);
  EXPECT_EQ(Segments(built->project), 2u);
  EXPECT_TRUE(built->project[12].NewSegment);
  ExpectIndex(built->index, {
                                {0, 0, 0.5},     {1, 0.5, 0},     {2, 1.5, 0},     {3, 2.5, 0},     {4, 3.5, 0},
                                {5, 4.5, 0},     {6, 5.5, 0},     {7, 6.5, 0},     {8, 7.5, 0},     {9, 8.5, 0},
                                {10, 9.5, 0},    {11, 10, -0.5},  {12, 10, 0.5},   {13, 10.5, 0},   {14, 11.5, 0},
                                {15, 12.5, 0},   {16, 13.5, 0},   {17, 14.5, 0},   {18, 15.5, 0},   {19, 16.5, 0},
                                {20, 17.5, 0},   {21, 18.5, 0},   {22, 19.5, 0},   {23, 20.5, 0},   {24, 21.5, 0},
                                {25, 22.5, 0},   {26, 23.5, 0},   {27, 24.5, 0},   {28, 25.5, 0},   {29, 26.5, 0},
                                {30, 27.5, 0},   {31, 28.5, 0},   {32, 29.5, 0},   {33, 30, -0.5},
                            });
  // The points are the clips' own, in clip order.
  EXPECT_EQ(built->project[11].Time.Value().Seconds(), gcBase + 11);
  EXPECT_EQ(built->project[12].Time.Value().Seconds(), gcBase + 100);
}

TEST(KavProjectTracks, TimeLapseClipRunsFasterOnTheTimeline) {
  Points_t points{PointAt(0), PointAt(4), PointAt(20), PointAt(24)};
  const auto built = Build({Clip(points, 0, 10, 2)});
  ExpectIndex(built->index, {{0, 0, 0}, {1, 2, 0}, {2, 10, 0}, {3, 10, -4}});
}

TEST(KavProjectTracks, ClipsWithoutTimedPointsOnlyTakeTheirTime) {
  Points_t untimed{PointAt(0, false), PointAt(1, false)};
  // A piece whose first point has no time: it is left out and the piece begins no
  // segment; an untimed point inside takes a position but no entry.
  Points_t lateStart{PointAt(50, false), PointAt(51), PointAt(52, false), PointAt(53)};
  const auto built = Build({nullptr, Clip({}, 0, 5), Clip(untimed, 0, 7), Clip(Seconds(0, 2), 0, 2),
                            Clip(lateStart, 0, 4)});
  EXPECT_EQ(CountOf(built->project), 6u);
  EXPECT_EQ(Segments(built->project), 1u);
  EXPECT_FALSE(built->project[3].NewSegment);
  EXPECT_EQ(built->project[3].Time.Value().Seconds(), gcBase + 51);
  ExpectIndex(built->index, {{0, 12, 0}, {1, 13, 0}, {2, 14, 0}, {3, 14, 0}, {5, 16, 0}});
}

TEST(KavProjectTracks, SourceLogTakesTheAccelerationOfClipsInReverseOrder) {
  const auto log = TrackOf(Seconds(0, 29));
  const auto withSamples = [](Points_t points, float tag) {
    for (auto& point : points) {
      const float second = static_cast<float>(point.Time.Value().Seconds() - gcBase);
      point.Accelerations[0] = {second, tag, 1.5f};
      point.Accelerations[40] = {-second, tag, 2.5f};
    }
    return points;
  };
  // The later piece of the log comes first in the project.
  const Points_t later = withSamples(Seconds(15, 25), 1);
  const Points_t earlier = withSamples(Seconds(2, 10), 2);
  const auto built = Build({Clip(later, 0, 10), Clip(earlier, 0, 8)}, Groups_t{{log, 0}, {log, 1}});
  ASSERT_EQ(CountOf(built->stats), 30u);
  EXPECT_EQ(Segments(built->stats), 1u);
  for (long s = 0; s < 30; ++s) {
    gdb::Trackpoint_t::Accelerations_t expected;
    if (s >= 15 && s <= 25) expected = later[static_cast<std::size_t>(s - 15)].Accelerations;
    if (s >= 2 && s <= 10) expected = earlier[static_cast<std::size_t>(s - 2)].Accelerations;
    // In the caller's own log and in the statistics track.
    EXPECT_EQ((*log)[static_cast<std::size_t>(s)].Accelerations, expected) << s;
    EXPECT_EQ(built->stats[static_cast<std::size_t>(s)].Accelerations, expected) << s;
  }
  EXPECT_EQ(CountOf(*log), 30u);
}

// A loop of about 1250 m run at 10 m/s: 120 points a lap, back at the start every 120 s.
Points_t Loop(long seconds) {
  Points_t points;
  for (long s = 0; s < seconds; ++s) {
    const double angle = 2 * 3.141592653589793 * static_cast<double>(s) / 120.0;
    gdb::Trackpoint_t point;
    point.Position.LatDegrees(47.0 + 0.0018 * std::sin(angle));
    point.Position.LonDegrees(8.0 + 0.00263 * std::cos(angle));
    point.Time = glo::Time_t(gcBase + s);
    points.push_back(point);
  }
  return points;
}

TEST(KavProjectTracks, LapsOfEachSourceLog) {
  const auto fromFile = TrackOf(Loop(400));
  auto fileLaps = std::make_shared<telemetry::LapsData_t>(0);
  fileLaps->AddLap(telemetry::Lap_t(1, 2));
  fromFile->Extensions().AddOrReplaceExtension(fileLaps, 0);
  const auto detectedBefore = TrackOf(Loop(400));
  auto oldLaps = std::make_shared<telemetry::LapsData_t>(1);
  oldLaps->AddLap(telemetry::Lap_t(1, 2));
  detectedBefore->Extensions().AddOrReplaceExtension(oldLaps, 0);
  const auto withoutLaps = TrackOf(Loop(400));
  const auto untimedClips = TrackOf(Loop(50));

  auto first = Clip(Piece(*fromFile, 100, 200), 0, 100);
  auto lateClip = Clip(Piece(*detectedBefore, 300, 350), 0, 50);
  lateClip->mStatsTrackStartTime = 60.0;
  auto earlyClip = Clip(Piece(*detectedBefore, 50, 100), 0, 50);
  earlyClip->mStatsTrackStartTime = 30.0;
  auto plain = Clip(Piece(*withoutLaps, 0, 50), 0, 50);
  Points_t untimed = Piece(*untimedClips, 0, 10);
  for (auto& point : untimed) point.Time.MakeUnknown();
  const auto built = Build({first, lateClip, earlyClip, plain, Clip(untimed, 0, 10)},
                           Groups_t{{fromFile, 0}, {detectedBefore, 1}, {detectedBefore, 2},
                                    {withoutLaps, 3}, {untimedClips, 4}});

  // Every source log with a timed clip, whole, each as a segment of its own.
  EXPECT_EQ(CountOf(built->stats), 1200u);
  EXPECT_EQ(Segments(built->stats), 3u);
  EXPECT_FALSE(built->stats.Extensions().ContainsExtension<telemetry::LapsData_t>(0));

  // Laps of the activity file stay as they are.
  EXPECT_EQ(fromFile->Extensions().GetExtension<telemetry::LapsData_t>(0), fileLaps);
  ASSERT_EQ(fileLaps->Laps().size(), 1u);
  EXPECT_EQ(fileLaps->Laps()[0]->StartTime(), 1);

  // Others are detected from the statistics start of the log's earliest clip.
  const struct {
    std::shared_ptr<gdb::Track_t> log;
    double start;
  } detected[] = {{detectedBefore, 30}, {withoutLaps, 0}};
  for (auto const& d : detected) {
    const auto laps = d.log->Extensions().GetExtension<telemetry::LapsData_t>(0);
    ASSERT_TRUE(laps);
    EXPECT_EQ(laps->LapType(), 1u);
    ASSERT_EQ(laps->Laps().size(), 3u) << d.start;
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(laps->Laps()[i]->StartTime(), static_cast<double>(gcBase) + d.start + 120.0 * i, 1.0) << d.start;
    }
  }
  EXPECT_FALSE(untimedClips->Extensions().ContainsExtension<telemetry::LapsData_t>(0));
}

TEST(KavProjectTracks, NullSourceLogIsReportedAndSkipped) {
  const auto log = TrackOf(Seconds(0, 9));
  testing::internal::CaptureStderr();
  const auto built = Build({Clip(Seconds(0, 9), 0, 9)}, Groups_t{{nullptr, 0}, {log, 0}});
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("WARNING: kav::BuildProjectAndStatsTracks called with null clip stats track."),
            std::string::npos)
      << errors;
  EXPECT_EQ(CountOf(built->stats), 10u);
  EXPECT_EQ(CountOf(built->project), 10u);
}

}  // namespace kav_project_tracks_test
