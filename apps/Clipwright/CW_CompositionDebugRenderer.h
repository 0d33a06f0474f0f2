// Draws the description of a composition (CW_CompositionDebugInfo.h) into a rectangle on
// one time axis: a section "AVComposition" with one row per track and a box per segment,
// a section "AVVideoComposition" with one row of instructions, their layer instructions
// and opacity ramps, and a section "AVAudioMix" with one row per input and its volume line.
//
// The layout is worked out in a space whose y axis points up (a row further down has a
// smaller y); the canvas turns it onto the y-down surface with one flip, so the first
// section's banner lies at the top of the picture. An absent list leaves its section out;
// a present but empty one still gets its banner.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AV_Time.h"
#include "CG_Context.h"
#include "CG_Geometry.h"
#include "CW_CompositionDebugInfo.h"

// What the renderer draws with, in the y-up space of the rectangle it renders into.
class CompositionDebugCanvas_t {
 public:
  virtual ~CompositionDebugCanvas_t() = default;
  // Fills the rectangle and strokes its outline.
  virtual void fillAndStrokeRect(const cg::Rect_t& rect, const cg::Rgba_t& fill, const cg::Rgba_t& stroke,
                                 double lineWidth) = 0;
  // A line through the points.
  virtual void strokeLine(const std::vector<cg::Point_t>& points, const cg::Rgba_t& color, double lineWidth) = 0;
  // White text at the top of the rectangle, centred or from its left edge, clipped to it.
  virtual void drawText(const std::wstring& text, const cg::Rect_t& rect, bool centred) = 0;
};

// The canvas over a drawing context: the rectangle given to renderToRect is flipped onto
// itself, so its top edge in the y-up space is its top edge on the surface.
class CompositionDebugContextCanvas_t : public CompositionDebugCanvas_t {
 public:
  CompositionDebugContextCanvas_t(cg::Context_t& context, const cg::Rect_t& bounds);
  void fillAndStrokeRect(const cg::Rect_t& rect, const cg::Rgba_t& fill, const cg::Rgba_t& stroke,
                         double lineWidth) override;
  void strokeLine(const std::vector<cg::Point_t>& points, const cg::Rgba_t& color, double lineWidth) override;
  void drawText(const std::wstring& text, const cg::Rect_t& rect, bool centred) override;

 private:
  // The rectangle on the y-down surface.
  cg::Rect_t deviceRect(const cg::Rect_t& rect) const;
  cg::Point_t devicePoint(const cg::Point_t& point) const;

  cg::Context_t& mContext;
  double mFlip;  // device y = mFlip - y
};

class CompositionDebugRenderer {
 public:
  using TrackSegments_t = std::vector<std::vector<std::shared_ptr<CompositionTrackSegmentInfo>>>;
  using AudioInputs_t = std::vector<std::shared_ptr<AudioMixInputParametersInfo>>;
  using Instructions_t = std::vector<std::shared_ptr<VideoCompositionInstructionInfo>>;

  CompositionDebugRenderer(std::optional<TrackSegments_t> compositionTrackSegments,
                           std::optional<AudioInputs_t> audioMixInputParameters,
                           std::optional<Instructions_t> videoCompositionInstructions, av::Time_t compositionDuration);

  // Lays out and draws everything into the rectangle (y up).
  void renderToRect(CompositionDebugCanvas_t& canvas, const cg::Rect_t& rect);
  // The same into a context, the rectangle flipped onto itself.
  void renderToRect(cg::Context_t& context, const cg::Rect_t& rect);

  // rows x 70 + sections x 24 + 20: the height that shows every row at full size.
  int64_t renderHeight() const;
  // 74 + seconds x scaledDurationToWidth; a time that is not a number above zero counts as 0.
  double horizontalPositionForTime(av::Time_t time) const;
  // The left edge of the rows.
  double renderCompositionStartXPosition() const { return mRowRect.origin.x; }

  const std::optional<TrackSegments_t>& compositionTrackSegmentsInfos() const { return mCompositionTrackSegmentsInfos; }
  const std::optional<Instructions_t>& videoCompositionInstructionInfos() const {
    return mVideoCompositionInstructionInfos;
  }
  const std::optional<AudioInputs_t>& audioMixInputParametersInfos() const { return mAudioMixInputParametersInfos; }
  av::Time_t compositionDuration() const { return mCompositionDuration; }
  // The layout values of the last renderToRect.
  double compositionRectWidth() const { return mCompositionRectWidth; }
  double scaledDurationToWidth() const { return mScaledDurationToWidth; }
  double runningTop() const { return mRunningTop; }
  double rowHeight() const { return mRowHeight; }
  const cg::Rect_t& bannerRect() const { return mBannerRect; }
  const cg::Rect_t& rowRect() const { return mRowRect; }

 private:
  size_t rowCount() const;
  size_t sectionCount() const;
  void drawComposition(CompositionDebugCanvas_t& canvas);
  void drawVideoComposition(CompositionDebugCanvas_t& canvas);
  void drawAudioMix(CompositionDebugCanvas_t& canvas);

  std::optional<TrackSegments_t> mCompositionTrackSegmentsInfos;
  std::optional<AudioInputs_t> mAudioMixInputParametersInfos;
  std::optional<Instructions_t> mVideoCompositionInstructionInfos;
  av::Time_t mCompositionDuration;
  double mCompositionRectWidth = 0;
  double mScaledDurationToWidth = 0;
  double mRunningTop = 0;
  double mRowHeight = 66;
  cg::Rect_t mBannerRect;
  cg::Rect_t mRowRect;
};
