// The composition debug records and renderer: what is collected from a composition, its
// video composition and audio mix, and where the renderer puts rows, layers and ramps
// (recorded through a canvas), with one drawing onto a real surface to check the flip.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "AV_AudioMix.h"
#include "AV_MutableComposition.h"
#include "AV_VideoComposition.h"
#include "CG_Context.h"
#include "CG_Image.h"
#include "CW_CompositionDebugInfo.h"
#include "CW_CompositionDebugRenderer.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_TelemetryTestSupport.h"

namespace cw_composition_debug_test {

using Points_t = CompositionDebugPoints_t;

// A timescale of 600 makes the fractions used below whole ticks: 0.5 s is 300 and 2.6 s is 1560.
// Reading them back as seconds is therefore exact enough for EXPECT_EQ on doubles.
av::Time_t Sec(double seconds) { return av::Time_t::MakeWithSeconds(seconds, 600); }
// The second argument is a length, not an end: Range(4, 2) covers 4 s to 6 s.
av::TimeRange_t Range(double start, double duration) { return av::TimeRange_t{Sec(start), Sec(duration)}; }
cg::Rect_t Rect(double x, double y, double w, double h) { return cg::Rect_t{{x, y}, {w, h}}; }

// Every drawing call, in the renderer's y-up space.
struct RecordingCanvas_t : CompositionDebugCanvas_t {
  // The stroke colour and line width are dropped, so a test can check only a box's place and its
  // fill.
  struct Box_t {
    cg::Rect_t rect;
    cg::Rgba_t fill;
  };
  struct Text_t {
    std::wstring text;
    cg::Rect_t rect;
  };
  // Boxes are kept in call order. The layer test reads them by index, so a change in drawing order
  // shows up there as wrong positions.
  void fillAndStrokeRect(const cg::Rect_t& rect, const cg::Rgba_t& fill, const cg::Rgba_t&, double) override {
    boxes.push_back({rect, fill});
  }
  // One entry for each call, however many points it has, so lines.size() counts whole ramps and
  // not their segments.
  void strokeLine(const std::vector<cg::Point_t>& points, const cg::Rgba_t&, double) override { lines.push_back(points); }
  void drawText(const std::wstring& text, const cg::Rect_t& rect, bool) override { texts.push_back({text, rect}); }
  // Compares the whole string, so a banner drawn with anything added to it counts as missing.
  bool hasText(const std::wstring& text) const {
    for (const auto& t : texts) {
      if (t.text == text) return true;
    }
    return false;
  }
  std::vector<Box_t> boxes;
  std::vector<std::vector<cg::Point_t>> lines;
  std::vector<Text_t> texts;
};

// The title is a fixed word, so segments made here differ only in their time range and empty flag.
std::shared_ptr<CompositionTrackSegmentInfo> Segment(double start, double duration, bool empty = false) {
  auto info = std::make_shared<CompositionTrackSegmentInfo>();
  info->timeRange = Range(start, duration);
  info->empty = empty;
  info->mediaType = L"vide";
  info->title = L"segment";
  return info;
}

// The one segment pointer is copied into each track, so all the tracks share a single record. That
// is enough for layout tests, but a test that changes one track's segment would change them all.
CompositionDebugRenderer::TrackSegments_t Tracks(size_t count) {
  return CompositionDebugRenderer::TrackSegments_t(count, {Segment(0, 10)});
}

// Each layer gets the same ramp, and none by default. The trackID of a layer is left at its
// default, so layers made here differ only by title and position.
std::shared_ptr<VideoCompositionInstructionInfo> Instruction(double start, double duration,
                                                             const std::vector<std::wstring>& layers,
                                                             const Points_t& ramp = {}) {
  auto info = std::make_shared<VideoCompositionInstructionInfo>();
  info->timeRange = Range(start, duration);
  for (const std::wstring& title : layers) {
    auto layer = std::make_shared<LayerInstructionInfo>();
    layer->title = title;
    layer->opacityRamp = ramp;
    info->layerInstructionInfos.push_back(layer);
  }
  return info;
}

// ---- Collecting ----

TEST(CompositionDebugDescription, ShortCompositionStillSpansOneSecondAndRampsFollowTheMix) {
  auto composition = std::make_shared<av::MutableComposition_t>();
  // The only content is an empty range of half a second, shorter than the least duration the
  // description reports.
  composition->addMutableTrackWithMediaType(av::MediaType_t::video)->insertEmptyTimeRange(Range(0, 0.5));
  auto mix = std::make_shared<av::AudioMix_t>();
  auto plain = std::make_shared<av::AudioMixInputParameters_t>(2);
  auto ramped = std::make_shared<av::AudioMixInputParameters_t>(3);
  // The volume goes from 0.5 to 0.25 between 2 s and 3 s, and nothing is set for the time before 2
  // s.
  ramped->setVolumeRampFromStartVolume(0.5f, 0.25f, Range(2, 1));
  mix->inputParameters = {plain, ramped};

  CompositionDebugDescription_t description;
  // The null video composition is part of the test: its records must stay unset, which is checked
  // further down.
  description.synchronize(composition, nullptr, mix);
  EXPECT_EQ(av::GetSeconds(description.duration()), 1.0);
  ASSERT_TRUE(description.renderer());
  EXPECT_EQ(av::GetSeconds(description.renderer()->compositionDuration()), 1.0);
  // An empty segment has no title and no track number.
  ASSERT_TRUE(description.compositionTrackSegmentsInfos());
  const auto& segment = description.compositionTrackSegmentsInfos()->at(0).at(0);
  EXPECT_TRUE(segment->empty);
  EXPECT_EQ(segment->title, L"");
  EXPECT_EQ(segment->mediaType, L"vide");

  ASSERT_TRUE(description.audioMixInputParametersInfos());
  const auto& inputs = *description.audioMixInputParametersInfos();
  ASSERT_EQ(inputs.size(), 2u);
  // The title of an audio input is its track number as text.
  EXPECT_EQ(inputs[0]->title, L"2");
  // An input without a ramp still gets one point, at time 1 and volume 1, so its list is not
  // empty.
  EXPECT_EQ(inputs[0]->volumeRampPoints, (Points_t{{1.0, 1.0}}));
  // A first ramp at 2 s: the level line starts at full volume.
  EXPECT_EQ(inputs[1]->volumeRampPoints, (Points_t{{0, 1}, {2, 1}, {2, 0.5}, {3, 0.25}}));
  // Unset is not the same as an empty list: the renderer leaves out the section of an unset list
  // but draws a banner for an empty one.
  EXPECT_FALSE(description.videoCompositionInstructionInfos());

  // Later calls without a mix keep its records; a new mix replaces them.
  description.synchronize(composition, nullptr, nullptr);
  EXPECT_EQ(description.audioMixInputParametersInfos()->size(), 2u);
  description.synchronize(nullptr, nullptr, std::make_shared<av::AudioMix_t>());
  // The new mix has no inputs, so the two old records give way to a list that is set but empty.
  EXPECT_TRUE(description.audioMixInputParametersInfos()->empty());
  // The null composition in the last call did not clear the segments collected by the first.
  EXPECT_TRUE(description.compositionTrackSegmentsInfos());
}

TEST(CompositionDebugDescription, LayerOpacityRampsAndTitles) {
  auto video = std::make_shared<av::VideoComposition_t>();
  av::VideoCompositionInstruction_t instruction;
  instruction.timeRange = Range(0, 6);
  av::VideoCompositionLayerInstruction_t outgoing(1);
  // The two ramps differ in where they start, 4 s here and 0 s for the incoming layer, because the
  // start decides whether one point or two are recorded.
  outgoing.setOpacityRamp(1.0f, 0.0f, Range(4, 2));
  av::VideoCompositionLayerInstruction_t incoming(2);
  incoming.setOpacityRamp(0.0f, 1.0f, Range(0, 2));
  instruction.layerInstructions = {outgoing, incoming};
  // The second instruction has no layers. It must still give a record, or the records would no
  // longer match the instructions by index.
  video->instructions = {instruction, av::VideoCompositionInstruction_t{Range(6, 1), {}}};

  CompositionDebugDescription_t description;
  description.synchronize(nullptr, video, nullptr);
  ASSERT_TRUE(description.videoCompositionInstructionInfos());
  const auto& infos = *description.videoCompositionInstructionInfos();
  ASSERT_EQ(infos.size(), 2u);
  ASSERT_EQ(infos[0]->layerInstructionInfos.size(), 2u);
  EXPECT_TRUE(infos[1]->layerInstructionInfos.empty());
  const auto& first = *infos[0]->layerInstructionInfos[0];
  EXPECT_EQ(first.title, L"1");
  EXPECT_EQ(first.trackID, 1);
  // A ramp after time 0 adds its start; every ramp adds its end.
  EXPECT_EQ(first.opacityRamp, (Points_t{{4, 1}, {6, 0}}));
  // This ramp starts at time 0, so its opening opacity of 0 is not recorded and only the end at 2
  // s remains.
  EXPECT_EQ(infos[0]->layerInstructionInfos[1]->opacityRamp, (Points_t{{2, 1}}));
  // Without a composition the axis is one second long.
  EXPECT_EQ(av::GetSeconds(description.renderer()->compositionDuration()), 1.0);
}

TEST(CompositionDebugDescription, SegmentTitlesNameTheSourceFileAndTrack) {
  project_telemetry_support::TelemetryProjects_t projects("cw_composition_debug_");
  auto record = projects.Record(10, gdb::Track_t(), 0, "clip");
  auto project = projects.Project({record});
  const auto movie = project->movie();
  ASSERT_TRUE(movie);
  CompositionDebugDescription_t description;
  description.synchronize(movie, nullptr, nullptr);
  ASSERT_TRUE(description.compositionTrackSegmentsInfos());
  std::vector<std::wstring> titles;
  for (const auto& track : *description.compositionTrackSegmentsInfos()) {
    for (const auto& segment : track) {
      // Empty segments have no title, so they are passed over to make titles.front() the first
      // real segment.
      if (!segment->empty) titles.push_back(segment->title);
    }
  }
  ASSERT_FALSE(titles.empty());
  const auto& track = *movie->tracks().front();
  // The letter is taken from the movie's first track, so the test does not depend on whether video
  // or audio comes first.
  const std::wstring kind = track.mediaType() == av::MediaType_t::video ? L"v" : L"a";
  EXPECT_EQ(titles.front(),
            L"0.0 - 10.0: \"movie10.mp4\" (" + kind + L"-" + std::to_wstring(track.trackID()) + L")");
  EXPECT_EQ(av::GetSeconds(description.renderer()->compositionDuration()), 10.0);
}

// ---- The renderer ----

TEST(CompositionDebugRenderer, TracksAloneDrawOnlyTheCompositionSection) {
  CompositionDebugRenderer renderer(Tracks(3), std::nullopt, std::nullopt, Sec(10));
  // 70 for each track, 24 for the banner and 20 more make 254, which is the height of the
  // rectangle drawn into below.
  EXPECT_EQ(renderer.renderHeight(), 3 * 70 + 24 + 20);
  RecordingCanvas_t canvas;
  renderer.renderToRect(canvas, Rect(0, 0, 600, 254));
  EXPECT_TRUE(canvas.hasText(L"AVComposition"));
  EXPECT_FALSE(canvas.hasText(L"AVVideoComposition"));
  EXPECT_FALSE(canvas.hasText(L"AVAudioMix"));
  // One box for each track's single segment. The banner adds none, as it reaches the canvas only
  // as text.
  EXPECT_EQ(canvas.boxes.size(), 3u);
  EXPECT_TRUE(canvas.lines.empty());
  // Rows of 66 from the top; the axis is the rectangle less 4 + 70 on the left and
  // 4 + 31 on the right.
  EXPECT_EQ(renderer.rowHeight(), 66);
  // 600 - 113 leaves an axis of 487 points, running from x = 74 to x = 561.
  EXPECT_EQ(renderer.compositionRectWidth(), 600 - 8 - 105);
  EXPECT_EQ(renderer.renderCompositionStartXPosition(), 74);
  // 5 s of 10 s is half the axis: 74 + 243.5 = 317.5.
  EXPECT_DOUBLE_EQ(renderer.horizontalPositionForTime(Sec(5)), 74 + 0.5 * 487);
  // An invalid time and one before zero both fall back to the start of the axis, so neither gives
  // a position left of it.
  EXPECT_EQ(renderer.horizontalPositionForTime(av::gcTimeInvalid), 74);
  EXPECT_EQ(renderer.horizontalPositionForTime(Sec(-2)), 74);
  // Present but empty lists still get their banners.
  CompositionDebugRenderer empty(CompositionDebugRenderer::TrackSegments_t{}, CompositionDebugRenderer::AudioInputs_t{},
                                 CompositionDebugRenderer::Instructions_t{}, Sec(1));
  RecordingCanvas_t banners;
  empty.renderToRect(banners, Rect(0, 0, 600, 200));
  EXPECT_TRUE(banners.hasText(L"AVComposition") && banners.hasText(L"AVVideoComposition") &&
              banners.hasText(L"AVAudioMix"));
}

TEST(CompositionDebugRenderer, RowsShrinkToFitAndNeverGrowPast66) {
  // A height of 300 less 8 of margin and 24 of banner leaves 268. Ten tracks get 26.8 each; four
  // would get 67, which is just enough for the cap of 66 to apply.
  const std::pair<size_t, double> cases[] = {{1, 66}, {10, (292.0 - 24) / 10}, {4, 66}};
  for (const auto& [tracks, height] : cases) {
    CompositionDebugRenderer renderer(Tracks(tracks), std::nullopt, std::nullopt, Sec(10));
    RecordingCanvas_t canvas;
    renderer.renderToRect(canvas, Rect(0, 0, 600, 300));
    EXPECT_DOUBLE_EQ(renderer.rowHeight(), height) << tracks;
    // This has to be an ASSERT: with no boxes at all, the call to back() below would be undefined.
    ASSERT_EQ(canvas.boxes.size(), tracks);
    // The last row's box still lies inside the rectangle.
    EXPECT_GE(canvas.boxes.back().rect.origin.y, 0) << tracks;
  }
}

TEST(CompositionDebugRenderer, LayerRecordsStackFromTheRowAndAreColouredByTrack) {
  // Only the video composition: rows 1, sections 1; row height 66, running top 177.
  for (size_t layers : {1, 3}) {
    std::vector<std::wstring> titles;
    for (size_t i = 1; i <= layers; ++i) titles.push_back(std::to_wstring(i));
    CompositionDebugRenderer renderer(std::nullopt, std::nullopt,
                                      CompositionDebugRenderer::Instructions_t{Instruction(0, 10, titles)}, Sec(10));
    RecordingCanvas_t canvas;
    renderer.renderToRect(canvas, Rect(0, 0, 600, 200));
    // The layers share one row's height: 66 for a single layer, 22 each for three.
    const double h = 66.0 / static_cast<double>(layers);
    const double rowY = renderer.rowRect().origin.y;
    // The row's origin follows the height of one layer: 177 - 66 = 111 with one layer and 177 - 22
    // = 155 with three.
    EXPECT_DOUBLE_EQ(rowY, 177 - h);
    ASSERT_EQ(canvas.boxes.size(), layers);
    // Boxes are inset by 1 point vertically.
    if (layers == 1) { EXPECT_DOUBLE_EQ(canvas.boxes[0].rect.origin.y - 1, rowY); }
    if (layers == 3) {
      // For three layers the box origins are 178, 152 and 126. Each step down is one layer height,
      // 22, plus 4.
      EXPECT_DOUBLE_EQ(canvas.boxes[0].rect.origin.y - 1, rowY + h);
      EXPECT_DOUBLE_EQ(canvas.boxes[1].rect.origin.y, canvas.boxes[0].rect.origin.y - h - 4);
      EXPECT_DOUBLE_EQ(canvas.boxes[2].rect.origin.y, canvas.boxes[1].rect.origin.y - h - 4);
    }
  }
  CompositionDebugRenderer renderer(
      std::nullopt, std::nullopt,
      CompositionDebugRenderer::Instructions_t{Instruction(0, 10, {L"1", L"2", L"3", L"4"})}, Sec(10));
  RecordingCanvas_t canvas;
  renderer.renderToRect(canvas, Rect(0, 0, 600, 200));
  ASSERT_EQ(canvas.boxes.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    // The index counts from 0 but the titles from 1, so an even index is an odd track.
    const bool red = i % 2 == 0;  // tracks 1 and 3
    EXPECT_DOUBLE_EQ(canvas.boxes[i].fill.r, red ? 0.55 : 0) << i;
    EXPECT_DOUBLE_EQ(canvas.boxes[i].fill.b, red ? 0.02 : 0.76) << i;
  }
}

TEST(CompositionDebugRenderer, OpacityPointsSnapToWholeSecondsInsideTheRampBox) {
  CompositionDebugRenderer renderer(
      std::nullopt, std::nullopt,
      CompositionDebugRenderer::Instructions_t{Instruction(0, 10, {L"1"}, {{0, 0.0}, {2.6, 1.0}})}, Sec(10));
  RecordingCanvas_t canvas;
  renderer.renderToRect(canvas, Rect(0, 0, 600, 200));
  // One layer with a ramp gives one connected line, not one line for each point.
  ASSERT_EQ(canvas.lines.size(), 1u);
  const auto& line = canvas.lines[0];
  ASSERT_EQ(line.size(), 2u);
  // The ramp box starts 3 points right of the instruction's x (74): time 0 would land at
  // 71 and is held on the box's left edge.
  EXPECT_DOUBLE_EQ(line[0].x, 77);
  // 3 s lies at 74 + 0.3 * 487 = 220.1, and 3 less is 217.1. Without snapping, 2.6 s would land at
  // 197.62.
  EXPECT_DOUBLE_EQ(line[1].x, renderer.horizontalPositionForTime(Sec(3)) - 3);
  // Heights: 10% and 90% of the ramp box (the row less 3 on each side).
  const double bottom = renderer.rowRect().origin.y + 3;
  // The row starts at 111, so the ramp box runs from 114 to 174. Opacity 0 is drawn at 120 and
  // opacity 1 at 168, which keeps both extremes off the box's border.
  EXPECT_DOUBLE_EQ(line[0].y, bottom + 60 * 0.1);
  EXPECT_DOUBLE_EQ(line[1].y, bottom + 60 * 0.9);
}

TEST(CompositionDebugRenderer, AVolumeOfTwoReachesTheTopOfTheAudioBox) {
  auto input = std::make_shared<AudioMixInputParametersInfo>();
  input->title = L"2";
  // Volumes are drawn on a scale from 0 to 2, so 1 is the middle. The last point lies at 20 s on
  // an axis of 10 s, to reach the limit on the right.
  input->volumeRampPoints = {{0, 1}, {5, 2}, {20, 2}};
  CompositionDebugRenderer renderer(std::nullopt, CompositionDebugRenderer::AudioInputs_t{input}, std::nullopt,
                                    Sec(10));
  RecordingCanvas_t canvas;
  renderer.renderToRect(canvas, Rect(0, 0, 600, 200));
  ASSERT_EQ(canvas.boxes.size(), 1u);
  ASSERT_EQ(canvas.lines.size(), 1u);
  const cg::Rect_t box = canvas.boxes[0].rect;
  const auto& line = canvas.lines[0];
  // Measured against the recorded box, so the check holds wherever the row is placed. Unlike
  // opacity, volume uses the box's full height with no margin.
  EXPECT_DOUBLE_EQ(line[0].y, box.origin.y + box.size.height * 0.5);
  EXPECT_DOUBLE_EQ(line[1].y, box.origin.y + box.size.height);
  // A point past the axis is held on the box's right edge.
  EXPECT_DOUBLE_EQ(line[2].x, box.origin.x + box.size.width);
}

TEST(CompositionDebugRenderer, DrawsWithTheBannerAtTheTopOfTheSurface) {
  CompositionDebugRenderer renderer(Tracks(3), std::nullopt, std::nullopt, Sec(10));
  // The image is exactly as high as the renderer asks, 254 rows, so y-up and top-down rows convert
  // as 254 - y.
  cg::Image_t image(600, static_cast<int>(renderer.renderHeight()));
  cg::Context_t context(image);
  renderer.renderToRect(context, Rect(0, 0, 600, 254));
  // Counts nearly white pixels in the first 200 columns of the rows from top up to, but not
  // including, bottom. A pixel counts only if red, green and blue are all above 160, which leaves
  // out the coloured fills.
  auto whiteIn = [&](int top, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = 0; x < 200; ++x) {
        const uint32_t p = image.Row(y)[x];
        count += ((p >> 16) & 0xff) > 160 && ((p >> 8) & 0xff) > 160 && (p & 0xff) > 160;
      }
    }
    return count;
  };
  // The banner text lies in the top 24 rows, nothing white at the very bottom.
  EXPECT_GT(whiteIn(0, 24), 10);
  // If the flip were lost, the banner would land in these last rows and both checks would fail.
  EXPECT_EQ(whiteIn(240, 254), 0);
  // The first track's box fills the band below the banner (y-up 165..231 is 23..89 here).
  const uint32_t fill = image.Row(60)[300];
  EXPECT_EQ((fill >> 16) & 0xff, 0u);
  // The tolerance of 1 allows for rounding when the colour is turned into bytes.
  EXPECT_NEAR((fill >> 8) & 0xff, 92, 1);
  EXPECT_NEAR(fill & 0xff, 92, 1);
}

}  // namespace cw_composition_debug_test
