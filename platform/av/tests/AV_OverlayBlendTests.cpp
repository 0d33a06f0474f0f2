// Gauges blended into 4:2:0 frames against the path frames took before: the frame converted
// to RGB, the gauges drawn into it by the drawing layer and the frame converted back. Ten
// frames of made-up pictures under overlays of antialiased strokes, fills of every opacity,
// an opaque panel and nothing; odd sizes for the edges. Tolerance: no sample more than 2
// steps from the old path (its two roundings and the drawing's own: pixman rounds a shape
// drawn onto the picture once, and onto a transparent overlay then over the picture twice),
// and the picture outside the drawn tiles unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include "AV_OverlayBlend.h"
#include "AV_RgbToYuv.h"
#include "AV_SampleBuffer.h"
#include "AV_YuvToRgb.h"
#include "CG_Context.h"
#include "CG_DrawnTiles.h"
#include "CG_Image.h"

namespace av_overlay_blend_tests {

using Draw_t = std::function<void(cg::Context_t&, int width, int height)>;

struct Case_t {
  const char* name;
  int width, height;
  Draw_t draw;
};

std::shared_ptr<AVFrame> MakeFrame(int width, int height) {
  AVFrame* frame = av_frame_alloc();
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = width;
  frame->height = height;
  EXPECT_EQ(av_frame_get_buffer(frame, 0), 0);
  return std::shared_ptr<AVFrame>(frame, [](AVFrame* f) { av_frame_free(&f); });
}

// A picture as a camera gives it: gradients with noise, made in RGB and converted, so that
// the samples lie inside the RGB cube.
void FillPicture(AVFrame& frame, unsigned seed) {
  std::mt19937 random(seed);
  cg::Image_t rgb(frame.width, frame.height);
  for (int y = 0; y < frame.height; ++y) {
    uint32_t* row = rgb.Row(y);
    for (int x = 0; x < frame.width; ++x) {
      // Kept off the cube's faces, so that the old path's round trip does not clip.
      const int r = 24 + x * 200 / std::max(1, frame.width - 1) + int(random() % 9) - 4;
      const int g = 24 + y * 200 / std::max(1, frame.height - 1) + int(random() % 9) - 4;
      const int b = 24 + int((x + 2 * y + seed * 37) % 200);
      row[x] = 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
    }
  }
  uint8_t* const planes[3] = {frame.data[0], frame.data[1], frame.data[2]};
  const int strides[3] = {frame.linesize[0], frame.linesize[1], frame.linesize[2]};
  av::ffmpeg::ConvertRgb32ToYuv420(rgb.Data(), rgb.Stride(), frame.width, frame.height, planes, strides);
}

// The old path: to RGB by the renderer's conversion, drawn into, back to 4:2:0.
void OldPath(AVFrame& frame, const Draw_t& draw) {
  cg::Image_t rgb(frame.width, frame.height);
  const uint8_t* const planes[3] = {frame.data[0], frame.data[1], frame.data[2]};
  const int strides[3] = {frame.linesize[0], frame.linesize[1], frame.linesize[2]};
  if (av::ffmpeg::FastYuv420ToRgb32Available()) {
    const int* w = sws_getCoefficients(SWS_CS_ITU601);
    av::ffmpeg::ConvertYuv420ToRgb32(planes, strides, frame.width, frame.height, {w[0], w[1], w[2], w[3]},
                                     rgb.Data(), rgb.Stride());
  } else {
    SwsContext* context = sws_getContext(frame.width, frame.height, AV_PIX_FMT_YUV420P, frame.width, frame.height,
                                         AV_PIX_FMT_RGB32, SWS_BICUBIC, nullptr, nullptr, nullptr);
    uint8_t* out[4] = {rgb.Data(), nullptr, nullptr, nullptr};
    int outStrides[4] = {rgb.Stride(), 0, 0, 0};
    sws_scale(context, frame.data, frame.linesize, 0, frame.height, out, outStrides);
    sws_freeContext(context);
  }
  {
    cg::Context_t context(rgb);
    draw(context, frame.width, frame.height);
  }
  uint8_t* const out[3] = {frame.data[0], frame.data[1], frame.data[2]};
  av::ffmpeg::ConvertRgb32ToYuv420(rgb.Data(), rgb.Stride(), frame.width, frame.height, out, strides);
}

int LargestDifference(const AVFrame& a, const AVFrame& b) {
  int largest = 0;
  for (int plane = 0; plane < 3; ++plane) {
    const int w = plane == 0 ? a.width : (a.width + 1) / 2, h = plane == 0 ? a.height : (a.height + 1) / 2;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        largest = std::max(largest, std::abs(int(a.data[plane][y * a.linesize[plane] + x]) -
                                             int(b.data[plane][y * b.linesize[plane] + x])));
      }
    }
  }
  return largest;
}

const std::vector<Case_t>& Cases() {
  static const std::vector<Case_t> cases = {
      {"nothing", 256, 128, [](cg::Context_t&, int, int) {}},
      {"opaque panel", 320, 192,
       [](cg::Context_t& c, int, int) {
         c.SetFillColor({0.1, 0.2, 0.9, 1});
         c.AddRect({{70, 30}, {100, 90}});
         c.FillPath();
       }},
      {"half-transparent panel", 320, 192,
       [](cg::Context_t& c, int, int) {
         c.SetFillColor({1, 1, 1, 0.5});
         c.AddRect({{10.5, 11.25}, {200, 77.5}});
         c.FillPath();
       }},
      {"faint fill", 200, 130,
       [](cg::Context_t& c, int, int) {
         c.SetFillColor({0.9, 0.1, 0.1, 0.08});
         c.AddRect({{0, 0}, {200, 130}});
         c.FillPath();
       }},
      {"antialiased strokes", 384, 216,
       [](cg::Context_t& c, int w, int h) {
         c.SetStrokeColor({1, 0.8, 0, 1});
         c.SetLineWidth(3.3);
         c.NewPath();
         c.MoveTo({5, 5});
         for (int i = 1; i < 30; ++i) c.LineTo({5 + i * (w - 10) / 29.0, h / 2.0 + std::sin(i * 0.7) * h / 3});
         c.StrokePath();
       }},
      {"needle turned", 256, 256,
       [](cg::Context_t& c, int, int) {
         c.Translate(128, 128);
         c.Rotate(0.7);
         c.SetFillColor({0.95, 0.05, 0.05, 0.9});
         c.NewPath();
         c.MoveTo({-4, 10});
         c.LineTo({0, -110});
         c.LineTo({4, 10});
         c.ClosePath();
         c.FillPath();
       }},
      {"odd size, edge shapes", 197, 111,
       [](cg::Context_t& c, int w, int h) {
         c.SetFillColor({0, 1, 0.3, 0.75});
         c.AddRect({{w - 20.5, h - 9.5}, {40, 40}});
         c.FillPath();
         c.SetFillColor({0, 0, 0, 0.6});
         c.AddRect({{-3, -3}, {30, 21.7}});
         c.FillPath();
       }},
      {"black and white", 128, 128,
       [](cg::Context_t& c, int, int) {
         c.SetFillColor({0, 0, 0, 1});
         c.AddRect({{0, 0}, {64, 128}});
         c.FillPath();
         c.SetFillColor({1, 1, 1, 1});
         c.AddRect({{64, 0}, {64, 128}});
         c.FillPath();
       }},
      {"dashes across tiles", 640, 200,
       [](cg::Context_t& c, int w, int) {
         c.SetStrokeColor({0.2, 0.9, 1, 0.7});
         c.SetLineWidth(5);
         c.SetLineDash(0, {7, 5});
         c.NewPath();
         c.MoveTo({0, 63.5});
         c.LineTo({double(w), 131.2});
         c.StrokePath();
       }},
      {"many opacities", 512, 64,
       [](cg::Context_t& c, int, int) {
         for (int i = 0; i < 16; ++i) {
           c.SetFillColor({i / 15.0, 1 - i / 15.0, 0.5, (i + 1) / 16.0});
           c.AddRect({{i * 32.0 + 0.3, 4.6}, {29.4, 50}});
           c.FillPath();
         }
       }},
  };
  return cases;
}

TEST(AvOverlayBlend, TenFramesAgreeWithTheRoundTripThroughRgb) {
  unsigned seed = 1;
  for (const Case_t& c : Cases()) {
    SCOPED_TRACE(c.name);
    av::SampleBuffer_t sample;
    sample.yuv = MakeFrame(c.width, c.height);
    FillPicture(*sample.yuv, seed);
    const std::shared_ptr<AVFrame> before = MakeFrame(c.width, c.height);
    FillPicture(*before, seed);
    const std::shared_ptr<AVFrame> old = MakeFrame(c.width, c.height);
    FillPicture(*old, seed++);
    OldPath(*old, c.draw);

    cg::Image_t overlay;
    cg::DrawnTiles_t tiles;
    // Twice, as from frame to frame: the second pass clears what the first drew.
    for (int pass = 0; pass < 2; ++pass) {
      if (pass == 1) FillPicture(*sample.yuv, seed - 1);
      ASSERT_TRUE(av::DrawOverlay(sample, overlay, tiles,
                                  [&](cg::Context_t& context) { c.draw(context, c.width, c.height); }));
    }
    EXPECT_LE(LargestDifference(*sample.yuv, *old), 2);
    // Outside the drawn tiles the picture is as it was.
    constexpr int kTile = cg::DrawnTiles_t::kTile;
    int untouchedDiffer = 0;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) {
        if (tiles.Drawn(x / kTile, y / kTile)) continue;
        untouchedDiffer += sample.yuv->data[0][y * sample.yuv->linesize[0] + x] !=
                           before->data[0][y * before->linesize[0] + x];
      }
    }
    EXPECT_EQ(untouchedDiffer, 0);
    if (std::string(c.name) == "nothing") {
      EXPECT_EQ(tiles.DrawnCount(), 0);
    }
  }
}

// The blend clears the overlay as it reads it: after each frame the overlay is transparent,
// and a frame that draws nothing, or something else, shows nothing of the frame before
// (odd sizes: the last column and row; a stroke across tile edges; half-transparent fills,
// which a second blend of a left-over drawing would darken).
TEST(AvOverlayBlend, EachFrameShowsOnlyItsOwnDrawing) {
  const Draw_t first = [](cg::Context_t& context, int width, int height) {
    context.SetFillColor({0.9, 0.2, 0.1, 0.5});
    context.AddRect({{0, 0}, {double(width), 3}});
    context.AddRect({{width - 3.0, height - 3.0}, {3, 3}});
    context.FillPath();
    context.SetStrokeColor({0.1, 0.3, 1, 0.7});
    context.SetLineWidth(5);
    context.NewPath();
    context.MoveTo({1, height - 1.0});
    context.LineTo({width - 1.0, 1});
    context.StrokePath();
  };
  const Draw_t second = [](cg::Context_t& context, int width, int height) {
    context.SetFillColor({0.2, 1, 0.3, 0.4});
    context.AddRect({{width / 3.0, height / 3.0}, {width / 3.0, height / 3.0}});
    context.FillPath();
  };
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{131, 67}, {64, 64}, {200, 129}}) {
    const int width = w, height = h;  // plain variables: the lambdas below capture them (clang 14 cannot)
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    av::SampleBuffer_t sample;
    sample.yuv = MakeFrame(width, height);
    const std::shared_ptr<AVFrame> before = MakeFrame(width, height);
    FillPicture(*before, 7);
    cg::Image_t overlay;
    cg::DrawnTiles_t tiles;
    auto transparent = [&] {
      for (int y = 0; y < overlay.Height(); ++y) {
        const uint32_t* row = overlay.Row(y);
        if (std::any_of(row, row + overlay.Width(), [](uint32_t p) { return p != 0; })) return false;
      }
      return true;
    };
    FillPicture(*sample.yuv, 7);
    ASSERT_TRUE(av::DrawOverlay(sample, overlay, tiles, [&](cg::Context_t& c) { first(c, width, height); }));
    EXPECT_GT(LargestDifference(*sample.yuv, *before), 10);
    EXPECT_TRUE(transparent());
    // Nothing drawn: the picture as it came.
    FillPicture(*sample.yuv, 7);
    ASSERT_TRUE(av::DrawOverlay(sample, overlay, tiles, [](cg::Context_t&) {}));
    EXPECT_EQ(LargestDifference(*sample.yuv, *before), 0);
    // Another drawing after the first: as the old path draws it alone.
    FillPicture(*sample.yuv, 7);
    ASSERT_TRUE(av::DrawOverlay(sample, overlay, tiles, [&](cg::Context_t& c) { first(c, width, height); }));
    FillPicture(*sample.yuv, 7);
    ASSERT_TRUE(av::DrawOverlay(sample, overlay, tiles, [&](cg::Context_t& c) { second(c, width, height); }));
    EXPECT_TRUE(transparent());
    const std::shared_ptr<AVFrame> old = MakeFrame(width, height);
    FillPicture(*old, 7);
    OldPath(*old, second);
    EXPECT_LE(LargestDifference(*sample.yuv, *old), 2);
  }
}

TEST(AvOverlayBlend, FramesWithoutA420PictureAreLeftToTheCaller) {
  av::SampleBuffer_t sample;
  sample.image = cg::Image_t(8, 8);
  cg::Image_t overlay;
  cg::DrawnTiles_t tiles;
  bool drawn = false;
  EXPECT_FALSE(av::DrawOverlay(sample, overlay, tiles, [&](cg::Context_t&) { drawn = true; }));
  EXPECT_FALSE(drawn);
}

// A draw that fails part-way leaves the picture as it was and the next frame clears
// everything it had drawn.
TEST(AvOverlayBlend, AFailedDrawLeavesNothingBehind) {
  av::SampleBuffer_t sample;
  sample.yuv = MakeFrame(128, 128);
  FillPicture(*sample.yuv, 3);
  const std::shared_ptr<AVFrame> before = MakeFrame(128, 128);
  FillPicture(*before, 3);
  cg::Image_t overlay;
  cg::DrawnTiles_t tiles;
  EXPECT_THROW(av::DrawOverlay(sample, overlay, tiles,
                               [](cg::Context_t& context) {
                                 context.SetFillColor({0, 1, 0, 1});
                                 context.AddRect({{10, 100}, {20, 1}});
                                 context.FillPath();
                                 throw std::runtime_error("broken gauge");
                               }),
               std::runtime_error);
  EXPECT_EQ(LargestDifference(*sample.yuv, *before), 0);
  EXPECT_TRUE(av::DrawOverlay(sample, overlay, tiles, [](cg::Context_t&) {}));
  EXPECT_EQ(tiles.DrawnCount(), 0);
  EXPECT_EQ(LargestDifference(*sample.yuv, *before), 0);
}

// The AVX2 and SSE2 steps against the scalar code, sample for sample: random pictures under
// overlays of premultiplied pixels, of arbitrary bytes (colours beyond their alpha, which
// drive the sums to both clamps), transparent runs and extreme alphas, over rectangles with
// odd ends and pictures of odd sizes; with clearing, the overlay read must end transparent
// and nothing else in it touched.
TEST(AvOverlayBlend, EveryInstructionSetGivesTheScalarSamples) {
  enum class Pixels_t { premultiplied, anyBytes, runs, extremes };
  struct Rect_t {
    const char* name;
    int width, height, left, top, right, bottom;
    Pixels_t pixels;
  };
  const Rect_t rects[] = {
      {"whole, premultiplied", 64, 32, 0, 0, 64, 32, Pixels_t::premultiplied},
      {"whole, any bytes", 64, 32, 0, 0, 64, 32, Pixels_t::anyBytes},
      {"odd size, odd ends", 77, 41, 2, 4, 77, 41, Pixels_t::anyBytes},
      {"transparent runs", 130, 18, 0, 0, 130, 18, Pixels_t::runs},
      {"extreme alphas", 48, 10, 6, 2, 45, 9, Pixels_t::extremes},
      {"narrower than a step", 5, 7, 0, 0, 5, 7, Pixels_t::premultiplied},
      {"inner rectangle", 96, 64, 10, 12, 71, 49, Pixels_t::premultiplied},
  };
  std::vector<av::ffmpeg::BlendPath_t> paths;
  for (av::ffmpeg::BlendPath_t path : {av::ffmpeg::BlendPath_t::sse2, av::ffmpeg::BlendPath_t::avx2}) {
    if (av::ffmpeg::BlendPathAvailable(path)) paths.push_back(path);
  }
  if (paths.empty()) GTEST_SKIP() << "no vector path on this processor";
  unsigned seed = 11;
  for (const Rect_t& rect : rects) {
    for (bool clear : {false, true}) {
      SCOPED_TRACE(std::string(rect.name) + (clear ? ", cleared" : ""));
      std::mt19937 random(++seed);
      cg::Image_t overlay(rect.width, rect.height);
      for (int y = 0; y < rect.height; ++y) {
        uint32_t* row = overlay.Row(y);
        for (int x = 0; x < rect.width; ++x) {
          const uint32_t any = static_cast<uint32_t>(random());
          const uint32_t alpha = any >> 24;
          const auto channel = [&](int shift) { return alpha == 0 ? 0u : ((any >> shift) & 255u) % (alpha + 1); };
          const uint32_t premultiplied = alpha << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
          switch (rect.pixels) {
            case Pixels_t::premultiplied: row[x] = premultiplied; break;
            case Pixels_t::anyBytes: row[x] = any; break;
            case Pixels_t::runs: row[x] = ((x / 8 + y / 3) % 3 == 0 || x % 13 == 5) ? premultiplied : 0u; break;
            case Pixels_t::extremes: {
              const uint32_t kinds[] = {0xFF000000u | (any & 0xFFFFFF), any & 0x00FFFFFF, 0xFFFFFFFFu, 0x01010101u,
                                        0x00000001u, premultiplied};
              row[x] = kinds[(any >> 5) % 6];
              break;
            }
          }
        }
      }
      const std::shared_ptr<AVFrame> picture = MakeFrame(rect.width, rect.height);
      for (int plane = 0; plane < 3; ++plane) {
        const int w = plane == 0 ? rect.width : (rect.width + 1) / 2, h = plane == 0 ? rect.height : (rect.height + 1) / 2;
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) picture->data[plane][y * picture->linesize[plane] + x] = uint8_t(random());
        }
      }
      const auto blend = [&](av::ffmpeg::BlendPath_t path, cg::Image_t& pixels, AVFrame& frame) {
        uint8_t* const planes[3] = {frame.data[0], frame.data[1], frame.data[2]};
        const int strides[3] = {frame.linesize[0], frame.linesize[1], frame.linesize[2]};
        av::ffmpeg::BlendRgb32OverYuv420(pixels.Data(), pixels.Stride(), rect.left, rect.top, rect.right, rect.bottom,
                                         rect.width, rect.height, planes, strides, path, clear);
      };
      const auto copyOf = [&](const AVFrame& from) {
        std::shared_ptr<AVFrame> to = MakeFrame(rect.width, rect.height);
        EXPECT_EQ(av_frame_copy(to.get(), &from), 0);
        return to;
      };
      cg::Image_t scalarOverlay = overlay.Copy();
      const std::shared_ptr<AVFrame> scalar = copyOf(*picture);
      blend(av::ffmpeg::BlendPath_t::scalar, scalarOverlay, *scalar);
      ASSERT_GT(LargestDifference(*scalar, *picture), 0);
      for (av::ffmpeg::BlendPath_t path : paths) {
        SCOPED_TRACE(path == av::ffmpeg::BlendPath_t::avx2 ? "AVX2" : "SSE2");
        cg::Image_t vectorOverlay = overlay.Copy();
        const std::shared_ptr<AVFrame> vector = copyOf(*picture);
        blend(path, vectorOverlay, *vector);
        EXPECT_EQ(LargestDifference(*vector, *scalar), 0);
        int overlayDifferences = 0;
        for (int y = 0; y < rect.height; ++y) {
          for (int x = 0; x < rect.width; ++x) {
            // The blend works in 2x2 blocks: an odd end takes its block's other column or row.
            const int right = std::min((rect.right + 1) & ~1, rect.width);
            const int bottom = std::min((rect.bottom + 1) & ~1, rect.height);
            const bool inside = x >= rect.left && x < right && y >= rect.top && y < bottom;
            const uint32_t expected = clear && inside ? 0u : overlay.Row(y)[x];
            overlayDifferences += vectorOverlay.Row(y)[x] != expected || scalarOverlay.Row(y)[x] != expected;
          }
        }
        EXPECT_EQ(overlayDifferences, 0);
      }
    }
  }
}

}  // namespace av_overlay_blend_tests
