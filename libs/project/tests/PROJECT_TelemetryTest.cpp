// A project's telemetry on projects of real clips: statistics tracks shared per source and cut
// to the clips' span, the user's activity start, movie time to trackpoints and back, the
// original and scaled timelines, and the value map of a frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "AV_Time.h"
#include "FITEX_ReadFitFiles.h"
#include "GDB_Track.h"
#include "GEO_Line.h"
#include "GEO_Vector.h"
#include "HUD_WidgetDock.h"
#include "KAV_ClipTrackInfo.h"
#include "KAV_TrackUtilities.h"
#include "PROJECT_AppMovies.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TelemetryTestSupport.h"
#include "PROJECT_TrackLogReader.h"
#include "PROJECT_TransitionInfo.h"
#include "TELEMETRY_Laps.h"
#include "THR_Cancel.h"
#include "TLX_FakeTimeZone.h"

namespace project_telemetry_test {

namespace fs = std::filesystem;
using project_telemetry_support::Log;
using project_test::Narrow;
using project_test::Wide;
using It = gdb::Track_t::const_iterator;

constexpr long cStart = 1600000000;
// The first record time of the generator's activities, in seconds since 1970.
constexpr long cFitStart = 1631065600;

av::Time_t At(double seconds) { return av::Time_t::MakeWithSeconds(seconds, 1000000000); }
double Seconds(av::Time_t t) { return av::GetSeconds(t); }
long TimeOf(It it) { return it->Time.Value().Seconds(); }

size_t Count(const gdb::Track_t& track) {
  size_t n = 0;
  for (auto it = track.begin(); it != track.end(); ++it) ++n;
  return n;
}

struct Telemetry : ::testing::Test {
  project_telemetry_support::TelemetryProjects_t projects{"project_telemetry_"};
};

TEST_F(Telemetry, ProjectWithoutClipsAnswersWithNothing) {
  auto project = ProjectInfo::init();
  ASSERT_TRUE(project->track() && project->backgroundTrack());
  EXPECT_TRUE(project->track()->empty());
  EXPECT_TRUE(project->backgroundTrack()->empty());

  It previous, next;
  float percentage = 7;
  project->trackpointsFromMovieTime(At(1), previous, next, percentage);
  EXPECT_TRUE(previous == project->track()->end() && next == project->track()->end());
  EXPECT_EQ(percentage, 0);
  std::shared_ptr<gdb::Track_t> stats = std::make_shared<gdb::Track_t>();
  project->statsTrackpointsFromMovieTime(At(1), &stats, &previous, &next, &percentage);
  EXPECT_FALSE(stats);
  EXPECT_EQ(Seconds(project->movieTimeFromTrackpointIndex(0)), 0);
  EXPECT_EQ(Seconds(project->movieTimeFromTrackpointIndex(0, 1, 0.5f)), 0);
  EXPECT_EQ(project->scaledMovieTimeInMillisecondsFromTrackpointIndex(3), 0u);

  const av::Time_t t = At(2.5);
  const auto values = project->getValueDataMapAtTime(&t);
  ASSERT_EQ(values->size(), 1u);
  ASSERT_TRUE(values->count(hud::ValueDataType_t::movieTime));
  EXPECT_EQ(values->at(hud::ValueDataType_t::movieTime).value.value(), 2.5);
  EXPECT_FALSE(project->interpolatedTrackStatsAtTime(&t).IsKnown());
  EXPECT_TRUE(project->graphFactories()->empty());
  EXPECT_FALSE(project->hasLapsData());
}

// Two clips: A (10 s) shows points 0..8 of its log at movie 2..10, B (10 s) points 0..4
// of its own log at movie 13..17.
struct MovieTimeProject : Telemetry {
  std::shared_ptr<ProjectInfo> project;
  void SetUp() override {
    auto a = projects.Record(10, *Log(cStart, 30), -2, "a");
    auto b = projects.Record(10, *Log(cStart + 1000, 5), -3, "b");
    project = projects.Project({a, b});
    ASSERT_EQ(project->clips().size(), 2u);
    ASSERT_EQ(Seconds(project->clips()[0]->trimmedDuration()), 10);
    ASSERT_EQ(Seconds(project->clips()[1]->trimmedDuration()), 10);
  }
};

TEST_F(MovieTimeProject, MovieTimeToProjectTrackpoints) {
  ASSERT_EQ(Count(*project->track()), 14u);
  struct Case {
    double time;
    bool found;
    int prevIndex, nextIndex;
    long prevTime, nextTime;
    float percentage;
  };
  const Case cases[] = {
      {1.0, false, 0, 0, 0, 0, 0},                                // before the first timed point
      {5.0, true, 3, 4, cStart + 3, cStart + 4, 0},               // on a point
      {5.25, true, 3, 4, cStart + 3, cStart + 4, 0.25f},          // between two points
      {10.0, false, 0, 0, 0, 0, 0},                               // B's first frame, before its log
      {11.5, false, 0, 0, 0, 0, 0},                               // between the clips' data
      {14.0, true, 10, 11, cStart + 1001, cStart + 1002, 0},      // on a point of clip B
      {17.0, true, 12, 13, cStart + 1003, cStart + 1004, 1},      // on B's last point: the pair steps back
      {18.0, false, 0, 0, 0, 0, 0},                               // after the last entry
  };
  for (const Case& c : cases) {
    It previous, next;
    int prevIndex = 99, nextIndex = 99;
    float percentage = 9;
    project->trackpointsFromMovieTime(At(c.time), &previous, &next, &prevIndex, &nextIndex, &percentage);
    const It end = project->track()->end();
    EXPECT_EQ(previous != end, c.found) << c.time;
    EXPECT_EQ(next != end, c.found) << c.time;
    EXPECT_EQ(prevIndex, c.prevIndex) << c.time;
    EXPECT_EQ(nextIndex, c.nextIndex) << c.time;
    EXPECT_FLOAT_EQ(percentage, c.percentage) << c.time;
    if (c.found && previous != end && next != end) {
      EXPECT_EQ(TimeOf(previous), c.prevTime) << c.time;
      EXPECT_EQ(TimeOf(next), c.nextTime) << c.time;
    }
  }
}

TEST_F(MovieTimeProject, TrackpointsToMovieTimeAndStatsTrackpoints) {
  EXPECT_DOUBLE_EQ(Seconds(project->movieTimeFromTrackpointIndex(3)), 5);
  EXPECT_DOUBLE_EQ(Seconds(project->movieTimeFromTrackpointIndex(9)), 13);
  EXPECT_DOUBLE_EQ(Seconds(project->movieTimeFromTrackpointIndex(500)), 17);  // the last entry
  EXPECT_DOUBLE_EQ(Seconds(project->movieTimeFromTrackpointIndex(3, 4, 0.5f)), 5.5);
  // Across the gap the time is interpolated and kept between the two entries.
  EXPECT_DOUBLE_EQ(Seconds(project->movieTimeFromTrackpointIndex(8, 9, 0.5f)), 11.5);
  EXPECT_DOUBLE_EQ(Seconds(project->movieTimeFromTrackpointIndex(4, 3, 0.5f)), 5);

  // Each clip has a statistics track of its own log; B's points lie 9 project points on.
  EXPECT_EQ(project->trackpointIndexOffsetForClipAtIndex(1), 9);
  std::shared_ptr<gdb::Track_t> stats;
  It previous, next;
  float percentage = 0;
  project->statsTrackpointsFromMovieTime(At(14.5), &stats, &previous, &next, &percentage);
  ASSERT_TRUE(stats);
  EXPECT_EQ(stats, project->statsTrackForClip(project->clips()[1]));
  ASSERT_TRUE(previous != stats->end() && next != stats->end());
  EXPECT_EQ(TimeOf(previous), cStart + 1001);
  EXPECT_EQ(TimeOf(next), cStart + 1002);
  EXPECT_FLOAT_EQ(percentage, 0.5f);
  EXPECT_NE(project->statsTrackForClip(project->clips()[0]), stats);
  EXPECT_EQ(project->graphFactories()->size(), 2u);
  EXPECT_EQ(Count(*project->backgroundTrack()), 9u + 5u);
}

TEST_F(Telemetry, ClipsOfOneRecordingShareOneStatsTrack) {
  auto record = projects.Record(20, *Log(cStart, 40), 5, "ride");
  auto project = projects.Project({record, record});
  auto& clips = project->clips();
  clips[0]->trimRightAtPercentage(0.5);
  clips[1]->trimLeftAtPercentage(0.5);
  project->clipsChanged();

  const auto stats = project->statsTrackForClip(clips[0]);
  ASSERT_TRUE(stats);
  EXPECT_EQ(project->statsTrackForClip(clips[1]), stats);
  const auto factory0 = project->graphFactoryForClip(clips[0]);
  const auto factory1 = project->graphFactoryForClip(clips[1]);
  ASSERT_TRUE(factory0 && factory1);
  EXPECT_NE(factory0, factory1);
  EXPECT_EQ(project->clipIndicesUsingStatsTrack(stats), (ProjectInfo::ClipIndices_t{0, 1}));
  EXPECT_EQ(project->clipsUsingStatsTrack(stats), (ProjectInfo::Clips_t{clips[0], clips[1]}));
  EXPECT_TRUE(project->clipIndicesUsingStatsTrack(std::make_shared<gdb::Track_t>(*stats)).empty());
  // Cut from the first clip's start (track second 5) to one point past the second's end (25).
  EXPECT_EQ(TimeOf(stats->begin()), cStart + 5);
  EXPECT_EQ(TimeOf(stats->end() - 1), cStart + 25);
  EXPECT_EQ(Count(*project->backgroundTrack()), 21u);
  EXPECT_EQ(project->graphFactoryForClip(std::make_shared<ClipInfo>()), nullptr);

  // Movie 12 s is track second 17 in the second clip, found in the shared track.
  std::shared_ptr<gdb::Track_t> found;
  It previous, next;
  float percentage = 1;
  project->statsTrackpointsFromMovieTime(At(12), &found, &previous, &next, &percentage);
  ASSERT_EQ(found, stats);
  ASSERT_TRUE(previous != stats->end() && next != stats->end());
  EXPECT_EQ(TimeOf(previous), cStart + 17);
  EXPECT_EQ(TimeOf(next), cStart + 18);
  EXPECT_EQ(percentage, 0);

  // One clip's activity start spreads to its group.
  const glo::Optional_t<double> start(3.0);
  clips[1]->setRawStatsTrackStartTime(&start);
  const ProjectInfo::ClipIndices_t group{0, 1};
  const glo::Optional_t<double> spread = project->rawStatsTrackStartTimeForClipIndices(&group);
  ASSERT_TRUE(spread.IsKnown());
  EXPECT_EQ(spread.Value(), 3.0);
  ASSERT_TRUE(project->rawStatsTrackUserStartTimeForClip(clips[0])->IsKnown());
  EXPECT_EQ(project->rawStatsTrackUserStartTimeForClip(clips[0])->Value(), 3.0);
  EXPECT_FALSE(project->rawStatsTrackStartTimeForClipIndices(nullptr).IsKnown());
}

TEST_F(Telemetry, ClipsOfOneFitFileShareATrackBesideAnotherFile) {
  const std::wstring long_ = projects.Activity(200);
  const std::wstring short_ = projects.Activity(100);
  auto a = projects.FitRecord(10, long_, 20, "a");
  auto b = projects.FitRecord(10, long_, 50, "b");
  auto c = projects.FitRecord(10, short_, 30, "c");
  auto project = projects.Project({a, b, c});
  auto& clips = project->clips();

  for (int round = 0; round < 2; ++round) {
    const auto shared = project->statsTrackForClip(clips[0]);
    const auto own = project->statsTrackForClip(clips[2]);
    ASSERT_TRUE(shared && own) << round;
    EXPECT_EQ(project->statsTrackForClip(clips[1]), shared);
    EXPECT_NE(own, shared);
    EXPECT_EQ(TimeOf(shared->begin()), cFitStart + 20);
    EXPECT_EQ(TimeOf(shared->end() - 1), cFitStart + 60);
    EXPECT_EQ(TimeOf(own->begin()), cFitStart + 30);
    EXPECT_EQ(TimeOf(own->end() - 1), cFitStart + 40);
    EXPECT_EQ(Count(*project->backgroundTrack()), 41u + 11u);
    EXPECT_EQ(project->rawStatsTrackStartTimeForClip(clips[0]), 20);
    EXPECT_EQ(project->rawStatsTrackStartTimeForClip(clips[1]), 20);
    EXPECT_EQ(project->rawStatsTrackStartTimeForClip(clips[2]), 30);
    for (const auto& clip : clips) EXPECT_EQ(project->trimmedStatsTrackStartTimeForClip(clip), 0);
    // The activity's laps stay with its statistics track.
    const auto laps = shared->Extensions().GetExtension<telemetry::LapsData_t>(0);
    ASSERT_TRUE(laps);
    EXPECT_EQ(laps->LapType(), 0u);
    EXPECT_FALSE(laps->Laps().empty());
    project->flushTrack();
  }
  EXPECT_FALSE(project->hasLapsData());
  project->setDidSetActivityStart(true);
  EXPECT_TRUE(project->hasLapsData());
}

TEST_F(Telemetry, UserActivityStartCutsTheStatsTrack) {
  auto project = projects.Project({projects.Record(10, *Log(cStart, 300), 100, "long")});
  const auto clip = project->clips()[0];
  EXPECT_EQ(project->rawStatsTrackStartTimeForClip(clip), 100);
  struct Case {
    double userStart;
    long firstTime;
    double trimmed;
  };
  for (const Case c : {Case{70, cStart + 70, 0}, Case{130, cStart + 100, 30}}) {
    const glo::Optional_t<double> start(c.userStart);
    project->setRawStartTimeForStatsTrack(project->statsTrackForClip(clip), &start);
    const auto stats = project->statsTrackForClip(clip);
    ASSERT_TRUE(stats) << c.userStart;
    EXPECT_EQ(TimeOf(stats->begin()), c.firstTime) << c.userStart;
    EXPECT_EQ(TimeOf(stats->end() - 1), cStart + 110) << c.userStart;
    EXPECT_EQ(project->trimmedStatsTrackStartTimeForClip(clip), c.trimmed) << c.userStart;
    EXPECT_EQ(project->rawStatsTrackStartTimeForClip(clip), c.userStart) << c.userStart;
    // The builder gets the trimmed start for lap detection.
    ASSERT_TRUE(clip->trimmedTrackInfo()->mStatsTrackStartTime.IsKnown());
    EXPECT_EQ(clip->trimmedTrackInfo()->mStatsTrackStartTime.Value(), c.trimmed);
  }
}

TEST_F(Telemetry, MissingFitFileLeavesTheClipWithoutStatsTrack) {
  const std::wstring fit = projects.Activity(60);
  auto record = projects.FitRecord(10, fit, 10, "gone");
  fs::remove(Narrow(fit));
  auto project = projects.Project({record});
  testing::internal::CaptureStderr();
  EXPECT_EQ(project->statsTrackForClip(project->clips()[0]), nullptr);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("WARNING: failed to load a valid stats track from a clip's kavoFitFileUrl: " + Narrow(fit)),
            std::string::npos)
      << log;
  EXPECT_EQ(project->graphFactoryForClip(project->clips()[0]), nullptr);
  const auto raw = project->rawStatsTrackForClip(project->clips()[0]);
  ASSERT_TRUE(raw);
  EXPECT_NE(raw.get(), record->track());
  EXPECT_EQ(Count(*raw), 60u);
  EXPECT_EQ(TimeOf(raw->begin()), cFitStart);
  // Movie time still maps to the project track.
  EXPECT_EQ(Count(*project->track()), 11u);
}

// Reads GPX and FIT logs with the libraries' readers, counting the FIT reads; a FIT read may
// be made to throw.
struct CountingReader_t {
  project_test::InstalledReader_t reader;
  int fitReads = 0;
  bool fitThrows = false;
  void Serve(const std::wstring& gpx, const std::wstring& fit) {
    reader->tracks[L"gpx:" + gpx] = [gpx] { return kav::ReadGpxTrack(gpx, thr::CancelRequestedFunctor_t()); };
    reader->tracks[L"fit:" + fit] = [this, fit]() -> std::unique_ptr<gdb::Track_t> {
      ++fitReads;
      if (fitThrows) throw std::runtime_error("decoder failed");
      fitex::ReadFitFiles_t library;
      return library.ReadTrackFromRecordFitFile(fit);
    };
  }
};

TEST_F(Telemetry, DecodedFitTrackIsKeptWhileTheFileIsUnchanged) {
  const std::wstring fit = projects.Activity(60);
  auto record = projects.FitRecord(10, fit, 10, "kept");
  CountingReader_t counting;
  counting.Serve(record->gpsFileUrl(), fit);
  auto project = projects.Project({record, record});
  const auto first = project->statsTrackForClip(project->clips()[0]);
  ASSERT_TRUE(first);
  for (int i = 0; i < 3; ++i) {
    project->flushTrack();
    ASSERT_TRUE(project->statsTrackForClip(project->clips()[1]));
  }
  EXPECT_EQ(counting.fitReads, 1);
  // A changed file is read again, with the same result.
  fs::last_write_time(Narrow(fit), fs::last_write_time(Narrow(fit)) + std::chrono::seconds(5));
  project->flushTrack();
  const auto again = project->statsTrackForClip(project->clips()[0]);
  EXPECT_EQ(counting.fitReads, 2);
  ASSERT_TRUE(again);
  EXPECT_NE(again, first);
  EXPECT_EQ(Count(*again), Count(*first));
  EXPECT_EQ(TimeOf(again->begin()), TimeOf(first->begin()));
}

// The recording segments of a track, in the order of their first points' times: the
// background track joins its sources in an order of no meaning.
std::vector<std::vector<gdb::Trackpoint_t>> RecordingSegments(const gdb::Track_t& track) {
  std::vector<std::vector<gdb::Trackpoint_t>> segments;
  for (auto it = track.begin(); it != track.end(); ++it) {
    if (segments.empty() || it->NewSegment) segments.emplace_back();
    segments.back().push_back(*it);
  }
  std::stable_sort(segments.begin(), segments.end(), [](const auto& x, const auto& y) {
    return x.front().Time.Value().Seconds() < y.front().Time.Value().Seconds();
  });
  return segments;
}

// The telemetry of `project` answers as that of a project built afresh from its records
// (the project and statistics tracks point by point, the background track segment by
// segment).
void ExpectSameAsFresh(ProjectInfo& project, const std::vector<std::shared_ptr<RawMovieInfo>>& records,
                       const std::string& when) {
  auto fresh = ProjectInfo::initWithRawMovieInfos(records);
  ASSERT_EQ(fresh->clips().size(), project.clips().size());
  const auto sameTrack = [&](const gdb::Track_t* a, const gdb::Track_t* b, const std::string& what) {
    ASSERT_TRUE(a && b) << what << " " << when;
    if (what == "background track") {
      EXPECT_EQ(RecordingSegments(*a), RecordingSegments(*b)) << what << " " << when;
    } else {
      EXPECT_TRUE(a->equal(*b)) << what << " " << when;
    }
    EXPECT_EQ(Count(*a), Count(*b)) << what << " " << when;
    const auto& x = a->Stats();
    const auto& y = b->Stats();
    // The background track's sum follows its arbitrary order of sources.
    EXPECT_NEAR(x.Distance, y.Distance, what == "background track" ? 1e-6 : 0.0) << what << " " << when;
    EXPECT_EQ(x.PointCount, y.PointCount) << what << " " << when;
    EXPECT_EQ(x.AverageHeartRate().IsKnown(), y.AverageHeartRate().IsKnown()) << what << " " << when;
    if (x.AverageHeartRate().IsKnown() && y.AverageHeartRate().IsKnown()) {
      EXPECT_EQ(x.AverageHeartRate().Value(), y.AverageHeartRate().Value()) << what << " " << when;
    }
    const auto lapsA = a->Extensions().GetExtension<telemetry::LapsData_t>(0);
    const auto lapsB = b->Extensions().GetExtension<telemetry::LapsData_t>(0);
    EXPECT_EQ(lapsA == nullptr, lapsB == nullptr) << what << " " << when;
    if (lapsA && lapsB) { EXPECT_EQ(lapsA->Laps().size(), lapsB->Laps().size()) << what << " " << when; }
  };
  sameTrack(project.track(), fresh->track(), "project track");
  sameTrack(project.backgroundTrack(), fresh->backgroundTrack(), "background track");
  for (size_t i = 0; i < project.clips().size(); ++i) {
    const auto stats = project.statsTrackForClip(project.clips()[i]);
    sameTrack(stats.get(), fresh->statsTrackForClip(fresh->clips()[i]).get(), "stats track " + std::to_string(i));
    EXPECT_EQ(project.rawStatsTrackStartTimeForClip(project.clips()[i]),
              fresh->rawStatsTrackStartTimeForClip(fresh->clips()[i]))
        << i << " " << when;
  }
  double length = 0;
  for (const auto& clip : project.clips()) length += Seconds(clip->trimmedDuration());
  for (double movie = 0.5; movie < length; movie += 3.7) {
    const av::Time_t t = At(movie);
    const auto values = project.getValueDataMapAtTime(&t);
    const auto expected = fresh->getValueDataMapAtTime(&t);
    ASSERT_EQ(values->size(), expected->size()) << movie << " " << when;
    for (const auto& [type, value] : *expected) {
      ASSERT_TRUE(values->count(type)) << movie << " " << when;
      const auto& got = values->at(type).value;
      ASSERT_EQ(got.has_value(), value.value.has_value()) << static_cast<int>(type) << " at " << movie << " " << when;
      if (got.has_value()) {
        EXPECT_EQ(got.value(), value.value.value()) << static_cast<int>(type) << " at " << movie << " " << when;
      }
    }
  }
}

// A GPS sync moves a record's offset and rebuilds; tracks that the move leaves as they were
// are taken over from the build before. Whatever is taken over, the answers are those of a
// fresh build: with the activity's cut unchanged, cut anew, with a clip's acceleration
// samples handed on to the cut, and with the clips' own log as statistics track.
TEST_F(Telemetry, TracksTakenOverByARebuildAnswerAsAFreshBuild) {
  const std::wstring fit = projects.Activity(600);
  auto a = projects.FitRecord(20, fit, 100, "a");
  auto b = projects.FitRecord(20, fit, 300, "b");
  auto late = projects.FitRecord(20, fit, 500, "late");
  // A camera log of the activity's points, two of them with acceleration samples, linked to
  // the activity: its samples go to the activity's cut.
  auto shaken = projects.FitRecord(10, fit, 400, "shaken");
  // A camera log that is the activity, not linked to it: the clip's own log is its
  // statistics track.
  auto own = projects.Record(20, *Log(cStart, 30), 50, "own");
  project_test::InstalledReader_t reader;
  const auto activity = [fit] {
    fitex::ReadFitFiles_t library;
    return library.ReadTrackFromRecordFitFile(fit);
  };
  for (const auto& record : {a, b, late}) {
    reader->tracks[L"gpx:" + record->gpsFileUrl()] = activity;
  }
  reader->tracks[L"gpx:" + own->gpsFileUrl()] = activity;
  reader->tracks[L"gpx:" + shaken->gpsFileUrl()] = [activity] {
    auto track = activity();
    int n = 0;
    for (auto it = track->begin(); it != track->end(); ++it, ++n) {
      if (n != 405 && n != 412) continue;
      gdb::Trackpoint_t point = *it;
      point.Accelerations[0] = {static_cast<float>(n), 1, 1.5f};
      track->update(it, point);
    }
    return track;
  };
  reader->tracks[L"fit:" + fit] = activity;
  const std::vector<std::shared_ptr<RawMovieInfo>> records = {a, b, own, a};
  auto project = ProjectInfo::initWithRawMovieInfos(records);
  ExpectSameAsFresh(*project, records, "first build");

  // The panel's step: the offset of every clip of the record, the tracks flushed.
  const auto move = [&](const std::shared_ptr<RawMovieInfo>& record, double offset) {
    project->flushTrack();
    for (const auto& clip : project->clips()) {
      if (clip->rawMovieInfo() != record) continue;
      clip->flushTrack();
    }
    record->setTrackTimeOffset(offset);
  };
  const auto statsOfA = [&] { return project->statsTrackForClip(project->clips()[0]); };
  const auto before = statsOfA();
  // Within one point's time the activity's cut stays: it is taken over.
  move(a, 100.3);
  EXPECT_EQ(statsOfA(), before);
  ExpectSameAsFresh(*project, records, "a at 100.3");
  for (const double offset : {100.6, 98.0, 102.2, 100.0}) {
    move(a, offset);
    ExpectSameAsFresh(*project, records, "a at " + std::to_string(offset));
  }
  for (const double offset : {50.4, 52.0}) {
    move(own, offset);
    ExpectSameAsFresh(*project, records, "own at " + std::to_string(offset));
  }

  // The clip with acceleration samples: the points of the activity at its samples' times
  // take them in every build, and lose them when the clip moves away (within the same cut
  // of the activity at 420 s).
  const std::vector<std::shared_ptr<RawMovieInfo>> shakenRecords = {a, shaken, late};
  project = ProjectInfo::initWithRawMovieInfos(shakenRecords);
  ExpectSameAsFresh(*project, shakenRecords, "with samples");
  for (const double offset : {400.2, 420.0, 403.0, 406.0, 420.0, 420.3, 400.0}) {
    move(shaken, offset);
    ExpectSameAsFresh(*project, shakenRecords, "samples at " + std::to_string(offset));
  }
}

TEST_F(Telemetry, FitFileThatFailsToReadGivesTheCameraTrack) {
  const std::wstring fit = projects.Activity(60);
  auto record = projects.FitRecord(10, fit, 10, "broken");
  CountingReader_t counting;
  counting.Serve(record->gpsFileUrl(), fit);
  counting.fitThrows = true;
  auto project = projects.Project({record});
  testing::internal::CaptureStderr();
  const auto raw = project->rawStatsTrackForClip(project->clips()[0]);
  EXPECT_EQ(project->statsTrackForClip(project->clips()[0]), nullptr);
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(raw);
  EXPECT_EQ(Count(*raw), Count(*record->track()));
  EXPECT_NE(log.find("decoder failed"), std::string::npos) << log;
  EXPECT_NE(log.find("WARNING: failed to load a valid stats track from a clip's kavoFitFileUrl: " + Narrow(fit)),
            std::string::npos)
      << log;
  // Readable again: the activity itself.
  counting.fitThrows = false;
  fs::last_write_time(Narrow(fit), fs::last_write_time(Narrow(fit)) + std::chrono::seconds(5));
  const auto activity = project->rawStatsTrackForClip(project->clips()[0]);
  ASSERT_TRUE(activity);
  EXPECT_TRUE(activity->Extensions().GetExtension<telemetry::LapsData_t>(0));
}

TEST_F(Telemetry, ValueMapOfAFrame) {
  // Log times 0 s, 1 s, ... since 1970: movie 2.5 s samples 2.5 s, which the time-zone
  // lookup gets as 3 s (half a second away from zero); 3.25 s goes as 3 s. (Track times
  // are never before 1970, so no sample time is negative.)
  auto project = projects.Project({projects.Record(10, *Log(0, 20), 0, "epoch")});
  tlx::test::FakeTimeZone_t zone(3600);
  for (const double movie : {2.5, 3.25}) {
    const av::Time_t t = At(movie);
    const auto values = project->getValueDataMapAtTime(&t);
    EXPECT_EQ(values->size(), 39u) << movie;
    ASSERT_TRUE(values->count(hud::ValueDataType_t::movieTime));
    EXPECT_EQ(values->at(hud::ValueDataType_t::movieTime).value.value(), movie);
    const auto sample = project->interpolatedTrackStatsAtTime(&t);
    ASSERT_TRUE(sample.IsKnown() && sample.Value().Time.IsKnown());
    EXPECT_DOUBLE_EQ(sample.Value().Time.Value(), movie);
  }
  ASSERT_EQ(zone.Questions().size(), 2u);
  EXPECT_EQ(zone.Questions()[0].utcTime, 3);
  EXPECT_EQ(zone.Questions()[1].utcTime, 3);

  hud::WidgetDock_t gauges;
  const av::Time_t t = At(4);
  project->setValueDataMapForGaugesDock(&gauges, nullptr, &t);
  ASSERT_TRUE(gauges.ValueDataMap().count(hud::ValueDataType_t::movieTime));
  EXPECT_EQ(gauges.ValueDataMap().at(hud::ValueDataType_t::movieTime).value.value(), 4);
  EXPECT_EQ(gauges.ValueDataMap().size(), 39u);
}

TEST_F(Telemetry, OriginalAndScaledTimelines) {
  auto a = projects.Record(10, *Log(cStart, 30), 0.7655, "a");
  auto b = projects.Record(10, *Log(cStart + 100, 30), 0, "b");
  auto project = projects.Project({a, b});
  project->clips()[1]->setPlaybackRate(2);
  project->clipsChanged();
  ASSERT_DOUBLE_EQ(Seconds(project->clips()[1]->trimmedDuration()), 5);

  EXPECT_DOUBLE_EQ(Seconds(project->scaledTimeForOriginalMovieTime(At(4))), 4);
  EXPECT_DOUBLE_EQ(Seconds(project->scaledTimeForOriginalMovieTime(At(14))), 12);
  EXPECT_EQ(Seconds(project->scaledTimeForOriginalMovieTime(At(20.5))), 0);
  // 11 s of the movie is 1 s into the fast clip: 2 s of its footage, 12 s on the original
  // timeline.
  EXPECT_DOUBLE_EQ(Seconds(project->originalFrameTime(At(11), nullptr)), 12);
  EXPECT_DOUBLE_EQ(Seconds(project->originalFrameTime(At(4), nullptr)), 4);

  // With a cross-fade of 1 s the fast clip starts at 9 s in the movie and on the original
  // timeline; a movie time outside the overlap goes to the original timeline and back.
  {
    const auto& clips = project->clips();
    auto fade = TransitionInfoFactory::sharedFactory().createWithFadeOutClip(clips[0], clips[1], 1, 1.0f);
    clips[0]->setTransitionOut(fade);
    clips[1]->setTransitionIn(fade);
    project->clipsChanged();
    ASSERT_DOUBLE_EQ(Seconds(clips[1]->timeRangeInMovie().start), 9);
    for (const double movie : {4.0, 11.0, 13.5}) {
      const av::Time_t original = project->originalFrameTime(At(movie), nullptr);
      EXPECT_DOUBLE_EQ(Seconds(project->scaledTimeForOriginalMovieTime(original)), movie) << movie;
    }
    EXPECT_DOUBLE_EQ(Seconds(project->scaledTimeForOriginalMovieTime(At(13))), 11);
    EXPECT_EQ(Seconds(project->scaledTimeForOriginalMovieTime(At(19.5))), 0);
    clips[0]->setTransitionOut(nullptr);
    clips[1]->setTransitionIn(nullptr);
    project->clipsChanged();
  }

  // The first point lies 0.7655 s before clip A's start; the third at 1.2345 s.
  EXPECT_EQ(project->trackpointOffsetAtIndex(0), 0);  // not built yet
  project->buildTracksIfNecessary();
  EXPECT_DOUBLE_EQ(project->trackpointOffsetAtIndex(0), 0.7655);
  EXPECT_EQ(Seconds(project->movieTimeFromTrackpointIndex(0)), 0);
  EXPECT_EQ(project->scaledMovieTimeInMillisecondsFromTrackpointIndex(2), 1234u);
  EXPECT_EQ(project->trackpointOffsetAtIndex(1000), 0);
  EXPECT_EQ(app::ConvertToMilliseconds(av::gcTimeInvalid), 0xFFFFFFFFu);
  EXPECT_EQ(app::ConvertToMilliseconds(At(1.2345)), 1234u);

  EXPECT_TRUE(project->usesRawMovieInfoAtUrl(b->infoPath()));
  EXPECT_FALSE(project->usesRawMovieInfoAtUrl(b->infoPath() + L"x"));
}

TEST_F(Telemetry, AFlushKeepsWhatAReaderHolds) {
  auto project = projects.Project({projects.Record(10, *Log(cStart, 30), 0, "held")});
  const auto clip = project->clips()[0];
  const auto stats = project->statsTrackForClip(clip);
  const auto factory = project->graphFactoryForClip(clip);
  const auto factories = project->graphFactories();
  ASSERT_TRUE(stats && factory);
  project->flushTrack();
  // The factories of the last build stay until the next build replaces them.
  EXPECT_EQ(project->graphFactories(), factories);
  EXPECT_EQ(Count(*stats), 11u);
  EXPECT_FALSE(factory->TimeGraphPointsForValueType(hud::ValueDataType_t::speed).empty());
  const auto rebuilt = project->statsTrackForClip(clip);
  EXPECT_NE(rebuilt, stats);
  EXPECT_NE(project->graphFactories(), factories);
  EXPECT_EQ(Count(*rebuilt), Count(*stats));
}

}  // namespace project_telemetry_test

namespace project_telemetry_test {

// The speed gauge reads the log's speed at the log time that belongs to the movie time. The
// speed at a log time is the one the track statistics give there: a recorded speed blended
// between the two points around it; without one, the speed of the leg to the next point,
// blended towards the next leg's. The ride below accelerates at 1 m/s² from 5 m/s (point i
// lies 5i + i²/2 metres north of the first), so the leg from point k is 5.5 + k m/s long; a
// reading one point off is 1 m/s off.
TEST_F(Telemetry, SpeedAtAMovieTimeIsTheLogsSpeedAtItsLogTime) {
  auto ride = std::make_unique<gdb::Track_t>();
  const geo::Position_t origin(0, 100000000);
  for (int i = 0; i < 40; ++i) {
    gdb::Trackpoint_t point;
    point.Position = geo::Line_t(geo::Vector_t(origin, 5.0 * i + 0.5 * i * i, 0.0)).B();
    point.Time.Value(glo::Time_t(cStart + i));
    ride->push_back(point);
  }
  // One 20 s recording whose first frame is 5 s of log time, split into two clips: the first
  // trimmed by 3.4 s at its start (16.6 s long), the second starting 10 s into the footage
  // and played at 200 % (5 s long, from movie time 16.6 s).
  auto record = projects.Record(20, *ride, 5, "ride");
  auto project = projects.Project({record, record});
  project->clips()[0]->trimLeftAtPercentage(0.17);
  project->clips()[1]->trimLeftAtPercentage(0.5);
  project->clips()[1]->setPlaybackRate(2);
  project->clipsChanged();
  const auto legSpeed = [](int k) { return 5.5 + k; };
  struct Case {
    double movie;
    double logTime;  // seconds after the log's first point
  };
  const Case cases[] = {
      {0.0, 8.4}, {0.6, 9.0}, {2.85, 11.25}, {10.0, 18.4}, {16.5, 24.9},  // first clip: log = 8.4 + movie
      {17.0, 15.8}, {18.1, 18.0}, {20.5, 22.8},                         // second: 15 + 2 × (movie − 16.6)
  };
  for (const Case& c : cases) {
    const av::Time_t t = At(c.movie);
    const auto sample = project->interpolatedTrackStatsAtTime(&t);
    ASSERT_TRUE(sample.IsKnown() && sample.Value().Time.IsKnown() && sample.Value().Speed.IsKnown()) << c.movie;
    EXPECT_NEAR(sample.Value().Time.Value() - cStart, c.logTime, 1e-6) << c.movie;
    const int k = static_cast<int>(std::floor(c.logTime + 1e-9));
    const double f = c.logTime - k;
    const double expected = legSpeed(k) + (legSpeed(k + 1) - legSpeed(k)) * f;
    EXPECT_NEAR(sample.Value().Speed.Value(), expected, 0.02) << c.movie;
    // The gauge value is that speed in the user's unit (metres per second in the tests).
    const auto values = project->getValueDataMapAtTime(&t);
    ASSERT_TRUE(values->count(hud::ValueDataType_t::speed)) << c.movie;
    EXPECT_NEAR(values->at(hud::ValueDataType_t::speed).value.value(), sample.Value().Speed.Value(), 1e-9) << c.movie;
  }

  // A FIT activity records its speeds, 5 m/s + 0.1 m/s × (k mod 11) at record k; a clip whose
  // first frame is 3 s into the activity reads them blended at movie time + 3 s.
  auto activity = projects.Project({projects.FitRecord(20, projects.Activity(60), 3, "activity")});
  const auto recorded = [](int k) { return 5.0 + 0.1 * (k % 11); };
  for (const double movie : {0.0, 2.5, 7.25, 7.75, 12.0}) {
    const av::Time_t t = At(movie);
    const auto sample = activity->interpolatedTrackStatsAtTime(&t);
    ASSERT_TRUE(sample.IsKnown() && sample.Value().Speed.IsKnown()) << movie;
    const double logTime = movie + 3;
    const int k = static_cast<int>(std::floor(logTime));
    const double expected = recorded(k) + (recorded(k + 1) - recorded(k)) * (logTime - k);
    EXPECT_NEAR(sample.Value().Speed.Value(), expected, 1e-3) << movie;
  }
}

}  // namespace project_telemetry_test


namespace project_telemetry_test {

// The first frame of a clip reads the clip's own log, also where the clip before it ends on
// the same movie time and its last points are clamped onto it: footage 0..16.6 s and 10..20 s
// of one recording (log time = footage + 5 s), joined directly and by a 2 s cross-fade, whose
// second clip is shown from the fade's middle (15.6 s, where the sum of the first clip's
// share, 16.6 − 1, comes out a hair above the frame's time).
TEST_F(Telemetry, TheFirstFrameOfAClipReadsItsOwnLog) {
  auto record = projects.Record(20, *Log(cStart, 40), 5, "joined");
  for (const bool fade : {false, true}) {
    auto project = projects.Project({record, record});
    const auto& clips = project->clips();
    clips[0]->trimRightAtPercentage(0.83);
    clips[1]->trimLeftAtPercentage(0.5);
    if (fade) {
      auto transition = TransitionInfoFactory::sharedFactory().createWithFadeOutClip(clips[0], clips[1], 1, 2.0f);
      clips[0]->setTransitionOut(transition);
      clips[1]->setTransitionIn(transition);
    }
    project->clipsChanged();
    const double start = Seconds(clips[1]->timeRangeInMovie().start) + (fade ? 1.0 : 0.0);
    ASSERT_DOUBLE_EQ(start, 16.6 - (fade ? 1.0 : 0.0)) << fade;
    for (const double into : {0.0, 0.25}) {
      const av::Time_t t = At(start + into);
      ASSERT_EQ(project->clipAtTime(t, nullptr), clips[1]) << fade << " " << into;
      const double logTime = 15 + (fade ? 1.0 : 0.0) + into;
      const auto sample = project->interpolatedTrackStatsAtTime(&t);
      ASSERT_TRUE(sample.IsKnown() && sample.Value().Time.IsKnown()) << fade << " " << into;
      EXPECT_NEAR(sample.Value().Time.Value() - cStart, logTime, 1e-6) << fade << " " << into;
      It previous, next;
      float percentage = 0;
      project->trackpointsFromMovieTime(t, previous, next, percentage);
      ASSERT_TRUE(previous != project->track()->end() && next != project->track()->end()) << fade << " " << into;
      EXPECT_EQ(TimeOf(previous) - cStart, static_cast<long>(std::floor(logTime))) << fade << " " << into;
      EXPECT_EQ(TimeOf(next) - cStart, static_cast<long>(std::floor(logTime)) + 1) << fade << " " << into;
    }
  }
}

}  // namespace project_telemetry_test
