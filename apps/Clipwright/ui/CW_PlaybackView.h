// The window half of a player (layout "PlaybackView"): the movie on the left and the web map
// of the track on the right in a split view whose divider the player places itself, the
// controls under the picture, the navigation bar over it (pop-up player only), full-screen
// playback behind a black cloak, controls and cursor that hide while the picture plays and
// the mouse rests, and the keyboard (Escape and Space).
//
// It makes and owns the playback controller with its movie view, controls, navigation bar
// and map, and wires them together; the controller reaches it through
// cw::PlaybackPageIntf_t. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "CW_PlaybackInterfaces.h"
#include "CW_PlaybackViewController.h"

class MovieView;
class PlaybackControlsViewController;
class PlaybackNavBarViewController;
class QWidget;

namespace cw {

// The divider position that gives the movie the widest width at which the whole picture
// fits into a split view of that size: a zero natural width counts as 1920 and a zero
// height as 1080; the movie gets at least 224 points, and the map at least 255 unless the
// movie's minimum takes them. `evenly`: half the width.
double OptimalMovieViewWidth(double splitWidth, double splitHeight, double naturalWidth, double naturalHeight,
                             bool evenly);

}  // namespace cw

// The split view of the player: two panes side by side, the divider hidden and not
// draggable (the player places it). A pane is one of its subviews or not (removed), and
// shown or hidden.
class PlaybackControllerSplitView {
 public:
  static constexpr double kDividerWhite = 0.2f;

  explicit PlaybackControllerSplitView(QWidget* parent);
  ~PlaybackControllerSplitView();
  PlaybackControllerSplitView(const PlaybackControllerSplitView&) = delete;
  PlaybackControllerSplitView& operator=(const PlaybackControllerSplitView&) = delete;

  QWidget* view() const;
  // The left and right panes (always made; the right one may be out of the split).
  QWidget* primaryPane() const;
  QWidget* secondaryPane() const;
  bool secondaryIsSubview() const;
  void addSecondaryPane();
  void removeSecondaryPane();
  // The divider position: the left pane's right edge.
  double dividerPosition() const;
  void setPosition(double position);
  // Fits the panes to the split view: the left pane keeps its width (the whole width when
  // the right pane is out or hidden), the right pane takes the rest.
  void adjustSubviews();
  // Called with the old size when the split view was resized (before adjustSubviews).
  void setResizeHandler(std::function<void(double oldWidth, double oldHeight)> handler);

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
};

class PlaybackView final : public cw::PlaybackPageIntf_t {
 public:
  static constexpr double kMinimumMovieWidth = 224;
  static constexpr double kMinimumMapWidth = 255;
  static constexpr double kSplitterAnimationSeconds = 0.3f;
  static constexpr double kSplitterEndTolerance = 0.01;
  static constexpr int kQueuedActionDelayMs = 100;
  static constexpr int kCloakFadeMs = 300;
  static constexpr int kMouseIdleMs = 2000;
  static constexpr double kMouseRestThreshold = 0.1f;
  static constexpr double kBarAlpha = 0.95;

  // `controlsNibName` is "EditPlaybackControls" or "PopUpPlaybackControls"; `showNavBar`
  // adds the navigation bar (the pop-up player). The map comes from
  // cw::MakeMapViewController (none when no maker is installed).
  PlaybackView(PlaybackViewController::PlayerFactory_t makePlayer, const std::string& controlsNibName, bool showNavBar,
               QWidget* parent = nullptr);
  ~PlaybackView() override;
  PlaybackView(const PlaybackView&) = delete;
  PlaybackView& operator=(const PlaybackView&) = delete;

  // The controller's view.
  QWidget* view() const;
  PlaybackViewController& controller() const;
  MovieView& movieView() const;
  PlaybackControlsViewController& controls() const;
  PlaybackNavBarViewController* navBar() const;
  PlaybackControllerSplitView& splitView() const;
  QWidget* backgroundBox() const;
  // Replaces the map (tests install their own); null: none.
  void setMapViewController(std::unique_ptr<cw::MapViewIntf_t> map);
  cw::MapViewIntf_t* mapViewController() const;

  // ---- The split between movie and map ----
  void setPrimaryView(QWidget* view) override;
  double optimalMovieViewWidth() const;
  void moveSplitterToPosition(double position, bool animate);
  // Runs the animation in a nested event loop and returns when the divider has arrived.
  void animateSplitterToPosition(double target);
  void hideMapAnimate(bool animate);
  void unhideMapAnimate(bool animate);
  void toggleMap();
  void beginSplitMovieAndMapEvenly() override;
  void endSplitMovieAndMapEvenly() override;
  void updateSplitViewSubviews() override;
  void addSecondaryView();
  void removeSecondaryView();
  void layOutMapForPlayback() override;
  bool isAnimatingSplitter() const { return mIsAnimatingSplitter; }
  bool splitMovieAndMapEvenly() const { return mSplitMovieAndMapEvenly; }
  bool mapIsHidden() const;
  // The operation run 0.1 s after the running divider animation ends ("exitFullScreen").
  void queueActionAfterSplitterAnimation(const std::string& action) { mSplitterAnimationEndQueuedAction = action; }

  // ---- Full screen and the cloak ----
  void playFullScreen();
  void exitFullScreen();
  bool isFullScreen() const { return mIsFullScreen; }
  void animateInFullscreenCloakWithCompletionHandler(std::function<void()> handler);
  void animateOutFullscreenCloakWithCompletionHandler(std::function<void()> handler);
  QWidget* cloakWindow() const;
  QWidget* fullScreenWindow() const;

  // ---- Controls and cursor that hide themselves ----
  void hideControls();
  void unhideControls() { unhideControlsAndAnimate(true); }
  void unhideControlsAndAnimate(bool animate);
  void hideCursor();
  void unhideCursor();
  bool controlsAreHidden() const { return mControlsAreHidden; }
  bool cursorIsHidden() const { return mCursorIsHidden; }
  void mouseMoved();
  void resetMouseMovedTimer() override;
  void mouseTimerFired();
  bool mouseTimerIsArmed() const;
  void pausedPlayerUpdated() override;
  void viewWillDetachFromWindow();
  void viewDidAttachToWindow();

  // The key-down rule of the player's window (key code as the platform gives it); true:
  // the event is consumed.
  bool handleKeyDown(int key, QWidget* receiver);

 private:
  class Filter_t;
  void layOutBars();
  void fitMapToPane();
  void fitPrimaryToPane();
  void resizeSubviewsWithOldSize();
  bool sourceHasTrack() const;
  void runQueuedAction(const std::string& action);
  QWidget* mainWindowForScreen() const;

  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  bool mIsAnimatingSplitter = false;
  bool mSplitMovieAndMapEvenly = false;
  std::string mSplitterAnimationEndQueuedAction;
  bool mIsFullScreen = false;
  bool mRestoreMapOnExitFullscreen = false;
  bool mControlsAreHidden = false;
  bool mCursorIsHidden = false;
};
