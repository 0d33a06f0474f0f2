/*
 * Turns the movie time in the value map into an opacity by searching a list of time spans, then
 * uses it both to hide the component at 0 and to scale its opacity otherwise. The list may be
 * replaced while another thread draws, so every access to a finished object's list holds the
 * mutex.
 */
#include "HUD_MovieTimeOpacityManipulation.h"

#include <algorithm>

#include "HUD_DrawingModifiers.h"

namespace hud {

namespace hud_movietimeopacitymanipulation {

// The shortest fade: a span without one still starts and ends on a ramp.
constexpr double cMinimumFade = 0.01;

// The movie time of the frame, when the value map holds one.
const base::containers::optional<double>* MovieTime(const ValueDataMap_t& values) {
  // The pointer leads into the caller's map and is valid only as long as that entry is.
  const auto found = values.find(ValueDataType_t::movieTime);
  if (found == values.end() || !found->second.value) return nullptr;
  return &found->second.value;
}

}  // namespace hud_movietimeopacitymanipulation

MovieTimeOpacityManipulation_t::MovieTimeOpacityManipulation_t(const DisplayTimes_t& displayTimes)
    : mDisplayTimes(displayTimes) {}

// Written by hand because a mutex cannot be copied: the other's list is read under its lock, and
// the copy gets its own mutex. Clone relies on this.
MovieTimeOpacityManipulation_t::MovieTimeOpacityManipulation_t(const MovieTimeOpacityManipulation_t& other)
    : Manipulation_t(other), mDisplayTimes(other.DisplayTimes()) {}

MovieTimeOpacityManipulation_t::~MovieTimeOpacityManipulation_t() = default;

std::unique_ptr<Manipulation_t> MovieTimeOpacityManipulation_t::Clone() const {
  return std::make_unique<MovieTimeOpacityManipulation_t>(*this);
}

double MovieTimeOpacityManipulation_t::OpacityAt(double t) const {
  std::lock_guard<std::mutex> lock(mMutex);
  for (const DisplayTime_t& entry : mDisplayTimes) {
    // The negated test also skips a duration that is not a number.
    if (!(entry.duration > 0.0)) continue;
    // The lower bound keeps the divisor of both ramps above 0.
    const double f = std::max(entry.fade, hud_movietimeopacitymanipulation::cMinimumFade);
    const double end = entry.start + entry.duration;
    // The first span that holds the time wins, even if a later overlapping one would give a higher
    // opacity.
    if (!(entry.start - f <= t && t <= end + f)) continue;
    if (entry.start <= t && t <= end) return 1.0;
    // With start 10, duration 5 and fade 2, time 9 gives (9 - 8) / 2 = 0.5, and time 16 gives (17
    // - 16) / 2 = 0.5 below.
    if (t < entry.start) return (t - (entry.start - f)) / f;
    return (end + f - t) / f;
  }
  return 0.0;
}

void MovieTimeOpacityManipulation_t::Manipulate(graphics::RenderIntf_t&,
                                                std::shared_ptr<DrawingModifiersIntf_t> modifiers,
                                                const base::graphics::Rect_t&, const ValueData_t&,
                                                const ValueDataMap_t& values) const {
  if (!modifiers) return;
  const auto* movieTime = hud_movietimeopacitymanipulation::MovieTime(values);
  if (movieTime == nullptr) return;
  modifiers->OpacityMultiplier(OpacityAt(movieTime->value()));
}

void MovieTimeOpacityManipulation_t::UpdateForFramePositionChange(double, double) {}

bool MovieTimeOpacityManipulation_t::IsVisiblePostManipulation(const base::graphics::Rect_t&, const ValueData_t&,
                                                               const ValueDataMap_t& values) const {
  const auto* movieTime = hud_movietimeopacitymanipulation::MovieTime(values);
  return movieTime == nullptr || OpacityAt(movieTime->value()) > 0.0;
}

MovieTimeOpacityManipulation_t::DisplayTimes_t MovieTimeOpacityManipulation_t::DisplayTimes() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mDisplayTimes;
}

void MovieTimeOpacityManipulation_t::DisplayTimes(const DisplayTimes_t& displayTimes) {
  // Copying before the lock and swapping under it keeps the lock short; the old list is freed
  // after the lock is released.
  DisplayTimes_t copy = displayTimes;
  std::lock_guard<std::mutex> lock(mMutex);
  mDisplayTimes.swap(copy);
}

}  // namespace hud
