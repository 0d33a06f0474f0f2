// What the edit player's picture asks of the pages around it while the user arranges the
// overlay on it, beside the titles panel and the timeline view of the edit panels: the clip
// strip panel (a clip dropped on the picture) and the clip library's panel area (which edit
// panel is shown, and the clip collection a clip drag comes from). Each page installs itself at start-up (tests install recording
// fakes); while one is missing its calls are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class ProjectInfo;
class RawMovieInfo;
class QObject;
namespace hud {
class TitleWidget_t;
class WidgetDock_t;
}  // namespace hud

namespace cw {

// The panel-area numbers of the edit panels: 0 clip collection, 1 trim, 2 transitions,
// 3 music, 4 titles, 5 overlays, -1 none.
constexpr int32_t cSecondaryViewTrim = 1;
constexpr int32_t cSecondaryViewTransitions = 2;
constexpr int32_t cSecondaryViewMusic = 3;
constexpr int32_t cSecondaryViewTitles = 4;
constexpr int32_t cSecondaryViewOverlay = 5;

// The clip strip panel (EditClipsViewController).
class ClipInsertionIntf_t {
 public:
  virtual ~ClipInsertionIntf_t();
  // Inserts the clip into the selected project at that index; false when refused.
  virtual bool insertRawMovie(const std::shared_ptr<RawMovieInfo>& movie, size_t index) = 0;
  virtual void selectClipAtIndex(size_t index) = 0;
};

// The clip library page's panel area.
class PanelAreaIntf_t {
 public:
  virtual ~PanelAreaIntf_t();
  virtual int32_t secondaryView() const = 0;
  virtual void setSecondaryView(int32_t kind) = 0;
  // Whether a drag started in the clip collection view (the drag's source object).
  virtual bool isClipCollectionView(const QObject* dragSource) const = 0;
};

struct MovieViewLinks_t {
  ClipInsertionIntf_t* clips = nullptr;
  PanelAreaIntf_t* panelArea = nullptr;
};
const MovieViewLinks_t& MovieViewLinks();
void SetMovieViewLinks(const MovieViewLinks_t& links);

}  // namespace cw
