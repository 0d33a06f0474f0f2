// The edit page composed: the edit player (the picture with its gauges over the playback
// controls), the clip strip under it with the timeline overlay over the strip, and the edit
// panels that the clip library's lower pane shows one at a time (trim, transitions, music,
// titles, overlays), with the overlay browser the overlays panel opens. Each part is its own
// controller; this object makes them, tells each one the others it talks to (the installed
// edit panels, timeline panels, movie-view links and overlay links) and answers what they
// ask of the pages around them: the edit player, the clip library's panel area, the main
// window and the undo journal.
//
// One per application delegate, made with its main window; main thread only. The delegate hands the
// strip, the player and the panels to the main window (addToPages) and the panel views to
// the clip library page (panelView). It must go after the main window (which hands the
// strip's and the player's views back) and before the clip library page (whose panel box
// holds the panels' views until then).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class AppDelegate;
class EditClipsViewController;
class MusicOptionsViewController;
class OverlayBrowserViewController;
class OverlayOptionsViewController;
class PlaybackView;
class PlaybackViewController;
class QWidget;
class TemplateUsersIntf_t;
class TitleOptionsViewController;
class TransitionOptionsViewController;
class TrimOptionsViewController;
namespace av {
class Player_t;
}

namespace cw {

struct MainWindowPages_t;

class EditPage {
 public:
  struct Settings_t {
    // Makes the edit player's player; none: the editor's player (sound device or null output).
    std::function<std::shared_ptr<av::Player_t>()> makePlayer;
    // The window the player's page is made in (the edit page takes it in from there).
    QWidget* parent = nullptr;
  };

  EditPage(::AppDelegate& app, Settings_t settings);
  ~EditPage();
  EditPage(const EditPage&) = delete;
  EditPage& operator=(const EditPage&) = delete;

  // Enters the clip strip, the edit player, the timeline overlay, the trim and music panels
  // into the main window's pages.
  void addToPages(MainWindowPages_t& pages);

  // The clip library's panels: 1 trim, 2 transitions, 3 music, 4 titles, 5 overlays.
  QWidget* panelView(int32_t kind);
  void closePanel(int32_t kind);
  void updatePanelForDisplay(int32_t kind);

  PlaybackViewController& editPlaybackController();
  // The edit player's page: the picture (beside the map) above the playback controls.
  PlaybackView& playbackView();
  QWidget* playerView();
  EditClipsViewController& clipStrip();
  TrimOptionsViewController& trimPanel();
  TransitionOptionsViewController& transitionsPanel();
  TitleOptionsViewController& titlesPanel();
  MusicOptionsViewController& musicPanel();
  // Made on first use (it registers with the quit and starts reading the template catalogue).
  OverlayOptionsViewController& overlayPanel();
  OverlayBrowserViewController& overlayBrowser();
  // The saved projects that show a template unchanged, as the overlays panel asks before it
  // deletes a template (the video gallery's answer, over the project records).
  TemplateUsersIntf_t& templateUsers();

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
};

}  // namespace cw
