// The activity start time in the track edit panel: where a point of the raw statistics
// track lies against the clip, the video or the beyond-clip note it shows, committing the
// start to every clip of the statistics track, the lap-data sheet, and Cancel.
#include <gtest/gtest.h>

#include <QSignalBlocker>

#include <memory>
#include <string>

#include "CW_TrackEditSupport.h"
#include "FND_PropertyList.h"
#include "HUD_GroupComponent.h"
#include "HUD_Widget.h"
#include "HUD_WidgetDock.h"
#include "KAV_ClipTrackInfo.h"

namespace cw_track_edit_start_test {

using namespace cw_track_edit_support;

constexpr long cLogStart = 1500000000;

av::Time_t Seconds(double seconds) { return av::Time_t::MakeWithSeconds(seconds, 1000000000); }

class TrackEditStart : public TrackEditFixture {
 protected:
  // A clip of a 20-second movie recorded at half its playback rate (recorded rate 2), whose
  // log has a point every 10 s for 290 s; movie time zero lies 105 s into the log, so the
  // clip's trimmed track begins at the log's point at 100 s, 5 s before the clip. With
  // `twice`, the project holds a second clip of the record (another object).
  void MakeProject(bool twice = false) {
    auto made = Record(20);
    const fs::path gpx = Narrow(made->defaultGpxFileUrl());
    {
      gdb::Track_t log;
      for (int i = 0; i < 30; ++i) {
        gdb::Trackpoint_t point;
        point.Position = geo::Position_t(500000000 + i * 10000, 100000000);
        point.Time.Value(glo::Time_t(cLogStart + 10 * i));
        log.push_back(point);
      }
      const gdb::TrackId_t id(gdb::Name_t(L"log"), gdb::TrackType_t::Type_t{0});
      ASSERT_TRUE(kav::WriteGpxTrack(id, log, Wide(gpx.string())));
    }
    fnd::PlistDictionary_t dictionary = made->serializableDictionary();
    dictionary["GpsFilePath"] = fnd::PlistValue_t::String("track.gpx");
    dictionary["TrackTimeOffset"] = fnd::PlistValue_t::Real(105);
    dictionary["PlaybackFrameRate"] = fnd::PlistValue_t::Real(10);
    dictionary["RecordedFrameRate"] = fnd::PlistValue_t::Real(5);
    std::string error;
    ASSERT_TRUE(fnd::WritePropertyListFile(Narrow(made->infoPath()), fnd::PlistValue_t::Dictionary(dictionary),
                                           fnd::PlistFormat_t::kXml, &error))
        << error;
    record = Reread(made);
    ASSERT_TRUE(record);
    ASSERT_DOUBLE_EQ(record->recordedRate(), 2.0);
    std::vector<std::shared_ptr<RawMovieInfo>> records{record};
    if (twice) records.push_back(Reread(record));
    project = ProjectInfo::initWithRawMovieInfos(records);
    clip = project->clips()[0];
    clip->setTimeRangeInMovie(av::TimeRange_t::Make(Seconds(40), Seconds(20)));
    if (twice) project->clips()[1]->setTimeRangeInMovie(av::TimeRange_t::Make(Seconds(60), Seconds(20)));
    project->serialize();
    const auto& info = clip->trimmedTrackInfo();
    ASSERT_TRUE(info && info->mTrack && info->mTrack->StartTime().IsKnown());
    ASSERT_EQ(info->mTrack->StartTime().Value().Seconds(), cLogStart + 100);
    ASSERT_DOUBLE_EQ(info->mTrackStartOffset, 5.0);
    panel->updateForProjectInfo(project, clip);
  }
  // The user drags the start point slider there.
  void MoveStartSlider(double seconds) {
    QSlider* slider = panel->views().mStartPointTrackSlider;
    const int target = static_cast<int>(seconds * 1000);
    if (slider->value() == target) {
      const QSignalBlocker block(slider);
      slider->setValue(target == 0 ? 1 : 0);
    }
    slider->setValue(target);
  }
  double MidOverlapStart() { return av::GetSeconds(clip->midOverlapStartTimeInMovie()); }
  std::wstring Beyond() const { return panel->views().mBeyondClipBoundsTextField->text().toStdWString(); }

  std::shared_ptr<RawMovieInfo> record;
  std::shared_ptr<ProjectInfo> project;
  std::shared_ptr<ClipInfo> clip;
};

TEST_F(TrackEditStart, PointsAgainstTheClipAndWhatTheyShow) {
  MakeProject();
  panel->enterStartTimeAdjustModeForProject(project, clip);
  ASSERT_TRUE(panel->isAdjustViewActive());
  EXPECT_TRUE(panel->isSettingStartPoint());
  EXPECT_EQ(panel->views().controlsViewTitle->text().toStdWString(), Text(L"activity_start_time"));
  EXPECT_DOUBLE_EQ(panel->trackSliderMaxValue(), 290.0);
  EXPECT_EQ(&panel->adjustmentTrack(), &panel->rawStatsTrack());

  // The clip covers 40 s of track time (20 s at recorded rate 2) from 105 s; both ends
  // belong to it.
  const struct {
    double x;
    double relative;
  } cases[] = {{105, 0}, {145, 0}, {104.5, -0.5}, {30, -75}, {146, 1}, {125, 0}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(panel->rawTrackOffsetRelativeToClipBounds(c.x), c.relative) << c.x;
    EXPECT_EQ(panel->offsetIntoRawTrackIsInClip(c.x), c.relative == 0) << c.x;
  }
  EXPECT_EQ(panel->beyondClipBoundsStringForRawTrackOffset(125), L"");

  const int markerMoves = map.positions;
  MoveStartSlider(30);
  EXPECT_EQ(playback.primary, panel->views().mBeyondClipBoundsView);
  EXPECT_EQ(Beyond(), Text(L"param_before_start_of_clip", L"0:01:15"));
  EXPECT_EQ(map.positions, markerMoves + 1);
  EXPECT_TRUE(panel->hasStartPointChanges());
  MoveStartSlider(146);
  EXPECT_EQ(Beyond(), Text(L"param_after_end_of_clip", L"0:00:01"));

  // Inside the clip the video shows the moment: 20 s of track time into the clip is 10 s
  // of movie.
  MoveStartSlider(125);
  EXPECT_EQ(playback.primary, nullptr);
  EXPECT_NEAR(playback.seeks.back(), MidOverlapStart() + 10, 1e-6);

  // The map marker halfway between the points at 110 s and 120 s: 10 s of track time into
  // the clip, 5 s of movie.
  panel->updateTrackPositionWithPrevTrackIndex(11, 12, 0.5);
  EXPECT_NEAR(playback.seeks.back(), MidOverlapStart() + 5, 1e-6);

  // Steps move the slider a tenth of a second, unclamped.
  MoveStartSlider(0);
  panel->decrementTrack();
  EXPECT_NEAR(panel->trackSliderValue(), -0.1, 1e-9);
}

TEST_F(TrackEditStart, PlayingAloneRecordsNoStartButDoneStillMarksAndMakesTheUndoStep) {
  MakeProject();
  panel->enterStartTimeAdjustModeForProject(project, clip);
  // The slider follows playback in raw statistics track time: 2 s into the clip is 4 s of
  // track time after 105 s.
  panel->updateForCurrentClipTime(Seconds(2));
  EXPECT_DOUBLE_EQ(panel->trackSliderValue(), 109.0);
  panel->updateTrackPositionWithPrevTrackIndex(2, 3, 0.5);
  EXPECT_FALSE(panel->hasStartPointChanges());

  panel->trackRealignDoneClicked();
  EXPECT_TRUE(NoAlert());
  EXPECT_FALSE(clip->rawStatsTrackStartTime()->IsKnown());
  EXPECT_TRUE(project->didSetActivityStart());
  ASSERT_EQ(UndoSteps(), 1u);
  EXPECT_EQ(NewestUndoText(), Text(L"action_gps_log_change_undo"));
  EXPECT_FALSE(panel->isAdjustViewActive());
}

TEST_F(TrackEditStart, DoneCommitsTheStartToEveryClipAfterTheLapSheet) {
  MakeProject(true);
  auto dock = std::make_shared<hud::WidgetDock_t>();
  dock->AddWidget(std::make_shared<hud::Widget_t>(hud::GroupComponent_t(base::graphics::Rect_t(0, 0, 100, 50), {})),
                  L"lap.cwg", hud::ValueDataType_t::currentLapTime);
  ASSERT_TRUE(dock->HasLapWidgets());
  project->setWidgetDock(dock, std::nullopt);

  panel->views().activityStartTimeButton->click();
  ASSERT_TRUE(panel->isAdjustViewActive());
  MoveStartSlider(120);
  panel->trackRealignDoneClicked();
  // Nothing is committed until the sheet closes.
  EXPECT_EQ(UndoSteps(), 0u);
  const tlx::test::SeenAlert_t seen = AnswerAlert(win::ResourceString(L"crl", L"IDS_CRL_OK"));
  ASSERT_TRUE(seen.seen);
  EXPECT_EQ(seen.message, Text(L"lap_data_not_auto_detected"));
  EXPECT_TRUE(NoAlert());
  ASSERT_EQ(UndoSteps(), 1u);
  for (const auto& each : project->clips()) {
    ASSERT_TRUE(each->rawStatsTrackStartTime()->IsKnown());
    EXPECT_DOUBLE_EQ(each->rawStatsTrackStartTime()->Value(), 120.0);
  }
  EXPECT_TRUE(project->didSetActivityStart());
  EXPECT_EQ(usage.keys, std::vector<std::wstring>{L"track_realign_done"});
}

TEST_F(TrackEditStart, CancelGivesEveryClipTheStartItHadBefore) {
  for (const bool hadStart : {true, false}) {
    SCOPED_TRACE(hadStart ? "with a start" : "without a start");
    MakeProject(true);
    if (hadStart) {
      const glo::Optional_t<double> start(50.0);
      project->setRawStartTimeForStatsTrack(project->statsTrackForClip(clip), &start);
    }
    panel->enterStartTimeAdjustModeForProject(project, clip);
    MoveStartSlider(120);
    // A pending start reaches the project (as when the mode changes under it).
    panel->updateProjectWithStartPoint();
    ASSERT_DOUBLE_EQ(project->clips()[1]->rawStatsTrackStartTime()->Value(), 120.0);
    panel->trackRealignCancelClicked();
    for (const auto& each : project->clips()) {
      EXPECT_EQ(each->rawStatsTrackStartTime()->IsKnown(), hadStart);
      if (hadStart) {
        EXPECT_DOUBLE_EQ(each->rawStatsTrackStartTime()->Value(), 50.0);
      }
    }
    EXPECT_FALSE(project->didSetActivityStart());
    EXPECT_FALSE(panel->hasStartPointChanges());
    EXPECT_EQ(UndoSteps(), 0u);
  }
}

TEST_F(TrackEditStart, LeavingTheActivityStartForGpsSyncCommitsThePendingStart) {
  MakeProject(true);
  panel->enterStartTimeAdjustModeForProject(project, clip);
  MoveStartSlider(120);
  EXPECT_FALSE(clip->rawStatsTrackStartTime()->IsKnown());
  const int statsBefore = playback.statsChanges;
  panel->setCurrentControlsView(panel->views().mTrackAlignControlsView);
  panel->updateControlsView();
  for (const auto& each : project->clips()) {
    ASSERT_TRUE(each->rawStatsTrackStartTime()->IsKnown());
    EXPECT_DOUBLE_EQ(each->rawStatsTrackStartTime()->Value(), 120.0);
  }
  EXPECT_FALSE(panel->hasStartPointChanges());
  EXPECT_EQ(playback.statsChanges, statsBefore + 1);
  EXPECT_EQ(&panel->adjustmentTrack(), record->track());
}

TEST_F(TrackEditStart, AMissingClipOnlyWarns) {
  MakeProject();
  testing::internal::CaptureStderr();
  panel->enterStartTimeAdjustModeForProject(project, nullptr);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("WARNING -[TrackEditViewController enterStartTimeAdjustModeForProject:clip:] ProjectInfo or "
                     "ClipInfo is nil"),
            std::string::npos)
      << log;
  EXPECT_FALSE(panel->isAdjustViewActive());
  EXPECT_FALSE(app.appIsModal);
}

}  // namespace cw_track_edit_start_test
