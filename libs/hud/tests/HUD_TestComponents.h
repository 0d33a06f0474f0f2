// Small stand-ins the component and manipulation tests draw with: a renderer that only
// follows the transformation and the clips, a component kind that fills its rectangle,
// and a manipulation that draws through a bitmap and clears one corner pixel of it.
#pragma once

#include <json/reader.h>
#include <json/value.h>

#include <cmath>
#include <memory>
#include <vector>

#include "GRAPHICS_RenderIntf.h"
#include "HUD_Component.h"
#include "HUD_DrawingModifiers.h"
#include "HUD_Manipulation.h"

namespace hud::test {

using base::graphics::Point_t;
using base::graphics::Rect_t;

inline Json::Value ParseJson(const std::string& text) {
  Json::Value value;
  Json::Reader reader;
  reader.parse(text, value);
  return value;
}

// Two JSON values alike, numbers compared by value whether written as whole or real.
inline bool SameJson(const Json::Value& x, const Json::Value& y) {
  if (x.isNumeric() && y.isNumeric() && !x.isBool() && !y.isBool()) return x.asDouble() == y.asDouble();
  if (x.type() != y.type()) return false;
  if (x.isArray()) {
    if (x.size() != y.size()) return false;
    for (Json::ArrayIndex i = 0; i < x.size(); ++i) {
      if (!SameJson(x[i], y[i])) return false;
    }
    return true;
  }
  if (x.isObject()) {
    if (x.getMemberNames() != y.getMemberNames()) return false;
    for (const std::string& name : x.getMemberNames()) {
      if (!SameJson(x[name], y[name])) return false;
    }
    return true;
  }
  return x == y;
}

// Follows the affine transformation the calls build (row vector times matrix, as in the
// drawing layer: the last call applies first) and records every clip rectangle.
class MatrixRenderer_t : public graphics::RenderIntf_t {
 public:
  // Where a point of the drawing space ends up on the target.
  Point_t Map(const Point_t& p) const { return Point_t(a * p.x + c * p.y + tx, b * p.x + d * p.y + ty); }

  void TranslateContext(float dx, float dy) override {
    tx += a * dx + c * dy;
    ty += b * dx + d * dy;
  }
  void ScaleContext(float sx, float sy) override {
    a *= sx;
    b *= sx;
    c *= sy;
    d *= sy;
  }
  void RotateContext(float degrees) override {
    const double r = degrees * 3.141592653589793 / 180.0;
    const double cs = std::cos(r), sn = std::sin(r);
    const double na = a * cs + c * sn, nb = b * cs + d * sn;
    const double nc = -a * sn + c * cs, nd = -b * sn + d * cs;
    a = na, b = nb, c = nc, d = nd;
  }
  void SetClip(const Rect_t& rect) override { clips.push_back(rect); }
  void SetClip(const graphics::PointList_t&) override {}

  void SetStrokeColor(const base::graphics::Color_t&) override {}
  void SetStrokeThickness(float) override {}
  void SetFillColor(const base::graphics::Color_t&) override {}
  void DrawLabel(const graphics::LabelIntf_t&, const Point_t&) override {}
  void DrawBitmap(const graphics::BitmapIntf_t&, const Point_t&) override {}
  void DrawBitmap(const graphics::BitmapIntf_t&, const Rect_t&) override {}
  void DrawLayer(const graphics::LayerIntf_t&, const Point_t&) override {}
  void DrawLayer(const graphics::LayerIntf_t&, const Rect_t&) override {}
  void StrokeRect(const Rect_t&) override {}
  void FillRect(const Rect_t&) override {}
  void StrokePath(const graphics::PointList_t&, bool) override {}
  void StrokePaths(const std::list<graphics::PointList_t>&, bool) override {}
  void FillPath(const graphics::PointList_t&) override {}
  void SaveState() override {}
  void RestoreState() override {}
  float ScreenScaleFactor() const override { return 1.0f; }
  float Width() const override { return 100.0f; }
  float Height() const override { return 100.0f; }
  void Clear(const base::graphics::Color_t&) override {}
  void CompleteDrawing() override {}

  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  std::vector<Rect_t> clips;
};

// A component that fills its rectangle with its colour; with modifiers, the colour's
// alpha follows their opacity. A copy gets modifiers of its own.
class BoxComponent_t : public Component_t {
 public:
  BoxComponent_t(const Json::Value& json, std::wostream& errors) : Component_t(json, errors) {}
  explicit BoxComponent_t(const Rect_t& frame, bool withModifiers = false) : Component_t(frame) {
    if (withModifiers) mModifiers = std::make_shared<DrawingModifiers_t>();
  }
  BoxComponent_t(const BoxComponent_t& other) : Component_t(other), updates(other.updates) {
    if (other.mModifiers) mModifiers = std::make_shared<DrawingModifiers_t>(*other.mModifiers);
  }

  std::unique_ptr<Component_t> CloneComponent() const override { return std::make_unique<BoxComponent_t>(*this); }
  void Draw(graphics::RenderIntf_t& renderer, const Rect_t& rect) const override {
    auto state = renderer.CreateSmartState();
    ManipulateAndRender(renderer, rect);
  }
  void UnloadDrawCaches() const override {}
  void Update() override { ++updates; }
  void Render(graphics::RenderIntf_t& renderer, const Rect_t& rect) const override {
    renderer.SetFillColor(mModifiers ? mModifiers->ModifyColor(Color()) : Color());
    renderer.FillRect(rect);
  }
  std::shared_ptr<DrawingModifiersIntf_t> DrawingModifiers() const override { return mModifiers; }

  int updates = 0;

 private:
  std::shared_ptr<DrawingModifiers_t> mModifiers;
};

// Asks for the bitmap path and clears the top-left pixel of the bitmap.
class CornerCutManipulation_t : public Manipulation_t {
 public:
  std::unique_ptr<Manipulation_t> Clone() const override { return std::make_unique<CornerCutManipulation_t>(*this); }
  void Manipulate(graphics::RenderIntf_t&, std::shared_ptr<DrawingModifiersIntf_t>, const Rect_t&, const ValueData_t&,
                  const ValueDataMap_t&) const override {}
  void UpdateForFramePositionChange(double, double) override {}
  bool ShouldDrawManipulatedBitmap(const ValueData_t&, const ValueDataMap_t&) const override { return true; }
  void ManipulateBitmap(graphics::BitmapPixelLockIntf_t& pixels, const ValueData_t&,
                        const ValueDataMap_t&) const override {
    pixels.SetColorAt(0, 0, base::graphics::Color_t(0, 0, 0, 0));
  }
};

}  // namespace hud::test
