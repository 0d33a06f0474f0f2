/*
 * Tracks a base, a current and a previous opacity under one mutex. A drawing thread takes private
 * modifiers from BeginPass, lets manipulations multiply them, colours with ModifyColor and hands
 * them to EndPass, where the last pass to finish sets the current opacity.
 */
#include "HUD_DrawingModifiers.h"

#include <algorithm>

namespace hud {

DrawingModifiers_t::DrawingModifiers_t(const DrawingModifiers_t& other) : DrawingModifiersIntf_t() {
  // Only the source needs locking, as no other thread can know the new object yet.
  std::lock_guard<std::mutex> lock(other.mMutex);
  mBaseOpacity = other.mBaseOpacity;
  mCurrentOpacity = other.mCurrentOpacity;
  mPreviousOpacity = other.mPreviousOpacity;
}

DrawingModifiers_t& DrawingModifiers_t::operator=(const DrawingModifiers_t& other) {
  if (&other == this) return *this;
  // Both mutexes are taken together without deadlock, even if another thread assigns the opposite
  // way. The self check above keeps one mutex from being locked twice.
  std::scoped_lock lock(mMutex, other.mMutex);
  mBaseOpacity = other.mBaseOpacity;
  mCurrentOpacity = other.mCurrentOpacity;
  mPreviousOpacity = other.mPreviousOpacity;
  return *this;
}

void DrawingModifiers_t::BeginManipulation() {
  std::lock_guard<std::mutex> lock(mMutex);
  mPreviousOpacity = mCurrentOpacity;
  mCurrentOpacity = mBaseOpacity;
}

void DrawingModifiers_t::OpacityMultiplier(double factor) {
  std::lock_guard<std::mutex> lock(mMutex);
  // Written so that a factor that is not a number leaves the component invisible.
  const double opacity = factor * mCurrentOpacity;
  // Clamping follows each factor, so order matters: from 1.0, factors 0.5 then 4 give 1.0, but 4
  // then 0.5 give 0.5.
  mCurrentOpacity = opacity > 0.0 ? std::min(opacity, 1.0) : 0.0;
}

bool DrawingModifiers_t::ModifiersChanged() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mCurrentOpacity != mPreviousOpacity;
}

base::graphics::Color_t DrawingModifiers_t::ModifyColor(const base::graphics::Color_t& color) const {
  std::lock_guard<std::mutex> lock(mMutex);
  base::graphics::Color_t result = color;
  // Scales the given alpha, not an earlier result: 255 at opacity 0.5 is 127.5, stored as 127.
  result.a = static_cast<uint8_t>(static_cast<double>(color.a) * mCurrentOpacity);
  return result;
}

double DrawingModifiers_t::CurrentOpacity() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mCurrentOpacity;
}

std::shared_ptr<DrawingModifiers_t> DrawingModifiers_t::BeginPass() const {
  auto pass = std::make_shared<DrawingModifiers_t>();
  std::lock_guard<std::mutex> lock(mMutex);
  pass->mBaseOpacity = mBaseOpacity;
  pass->mCurrentOpacity = mBaseOpacity;
  pass->mPreviousOpacity = mCurrentOpacity;
  return pass;
}

void DrawingModifiers_t::EndPass(const DrawingModifiers_t& pass) {
  if (&pass == this) return;
  // Read before the own lock is taken, so the two mutexes are never held together.
  const double opacity = pass.CurrentOpacity();
  std::lock_guard<std::mutex> lock(mMutex);
  mPreviousOpacity = mCurrentOpacity;
  mCurrentOpacity = opacity;
}

}  // namespace hud
