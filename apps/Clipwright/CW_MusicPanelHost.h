// What the music panel asks of the pages around it: the edit player (its time, its movie's
// length, seeks and refreshes), the clip library page's secondary view, the timeline
// overlay's music bars, the action manager for undo steps, and the window for sheets. The
// application implements it over the edit PlaybackViewController, the clip library page and
// the timeline overlay window; tests use a recording fake.
#pragma once

#include <cstdint>
#include <memory>

#include "AV_Time.h"

class ActionManager;
class ProjectInfo;
class QWidget;

namespace cw {

class MusicPanelHostIntf_t {
 public:
  virtual ~MusicPanelHostIntf_t() = default;

  // ---- The edit player (PlaybackViewController) ----
  // The player is in edit mode (mode 2).
  virtual bool isInEditMode() = 0;
  virtual bool isPlaying() = 0;
  virtual void togglePlayback() = 0;
  virtual av::Time_t playerCurrentTime() = 0;
  virtual void setMovieTime(av::Time_t time) = 0;
  // The length of the player's movie.
  virtual av::Time_t movieDuration() = 0;
  virtual void refreshMovie() = 0;
  virtual void refreshAudioMix() = 0;

  // ---- The clip library page: its secondary view (3 is the music panel) ----
  virtual int32_t secondaryView() = 0;
  virtual void setSecondaryView(int32_t view) = 0;

  // ---- The timeline overlay (its view's music bars, its window's refresh) ----
  // The music bar shown selected; -1 for none.
  virtual void setTimelineSelectedMusicTrack(int64_t index) = 0;
  virtual void updateTimelineForProjectInfo(const std::shared_ptr<ProjectInfo>& project) = 0;

  // ---- Undo steps and sheets ----
  virtual ActionManager* actionManager() = 0;
  // The window sheets and alerts go on; null: none is shown.
  virtual QWidget* sheetWindow() = 0;
};

}  // namespace cw
