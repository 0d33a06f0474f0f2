// Arranging the overlay on the edit player's picture: selection by click, moves by drag and
// by arrow keys, removal, a gauge dragged in live from the overlay panel, and clips dropped
// from the clip library. Every change of the gauges or the titles is saved through the
// action manager as one undo step and counted as a usage event.
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <iostream>

#include "BASE_String.h"
#include "BASE_Utf.h"
#include "CW_GaugeDragItem.h"
#include "CW_MovieView.h"
#include "CW_MovieViewLinks.h"
#include "CW_OverlayPanelLinks.h"
#include "CW_PlaybackViewController.h"
#include "FND_PropertyList.h"
#include "FND_RunLoop.h"
#include "GDB_Track.h"
#include "HUD_TitleWidget.h"
#include "HUD_TitlesManager.h"
#include "HUD_ValueDataType.h"
#include "HUD_WidgetDock.h"
#include "KAV_ClipTrackInfo.h"
#include "PROJECT_AppRecords.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectActionManager.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_Pasteboard.h"

namespace cw_movie_view_editing {

// Each arrow-key nudge starts this wait anew, so a run of quick nudges ends in one save and one
// undo step. Nudges at 0, 200 and 400 ms are saved together at about 900 ms.
constexpr std::chrono::milliseconds cNudgeSaveDelay{500};

// The file and line handed to the lookup are those of this helper, whichever method asks for the
// text.
std::wstring Text(const char* key) {
  return base::string::FromUtf8(base::string::Resource("Clipwright", key, __FILE__, __LINE__));
}

void Record(const wchar_t* event) { usg::AnalyticsCollector().RecordHeavyUsageData(event); }

// A null dock counts as having no selection, so after a true answer the dock may be dereferenced
// without another test.
bool HasSelection(const std::shared_ptr<hud::WidgetDock_t>& dock) { return dock && dock->HasWidgetSelected(); }

// Looked up anew at every call and possibly null, so callers test the result before using it.
cw::TitlesPanelIntf_t* TitlesPanel() { return cw::EditPanels().titles; }

// Gives -1 when no panel area is installed; callers only compare the result with
// cSecondaryViewTitles.
int32_t SecondaryView() {
  cw::PanelAreaIntf_t* area = cw::MovieViewLinks().panelArea;
  return area ? area->secondaryView() : -1;
}

void ShowSecondaryView(int32_t kind) {
  if (cw::PanelAreaIntf_t* area = cw::MovieViewLinks().panelArea) area->setSecondaryView(kind);
}

void SetRemoveFromVideoEnabled(bool enabled) {
  if (cw::AppDelegateIntf_t* delegate = cw::AppDelegate()) delegate->setRemoveFromVideoEnabled(enabled);
}

void Warn(const std::string& text) { std::cerr << "WARNING " << text << std::endl; }

}  // namespace cw_movie_view_editing

using namespace cw_movie_view_editing;

// ---- Conditions and conversions ----

bool MovieView::isEditMovieView() const {
  cw::AppDelegateIntf_t* delegate = cw::AppDelegate();
  if (!delegate) return false;
  PlaybackViewController* edit = delegate->editPlaybackController();
  // Identity decides: the editing methods that ask this do nothing in a MovieView that is not the
  // edit controller's own.
  return edit && edit->movieView() == this;
}

bool MovieView::widgetDocksAreEditable() const {
  if (!isEditMovieView()) return false;
  // While the user realigns the log the overlay cannot be edited.
  cw::TrimPanelIntf_t* trim = cw::EditPanels().trim;
  // A missing trim panel counts as not adjusting, so editing stays possible without one.
  return !(trim && trim->isAdjustingTrack());
}

std::shared_ptr<ProjectInfo> MovieView::projectInfo() const {
  cw::AppDelegateIntf_t* delegate = cw::AppDelegate();
  return delegate ? delegate->selectedProjectInfo() : nullptr;
}

base::graphics::Rect_t MovieView::overlayBounds() const {
  // The origin is zero because dock points are relative to the overlay, not to the view around it.
  return base::graphics::Rect_t(0, 0, overlayView()->width(), overlayView()->height());
}

bool MovieView::isWindowPointInOverlayFrame(const base::graphics::Point_t& p) const {
  const QRect frame = overlayView()->geometry();
  // The left and top edges belong to the picture, the right and bottom edges do not. With x = 100
  // and a width of 640, 100 is inside and 740 is outside, so a converted x stays below the
  // overlay's width.
  return p.x >= frame.x() && p.y >= frame.y() && p.x < frame.x() + frame.width() &&
         p.y < frame.y() + frame.height();
}

base::graphics::Point_t MovieView::widgetDockPointFromPointInWindow(const base::graphics::Point_t& p) const {
  // The overlay's own coordinates already have their origin at the picture's top left with
  // y downwards, as the docks expect.
  const QRect frame = overlayView()->geometry();
  // With the overlay at (0, 60), the view point (50, 100) becomes (50, 40). Nothing is clamped: a
  // point outside the picture gives negative or too large coordinates, so callers that need a
  // point inside it test that first.
  return base::graphics::Point_t(p.x - frame.x(), p.y - frame.y());
}

// ---- Pointer ----

void MovieView::mouseDown(const base::graphics::Point_t& windowPoint, unsigned modifiers) {
  if (!widgetDocksAreEditable()) return;
  mDidSelectWidget = false;
  // A press on the black border keeps the selection and does not set mPrevMouseLoc, which
  // mouseDragged needs before it moves anything.
  if (!isWindowPointInOverlayFrame(windowPoint)) return;
  const base::graphics::Point_t p = widgetDockPointFromPointInWindow(windowPoint);
  const base::graphics::Rect_t bounds = overlayBounds();
  const bool append = (modifiers & (cCommandKeyMask | cShiftKeyMask)) != 0;

  // Extending a selection never crosses docks.
  bool tryTitles = true;
  bool tryGauges = true;
  // With gauges selected, a Shift-click tries the gauges dock alone, so a title under the pointer
  // is left out. With nothing selected both docks stay open to the click.
  if (append && (HasSelection(mTitlesDock) || HasSelection(mGaugesDock))) {
    tryTitles = HasSelection(mTitlesDock);
    tryGauges = HasSelection(mGaugesDock);
  }
  bool hit = false;
  if (mTitlesDock && tryTitles) {
    hit = append ? mTitlesDock->SelectAppend(p, bounds) : mTitlesDock->SelectExclusive(p, bounds);
    // The panel hears of this whenever the titles dock ends up without a selection, even if none
    // was there before the press.
    if (!mTitlesDock->HasWidgetSelected()) {
      if (cw::TitlesPanelIntf_t* panel = TitlesPanel()) panel->didDeselect(*mTitlesDock);
    }
    // A hit in one dock clears the other, because drags and removal act on one dock only and
    // prefer the titles.
    if (hit && mGaugesDock) mGaugesDock->DeselectAll();
  }
  // Gauges get their turn only if the titles dock holds no selection after its own. A title lying
  // over a gauge therefore wins the click, which matches drawOverlay painting titles last.
  if (!HasSelection(mTitlesDock) && tryGauges && mGaugesDock) {
    hit = append ? mGaugesDock->SelectAppend(p, bounds) : mGaugesDock->SelectExclusive(p, bounds);
    if (hit && mTitlesDock) {
      mTitlesDock->DeselectAll();
      if (cw::TitlesPanelIntf_t* panel = TitlesPanel()) panel->didDeselect(*mTitlesDock);
    }
  }
  // mouseUp reads this: a modifier-click that has just selected a widget must not take it out
  // again on release.
  mDidSelectWidget = hit;
  redisplay();

  if (HasSelection(mTitlesDock)) {
    if (isEditMovieView()) {
      const hud::WidgetDock_t::Widgets_t selected = mTitlesDock->GetSelected();
      cw::TitlesPanelIntf_t* panel = TitlesPanel();
      const std::shared_ptr<ProjectInfo> project = projectInfo();
      if (selected.size() == 1) {
        auto title = std::dynamic_pointer_cast<hud::TitleWidget_t>(selected.front());
        // Only a title that the selected project's titles manager knows is opened for editing; a
        // stale or foreign widget stays merely selected.
        if (title && project && project->titlesManager().HasTitleWidget(title) && panel) {
          // Autoselection is off while the titles page comes up, so that showing the page does not
          // choose a title by itself. It is on again before the clicked title is opened.
          panel->setShouldAutoselectTitleOnDisplay(false);
          ShowSecondaryView(cw::cSecondaryViewTitles);
          panel->setShouldAutoselectTitleOnDisplay(true);
          panel->editTitleWidget(title);
        }
      } else if (selected.size() >= 2 && panel) {
        // Several titles have no single set of options to show, so the panel's options are cleared
        // and the page is not switched.
        panel->clearOptionsViewSelection();
      }
    }
  } else if (HasSelection(mGaugesDock)) {
    ShowSecondaryView(cw::cSecondaryViewOverlay);
  }
  // Runs after a miss too, so the remove command is disabled once neither dock has a selection.
  SetRemoveFromVideoEnabled(HasSelection(mTitlesDock) || HasSelection(mGaugesDock));
  // Set even when nothing was hit; mouseDragged then finds no selection and returns without
  // marking a move.
  mPrevMouseLoc = p;
}

void MovieView::mouseDragged(const base::graphics::Point_t& windowPoint) {
  // Points outside the picture are skipped and the previous point is kept. If the pointer leaves
  // after (10, 10) and comes back at (60, 10), the next step covers the whole 50 at once.
  if (!widgetDocksAreEditable() || !mPrevMouseLoc || !isWindowPointInOverlayFrame(windowPoint)) return;
  const base::graphics::Point_t q = widgetDockPointFromPointInWindow(windowPoint);
  if (HasSelection(mTitlesDock)) {
    mTitlesDock->MoveSelectedWidgets(*mPrevMouseLoc, q, overlayBounds());
  } else if (HasSelection(mGaugesDock)) {
    mGaugesDock->MoveSelectedWidgets(*mPrevMouseLoc, q, overlayBounds());
  } else {
    return;
  }
  redisplay();
  mPrevMouseLoc = q;
  // Without this mark mouseUp saves nothing, so a plain click adds no undo step.
  mDidMoveWidget = true;
}

void MovieView::mouseUp(const base::graphics::Point_t& windowPoint, unsigned modifiers) {
  if (!widgetDocksAreEditable()) return;
  if (mDidMoveWidget) {
    // The whole drag is saved here once, not at every move, which makes it a single undo step.
    if (HasSelection(mGaugesDock)) {
      Record(L"gauge_moved");
      serializeWidgetDockWithUndoString(Text("action_gauge_change_undo"), Text("action_gauge_change_redo"));
    }
    if (HasSelection(mTitlesDock)) {
      Record(L"title_moved");
      serializeTitles(Text("action_title_change_undo"), Text("action_title_change_redo"));
    }
  } else if ((modifiers & (cCommandKeyMask | cShiftKeyMask)) != 0 && !mDidSelectWidget) {
    // A modifier-click on a widget that was already selected takes it out of the selection.
    const base::graphics::Point_t r = widgetDockPointFromPointInWindow(windowPoint);
    if (mTitlesDock) {
      mTitlesDock->Deselect(r, overlayBounds());
      if (cw::TitlesPanelIntf_t* panel = TitlesPanel()) panel->didDeselect(*mTitlesDock);
    }
    if (mGaugesDock) mGaugesDock->Deselect(r, overlayBounds());
    redisplay();
  }
  // The next drag needs a new press. The context menu's handler also comes here once the menu has
  // closed, with no modifiers, so the press made by menuForEvent is ended without deselecting
  // anything.
  mPrevMouseLoc.reset();
  mDidMoveWidget = false;
  mDidSelectWidget = false;
}

std::unique_ptr<QMenu> MovieView::defaultMenu() {
  auto menu = std::make_unique<QMenu>();
  menu->setTitle(QStringLiteral("Contextual Menu"));
  return menu;
}

std::unique_ptr<QMenu> MovieView::menuForEvent(const base::graphics::Point_t& windowPoint, unsigned modifiers) {
  std::unique_ptr<QMenu> menu = defaultMenu();
  // The press comes first so that the menu acts on the widget under the pointer. It leaves the
  // press state set, and the caller has to end it with mouseUp.
  mouseDown(windowPoint, modifiers);
  if (HasSelection(mTitlesDock) || HasSelection(mGaugesDock)) {
    QAction* remove = menu->addAction(QString::fromStdWString(Text("delete")));
    // The menu is the connection's context, so the connection goes with the menu. The handler uses
    // this view, which must still exist while the menu is open.
    QObject::connect(remove, &QAction::triggered, menu.get(), [this] { removeSelectedWidgets(); });
  }
  return menu;
}

bool MovieView::resignFirstResponder() {
  // Only gauges lose their selection here; selected titles keep theirs. While the titles page is
  // showing nothing changes at all.
  if (mGaugesDock && SecondaryView() != cw::cSecondaryViewTitles) {
    mGaugesDock->DeselectAll();
    redisplay();
    SetRemoveFromVideoEnabled(false);
  }
  return true;
}

// ---- Keys ----

bool MovieView::performKeyEquivalent(const std::wstring& characters) {
  // False sends the key on to other handlers. Only the first character is looked at, since the
  // container passes one character for each key press.
  if (!widgetDocksAreEditable() || characters.empty()) return false;
  const wchar_t c = characters.front();
  if ((c == cDeleteCharacter || c == cForwardDeleteCharacter) &&
      (HasSelection(mTitlesDock) || HasSelection(mGaugesDock))) {
    removeSelectedWidgets();
    return true;
  }
  return false;
}

// Dock coordinates run downwards, so up is the negative direction.
void MovieView::moveUp() { moveSelectedWidgetsByDeltaX(0, -1); }
void MovieView::moveDown() { moveSelectedWidgetsByDeltaX(0, 1); }
void MovieView::moveLeft() { moveSelectedWidgetsByDeltaX(-1, 0); }
void MovieView::moveRight() { moveSelectedWidgetsByDeltaX(1, 0); }

void MovieView::moveSelectedWidgetsByDeltaX(double dx, double dy) {
  if (HasSelection(mGaugesDock)) {
    base::graphics::Rect_t frame = mGaugesDock->Frame();
    const double viewWidth = mView->width();
    const double viewHeight = mView->height();
    // The gauges get a frame of the dock's height with the width taken from the whole view's
    // aspect. For a height of 720 in a 1600 by 800 view the width becomes 1440. A view of zero
    // height would divide by zero, so the dock's own width is kept then. Only this local frame is
    // changed.
    if (viewHeight > 0) frame.width = frame.height * (viewWidth / viewHeight);
    mGaugesDock->MoveSelectedWidgetsBy(dx, dy, frame);
    // The earlier timer must be cancelled before it is replaced, or each nudge would bring its own
    // save and undo step.
    if (mSerializeGaugeDockTimer) mSerializeGaugeDockTimer->Invalidate();
    mSerializeGaugeDockTimer =
        fnd::RunLoop_t::Main().AddTimer(cNudgeSaveDelay, false, [this] { serializeGaugeDocksTimerFired(); });
  }
  // Titles have a timer of their own because they are saved by another call; nudging them does not
  // put off a waiting gauge save.
  if (HasSelection(mTitlesDock)) {
    mTitlesDock->MoveSelectedWidgetsBy(dx, dy, mTitlesDock->Frame());
    if (mSerializeTitleDockTimer) mSerializeTitleDockTimer->Invalidate();
    mSerializeTitleDockTimer =
        fnd::RunLoop_t::Main().AddTimer(cNudgeSaveDelay, false, [this] { serializeTitleDocksTimerFired(); });
  }
  redisplay();
}

bool MovieView::serializeGaugeTimerPending() const {
  // True from a nudge until its save starts, because the fired handler drops the timer before it
  // saves.
  return mSerializeGaugeDockTimer && mSerializeGaugeDockTimer->IsValid();
}
bool MovieView::serializeTitleTimerPending() const {
  return mSerializeTitleDockTimer && mSerializeTitleDockTimer->IsValid();
}

void MovieView::serializeGaugeDocksTimerFired() {
  // Invalidated even though it normally has just fired: when this method is called directly, the
  // waiting timer would otherwise save a second time.
  if (mSerializeGaugeDockTimer) mSerializeGaugeDockTimer->Invalidate();
  mSerializeGaugeDockTimer.reset();
  serializeWidgetDockWithUndoString(Text("action_gauge_change_undo"), Text("action_gauge_change_redo"));
}

void MovieView::serializeTitleDocksTimerFired() {
  if (mSerializeTitleDockTimer) mSerializeTitleDockTimer->Invalidate();
  mSerializeTitleDockTimer.reset();
  serializeTitles(Text("action_title_change_undo"), Text("action_title_change_redo"));
}

// ---- Saving ----

void MovieView::serializeWidgetDockWithUndoString(const std::wstring& undoText, const std::wstring& redoText) {
  cw::AppDelegateIntf_t* delegate = cw::AppDelegate();
  if (!delegate) return;
  PlaybackViewController* edit = delegate->editPlaybackController();
  ActionManager* manager = delegate->actionManager();
  if (edit && manager) {
    // Gauges are saved to the project held by the edit playback controller, whereas
    // serializeTitles uses the app's selected project.
    if (std::shared_ptr<ProjectInfo> project = edit->projectInfoRef()) {
      manager->didUpdateGaugesForProject(project, undoText, redoText);
    }
  }
  // The overlay panel is told of the edit even when there was no project or manager to save with.
  if (cw::OverlayPanelIntf_t* panel = cw::OverlayLinks().panel) panel->didEditWidgetDock();
}

void MovieView::serializeTitles(const std::wstring& undoText, const std::wstring& redoText) {
  cw::AppDelegateIntf_t* delegate = cw::AppDelegate();
  ActionManager* manager = delegate ? delegate->actionManager() : nullptr;
  const std::shared_ptr<ProjectInfo> project = projectInfo();
  // Without a manager or a selected project the titles change on screen only, and no undo step is
  // made.
  if (manager && project) manager->didUpdateTitlesForProject(project, undoText, redoText);
}

// ---- Removal ----

void MovieView::removeSelectedWidgets() {
  if (!isEditMovieView()) return;
  if (HasSelection(mTitlesDock)) {
    const std::shared_ptr<ProjectInfo> project = projectInfo();
    bool removed = false;
    for (const std::shared_ptr<hud::Widget_t>& widget : mTitlesDock->GetSelected()) {
      auto title = std::dynamic_pointer_cast<hud::TitleWidget_t>(widget);
      if (!title || !project) continue;
      // Titles go through the project's titles manager, which is handed the dock as well; gauges
      // further down are deleted from their dock directly.
      project->titlesManager().RemoveTitleWidget(*mTitlesDock, title);
      removed = true;
    }
    // Saved after the loop, so removing three titles together is one undo step and one usage
    // event.
    if (removed) {
      if (project) {
        if (cw::TimelineOverlayViewIntf_t* timeline = cw::TimelineView()) {
          timeline->updateTitlesForProjectInfo(project);
        }
        serializeTitles(Text("action_remove_title_undo"), Text("action_remove_title_redo"));
      }
      if (SecondaryView() == cw::cSecondaryViewTitles) {
        if (cw::TitlesPanelIntf_t* panel = TitlesPanel()) {
          panel->didDeselect(*mTitlesDock);
          panel->refreshTitlesTable();
        }
      }
      Record(L"title_removed");
    }
    redisplay();
    SetRemoveFromVideoEnabled(false);
  } else if (HasSelection(mGaugesDock)) {
    // Reached only when no title is selected, so one call never removes from both docks.
    mGaugesDock->DeleteSelectedWidgets();
    redisplay();
    SetRemoveFromVideoEnabled(false);
    serializeWidgetDockWithUndoString(Text("action_remove_gauge_undo"), Text("action_remove_gauge_redo"));
    Record(L"gauge_removed");
  }
}

// ---- Titles during playback ----

void MovieView::updateTitlesSelection() {
  if (!mTitlesDock) return;
  std::vector<std::shared_ptr<hud::TitleWidget_t>> deselected;
  for (const std::shared_ptr<hud::Widget_t>& widget : mTitlesDock->GetSelected()) {
    auto title = std::dynamic_pointer_cast<hud::TitleWidget_t>(widget);
    // Every stats update on the editable view comes through here. A selected title that is no
    // longer visible at the current time is deselected, so that keys and drags cannot change
    // something the user does not see.
    if (title && !title->IsVisible()) {
      mTitlesDock->Deselect(std::shared_ptr<const hud::Widget_t>(title));
      deselected.push_back(title);
    }
  }
  // The dock's selection has been corrected by now whatever page is showing; only the panel's part
  // is skipped when its page is not up.
  if (SecondaryView() != cw::cSecondaryViewTitles) return;
  if (cw::TitlesPanelIntf_t* panel = TitlesPanel()) {
    for (const auto& title : deselected) panel->didAutoDeselectWidget(title);
    // Also when nothing went: a title deselected earlier may be visible again.
    panel->reselectAutoDeselectedTitle();
  }
}

// ---- Dragging in a gauge or a clip ----

void MovieView::hideImageInDragInfo() {
  // The window system gives a drop target no hold on the drag's picture; the flag tells the
  // drag's source (the overlay panel's grid) that the live gauge stands in for it.
  mDragImageHidden = true;
}

void MovieView::showImageInDragInfo() { mDragImageHidden = false; }

// Nothing is decided on entry. The container accepts the enter event by itself so that moves
// arrive, and draggingUpdated gives the real answer.
MovieView::DragOperation_t MovieView::draggingEntered() { return DragOperation_t::none; }

MovieView::DragOperation_t MovieView::draggingUpdated(const QMimeData& data, const base::graphics::Point_t& windowPoint,
                                                      const QObject* dragSource) {
  // Outside the picture the drop is refused, but a gauge already added stays at its last place
  // until the drag comes back, leaves or ends.
  if (!isEditMovieView() || !isWindowPointInOverlayFrame(windowPoint)) return DragOperation_t::none;
  if (data.hasFormat(QString::fromStdString(win::PasteboardKavoMovieInfo()))) {
    cw::PanelAreaIntf_t* area = cw::MovieViewLinks().panelArea;
    // Qt gives a null source for a drag from another program, so clips are taken only from this
    // program's own clip collection view.
    if (area && dragSource && area->isClipCollectionView(dragSource)) return DragOperation_t::copy;
    return DragOperation_t::none;
  }
  if (!mGaugesDock || !data.hasFormat(QString::fromStdString(win::PasteboardKavoGaugeItem()))) {
    return DragOperation_t::none;
  }
  const base::graphics::Point_t q = widgetDockPointFromPointInWindow(windowPoint);
  // mPrevMouseLoc tells the first move of a gauge drag from later ones: the first adds the gauge,
  // later ones move it. This relies on the new gauge being the dock's selection, since moving and
  // deleting both act on the selected widgets.
  if (mPrevMouseLoc) {
    mGaugesDock->MoveSelectedWidgets(*mPrevMouseLoc, q, overlayBounds());
  } else {
    // The item may come from another program: only a plain gauge name inside the gauge
    // folders and a known data kind are taken.
    const QByteArray bytes = data.data(QString::fromStdString(win::PasteboardKavoGaugeItem()));
    const std::optional<cw::GaugeDragItem_t> item =
        cw::ReadGaugeDragItem(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    if (!item) return DragOperation_t::none;
    // Taken before the gauge is added, so that only the first lap gauge in the dock leads to the
    // warning.
    const bool hadLapWidgets = mGaugesDock->HasLapWidgets();
    const size_t count = mGaugesDock->Widgets().size();
    mGaugesDock->AddWidget(item->fileName, item->valueDataType, q, overlayBounds());
    // A gauge file that cannot be read adds nothing and leaves the selection as it was: the
    // drag is refused, so that neither moving on nor leaving touches the selected gauges.
    if (mGaugesDock->Widgets().size() == count) return DragOperation_t::none;
    // Only remembered here; the alert waits for the drop and is forgotten if the gauge leaves
    // again.
    if (!hadLapWidgets && mGaugesDock->HasLapWidgets()) mShowLapStartTimeAlertIfNeeded = true;
  }
  redisplay();
  mPrevMouseLoc = q;
  hideImageInDragInfo();
  return DragOperation_t::copy;
}

void MovieView::draggingExited() {
  // A clip drag never sets mPrevMouseLoc and a refused gauge does not either, so neither costs the
  // user the gauges selected before.
  if (mGaugesDock && mPrevMouseLoc) {
    mGaugesDock->DeleteSelectedWidgets();
    redisplay();
    showImageInDragInfo();
    mShowLapStartTimeAlertIfNeeded = false;
  }
  // Once this is empty, a drag that comes back adds a fresh gauge instead of moving the deleted
  // one.
  mPrevMouseLoc.reset();
}

void MovieView::draggingEnded() {
  // Called after every drop. A live gauge whose drop was not carried out is taken away again;
  // mDragPerformed protects one that was saved.
  if (mGaugesDock && mPrevMouseLoc && !mDragPerformed) {
    mGaugesDock->DeleteSelectedWidgets();
    redisplay();
    mShowLapStartTimeAlertIfNeeded = false;
  }
  mPrevMouseLoc.reset();
  mDragPerformed = false;
}

bool MovieView::performDragOperation(const QMimeData& data) {
  if (data.hasFormat(QString::fromStdString(win::PasteboardKavoMovieInfo()))) {
    const QByteArray bytes = data.data(QString::fromStdString(win::PasteboardKavoMovieInfo()));
    const QUrl url = QUrl::fromEncoded(bytes);
    if (!url.isLocalFile()) return false;
    const app::MovieRecord_t record = app::CreateMovieInfo(url.toLocalFile().toStdWString());
    if (!record.clip) return false;
    cw::AppDelegateIntf_t* delegate = cw::AppDelegate();
    const std::shared_ptr<ProjectInfo> project = projectInfo();
    cw::ClipInsertionIntf_t* clips = cw::MovieViewLinks().clips;
    if (!project || !clips) return false;
    // The clip goes right behind the selected one, or to the end if none is selected or the
    // selected one is not in this project. With four clips and the second selected the index is 2;
    // with none selected it is 4.
    size_t index = project->clips().size();
    if (const std::shared_ptr<ClipInfo> selected = delegate ? delegate->selectedClip() : nullptr) {
      for (size_t i = 0; i < project->clips().size(); ++i) {
        if (project->clips()[i] == selected) index = i + 1;
      }
    }
    const bool inserted = clips->insertRawMovie(record.clip, index);
    if (inserted) {
      // Selected once the drop has completed.
      fnd::RunLoop_t::Main().Post([index] {
        // The strip is looked up again because it may be gone by the time this runs; only the
        // index is carried over.
        if (cw::ClipInsertionIntf_t* strip = cw::MovieViewLinks().clips) strip->selectClipAtIndex(index);
      });
    }
    return inserted;
  }
  if (mGaugesDock && data.hasFormat(QString::fromStdString(win::PasteboardKavoGaugeItem()))) {
    mDragImageHidden = false;  // the live gauge stays where it was dropped
    // The gauge has been in the dock since draggingUpdated, so the drop only saves it. The mark
    // must be set before draggingEnded, which would delete the gauge otherwise.
    mDragPerformed = true;
    serializeWidgetDockWithUndoString(Text("action_add_gauge_undo"), Text("action_add_gauge_redo"));
    Record(L"gauge_added");
    if (mShowLapStartTimeAlertIfNeeded) showLapStartTimeAlert();
    mShowLapStartTimeAlertIfNeeded = false;
    return true;
  }
  return false;
}

void MovieView::showLapStartTimeAlert() {
  cw::AppDelegateIntf_t* delegate = cw::AppDelegate();
  const std::shared_ptr<ProjectInfo> project = projectInfo();
  // The warning is meant for a project without laps data; one that has them needs no start time
  // from the user.
  if (!delegate || !project || project->hasLapsData()) return;
  PlaybackViewController* edit = delegate->editPlaybackController();
  const std::shared_ptr<ClipInfo> playing = edit ? edit->currentlyPlayingClip() : nullptr;
  if (!playing) return;
  const std::shared_ptr<kav::ClipTrackInfo_t>& track = playing->trimmedTrackInfo();
  // Without track points in the trimmed part of the playing clip there is nothing to set a start
  // time on, so no alert is shown.
  if (!track || !track->mTrack || track->mTrack->empty()) return;
  cw::OverlayPromptsIntf_t* prompts = cw::OverlayLinks().prompts;
  if (!prompts) {
    Warn("no overlay prompts installed; the lap-data start-time warning is not shown.");
    return;
  }
  const std::shared_ptr<ClipInfo> clip = delegate->selectedClip();
  // The handler shares ownership of the project and the clip, so both last until the user answers.
  // It does not use this view, and the clip may be null when none is selected.
  prompts->showLapsStartTimeWarning(project->didSetActivityStart(), [project, clip](long code) {
    // Any other answer ends here and changes nothing; the dropped gauge is already saved either
    // way.
    if (code != 1000) return;
    if (cw::StartTimeAdjustIntf_t* adjust = cw::OverlayLinks().startTimeAdjust) {
      adjust->showTrimPanelForStartTimeAdjustment(project, clip);
    } else {
      cw_movie_view_editing::Warn("no trim panel installed for the start-time adjustment.");
    }
  });
}
