// The clip strip of the edit page: the edited project's clips in play order, one thumbnail
// cell each, in an icon-mode list view (EditClipsIKImageBrowserView). It is the one place
// where the clip list changes shape: a clip is inserted (dropped from the clip library),
// removed or moved by drag here, each as one undoable step, after which the edit player
// rebuilds its movie, the timeline overlay is rebuilt and "ProjectDurationChanged" is
// posted. The selected clip moves the edit player's playhead to its start and is the clip
// the trim panel edits while that panel is shown.
//
// Main thread only. One instance for the program (sharedController); what it asks of the
// application (the shell, the edit player, the clip library page and the timeline overlay)
// goes through the installed host; the trim panel is cw::EditPanels().trim.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "AK_Geometry.h"
#include "AV_Time.h"
#include "CW_MainWindowController.h"
#include "CW_MovieViewLinks.h"
#include "CW_PlaybackInterfaces.h"
#include "CW_TimelineInterfaces.h"

class ActionManager;
class ClipInfo;
class ClipPreviewImage;
class EditClipsIKImageBrowserView;
class ProjectInfo;
class QAbstractScrollArea;
class GUITextPopoverController;
class QLabel;
class QMenu;
class QMimeData;
class QWidget;
class RawMovieInfo;

// What the strip asks of the application shell, the edit player and the clip library page.
class EditClipsHostIntf_t {
 public:
  virtual ~EditClipsHostIntf_t();
  virtual bool isInEditMode() = 0;
  // The edit player (null while there is none).
  virtual cw::EditPlaybackIntf_t* editPlayback() = 0;
  // The edit player rebuilds its movie from the edited project.
  virtual void refreshMovie() = 0;
  virtual ActionManager* actionManager() = 0;
  // The clip library page's secondary view (0 clips, 1 trim panel, ...).
  virtual int32_t secondaryView() = 0;
  virtual void setSecondaryView(int32_t kind) = 0;
  // The shell's alert for a clip whose movie file is missing.
  virtual void alertForMissingRawMovieFile(const std::shared_ptr<RawMovieInfo>& info) = 0;
  // Opens the project for editing (in place of the one shown).
  virtual void editProject(const std::shared_ptr<ProjectInfo>& project) = 0;
  // The timeline overlay over the strip places itself and rebuilds its marks.
  virtual void updateTimelineOverlayForProjectInfo(const std::shared_ptr<ProjectInfo>& project) = 0;
};

// The strip is also the clip strip the main window drives (MainClipStripIntf_t) and the one
// the timeline overlay lies over (TimelineClipStripIntf_t).
class EditClipsViewController : public cw::ClipStripPanelIntf_t,
                                public cw::ClipInsertionIntf_t,
                                public cw::MainClipStripIntf_t,
                                public cw::TimelineClipStripIntf_t {
 public:
  static constexpr char cProjectDurationChanged[] = "ProjectDurationChanged";
  static constexpr int32_t kTrimPanel = cw::cSecondaryViewTrim;
  // The distance from one cell to the next; the strip's cells are all this wide.
  static constexpr int kCellPitch = 96;
  // A cell's own width; the rest of the pitch is the gap between cells.
  static constexpr int kCellWidth = 90;
  static constexpr int kCellHeight = 96;

  static EditClipsViewController& sharedController();
  // A separate strip for tests; the program uses sharedController().
  EditClipsViewController();
  ~EditClipsViewController() override;
  EditClipsViewController(const EditClipsViewController&) = delete;
  EditClipsViewController& operator=(const EditClipsViewController&) = delete;

  void setHost(EditClipsHostIntf_t* host) { mHost = host; }
  EditClipsHostIntf_t* host() const { return mHost; }

  // The panel's view, built on first use.
  QWidget* view() override;

  // ---- Operations of the panel ----
  void showClipsForProjectInfo(const std::shared_ptr<ProjectInfo>& project) override;
  void reloadData() override;
  void update();
  std::shared_ptr<ClipInfo> selectedClip() override;
  void selectClipAtIndex(size_t index) override;
  void selectClipWithoutPlaybackChange(const std::shared_ptr<ClipInfo>& clip) override;
  void beginEditingSelectedClip() override;
  void clickedCurrentlySelectedClip();
  void handleSelectionChange();
  bool insertRawMovie(const std::shared_ptr<RawMovieInfo>& info, size_t index) override;
  void removeSelectedClipFromProjectInfo() override;
  void removeClipAtIndexFromProjectInfo(size_t index);
  void goToStartTimeForSelClip();
  // The clip's cell frame in strip (content) coordinates; zero when not in the project.
  ak::Rect_t rectOfClip(const std::shared_ptr<ClipInfo>& clip) override;
  ak::Rect_t rectOfClip(const ClipInfo* clip);
  // The frame of the cell at the index, in strip coordinates.
  static ak::Rect_t cellFrameAtIndex(size_t index);
  void setMinWidth(double width) override;
  double minWidth() const { return mMinWidth; }
  void setImageBrowserHidden(bool hidden) override;
  std::shared_ptr<ProjectInfo> projectInfo() override { return mProjectInfo; }
  EditClipsIKImageBrowserView* timelineView();
  // The strip scrolls itself: its scroll area is the browser view.
  QAbstractScrollArea* scrollView() override;
  // The strip's content: its cells' row (at least the visible width) at the cells' height,
  // with y up from the cells' bottom edge as the cell frames.
  ak::Size_t timelineContentSize() override;
  void scrollRectToVisible(const ak::Rect_t& rect) override;
  // The browser's context menu at that point of the content; the caller owns it.
  QMenu* menuForEvent(const ak::Point_t& contentPoint) override;
  // The note that edits are saved as they are made, next to the anchor's top edge.
  void showSaveNote(QWidget* anchor) override;
  bool saveNoteShown() const;
  bool dragHintShown();

  // ---- The browser's data source and delegate ----
  size_t numberOfItemsInImageBrowser();
  // The clip's item, the empty filler past the last clip; null past the count.
  std::shared_ptr<ClipPreviewImage> imageBrowserItemAtIndex(size_t index);
  size_t imageBrowserWriteItemsAtIndexes(const std::set<size_t>& indexes, QMimeData& pasteboard);
  void imageBrowserRemoveItemsAtIndexes(const std::set<size_t>& indexes);
  bool imageBrowserMoveItemsAtIndexes(const std::set<size_t>& indexes, size_t destinationIndex);
  void imageBrowserSelectionDidChange();
  // The selected indexes of the browser, ascending.
  std::set<size_t> selectionIndexes();
  void setSelectionIndexes(const std::set<size_t>& indexes);

  // ---- Dropping clips ----
  static bool pasteboardOffersClip(const QMimeData& pasteboard);
  // Copy when the pasteboard offers the clip type.
  static bool draggingEntered(const QMimeData& pasteboard) { return pasteboardOffersClip(pasteboard); }
  // Inserts the clip whose record the pasteboard names at the drop index (clamped to the
  // clip count; none appends).
  bool performDragOperation(const QMimeData& pasteboard, std::optional<size_t> dropIndex);

  // After a move: selects the moved clips and follows them with the trim panel or playhead.
  void projectReorderSelectionHelper(const std::set<size_t>& indexes);

 private:
  struct Views_t;
  void loadView();
  void selectionChanged(bool moveToStart);
  // Records the edit (the project file and the titles file as last saved) and saves the
  // project; then runs `moveTitles`, the movie-time edit that moves the titles and saves
  // them, so that the step's snapshot holds the titles as they were before the edit.
  void didUpdateProjectWithUndoStr(const wchar_t* undoKey, const wchar_t* redoKey,
                                   const std::function<void()>& moveTitles = {});
  void removeClipAtIndex(size_t index, bool titlesFollow);
  void rawMovieChanged(const std::wstring& infoPath);
  void rebuildClipIndex();
  // The clip's index in the project's list, none for a clip that is not in it.
  std::optional<size_t> indexOfClip(const ClipInfo* clip);
  void activateTrimForSelectedClip();

  EditClipsHostIntf_t* mHost = nullptr;
  std::unique_ptr<Views_t> mViews;
  bool mShouldUpdatePlayback = true;
  bool mIgnoreSelectionChanges = false;
  std::shared_ptr<ClipPreviewImage> mEmptyFillerImage;
  std::shared_ptr<ProjectInfo> mProjectInfo;
  double mMinWidth = 0;
  // Clip -> its index in the project's list, rebuilt on every reload and whenever a lookup
  // finds it out of date (the trim panel's split adds a clip before the strip reloads),
  // so that a cell frame is found without a scan of the list.
  std::unordered_map<const ClipInfo*, size_t> mClipIndex;
  std::unique_ptr<GUITextPopoverController> mSaveNotePopover;
  std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};
