/*
 * Keeps the row of clip cells in step with the edited project and turns clicks, drags and menu
 * actions into changes of its clip list. Insert, remove and move share one path: the project's
 * list is changed, reloadData brings cells, clip index and selection up to date,
 * didUpdateProjectWithUndoStr records the step and shifts the titles, and a duration notice is
 * posted on insert and remove. Selection changes run through selectionChanged, which two flags can
 * silence wholly or for playback alone. Work that has to wait for the browser to finish its event
 * is posted to the main run loop with a weak hold on mAlive. The widgets are built on the first
 * call that needs them, so most paths start with view() or timelineView().
 */
#include "CW_EditClipsViewController.h"

#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <mutex>

#include "AK_Popover.h"
#include "AK_Qt.h"
#include "CW_EditClipsBrowserView.h"
#include "CW_PlaybackInterfaces.h"
#include "FND_RunLoop.h"
#include "GUI_TextPopoverController.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_AppRecords.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ClipPreviewImage.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "WIN_Pasteboard.h"
#include "WIN_ResourceString.h"
#include "CW_ClipLibraryViewController.h"

namespace cw_edit_clips_view_controller {

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key); }

// Looked up anew at each use and possibly null, so callers test the result before calling it.
cw::TrimPanelIntf_t* TrimPanel() { return cw::EditPanels().trim; }

// A missing project counts as having no clips, so a test such as index < ClipCount(mProjectInfo)
// also guards the access to mProjectInfo that follows it.
size_t ClipCount(const std::shared_ptr<ProjectInfo>& project) { return project ? project->clips().size() : 0; }

}  // namespace cw_edit_clips_view_controller

namespace ecvc = cw_edit_clips_view_controller;

EditClipsHostIntf_t::~EditClipsHostIntf_t() = default;

// The window that holds the box may delete it first, which is why mainBox is a QPointer that turns
// null by itself. The two plain pointers are children of the box and are valid only as long as it
// is.
struct EditClipsViewController::Views_t {
  QPointer<QWidget> mainBox;
  EditClipsIKImageBrowserView* imageBrowser = nullptr;
  QLabel* dragHintTextField = nullptr;
};

// The instance is made on the first call and never deleted, so its destructor does not run at
// program exit.
EditClipsViewController& EditClipsViewController::sharedController() {
  static std::mutex classLock;
  std::lock_guard<std::mutex> guard(classLock);
  static EditClipsViewController* panel = new EditClipsViewController();
  return *panel;
}

// One filler image is made here and shared by all cells past the last clip. The observer is
// registered under this panel's address, the same key the destructor uses to remove it.
EditClipsViewController::EditClipsViewController() : mEmptyFillerImage(ClipPreviewImage::initEmptyFillerImage()) {
  notification::DefaultCenter().AddObserver(
      ClipLibraryViewController::cRawMovieChanged, this, [this](const notification::Center_t::InfoPtr_t& info) {
        // A notification with another kind of info, or one that names no record path, is ignored.
        const auto* changed = dynamic_cast<const RawMovieChangedInfo_t*>(info.get());
        if (changed && changed->rawMovieInfoPath()) rawMovieChanged(*changed->rawMovieInfoPath());
      });
}

// The observer captures this, so it must be removed before the panel's memory goes. Blocks still
// waiting on the run loop are covered by mAlive: once that member is destroyed, their weak
// pointers no longer lock and they do nothing.
EditClipsViewController::~EditClipsViewController() {
  *mAlive = false;
  notification::DefaultCenter().RemoveObserver(this);
  mSaveNotePopover.reset();
  // The view asks this panel for its items: it goes with the panel, wherever it was placed
  // (unless its window has already taken it down).
  if (mViews && mViews->mainBox) delete mViews->mainBox.data();
}

QWidget* EditClipsViewController::view() {
  if (!mViews) loadView();
  return mViews->mainBox;
}

// The browser fills the box through the layout, while the hint is left out of the layout so that
// it can overlap the strip. Being created after the browser, the hint is stacked above it.
void EditClipsViewController::loadView() {
  mViews = std::make_unique<Views_t>();
  auto* box = new QWidget();
  box->setObjectName("EditClipsView");
  box->setAutoFillBackground(true);
  QPalette palette = box->palette();
  palette.setColor(QPalette::Window, QColor(38, 38, 38));
  box->setPalette(palette);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* browser = new EditClipsIKImageBrowserView(*this, box);
  layout->addWidget(browser);
  // The hint lies over the strip, in the main box's colour, while there is at most one clip.
  auto* hint = new QLabel(ak::ToQString(ecvc::Text(L"drag_clips_here")), box);
  hint->setObjectName("DragHint");
  hint->setAutoFillBackground(true);
  hint->setPalette(palette);
  hint->setStyleSheet("color: rgb(200, 200, 200);");
  // Clicks and drags over the hint must reach the strip below, or a clip could not be dropped on
  // the very words that invite it.
  hint->setAttribute(Qt::WA_TransparentForMouseEvents);
  // No layout sizes the hint, so it takes its text's size here, before its height is used to
  // centre it.
  hint->adjustSize();
  // The hint starts 112 pixels in, to the right of the first cell, so a single clip stays
  // uncovered. A hint 16 high is placed at y = (96 - 16) / 2 = 40.
  hint->move(kCellPitch + 16, (kCellHeight - hint->height()) / 2);
  // Hidden until reloadData has counted the clips and decides whether it shows.
  hint->hide();
  mViews->mainBox = box;
  mViews->imageBrowser = browser;
  mViews->dragHintTextField = hint;
}

// Calling view() first builds the widgets if needed, so callers may use the result without a test
// for missing views.
EditClipsIKImageBrowserView* EditClipsViewController::timelineView() {
  view();
  return mViews->imageBrowser;
}

QAbstractScrollArea* EditClipsViewController::scrollView() { return timelineView(); }

ak::Size_t EditClipsViewController::timelineContentSize() {
  EditClipsIKImageBrowserView* browser = timelineView();
  // The cells lie in one row at the top of the browser: the content is that row, as wide
  // as the cells reach (and at least the visible width), as high as a cell.
  const double cells = static_cast<double>(numberOfItemsInImageBrowser()) * kCellPitch;
  // The bar's maximum is the furthest scroll offset, so adding the viewport's width gives the full
  // scrollable width. With 5 items (480) in a viewport 800 wide that does not scroll, the content
  // is 800 wide.
  const double scrollable = static_cast<double>(browser->horizontalScrollBar()->maximum() + browser->viewport()->width());
  return ak::Size_t{std::max(cells, scrollable), static_cast<double>(kCellHeight)};
}

// Scrolls no further than needed and leaves the bar alone when the rectangle is already in view.
void EditClipsViewController::scrollRectToVisible(const ak::Rect_t& rect) {
  EditClipsIKImageBrowserView* browser = timelineView();
  QScrollBar* bar = browser->horizontalScrollBar();
  const double visible = browser->viewport()->width();
  const double left = bar->value();
  if (rect.origin.x < left) {
    bar->setValue(static_cast<int>(std::floor(rect.origin.x)));
  } else if (rect.MaxX() > left + visible) {
    // Normally the right edge is brought to the viewport's right edge: cell 10 spans 963 to 1053,
    // so a viewport of 800 at offset 0 scrolls to 253. A rectangle wider than the viewport is
    // aligned at its left edge instead, which the minimum picks.
    bar->setValue(static_cast<int>(std::ceil(std::min(rect.MaxX() - visible, rect.origin.x))));
  }
}

// Turns the content point into a viewport point and then a global one, as the browser's own menu
// call is given. With the strip scrolled by 96, content point (200, 30) becomes x = 200 - 96 = 104
// and y = 96 - 30 = 66.
QMenu* EditClipsViewController::menuForEvent(const ak::Point_t& contentPoint) {
  EditClipsIKImageBrowserView* browser = timelineView();
  // Content points are y up from the cells' bottom edge; the browser's are y down from its
  // scrolled viewport's top.
  const QPoint local(static_cast<int>(std::lround(contentPoint.x)) - browser->horizontalScrollBar()->value(),
                     static_cast<int>(std::lround(kCellHeight - contentPoint.y)));
  return browser->menuForEvent(browser->viewport()->mapToGlobal(local)).release();
}

// The popover is made once and reused for later calls. The bounds are in the anchor's own
// coordinates, so they start at 0, 0.
void EditClipsViewController::showSaveNote(QWidget* anchor) {
  if (!anchor) return;
  if (!mSaveNotePopover) mSaveNotePopover = std::make_unique<GUITextPopoverController>();
  const ak::Rect_t bounds = ak::MakeRect(0, 0, anchor->width(), anchor->height());
  mSaveNotePopover->showTextPopover(ecvc::Text(L"edits_are_saved_automatically"), bounds, anchor,
                                    ak::RectEdge_t::MaxY, false);
}

bool EditClipsViewController::saveNoteShown() const {
  // The cast is there only to reach popover() from a const method; the popover is asked for its
  // state and not changed.
  return mSaveNotePopover && const_cast<GUITextPopoverController&>(*mSaveNotePopover).popover().isShown();
}

// Tests isHidden rather than isVisible, since a widget whose window is not on screen is never
// visible in Qt, even when it has not been hidden itself.
bool EditClipsViewController::dragHintShown() {
  view();
  return !mViews->dragHintTextField->isHidden();
}

// ---- Showing and selecting ----

void EditClipsViewController::showClipsForProjectInfo(const std::shared_ptr<ProjectInfo>& project) {
  // The project may be null, which empties the strip. The selection is kept by index and not by
  // clip: with cell 2 selected, a new project of 5 clips opens with its own clip 2 selected.
  mProjectInfo = project;
  if (ecvc::ClipCount(mProjectInfo) > 1) {
    view();
    mViews->dragHintTextField->hide();
  }
  reloadData();
}

void EditClipsViewController::rebuildClipIndex() {
  mClipIndex.clear();
  if (!mProjectInfo) return;
  const auto& clips = mProjectInfo->clips();
  // The raw pointers serve as keys only and are never followed, so an entry for a clip that is
  // gone does no harm until the next rebuild. For a clip listed twice, emplace keeps the first
  // index.
  for (size_t i = 0; i < clips.size(); ++i) mClipIndex.emplace(clips[i].get(), i);
}

// The map is only a hint: an index counts when the list really holds that clip there. Otherwise
// the map is rebuilt at most once and the lookup repeated, so the loop ends even for a clip that
// is not in the project.
std::optional<size_t> EditClipsViewController::indexOfClip(const ClipInfo* clip) {
  if (!clip || !mProjectInfo) return std::nullopt;
  const auto& clips = mProjectInfo->clips();
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto found = mClipIndex.find(clip);
    if (found != mClipIndex.end() && found->second < clips.size() && clips[found->second].get() == clip) {
      return found->second;
    }
    // Known at another place, or unknown while the list has another length: the list has
    // changed since the last reload.
    const bool stale = found != mClipIndex.end() || mClipIndex.size() != clips.size();
    if (attempt > 0 || !stale) break;
    rebuildClipIndex();
  }
  return std::nullopt;
}

// Must run after each change of the clip list, before cell frames or the selection are relied on.
// It puts the old selection back by index and reports no selection change, so a caller that wants
// the playhead or trim panel to follow has to ask for that itself.
void EditClipsViewController::reloadData() {
  view();
  rebuildClipIndex();
  mViews->dragHintTextField->setVisible(ecvc::ClipCount(mProjectInfo) <= 1);
  // Read before the browser reloads, so that it can be put back whatever the reload does to it.
  const std::set<size_t> selected = selectionIndexes();
  // Clearing and restoring the selection are not user actions; without the flag each could move
  // the playhead or reactivate the trim panel.
  mIgnoreSelectionChanges = true;
  mViews->imageBrowser->reloadData();
  // Only the lowest index is tested. If the last of 3 clips was selected and removed, index 2 is
  // not below 2 and the selection is cleared.
  if (!selected.empty() && *selected.begin() < ecvc::ClipCount(mProjectInfo)) {
    setSelectionIndexes(selected);
  } else {
    setSelectionIndexes({});
  }
  mIgnoreSelectionChanges = false;
}

void EditClipsViewController::update() { timelineView()->viewport()->update(); }

// Does not build the view: before first use nothing can be selected and the set is empty. The set
// also puts the indexes in ascending order, so begin() is the lowest, which the other methods
// treat as the selected clip.
std::set<size_t> EditClipsViewController::selectionIndexes() {
  std::set<size_t> indexes;
  if (!mViews || !mViews->imageBrowser->selectionModel()) return indexes;
  for (const QModelIndex& index : mViews->imageBrowser->selectionModel()->selectedIndexes()) {
    indexes.insert(static_cast<size_t>(index.row()));
  }
  return indexes;
}

// Replaces the whole selection; an empty set clears it, and indexes without a row in the browser's
// model are skipped.
void EditClipsViewController::setSelectionIndexes(const std::set<size_t>& indexes) {
  EditClipsIKImageBrowserView* browser = timelineView();
  QItemSelectionModel* selection = browser->selectionModel();
  QItemSelection wanted;
  for (size_t i : indexes) {
    const QModelIndex index = browser->model()->index(static_cast<int>(i), 0);
    if (index.isValid()) wanted.select(index, index);
  }
  // The ranges are collected first and applied in one call, so listeners see one change and not a
  // passing empty selection.
  selection->select(wanted, QItemSelectionModel::ClearAndSelect);
  if (!indexes.empty()) {
    const QModelIndex first = browser->model()->index(static_cast<int>(*indexes.begin()), 0);
    // NoUpdate moves the keyboard's current item to the lowest index without touching the
    // selection just made.
    if (first.isValid()) selection->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
  }
}

// Null when nothing is selected or when the lowest selected cell is a filler past the last clip.
std::shared_ptr<ClipInfo> EditClipsViewController::selectedClip() {
  const std::set<size_t> selected = selectionIndexes();
  if (selected.empty() || *selected.begin() >= ecvc::ClipCount(mProjectInfo)) return nullptr;
  return mProjectInfo->clips()[*selected.begin()];
}

void EditClipsViewController::selectClipAtIndex(size_t index) {
  if (index < ecvc::ClipCount(mProjectInfo)) setSelectionIndexes({index});
}

// The playback flag holds the playhead still, but the trim panel, if shown, still switches to the
// clip. That is why the ignore flag is cleared rather than set. It covers only changes reported
// while setSelectionIndexes runs.
void EditClipsViewController::selectClipWithoutPlaybackChange(const std::shared_ptr<ClipInfo>& clip) {
  const std::optional<size_t> index = indexOfClip(clip.get());
  if (!index) return;
  mShouldUpdatePlayback = false;
  mIgnoreSelectionChanges = false;
  setSelectionIndexes({*index});
  mShouldUpdatePlayback = true;
}

void EditClipsViewController::activateTrimForSelectedClip() {
  // With no clip selected the panel is activated with a null clip.
  if (cw::TrimPanelIntf_t* trim = ecvc::TrimPanel()) trim->activateForProjectInfo(mProjectInfo, selectedClip());
}

// A selected filler cell does nothing here, as it has no clip to trim.
void EditClipsViewController::beginEditingSelectedClip() {
  if (!selectedClip()) return;
  if (mHost) mHost->setSecondaryView(kTrimPanel);
  activateTrimForSelectedClip();
  update();
}

// A second click on the selected clip leaves the playhead where it is and only lets the trim panel
// follow the playback time.
void EditClipsViewController::clickedCurrentlySelectedClip() { selectionChanged(false); }

void EditClipsViewController::handleSelectionChange() { selectionChanged(true); }

void EditClipsViewController::imageBrowserSelectionDidChange() { handleSelectionChange(); }

// In edit mode, a new selection sends the playhead to the clip's start, and a repeated click
// updates the trim panel instead. Apart from that, a trim panel on show is given the selected
// clip, even when playback changes are held back.
void EditClipsViewController::selectionChanged(bool moveToStart) {
  if (mIgnoreSelectionChanges) return;
  if (mShouldUpdatePlayback && mHost && mHost->isInEditMode()) {
    if (moveToStart) {
      // After the browser has finished its own event handling.
      std::weak_ptr<bool> alive = mAlive;
      // The block looks up the selection when it runs, so after several quick changes the playhead
      // ends at the clip selected last. The weak pointer keeps it from touching a deleted panel.
      fnd::RunLoop_t::Main().Post([this, alive] {
        if (alive.lock()) goToStartTimeForSelClip();
      });
    } else if (cw::TrimPanelIntf_t* trim = ecvc::TrimPanel()) {
      trim->updateForPlaybackTime();
    }
  }
  if (mHost && mHost->secondaryView() == kTrimPanel) activateTrimForSelectedClip();
}

void EditClipsViewController::goToStartTimeForSelClip() {
  const std::shared_ptr<ClipInfo> clip = selectedClip();
  if (!clip || !mHost) return;
  if (cw::EditPlaybackIntf_t* playback = mHost->editPlayback()) {
    playback->setMovieTime(clip->postOverlapStartTimeInMovie());
  }
}

// ---- Items ----

size_t EditClipsViewController::numberOfItemsInImageBrowser() {
  if (!mProjectInfo) return 0;
  const size_t count = ecvc::ClipCount(mProjectInfo);
  double rightEdge = 0;
  if (count > 0) rightEdge = cellFrameAtIndex(count - 1).MaxX();
  if (mMinWidth > rightEdge) {
    return static_cast<size_t>(std::ceil((static_cast<float>(mMinWidth) + 21.0f) / 96.0f));
  }
  return count;
}

// Any index at or past the clip count gets the shared filler, so callers must not take an image as
// proof that a clip exists.
std::shared_ptr<ClipPreviewImage> EditClipsViewController::imageBrowserItemAtIndex(size_t index) {
  if (index < ecvc::ClipCount(mProjectInfo)) return mProjectInfo->clips()[index]->previewImage();
  return mEmptyFillerImage;
}

ak::Rect_t EditClipsViewController::rectOfClip(const std::shared_ptr<ClipInfo>& clip) {
  return rectOfClip(clip.get());
}

ak::Rect_t EditClipsViewController::rectOfClip(const ClipInfo* clip) {
  const std::optional<size_t> index = indexOfClip(clip);
  return index ? cellFrameAtIndex(*index) : ak::Rect_t{};
}

// The gap of 6 is split evenly, so each cell starts 3 into its pitch: cell 0 spans 3 to 93 and
// cell 2 spans 195 to 285.
ak::Rect_t EditClipsViewController::cellFrameAtIndex(size_t index) {
  // The cells are one row of equal cells, each centred in its pitch, as the browser lays
  // them out; computing the frame needs neither the list nor the browser's layout.
  return ak::MakeRect(static_cast<double>(index) * kCellPitch + (kCellPitch - kCellWidth) / 2.0, 0, kCellWidth,
                      kCellHeight);
}

// The width decides how many fillers follow the clips, so the browser has to ask for its item
// count again.
void EditClipsViewController::setMinWidth(double width) {
  mMinWidth = width;
  reloadData();
}

void EditClipsViewController::setImageBrowserHidden(bool hidden) { timelineView()->setHidden(hidden); }

// ---- Dragging ----

bool EditClipsViewController::pasteboardOffersClip(const QMimeData& pasteboard) {
  return pasteboard.hasFormat(QString::fromStdString(win::PasteboardKavoMovieInfo()));
}

size_t EditClipsViewController::imageBrowserWriteItemsAtIndexes(const std::set<size_t>& indexes,
                                                                 QMimeData& pasteboard) {
  size_t written = 0;
  for (size_t index : indexes) {
    // The indexes ascend, so once one lies past the last clip the rest do too and the loop can
    // end. Filler cells are thus never written.
    if (index >= ecvc::ClipCount(mProjectInfo)) break;
    const std::shared_ptr<RawMovieInfo> record = mProjectInfo->clips()[index]->rawMovieInfo();
    if (!record) break;
    // The movie file, not the clip record: dropped back on the strip or the movie view it
    // inserts nothing, so a drag inside the strip only ever reorders.
    pasteboard.clear();
    const QUrl url = QUrl::fromLocalFile(ak::ToQString(record->moviePath()));
    pasteboard.setData(QString::fromStdString(win::PasteboardKavoMovieInfo()), url.toString(QUrl::FullyEncoded).toUtf8());
    ++written;
  }
  return written;
}

// Each check refuses the drop by returning false before the project is touched. The text must be a
// strictly formed local file URL naming a record that can be opened as a clip.
bool EditClipsViewController::performDragOperation(const QMimeData& pasteboard, std::optional<size_t> dropIndex) {
  if (!pasteboardOffersClip(pasteboard) || !mProjectInfo) return false;
  const QByteArray text = pasteboard.data(QString::fromStdString(win::PasteboardKavoMovieInfo()));
  const QUrl url(QString::fromUtf8(text), QUrl::StrictMode);
  // Only a record on this computer is read: drag data never makes the program fetch anything.
  if (!url.isValid() || !url.isLocalFile()) return false;
  const std::wstring path = ak::ToWString(url.toLocalFile());
  if (path.empty()) return false;
  const app::MovieRecord_t record = app::CreateMovieInfo(path);
  if (!record.clip) return false;
  const size_t count = ecvc::ClipCount(mProjectInfo);
  const size_t index = dropIndex ? std::min(*dropIndex, count) : count;
  return insertRawMovie(record.clip, index);
}

// ---- Changing the clip list ----

bool EditClipsViewController::insertRawMovie(const std::shared_ptr<RawMovieInfo>& info, size_t index) {
  // An index equal to the clip count is allowed and appends.
  if (!info || !mProjectInfo || index > ecvc::ClipCount(mProjectInfo)) return false;
  if (!info->movieExists()) {
    if (mHost) mHost->alertForMissingRawMovieFile(info);
    return false;
  }
  const std::shared_ptr<ClipInfo> made = ClipInfo::initWithRawMovieInfo(info, mProjectInfo);
  if (!made) return false;
  // The clip handed back by the project is the one used from here on: its start time is read only
  // after insertion, when it has its place in the movie.
  const std::shared_ptr<ClipInfo> inserted = mProjectInfo->insertClip(made, index);
  if (!inserted) return false;
  reloadData();
  didUpdateProjectWithUndoStr(L"action_add_clip_undo", L"action_add_clip_redo", [&] {
    mProjectInfo->timeAdded(inserted->timeRangeInMovie().start, inserted->trimmedDuration());
  });
  // Posted last, when the list, the titles and the overlay already agree.
  notification::DefaultCenter().PostNotification(cProjectDurationChanged, std::make_shared<notification::Info_t>(nullptr));
  return true;
}

// Only the lowest selected clip is removed, even if several are selected.
void EditClipsViewController::removeSelectedClipFromProjectInfo() {
  const std::set<size_t> selected = selectionIndexes();
  if (selected.empty()) return;
  const size_t index = *selected.begin();
  removeClipAtIndex(index, true);
}

// The browser's indexes are not used; the current selection decides what is removed.
void EditClipsViewController::imageBrowserRemoveItemsAtIndexes(const std::set<size_t>&) {
  removeSelectedClipFromProjectInfo();
}

// The titles keep their times here, whereas removal of the selected clip closes the gap in them
// too.
void EditClipsViewController::removeClipAtIndexFromProjectInfo(size_t index) { removeClipAtIndex(index, false); }

void EditClipsViewController::removeClipAtIndex(size_t index, bool titlesFollow) {
  if (!mProjectInfo || index >= ecvc::ClipCount(mProjectInfo)) return;
  // Start and length must be read before the removal, as the clip is no longer at this index
  // afterwards.
  const av::Time_t removedStart = mProjectInfo->clips()[index]->timeRangeInMovie().start;
  const av::Time_t removedLength = mProjectInfo->clips()[index]->trimmedDuration();
  const std::set<size_t> before = selectionIndexes();
  mProjectInfo->removeClipsAtIndexes({index});
  reloadData();
  // With no clip left there is nothing to trim, so the panel is closed and the page goes back to
  // the clip collection.
  if (mProjectInfo->clips().empty()) {
    if (cw::TrimPanelIntf_t* trim = ecvc::TrimPanel()) trim->close();
    if (mHost) mHost->setSecondaryView(ClipLibraryViewController::kClipCollection);
  } else if (!before.empty()) {
    const size_t selected = *before.begin();
    if (selected < ecvc::ClipCount(mProjectInfo)) {
      // The reload kept the index selected; the clip after it may have moved into it.
      handleSelectionChange();
    } else {
      // Removing the last of 3 clips while it is selected leaves 2, so the selection steps back
      // from index 2 to 1.
      selectClipAtIndex(selected - 1);
    }
    std::weak_ptr<bool> alive = mAlive;
    fnd::RunLoop_t::Main().Post([this, alive] {
      if (alive.lock()) goToStartTimeForSelClip();
    });
  }
  didUpdateProjectWithUndoStr(L"action_remove_clip_undo", L"action_remove_clip_redo", [&] {
    if (titlesFollow) mProjectInfo->timeRemoved(removedStart, removedLength);
  });
  notification::DefaultCenter().PostNotification(cProjectDurationChanged, std::make_shared<notification::Info_t>(nullptr));
}

// The target is a gap in the list as it stands before the move, while insertion needs positions in
// the list after the taken clips are out. The moved clips keep their order and end up side by
// side, even if they were apart.
bool EditClipsViewController::imageBrowserMoveItemsAtIndexes(const std::set<size_t>& indexes, size_t target) {
  if (indexes.empty()) {
    std::cerr << "WARNING: invalid index in EditClipsViewController's move items delegate." << std::endl;
    return false;
  }
  if (!mProjectInfo) return false;
  const size_t count = ecvc::ClipCount(mProjectInfo);
  const size_t below = static_cast<size_t>(std::count_if(indexes.begin(), indexes.end(),
                                                         [target](size_t i) { return i < target; }));
  // Compared unsigned, as the browser gives them.
  const size_t firstDestination = std::min(count - indexes.size(), target - below);
  ProjectInfo::Clips_t taken;
  std::set<size_t> takenIndexes;
  std::set<size_t> destinations;
  size_t destination = firstDestination;
  for (size_t index : indexes) {
    // A dragged filler cell has no clip and is skipped without using up a destination.
    if (index >= count) continue;
    taken.push_back(mProjectInfo->clips()[index]);
    takenIndexes.insert(index);
    destinations.insert(destination++);
  }
  if (taken.empty()) return false;
  // The old start has to be read before the list changes, since the titles are moved from it to
  // the new one.
  const av::Time_t oldStart = taken.front()->timeRangeInMovie().start;
  const av::Time_t duration = taken.front()->trimmedDuration();
  // Removal comes first because the destinations count positions in the shortened list.
  mProjectInfo->removeClipsAtIndexes(takenIndexes);
  mProjectInfo->insertClips(taken, destinations);
  reloadData();
  const size_t newIndex = *destinations.begin();
  const bool placed = newIndex < ecvc::ClipCount(mProjectInfo);
  const av::Time_t newStart = placed ? mProjectInfo->clips()[newIndex]->timeRangeInMovie().start : av::gcTimeZero;
  didUpdateProjectWithUndoStr(L"action_move_clip_undo", L"action_move_clip_redo", [&] {
    if (placed) mProjectInfo->timeMoved(oldStart, newStart, duration);
  });
  std::weak_ptr<bool> alive = mAlive;
  // Selecting waits until the browser is done with the drop. The destinations are captured by
  // copy, since the local set is gone by then.
  fnd::RunLoop_t::Main().Post([this, alive, destinations] {
    if (alive.lock()) projectReorderSelectionHelper(destinations);
  });
  return true;
}

// Does not depend on edit mode, unlike selectionChanged. With the trim panel shown, the first
// moved clip is handed to it; otherwise the playhead goes to that clip's start.
void EditClipsViewController::projectReorderSelectionHelper(const std::set<size_t>& indexes) {
  setSelectionIndexes(indexes);
  if (mHost && mHost->secondaryView() == kTrimPanel) {
    activateTrimForSelectedClip();
  } else if (!indexes.empty() && *indexes.begin() < ecvc::ClipCount(mProjectInfo) && mHost) {
    if (cw::EditPlaybackIntf_t* playback = mHost->editPlayback()) {
      playback->setMovieTime(mProjectInfo->clips()[*indexes.begin()]->postOverlapStartTimeInMovie());
    }
  }
}

// Callers must have changed the list and checked mProjectInfo, which is used here without a test.
// The titles are moved even when no host is installed; only the refresh, the undo record and the
// overlay need one.
void EditClipsViewController::didUpdateProjectWithUndoStr(const wchar_t* undoKey, const wchar_t* redoKey,
                                                          const std::function<void()>& moveTitles) {
  if (mHost) {
    mHost->refreshMovie();
    if (ActionManager* manager = mHost->actionManager()) {
      const ActionManager::Paths_t titles{mProjectInfo->projectTitlesUrl()};
      manager->didUpdateProjectInfo(mProjectInfo, &titles, ecvc::Text(undoKey), ecvc::Text(redoKey));
    }
  }
  if (moveTitles) moveTitles();
  // Comes after the title move, so the overlay is rebuilt from the titles' new times.
  if (mHost) mHost->updateTimelineOverlayForProjectInfo(mProjectInfo);
}

// A changed movie matters only if one of the project's clips uses its record. The project is then
// read again from its own file and opened in place of the current one; if reading fails, the
// current one stays.
void EditClipsViewController::rawMovieChanged(const std::wstring& infoPath) {
  if (!mHost || !mHost->isInEditMode() || !mProjectInfo) return;
  for (const std::shared_ptr<ClipInfo>& clip : mProjectInfo->clips()) {
    const std::shared_ptr<RawMovieInfo> record = clip->rawMovieInfo();
    if (!record || record->infoPath() != infoPath) continue;
    if (std::shared_ptr<ProjectInfo> reread = ProjectInfo::initWithInfoFile(mProjectInfo->infoPath(), true)) {
      mHost->editProject(reread);
    }
    // One reread covers all clips that share the record. Leaving at once also matters because
    // editProject can replace mProjectInfo, whose list this loop walks.
    return;
  }
}
