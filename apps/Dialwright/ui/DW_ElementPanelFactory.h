// How the elements table makes the panels of text, image ("graphic") and interval rows:
// a small factory of three makers, which a test may replace. An empty maker makes the
// designer's own panel of that kind. The track-line and graph-line panels are made by the
// table directly. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "DW_ElementViewControllers.h"

namespace hud {
class GroupComponent_t;
class ImageComponent_t;
class TextComponent_t;
}  // namespace hud

// The panel of the interval markings of one group: one row of the elements table however
// many markings the group has. Its list index is that of its first marking.
class IntervalElementPanel : public ElementViewController {
 public:
  IntervalElementPanel() : ElementViewController(-1) {}
  ~IntervalElementPanel() override;
  // Appends a marking with its list index; a marking that no longer exists is ignored.
  virtual void addTextComponent(std::weak_ptr<hud::TextComponent_t> marking, long componentListIndex) = 0;
  virtual int intervalsCount() const = 0;
  // The markings in list order.
  virtual std::vector<std::weak_ptr<hud::TextComponent_t>> intervalComponentPtrs() const = 0;
  // Selects the marking at the position of the panel's own list (the one before is
  // deselected); componentPtr() then answers it.
  virtual void selectInterval(int position) = 0;
};

namespace app {

struct ElementPanelMakers_t {
  std::function<std::unique_ptr<ElementViewController>(std::weak_ptr<hud::TextComponent_t>, long)> text;
  std::function<std::unique_ptr<ElementViewController>(std::weak_ptr<hud::ImageComponent_t>, long)> graphic;
  std::function<std::unique_ptr<IntervalElementPanel>(std::weak_ptr<hud::GroupComponent_t>)> interval;
};

// The makers in use; an empty maker makes the default panel of its kind.
ElementPanelMakers_t& ElementPanelFactory();

std::unique_ptr<ElementViewController> MakeTextElementPanel(std::weak_ptr<hud::TextComponent_t> text, long index);
std::unique_ptr<ElementViewController> MakeGraphicElementPanel(std::weak_ptr<hud::ImageComponent_t> image, long index);
std::unique_ptr<IntervalElementPanel> MakeIntervalElementPanel(std::weak_ptr<hud::GroupComponent_t> group);

}  // namespace app
