// The titles panel: lists the project's titles in time order (equal starts by their text,
// case-insensitively), adds a title at the playhead, and edits the title chosen in the
// list, in the movie view or on the timeline: text, font family, size, colour, alignment,
// start, display duration and fade. Every change goes into the title at once, is shown in
// the movie view and is recorded as an undo step; typing and start changes are merged into
// one step once 0.5 s pass without a change.
//
// The edit player, the timeline and the application delegate are reached through
// CW_PanelPlayer.h and CW_PlaybackInterfaces.h. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CW_PlaybackInterfaces.h"

class ClipInfo;
class ProjectInfo;
class QWidget;
namespace hud {
class TitleWidget_t;
class Widget_t;
class WidgetDock_t;
}  // namespace hud
namespace cw {
class PanelPlayerIntf_t;
}

// One row of the titles table.
struct SortedTitleWidget {
  SortedTitleWidget() = default;
  // All four from the title; empty with an empty pointer.
  explicit SortedTitleWidget(const std::shared_ptr<hud::TitleWidget_t>& title);
  double time = 0;
  std::wstring timeStr;
  std::wstring text;
  std::shared_ptr<hud::TitleWidget_t> titleWidget;
};

// Whether the title, with its fades on both sides, overlaps the clip's place in the movie.
bool titleWidgetOverlapsClip(const hud::TitleWidget_t* title, ClipInfo& clip);

class TitleOptionsViewController : public cw::TitlesPanelIntf_t {
 public:
  static TitleOptionsViewController& sharedController();
  // A panel over that player (tests); its views are made at once.
  explicit TitleOptionsViewController(cw::PanelPlayerIntf_t& player);
  ~TitleOptionsViewController() override;
  TitleOptionsViewController(const TitleOptionsViewController&) = delete;
  TitleOptionsViewController& operator=(const TitleOptionsViewController&) = delete;

  QWidget* view() const;

  // ---- Called by the clip library page, the movie view and the timeline ----
  void updateForDisplay() override;
  void close() override;
  void editTitleWidget(const std::shared_ptr<hud::TitleWidget_t>& title) override;
  void clearOptionsViewSelection() override;
  void refreshTitlesTable() override;
  void didDeselect(hud::WidgetDock_t& titlesDock) override;
  void didAutoDeselectWidget(const std::shared_ptr<hud::Widget_t>& widget) override;
  void reselectAutoDeselectedTitle() override;
  void setShouldAutoselectTitleOnDisplay(bool autoselect) override { mShouldAutoselectTitleOnDisplay = autoselect; }
  bool shouldAutoselectTitleOnDisplay() const { return mShouldAutoselectTitleOnDisplay; }
  void selectFirstTitleInClipAtIndex(size_t clipIndex) override;

  // ---- Actions of the controls ----
  void addTitleClicked();
  void textChanged();
  void fontSizeChanged();
  void alignmentChanged();
  void fontFamilyChanged();
  void fontColorChanged();
  void startTimeChanged();
  void incrementStartTime();
  void decrementStartTime();
  void setStartTime(double seconds);
  // The duration and fade controls' values; a change while a title is edited (and the
  // controls are not being filled from it) goes into the title.
  double duration() const { return mDuration; }
  void setDuration(double seconds);
  double fadeLength() const { return mFadeLength; }
  void setFadeLength(double seconds);
  // The table's selection changed by the user.
  void tableViewSelectionDidChange();
  // The table's context-menu command: removes the selected title from the video.
  void removeFromVideo();
  // ProjectDurationChanged and TitleTimesChanged.
  void projectDurationChanged();
  void titleTimesChanged();

  // ---- State ----
  const std::shared_ptr<hud::TitleWidget_t>& editedTitleWidget() const { return mEditedTitleWidget; }
  const std::vector<SortedTitleWidget>& sortedTitleWidgets() const { return mSortedTitleWidgets; }
  void refreshTimelineOverlay();
  void refreshTimelineOverlaySelection();

  struct Views_t;
  Views_t& views() const { return *mViews; }

 private:
  void loadView();
  void updateForNewEditedTitleWidget();
  void updateTableSelection();
  void setEditControlsEnabled(bool enabled);
  void updateStartTimeTextForSeconds(double seconds);
  void durationOrFadeChanged(bool duration);
  void recordTitleChange(const std::string* token);
  double movieLength() const;
  std::shared_ptr<hud::WidgetDock_t> titlesDock() const;
  void selectInDock(const std::shared_ptr<hud::TitleWidget_t>& title);

  cw::PanelPlayerIntf_t& mPlayer;
  std::unique_ptr<Views_t> mViews;
  std::shared_ptr<hud::TitleWidget_t> mEditedTitleWidget;
  std::shared_ptr<hud::TitleWidget_t> mAutoDeselectedTitleWidget;
  std::vector<SortedTitleWidget> mSortedTitleWidgets;
  bool mIgnoreTableSelectionChanges = false;
  bool mIsUpdatingUiForNewEditedTitleWidget = false;
  bool mShouldAutoselectTitleOnDisplay = true;
  double mDuration = 0;
  double mFadeLength = 0;
  // The merge tokens of the text and the start edits, made on first use.
  std::string mTextChangeToken;
  std::string mStartTimeChangeToken;
};
