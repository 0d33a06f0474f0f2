// What a component that draws the track (the track line) takes from its gauge: the track's
// polylines, and where along the track the knob stands. Groups hand both on to every such
// component they hold, nested ones included.
#pragma once

#include <list>

#include "BASE_Location.h"

namespace hud {

using Polylines_t = std::list<base::location::Polyline_t>;

class TrackDataComponentIntf_t {
 public:
  virtual ~TrackDataComponentIntf_t() = default;
  virtual void Track(const Polylines_t& track) = 0;
  // The knob's place as a fraction of the track's distance.
  virtual void TrackKnobDistancePercentage(double percentage) = 0;
};

}  // namespace hud
