// The composition debug view: a dark grey view that draws the description of a composition
// through the composition debug renderer, and a red time marker at the player's time,
// painted again on every tick and seek of the player. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "CW_CompositionDebugInfo.h"

class CompositionDebugRenderer;
class QWidget;
namespace av {
class Player_t;
}

class CompositionDebugView {
 public:
  explicit CompositionDebugView(QWidget* parent = nullptr);
  ~CompositionDebugView();
  CompositionDebugView(const CompositionDebugView&) = delete;
  CompositionDebugView& operator=(const CompositionDebugView&) = delete;

  QWidget* view() const;

  // Collects the records of each object given and makes a new renderer; redraws.
  void synchronizeToComposition(std::shared_ptr<const av::MutableComposition_t> composition,
                                std::shared_ptr<const av::VideoComposition_t> videoComposition,
                                std::shared_ptr<const av::AudioMix_t> audioMix);
  // The renderer's height; 20 before the first synchronisation.
  int64_t idealViewHeight() const;

  // The player the marker follows (held weakly); null removes the marker.
  void setPlayer(const std::shared_ptr<av::Player_t>& player);
  std::shared_ptr<av::Player_t> player() const;

  const CompositionDebugDescription_t& description() const;
  const std::shared_ptr<CompositionDebugRenderer>& renderer() const;
  // The marker's centre in the last drawing; none when none was drawn.
  std::optional<double> markerPosition() const;

  // Draws the description into the view's bounds, then the marker.
  void drawRect();
  // The marker at the player's time, when there is a player and a composition.
  void drawPlayerTimeSyncBar();

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
};
