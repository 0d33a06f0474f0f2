// Linking a clip's log from the track edit panel: adding, replacing and removing it with one
// undo step each, the change carried to every clip of the same record, and a chosen log
// that cannot be copied leaving the clip's log as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "CW_TrackEditSupport.h"

namespace cw_track_edit_link_test {

using namespace cw_track_edit_support;

class TrackEditLink : public TrackEditFixture {
 protected:
  // A project of two clips of the record: the second through another object of the same
  // clip folder, with a user start of its activity.
  std::shared_ptr<ProjectInfo> TwoClipProject(const std::shared_ptr<RawMovieInfo>& record) {
    auto project = ProjectInfo::initWithRawMovieInfos({record, Reread(record)});
    EXPECT_EQ(project->clips().size(), 2u);
    const glo::Optional_t<double> start(42.0);
    project->clips()[1]->setRawStatsTrackStartTime(&start);
    return project;
  }
  fs::path ClipFolder(const std::shared_ptr<RawMovieInfo>& record) const {
    return fs::path(Narrow(record->infoPath())).parent_path();
  }
};

TEST_F(TrackEditLink, AddingAGpxLogLinksItIntoTheClipFolderWithOneUndoStep) {
  auto record = Record(10);
  record->setTrackTimeOffset(99.0);
  record->serialize();
  auto project = TwoClipProject(record);
  panel->updateForProjectInfo(project, project->clips()[0]);
  EXPECT_EQ(ShownEditView(), panel->views().mNoTrackLinkedView);

  // The chosen log's first point matches a FIT file of the FIT folder.
  fitMatch.start = 1600000000;
  fitMatch.fit = Wide((Folder() / "FIT" / "ride.fit").string());
  const std::wstring chosen = ChosenLog("ride.gpx", 1600000000, 30);
  panel->views().addGpsLogButton->click();
  ASSERT_EQ(chooser->asked, record);
  chooser->answer(chosen);

  const fs::path gpx = ClipFolder(record) / "track.gpx";
  ASSERT_TRUE(fs::exists(gpx));
  EXPECT_EQ(ReadFile(gpx), ReadFile(Narrow(chosen)));
  EXPECT_EQ(record->gpsFileUrl(), Wide(gpx.string()));
  EXPECT_EQ(record->track()->PointCount(), 30u);
  // The old offset is gone: the record took the automatic one for the new log.
  EXPECT_EQ(record->trackTimeOffset().value_or(-1), record->autoTrackOffset(record->track()).value_or(0.0));
  EXPECT_EQ(record->kavoFitFileUrl(), fitMatch.fit);
  EXPECT_EQ(ShownEditView(), panel->views().mTrackLinkedView);
  // No temporary copy is left in the clip folder.
  for (const auto& entry : fs::directory_iterator(ClipFolder(record))) {
    EXPECT_EQ(entry.path().filename().string().rfind(".track-link", 0), std::string::npos) << entry.path();
  }

  // Every clip of the record names the same log and FIT file and lost its user start.
  for (const auto& clip : project->clips()) {
    EXPECT_EQ(clip->rawMovieInfo()->gpsFileUrl(), record->gpsFileUrl());
    EXPECT_EQ(clip->rawMovieInfo()->kavoFitFileUrl(), fitMatch.fit);
    EXPECT_FALSE(clip->rawStatsTrackStartTime()->IsKnown());
  }
  EXPECT_EQ(panels.clipStrip.reloads, 1);
  ASSERT_EQ(library.refreshed.size(), 1u);
  EXPECT_EQ(library.refreshed[0], record);
  // The saved record names the log too.
  EXPECT_EQ(Reread(record)->gpsFileUrl(), record->gpsFileUrl());

  ASSERT_EQ(UndoSteps(), 1u);
  EXPECT_EQ(NewestUndoText(), Text(L"action_gps_log_add_undo"));
  manager.undoManager()->Undo();
  auto undone = Reread(record);
  EXPECT_TRUE(undone->gpsFileUrl().empty());
  EXPECT_EQ(undone->trackTimeOffset().value_or(-1), 99.0);
}

TEST_F(TrackEditLink, ReplacingAGpxLogWithAFitLogAndUndoingIt) {
  auto record = Record(10, 1500000000, 20, 3.0);
  auto project = ProjectInfo::initWithRawMovieInfos({record});
  panel->updateForProjectInfo(project, project->clips()[0]);
  EXPECT_EQ(ShownEditView(), panel->views().mTrackLinkedView);
  const fs::path gpx = ClipFolder(record) / "track.gpx";
  const std::string before = ReadFile(gpx);

  const std::wstring fit = projects.Activity(120);
  panel->views().replaceGpsLogButton->click();
  chooser->answer(fit);
  EXPECT_FALSE(fs::exists(gpx));
  const fs::path fitCopy = ClipFolder(record) / "track.fit";
  ASSERT_TRUE(fs::exists(fitCopy));
  EXPECT_EQ(ReadFile(fitCopy), ReadFile(Narrow(fit)));
  EXPECT_EQ(record->gpsFileUrl(), Wide(fitCopy.string()));
  EXPECT_EQ(record->track()->PointCount(), 120u);

  ASSERT_EQ(UndoSteps(), 1u);
  manager.undoManager()->Undo();
  ASSERT_TRUE(fs::exists(gpx));
  EXPECT_EQ(ReadFile(gpx), before);
  EXPECT_EQ(Reread(record)->gpsFileUrl(), Wide(gpx.string()));
}

TEST_F(TrackEditLink, ReplacingAGpxLogWithAnotherOverwritesItAndUndoBringsTheOldContentBack) {
  auto record = Record(10, 1500000000, 20, 3.0);
  auto project = ProjectInfo::initWithRawMovieInfos({record});
  panel->updateForProjectInfo(project, project->clips()[0]);
  const fs::path gpx = ClipFolder(record) / "track.gpx";
  const std::string before = ReadFile(gpx);

  const std::wstring chosen = ChosenLog("other.gpx", 1500000500, 40);
  panel->replaceTrackLinkClicked();
  chooser->answer(chosen);
  EXPECT_EQ(ReadFile(gpx), ReadFile(Narrow(chosen)));
  EXPECT_EQ(record->track()->PointCount(), 40u);

  manager.undoManager()->Undo();
  EXPECT_EQ(ReadFile(gpx), before);
}

TEST_F(TrackEditLink, TheDestinationNameFollowsTheExactExtension) {
  auto record = Record(10);
  auto project = ProjectInfo::initWithRawMovieInfos({record});
  panel->updateForProjectInfo(project, project->clips()[0]);
  // "FIT" in capitals is no FIT extension: the log goes in as GPX.
  const fs::path upper = Folder() / "chosen" / "x.FIT";
  fs::create_directories(upper.parent_path());
  fs::copy_file(Narrow(projects.Activity(120)), upper);
  panel->linkTrackFile();
  chooser->answer(Wide(upper.string()));
  EXPECT_TRUE(fs::exists(ClipFolder(record) / "track.gpx"));
  EXPECT_FALSE(fs::exists(ClipFolder(record) / "track.fit"));
  EXPECT_EQ(record->gpsFileUrl(), record->defaultGpxFileUrl());
}

TEST_F(TrackEditLink, RemovingALogDeletesItAndUndoRestoresFileAndLink) {
  auto record = Record(10, 1500000000, 20, 3.0);
  auto project = TwoClipProject(record);
  panel->updateForProjectInfo(project, project->clips()[0]);
  const fs::path gpx = ClipFolder(record) / "track.gpx";
  const std::string before = ReadFile(gpx);

  panel->views().removeGpsLogButton->click();
  EXPECT_FALSE(fs::exists(gpx));
  EXPECT_TRUE(record->gpsFileUrl().empty());
  EXPECT_TRUE(project->clips()[1]->rawMovieInfo()->gpsFileUrl().empty());
  EXPECT_FALSE(project->clips()[1]->rawStatsTrackStartTime()->IsKnown());
  EXPECT_EQ(ShownEditView(), panel->views().mNoTrackLinkedView);
  ASSERT_EQ(UndoSteps(), 1u);
  EXPECT_EQ(NewestUndoText(), Text(L"action_gps_log_remove_undo"));

  // Removing again does nothing: the record has no track any more.
  panel->removeTrackLinkClicked();
  EXPECT_EQ(UndoSteps(), 1u);

  manager.undoManager()->Undo();
  ASSERT_TRUE(fs::exists(gpx));
  EXPECT_EQ(ReadFile(gpx), before);
  EXPECT_EQ(Reread(record)->gpsFileUrl(), Wide(gpx.string()));
}

// "The clip's clearStatsTrackStartTime, which clears the clip's user start time of the
// activity": the export reads the saved project, so the cleared start is saved with the
// step, and undoing the step brings the start back on disk as well.
TEST_F(TrackEditLink, AddingOrRemovingALogSavesTheClearedUserStartWithItsUndoStep) {
  const auto savedStart = [](const std::shared_ptr<ProjectInfo>& project) {
    auto saved = ProjectInfo::initWithInfoFile(project->infoPath(), false);
    EXPECT_TRUE(saved && saved->clips().size() == 2u);
    if (!saved || saved->clips().size() != 2u) return glo::Optional_t<double>();
    return *saved->clips()[1]->rawStatsTrackStartTime();
  };
  struct Case_t {
    bool linked;  // the record has a log at first: the step removes it, else adds one
  };
  for (const Case_t c : {Case_t{false}, Case_t{true}}) {
    SCOPED_TRACE(c.linked ? "remove" : "add");
    auto record = c.linked ? Record(10, 1500000000, 20, 3.0) : Record(10);
    auto project = TwoClipProject(record);
    project->serialize();
    ASSERT_EQ(savedStart(project).Value(), 42.0);
    panel->updateForProjectInfo(project, project->clips()[0]);
    if (c.linked) {
      panel->views().removeGpsLogButton->click();
    } else {
      const std::wstring chosen = ChosenLog("ride.gpx", 1600000000, 30);
      panel->views().addGpsLogButton->click();
      chooser->answer(chosen);
    }
    EXPECT_FALSE(project->clips()[1]->rawStatsTrackStartTime()->IsKnown());
    EXPECT_FALSE(savedStart(project).IsKnown()) << "the saved project still has the user start";
    manager.undoManager()->Undo();
    const glo::Optional_t<double> restored = savedStart(project);
    ASSERT_TRUE(restored.IsKnown()) << "the undo left the user start cleared";
    EXPECT_EQ(restored.Value(), 42.0);
    manager.undoManager()->ClearUndo();
    manager.undoManager()->ClearRedo();
  }
}

// The chosen file disappears before the panel copies it (a card pulled, a temporary file
// cleaned away): the user is told, and the clip keeps its log, its record and its history.
TEST_F(TrackEditLink, AChosenLogThatCannotBeCopiedLeavesTheOldLogLinked) {
  auto record = Record(10, 1500000000, 20, 3.0);
  auto project = ProjectInfo::initWithRawMovieInfos({record});
  panel->updateForProjectInfo(project, project->clips()[0]);
  const fs::path gpx = ClipFolder(record) / "track.gpx";
  const std::string before = ReadFile(gpx);
  const std::string recordBefore = ReadFile(Narrow(record->infoPath()));

  const std::wstring chosen = ChosenLog("gone.gpx", 1500000500, 40);
  panel->linkTrackFile();
  fs::remove(Narrow(chosen));
  chooser->answer(chosen);
  const tlx::test::SeenAlert_t seen = AnswerAlert(L"OK");
  ASSERT_TRUE(seen.seen);
  EXPECT_EQ(seen.message, Text(L"gps_log_link_failed", L"gone.gpx"));

  EXPECT_EQ(ReadFile(gpx), before);
  EXPECT_EQ(record->gpsFileUrl(), Wide(gpx.string()));
  EXPECT_EQ(record->trackTimeOffset().value_or(-1), 3.0);
  EXPECT_EQ(record->track()->PointCount(), 20u);
  EXPECT_EQ(ReadFile(Narrow(record->infoPath())), recordBefore);
  EXPECT_EQ(UndoSteps(), 0u);
  EXPECT_EQ(panels.clipStrip.reloads, 0);
  EXPECT_EQ(fs::directory_iterator(ClipFolder(record)) == fs::directory_iterator(), false);
  for (const auto& entry : fs::directory_iterator(ClipFolder(record))) {
    EXPECT_EQ(entry.path().filename().string().rfind(".track-link", 0), std::string::npos) << entry.path();
  }
}

TEST_F(TrackEditLink, WithoutARecordLinkingOnlyWarns) {
  testing::internal::CaptureStderr();
  panel->linkTrackFileClicked();
  panel->linkTrackFile();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("WARNING: -[TrackInfoViewController linkTrackFile:] called without a raw movie info"),
            std::string::npos)
      << log;
  EXPECT_FALSE(chooser->pending);
  // A cancelled chooser (no answer) and an empty answer change nothing either.
  auto record = Record(10, 1500000000, 20, 3.0);
  auto project = ProjectInfo::initWithRawMovieInfos({record});
  panel->updateForProjectInfo(project, project->clips()[0]);
  panel->linkTrackFile();
  chooser->answer(L"");
  EXPECT_EQ(UndoSteps(), 0u);
  EXPECT_EQ(record->gpsFileUrl(), record->defaultGpxFileUrl());
}

}  // namespace cw_track_edit_link_test
