// Recording fakes of the pages the timeline overlay calls: a clip strip panel made of a
// real scroll area in a window (its cell frames given by the test), and the music,
// transitions, titles and library pages that only record what they are told.
#pragma once

#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CW_PlaybackInterfaces.h"
#include "CW_TimelineInterfaces.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectInfo.h"

namespace cw_timeline_fakes {

// A strip panel: a view in a top-level window holding a scroll area over a content widget;
// clip i's cell is {4 + 120 i, 20, 112, 96} in a content 130 high.
class FakeClipStrip_t : public cw::TimelineClipStripIntf_t {
 public:
  FakeClipStrip_t() {
    topLevel.resize(800, 400);
    // The panel is a child of `topLevel`, the scroll area a child of the panel, and setWidget()
    // below gives the content to the scroll area. All three plain pointers therefore die with
    // `topLevel`.
    panel = new QWidget(&topLevel);
    panel->setGeometry(50, 200, 600, 150);
    // Lets the panel hold the keyboard focus that the overlay must leave alone.
    panel->setFocusPolicy(Qt::StrongFocus);
    scroll = new QScrollArea(panel);
    scroll->setGeometry(0, 0, 600, 150);
    scroll->setFrameShape(QFrame::NoFrame);
    // Hidden scroll bars still keep a range and a value, so tests can scroll by setting them.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content = new QWidget;
    // The scroll area does not resize its content, so 2000 stays the width and the horizontal
    // range is 2000 - 600 = 1400. The height equals the viewport's, which leaves nothing to scroll
    // vertically.
    content->resize(2000, 150);
    scroll->setWidget(content);
  }

  // Neighbouring cells are 8 apart: cell 0 spans x 4 to 116 and cell 1 spans 124 to 236.
  static ak::Rect_t Cell(size_t i) { return ak::MakeRect(4 + 120.0 * static_cast<double>(i), 20, 112, 96); }
  // Cells are found by the clips' addresses, so this has to be called again whenever the project's
  // clips change; until then a new clip has no cell.
  void SetClips(ProjectInfo& project) {
    cells.clear();
    for (size_t i = 0; i < project.clips().size(); ++i) cells[project.clips()[i].get()] = Cell(i);
  }

  ak::Rect_t rectOfClip(const std::shared_ptr<ClipInfo>& clip) override {
    auto found = cells.find(clip.get());
    // A clip without a cell, or a null one, gets a default rectangle.
    return found == cells.end() ? ak::Rect_t{} : found->second;
  }
  // Appends rather than overwrites, so a test can tell "not told again" from "told the same width
  // again".
  void setMinWidth(double width) override { minWidths.push_back(width); }
  QWidget* view() override { return panel; }
  QAbstractScrollArea* scrollView() override { return scroll; }
  // Read from the widget at the moment of the call, so resizing `content` in a test changes the
  // answer at once.
  ak::Size_t timelineContentSize() override {
    return ak::Size_t{static_cast<double>(content->width()), static_cast<double>(content->height())};
  }
  void scrollRectToVisible(const ak::Rect_t& rect) override { scrolledTo.push_back(rect); }
  QMenu* menuForEvent(const ak::Point_t& point) override {
    menuPoints.push_back(point);
    // The menu has no parent, so the caller must delete it. Its single action marks it as the
    // strip's own menu.
    auto* menu = new QMenu;
    menu->addAction(QStringLiteral("strip"));
    return menu;
  }

  QWidget topLevel;
  QWidget* panel = nullptr;
  QScrollArea* scroll = nullptr;
  QWidget* content = nullptr;
  std::map<const ClipInfo*, ak::Rect_t> cells;
  std::vector<double> minWidths;
  std::vector<ak::Rect_t> scrolledTo;
  std::vector<ak::Point_t> menuPoints;
};

// Every call as a line ("selectMusicTrackIndex 1").
struct CallLog_t {
  // One list shared by the panels, so it also shows the order of calls between different panels.
  std::vector<std::string> calls;
};

class RecordingMusicPanel_t : public cw::MusicPanelIntf_t {
 public:
  // Only a reference is kept, so the log must outlive the panel.
  explicit RecordingMusicPanel_t(CallLog_t& log) : mLog(log) {}
  // Left out of the log, so it does not disturb tests that compare the whole list.
  void updateForPlaybackTime(av::Time_t) override {}
  void showMusicForProjectInfo(const std::shared_ptr<ProjectInfo>&) override { mLog.calls.push_back("showMusic"); }
  void selectMusicTrackIndex(size_t index) override {
    mLog.calls.push_back("selectMusicTrackIndex " + std::to_string(index));
  }
  void moveMusicAtIndex(size_t from, size_t to) override {
    mLog.calls.push_back("moveMusic " + std::to_string(from) + " " + std::to_string(to));
  }
  void removeSelectedMusicFromProjectInfo() override { mLog.calls.push_back("removeSelectedMusic"); }

 private:
  CallLog_t& mLog;
};

class RecordingTransitionsPanel_t : public cw::TransitionsPanelIntf_t {
 public:
  explicit RecordingTransitionsPanel_t(CallLog_t& log) : mLog(log) {}
  void updateForDisplay() override {}
  void close() override {}
  void update() override { mLog.calls.push_back("transitions update"); }
  void setMovieTimeFromSelectedTransition() override { mLog.calls.push_back("setMovieTimeFromSelectedTransition"); }

 private:
  CallLog_t& mLog;
};

// Only the selection of a clip's first title is logged; the other calls are accepted silently.
class RecordingTitlesPanel_t : public cw::TitlesPanelIntf_t {
 public:
  explicit RecordingTitlesPanel_t(CallLog_t& log) : mLog(log) {}
  void updateForDisplay() override {}
  void close() override {}
  void editTitleWidget(const std::shared_ptr<hud::TitleWidget_t>&) override {}
  void clearOptionsViewSelection() override {}
  void refreshTitlesTable() override {}
  void didDeselect(hud::WidgetDock_t&) override {}
  void didAutoDeselectWidget(const std::shared_ptr<hud::Widget_t>&) override {}
  void reselectAutoDeselectedTitle() override {}
  void setShouldAutoselectTitleOnDisplay(bool) override {}
  void selectFirstTitleInClipAtIndex(size_t index) override {
    mLog.calls.push_back("selectFirstTitleInClipAtIndex " + std::to_string(index));
  }

 private:
  CallLog_t& mLog;
};

class FakeLibraryPage_t : public cw::PanelAreaIntf_t {
 public:
  explicit FakeLibraryPage_t(CallLog_t& log) : mLog(log) {}
  int32_t secondaryView() const override { return shown; }
  bool isClipCollectionView(const QObject*) const override { return false; }
  void setSecondaryView(int32_t view) override {
    // Remembered, so that secondaryView() reports this page from now on and a second click finds
    // the panel already open.
    shown = view;
    mLog.calls.push_back("setSecondaryView " + std::to_string(view));
  }
  // Tests also set this directly, which changes the page without leaving a line in the log.
  int shown = 0;

 private:
  CallLog_t& mLog;
};

}  // namespace cw_timeline_fakes
