/*
 * Builds the panels for text, graphic and interval rows by asking a replaceable set of makers
 * first and falling back to the designer's own controllers. The Make functions read that one
 * shared set at the moment of the call, so a replaced maker affects the panels made afterwards and
 * leaves existing ones alone.
 */
#include "DW_ElementPanelFactory.h"

#include "DW_GraphicElementViewController.h"
#include "DW_IntervalElementViewController.h"
#include "DW_TextElementViewController.h"
#include "HUD_GroupComponent.h"
#include "HUD_ImageComponent.h"
#include "HUD_TextComponent.h"

IntervalElementPanel::~IntervalElementPanel() = default;

namespace app {

ElementPanelMakers_t& ElementPanelFactory() {
  // Built on the first call and handed out by reference: a maker assigned through it stays in
  // force until it is overwritten.
  static ElementPanelMakers_t makers;
  return makers;
}

std::unique_ptr<ElementViewController> MakeTextElementPanel(std::weak_ptr<hud::TextComponent_t> text, long index) {
  if (const auto& make = ElementPanelFactory().text) return make(std::move(text), index);
  return std::make_unique<TextElementViewController>(std::move(text), index);
}

std::unique_ptr<ElementViewController> MakeGraphicElementPanel(std::weak_ptr<hud::ImageComponent_t> image,
                                                               long index) {
  if (const auto& make = ElementPanelFactory().graphic) return make(std::move(image), index);
  return std::make_unique<GraphicElementViewController>(std::move(image), index);
}

std::unique_ptr<IntervalElementPanel> MakeIntervalElementPanel(std::weak_ptr<hud::GroupComponent_t> group) {
  if (const auto& make = ElementPanelFactory().interval) return make(std::move(group));
  return std::make_unique<IntervalElementViewController>(std::move(group));
}

}  // namespace app
