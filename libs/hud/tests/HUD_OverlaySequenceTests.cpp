// The overlay-only frames: how many are written and under which names, the progress, the
// cases that write nothing, cancelling, a factory that gives no writer and frames where the
// clip hides its overlays, each on the exporting thread alone and with drawing threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <cmath>
#include <memory>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "GRAPHICS_Factory.h"
#include "HUD_DemoRide.h"
#include "HUD_OverlayFakes.h"
#include "HUD_TestComponents.h"
#include "HUD_Widget.h"
#include "HUD_TitleWidget.h"
#include "HUD_TitlesManager.h"
#include "HUD_WidgetDockFile.h"
#include "MEASUREMENT_Units.h"
#include "TLX_TestFolder.h"

namespace hud_overlaysequence_tests {

using hud::test::FrameNames;
using hud::test::WrittenFrames;

// The factory of the drawing layer, with writers only for the first `writers` frames.
class FactoryWithoutWriters_t : public graphics::Factory_t {
 public:
  explicit FactoryWithoutWriters_t(int writers) : mWriters(writers) {}
  base::memory::chk_unique_ptr<graphics::WriterIntf_t> CreateWriter() const override {
    if (mWriters-- > 0) return graphics::Factory_t::CreateWriter();
    return base::memory::chk_unique_ptr<graphics::WriterIntf_t>(static_cast<graphics::WriterIntf_t*>(nullptr));
  }

 private:
  mutable std::atomic<int> mWriters;
};

// The drawing layer's writer, failing with an exception on one frame's file.
class ThrowingWriter_t : public graphics::WriterIntf_t {
 public:
  bool WritePNG(const graphics::BitmapIntf_t& bitmap, const std::wstring& path) const override {
    if (path.find(L"frame_000004.png") != std::wstring::npos) throw std::runtime_error("disk on fire");
    return graphics::Factory_t().CreateWriter()->WritePNG(bitmap, path);
  }
};
class FactoryWithThrowingWriter_t : public graphics::Factory_t {
 public:
  base::memory::chk_unique_ptr<graphics::WriterIntf_t> CreateWriter() const override {
    return base::memory::chk_unique_ptr<graphics::WriterIntf_t>(std::make_unique<ThrowingWriter_t>());
  }
};

// Runs every case on the exporting thread alone (1) and with drawing threads (4).
class HudOverlaySequence : public ::testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override {
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    settings.directory = folder.PathOf("export");
    std::wstringstream errors;
    source.gauges = hud::FindAndMakeWidgetDock(hud::cDefaultTemplateFilename, errors);
    ASSERT_NE(source.gauges, nullptr);
    source.gauges->Track(ride->Track());
    source.graphs = ride;
    // The ride passes once over the export, so every frame shows other values.
    source.values = [this](double t) { return ride->Values(std::min(1.0, t / settings.duration)); };
  }
  void TearDown() override { hud::DestroyGraphicsFactory(); }

  // Exports with the fixture's settings and source; the progress values reported.
  std::vector<double> Export(const graphics::FactoryIntf_t& factory = graphics::Factory_t()) {
    std::vector<double> progress;
    hud::OverlaySequence_t sequence(settings, source);
    sequence.DrawingThreads(GetParam());
    sequence.Export(factory, cancel, [&progress](double value) { progress.push_back(value); });
    return progress;
  }

  // A titles dock with one title shown over the whole export.
  static std::unique_ptr<hud::WidgetDock_t> TitlesDock() {
    auto dock = std::make_unique<hud::WidgetDock_t>();
    hud::TitlesManager_t titles;
    titles.AddTitleWidget(*dock, std::make_shared<hud::TitleWidget_t>(hud::TitleDescription_t(
                                     L"Col du Galibier", L"sans-serif", 120.0, base::graphics::Color_t(255, 220, 0, 255),
                                     base::graphics::HorizontalAlignment_t::center, {0.0, 100.0, 0.0})));
    return dock;
  }

  tlx::test::TempFolder_t folder{"overlay_sequence_"};
  std::shared_ptr<hud::test::DemoRide_t> ride = std::make_shared<hud::test::DemoRide_t>();
  hud::test::OverlaySettings_t settings;
  hud::test::OverlayDataSource_t source;
  std::atomic<bool> cancel{false};
};

TEST(HudOverlayFramePath, NumbersArePaddedToSixDigits) {
  EXPECT_EQ(hud::OverlayFramePath(L"/out", 1), L"/out/PNG sequence/frame_000001.png");
  EXPECT_EQ(hud::OverlayFramePath(L"/out", 25), L"/out/PNG sequence/frame_000025.png");
  EXPECT_EQ(hud::OverlayFramePath(L"/out", 999999), L"/out/PNG sequence/frame_999999.png");
  EXPECT_EQ(hud::OverlayFramePath(L"/out", 1000000), L"/out/PNG sequence/frame_1000000.png");
}

// The frames are taken at 0, one step, two steps, ... while the duration exceeds the
// summed steps; each is followed by its progress, the time reached over the duration.
TEST_P(HudOverlaySequence, FrameCountsNamesAndProgress) {
  struct Case_t {
    double duration, frameRate;
    size_t frames;
    double lastProgress;
  } const cases[] = {
      {1.0, 25, 25, 1.0},
      // Thirty steps of 1/30 sum to just below 1.
      {1.0, 30, 31, 31.0 / 30},
      {1.05, 10, 11, 1.1 / 1.05},
      {0.01, 25, 1, 0.04 / 0.01},
  };
  int round = 0;
  for (const Case_t& c : cases) {
    SCOPED_TRACE(testing::Message() << c.duration << " s at " << c.frameRate << " fps");
    settings.directory = folder.PathOf("export" + std::to_string(++round));
    settings.duration = c.duration;
    settings.frameRate = c.frameRate;
    source.times.clear();
    const std::vector<double> progress = Export();
    EXPECT_EQ(WrittenFrames(settings.directory), FrameNames(c.frames));
    ASSERT_EQ(progress.size(), c.frames);
    ASSERT_EQ(source.times.size(), c.frames);
    double t = 0;
    for (size_t i = 0; i < c.frames; ++i) {
      EXPECT_EQ(source.times[i], t);
      t += 1.0 / c.frameRate;
      EXPECT_EQ(progress[i], t / c.duration);
    }
    EXPECT_NEAR(progress.back(), c.lastProgress, 1e-9);
  }
}

TEST_P(HudOverlaySequence, NothingToDrawOrNoTimeWritesNothing) {
  struct Case_t {
    const char* name;
    bool gauges, emptyGauges, titles;
    double duration, frameRate;
  } const cases[] = {
      {"no docks", false, false, false, 1.0, 25},
      {"docks without gauges", true, true, true, 1.0, 25},
      {"zero duration", true, false, false, 0.0, 25},
      {"negative duration", true, false, false, -1.0, 25},
      {"unknown duration", true, false, false, std::nan(""), 25},
      {"zero frame rate", true, false, false, 1.0, 0},
      {"negative frame rate", true, false, false, 1.0, -25},
      {"unknown frame rate", true, false, false, 1.0, std::nan("")},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.gauges) source.gauges.reset();
    if (c.emptyGauges) source.gauges = std::make_unique<hud::WidgetDock_t>();
    source.titles = c.titles ? std::make_unique<hud::WidgetDock_t>() : nullptr;
    settings.duration = c.duration;
    settings.frameRate = c.frameRate;
    EXPECT_TRUE(Export().empty());
    EXPECT_TRUE(WrittenFrames(settings.directory).empty());
    SetUp();
  }
}

// The flag is read before each frame: set while frame 5 is being made, frame 5 is still
// written and reported, and nothing after it.
TEST_P(HudOverlaySequence, ACancelDuringFrameFiveStopsAfterIt) {
  source.onValues = [this](double t) {
    if (source.times.size() == 5) {
      EXPECT_EQ(t, 4.0 / 25);
      cancel = true;
    }
  };
  const std::vector<double> progress = Export();
  EXPECT_EQ(WrittenFrames(settings.directory), FrameNames(5));
  EXPECT_EQ(progress.size(), 5u);
  EXPECT_EQ(source.times.size(), 5u);

  // Cancelled before the first frame: nothing.
  settings.directory = folder.PathOf("again");
  EXPECT_TRUE(Export().empty());
  EXPECT_TRUE(WrittenFrames(settings.directory).empty());
}

TEST_P(HudOverlaySequence, AFactoryWithoutAWriterThrowsAndTheFramesBeforeStay) {
  const FactoryWithoutWriters_t factory(3);
  std::vector<double> progress;
  hud::OverlaySequence_t sequence(settings, source);
  sequence.DrawingThreads(GetParam());
  EXPECT_THROW(sequence.Export(factory, cancel, [&progress](double value) { progress.push_back(value); }),
               base::memory::bad_chk_unique_ptr);
  EXPECT_EQ(WrittenFrames(settings.directory), FrameNames(3));
  ASSERT_EQ(progress.size(), 3u);
  EXPECT_EQ(progress.back(), 3.0 / 25);
  for (uint64_t n = 1; n <= 3; ++n) EXPECT_GT(hud::test::Painted(hud::test::ReadFrame(settings.directory, n)), 0);
}

// A file that cannot be written is logged and skipped; the export goes on to the end.
TEST_P(HudOverlaySequence, FramesThatCannotBeWrittenAreSkipped) {
  folder.MakeTextFile("export/PNG sequence", "a file where the folder should be");
  EXPECT_EQ(Export().size(), 25u);
  EXPECT_EQ(source.times.size(), 25u);
}

// An exception while a frame is written ends the export with it; the frames before are
// written and reported.
TEST_P(HudOverlaySequence, AnExceptionWhileWritingEndsTheExport) {
  std::vector<double> progress;
  hud::OverlaySequence_t sequence(settings, source);
  sequence.DrawingThreads(GetParam());
  EXPECT_THROW(sequence.Export(FactoryWithThrowingWriter_t(), cancel,
                               [&progress](double value) { progress.push_back(value); }),
               std::runtime_error);
  EXPECT_EQ(progress.size(), 3u);
  const std::vector<std::string> written = WrittenFrames(settings.directory);
  ASSERT_GE(written.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(written.begin(), written.begin() + 3), FrameNames(3));
  EXPECT_EQ(std::count(written.begin(), written.end(), "frame_000004.png"), 0);
}

// An exception from the progress function ends the export; the function is not called
// again, also not for frames other threads finish meanwhile.
TEST_P(HudOverlaySequence, AnExceptionFromTheProgressFunctionEndsTheExport) {
  int calls = 0;
  hud::OverlaySequence_t sequence(settings, source);
  sequence.DrawingThreads(GetParam());
  EXPECT_THROW(sequence.Export(graphics::Factory_t(), cancel,
                               [&calls](double) {
                                 if (++calls == 2) throw std::runtime_error("sheet closed");
                               }),
               std::runtime_error);
  EXPECT_EQ(calls, 2);
  EXPECT_LT(source.times.size(), 25u);
}

// Where the clip hides its overlays the frame holds the titles alone, or nothing at all
// without titles; elsewhere the gauges are drawn under the titles.
TEST_P(HudOverlaySequence, WhereTheClipHidesItsOverlaysOnlyTitlesAreDrawn) {
  settings.resolution = base::graphics::Size_t(480, 270);
  settings.duration = 0.38;
  source.show = [](double t) { return t < 0.15 || t > 0.25; };
  for (const bool withTitles : {true, false}) {
    SCOPED_TRACE(withTitles ? "with titles" : "without titles");
    settings.directory = folder.PathOf(withTitles ? "titles" : "none");
    source.titles = withTitles ? TitlesDock() : nullptr;
    Export();
    ASSERT_EQ(WrittenFrames(settings.directory), FrameNames(10));
    for (uint64_t n = 1; n <= 10; ++n) {
      SCOPED_TRACE(n);
      const double t = source.times.at(n - 1);
      const cg::Image_t frame = hud::test::ReadFrame(settings.directory, n);
      // The same docks drawn directly, with the same values, gauges only when shown.
      auto gauges = source.GetGaugesDock();
      auto titles = source.GetTitlesDock();
      const hud::ValueDataMap_t values = source.GetValueDataMapAtTime(t);
      gauges->GraphData(ride, measurement::Units());
      gauges->ValueDataMap(values);
      if (titles) titles->ValueDataMap(values);
      const bool shown = source.ShowGaugesAtTime(t);
      const cg::Image_t direct = hud::test::DrawDocks(shown ? gauges.get() : nullptr, titles.get(), settings.resolution);
      EXPECT_LE(hud::test::LargestDifference(frame, direct), 1);
      if (shown) {
        EXPECT_GT(hud::test::Painted(frame), 480 * 270 / 40);
      } else if (withTitles) {
        EXPECT_GT(hud::test::Painted(frame), 500);
      } else {
        EXPECT_EQ(hud::test::Painted(frame), 0);
      }
    }
    source.times.clear();
  }
}

// An animation strip steps with the movie time, keeping its frame between draws: its
// frames come out as one drawing of the docks in frame order gives them, whatever the
// number of drawing threads.
TEST_P(HudOverlaySequence, AnAnimationStripStepsAsInOneDrawingInFrameOrder) {
  const Json::Value json = hud::test::ParseJson(R"({
    "frame": {"x": 0, "y": 0, "width": 200, "height": 40},
    "components": [{
      "type": "text", "textValue": "0123456789", "fontSize": 30, "fontFamily": "DejaVu Sans Mono",
      "frame": {"x": 0, "y": 0, "width": 200, "height": 40},
      "manipulations": [{"type": "animationStrip", "numberOfFrames": 10, "minFramesPerSecond": 3,
                         "maxFramesPerSecond": 40, "frameRect": {"x": 0, "y": 0, "width": 20, "height": 40}}]}]})");
  std::wstringstream errors;
  auto gauge = std::make_shared<hud::Widget_t>(json, L"/", errors);
  source.gauges = std::make_unique<hud::WidgetDock_t>();
  source.gauges->AddWidget(gauge, hud::ValueDataType_t::speed);
  settings.resolution = base::graphics::Size_t(480, 270);
  settings.duration = 1.5;
  settings.frameRate = 30;
  Export();
  const size_t frames = source.times.size();
  ASSERT_EQ(WrittenFrames(settings.directory), FrameNames(frames));
  // One copy of the docks drawn frame after frame, with the same values.
  auto gauges = source.GetGaugesDock();
  std::set<int> shown;
  for (uint64_t n = 1; n <= frames; ++n) {
    SCOPED_TRACE(n);
    const double t = source.times.at(n - 1);
    gauges->ValueDataMap(source.GetValueDataMapAtTime(t));
    const cg::Image_t direct = hud::test::DrawDocks(gauges.get(), nullptr, settings.resolution);
    EXPECT_LE(hud::test::LargestDifference(hud::test::ReadFrame(settings.directory, n), direct), 1);
    shown.insert(hud::test::Painted(direct));
  }
  // The strip did step: its frames show different digits.
  EXPECT_GT(shown.size(), 3u);
}

// The drawing layer's writer, raising the cancel flag while it writes one frame's file.
class CancellingWriter_t : public graphics::WriterIntf_t {
 public:
  CancellingWriter_t(std::atomic<bool>& cancel, std::wstring frame) : mCancel(cancel), mFrame(std::move(frame)) {}
  bool WritePNG(const graphics::BitmapIntf_t& bitmap, const std::wstring& path) const override {
    const bool written = graphics::Factory_t().CreateWriter()->WritePNG(bitmap, path);
    if (path.ends_with(mFrame)) mCancel = true;
    return written;
  }

 private:
  std::atomic<bool>& mCancel;
  std::wstring mFrame;
};
class FactoryWithCancellingWriter_t : public graphics::Factory_t {
 public:
  FactoryWithCancellingWriter_t(std::atomic<bool>& cancel, std::wstring frame) : mCancel(cancel), mFrame(std::move(frame)) {}
  base::memory::chk_unique_ptr<graphics::WriterIntf_t> CreateWriter() const override {
    return base::memory::chk_unique_ptr<graphics::WriterIntf_t>(std::make_unique<CancellingWriter_t>(mCancel, mFrame));
  }

 private:
  std::atomic<bool>& mCancel;
  std::wstring mFrame;
};

// A cancel raised while frame 5 is written, or while it is reported, ends the export with
// frame 5 at any thread count: the frames drawn ahead are neither written nor reported.
class HudOverlaySequenceCancel : public HudOverlaySequence {};

TEST_P(HudOverlaySequenceCancel, ACancelWhileFrameFiveIsWrittenOrReportedStopsAfterIt) {
  settings.duration = 2.0;
  {
    SCOPED_TRACE("raised by the writer of frame 5");
    const std::vector<double> progress = Export(FactoryWithCancellingWriter_t(cancel, L"/frame_000005.png"));
    EXPECT_EQ(WrittenFrames(settings.directory), FrameNames(5));
    EXPECT_EQ(progress.size(), 5u);
  }
  {
    SCOPED_TRACE("raised by the progress function of frame 5");
    cancel = false;
    settings.directory = folder.PathOf("reported");
    std::vector<double> progress;
    hud::OverlaySequence_t sequence(settings, source);
    sequence.DrawingThreads(GetParam());
    sequence.Export(graphics::Factory_t(), cancel, [&](double value) {
      progress.push_back(value);
      if (progress.size() == 5) cancel = true;
    });
    EXPECT_EQ(WrittenFrames(settings.directory), FrameNames(5));
    EXPECT_EQ(progress.size(), 5u);
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, HudOverlaySequenceCancel, ::testing::Values(1u, 2u, 8u),
                         [](const testing::TestParamInfo<unsigned>& info) {
                           return "On" + std::to_string(info.param) + "Threads";
                         });

INSTANTIATE_TEST_SUITE_P(Threads, HudOverlaySequence, ::testing::Values(1u, 4u),
                         [](const testing::TestParamInfo<unsigned>& info) {
                           return info.param == 1 ? std::string("OnTheCallingThread") : std::string("OnFourThreads");
                         });

}  // namespace hud_overlaysequence_tests
