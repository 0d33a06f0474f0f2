// The gauge component that shows a picture: a file beside the gauge, or the icon of the
// current value's kind. The picture can be tinted with the colour its colour style
// selects, so one picture file follows a template's palette. An image may be the logo.
#pragma once

#include <memory>
#include <string>

#include "BASE_Optional.h"
#include "HUD_Component.h"

namespace graphics {
class BitmapIntf_t;
}

namespace hud {

class ImageComponent_t : public Component_t {
 public:
  enum class AutoImageType_t { icon = 0 };

  // Reads the base's keys, "autoImageType", "imagePath" (relative to `folder`, which ends
  // with "/") and "isLogo". The picture is loaded when first drawn.
  ImageComponent_t(const Json::Value& json, const std::wstring& folder, std::wostream& errors);
  ImageComponent_t(const base::graphics::Rect_t& frame, const base::containers::optional<AutoImageType_t>& kind);
  // Copies the settings, not the pictures: the copy loads its own.
  ImageComponent_t(const ImageComponent_t& other);
  ~ImageComponent_t() override;

  // ---- View_t and Component_t ----
  void Draw(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const override;
  void UnloadDrawCaches() const override;
  std::unique_ptr<Component_t> CloneComponent() const override;
  void ColorStyle(ColorStyle_t style) override;
  using Component_t::ColorStyle;
  void BackgroundColor(const base::graphics::Color_t& color) override;
  void AccentColor(const base::graphics::Color_t& color) override;
  void Accent2Color(const base::graphics::Color_t& color) override;
  void AutoForegroundColor(const base::graphics::Color_t& color) override;
  void CustomColor(const base::graphics::Color_t& color) override;
  Keys_t SupportedKeys() const override;
  std::unique_ptr<Json::Value> JsonRepresentation() const override;
  // The icon kind takes the icon of its current value.
  void Update() override;
  void Render(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const override;
  // Follows the picture's own shape, whatever the tint.
  void DrawForHitTesting(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const override;

  // ---- Picture ----
  // Makes the bitmap the picture (the file is no longer read); the same bitmap changes nothing.
  void Image(std::shared_ptr<graphics::BitmapIntf_t> bitmap);
  // Stores the bitmap as what is drawn.
  void ColoredImage(std::shared_ptr<graphics::BitmapIntf_t> bitmap) const;
  // Moves the base folder to the folder part of the path; the next draw reads from there.
  void BaseImagePath(const std::wstring& path);
  // The picture's name relative to the base folder; the next draw reads the new file.
  void ImagePath(const std::wstring& path);
  // Loads the picture file once.
  void InitImage() const;
  void DrawIgnoringAppearanceColors(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const;
  // "icon" for the icon kind, else empty.
  std::wstring AutoImageTypeString() const;

  const base::containers::optional<AutoImageType_t>& AutoImageType() const { return mAutoImageType; }
  const std::wstring& BaseFolder() const { return mBaseFolder; }
  const std::wstring& ImagePath() const { return mImagePath; }
  bool IsLogo() const { return mIsLogo; }
  // The picture file lies in the base folder: its name is relative without "..", and no
  // link leads to it from there.
  bool IsPictureInsideFolder() const;

 private:
  // The source tinted with the current colour, stored as what is drawn.
  void Tint() const;

  base::containers::optional<AutoImageType_t> mAutoImageType;
  mutable std::shared_ptr<graphics::BitmapIntf_t> mSourceImage;
  mutable std::shared_ptr<graphics::BitmapIntf_t> mDrawnImage;
  bool mIsLogo = false;
  std::wstring mBaseFolder;
  std::wstring mImagePath;
  mutable bool mLoaded = false;
  mutable bool mIgnoringColors = false;
};

}  // namespace hud
