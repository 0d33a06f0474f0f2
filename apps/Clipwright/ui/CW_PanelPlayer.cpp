/*
 * Forwards the panels' calls to the application delegate's edit playback controller. The
 * controller is looked up afresh on each call, so the one shared object holds no state and no
 * pointer that could go stale when the controller is replaced.
 */
#include "CW_PanelPlayer.h"

#include "AV_Player.h"
#include "CW_PlaybackInterfaces.h"
#include "CW_PlaybackViewController.h"
#include "PROJECT_ProjectInfo.h"

namespace cw {

PanelPlayerIntf_t::~PanelPlayerIntf_t() = default;

namespace cw_panel_player {

PlaybackViewController* Controller() {
  AppDelegateIntf_t* app = AppDelegate();
  return app ? app->editPlaybackController() : nullptr;
}

class EditPanelPlayer_t : public PanelPlayerIntf_t {
 public:
  av::Time_t playerCurrentTime() const override {
    PlaybackViewController* player = Controller();
    // Zero also stands for a missing player, so a caller cannot tell that from a playhead at the
    // start.
    return player ? player->playerCurrentTime() : av::gcTimeZero;
  }
  void setMovieTime(av::Time_t time, bool playWhenReady) override {
    if (PlaybackViewController* player = Controller()) player->setMovieTime(time, playWhenReady);
  }
  void setMovieOfProject(ProjectInfo& project) override {
    PlaybackViewController* player = Controller();
    if (!player) return;
    av::PlayerSource_t source;
    source.composition = project.movie();
    player->setMovie(source);
  }
  void movieTrackDidChange() override {
    if (PlaybackViewController* player = Controller()) player->movieTrackDidChange();
  }
  void refreshTelemetryOverlayData() override {
    if (PlaybackViewController* player = Controller()) player->refreshTelemetryOverlayData();
  }
  MovieViewIntf_t* movieView() const override {
    PlaybackViewController* player = Controller();
    // Null while there is no player, so callers have to test it.
    return player ? player->movieView() : nullptr;
  }
};

}  // namespace cw_panel_player

PanelPlayerIntf_t& EditPanelPlayer() {
  // Created on the first call and shared by all callers.
  static cw_panel_player::EditPanelPlayer_t player;
  return player;
}

}  // namespace cw
