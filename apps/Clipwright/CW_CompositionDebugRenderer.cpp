/*
 * Draws the collected records as rows that run down from the top of a rectangle, all on one time
 * scale. renderToRect derives the row height and the width of a second from the rectangle, then
 * calls the three section drawers in a fixed order. They share mRunningTop as a falling cursor, so
 * each one starts where the one before it stopped. Drawing goes through the canvas interface, and
 * the context canvas flips each coordinate as it draws, which keeps the layout code purely y-up.
 * The layout members keep the values of the last pass, and horizontalPositionForTime reads its
 * scale from them.
 */
#include "CW_CompositionDebugRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "BASE_Utf.h"
#include "CG_Text.h"

namespace cw_composition_debug_renderer {

constexpr double cMaxRowHeight = 66;
constexpr double cSectionGap = 24;
constexpr double cBannerHeight = 20;
constexpr double cLabelWidth = 70;
// The default size of the platform's string drawing.
constexpr double cFontSize = 12;

constexpr cg::Rgba_t cWhite{1, 1, 1, 1};
constexpr cg::Rgba_t cVideoFill{0, 0.36, 0.36, 1};
constexpr cg::Rgba_t cVideoStroke{0, 0.5, 0.5, 1};
constexpr cg::Rgba_t cOtherFill{0, 0.24, 0.36, 1};
constexpr cg::Rgba_t cOtherStroke{0, 0.33, 0.6, 1};
constexpr cg::Rgba_t cRedFill{0.55, 0.02, 0.02, 1};
constexpr cg::Rgba_t cRedStroke{0.87, 0.1, 0.1, 1};
constexpr cg::Rgba_t cBlueFill{0, 0.4, 0.76, 1};
constexpr cg::Rgba_t cBlueStroke{0, 0.67, 1, 1};
constexpr cg::Rgba_t cRampStroke{0.95, 0.68, 0.09, 1};

cg::Rect_t Rect(double x, double y, double width, double height) { return cg::Rect_t{{x, y}, {width, height}}; }

cg::Rect_t Inset(const cg::Rect_t& r, double dx, double dy) {
  return Rect(r.origin.x + dx, r.origin.y + dy, r.size.width - 2 * dx, r.size.height - 2 * dy);
}

// Times that are not numeric count as 0, so they never reach the coordinate arithmetic.
double Seconds(av::Time_t time) { return time.IsNumeric() ? av::GetSeconds(time) : 0; }

// When high lies below low, low wins.
double Clamp(double value, double low, double high) { return std::max(low, std::min(value, high)); }

// The title read as an integer, as the text's leading digits give it (0 when none).
long TitleNumber(const std::wstring& title) { return std::wcstol(title.c_str(), nullptr, 10); }

}  // namespace cw_composition_debug_renderer

namespace ccdr = cw_composition_debug_renderer;

// ---- The canvas over a context ----

CompositionDebugContextCanvas_t::CompositionDebugContextCanvas_t(cg::Context_t& context, const cg::Rect_t& bounds)
    : mContext(context), mFlip(2 * bounds.origin.y + bounds.size.height) {}

// A rectangle's origin is its lower edge in the y-up space but its upper edge on the surface, so
// the height is subtracted as well. With bounds at y 10 and height 100, mFlip is 120, and a
// rectangle at y 90 of height 20 lands at 120 - 90 - 20 = 10, the top of the bounds.
cg::Rect_t CompositionDebugContextCanvas_t::deviceRect(const cg::Rect_t& rect) const {
  return ccdr::Rect(rect.origin.x, mFlip - rect.origin.y - rect.size.height, rect.size.width, rect.size.height);
}

cg::Point_t CompositionDebugContextCanvas_t::devicePoint(const cg::Point_t& point) const {
  return cg::Point_t{point.x, mFlip - point.y};
}

void CompositionDebugContextCanvas_t::fillAndStrokeRect(const cg::Rect_t& rect, const cg::Rgba_t& fill,
                                                        const cg::Rgba_t& stroke, double lineWidth) {
  const cg::Rect_t box = deviceRect(rect);
  mContext.SetFillColor(fill);
  mContext.NewPath();
  mContext.AddRect(box);
  mContext.FillPath();
  mContext.SetStrokeColor(stroke);
  mContext.SetLineWidth(lineWidth);
  // The path is built again for the outline, which therefore does not depend on what FillPath
  // leaves of it.
  mContext.NewPath();
  mContext.AddRect(box);
  mContext.StrokePath();
}

void CompositionDebugContextCanvas_t::strokeLine(const std::vector<cg::Point_t>& points, const cg::Rgba_t& color,
                                                 double lineWidth) {
  // front() below needs at least one point; callers may pass the empty line of a ramp without
  // points.
  if (points.empty()) return;
  mContext.SetStrokeColor(color);
  mContext.SetLineWidth(lineWidth);
  mContext.NewPath();
  mContext.MoveTo(devicePoint(points.front()));
  for (size_t i = 1; i < points.size(); ++i) mContext.LineTo(devicePoint(points[i]));
  mContext.StrokePath();
}

void CompositionDebugContextCanvas_t::drawText(const std::wstring& text, const cg::Rect_t& rect, bool centred) {
  if (text.empty() || rect.size.width <= 0 || rect.size.height <= 0) return;
  const cg::Rect_t box = deviceRect(rect);
  const cg::TextLayout_t layout(base::string::ToUtf8(text), cg::SystemFontFace(), ccdr::cFontSize);
  double x = box.origin.x;
  // Text wider than the box gets a negative shift and is cut at both ends by the clip; text 40
  // wide in a box of 100 moves right by 30.
  if (centred) x += (box.size.width - layout.LogicalRect().size.width) / 2;
  // Save and Restore confine the clip to this one text; without them it would also cut whatever is
  // drawn later.
  mContext.Save();
  mContext.NewPath();
  mContext.AddRect(box);
  mContext.ClipToPath();
  mContext.DrawText(layout, cg::Point_t{x, box.origin.y}, ccdr::cWhite);
  mContext.Restore();
}

// ---- The renderer ----

CompositionDebugRenderer::CompositionDebugRenderer(std::optional<TrackSegments_t> compositionTrackSegments,
                                                   std::optional<AudioInputs_t> audioMixInputParameters,
                                                   std::optional<Instructions_t> videoCompositionInstructions,
                                                   av::Time_t compositionDuration)
    : mCompositionTrackSegmentsInfos(std::move(compositionTrackSegments)),
      mAudioMixInputParametersInfos(std::move(audioMixInputParameters)),
      mVideoCompositionInstructionInfos(std::move(videoCompositionInstructions)),
      mCompositionDuration(compositionDuration) {}

// All instructions of the video composition share a single row, however many there are. A present
// but empty track or input list adds no row, though sectionCount still counts it for its banner.
size_t CompositionDebugRenderer::rowCount() const {
  size_t rows = 0;
  if (mCompositionTrackSegmentsInfos) rows += mCompositionTrackSegmentsInfos->size();
  if (mAudioMixInputParametersInfos) rows += mAudioMixInputParametersInfos->size();
  if (mVideoCompositionInstructionInfos) rows += 1;
  return rows;
}

size_t CompositionDebugRenderer::sectionCount() const {
  return (mCompositionTrackSegmentsInfos ? 1 : 0) + (mAudioMixInputParametersInfos ? 1 : 0) +
         (mVideoCompositionInstructionInfos ? 1 : 0);
}

// Needs no earlier render pass. One section with one row gives 70 + 24 + 20 = 114; renderToRect
// then has 106 left after its inset, and 106 - 24 = 82 exceeds the maximum, so the row gets its
// full 66.
int64_t CompositionDebugRenderer::renderHeight() const {
  return static_cast<int64_t>(rowCount() * 70 + sectionCount() * 24 + 20);
}

// The 74 is the inset of 4 plus the label width of 70, so the result meets the left edge of the
// rows when the rectangle starts at x 0. Before the first render pass the scale is 0 and every
// time maps to 74.
double CompositionDebugRenderer::horizontalPositionForTime(av::Time_t time) const {
  double seconds = 0;
  if (time.IsNumeric() && av::GetSeconds(time) > 0) seconds = av::GetSeconds(time);
  return 74 + seconds * mScaledDurationToWidth;
}

void CompositionDebugRenderer::renderToRect(cg::Context_t& context, const cg::Rect_t& rect) {
  CompositionDebugContextCanvas_t canvas(context, rect);
  renderToRect(canvas, rect);
}

void CompositionDebugRenderer::renderToRect(CompositionDebugCanvas_t& canvas, const cg::Rect_t& rect) {
  const cg::Rect_t r = ccdr::Inset(rect, 4, 4);
  const size_t rows = rowCount();
  const size_t sections = sectionCount();
  mRowHeight = ccdr::cMaxRowHeight;
  if (rows > 0) {
    // Rows shrink evenly once they no longer fit. A rectangle 208 high leaves 200, and with three
    // sections and four rows each row gets (200 - 72) / 4 = 32.
    mRowHeight = std::min(ccdr::cMaxRowHeight,
                          (r.size.height - ccdr::cSectionGap * static_cast<double>(sections)) / static_cast<double>(rows));
  }
  // This is the lower edge of the first banner and the upper edge of the first row. In a rectangle
  // at y 0 and 114 high it is 91: the banner spans 91 to 111 and a full row 25 to 91.
  mRunningTop = r.size.height - 15;
  mBannerRect = ccdr::Rect(r.origin.x, mRunningTop, r.size.width, ccdr::cBannerHeight);
  // The rows start 70 to the right of the inset edge and end 35 short of the opposite one. Only x
  // and width hold for the whole pass; the drawers move y.
  mRowRect = ccdr::Rect(r.origin.x + ccdr::cLabelWidth, r.origin.y, r.size.width - 105, mRowHeight);
  mCompositionRectWidth = mRowRect.size.width;
  // A composition of no length has no scale (rather than an infinite one).
  const double seconds = ccdr::Seconds(mCompositionDuration);
  // A row 700 wide over 10 seconds gives 70 units per second.
  mScaledDurationToWidth = seconds > 0 ? mCompositionRectWidth / seconds : 0;

  // The order matters, since each call moves mRunningTop below what it has drawn.
  drawComposition(canvas);
  drawVideoComposition(canvas);
  drawAudioMix(canvas);
}

void CompositionDebugRenderer::drawComposition(CompositionDebugCanvas_t& canvas) {
  if (!mCompositionTrackSegmentsInfos) return;
  canvas.drawText(L"AVComposition", mBannerRect, false);
  for (const auto& track : *mCompositionTrackSegmentsInfos) {
    // The cursor drops before drawing because a box is placed by its lower edge.
    mRunningTop -= mRowHeight;
    mRowRect.origin.y = mRunningTop;
    // Segments are laid end to end by their durations and their start times are not read, so a gap
    // in a track shows only if an empty segment stands for it.
    double x = mRowRect.origin.x;
    for (const auto& segment : track) {
      if (!segment) continue;
      const double width = ccdr::Seconds(segment->timeRange.duration) * mScaledDurationToWidth;
      const cg::Rect_t box = ccdr::Rect(x, mRowRect.origin.y, width, mRowHeight);
      if (segment->empty) {
        canvas.drawText(L"empty", box, true);
      } else {
        const bool video = segment->mediaType == L"vide";
        // The inset of 3 on each side leaves 6 units between neighbouring boxes, while x still
        // advances by the full width and stays true to the time scale.
        canvas.fillAndStrokeRect(ccdr::Inset(box, 3, 3), video ? ccdr::cVideoFill : ccdr::cOtherFill,
                                 video ? ccdr::cVideoStroke : ccdr::cOtherStroke, 2);
        canvas.drawText(segment->title, box, true);
      }
      x += width;
    }
  }
  // Makes room for the next banner, which is 20 high and so ends 4 below the last row.
  mRunningTop -= ccdr::cSectionGap;
}

void CompositionDebugRenderer::drawVideoComposition(CompositionDebugCanvas_t& canvas) {
  if (!mVideoCompositionInstructionInfos) return;
  mBannerRect.origin.y = mRunningTop;
  canvas.drawText(L"AVVideoComposition", mBannerRect, false);
  mRowRect.origin.y = mRunningTop;
  const auto& instructions = *mVideoCompositionInstructionInfos;
  // The checks keep the division below away from a count of zero and from a null first
  // instruction.
  if (!instructions.empty() && instructions.front() && !instructions.front()->layerInstructionInfos.empty()) {
    const auto k = static_cast<float>(instructions.front()->layerInstructionInfos.size());
    mRowRect.origin.y -= static_cast<float>(mRowHeight) / k;
  }
  // Drops by one row for all instructions together, as rowCount counts them.
  mRunningTop -= mRowHeight;

  const double wholeWidth = ccdr::Seconds(mCompositionDuration) * mScaledDurationToWidth;
  for (const auto& instruction : instructions) {
    if (!instruction) continue;
    // Unlike track segments, an instruction is placed by its own start time, so gaps and overlaps
    // between instructions show as they are.
    const double x = horizontalPositionForTime(instruction->timeRange.start);
    const double width = ccdr::Seconds(instruction->timeRange.duration) * mScaledDurationToWidth;
    const size_t n = instruction->layerInstructionInfos.size();
    const double h = n > 0 ? mRowHeight / static_cast<double>(n) : mRowHeight;
    double y = n > 1 ? mRowRect.origin.y + h : mRowRect.origin.y;
    for (const auto& layer : instruction->layerInstructionInfos) {
      if (!layer) continue;
      // Odd titles are red and even ones blue: "3" is red, "4" is blue, and a title without a
      // leading number reads as 0 and is blue. labs is needed because the remainder of a negative
      // odd number is -1.
      const bool red = std::labs(ccdr::TitleNumber(layer->title)) % 2 == 1;
      const cg::Rect_t box = ccdr::Rect(x, y, width, h);
      canvas.fillAndStrokeRect(ccdr::Inset(box, 3, 1), red ? ccdr::cRedFill : ccdr::cBlueFill,
                               red ? ccdr::cRedStroke : ccdr::cBlueStroke, 2);
      canvas.drawText(layer->title, box, true);
      if (!layer->opacityRamp.empty()) {
        // The ramp area starts at the instruction but is as wide as the whole composition, so
        // points after the instruction's end are not pulled back to its box.
        const cg::Rect_t ramp = ccdr::Inset(ccdr::Rect(x, y, wholeWidth, h), 3, 3);
        const double left = ramp.origin.x;
        const double right = ramp.origin.x + ramp.size.width;
        std::vector<cg::Point_t> line;
        for (const CompositionDebugPoint_t& point : layer->opacityRamp) {
          // The time in whole seconds (a media time of time scale 1).
          const av::Time_t whole = av::Time_t::MakeWithSeconds(point.x, 1);
          const double px = ccdr::Clamp(horizontalPositionForTime(whole) - 3, left, std::max(left, right));
          // Opacity 0 lies at 10% of the height and opacity 1 at 90%, which keeps a constant ramp
          // off the box's outline. In a ramp area 60 high they lie 6 and 54 above its lower edge.
          const double py = ramp.origin.y + ramp.size.height * (0.1 + 0.8 * point.y);
          line.push_back(cg::Point_t{px, py});
        }
        canvas.strokeLine(line, ccdr::cRampStroke, 2);
      }
      y -= h + 4;
    }
  }
  mRunningTop -= ccdr::cSectionGap;
}

void CompositionDebugRenderer::drawAudioMix(CompositionDebugCanvas_t& canvas) {
  if (!mAudioMixInputParametersInfos) return;
  mBannerRect.origin.y = mRunningTop;
  canvas.drawText(L"AVAudioMix", mBannerRect, false);
  // The cursor is now the lower edge of the first row; each pass of the loop ends by moving it to
  // the next. A null input takes up no row.
  mRunningTop -= mRowHeight;
  const double wholeWidth = ccdr::Seconds(mCompositionDuration) * mScaledDurationToWidth;
  for (const auto& input : *mAudioMixInputParametersInfos) {
    if (!input) continue;
    mRowRect.origin.y = mRunningTop;
    const cg::Rect_t box = ccdr::Inset(ccdr::Rect(mRowRect.origin.x, mRunningTop, wholeWidth, mRowHeight), 3, 3);
    canvas.fillAndStrokeRect(box, ccdr::cRedFill, ccdr::cRedStroke, 2);
    canvas.drawText(input->title, box, true);
    const double left = box.origin.x;
    const double right = std::max(left, box.origin.x + box.size.width);
    std::vector<cg::Point_t> line;
    for (const CompositionDebugPoint_t& point : input->volumeRampPoints) {
      // Fractions of a second are kept here, whereas the opacity ramps use whole seconds.
      const double px = ccdr::Clamp(left + point.x * mScaledDurationToWidth, left, right);
      // Volume 1 lies at half the height and 2 at the top: in a box 60 high, volume 1 is drawn 30
      // above the lower edge.
      const double py = box.origin.y + box.size.height * static_cast<float>(point.y * 0.5);
      line.push_back(cg::Point_t{px, py});
    }
    canvas.strokeLine(line, ccdr::cRampStroke, 3);
    mRunningTop -= mRowHeight;
  }
  mRunningTop -= 4;
}
