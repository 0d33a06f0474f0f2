// Views of a track for consumers outside the geodata model: the telemetry channels of
// its timed points, the polylines of its recorded segments, and the graph points of the
// graph gauges.
#pragma once

#include <memory>
#include <vector>

#include "BASE_Location.h"
#include "HUD_GraphPoints.h"

namespace telemetry {
class Telemetry_t;
}

namespace gdb {

class Track_t;

// Position, altitude, heart-rate, cadence, power, temperature and acceleration samples
// of every point that has a time, at that time (acceleration samples at the point's
// time plus their key in milliseconds). Points without a time are left out.
std::unique_ptr<telemetry::Telemetry_t> TelemetryFromTrack(Track_t const& track);

// One polyline per recorded segment: a point with NewSegment starts a new polyline (so
// a first point with NewSegment leaves the first polyline empty). Empty for a track
// without points.
std::vector<base::location::Polyline_t> LocationPolylines(Track_t const& track);

// The graph points of a track, for every point that has a time. The factory shares the
// track with its clones.
class TrackGraphPointsFactory_t : public hud::GraphPointsFactoryIntf_t {
 public:
  explicit TrackGraphPointsFactory_t(std::shared_ptr<Track_t const> track) : mTrack(std::move(track)) {}
  ~TrackGraphPointsFactory_t() override;

  std::unique_ptr<hud::GraphPointsFactoryIntf_t> CloneGraphPointsFactory() const override;
  // speed and pace: the recorded speed, else the speed of the leg to the next point (of
  // the leg from the previous point for the last point); cadence, power, heart rate,
  // elevation and the display temperature as recorded. Other kinds give nothing and
  // one line in the debug log per call. Empty without a track.
  hud::TimeGraphPoints_t TimeGraphPointsForValueType(hud::ValueDataType_t type) const override;

  std::shared_ptr<Track_t const> const& Track() const { return mTrack; }

 private:
  std::shared_ptr<Track_t const> mTrack;
};

}  // namespace gdb
