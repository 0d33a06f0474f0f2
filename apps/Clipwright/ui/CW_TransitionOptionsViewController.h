// The transitions panel: edits the transition of the junction selected on the timeline
// (before the first clip, between two clips, or after the last one). The user picks one of
// six kinds and sets the duration with a piecewise slider (0.1 s to 1 s on its left half,
// 1 s to 10 s on its right half) or a typed number. A kind change rebuilds the movie and
// records one undo step at once; duration changes only store the value and wait until it
// has been still for 0.5 s before the rebuild and the undo step. A warning shows the
// shorter duration playback uses when the clips limit it.
//
// The edit player, the timeline and the application delegate are reached through
// CW_PanelPlayer.h and CW_PlaybackInterfaces.h. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "CW_PlaybackInterfaces.h"

class AbstractTransitionInfo;
class ClipInfo;
class ProjectInfo;
class QWidget;
namespace fnd {
class RunLoopTimer_t;
}

namespace cw {
class PanelPlayerIntf_t;
}

// The duration scale: the slider runs from -1 to 1; -1..0 covers 0.1 s..1 s, 0..1 covers
// 1 s..10 s. Durations outside 0.1..10 put the slider at its end.
double TransitionDurationForSliderValue(double value);
double TransitionSliderValueForDuration(double duration);

// The clips on both sides of the junction with that index in a project of n clips: index 0
// has only a fade-in clip (clip 0), index n only a fade-out clip (clip n-1), a larger
// index neither.
void fadeOutClipFadeInClipFromTransitionIndex(ProjectInfo& project, size_t index, std::shared_ptr<ClipInfo>& fadeOutClip,
                                              std::shared_ptr<ClipInfo>& fadeInClip);

// One kind in the panel's collection.
struct TransitionTypeRepObject {
  int type = 0;
  std::wstring title;
  std::wstring imageName;
};

class TransitionOptionsViewController : public cw::TransitionsPanelIntf_t {
 public:
  // The application's panel over the edit player.
  static TransitionOptionsViewController& sharedController();
  // A panel over that player (tests); its views are made at once.
  explicit TransitionOptionsViewController(cw::PanelPlayerIntf_t& player);
  ~TransitionOptionsViewController() override;
  TransitionOptionsViewController(const TransitionOptionsViewController&) = delete;
  TransitionOptionsViewController& operator=(const TransitionOptionsViewController&) = delete;

  QWidget* view() const;

  // ---- Called by the clip library page and the timeline window ----
  // The timeline shows all transitions; with none selected, the one after the clip under
  // the playhead is selected; then update().
  void updateForDisplay() override;
  // Sets the controls from the selected transition.
  void update() override;
  // The timeline stops showing all transitions and forgets its transition selection.
  void close() override;
  // Seeks to just before the selected junction (to 0 for the one before the first clip).
  void setMovieTimeFromSelectedTransition() override;

  // ---- Edits ----
  // A new transition of the kind between the two clips (either may be null), then
  // projectTransitionsChanged().
  void setTransition(int type, float duration, const std::shared_ptr<ClipInfo>& fadeOutClip,
                     const std::shared_ptr<ClipInfo>& fadeInClip);
  // Records the undo step and rebuilds the movie, the timeline marks and the controls.
  void projectTransitionsChanged();
  // The slider's action: the duration at its position.
  void durationSliderChanged();
  // The duration shown (and, for a selected real transition, stored after a quiet 0.5 s).
  double currentDuration() const { return mCurrentDuration; }
  void setCurrentDuration(double seconds);
  // The kind collection's selection changed to that position.
  void transitionTypeSelectionChanged(int position);
  bool hasPendingRebuild() const;

  // ---- Helpers ----
  const std::vector<TransitionTypeRepObject>& transitionTypeRepObjs() const { return mTransitionTypeRepObjs; }
  static std::vector<TransitionTypeRepObject> availableTransitions();
  // Position of the first item of the kind, or SIZE_MAX.
  size_t transitionRepObjIndexOfType(int type) const;
  static std::wstring localizedStringWithSeconds(double seconds);
  static std::wstring localizedStringWithSecondsString(const std::wstring& number);
  // The transition being edited: the timeline's selected one (null when none).
  std::shared_ptr<AbstractTransitionInfo> currentTransitionInfo() const;

  struct Views_t;
  // The panel's views, for its own source, the tests and the screenshots.
  Views_t& views() const { return *mViews; }

 private:
  void awakeFromNib();
  void currentDurationDidChange();
  void updateDurationWarning();
  void updateCrossFadeTitle();
  void showDurationInField();
  // The rebuild after a duration change, 0.5 s after the last one.
  void scheduleRebuild();

  cw::PanelPlayerIntf_t& mPlayer;
  std::vector<TransitionTypeRepObject> mTransitionTypeRepObjs;
  std::unique_ptr<Views_t> mViews;
  double mCurrentDuration = 0;
  // The waiting rebuild: through the action manager's merge timers (see scheduleRebuild), or
  // this timer when there is no action manager.
  std::shared_ptr<fnd::RunLoopTimer_t> mTransitionChangedTimer;
  bool mRebuildPending = false;
  // Tells a waiting rebuild whether the panel still exists.
  std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
  bool mIsUpdatingUI = false;
  // Set while the panel sets up its controls: the set-up values never reach a transition.
  bool mIsSettingUp = false;
};
