// The clip library page: every imported clip of the library, under the folders of its
// outline (All and Recently imported), in a grid of thumbnails beside it. The grid's box
// shows either the grid or one of the five edit panels of the edited project. The page
// owns the list of clip records; it loads them from the clip-record folder, follows the
// import (it shows Recently imported and appends each clip as it arrives) and answers the
// other parts of the editor: the counts of clips, the clip before and after another one in
// the order on screen, and the switch between grid and panels.
//
// Main thread only. The page observes "VideoImportStarted", "VideoImportComplete",
// "LibraryPathChanged" and "RawMovieChanged" on the default notification centre for its
// whole life, and posts "MovieListDidChange" whenever the list of clips changes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NOTIFICATION_Center.h"

class ClipLibraryCollectionView;
class ClipLibraryItem;
class QWidget;
class RawMovieInfo;
class TreePathObject;

// What the page asks of the application: its main window, the preferences and import
// pages, the mode segments of the main window, the clip strip and the edit panels. The
// panels are those of the secondary view kinds 1 (trim), 2 (transitions), 3 (music), 4
// (titles) and 5 (overlays).
class ClipLibraryHostIntf_t {
 public:
  virtual ~ClipLibraryHostIntf_t();
  virtual bool isMainWindowVisible() const = 0;
  virtual void showPreferences() = 0;
  // Shows the import page for the connected camera.
  virtual void importMovies() = 0;
  virtual void setRemoveFromVideoEnabled(bool enabled) = 0;
  // Selects the segment of the main window's mode segments.
  virtual void selectModeSegment(int32_t segment) = 0;
  // The view of the panel of a kind 1 to 5 (nullptr when there is none).
  virtual QWidget* panelView(int32_t kind) = 0;
  virtual void closePanel(int32_t kind) = 0;
  virtual void updatePanelForDisplay(int32_t kind) = 0;
  // Tells the clip strip to update.
  virtual void updateClipStrip() = 0;
};

// The payload of "RawMovieChanged": the record file of the changed clip under the key
// "RawMovieInfoPath", when there is one.
class RawMovieChangedInfo_t : public notification::InfoIntf_t {
 public:
  explicit RawMovieChangedInfo_t(std::optional<std::wstring> rawMovieInfoPath, void* sender = nullptr)
      : mRawMovieInfoPath(std::move(rawMovieInfoPath)), mSender(sender) {}
  void* Sender() const override { return mSender; }
  const std::optional<std::wstring>& rawMovieInfoPath() const { return mRawMovieInfoPath; }

 private:
  std::optional<std::wstring> mRawMovieInfoPath;
  void* mSender;
};

class ClipLibraryViewController {
 public:
  static constexpr char cMovieListDidChange[] = "MovieListDidChange";
  static constexpr char cLibraryPathChanged[] = "LibraryPathChanged";
  static constexpr char cRawMovieChanged[] = "RawMovieChanged";
  static constexpr char cVideoImportStartedName[] = "VideoImportStarted";
  static constexpr char cVideoImportCompleteName[] = "VideoImportComplete";

  // Secondary view kinds: the index of the main window's mode segment.
  static constexpr int32_t kClipCollection = 0;
  static constexpr int32_t kTrimPanel = 1;
  static constexpr int32_t kTransitionsPanel = 2;
  static constexpr int32_t kMusicPanel = 3;
  static constexpr int32_t kTitlesPanel = 4;
  static constexpr int32_t kOverlaysPanel = 5;
  static constexpr int32_t kOtherView = -1;

  using IndexPath_t = std::vector<int>;
  using RawMovieInfos_t = std::vector<std::shared_ptr<RawMovieInfo>>;
  using ClipItems_t = std::vector<std::shared_ptr<ClipLibraryItem>>;

  // Makes the two fixed folders and registers for the notifications; no view yet. The
  // host may be null (then what it would do is logged).
  explicit ClipLibraryViewController(ClipLibraryHostIntf_t* host);
  ~ClipLibraryViewController();
  ClipLibraryViewController(const ClipLibraryViewController&) = delete;
  ClipLibraryViewController& operator=(const ClipLibraryViewController&) = delete;

  // Builds the view, fills its texts, shows the grid and loads the records. Once.
  void loadView();
  // The page's view (nullptr before loadView).
  QWidget* view() const;

  // ---- The records ----
  // Reloads every record of the clip-record folder; asks about the library folder when
  // every movie in it is missing.
  void loadMovieInfosFromDisk();
  void setRawMovieInfos(const RawMovieInfos_t& infos);
  // One record of a running import: appended to the list, to Recently imported and to the
  // clips shown, whatever folder is selected.
  void addItemForRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info);
  // Forgets the record of that record file (compared as path text).
  void removeItemForRawMovieInfoPath(const std::wstring& infoPath);
  // Puts a reloaded record in the place of the one with the same record file.
  void refreshItemForRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info);
  const RawMovieInfos_t& allRawMovieInfos() const { return mRawMovieInfos; }
  const RawMovieInfos_t& recentlyImportedRawMovieInfos() const { return mRecentlyImportedRawMovieInfos; }

  int64_t totalClipsCount() const { return mTotalClipsCount; }
  void setTotalClipsCount(int64_t count) { mTotalClipsCount = count; }
  int64_t manualImportedClipsCount() const { return mManualImportedClipsCount; }
  void setManualImportedClipsCount(int64_t count) { mManualImportedClipsCount = count; }
  int64_t deviceImportedClipsCount() const { return mDeviceImportedClipsCount; }
  void setDeviceImportedClipsCount(int64_t count) { mDeviceImportedClipsCount = count; }

  // ---- Stepping through the clips shown, in the order on screen ----
  bool isFirstClip(const RawMovieInfo& info) const;
  bool isLastClip(const RawMovieInfo& info) const;
  // The record file of the clip before or after it, or nothing.
  std::optional<std::wstring> rawMoviePathBefore(const RawMovieInfo& info) const;
  std::optional<std::wstring> rawMoviePathAfter(const RawMovieInfo& info) const;

  // ---- The secondary view ----
  int32_t secondaryView() const;
  void setSecondaryView(int32_t kind);
  void setSecondaryView(int32_t kind, bool forceViewUpdate);
  ClipLibraryCollectionView* clipCollectionView() const { return mClipCollectionView.get(); }

  // ---- The folders ----
  const std::vector<std::shared_ptr<TreePathObject>>& treeContents() const { return mTreeContents; }
  void setTreeContents(std::vector<std::shared_ptr<TreePathObject>> contents);
  // Rebuilds the outline and restores its selection.
  void updateTreeContents();
  // Fills the clips shown with the clips of the folder (nothing for none or an untitled one).
  void loadClipsForTreeNode(TreePathObject* node);
  std::wstring allFolderName() const;
  std::wstring recentlyImportedFolderName() const;
  TreePathObject* allMoviesNode() const { return mAllMoviesNode.get(); }
  TreePathObject* recentlyImportedMoviesNode() const { return mRecentlyImportedMoviesNode.get(); }
  TreePathObject* selectedNode() const { return mSelectedNode.get(); }
  // A selection made by the user in the outline.
  void outlineViewSelectionIsChanging();
  const IndexPath_t& selectedIndexPath() const { return mSelectedIndexPath; }
  void setSelectedIndexPath(const IndexPath_t& path) { mSelectedIndexPath = path; }
  // The outline's selection (empty: none); setting it selects without loading clips.
  IndexPath_t treeSelectionIndexPath() const;
  void setTreeSelectionIndexPath(const IndexPath_t& path);

  // ---- The clips shown ----
  const ClipItems_t& clipItems() const { return mClipItems; }
  // Stores the list and tells the grid and the no-clips view.
  void setClipItems(ClipItems_t items);
  // Whether the no-clips view is shown (it is while the library holds no clip at all).
  bool noClipsViewShown() const;

  // ---- Actions and handlers ----
  void importMovies();
  void videoImportStarted();
  void videoImportComplete();
  void libraryPathChanged();
  void rawMovieChanged(const notification::Center_t::InfoPtr_t& info);
  // Opens the preferences once the main window is visible (asking again every 0.5 s).
  void showPreferencesWhenMainWindowIsVisible();
  void scrollToLibraryStart();

 private:
  struct Impl_t;
  void PostMovieListDidChange();
  void CountRecord(const RawMovieInfo& info, int64_t step);
  void ClipItemsDidChange();
  void ReloadOutline();
  void RefreshIcons();

  ClipLibraryHostIntf_t* mHost;
  RawMovieInfos_t mRawMovieInfos;
  RawMovieInfos_t mRecentlyImportedRawMovieInfos;
  std::vector<std::shared_ptr<TreePathObject>> mTreeContents;
  ClipItems_t mClipItems;
  int64_t mTotalYearsCount = 0;
  int64_t mTotalMonthsCount = 0;
  int64_t mTotalDaysCount = 0;
  std::unique_ptr<ClipLibraryCollectionView> mClipCollectionView;
  std::unique_ptr<Impl_t> mImpl;
  std::shared_ptr<TreePathObject> mAllMoviesNode;
  std::shared_ptr<TreePathObject> mRecentlyImportedMoviesNode;
  IndexPath_t mSelectedIndexPath;
  std::shared_ptr<TreePathObject> mSelectedNode;
  int64_t mTotalClipsCount = 0;
  int64_t mManualImportedClipsCount = 0;
  int64_t mDeviceImportedClipsCount = 0;
  // Cleared when the page goes, so that a queued call finds no page.
  std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};
