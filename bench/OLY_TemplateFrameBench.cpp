// One exported frame of a template of eight gauges at 1920x1080 with the frame's values
// built from the track: seven gauges of the template benchmark (text and graph gauges) and
// a 300x300 track-line gauge whose line is the whole 3-hour, 10,800-point ride (stroked
// once into its cached bitmap) with an image knob at the frame's position. Each frame finds
// the sample at its moment, builds the value map (`oly::ValueDataMap`, icons cached),
// hands it to the template, clears the bitmap and draws. `NoCaches`, the reference, drops
// the gauges' drawing caches before every frame, so the track and graph lines are stroked
// again as a template without caches would.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <sstream>

#include <json/reader.h>
#include <json/value.h>

#include "CG_Context.h"
#include "CG_Image.h"
#include "GDB_InterpolatedTrackStats.h"
#include "GDB_Track.h"
#include "GDB_TrackAlgorithms.h"
#include "GRAPHICS_Factory.h"
#include "GRAPHICS_Renderer.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_GroupComponent.h"
#include "HUD_TemplateSamples.h"
#include "HUD_WidgetDock.h"
#include "MEASUREMENT_Units.h"
#include "OLY_ValueDataMap.h"

namespace oly_templateframe_bench {

using base::graphics::Rect_t;
using hud::RelativePosition_t;
using T = hud::ValueDataType_t;

constexpr double kMetersPerSemi = 0.009330691929342794;
constexpr long kT0 = 1600000000;
constexpr int kPoints = 10800;

const char* const cTrackGauge = R"({
  "frame": {"x": 0, "y": 0, "width": 300, "height": 300},
  "components": [
    {"type": "trackLine", "frame": {"x": 0, "y": 0, "width": 300, "height": 300}, "colorStyle": "accent",
     "padding": 8, "thickness": 3,
     "trackKnobComponents": [
       {"type": "image", "imagePath": "DataOverlay_icn_gforce.png", "frame": {"x": -8, "y": -8, "width": 16, "height": 16}}
     ]}
  ]
})";

std::unique_ptr<gdb::Track_t> Ride() {
  auto t = std::make_unique<gdb::Track_t>();
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> turn(-0.3, 0.3);
  double heading = 0, north = 0, east = 0;
  for (int i = 0; i < kPoints; ++i) {
    heading += turn(rng);
    north += 5 * std::cos(heading);
    east += 5 * std::sin(heading);
    gdb::Trackpoint_t p;
    p.Position = geo::Position_t(500000000 + static_cast<int32_t>(north / kMetersPerSemi),
                                 100000000 + static_cast<int32_t>(east / kMetersPerSemi));
    p.Time.Value(glo::Time_t(kT0 + i));
    p.Altitude.Value(100 + 20 * std::sin(i / 300.0));
    p.HeartRate.Value(static_cast<unsigned char>(120 + i % 40));
    p.Cadence.Value(static_cast<unsigned char>(80 + i % 10));
    p.Power.Value(static_cast<unsigned short>(200 + i % 50));
    t->push_back(p);
  }
  t->RecalcStats();
  return t;
}

class History_t : public hud::GraphPointsFactoryIntf_t {
 public:
  std::unique_ptr<GraphPointsFactoryIntf_t> CloneGraphPointsFactory() const override {
    return std::make_unique<History_t>();
  }
  hud::TimeGraphPoints_t TimeGraphPointsForValueType(T type) const override {
    hud::TimeGraphPoints_t points;
    for (int i = 0; i < 500; ++i) {
      points.push_back({1000.0 + i, 100 + 50 * std::sin(i / (10.0 + static_cast<int>(type)))});
    }
    return points;
  }
};

std::shared_ptr<hud::Widget_t> Gauge(const char* text, const std::wstring& folder) {
  Json::Value json;
  Json::Reader().parse(text, json);
  std::wstringstream errors;
  return std::make_shared<hud::Widget_t>(json, folder, errors);
}

std::unique_ptr<hud::WidgetDock_t> EightGauges(const gdb::Track_t& track) {
  auto dock = std::make_unique<hud::WidgetDock_t>();
  constexpr uint32_t L = RelativePosition_t::eLeft, C = RelativePosition_t::eCenterX, R = RelativePosition_t::eRight;
  constexpr uint32_t Tp = RelativePosition_t::eTop, M = RelativePosition_t::eCenterY, B = RelativePosition_t::eBottom;
  const struct {
    const char* gauge;
    T type;
    RelativePosition_t position;
  } placed[] = {
      {hud::test::cTextGauge, T::speed, {40, 40, L | Tp}},
      {hud::test::cTextGauge, T::heartRate, {40, -45, L | M}},
      {hud::test::cTextGauge, T::cadence, {40, -130, L | B}},
      {hud::test::cGraphGauge, T::elevation, {-440, 40, R | Tp}},
      {hud::test::cGraphGauge, T::speed, {-440, -75, R | M}},
      {hud::test::cGraphGauge, T::heartRate, {-440, -190, R | B}},
      {hud::test::cGraphGauge, T::power, {-200, 40, C | Tp}},
      {cTrackGauge, T::generic, {-150, -340, C | B}},
  };
  const std::wstring icons = L"" TLX_SOURCE_DIR "/resources/Icons/";
  for (const auto& p : placed) {
    auto gauge = Gauge(p.gauge, icons);
    gauge->RelativePosition(p.position);
    dock->AddWidget(gauge, L"", p.type);
  }
  // The template hands the track to its gauges, and they to their track lines.
  hud::Polylines_t polylines(1);
  for (auto point = track.begin(); !point.Equals(track.end()); ++point) {
    polylines.front().emplace_back((*point).Position.Lat(), (*point).Position.Lon());
  }
  dock->Track(polylines);
  dock->WidgetAccentColor(base::graphics::Color_t(230, 15, 60, 255));
  const auto history = std::make_shared<History_t>();
  dock->CacheGraphDataRenderings({history}, measurement::Units());
  dock->GraphData(history, measurement::Units());
  return dock;
}

void Draw(benchmark::State& state, bool dropCaches) {
  setenv("TLX_BUNDLE_PATH", TLX_SOURCE_DIR "/resources", 0);
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  {
    const std::unique_ptr<gdb::Track_t> track = Ride();
    const gdb::TrackSegment_t::Stats_t& whole = track->Stats();
    cg::Image_t image(1920, 1080);
    cg::Context_t context(image);
    graphics::Renderer_t renderer(&context, base::graphics::Size_t(1920, 1080));
    const auto dock = EightGauges(*track);
    int frame = 0;
    for (auto _ : state) {
      // 30 frames a second along the ride.
      const double moment = std::fmod(frame / 30.0 * 7.0, kPoints - 1.0);
      gdb::Track_t::const_iterator a, b;
      float f = 0;
      gdb::PointsSurroundingTimeOffset(*track, glo::TimeSpan_t(moment), a, b, f);
      hud::ValueDataMap_t values = oly::ValueDataMap(gdb::InterpolatedTrackStats(*track, a, b, f, glo::TimeSpan_t()),
                                                     whole, whole, nullptr, false, 0, measurement::Units());
      values[T::movieTime].Value(frame / 30.0);
      if (dropCaches) dock->UnloadDrawCaches();
      dock->ValueDataMap(values);
      renderer.Clear(base::graphics::Color_t());
      dock->Draw(renderer, Rect_t(0, 0, 1920, 1080));
      ++frame;
    }
  }
  hud::DestroyGraphicsFactory();
}

void WithCaches(benchmark::State& state) { Draw(state, false); }
void NoCaches(benchmark::State& state) { Draw(state, true); }
BENCHMARK(WithCaches)->Unit(benchmark::kMillisecond);
BENCHMARK(NoCaches)->Unit(benchmark::kMillisecond);

}  // namespace oly_templateframe_bench
