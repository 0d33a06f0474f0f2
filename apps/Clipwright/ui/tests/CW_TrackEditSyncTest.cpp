// GPS sync in the track edit panel: the track adjust mode around it, the offset worked out
// from the playhead and the chosen place on the log for every clip of the record, the steps,
// the stop at the clip's end, and Done with one undo step or Cancel with everything put back.
#include <gtest/gtest.h>

#include <QSignalBlocker>

#include <memory>
#include <string>

#include "CW_TrackEditSupport.h"

namespace cw_track_edit_sync_test {

using namespace cw_track_edit_support;

av::Time_t Seconds(double seconds) { return av::Time_t::MakeWithSeconds(seconds, 1000000000); }

class TrackEditSync : public TrackEditFixture {
 protected:
  // A 20-second clip without a log at 0 s, then the record's clip trimmed to start 3 s into
  // its movie at 20 s, then the record's clip again (another object of the same clip folder)
  // at 27 s. The record's log: 60 points a second apart; its offset as given.
  void MakeProject(std::optional<double> offset = 5.0, std::optional<double> movieOffset = std::nullopt) {
    auto other = Record(20);
    record = Record(10);
    WriteLog(Narrow(record->defaultGpxFileUrl()), 1500000000, 60, movieOffset);
    record->setGpsFileUrl(record->defaultGpxFileUrl());
    record->setTrackTimeOffset(offset);
    record->serialize();
    project = ProjectInfo::initWithRawMovieInfos({other, record, Reread(record)});
    ASSERT_EQ(project->clips().size(), 3u);
    clip = project->clips()[1];
    clip->trimLeftAtPercentage(0.3);
    ASSERT_DOUBLE_EQ(av::GetSeconds(clip->startTime()), 3.0);
    project->clips()[0]->setTimeRangeInMovie(av::TimeRange_t::Make(Seconds(0), Seconds(20)));
    clip->setTimeRangeInMovie(av::TimeRange_t::Make(Seconds(20), Seconds(7)));
    project->clips()[2]->setTimeRangeInMovie(av::TimeRange_t::Make(Seconds(27), Seconds(10)));
    project->serialize();
    panel->updateForProjectInfo(project, clip);
  }
  std::shared_ptr<RawMovieInfo> OtherRecord() const { return project->clips()[2]->rawMovieInfo(); }
  // The user drags the slider to that place (from wherever the widget stood).
  void MoveAlignSlider(double seconds) {
    QSlider* slider = panel->views().mAlignTrackSlider;
    const int target = static_cast<int>(seconds * 1000);
    if (slider->value() == target) {
      const QSignalBlocker block(slider);
      slider->setValue(target == 0 ? 1 : 0);
    }
    slider->setValue(target);
  }

  std::shared_ptr<RawMovieInfo> record;
  std::shared_ptr<ProjectInfo> project;
  std::shared_ptr<ClipInfo> clip;
};

TEST_F(TrackEditSync, TheSliderSetsTheOffsetOfEveryClipOfTheRecord) {
  MakeProject();
  ASSERT_NE(OtherRecord(), record);
  playback.now = Seconds(25);
  playback.playing = true;
  panel->views().gpsSyncButton->click();
  ASSERT_TRUE(panel->isAdjustViewActive());

  // The mode: modal, bottom covered, movie and map split, undo paused, playback paused,
  // the log on the map, the realign view over the timeline.
  EXPECT_TRUE(app.appIsModal);
  EXPECT_FALSE(app.bottomViewEnabled);
  EXPECT_TRUE(playback.split);
  EXPECT_TRUE(panels.trim.adjusting);
  EXPECT_FALSE(manager.isUndoJournalEnabled());
  EXPECT_FALSE(playback.playing);
  EXPECT_EQ(app.coveringView, panel->views().mTrackRealignView);
  ASSERT_FALSE(map.tracks.empty());
  EXPECT_EQ(map.tracks.back(), record->track());
  EXPECT_EQ(panel->views().controlsViewTitle->text().toStdWString(), Text(L"gps_sync"));
  EXPECT_DOUBLE_EQ(panel->trackSliderMaxValue(), 59.0);
  EXPECT_FALSE(panel->isSettingStartPoint());

  // Player at 25 s, clip at 20 s in the movie, clip start 3 s, both rates 1: the log's
  // place at 30 s lies 22 s before the movie's first frame.
  const int updatesBefore = playback.positionUpdates;
  MoveAlignSlider(30);
  EXPECT_DOUBLE_EQ(record->trackTimeOffset().value_or(-1), 22.0);
  EXPECT_DOUBLE_EQ(OtherRecord()->trackTimeOffset().value_or(-1), 22.0);
  EXPECT_EQ(playback.positionUpdates, updatesBefore + 1);

  // Following playback: 2 s into the clip is 5 s into its movie, track time 27 s.
  panel->updateForCurrentClipTime(Seconds(2));
  EXPECT_DOUBLE_EQ(panel->trackSliderValue(), 27.0);

  // A drag of the map marker halfway between points 10 and 11.
  panel->updateTrackPositionWithPrevTrackIndex(10, 11, 0.5);
  EXPECT_NEAR(record->trackTimeOffset().value_or(-1), 2.5, 1e-6);
  EXPECT_EQ(playback.primary, nullptr);
  // Points outside the log do nothing.
  panel->updateTrackPositionWithPrevTrackIndex(10, 60, 0.5);
  EXPECT_NEAR(record->trackTimeOffset().value_or(-1), 2.5, 1e-6);
}

TEST_F(TrackEditSync, StepsMoveATenthOfASecondAndStopAtTheEnds) {
  MakeProject();
  playback.now = Seconds(25);
  panel->gpsSyncClicked();
  MoveAlignSlider(30);
  panel->views().incrementTrackButton[0]->click();
  EXPECT_NEAR(panel->trackSliderValue(), 30.1, 1e-9);
  EXPECT_NEAR(record->trackTimeOffset().value_or(-1), 22.1, 1e-9);
  panel->decrementTrack();
  panel->decrementTrack();
  EXPECT_NEAR(record->trackTimeOffset().value_or(-1), 21.9, 1e-9);

  MoveAlignSlider(59);
  int updates = playback.positionUpdates;
  panel->incrementTrack();
  EXPECT_EQ(playback.positionUpdates, updates);
  EXPECT_DOUBLE_EQ(panel->trackSliderValue(), 59.0);
  MoveAlignSlider(0);
  updates = playback.positionUpdates;
  panel->decrementTrack();
  EXPECT_EQ(playback.positionUpdates, updates);
  EXPECT_DOUBLE_EQ(record->trackTimeOffset().value_or(-1), -8.0);
}

TEST_F(TrackEditSync, PlaybackStopsOnTheClipsLastFrame) {
  MakeProject();
  panel->gpsSyncClicked();
  playback.playing = true;
  panel->updateForPlaybackTime(Seconds(26.7));
  EXPECT_TRUE(playback.playing);
  panel->updateForPlaybackTime(Seconds(26.85));
  EXPECT_FALSE(playback.playing);
  ASSERT_FALSE(playback.seeks.empty());
  // The movies run at 10 frames a second: the last frame of the clip begins at 26.9 s.
  EXPECT_NEAR(playback.seeks.back(), 26.9, 1e-6);
  // Not playing, or not adjusting: nothing.
  const size_t seeks = playback.seeks.size();
  panel->updateForPlaybackTime(Seconds(30));
  EXPECT_EQ(playback.seeks.size(), seeks);
}

TEST_F(TrackEditSync, DoneMakesOneUndoStepOverBothRecordFiles) {
  MakeProject();
  const std::string projectBefore = ReadFile(Narrow(project->infoPath()));
  const std::string recordBefore = ReadFile(Narrow(record->infoPath()));
  playback.now = Seconds(25);
  panel->gpsSyncClicked();
  MoveAlignSlider(30);
  MoveAlignSlider(31);
  // Nothing is saved while adjusting.
  EXPECT_EQ(ReadFile(Narrow(record->infoPath())), recordBefore);

  // Retargeting while adjusting leaves the panel on its clip.
  panel->updateForProjectInfo(project, project->clips()[0]);
  EXPECT_EQ(panel->clipInfo(), clip);

  app.holdUncovering = true;
  const int statsBefore = playback.statsChanges;
  panel->views().controlsViewDoneButton->click();
  EXPECT_EQ(playback.statsChanges, statsBefore + 1);
  ASSERT_EQ(UndoSteps(), 1u);
  EXPECT_EQ(NewestUndoText(), Text(L"action_gps_log_change_undo"));
  EXPECT_EQ(manager.undoManager()->PeekUndo()->RedoText(), Text(L"action_gps_log_change_redo"));
  EXPECT_EQ(usage.keys, std::vector<std::wstring>{L"track_realign_done"});
  EXPECT_DOUBLE_EQ(Reread(record)->trackTimeOffset().value_or(-1), 23.0);
  EXPECT_FALSE(panels.trim.adjusting);
  EXPECT_FALSE(playback.split);
  // The mode ends when the realign view has slid out.
  EXPECT_TRUE(panel->isAdjustViewActive());
  EXPECT_TRUE(app.appIsModal);
  app.finishUncovering();
  EXPECT_FALSE(panel->isAdjustViewActive());
  EXPECT_FALSE(app.appIsModal);
  EXPECT_TRUE(app.bottomViewEnabled);
  EXPECT_TRUE(manager.isUndoJournalEnabled());

  manager.undoManager()->Undo();
  EXPECT_EQ(ReadFile(Narrow(record->infoPath())), recordBefore);
  EXPECT_EQ(ReadFile(Narrow(project->infoPath())), projectBefore);
}

TEST_F(TrackEditSync, CancelPutsTheOldOffsetBackAndSavesNothing) {
  for (const std::optional<double> old : {std::optional<double>(5.0), std::optional<double>()}) {
    SCOPED_TRACE(old ? "offset 5" : "no offset");
    MakeProject(old);
    const std::string recordBefore = ReadFile(Narrow(record->infoPath()));
    playback.now = Seconds(25);
    panel->gpsSyncClicked();
    EXPECT_DOUBLE_EQ(panel->previousTrackOffsetValue(), old.value_or(0.0));
    MoveAlignSlider(30);
    ASSERT_DOUBLE_EQ(OtherRecord()->trackTimeOffset().value_or(-1), 22.0);
    panel->views().controlsViewCancelButton->click();
    EXPECT_DOUBLE_EQ(record->trackTimeOffset().value_or(-1), old.value_or(0.0));
    EXPECT_DOUBLE_EQ(OtherRecord()->trackTimeOffset().value_or(-1), old.value_or(0.0));
    EXPECT_EQ(ReadFile(Narrow(record->infoPath())), recordBefore);
    EXPECT_EQ(UndoSteps(), 0u);
    EXPECT_TRUE(usage.keys.empty());
    EXPECT_FALSE(panel->isAdjustViewActive());
    EXPECT_TRUE(manager.isUndoJournalEnabled());
  }
}

TEST_F(TrackEditSync, ALogAlreadyAlignedByTheCameraAsksFirst) {
  // The camera recorded the movie 12.5 s into the log; the clip's offset says the same.
  MakeProject(-12.5, 12.5);
  panel->gpsSyncClicked();
  tlx::test::SeenAlert_t seen = AnswerAlert(Text(L"cancel"));
  ASSERT_TRUE(seen.seen);
  EXPECT_EQ(seen.message, Text(L"gps_sync_not_needed"));
  EXPECT_EQ(seen.buttons, (std::vector<std::wstring>{Text(L"cancel"), Text(L"continue")}));
  EXPECT_FALSE(panel->isAdjustViewActive());
  EXPECT_FALSE(app.appIsModal);

  panel->gpsSyncClicked();
  seen = AnswerAlert(Text(L"continue"));
  ASSERT_TRUE(seen.seen);
  EXPECT_TRUE(panel->isAdjustViewActive());
  panel->trackRealignCancelClicked();

  // Any other offset starts at once.
  record->setTrackTimeOffset(-12.0);
  panel->gpsSyncClicked();
  EXPECT_TRUE(NoAlert());
  EXPECT_TRUE(panel->isAdjustViewActive());
}

}  // namespace cw_track_edit_sync_test
