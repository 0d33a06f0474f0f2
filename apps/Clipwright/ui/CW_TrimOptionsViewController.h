// The trim panel: edits the clip selected in the clip strip. Its scrubber (the trim slider)
// follows the edit player's playhead inside the clip and moves it when dragged; at the knob
// the user trims away the part before or after it, splits the clip, or restores its full
// length, and steps the playhead a frame at a time. Each edit is one undo step, after which
// the movie is rebuilt, the timeline marks and the project's titles follow and a short note
// points at the knob. The panel also holds the clip's speed (seven steps), volume, picture
// and acceleration-data rotation and the switch for its data overlays, and it embeds the
// log alignment panel beside its scrubber.
//
// The edit player, the clip strip, the timeline and the application delegate are reached
// through CW_PlaybackInterfaces.h. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "AV_Time.h"
#include "BASE_Geometry.h"
#include "CW_PlaybackInterfaces.h"
#include "GUI_Scrubber.h"

class ClipInfo;
class GUIPopUpWindowController;
class ProjectInfo;
class QWidget;
class TrackEditViewController;

namespace cw {
class GpsLogChooserIntf_t;
}

// The user default that remembers that the move-slider tip was shown once.
inline constexpr char cTrimControlsTipShownKey[] = "TrimControlsTipShown";
// Posted (no object) after every edit that changes the length of the project's movie.
inline constexpr char cProjectDurationChangedNotification[] = "ProjectDurationChanged";

class TrimOptionsViewController : public cw::TrimPanelIntf_t, private GUIScrubberDelegate {
 public:
  // The one panel of the program, installed by the application once the edit player exists
  // (null before).
  static TrimOptionsViewController* sharedController();
  static void setSharedController(TrimOptionsViewController* panel);

  // The panel of the edit player; `chooser` is the log alignment panel's log chooser.
  TrimOptionsViewController(cw::EditPlaybackIntf_t& playbackController, std::unique_ptr<cw::GpsLogChooserIntf_t> chooser);
  ~TrimOptionsViewController() override;
  TrimOptionsViewController(const TrimOptionsViewController&) = delete;
  TrimOptionsViewController& operator=(const TrimOptionsViewController&) = delete;

  QWidget* view() const;

  // ---- Activation ----
  void activateForProjectInfo(const std::shared_ptr<ProjectInfo>& project, const std::shared_ptr<ClipInfo>& clip) override;
  void deactivate() override;
  void close() override { deactivate(); }
  const std::shared_ptr<ProjectInfo>& projectInfo() const { return mProjectInfo; }
  const std::shared_ptr<ClipInfo>& clipInfo() const { return mClipInfo; }

  // ---- Following playback ----
  void updateForPlaybackTime(av::Time_t time) override;
  void updateForPlaybackTime() override;
  void setClipPercentage(double fraction) override;
  void incrementClip() override;
  void decrementClip() override;
  // The time within the clip and the movie time of a fraction of the clip's trimmed length.
  av::Time_t clipTimeForPercentageOfClip(float fraction) const;
  av::Time_t movieTimeForClipPercentage(double fraction) const;
  double trimSliderValue() const;
  bool canTrim() const { return mCanTrim; }

  // ---- Edits ----
  bool clearTrimEnabled() const override;
  void clearTrimClicked() override;
  void trimLeftClicked();
  void trimRightClicked();
  void splitClicked();
  void trimSliderMoved();
  void incrementClicked() { incrementClip(); }
  void decrementClicked() { decrementClip(); }
  void playPauseClicked();
  void closeNotePopUpClicked();
  // Handles a key of the note or the options box: Delete (127) and forward delete (0xF728)
  // remove the selected clip unless a log is being aligned. True when handled.
  bool performKeyEquivalent(const std::wstring& characters);

  // ---- Speed, volume, rotation and the overlay switch ----
  // Speed steps in percent, slowest first.
  static const std::vector<std::wstring>& speedSliderValues();
  void speedSliderMoved();
  void volumeSliderMoved();
  void rotateMovieButtonClicked();
  void rotateTrackButtonClicked();
  void toggleOverlaysClicked();
  void updateSliders();
  void updateFlipButtons();
  void volumeUpdated();
  void addTogglesOverlaysButton();
  // Whether the clip's log carries acceleration data (its first trackpoint has a sample).
  static bool clipHasAccelerationData(const ClipInfo& clip);

  // ---- The log alignment panel ----
  void updateTrackEditView() override;
  TrackEditViewController* trackEditPanel() const { return mTrackEditViewController.get(); }
  cw::TrackEditPanelIntf_t* trackEditViewController() override;
  bool isAdjustingTrack() const override { return mIsAdjustingTrack; }
  void setIsAdjustingTrack(bool adjusting) override;

  // ---- Notes and the trim pop-up ----
  void showMoveSliderHint();
  void showTrimCalloutNote(const std::wstring& text);
  void showTrimUpdateNote(const std::wstring& text);
  // The text of the note shown last (empty when none is open).
  std::wstring noteText() const;
  bool noteIsOpen() const;
  GUIPopUpWindowController* trimPopUp() const { return mTrimOptionsPopUp.get(); }
  GUIPopUpWindowController* notePopUp() const { return mNoteController.get(); }
  void updateTrimPopUp();
  // The frame of a pop-up of that content size at the callout point (screen coordinates),
  // kept 10 points inside the trim slider's area `bounds`.
  static ak::Rect_t popUpFrameForCalloutPoint(const ak::Point_t& point, const ak::Size_t& size, const ak::Rect_t& bounds);

  struct Views_t;
  // The panel's widgets, for its own source and the tests.
  Views_t& views() const { return *mViews; }

 private:
  void knobUpdated(GUIScrubber* scrubber) override;
  void buildViews();
  void updateTrimButtons();
  void updateTrimText();
  void updateCurrentTimeText(av::Time_t clipTime);
  void pauseIfPlaying();
  void didTrimAndSetMovieTime(av::Time_t time, const char* undoKey, const char* redoKey);
  void afterDelay(std::function<void()> work);
  void showNote(const std::wstring& text, const base::graphics::Color_t* background, const base::graphics::Color_t* textColor);
  void initTrimPopUp();
  ak::Point_t calloutPoint() const;
  // The trim slider's area (its superview) on the screen, which pop-ups and notes keep inside.
  ak::Rect_t sliderAreaOnScreen() const;
  void turnMovie(bool alsoTrack);
  void toggleOverlays();
  void usage(const wchar_t* event) const;

  cw::EditPlaybackIntf_t& mPlaybackController;
  std::unique_ptr<Views_t> mViews;
  std::shared_ptr<ProjectInfo> mProjectInfo;
  std::shared_ptr<ClipInfo> mClipInfo;
  std::unique_ptr<GUIPopUpWindowController> mTrimOptionsPopUp;
  std::unique_ptr<TrackEditViewController> mTrackEditViewController;
  ak::Size_t mTrimOptionsPopUpSize{0, 0};
  bool mIgnorePlaybackTimeUpdates = false;
  bool mIsAdjustingTrack = false;
  bool mCanTrim = false;
  std::unique_ptr<GUIPopUpWindowController> mNoteController;
  // Lives as long as the panel: delayed work checks it.
  std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};
