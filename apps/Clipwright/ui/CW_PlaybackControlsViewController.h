// The bar of controls under a player: play and pause, the position slider with the time
// label, the volume slider, previous and next, full screen, the map button and the
// still-image button. The controls hold no playback state: each action goes to the playback
// controller, which pushes its state back through the setters. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "CW_PlaybackInterfaces.h"

class GUIScrubber;
namespace ak {
class Popover_t;
}
class PlaybackViewController;
class QAbstractButton;
class QLabel;
class QWidget;

class PlaybackControlsViewController : public cw::PlaybackControlsIntf_t {
 public:
  // What the application reported about the event behind a move of the position slider.
  enum class SliderEvent_t { leftMouseDown, leftMouseDragged, leftMouseUp, other };

  // `nibName` is "EditPlaybackControls" or "PopUpPlaybackControls" (the pop-up bar also
  // shows the volume label).
  PlaybackControlsViewController(PlaybackViewController* playbackController, const std::string& nibName,
                                 QWidget* parent = nullptr);
  ~PlaybackControlsViewController() override;
  PlaybackControlsViewController(const PlaybackControlsViewController&) = delete;
  PlaybackControlsViewController& operator=(const PlaybackControlsViewController&) = delete;

  QWidget* view() const;
  PlaybackViewController* playbackController() const { return mPlaybackController; }

  // ---- Pushed by the playback controller ----
  void setPlayButtonState(int state) override;
  void setSliderPercentage(double fraction) override;
  void setSliderLabel(const std::wstring& text) override;
  void updateControlsState(bool enabled) override;
  void setMapIsHidden(bool hidden);
  void setIsMapButtonEnabled(bool enabled);
  void fullScreenStateChanged(bool fullScreen);
  void setFrameCaptureLastUrl(const std::wstring& path) override { mFrameCaptureLastUrl = path; }
  const std::wstring& frameCaptureLastUrl() const { return mFrameCaptureLastUrl; }
  void showFrameCapturePopover(const std::wstring& text) override;

  // ---- Observable values (the next and previous buttons follow them) ----
  bool isNextEnabled() const;
  bool isPrevEnabled() const;

  // ---- Actions ----
  void playClicked();
  void playFullScreenClicked();
  void exitFullScreenClicked();
  void mapToggleClicked();
  void frameCaptureClicked();
  void playbackSliderMoved(SliderEvent_t event);
  void volumeSliderMoved();
  void nextClicked();
  void previousClicked();
  void viewStillFrameFileClicked();
  void showInFinderButtonClicked();

  // The full-screen, map and still-image work of the playback view; each is set by the
  // owner of that work.
  struct Actions_t {
    std::function<void()> playFullScreen;
    std::function<void()> exitFullScreen;
    std::function<void()> toggleMap;
    std::function<void()> captureFrame;
  };
  void setActions(Actions_t actions) { mActions = std::move(actions); }

  // ---- The controls, for the views around them and tests ----
  QAbstractButton* playButton() const { return mPlayButton; }
  GUIScrubber* playbackSlider() const { return mPlaybackSlider.get(); }
  GUIScrubber* volumeSlider() const { return mVolumeSlider.get(); }
  QAbstractButton* mapToggleButton() const { return mMapToggleButton; }
  QLabel* playbackTimeLabel() const { return mPlaybackTimeLabel; }
  QAbstractButton* nextButton() const { return mNextButton; }
  QAbstractButton* prevButton() const { return mPrevButton; }
  QAbstractButton* playFullScreenButton() const { return mPlayFullScreenButton; }
  QAbstractButton* exitFullScreenButton() const { return mExitFullScreenButton; }
  QAbstractButton* frameCaptureButton() const { return mFrameCaptureButton; }
  ak::Popover_t& frameCapturePopover() const { return *mFrameCapturePopover; }
  QLabel* frameCapturePopoverTextField() const { return mFrameCapturePopoverTextField; }
  bool observingClips() const { return mObservingClipsId != 0; }

 private:
  class EventFilter_t;
  void initSliders();
  void updateNavigationButtons();
  void selectedProjectInfoChanged(const std::shared_ptr<ProjectInfo>& oldValue,
                                  const std::shared_ptr<ProjectInfo>& newValue);
  void stopObservingClips();
  bool inClipMode() const;
  void switchMovie(bool forward);
  void runAction(const std::function<void()>& action, const char* name);

  PlaybackViewController* mPlaybackController;
  QWidget* mView;
  QAbstractButton* mPlayButton = nullptr;
  std::unique_ptr<GUIScrubber> mPlaybackSlider;
  std::unique_ptr<GUIScrubber> mVolumeSlider;
  QAbstractButton* mMapToggleButton = nullptr;
  QLabel* mPlaybackTimeLabel = nullptr;
  QLabel* mVolumeText = nullptr;
  QAbstractButton* mNextButton = nullptr;
  QAbstractButton* mPrevButton = nullptr;
  QAbstractButton* mPlayFullScreenButton = nullptr;
  QAbstractButton* mExitFullScreenButton = nullptr;
  QAbstractButton* mFrameCaptureButton = nullptr;
  std::unique_ptr<ak::Popover_t> mFrameCapturePopover;
  QLabel* mFrameCapturePopoverTextField = nullptr;
  QAbstractButton* mFrameCapturePopoverButton = nullptr;
  QAbstractButton* mFrameCapturePopoverShowInFinderButton = nullptr;
  bool mMovingSlider = false;
  std::wstring mFrameCaptureLastUrl;
  Actions_t mActions;
  uint64_t mMovieInfoObserverId = 0;
  uint64_t mSelectedProjectObserverId = 0;
  std::weak_ptr<ProjectInfo> mObservedProject;
  uint64_t mObservingClipsId = 0;
  EventFilter_t* mEventFilter = nullptr;
};
