// Asks a view to redraw itself about sixty times a second for a given time, for animated
// drawing, and tells the drawing code how much time passed since its previous frame. The
// view is reached through the function that marks it as needing display; it must outlive
// the timer. The timer runs on the main run loop; starts from other threads are handed to
// the main thread.
#pragma once

#include <functional>
#include <memory>

#include "GRAPHICS_RenderIntf.h"

namespace graphics {

class RenderTimer_t : public RenderTimerIntf_t {
 public:
  explicit RenderTimer_t(std::function<void()> setNeedsDisplay);
  // Stops the timer.
  ~RenderTimer_t() override;
  RenderTimer_t(const RenderTimer_t&) = delete;
  RenderTimer_t& operator=(const RenderTimer_t&) = delete;

  // Redraws for `seconds` from now; a start while running keeps the timer and restarts
  // the time from now.
  void StartTimer(double seconds) override;
  // Seconds since the previous call or the start; the next call counts from now.
  float DeltaTime() const override;

  // The interval of the redraws.
  static constexpr int kIntervalMs = 16;

 private:
  struct State_t;
  std::shared_ptr<State_t> mState;
};

}  // namespace graphics
