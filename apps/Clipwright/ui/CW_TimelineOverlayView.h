// The timeline over the clip strip: music bars along the strip's bottom edge, a transition
// button at every seam between clips and a title icon on every clip during which a title
// shows. The marks are rebuilt from the project after every edit, placed on the strip's
// cell frames, selected and highlighted under the mouse; clicks go to a delegate, which
// opens the matching panel, and a music bar can be dragged to another place in the list.
//
// All geometry is in the coordinates of the strip's content with y up (the kit's frames):
// the music band lies 9 to 29 points above the content's bottom edge. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AK_Geometry.h"
#include "AV_Time.h"
#include "CW_PlaybackInterfaces.h"

class AbstractTransitionInfo;
class GUIDarkButtonCell;
class ProjectInfo;
class QMenu;
class QPainter;
class QTimer;
class QWidget;

namespace cw {

// One music bar.
struct MusicInfoRender {
  ak::Rect_t frame;
  std::wstring name;
  // The name as fitted into the bar.
  std::wstring drawnTitle;
  bool isHovered = false;
  bool isSelected = false;
  bool overlapsVideo = false;
};

// One transition button: the seam before the first clip, or after a clip.
struct TransitionInfoRender {
  // The project's transition; empty when the seam has none.
  std::weak_ptr<AbstractTransitionInfo> transitionInfo;
  ak::Rect_t frame;
  bool isSelected = false;
  // The transition's kind, 0 when there is none.
  int type() const;
  static std::wstring imageName() { return L"transitions_icon"; }
};

// One title icon, on the clip during which a title shows.
struct TitleInfoRender {
  ak::Rect_t frame;
  bool isSelected = false;
  bool isHovered = false;
  unsigned clipIndex = 0;
  static std::wstring imageName() { return L"Tabs_Text"; }
};

class TimelineOverlayView;

// Told which mark was clicked.
class TimelineOverlayViewDelegate {
 public:
  virtual ~TimelineOverlayViewDelegate();
  virtual void timelineOverlayNewMusicSelectionClicked(TimelineOverlayView& view, unsigned musicIndex) = 0;
  virtual void timelineOverlayNewTransitionSelectionClicked(TimelineOverlayView& view, unsigned transitionIndex) = 0;
  virtual void timelineOverlayTitlesClipIndexClicked(TimelineOverlayView& view, unsigned clipIndex) = 0;
};

class TimelineOverlayView : public TimelineOverlayViewIntf_t {
 public:
  // What the layout needs of a clip: its trimmed length, its place in the movie and its
  // cell frame on the strip.
  struct Clip_t {
    av::Time_t trimmedDuration = av::gcTimeZero;
    double startInMovie = 0;
    double endInMovie = 0;
    ak::Rect_t frame;
  };
  struct MusicTrack_t {
    av::Time_t duration = av::gcTimeZero;
    std::wstring name;
  };
  // A title's display time in seconds.
  struct TitleSpan_t {
    double start = 0;
    double duration = 0;
    double fade = 0;
  };
  using MusicInfoRenders_t = std::vector<MusicInfoRender>;
  using TransitionInfoRenders_t = std::vector<TransitionInfoRender>;
  using TitleInfoRenders_t = std::vector<TitleInfoRender>;

  static constexpr ak::Size_t scButtonFrameSize{22, 20};
  static constexpr const char* scMusicDragType = "KAVO-MusicTimelineDragType";
  static constexpr size_t npos = static_cast<size_t>(-1);

  explicit TimelineOverlayView(QWidget* parent = nullptr);
  ~TimelineOverlayView() override;
  TimelineOverlayView(const TimelineOverlayView&) = delete;
  TimelineOverlayView& operator=(const TimelineOverlayView&) = delete;

  // The widget that draws the marks and takes the mouse; it never takes keyboard focus.
  QWidget* view() const;

  // ---- Rebuilding ----
  // Music, then transitions, then titles; the music selection index is kept although every
  // new bar starts unselected.
  void updateForProjectInfo(const std::shared_ptr<ProjectInfo>& project) override;
  // Keeps the selected transition's index when it is still in the new list.
  void updateTransitionsForProjectInfo(const std::shared_ptr<ProjectInfo>& project) override;
  void updateTitlesForProjectInfo(const std::shared_ptr<ProjectInfo>& project) override;

  // ---- Layout (no view needed) ----
  // The bars of the tracks played one after the other from time 0 over the clips; `minWidth`
  // gets the end point of the last bar (6 without music). `fit` fits a name into a size.
  static MusicInfoRenders_t musicInfoRenders(const std::vector<MusicTrack_t>& tracks, const std::vector<Clip_t>& clips,
                                             double& minWidth,
                                             const std::function<std::wstring(const std::wstring&, ak::Size_t)>& fit);
  // Clip count + 1 buttons: the first clip's incoming transition, then every clip's
  // outgoing one.
  static TransitionInfoRenders_t transitionInfoRenders(
      const std::vector<Clip_t>& clips, const std::vector<std::shared_ptr<AbstractTransitionInfo>>& transitionsIn,
      const std::vector<std::shared_ptr<AbstractTransitionInfo>>& transitionsOut);
  // Position 0: before the clip; 1: at the end of the last clip; 2: after a clip.
  static ak::Rect_t transitionFrameFromClipFrame(const ak::Rect_t& clipFrame, int position);
  // At most one icon per clip, on each clip that a title (with its fades) overlaps.
  static TitleInfoRenders_t titleInfoRenders(const std::vector<Clip_t>& clips, const std::vector<TitleSpan_t>& titles);
  // "♫ " and the name, shortened with "…" until it fits the width less 3 (never below two
  // characters).
  static std::wstring drawnStringForMusicTitle(const std::wstring& name, ak::Size_t size);
  // {0, 9, view width, 20}.
  ak::Rect_t musicTimelineBackgroundRect() const;
  // Where a music bar dragged to the point would go: -1 outside the band's 0 ... 29 or
  // without bars, else the first bar whose right end is at or right of x, or the number
  // of bars right of them all.
  int indexOfMusicDragTargetAtPoint(const ak::Point_t& point) const;

  // ---- Selection ----
  void setSelectedMusicTrackIndex(size_t index);
  void setSelectedTransitionIndex(size_t index) override;
  void setSelectedTitleIconClipIndices(const std::set<size_t>& clipIndices) override;
  // The first selected transition button, npos when none.
  size_t selectedTransitionIndex() const override;
  std::shared_ptr<AbstractTransitionInfo> selectedTransitionInfo() const override;
  int musicSelIndex() const { return mMusicSelIndex; }
  void clearHover();
  void clearMusicSelection();
  void clearTransitionSelection() override;
  void clearTitleSelection() override;
  bool showAllTransitions() const override { return mShowAllTransitions; }
  void setShowAllTransitions(bool show) override;
  TimelineOverlayViewDelegate* delegate() const { return mDelegate; }
  void setDelegate(TimelineOverlayViewDelegate* delegate) { mDelegate = delegate; }

  const MusicInfoRenders_t& musicInfoRenders() const { return mMusicInfoRenders; }
  const TransitionInfoRenders_t& transitionInfoRenders() const { return mTransitionInfoRenders; }
  const TitleInfoRenders_t& titleInfoRenders() const { return mTitleInfoRenders; }
  int musicDragTargetIndex() const { return mMusicDragTargetIndex; }
  bool isDragging() const { return mIsDragging; }

  // Where the view takes the mouse (y up): every mark, hidden transition buttons too, and
  // the music band and its drop zone while there are bars. Elsewhere presses reach the
  // strip below.
  std::vector<ak::Rect_t> inputRects() const;
  // Called after every change of the marks' places (the owner updates its input region).
  void setMarksChangedHandler(std::function<void()> handler) { mMarksChanged = std::move(handler); }

  // ---- Mouse (points of the view, y up) ----
  void mouseDown(const ak::Point_t& point);
  // Hover: every music bar and title icon under the point is hovered.
  void mouseMoved(const ak::Point_t& point);
  // The same at the current mouse position.
  void mouseMoved();
  void mouseEntered();
  void mouseExited();
  bool hoverTimerRunning() const;
  // The music drag as the drag session sees it; each answers whether a move is allowed.
  bool draggingUpdated(const ak::Point_t& point);
  void draggingExited();
  bool performDragOperation(const ak::Point_t& point, bool sourceAllowsMove);
  // The context menu for the point; null for none. The caller owns the menu.
  QMenu* menuForEvent(const ak::Point_t& point);
  // A new menu titled "Contextual Menu".
  static QMenu* defaultMenu();

  // Paints the marks that meet the exposed rectangle (y down, the toolkit's), titles, then
  // transitions, then music on top, for the view's height.
  void draw(QPainter& painter, double viewHeight, const ak::Rect_t& exposed);

 private:
  friend class TimelineOverlayWidget;
  bool selectMusicInfoAtMouseLocation(const ak::Point_t& point);
  bool selectTransitionInfoAtMouseLocation(const ak::Point_t& point);
  bool selectTitleInfoAtMouseLocation(const ak::Point_t& point);
  void startMusicDrag(const ak::Point_t& point);
  void drawMusicOverlay(QPainter& painter, double height, double minX, double maxX);
  void drawTransitionOverlay(QPainter& painter, double height, double minX, double maxX);
  void drawTitlesOverlay(QPainter& painter, double height, double minX, double maxX);
  void drawMusicDragTargetAtPoint(QPainter& painter, const ak::Point_t& point, double height);
  ak::Point_t mouseViewLocation() const;
  void redraw();
  // The clips' lengths and cells; their places in the movie only with `movieTimes` (only the
  // title icons need them, and each asks the project to check every clip's place).
  static std::vector<Clip_t> clipsOf(const std::shared_ptr<ProjectInfo>& project, bool movieTimes);

  MusicInfoRenders_t mMusicInfoRenders;
  TransitionInfoRenders_t mTransitionInfoRenders;
  TitleInfoRenders_t mTitleInfoRenders;
  int mMusicSelIndex = -1;
  int mMusicDragTargetIndex = -1;
  std::unique_ptr<GUIDarkButtonCell> mDarkButtonCell;
  bool mLastMouseDownDidSelectMusic = false;
  bool mIsDragging = false;
  QTimer* mMouseMoveTimer = nullptr;
  bool mShowAllTransitions = false;
  TimelineOverlayViewDelegate* mDelegate = nullptr;
  QWidget* mView = nullptr;
  std::function<void()> mMarksChanged;
  // Laid-out bar titles, kept while the titles stay the same.
  struct DrawCache_t;
  std::unique_ptr<DrawCache_t> mDrawCache;
};

}  // namespace cw
