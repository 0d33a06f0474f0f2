#include "GRAPHICS_RenderTimer.h"

#include <chrono>
#include <cmath>
#include <mutex>

#include "FND_RunLoop.h"

namespace graphics {

// Shared with the timer's handler and with starts posted from other threads, which hold it
// weakly: once the render timer is gone they find nothing to do.
struct RenderTimer_t::State_t {
  using Clock_t = std::chrono::steady_clock;

  explicit State_t(std::function<void()> view) : setNeedsDisplay(std::move(view)) {}

  std::function<void()> setNeedsDisplay;
  mutable std::mutex lock;
  std::shared_ptr<fnd::RunLoopTimer_t> timer;
  mutable Clock_t::time_point previousDate = Clock_t::now();
  Clock_t::time_point startDate = Clock_t::now();
  double duration = 0;

  // On the main thread.
  static void Start(const std::shared_ptr<State_t>& state, double seconds) {
    std::lock_guard<std::mutex> guard(state->lock);
    state->duration = seconds;
    state->previousDate = state->startDate = Clock_t::now();
    if (state->timer && state->timer->IsValid()) return;
    std::weak_ptr<State_t> weak = state;
    state->timer = fnd::RunLoop_t::Main().AddTimer(std::chrono::milliseconds(kIntervalMs), true, [weak] {
      if (auto alive = weak.lock()) alive->Render();
    });
  }

  // Each tick: the view redraws; the run ends once its time has passed.
  void Render() {
    setNeedsDisplay();
    std::lock_guard<std::mutex> guard(lock);
    const std::chrono::duration<double> elapsed = Clock_t::now() - startDate;
    if (elapsed.count() > duration && timer) {
      timer->Invalidate();
      timer.reset();
    }
  }

  void TearDown() {
    std::lock_guard<std::mutex> guard(lock);
    if (timer) timer->Invalidate();
    timer.reset();
  }
};

RenderTimer_t::RenderTimer_t(std::function<void()> setNeedsDisplay)
    : mState(std::make_shared<State_t>(std::move(setNeedsDisplay))) {}

RenderTimer_t::~RenderTimer_t() { mState->TearDown(); }

void RenderTimer_t::StartTimer(double seconds) {
  fnd::RunLoop_t& main = fnd::RunLoop_t::Main();
  if (!main.IsCurrent()) {
    std::weak_ptr<State_t> weak = mState;
    main.Post([weak, seconds] {
      if (auto alive = weak.lock()) State_t::Start(alive, seconds);
    });
    return;
  }
  State_t::Start(mState, seconds);
}

float RenderTimer_t::DeltaTime() const {
  std::lock_guard<std::mutex> guard(mState->lock);
  const auto now = State_t::Clock_t::now();
  const std::chrono::duration<double> delta = now - mState->previousDate;
  mState->previousDate = now;
  return static_cast<float>(std::fabs(delta.count()));
}

}  // namespace graphics
