#include "HUD_BitmapLineDraw.h"

#include "HUD_GraphicsFactory.h"

namespace hud {

namespace hud_bitmaplinedraw {

bool SameFrame(const base::graphics::Rect_t& a, const base::graphics::Rect_t& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

bool SameColor(const base::graphics::Color_t& a, const base::graphics::Color_t& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace hud_bitmaplinedraw

BitmapLineDraw_t::~BitmapLineDraw_t() = default;

void BitmapLineDraw_t::UpdateLine(std::shared_ptr<const LinePaths_t> lines, const base::graphics::Rect_t& frame,
                                  const base::graphics::Color_t& color, double width) {
  using namespace hud_bitmaplinedraw;
  // The same lines in the same frame and colour keep the bitmap already stroked. Lines are
  // compared by identity: a graph hands its drawer a new list whenever its points change.
  if (lines && lines == mLines && SameFrame(frame, mFrame) && SameColor(color, mLineColor) && width == mLineWidth) {
    return;
  }
  mLines = std::move(lines);
  mFrame = frame;
  mLineColor = color;
  mLineWidth = width;
  mDirty = true;
  mBitmap.reset();
}

void BitmapLineDraw_t::UpdateBottomFill(std::shared_ptr<const LinePaths_t> lines,
                                        const base::graphics::Rect_t& frame, const base::graphics::Color_t& color) {
  using namespace hud_bitmaplinedraw;
  // The fill of the lines the drawer holds, unchanged: the bitmap stays as it is.
  if (lines && lines == mLines && mFillLines == lines && SameFrame(frame, mFillFrame) && SameColor(color, mFillColor)) {
    return;
  }
  mFillLines = lines;
  mFillFrame = frame;
  mDirty = true;
  if (color.a != 0 && lines && !lines->empty()) {
    auto polygon = std::make_shared<graphics::PointList_t>();
    polygon->emplace_back(0.0, frame.height);
    for (const graphics::PointList_t& line : *lines) polygon->insert(polygon->end(), line.begin(), line.end());
    polygon->emplace_back(frame.width, frame.height);
    mFillPolygon = std::move(polygon);
  } else {
    mFillPolygon.reset();
  }
  mFillColor = color;
  mBitmap.reset();
}

void BitmapLineDraw_t::Draw(graphics::RenderIntf_t& renderer) {
  if (mFrame.width == 0.0 || mFrame.height == 0.0 || !mLines || mLines->empty()) return;
  if (!(mFrame.width * mFrame.height <= gcMaxCachedPixels && mFrame.width <= gcMaxCachedSide &&
        mFrame.height <= gcMaxCachedSide)) {
    mBitmap.reset();
    Paint(renderer);
    return;
  }
  if (mDirty) Render();
  if (mBitmap) renderer.DrawBitmap(*mBitmap, base::graphics::Point_t(0.0, 0.0));
}

void BitmapLineDraw_t::UnloadDrawCache() {
  mDirty = true;
  mBitmap.reset();
}

void BitmapLineDraw_t::Render() {
  if (!mBitmap || !mBitmap->Size().Equals(base::graphics::Size_t(mFrame.width, mFrame.height))) {
    mBitmap = GraphicsFactory().CreateBitmap(mFrame.width, mFrame.height);
  }
  if (mBitmap) {
    if (auto lock = mBitmap->RenderLock()) {
      graphics::RenderIntf_t& renderer = lock->Renderer();
      renderer.Clear(base::graphics::Color_t(0, 0, 0, 0));
      Paint(renderer);
    }
  }
  // A bitmap that could not be locked is not tried again until the next change.
  mDirty = false;
}

void BitmapLineDraw_t::Paint(graphics::RenderIntf_t& renderer) const {
  if (mFillPolygon) {
    renderer.SetFillColor(mFillColor);
    renderer.FillPath(*mFillPolygon);
  }
  renderer.SetStrokeColor(mLineColor);
  renderer.SetStrokeThickness(static_cast<float>(mLineWidth));
  renderer.StrokePaths(*mLines, false);
}

}  // namespace hud
