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
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AK_Geometry.h"
#include "CW_MovieViewLinks.h"
#include "NOTIFICATION_Center.h"

class ActionManager;
class ClipInfo;
class ClipLibraryCollectionView;
class ClipLibraryItem;
class GUICollectionView;
class ProjectInfo;
class QMenu;
class QMimeData;
class QTreeWidget;
class QWidget;
class RawMovieInfo;
class TreePathObject;

// What the page asks of the application: its main window, the preferences and import
// pages, the mode segments of the main window, the clip strip and the edit panels. The
// panels are those of the secondary view kinds 1 (trim), 2 (transitions), 3 (music), 4
// (titles) and 5 (overlays). The deletion of clips asks the video gallery for the projects,
// the application for the edited project and the clip strip to remove its clips; those
// operations have defaults that find nothing and log what they could not do.
class ClipLibraryHostIntf_t {
 public:
  using ProjectInfos_t = std::vector<std::shared_ptr<ProjectInfo>>;
  using ClipInfos_t = std::vector<std::shared_ptr<ClipInfo>>;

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

  // Shows the import page titled "import" with these movie files.
  virtual void importMoviesFromFileUrls(const std::vector<std::wstring>& moviePaths);
  // The gallery's projects, loaded without media, the selected project as the live object.
  virtual ProjectInfos_t getAllProjectInfos();
  // The gallery's projects with a clip of the record's file, and those clips (each once, in
  // the gallery's order).
  virtual void getDependentMovieProjectInfos(ProjectInfos_t& projects, ClipInfos_t& clips, const RawMovieInfo& info);
  // The project the application holds as selected (the edited one in edit mode), or none.
  virtual std::shared_ptr<ProjectInfo> selectedProjectInfo();
  virtual bool isInEditMode();
  // The clip strip removes the clip at the index from the edited project, as an undoable step.
  virtual void removeClipAtIndexFromProjectInfo(size_t index);
  // The application's action manager, or none.
  virtual ActionManager* actionManager();

  // ---- What the clip actions ask of the application ----
  // Plays the clip (the application checks that its movie is reachable).
  virtual void playRawMovie(const std::shared_ptr<RawMovieInfo>& info);
  // Tells the user that the clip's movie file is missing.
  virtual void alertForMissingRawMovieFile(const std::shared_ptr<RawMovieInfo>& info);
  // Makes a project with that name holding one clip of the record, saves it and opens it
  // for editing.
  virtual void createAndEditNewProjectWithRawMovie(const std::shared_ptr<RawMovieInfo>& info, const std::wstring& name);
  // Appends a clip of the record to the edited project (only in edit mode).
  virtual void addRawMovieToEditedProject(const std::shared_ptr<RawMovieInfo>& info);
  // The project the clip strip holds, or none; and reloading the clip strip.
  virtual std::shared_ptr<ProjectInfo> clipStripProjectInfo();
  virtual void reloadClipStrip();
  // Opens the clip information window for the record.
  virtual void showInfoForRawMovie(const std::shared_ptr<RawMovieInfo>& info);
  // The window that modal prompts are centred over (the application's main window), or none.
  virtual QWidget* mainWindow();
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

class ClipLibraryViewController : public cw::PanelAreaIntf_t {
 public:
  static constexpr char cMovieListDidChange[] = "MovieListDidChange";
  static constexpr char cLibraryPathChanged[] = "LibraryPathChanged";
  static constexpr char cRawMovieChanged[] = "RawMovieChanged";
  static constexpr char cVideoImportStartedName[] = "VideoImportStarted";
  static constexpr char cVideoImportCompleteName[] = "VideoImportComplete";

  // Secondary view kinds: the index of the main window's mode segment.
  static constexpr int32_t kClipCollection = 0;
  static constexpr int32_t kTrimPanel = cw::cSecondaryViewTrim;
  static constexpr int32_t kTransitionsPanel = cw::cSecondaryViewTransitions;
  static constexpr int32_t kMusicPanel = cw::cSecondaryViewMusic;
  static constexpr int32_t kTitlesPanel = cw::cSecondaryViewTitles;
  static constexpr int32_t kOverlaysPanel = cw::cSecondaryViewOverlay;
  static constexpr int32_t kOtherView = -1;

  using IndexPath_t = std::vector<int>;
  // Year → month → days, as decimal texts without leading zeros.
  using DatesDictionary_t = std::map<std::wstring, std::map<std::wstring, std::set<std::wstring>>>;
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
  int32_t secondaryView() const override;
  void setSecondaryView(int32_t kind) override;
  void setSecondaryView(int32_t kind, bool forceViewUpdate);
  // Whether a drag's source is the clip collection view (or a view inside it).
  bool isClipCollectionView(const QObject* dragSource) const override;
  ClipLibraryCollectionView* clipCollectionView() const { return mClipCollectionView.get(); }

  // ---- The folders ----
  const std::vector<std::shared_ptr<TreePathObject>>& treeContents() const { return mTreeContents; }
  void setTreeContents(std::vector<std::shared_ptr<TreePathObject>> contents);
  // Enters a recording date (seconds since 1970) into the dates dictionary, split into year,
  // month and day in the computer's time zone.
  void updateDatesDictionaryWithCreationDate(double date);
  const DatesDictionary_t& datesDictionary() const { return mDatesDictionary; }
  // Rebuilds the outline from the dates dictionary (years, months, days, newest first) and
  // moves the selection up where folders of its level have gone; a moved selection shows the
  // clips of its new folder at once.
  void updateTreeContents();
  int64_t totalYearsCount() const { return mTotalYearsCount; }
  int64_t totalMonthsCount() const { return mTotalMonthsCount; }
  int64_t totalDaysCount() const { return mTotalDaysCount; }
  // The folder's title with those of its ancestors in front, joined by "/" ("2015/March/5").
  static std::wstring folderPath(const TreePathObject& node);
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
  // The folder at the index path of the tree, or nullptr.
  TreePathObject* nodeAtIndexPath(const IndexPath_t& path) const;
  // The outline (nullptr before loadView).
  QTreeWidget* outlineView() const;
  // A context click at a point of the outline's viewport: selects the row there (showing its
  // clips), then gives the menu with "delete_unused_clips" for the selected row, or none
  // when no row is selected.
  std::unique_ptr<QMenu> outlineMenuForContextClickAt(int x, int y);

  // ---- Removing clips ----
  // Asks, then deletes the item's clip, removing it from the projects that use it.
  void deleteRawMovieForItem(const ClipLibraryItem& item);
  void removeClipsFromProjects(const std::vector<std::shared_ptr<ClipInfo>>& clips,
                               const std::vector<std::shared_ptr<ProjectInfo>>& projects);
  void removeClipsFromCurrentProject(const std::vector<std::shared_ptr<ClipInfo>>& clips);
  void removeRawMovie(const std::shared_ptr<RawMovieInfo>& info, bool moveToTrash);
  // Deletes the clip folders and forgets the records; with `moveToTrash` also trashes the
  // movies inside the library folder that no remaining record refers to.
  void removeRawMovies(const RawMovieInfos_t& infos, bool moveToTrash);
  // Asks, then deletes the clips shown that no project uses.
  void deleteUnusedRawMoviesForSelectedRow();

  // ---- Drag and drop ----
  // A drag out of a collection view: writes the record file URL of the first fitting item
  // under the program's clip type; only for the page's own collection.
  bool collectionViewWriteItemsAtIndexes(const GUICollectionView* collectionView, const std::set<size_t>& indexes,
                                         QMimeData& pasteboard);
  // The movie files among the dropped file URLs, each once, in order.
  static std::vector<std::wstring> acceptedMovieFiles(const std::vector<std::wstring>& filePaths);
  // The file paths of the pasteboard's file URLs, in order.
  static std::vector<std::wstring> fileUrlsFromPasteboard(const QMimeData& pasteboard);
  // Whether a drag over the collection's container offers the copy operation.
  static bool draggingOffersCopy(const QMimeData& pasteboard);
  // A drop on the collection's container: true when movies went to the import page.
  bool performDragOperation(const QMimeData& pasteboard);
  // The container of the clip collection, which takes the file drops (nullptr before loadView).
  QWidget* clipCollectionContainerView() const;

  // ---- The clips shown ----
  const ClipItems_t& clipItems() const { return mClipItems; }
  // Stores the list and tells the grid and the no-clips view.
  void setClipItems(ClipItems_t items);
  // Whether the no-clips view is shown (it is while the library holds no clip at all).
  bool noClipsViewShown() const;

  // ---- Clip actions ----
  // The index of the last frame that holds the point, edges included, or none.
  static std::optional<size_t> LastFrameContainingPoint(const std::vector<ak::Rect_t>& frames, const ak::Point_t& point);
  // The item under the screen point (y up), or none.
  std::shared_ptr<ClipLibraryItem> clipLibraryItemAtPos(const ak::Point_t& screenPoint) const;
  // Plays the clip under the screen point; a clip whose movie is gone turns to its not-found
  // state and the application reports the missing movie instead.
  void clipLibraryClickedAtPos(const ak::Point_t& screenPoint);
  // Asks a name ("new_video_name") and makes a new project with the clip.
  void createProjectForItem(const ClipLibraryItem& item);
  void addRawMovieForItemToEditedProject(const ClipLibraryItem& item);
  // Asks a new name ("new_name"); the answer goes to the two-argument form.
  void renameRawMovieForItem(const std::shared_ptr<ClipLibraryItem>& item);
  // Renames the clip's record as one undo step (no name: nothing happens).
  void renameRawMovieForItem(const std::shared_ptr<ClipLibraryItem>& item, const std::optional<std::wstring>& name);
  // Offers a save dialog for a copy of the clip's GPS log; the copy never replaces a file.
  void exportGpsLogForItem(const ClipLibraryItem& item);
  // The file name proposed for the copy: "<movie base name>_<yyyy-MM-dd>.<extension>", the
  // date in the computer's time zone.
  static std::wstring ProposedGpsLogFileName(const std::wstring& moviePath, std::optional<double> creationDate,
                                             const std::wstring& extension);
  // Copies the log to the destination, which must not exist; a failure shows an alert made
  // from the error, queued on the main thread. False on failure.
  bool copyGpsLogToPath(const std::wstring& logPath, const std::wstring& destination);
  // Reveals the clip's movie in the file manager, or says that it is missing.
  void showInFinderForItem(const ClipLibraryItem& item);
  // The context menu of the item under the screen point: empty without an item.
  std::unique_ptr<QMenu> itemMenuForContextClickAt(const ak::Point_t& screenPoint);
  // Closes the pop-up players, then hands the clip to the application's upload to the site
  // of the sharing-service type (0 YouTube, 1 Youku, 2 Facebook, 3 Vimeo); another type is
  // logged and ignored.
  static void uploadRawMovie(const std::shared_ptr<RawMovieInfo>& info, int64_t sharingServiceType);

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
  // Selects the folder at the path in the outline and shows its clips (and its open icon)
  // without switching away from a panel that shows.
  void SelectFolderAtPath(const IndexPath_t& path);
  void RebuildDatesDictionary();
  void ShowTrashError(const std::wstring& error);
  QWidget* SheetWindow() const;
  // The window name prompts are centred over: the application's main window, else the page's.
  QWidget* PromptWindow() const;

  ClipLibraryHostIntf_t* mHost;
  RawMovieInfos_t mRawMovieInfos;
  RawMovieInfos_t mRecentlyImportedRawMovieInfos;
  std::vector<std::shared_ptr<TreePathObject>> mTreeContents;
  DatesDictionary_t mDatesDictionary;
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
