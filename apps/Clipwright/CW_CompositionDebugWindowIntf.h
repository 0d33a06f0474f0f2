// A composition debug window as the players and the export fill it: enabled from the
// debug menu, shown with its view synchronised to a composition, its video composition and
// audio mix, sized to the view's ideal height and titled. The application keeps two, one
// for playback and one for export; the playback one is installed for the players here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace av {
class MutableComposition_t;
class Player_t;
struct AudioMix_t;
struct VideoComposition_t;
}  // namespace av

namespace cw {

class CompositionDebugWindowIntf_t {
 public:
  virtual ~CompositionDebugWindowIntf_t();
  virtual bool isEnabled() const = 0;
  // Shows the window and orders it to the front.
  virtual void showWindow() = 0;
  // The view describes these from now on (each may be null; see CompositionDebugDescription_t).
  virtual void synchronizeToComposition(std::shared_ptr<const av::MutableComposition_t> composition,
                                        std::shared_ptr<const av::VideoComposition_t> videoComposition,
                                        std::shared_ptr<const av::AudioMix_t> audioMix) = 0;
  // The player whose time the view's marker follows; null removes the marker.
  virtual void setPlayer(const std::shared_ptr<av::Player_t>& player) = 0;
  // The view's ideal height: the renderer's height.
  virtual int64_t idealViewHeight() const = 0;
  // Keeps the window's place and width and gives it this height.
  virtual void setWindowHeight(double height) = 0;
  virtual void setTitle(const std::wstring& title) = 0;
};

// The playback window, installed by the application delegate; null when none.
CompositionDebugWindowIntf_t* ProjectCompositionDebugWindow();
void SetProjectCompositionDebugWindow(CompositionDebugWindowIntf_t* window);

}  // namespace cw
