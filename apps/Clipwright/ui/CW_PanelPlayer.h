// What the transitions and titles panels ask of the edit player: the playhead, seeks
// without starting playback, the project's rebuilt movie, and redrawing the overlay. The
// application's instance forwards to the application delegate's edit playback controller;
// tests install a recording fake.
#pragma once

#include <memory>

#include "AV_Time.h"

class ProjectInfo;

namespace cw {

class MovieViewIntf_t;

class PanelPlayerIntf_t {
 public:
  virtual ~PanelPlayerIntf_t();
  virtual av::Time_t playerCurrentTime() const = 0;
  virtual void setMovieTime(av::Time_t time, bool playWhenReady) = 0;
  // The player shows the project's movie as it is built now.
  virtual void setMovieOfProject(ProjectInfo& project) = 0;
  virtual void movieTrackDidChange() = 0;
  // Recomputes the overlay for the current movie time and redraws it.
  virtual void refreshTelemetryOverlayData() = 0;
  virtual MovieViewIntf_t* movieView() const = 0;
};

// The application's edit player (each call does nothing while there is none).
PanelPlayerIntf_t& EditPanelPlayer();

}  // namespace cw
