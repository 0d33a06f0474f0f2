// The overlay-only frames of the default template over the frame value maps the export
// gets: each written frame is transparent wherever no gauge draws and holds what the
// template draws directly from the same value map, also when several threads draw frames
// whose value maps share their icons (run under ThreadSanitizer too).
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <sstream>

#include "GDB_Track.h"
#include "GDB_TrackTelemetry.h"
#include "GRAPHICS_Factory.h"
#include "HUD_OverlayFakes.h"
#include "HUD_WidgetDockFile.h"
#include "MEASUREMENT_Units.h"
#include "OLY_DefaultValueDataMap.h"
#include "OLY_TestUnits.h"
#include "OLY_ValueDataMap.h"
#include "TLX_TestFolder.h"

namespace oly_overlaysequence_tests {

// A ride sample `t` seconds into the export and the statistics of its track.
hud::ValueDataMap_t FrameValues(double t, const measurement::UnitsIntf_t& units) {
  gdb::InterpolatedTrackStats_t sample;
  sample.Position = geo::Position_t(554000000 + static_cast<int>(t * 40000), 95000000);
  sample.Heading = 40 + 30 * t;
  sample.Speed = 4.0 + 9.0 * t;
  sample.Altitude = 820 + 60 * t;
  sample.HeartRate = static_cast<unsigned char>(120 + 30 * t);
  sample.Cadence = static_cast<unsigned char>(80 + 10 * t);
  sample.Power = static_cast<unsigned short>(180 + 70 * t);
  sample.Time = 1718780400 + t;
  sample.Distance = 1500 + 13 * t;
  sample.Grade = 0.03;
  gdb::TrackSegment_t::Stats_t stats;
  stats.MaxSpeed = 16.0;
  stats.MinSpeed = 0.0;
  stats.MaxAltitude = 1000.0;
  stats.MinAltitude = 800.0;
  stats.MaxHeartRate = static_cast<unsigned char>(180);
  stats.MinHeartRate = static_cast<unsigned char>(90);
  stats.Distance = 20000;
  return oly::ValueDataMap(sample, stats, stats, nullptr, false, 7200, units);
}

TEST(OlyOverlaySequence, FramesMatchTheTemplateDrawnFromTheirValueMaps) {
  hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
  {
    tlx::test::TempFolder_t folder("overlay_sequence_oly_");
    const oly::test::Units_t units;
    const std::shared_ptr<gdb::Track_t const> track = oly::CreateSimpleTrack();
    hud::test::OverlaySettings_t settings;
    settings.resolution = base::graphics::Size_t(480, 270);
    settings.frameRate = 5;
    hud::test::OverlayDataSource_t source;
    std::wstringstream errors;
    source.gauges = hud::FindAndMakeWidgetDock(hud::cDefaultTemplateFilename, errors);
    ASSERT_NE(source.gauges, nullptr);
    const auto polylines = gdb::LocationPolylines(*track);
    source.gauges->Track(hud::Polylines_t(polylines.begin(), polylines.end()));
    source.graphs = std::make_shared<gdb::TrackGraphPointsFactory_t>(track);
    source.values = [&units](double t) { return FrameValues(t, units); };
    std::atomic<bool> cancel{false};

    for (const unsigned threads : {1u, 4u}) {
      SCOPED_TRACE(threads);
      settings.directory = folder.PathOf("threads" + std::to_string(threads));
      source.times.clear();
      hud::OverlaySequence_t sequence(settings, source);
      sequence.DrawingThreads(threads);
      sequence.Export(graphics::Factory_t(), cancel, [](double) {});
      ASSERT_EQ(hud::test::WrittenFrames(settings.directory), hud::test::FrameNames(5));
      const std::vector<double> times = source.times;
      cg::Image_t first;
      for (uint64_t n = 1; n <= 5; ++n) {
        SCOPED_TRACE(n);
        const cg::Image_t frame = hud::test::ReadFrame(settings.directory, n);
        auto dock = source.GetGaugesDock();
        dock->GraphData(source.graphs, measurement::Units());
        dock->ValueDataMap(source.GetValueDataMapAtTime(times[n - 1]));
        const cg::Image_t direct = hud::test::DrawDocks(dock.get(), nullptr, settings.resolution);
        // Premultiplied pixels pass through the file's straight alpha: one step of rounding.
        EXPECT_LE(hud::test::LargestDifference(frame, direct), 1);
        int strayPixels = 0;
        for (int y = 0; y < frame.Height(); ++y) {
          for (int x = 0; x < frame.Width(); ++x) {
            if ((direct.Row(y)[x] >> 24) == 0 && frame.Row(y)[x] != 0) ++strayPixels;
          }
        }
        EXPECT_EQ(strayPixels, 0);
        // The gauges sit at the edges: the middle of the picture stays clear.
        EXPECT_EQ(frame.Row(135)[240], 0u);
        EXPECT_GT(hud::test::Painted(frame), 480 * 270 / 40);
        // Each frame shows its own values: needle, texts and markers move.
        if (n == 1) {
          first = frame.Copy();
        } else {
          int moved = 0;
          for (int y = 0; y < frame.Height(); ++y) {
            for (int x = 0; x < frame.Width(); ++x) moved += frame.Row(y)[x] != first.Row(y)[x] ? 1 : 0;
          }
          EXPECT_GT(moved, 100);
        }
      }
    }
  }
  hud::DestroyGraphicsFactory();
}

}  // namespace oly_overlaysequence_tests
