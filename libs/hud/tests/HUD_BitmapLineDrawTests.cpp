// The graph line drawn through an offscreen bitmap: the pixels it leaves, and when it
// strokes again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GRAPHICS_Bitmap.h"
#include "GRAPHICS_Factory.h"
#include "HUD_BitmapLineDraw.h"
#include "HUD_GraphicsFactory.h"

namespace hud_bitmaplinedraw_tests {

using base::graphics::Color_t;
using base::graphics::Point_t;
using base::graphics::Rect_t;
using base::graphics::Size_t;

// Each call makes a new shared object, even for equal points; a test that wants to hand over the
// same lines twice has to keep the pointer.
std::shared_ptr<const hud::LinePaths_t> Lines(std::initializer_list<graphics::PointList_t> lines) {
  return std::make_shared<const hud::LinePaths_t>(lines);
}

// The premultiplied pixels of a bitmap.
class Pixels_t {
 public:
  // The lock is held as long as this object lives, so the bitmap must outlive it. The tests
  // declare the target first, which makes it the last to be destroyed.
  explicit Pixels_t(graphics::BitmapIntf_t& bitmap) : mLock(bitmap.PixelLock()) {}
  Color_t operator()(int x, int y) const { return mLock->ColorAt(x, y); }

 private:
  std::unique_ptr<graphics::BitmapPixelLockIntf_t> mLock;
};

// Runs the drawer against the real graphics factory and judges it by the pixels. The factory is
// global, so it has to be set before a drawer or DrawInto() asks for a bitmap.
class HudBitmapLineDraw : public testing::Test {
 protected:
  void SetUp() override { hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>()); }
  void TearDown() override { hud::DestroyGraphicsFactory(); }

  // Draws the drawer into a fresh target of the given size.
  std::unique_ptr<graphics::BitmapIntf_t> DrawInto(hud::BitmapLineDraw_t& drawer, int width, int height) {
    auto target = hud::GraphicsFactory().CreateBitmap(width, height);
    // Released when the function returns, so the drawing has ended before the caller locks the
    // same bitmap to read its pixels.
    auto lock = target->RenderLock();
    drawer.Draw(lock->Renderer());
    return target;
  }
};

TEST_F(HudBitmapLineDraw, StrokesTheLineAndFillsTheAreaBelowIt) {
  // A graph line from (1, 99) to (200, 1) in a frame of 201 x 100.
  const Rect_t frame(0, 0, 201, 100);
  const auto lines = Lines({{Point_t(1, 99), Point_t(200, 1)}});
  hud::BitmapLineDraw_t drawer;
  drawer.UpdateLine(lines, frame, Color_t(255, 0, 0, 255), 3);
  drawer.UpdateBottomFill(lines, frame, Color_t(0, 0, 255, 128));
  const auto target = DrawInto(drawer, 201, 100);
  const Pixels_t pixels(*target);

  for (int x = 10; x <= 190; x += 20) {
    // The row of the line's centre at this column, rounded to the nearest pixel: x = 10 gives 99 -
    // 4.43 + 0.5, cut to 95, and x = 190 gives 99 - 93.08 + 0.5, cut to 6.
    const int y = static_cast<int>(99.0 - (x - 1) * 98.0 / 199.0 + 0.5);
    const Color_t on = pixels(x, y);
    EXPECT_GE(on.a, 240) << x;
    EXPECT_GT(on.r, 200) << x;
    // Little blue may show, which proves the order: a half-transparent blue fill laid over the
    // line would leave about 128 here.
    EXPECT_LT(on.b, 40) << x;
    // Well above the line: untouched; well below: the half-transparent fill.
    if (y >= 12) {
      // The guards keep both probes inside the picture: y - 10 is at least 2 here, and y + 10 at
      // most 98 further down.
      const Color_t above = pixels(x, y - 10);
      EXPECT_EQ(above.a, 0) << x;
    }
    if (y <= 88) {
      const Color_t below = pixels(x, y + 10);
      EXPECT_NEAR(below.a, 128, 1) << x;
      // Premultiplied, so full blue at alpha 128 is stored as 128; the tolerance of 1 is for
      // rounding.
      EXPECT_NEAR(below.b, 128, 1) << x;
      EXPECT_EQ(below.r, 0) << x;
    }
  }
  // The fill runs down to the frame's bottom corners; the top corners stay empty.
  EXPECT_NEAR(pixels(200, 99).a, 128, 1);
  EXPECT_NEAR(pixels(100, 99).a, 128, 1);
  EXPECT_EQ(pixels(1, 1).a, 0);
  EXPECT_EQ(pixels(100, 0).a, 0);
}

TEST_F(HudBitmapLineDraw, FillWithAlphaZeroOrWithoutLinesIsNotDrawn) {
  const Rect_t frame(0, 0, 40, 40);
  const auto lines = Lines({{Point_t(0, 20), Point_t(19, 20)}, {Point_t(20, 20), Point_t(39, 20)}});
  // Two different colours, both with alpha 0, so that it is the alpha and not the colour as a
  // whole that decides.
  for (const Color_t& fill : {Color_t(0, 255, 0, 0), Color_t(255, 255, 255, 0)}) {
    hud::BitmapLineDraw_t drawer;
    drawer.UpdateLine(lines, frame, Color_t(0, 0, 0, 255), 2);
    drawer.UpdateBottomFill(lines, frame, fill);
    const auto target = DrawInto(drawer, 40, 40);
    const Pixels_t pixels(*target);
    // On the second of the two lines: the stroke was drawn, so the empty pixels below it are not
    // the result of an empty picture.
    EXPECT_EQ(pixels(30, 20).a, 255);
    EXPECT_EQ(pixels(10, 30).a, 0);
    EXPECT_EQ(pixels(10, 39).a, 0);
  }
  hud::BitmapLineDraw_t drawer;
  drawer.UpdateLine(lines, frame, Color_t(0, 0, 0, 255), 2);
  // Here the fill is opaque but has no lines to hang from, while the stroke keeps its own list.
  drawer.UpdateBottomFill(Lines({}), frame, Color_t(0, 255, 0, 255));
  const auto target = DrawInto(drawer, 40, 40);
  EXPECT_EQ(Pixels_t(*target)(10, 30).a, 0);
}

// A renderer that records what is asked of it, and a factory whose bitmaps all draw into it.
class RecordingRenderer_t : public graphics::RenderIntf_t {
 public:
  // Holds drawing and clearing calls in order. Setters only overwrite the fields below, and
  // methods with an empty body leave no trace, so a test comparing this list says nothing about
  // clips or transforms.
  std::vector<std::string> calls;
  Color_t stroke, fill;
  float thickness = 0;

  void SetStrokeColor(const Color_t& c) override { stroke = c; }
  void SetStrokeThickness(float t) override { thickness = t; }
  void SetFillColor(const Color_t& c) override { fill = c; }
  void DrawLabel(const graphics::LabelIntf_t&, const Point_t&) override { calls.push_back("DrawLabel"); }
  void DrawBitmap(const graphics::BitmapIntf_t& b, const Point_t& p) override {
    // The casts cut off fractions, so the text is exact only for whole sizes and positions.
    calls.push_back("DrawBitmap " + std::to_string(int(b.Size().width)) + "x" + std::to_string(int(b.Size().height)) +
                    " at " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
  }
  void DrawBitmap(const graphics::BitmapIntf_t&, const Rect_t&) override { calls.push_back("DrawBitmap rect"); }
  void DrawLayer(const graphics::LayerIntf_t&, const Point_t&) override {}
  void DrawLayer(const graphics::LayerIntf_t&, const Rect_t&) override {}
  void StrokeRect(const Rect_t&) override {}
  void FillRect(const Rect_t&) override {}
  void StrokePath(const graphics::PointList_t&, bool) override { calls.push_back("StrokePath"); }
  void StrokePaths(const std::list<graphics::PointList_t>& paths, bool close) override {
    // Only the number of paths is recorded, not their points; the points show up in the FillPath
    // entry.
    calls.push_back("StrokePaths " + std::to_string(paths.size()) + (close ? " closed" : " open"));
  }
  void FillPath(const graphics::PointList_t& points) override {
    std::string call = "FillPath";
    for (const Point_t& p : points) {
      call.append(" ").append(std::to_string(int(p.x))).append(",").append(std::to_string(int(p.y)));
    }
    calls.push_back(call);
  }
  void TranslateContext(float, float) override {}
  void ScaleContext(float, float) override {}
  void RotateContext(float) override {}
  void SetClip(const Rect_t&) override {}
  void SetClip(const graphics::PointList_t&) override {}
  void SaveState() override {}
  void RestoreState() override {}
  float ScreenScaleFactor() const override { return 1; }
  float Width() const override { return 0; }
  float Height() const override { return 0; }
  // Records the packed colour, so "Clear 0" stands for all four channels at zero, fully
  // transparent.
  void Clear(const Color_t& c) override { calls.push_back("Clear " + std::to_string(c.ARGB())); }
  void CompleteDrawing() override {}
};

class RecordingBitmap_t : public graphics::BitmapIntf_t {
 public:
  // Keeps a reference to the renderer, which must outlive the bitmap. Bitmaps sharing one renderer
  // append to the same list of calls.
  RecordingBitmap_t(Size_t size, RecordingRenderer_t& renderer, bool lockable)
      : mSize(size), mRenderer(renderer), mLockable(lockable) {}
  Size_t Size() const override { return mSize; }
  // There are no pixels to read; tests using this bitmap look at the recorded calls instead.
  std::unique_ptr<graphics::BitmapPixelLockIntf_t> PixelLock() override { return nullptr; }
  std::unique_ptr<graphics::BitmapRenderLockIntf_t> RenderLock() override {
    if (!mLockable) return nullptr;
    return std::make_unique<Lock_t>(mRenderer);
  }

 private:
  class Lock_t : public graphics::BitmapRenderLockIntf_t {
   public:
    explicit Lock_t(RecordingRenderer_t& renderer) : mRenderer(renderer) {}
    graphics::RenderIntf_t& Renderer() override { return mRenderer; }

   private:
    RecordingRenderer_t& mRenderer;
  };
  Size_t mSize;
  RecordingRenderer_t& mRenderer;
  bool mLockable;
};

class RecordingFactory_t : public graphics::Factory_t {
 public:
  RecordingRenderer_t offscreen;
  int bitmapsMade = 0;
  bool lockable = true;

  using graphics::Factory_t::CreateBitmap;
  // The overridden method is const, yet it has to count and hand out a writable renderer, hence
  // the casts; they are valid because the fixture creates the factory as a non-const object. The
  // lockable flag is copied into the bitmap, so a later change affects only bitmaps made
  // afterwards.
  std::unique_ptr<graphics::BitmapIntf_t> CreateBitmap(double width, double height) const override {
    ++const_cast<RecordingFactory_t*>(this)->bitmapsMade;
    return std::make_unique<RecordingBitmap_t>(Size_t(width, height), const_cast<RecordingRenderer_t&>(offscreen),
                                               lockable);
  }
};

class HudBitmapLineDrawCache : public testing::Test {
 protected:
  void SetUp() override {
    // Kept by the fixture as well as handed over, so that the tests can read the counter and the
    // offscreen calls through the concrete type.
    factory = std::make_shared<RecordingFactory_t>();
    hud::InitializeGraphicsFactory(factory);
  }
  void TearDown() override { hud::DestroyGraphicsFactory(); }

  std::shared_ptr<RecordingFactory_t> factory;
  // The target handed to Draw(), separate from the factory's offscreen renderer, so a call tells
  // by its list whether it went into the bitmap or onto the target.
  RecordingRenderer_t screen;
  const std::shared_ptr<const hud::LinePaths_t> lines = Lines({{Point_t(1, 2), Point_t(3, 4)}, {Point_t(5, 6)}});
};

TEST_F(HudBitmapLineDrawCache, StrokesOncePerChangeAndDrawsTheBitmapEveryTime) {
  hud::BitmapLineDraw_t drawer;
  // The frame starts at 5,5, but the bitmap is expected at 0,0 below: only the frame's size shows
  // in the result.
  drawer.UpdateLine(lines, Rect_t(5, 5, 30, 20), Color_t(1, 2, 3, 4), 2.5);
  drawer.UpdateBottomFill(lines, Rect_t(0, 0, 30, 20), Color_t(9, 9, 9, 1));
  drawer.Draw(screen);
  drawer.Draw(screen);
  EXPECT_EQ(factory->bitmapsMade, 1);
  // One set of calls for two drawings. The fill goes from the frame's bottom left (0,20) through
  // the points of both lines in order to its bottom right (30,20), and comes before the stroke so
  // that the line lies on top.
  EXPECT_EQ(factory->offscreen.calls,
            (std::vector<std::string>{"Clear 0", "FillPath 0,20 1,2 3,4 5,6 30,20", "StrokePaths 2 open"}));
  EXPECT_EQ(factory->offscreen.stroke.ARGB(), Color_t(1, 2, 3, 4).ARGB());
  EXPECT_EQ(factory->offscreen.fill.ARGB(), Color_t(9, 9, 9, 1).ARGB());
  EXPECT_EQ(factory->offscreen.thickness, 2.5f);
  EXPECT_EQ(screen.calls, (std::vector<std::string>{"DrawBitmap 30x20 at 0,0", "DrawBitmap 30x20 at 0,0"}));

  // After unloading, the next drawing makes the bitmap again with the stored colours.
  drawer.UnloadDrawCache();
  // Assigned in place, so the factory's renderer keeps its address and the list holds only what
  // the next drawing adds.
  factory->offscreen = RecordingRenderer_t();
  drawer.Draw(screen);
  EXPECT_EQ(factory->bitmapsMade, 2);
  EXPECT_EQ(factory->offscreen.calls,
            (std::vector<std::string>{"Clear 0", "FillPath 0,20 1,2 3,4 5,6 30,20", "StrokePaths 2 open"}));
  EXPECT_EQ(factory->offscreen.stroke.ARGB(), Color_t(1, 2, 3, 4).ARGB());
  EXPECT_EQ(factory->offscreen.thickness, 2.5f);
}

TEST_F(HudBitmapLineDrawCache, NothingIsDrawnWithoutAreaOrLines) {
  // One frame without width and one without height: either alone is enough to prevent a bitmap.
  for (const Rect_t& frame : {Rect_t(0, 0, 0, 20), Rect_t(0, 0, 30, 0)}) {
    hud::BitmapLineDraw_t drawer;
    drawer.UpdateLine(lines, frame, Color_t(), 1);
    drawer.Draw(screen);
    // The drawer stays dirty: once the frame has an area the line is stroked.
    drawer.UpdateBottomFill(lines, frame, Color_t(0, 0, 0, 0));
    drawer.Draw(screen);
  }
  // A drawer that was given nothing at all, then one with an area but an empty list of lines; both
  // must cope with Draw().
  hud::BitmapLineDraw_t fresh;
  fresh.Draw(screen);
  hud::BitmapLineDraw_t empty;
  empty.UpdateLine(Lines({}), Rect_t(0, 0, 10, 10), Color_t(), 1);
  empty.Draw(screen);
  EXPECT_EQ(factory->bitmapsMade, 0);
  EXPECT_TRUE(screen.calls.empty());
  EXPECT_TRUE(factory->offscreen.calls.empty());
}

TEST_F(HudBitmapLineDrawCache, FramesTooLargeToCacheAreDrawnStraightOntoTheTarget) {
  // A gauge file can ask for any frame: beyond the cache limit (and beyond what a bitmap
  // can hold at all) the fill and line go straight to the target, with no bitmap made.
  for (const Rect_t& frame : {Rect_t(0, 0, 40000, 10), Rect_t(0, 0, 5000, 5000), Rect_t(0, 0, 1e300, 1e300)}) {
    hud::BitmapLineDraw_t drawer;
    drawer.UpdateLine(lines, frame, Color_t(1, 2, 3, 4), 2);
    // The fill keeps its small frame, so the line's frame alone rules out the bitmap and the
    // expected corners are the same in each round.
    drawer.UpdateBottomFill(lines, Rect_t(0, 0, 30, 20), Color_t(9, 9, 9, 1));
    screen = RecordingRenderer_t();
    drawer.Draw(screen);
    // No Clear is expected here, unlike in the bitmap: clearing the target would wipe out what had
    // been drawn on it before.
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"FillPath 0,20 1,2 3,4 5,6 30,20", "StrokePaths 2 open"}))
        << frame.width << " x " << frame.height;
    EXPECT_EQ(screen.stroke.ARGB(), Color_t(1, 2, 3, 4).ARGB());
  }
  EXPECT_EQ(factory->bitmapsMade, 0);
}

TEST_F(HudBitmapLineDrawCache, ABitmapThatCannotBeLockedIsDrawnAsItIsAndNotRetried) {
  // Must be set before the first Draw(), since the bitmap takes over the flag when it is made.
  factory->lockable = false;
  hud::BitmapLineDraw_t drawer;
  drawer.UpdateLine(lines, Rect_t(0, 0, 8, 6), Color_t(), 1);
  drawer.Draw(screen);
  drawer.Draw(screen);
  // The second Draw() reuses the bitmap although nothing could be drawn into it; otherwise a
  // failing lock would cost a new bitmap for every frame.
  EXPECT_EQ(factory->bitmapsMade, 1);
  EXPECT_TRUE(factory->offscreen.calls.empty());
  EXPECT_EQ(screen.calls, (std::vector<std::string>{"DrawBitmap 8x6 at 0,0", "DrawBitmap 8x6 at 0,0"}));
}

// Handing the drawer the same lines, frame and colours again keeps the bitmap; a changed
// colour, or a new list of lines, is stroked again.
TEST_F(HudBitmapLineDrawCache, TheSameLineKeepsTheBitmapAndAChangeStrokesAgain) {
  hud::BitmapLineDraw_t drawer;
  // One round of update and draw with frame and thickness fixed, so only the line, its colour or
  // the fill can cause a new bitmap.
  const auto hand = [&](const std::shared_ptr<const hud::LinePaths_t>& line, const Color_t& color,
                        const Color_t& fill) {
    drawer.UpdateLine(line, Rect_t(0, 0, 30, 20), color, 2);
    drawer.UpdateBottomFill(line, Rect_t(0, 0, 30, 20), fill);
    drawer.Draw(screen);
  };
  hand(lines, Color_t(1, 2, 3, 4), Color_t(9, 9, 9, 1));
  hand(lines, Color_t(1, 2, 3, 4), Color_t(9, 9, 9, 1));
  EXPECT_EQ(factory->bitmapsMade, 1);
  // Clear, FillPath and StrokePaths from the first round; stroking again in the second would have
  // made six.
  EXPECT_EQ(factory->offscreen.calls.size(), 3u);

  hand(lines, Color_t(5, 6, 7, 8), Color_t(9, 9, 9, 1));
  EXPECT_EQ(factory->bitmapsMade, 2);
  EXPECT_EQ(factory->offscreen.stroke.ARGB(), Color_t(5, 6, 7, 8).ARGB());
  // Only the fill colour differs from the round before, so it too has to count as a change.
  hand(lines, Color_t(5, 6, 7, 8), Color_t(0, 9, 9, 2));
  EXPECT_EQ(factory->bitmapsMade, 3);
  EXPECT_EQ(factory->offscreen.fill.ARGB(), Color_t(0, 9, 9, 2).ARGB());

  // A new list with one path and another end point, so both the FillPath text and the path count
  // show that the new lines were used.
  const auto moved = Lines({{Point_t(1, 2), Point_t(3, 9)}});
  factory->offscreen = RecordingRenderer_t();
  hand(moved, Color_t(5, 6, 7, 8), Color_t(0, 9, 9, 2));
  EXPECT_EQ(factory->bitmapsMade, 4);
  EXPECT_EQ(factory->offscreen.calls,
            (std::vector<std::string>{"Clear 0", "FillPath 0,20 1,2 3,9 30,20", "StrokePaths 1 open"}));
  // Five rounds, five bitmap drawings: the target is drawn on in each round, whether or not the
  // line was stroked again.
  EXPECT_EQ(screen.calls.size(), 5u);
}

}  // namespace hud_bitmaplinedraw_tests
