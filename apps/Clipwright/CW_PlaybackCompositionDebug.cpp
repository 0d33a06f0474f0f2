// The playback controller's part in the composition debug window: while the window is
// enabled, each new or refreshed item is shown there, with the marker following the player.
#include "AV_Player.h"
#include "CW_CompositionDebugWindowIntf.h"
#include "CW_PlaybackViewController.h"
#include "PROJECT_MovieInfo.h"

void PlaybackViewController::showCompositionDebugView() {
  cw::CompositionDebugWindowIntf_t* window = cw::ProjectCompositionDebugWindow();
  if (!window || !window->isEnabled() || !mPlayer) return;
  const std::shared_ptr<av::PlayerItem_t> item = mPlayer->currentItem();
  if (!item) return;
  window->showWindow();
  window->synchronizeToComposition(item->source().composition, item->videoComposition(), item->audioMix());
  window->setPlayer(mPlayer);
  window->setWindowHeight(static_cast<double>(window->idealViewHeight()));
  const std::wstring name = mMovieInfo ? mMovieInfo->name() : std::wstring();
  window->setTitle(L"Composition Debug Viewer for Project \"" + name + L"\"");
}
