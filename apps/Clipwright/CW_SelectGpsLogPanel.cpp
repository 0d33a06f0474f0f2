// The GPS log selection panel's own behaviour: opening it for a clip, the selection of the
// two lists, the content view of the selected source, the logs list and the map, handing the
// chosen log back as a file, and closing.
#include <algorithm>
#include <utility>

#include "CW_SelectGpsLogShared.h"
#include "CW_SelectGpsLogViewController.h"
#include "FND_RunLoop.h"
#include "GDB_Track.h"
#include "KAV_TrackUtilities.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_AppRecords.h"
#include "PROJECT_RawMovieInfo.h"
#include "WIN_FileCopy.h"
#include "WIN_FileOps.h"
#include "WIN_Folders.h"
#include "WIN_ResourceString.h"
#include "WIN_SystemInfo.h"

namespace cw_selectgpslogpanel {

// An empty folder gives the bare name, and a folder ending in a slash gets no second one: "/tmp/"
// and "/tmp" both give "/tmp/track.gpx".
std::wstring JoinPath(const std::wstring& folder, const wchar_t* name) {
  return folder.empty() || folder.back() == L'/' ? folder + name : folder + L"/" + name;
}

// The extension of a path as the part from the last "." of its file name on, "" when none.
std::wstring DotExtension(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L'/');
  const std::size_t dot = path.find_last_of(L'.');
  // A dot before the last slash belongs to a folder: "/a.b/track" has its dot at 2 and its slash
  // at 4, so the result is empty, while "/a/track.fit" gives ".fit".
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return std::wstring();
  return path.substr(dot);
}

}  // namespace cw_selectgpslogpanel

SelectGpsLogMapIntf_t::~SelectGpsLogMapIntf_t() = default;

// ---- Opening and closing ----

void SelectGpsLogViewController::chooseGpsLogForRawMovie(const std::shared_ptr<RawMovieInfo>& clip,
                                                         ChooseCompletion_t completion) {
  // A reset still pending from close would empty the rows and drop the completion of the panel
  // that is being opened now.
  if (mResetTimer) {
    mResetTimer->Invalidate();
    mResetTimer.reset();
  }
  mChooseGpsCompletionHandler = std::move(completion);
  mRawMovieInfos = mSettings.loadRawMovieInfos ? mSettings.loadRawMovieInfos()
                                               : app::RawMovieInfosAtPath(app::AppRawMovieInfosPath());
  mRawMovieInfo = clip;
  if (hasClipLibraryTracks()) {
    // The read is started before the row is inserted, so the source is already marked as reading
    // when updateSources chooses the content view, and the loading view is shown if the row is
    // selected.
    updateClipLibrarySource();
    if (std::find(mSources.begin(), mSources.end(), mClipLibrarySource) == mSources.end()) {
      std::vector<std::shared_ptr<Source>> sources = mSources;
      sources.insert(sources.begin(), mClipLibrarySource);
      updateSources(std::move(sources));
    }
  }
  if (mView) mView->showPanel(win::ResourceString(L"Clipwright", L"select_gps_log", __FILE__, __LINE__));
  // Files chosen by hand for an earlier clip are not carried over to this one.
  mManualSelectionSource->setDatabase(nullptr);
  // Passes true because the clip may differ from the last one, so listed devices must choose their
  // best track again without being read again.
  updateDeviceSources(true);
}

// Does nothing unless the view really popped the panel. The rows and the completion stay until the
// delay has passed, and opening the panel again before that calls the reset off.
void SelectGpsLogViewController::close() {
  if (!mView || !mView->popPanelIfCurrent()) return;
  std::shared_ptr<Shared_t> shared = mShared;
  mResetTimer = fnd::RunLoop_t::Main().AddTimer(mSettings.closeResetDelay, false, [shared] {
    if (shared->controller != nullptr) shared->controller->reset();
  });
}

// Releases the device sources and their logs; the three fixed sources live on as members. Each
// list is emptied and its selection set to -1 before the view is told, so a view that reads back
// sees a consistent state.
void SelectGpsLogViewController::reset() {
  mChooseGpsCompletionHandler = nullptr;
  mGpsLogs.clear();
  mSelectedGpsLogRow = -1;
  if (mView) mView->gpsLogsDidChange();
  mSources.clear();
  mSelectedSourceRow = -1;
  if (mView) mView->sourcesDidChange();
}

// ---- Selection ----

std::shared_ptr<Source> SelectGpsLogViewController::selectedSource() const {
  // Row -1 means no selection. Callers treat null as having no source, so a row out of range is
  // harmless to them.
  if (mSelectedSourceRow < 0 || mSelectedSourceRow >= static_cast<int>(mSources.size())) return nullptr;
  return mSources[static_cast<std::size_t>(mSelectedSourceRow)];
}

void SelectGpsLogViewController::selectSourceRow(int row) {
  if (row < 0 || row >= static_cast<int>(mSources.size())) return;
  // The manual selection row is selected only by its button or by a drop.
  if (mSources[static_cast<std::size_t>(row)] == mManualSelectionSource) return;
  // Selecting the same row again must not rebuild the content, because updateGpsLogs would discard
  // the log the user picked in the list.
  if (row == mSelectedSourceRow) return;
  mSelectedSourceRow = row;
  if (mView) mView->sourceSelectionDidChange();
  // While updateSources replaces the rows, the view may report selection changes from its reload;
  // updateSources refreshes the content itself once the final row is set.
  if (!mIgnoreSourceSelectionChange) updateContainerView();
}

// The way to the row that selectSourceRow refuses. The row is looked up because its index moves
// with the number of devices, and it is absent after reset.
void SelectGpsLogViewController::selectManualSelectionSource() {
  const auto manual = std::find(mSources.begin(), mSources.end(), mManualSelectionSource);
  if (manual == mSources.end()) return;
  const int row = static_cast<int>(manual - mSources.begin());
  if (row == mSelectedSourceRow) return;
  mSelectedSourceRow = row;
  if (mView) mView->sourceSelectionDidChange();
  updateContainerView();
}

bool SelectGpsLogViewController::isManualSelectionSelected() const {
  return selectedSource() != nullptr && selectedSource() == mManualSelectionSource;
}

std::shared_ptr<GpsLog> SelectGpsLogViewController::selectedGpsLog() const {
  if (mSelectedGpsLogRow < 0 || mSelectedGpsLogRow >= static_cast<int>(mGpsLogs.size())) return nullptr;
  return mGpsLogs[static_cast<std::size_t>(mSelectedGpsLogRow)];
}

void SelectGpsLogViewController::selectGpsLogRow(int row) {
  // A row outside the list becomes -1; with three logs, row 3 clears the selection and updateMap
  // shows an empty track.
  mSelectedGpsLogRow = row >= 0 && row < static_cast<int>(mGpsLogs.size()) ? row : -1;
  if (mView) mView->gpsLogSelectionDidChange();
  updateMap();
}

// ---- Content ----

SelectGpsLogViewController::ContentView_t SelectGpsLogViewController::containerSubview() const {
  // The order of the tests matters. Reading comes first, because a source may still hold an older
  // database while it is read. Eligible tracks come before the tests for the fixed sources, so the
  // manual selection shows its logs once it has some and its own view otherwise. What remains is a
  // device or library without a usable log.
  const std::shared_ptr<Source> source = selectedSource();
  if (!source) return kContentNone;
  if (source->isReading()) return kContentLoading;
  if (source->database() != nullptr && hasEligibleTracksInDatabase(*source->database())) return kContentGpsLogsAndMap;
  if (source == mNoDevicesSource) return kContentNoDevices;
  if (source == mManualSelectionSource) return kContentManualSelection;
  return kContentEmptyDevice;
}

std::wstring SelectGpsLogViewController::emptyDeviceText() const {
  const std::shared_ptr<Source> source = selectedSource();
  return win::ResourceString(L"Clipwright", L"no_gps_logs_found_on_param", __FILE__, __LINE__,
                             source ? source->name() : std::wstring());
}

void SelectGpsLogViewController::updateContainerView() {
  const ContentView_t view = containerSubview();
  // Without a selected source the view and the log list are left as they are.
  if (view == kContentNone) return;
  if (mView) mView->showContentView(view);
  updateGpsLogs();
}

// Rebuilds the list from the selected source, so each call drops the user's pick and starts again
// from the best fit. Rows follow the order of eligibleTracksFromDatabase, and bestFitTrackIndex is
// used directly as a row of this list, so the two must keep the same order.
void SelectGpsLogViewController::updateGpsLogs() {
  const std::shared_ptr<Source> source = selectedSource();
  mGpsLogs.clear();
  mSelectedGpsLogRow = -1;
  if (source && source->database() != nullptr) {
    for (const gdb::trk_iterator& track : eligibleTracksFromDatabase(*source->database())) {
      auto log = std::make_shared<GpsLog>();
      log->setName(track->first.Name().Str());
      log->setTrackId(track->first);
      mGpsLogs.push_back(std::move(log));
    }
  }
  if (source && source->bestFitTrackIndex() != kNoBestFitTrack &&
      source->bestFitTrackIndex() < static_cast<int64_t>(mGpsLogs.size())) {
    mSelectedGpsLogRow = static_cast<int>(source->bestFitTrackIndex());
  }
  // Two logs of a device show the list and a single one hides it, while the clip library shows its
  // list even for one log.
  mGpsLogsListShown = mGpsLogs.size() > 1 || (source && source == mClipLibrarySource);
  // Without the list the user cannot pick a row: the one log there is shows on the map and
  // is the log that Add hands back, also when it does not fit the clip's time.
  if (!mGpsLogsListShown && mGpsLogs.size() == 1 && mSelectedGpsLogRow < 0) mSelectedGpsLogRow = 0;
  if (mView) mView->gpsLogsDidChange();
  updateMap();
}

void SelectGpsLogViewController::updateMap() {
  if (!mMap) return;
  const std::shared_ptr<Source> source = selectedSource();
  const std::shared_ptr<GpsLog> log = selectedGpsLog();
  if (source && source->database() != nullptr && log) {
    // A log carries just its track id, so the track is looked up in the source's present database.
    // If it is not found, the map is cleared below like it is without a selection.
    const gdb::trk_iterator track = source->database()->trk_find(log->trackId());
    if (track != source->database()->trk_end()) {
      mMap->updateForTrack(track->second);
      mMap->hideMarker();
      return;
    }
  }
  mMap->updateForTrack(gdb::Track_t());
}

// A row that does not exist has no height.
double SelectGpsLogViewController::heightOfSourceRow(int row) const {
  if (row < 0 || row >= static_cast<int>(mSources.size())) return 0;
  return mSources[static_cast<std::size_t>(row)] == mManualSelectionSource ? kManualSelectionRowHeight
                                                                           : kSourceRowHeight;
}

// ---- Handing back ----

void SelectGpsLogViewController::addGpsClicked() {
  namespace here = cw_selectgpslogpanel;
  const std::shared_ptr<Source> source = selectedSource();
  if (!source || source->database() == nullptr) {
    win::Log(L"WARNING: -[SelectGpsLogViewController addGpsClicked:] called with no source database.");
    updateContainerView();
    return;
  }
  std::wstring result;
  const std::shared_ptr<GpsLog> log = selectedGpsLog();
  // Without a selected log the end iterator stands for "no track", so one test below covers both a
  // missing selection and an id that is not in the database.
  const gdb::trk_iterator track = log ? source->database()->trk_find(log->trackId()) : source->database()->trk_end();
  if (track != source->database()->trk_end()) {
    const std::wstring folder = mSettings.handBackFolder.empty() ? win::AppTempPath() : mSettings.handBackFolder;
    const TrackIdToFilePath_t* files = source->trackIdToFilePath();
    // The default iterator is a placeholder for a source without a file map; the test of files in
    // the condition below keeps it from being compared.
    const auto file = files != nullptr ? files->find(track->first) : TrackIdToFilePath_t::const_iterator();
    // A track that came from a FIT file is handed back as a copy of that file, so nothing is lost
    // by conversion. If the file has gone, for example with an unplugged unit, the track in the
    // database is written as GPX instead.
    if (files != nullptr && file != files->end() && here::DotExtension(file->second) == L".fit" &&
        win::FileExists(file->second)) {
      const std::wstring destination = here::JoinPath(folder, L"track.fit");
      // The destination name is fixed, so a file from an earlier hand-back may still be there; it
      // is removed before the copy.
      win::RemoveFile(destination);
      if (win::CopyFile(file->second, destination)) result = destination;
    } else {
      const std::wstring destination = here::JoinPath(folder, L"track.gpx");
      if (kav::WriteGpxTrack(track->first, track->second, destination)) result = destination;
    }
  }
  // The completion may open the panel again; it gets its own copy.
  ChooseCompletion_t completion = mChooseGpsCompletionHandler;
  // Called also when no file was made; an empty path then tells the caller that there is no log.
  if (completion) completion(result);
  close();
}
