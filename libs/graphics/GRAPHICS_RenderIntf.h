// The drawing interface every gauge, title and thumbnail is drawn through, and the
// interfaces of the objects it draws: bitmaps and their locks, layers, labels, fonts,
// five-part bitmaps and image writers, all made by one factory.
//
// Drawing space: origin at the top-left of the target, y down, units are points of the
// target (a bitmap's points are its pixels); angles in degrees, positive clockwise on the
// screen; colours are 8-bit red, green, blue, alpha, not premultiplied; bitmap pixel
// buffers are premultiplied red, green, blue, alpha bytes, rows top to bottom.
#pragma once

#include <functional>
#include <list>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "BASE_ChkPtr.h"
#include "BASE_Geometry.h"

namespace graphics {

class BitmapIntf_t;
class BitmapPixelLockIntf_t;
class BitmapRenderLockIntf_t;
class LayerIntf_t;
class LabelIntf_t;
class FontIntf_t;
class WriterIntf_t;
class FivePartBitmapIntf_t;

using PointList_t = std::vector<base::graphics::Point_t>;

// The keys of a label's attribute map.
inline const std::string scTextKey = "Text";
inline const std::string scFontKey = "Font";
inline const std::string scTextColorKey = "TextColor";

// One value of a label's attribute map.
class LabelAttributeIntf_t {
 public:
  virtual ~LabelAttributeIntf_t() = default;
};

template <typename T>
class LabelAttribute_t : public LabelAttributeIntf_t {
 public:
  explicit LabelAttribute_t(T value) : mValue(std::move(value)) {}
  const T& Value() const { return mValue; }

 private:
  T mValue;
};

// The font attribute refuses to hold no font.
template <>
class LabelAttribute_t<std::shared_ptr<const FontIntf_t>> : public LabelAttributeIntf_t {
 public:
  explicit LabelAttribute_t(std::shared_ptr<const FontIntf_t> value) : mValue(std::move(value)) {
    if (!mValue) throw std::invalid_argument("LabelAttribute_t argument cannot be null");
  }
  const std::shared_ptr<const FontIntf_t>& Value() const { return mValue; }

 private:
  std::shared_ptr<const FontIntf_t> mValue;
};

using TextAttribute_t = LabelAttribute_t<std::wstring>;
using FontAttribute_t = LabelAttribute_t<std::shared_ptr<const FontIntf_t>>;
using TextColorAttribute_t = LabelAttribute_t<base::graphics::Color_t>;
using LabelAttributes_t = std::map<std::string, std::shared_ptr<const LabelAttributeIntf_t>>;

class RenderIntf_t {
 public:
  // Restores the renderer's state when destroyed (errors swallowed).
  class SmartState_t {
   public:
    explicit SmartState_t(RenderIntf_t& renderer) : mRenderer(renderer) {}
    ~SmartState_t();
    SmartState_t(const SmartState_t&) = delete;
    SmartState_t& operator=(const SmartState_t&) = delete;

   private:
    RenderIntf_t& mRenderer;
  };

  virtual ~RenderIntf_t() = default;

  virtual void SetStrokeColor(const base::graphics::Color_t& color) = 0;
  virtual void SetStrokeThickness(float thickness) = 0;
  virtual void SetFillColor(const base::graphics::Color_t& color) = 0;
  // The top-left corner of the label's line box at the point.
  virtual void DrawLabel(const LabelIntf_t& label, const base::graphics::Point_t& point) = 0;
  virtual void DrawBitmap(const BitmapIntf_t& bitmap, const base::graphics::Point_t& point) = 0;
  virtual void DrawBitmap(const BitmapIntf_t& bitmap, const base::graphics::Rect_t& rect) = 0;
  virtual void DrawLayer(const LayerIntf_t& layer, const base::graphics::Point_t& point) = 0;
  virtual void DrawLayer(const LayerIntf_t& layer, const base::graphics::Rect_t& rect) = 0;
  virtual void StrokeRect(const base::graphics::Rect_t& rect) = 0;
  virtual void FillRect(const base::graphics::Rect_t& rect) = 0;
  virtual void StrokePath(const PointList_t& points, bool close) = 0;
  virtual void StrokePaths(const std::list<PointList_t>& paths, bool close) = 0;
  virtual void FillPath(const PointList_t& points) = 0;
  virtual void TranslateContext(float dx, float dy) = 0;
  virtual void ScaleContext(float sx, float sy) = 0;
  virtual void RotateContext(float degrees) = 0;
  virtual void SetClip(const base::graphics::Rect_t& rect) = 0;
  virtual void SetClip(const PointList_t& points) = 0;
  virtual void SaveState() = 0;
  virtual void RestoreState() = 0;
  // Saves the state now and restores it when the result is destroyed.
  std::unique_ptr<SmartState_t> CreateSmartState();
  virtual float ScreenScaleFactor() const = 0;
  virtual float Width() const = 0;
  virtual float Height() const = 0;
  // Erases the whole target to transparent; the colour does not take part.
  virtual void Clear(const base::graphics::Color_t& color) = 0;
  virtual void CompleteDrawing() = 0;
  // Draws one self-contained part of a picture (one gauge of a dock) by calling `draw` with
  // the renderer to draw through. Here it is called with this renderer; a renderer that
  // keeps the parts' pixels from one pass to the next (KeptPartsRenderer_t) may call it
  // twice or draw the part's unchanged beginning from what it kept.
  virtual void DrawPart(const std::function<void(RenderIntf_t&)>& draw) { draw(*this); }
};

class FactoryIntf_t {
 public:
  virtual ~FactoryIntf_t() = default;
  virtual std::unique_ptr<BitmapIntf_t> CreateBitmap(const std::wstring& path) const = 0;
  virtual std::unique_ptr<BitmapIntf_t> CreateBitmap(double width, double height) const = 0;
  virtual std::unique_ptr<LayerIntf_t> CreateLayer(RenderIntf_t& renderer,
                                                   const base::graphics::Size_t& size) const = 0;
  virtual std::unique_ptr<LabelIntf_t> CreateLabel(const LabelAttributes_t& attributes) const = 0;
  virtual std::unique_ptr<LabelIntf_t> CreateLabel(const std::wstring& text, const FontIntf_t& font,
                                                   const base::graphics::Color_t& color,
                                                   const LabelAttributes_t& attributes) const = 0;
  virtual std::unique_ptr<FontIntf_t> CreateFont(const std::list<std::wstring>& names, float pointSize) const = 0;
  virtual std::unique_ptr<FivePartBitmapIntf_t> CreateFivePartBitmap(const std::wstring& first,
                                                                     const std::wstring& second,
                                                                     const std::wstring& third,
                                                                     const std::wstring& fourth,
                                                                     const std::wstring& fifth,
                                                                     bool horizontal) const = 0;
  virtual base::memory::chk_unique_ptr<WriterIntf_t> CreateWriter() const = 0;
};

class BitmapIntf_t {
 public:
  virtual ~BitmapIntf_t() = default;
  virtual base::graphics::Size_t Size() const = 0;
  // Empty when the bitmap is locked already or busy in another thread.
  virtual std::unique_ptr<BitmapPixelLockIntf_t> PixelLock() = 0;
  virtual std::unique_ptr<BitmapRenderLockIntf_t> RenderLock() = 0;
};

class BitmapPixelLockIntf_t {
 public:
  virtual ~BitmapPixelLockIntf_t() = default;
  virtual base::graphics::Size_t PixelBounds() const = 0;
  // Channels as stored (premultiplied).
  virtual base::graphics::Color_t ColorAt(int x, int y) const = 0;
  virtual void SetColorAt(int x, int y, const base::graphics::Color_t& color) = 0;
  virtual void CopyRawBytes(unsigned char* bytes, int lineSize, int lineCount) = 0;
};

class BitmapRenderLockIntf_t {
 public:
  virtual ~BitmapRenderLockIntf_t() = default;
  virtual RenderIntf_t& Renderer() = 0;
};

class LayerIntf_t {
 public:
  virtual ~LayerIntf_t() = default;
  virtual RenderIntf_t& Renderer() = 0;
  virtual base::graphics::Size_t Size() const = 0;
};

class LabelIntf_t {
 public:
  virtual ~LabelIntf_t() = default;
  virtual base::graphics::Rect_t TypographicsBounds() const = 0;
  // The ink of the glyphs, relative to the top-left of the line box, y down.
  virtual base::graphics::Rect_t GlyphBounds() const = 0;
  virtual const LabelAttributes_t& Attributes() const = 0;
  virtual void Color(const base::graphics::Color_t& color) = 0;
};

class FontIntf_t {
 public:
  virtual ~FontIntf_t() = default;
  virtual std::unique_ptr<FontIntf_t> Copy() const = 0;
  virtual std::list<std::wstring> Names() const = 0;
  virtual float PointSize() const = 0;
};

// A picture made ready to be written: Write() writes it and answers as WritePNG does;
// dropped unwritten, it leaves no file.
class PreparedPNGIntf_t {
 public:
  virtual ~PreparedPNGIntf_t() = default;
  virtual bool Write() = 0;
};

class WriterIntf_t {
 public:
  virtual ~WriterIntf_t() = default;
  // Creates missing parent folders; true on success.
  virtual bool WritePNG(const BitmapIntf_t& bitmap, const std::wstring& path) const = 0;
  // WritePNG in two steps, for a caller that makes several pictures at once but decides in
  // order which of them become files: the work that needs no file is done here. This
  // default does nothing ahead, so the bitmap and the writer must stay unchanged until the
  // result has been written or dropped.
  virtual std::unique_ptr<PreparedPNGIntf_t> PreparePNG(const BitmapIntf_t& bitmap, const std::wstring& path) const;
};

class FivePartBitmapIntf_t {
 public:
  virtual ~FivePartBitmapIntf_t() = default;
  virtual void Render(RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const = 0;
  virtual double MinimumHeight() const = 0;
  virtual double MinimumWidth() const = 0;
};

class RenderTimerIntf_t {
 public:
  virtual ~RenderTimerIntf_t() = default;
  virtual void StartTimer(double seconds) = 0;
  virtual float DeltaTime() const = 0;
};

}  // namespace graphics
