// The data of graph gauges: time-stamped values of one kind of gauge data, and the
// interface of their sources.
#pragma once

#include <memory>
#include <vector>

#include "HUD_ValueDataType.h"

namespace hud {

// One plotted value: a time in seconds since 1970-01-01 UTC and the value.
struct TimeGraphPoint_t {
  double Time = 0.0;
  double Value = 0.0;
  bool operator==(TimeGraphPoint_t const&) const = default;
};

using TimeGraphPoints_t = std::vector<TimeGraphPoint_t>;

// A source of graph points.
class GraphPointsFactoryIntf_t {
 public:
  virtual ~GraphPointsFactoryIntf_t() = default;
  // An owned copy of the same kind.
  virtual std::unique_ptr<GraphPointsFactoryIntf_t> CloneGraphPointsFactory() const = 0;
  // The values of one kind of data, in time order.
  virtual TimeGraphPoints_t TimeGraphPointsForValueType(ValueDataType_t type) const = 0;
};

}  // namespace hud
