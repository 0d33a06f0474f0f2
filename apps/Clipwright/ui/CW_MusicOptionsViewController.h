// The music panel of the edit page: the project's music tracks in play order in a table, a
// position scrubber with back and forward steps and play/pause for the selected track, its
// volume, removal, reordering by dragging rows (under the "Pasteboard Kavo MusicInfo" type,
// a property list of row numbers), and adding music: a file chooser sheet, then the files
// copied or converted into the project folder on a background thread behind a progress sheet
// that can cancel, registered as one undo step.
//
// The panel follows the edit player (updateForPlaybackTime on every tick) and keeps the
// timeline overlay's music bars in step; the pages around it are reached through
// cw::MusicPanelHostIntf_t. Main thread only, except the import's work.
//
// Operations the timeline overlay calls: selectMusicTrackIndex (a click on a music bar),
// moveMusicAtIndex (a bar dragged), removeSelectedMusicFromProjectInfo (Delete on a bar),
// showMusicForProjectInfo (the overlay window opening the panel).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AV_Time.h"
#include "CW_MovieViewLinks.h"
#include "CW_MusicPanelHost.h"
#include "CW_PlaybackInterfaces.h"

class GUIScrubber;
class MusicInfo;
class ProjectInfo;
class QAbstractButton;
class QFileDialog;
class QLabel;
class QMimeData;
class QProgressBar;
class QSplitter;
class QTableWidget;
class QWidget;
class QDialog;

namespace cw {
class MusicImport_t;
}

class MusicOptionsViewController : public cw::MusicPanelIntf_t {
 public:
  // The clip library page's number of this panel.
  static constexpr int32_t kSecondaryView = cw::cSecondaryViewMusic;

  explicit MusicOptionsViewController(cw::MusicPanelHostIntf_t& host);
  ~MusicOptionsViewController() override;
  MusicOptionsViewController(const MusicOptionsViewController&) = delete;
  MusicOptionsViewController& operator=(const MusicOptionsViewController&) = delete;
  // The one panel of the program, while it exists.
  static MusicOptionsViewController* sharedController();

  QWidget* view() const;

  // ---- Entry points ----
  void showMusicForProjectInfo(const std::shared_ptr<ProjectInfo>& project) override;
  void updateForPlaybackTime(av::Time_t time) override;
  void updateForCurrentPlaybackTime();
  void selectMusicTrackIndex(std::size_t index) override;
  void goToStartOfMusicTrackIndex(std::size_t index);
  void moveMusicAtIndex(std::size_t from, std::size_t to) override;
  void removeSelectedMusicFromProjectInfo() override;
  void removeMusicAtRowFromProjectInfo(int64_t row);
  bool musicInfoAtIndexOverlapsVideo(std::size_t index);
  // Another panel is shown: the timeline's music selection is cleared.
  void close();
  void redrawForSelection();
  void showAddMusicView();
  void showAddMoreMusicView();
  void enableOptionsControls();
  void disableOptionsControls();

  // ---- Actions of the controls ----
  void addMusicButtonClicked();
  void decrementClicked();
  void incrementClicked();
  void playPauseClicked();
  void musicSliderMoved();
  void volumeSliderMoved();
  void deleteMenuItemClicked(int64_t clickedRow);
  void cancelMusicImportClicked();

  // ---- Dragging rows ----
  // The dragged rows as the private type's data; the caller owns it.
  QMimeData* writeRowsToMimeData(const std::vector<std::size_t>& rows) const;
  // A drop above row `row`: true when the data is of the private type (rows moved).
  bool acceptDrop(const QMimeData* data, std::size_t row);

  // ---- Adding music ----
  // Opens the file chooser as a sheet.
  void addMusic();
  // Finds the supported files among the paths and imports them (asking first above 10).
  void findMusicAtUrls(const std::vector<std::wstring>& paths);
  // Imports the files on a background thread behind the progress sheet.
  void addMusicAtUrls(const std::vector<std::wstring>& paths);
  // Registers the tracks a run added as one undo step (main thread).
  void musicAdded(const std::vector<std::wstring>& trackUrls);
  bool isImporting() const { return mImporting.load(); }
  bool musicImportCancelled() const;

  // ---- State, for the pages around and for tests ----
  const std::shared_ptr<ProjectInfo>& projectInfo() const { return mProjectInfo; }
  const std::shared_ptr<MusicInfo>& musicInfo() const { return mMusicInfo; }
  av::Time_t musicInfoProjectStartTime() const { return mMusicInfoProjectStartTime; }
  QTableWidget* musicTracksTable() const;
  GUIScrubber* playScrubber() const;
  GUIScrubber* volumeScrubber() const;
  QLabel* currentTimeText() const;
  QLabel* volumeText() const;
  QAbstractButton* playPauseButton() const;
  QAbstractButton* incrementButton() const;
  QAbstractButton* decrementButton() const;
  QWidget* disabledOverlayBox() const;
  QWidget* addMusicView() const;
  QWidget* addMoreMusicView() const;
  QWidget* currentView() const;
  QDialog* musicImportProgressSheet() const;
  QLabel* musicImportStatus() const;
  QFileDialog* fileChooser() const;

 private:
  struct Views_t;
  void awakeFromNib();
  void reloadTable();
  void selectionChanged();
  void selectRow(std::size_t row);
  void commitMusicInfos(std::vector<std::shared_ptr<MusicInfo>> infos, std::size_t selectedRow);
  std::vector<av::Time_t> durations() const;
  av::Time_t frameDuration();
  void setFormattedVolumeText(double volume);
  void showImportProgressView(const std::wstring& text);
  void terminateImportProgressView();
  void showAlertWithMessageText(const std::wstring& text);

  cw::MusicPanelHostIntf_t& mHost;
  std::unique_ptr<Views_t> mViews;
  std::shared_ptr<ProjectInfo> mProjectInfo;
  std::shared_ptr<MusicInfo> mMusicInfo;
  av::Time_t mMusicInfoProjectStartTime = av::gcTimeZero;
  bool mAwakeFromNibWasCalled = false;
  bool mSelectionShouldUpdatePlayback = true;
  bool mShouldUpdateForPlayback = true;
  // The import under way (its cancel flag and conversion), and its thread.
  std::shared_ptr<cw::MusicImport_t> mImport;
  std::thread mImportThread;
  std::atomic<bool> mImporting{false};
  // Tells callbacks queued on the main thread whether the panel still exists.
  std::shared_ptr<bool> mAlive;
};
