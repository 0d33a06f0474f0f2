// Fades a component in and out at spans of movie time: the titles of a project appear,
// stay and fade out while the video plays or is exported. Made in code only, never read
// from a gauge file.
#pragma once

#include <list>
#include <mutex>

#include "HUD_Manipulation.h"

namespace hud {

class MovieTimeOpacityManipulation_t : public Manipulation_t {
 public:
  struct DisplayTime_t {
    double start = 0.0;     // movie time in seconds at which the component is fully shown
    double duration = 0.0;  // seconds fully shown
    double fade = 0.0;      // seconds of fade-in before the start and of fade-out after the end
  };
  using DisplayTimes_t = std::list<DisplayTime_t>;

  explicit MovieTimeOpacityManipulation_t(const DisplayTimes_t& displayTimes);
  MovieTimeOpacityManipulation_t(const MovieTimeOpacityManipulation_t& other);
  ~MovieTimeOpacityManipulation_t() override;

  std::unique_ptr<Manipulation_t> Clone() const override;

  // Scales the component's opacity by the opacity at the frame's movie time; nothing
  // without drawing modifiers or without a movie time in the value map.
  void Manipulate(graphics::RenderIntf_t& renderer, std::shared_ptr<DrawingModifiersIntf_t> modifiers,
                  const base::graphics::Rect_t& frame, const ValueData_t& value,
                  const ValueDataMap_t& values) const override;
  // Movie times do not move with the component.
  void UpdateForFramePositionChange(double dx, double dy) override;
  // Visible without a movie time; otherwise only where the opacity is above 0.
  bool IsVisiblePostManipulation(const base::graphics::Rect_t& frame, const ValueData_t& value,
                                 const ValueDataMap_t& values) const override;

  // The opacity at a movie time: the first display time whose span (widened by its fade)
  // holds the time decides; 0 outside every span.
  double OpacityAt(double movieTime) const;

  // A component holding this manipulation may be drawn on another thread while its
  // title's times change, so the list is replaced and read under a lock.
  DisplayTimes_t DisplayTimes() const;
  void DisplayTimes(const DisplayTimes_t& displayTimes);

 private:
  mutable std::mutex mMutex;
  DisplayTimes_t mDisplayTimes;
};

}  // namespace hud
