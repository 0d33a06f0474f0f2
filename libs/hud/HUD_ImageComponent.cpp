/*
 * Reads, loads, tints and draws the picture of a gauge. The constructors only store settings; the
 * first draw runs InitImage, which fills mSourceImage with the untinted picture and mDrawnImage
 * with what the colour style makes of it. Render then shows one of the two. mLoaded guards this
 * work: setters that change where the picture comes from clear it, while Image() sets it because
 * the bitmap is already there. The caches are mutable since drawing is const.
 */
#include "HUD_ImageComponent.h"

#include <json/value.h>

#include <ostream>

#include "BASE_Path.h"
#include "BASE_Utf.h"
#include "GRAPHICS_RenderIntf.h"
#include "HUD_ImageHelpers.h"
#include "HUD_JsonValue.h"
#include "HUD_WidgetFolders.h"

namespace hud {

namespace hud_imagecomponent {

const std::string cAutoImageTypeKey = "autoImageType";
const std::string cImagePathKey = "imagePath";
const std::string cIsLogoKey = "isLogo";
const std::wstring cIconText = L"icon";

}  // namespace hud_imagecomponent

ImageComponent_t::ImageComponent_t(const Json::Value& json, const std::wstring& folder, std::wostream& errors)
    : Component_t(json, errors), mBaseFolder(folder) {
  using namespace hud_imagecomponent;
  // An unknown kind is reported but does not stop the reading: the component then goes on as a
  // plain file picture.
  const std::wstring kind = WStringValue(cAutoImageTypeKey, json, L"", errors);
  if (kind == cIconText) {
    mAutoImageType = AutoImageType_t::icon;
  } else if (!kind.empty()) {
    errors << L"Unknown auto image type: '" << kind << L"'\n";
  }
  // The resolved path serves only as a test here. It is empty for a missing key, an empty text or
  // a path that climbs out of the folder, but not for a file that does not exist, so such a name
  // is kept.
  if (!FilePathValue(cImagePathKey, json, folder, L"", errors).empty()) {
    const std::wstring name = WStringValue(cImagePathKey, json, L"", errors);
    // Gauge files come from outside too (downloaded bundles): a picture name never
    // reaches beyond the gauge's folder.
    if (IsContainedName(base::file::BackslashFreePath(name))) {
      // The name is stored as written, not resolved, because InitImage puts the base folder in
      // front of it and JsonRepresentation writes it back.
      mImagePath = name;
    } else {
      errors << L"Image path leaves the gauge's folder: '" << name << L"'\n";
    }
  }
  mIsLogo = BoolValue(cIsLogoKey, json, false, errors);
}

ImageComponent_t::ImageComponent_t(const base::graphics::Rect_t& frame,
                                   const base::containers::optional<AutoImageType_t>& kind)
    : Component_t(frame), mAutoImageType(kind) {}

// The two bitmaps and mLoaded are left out and take their defaults, so InitImage runs again for
// the copy. A new setting has to be added to this list by hand, or copies lose it.
ImageComponent_t::ImageComponent_t(const ImageComponent_t& other)
    : Component_t(other),
      mAutoImageType(other.mAutoImageType),
      mIsLogo(other.mIsLogo),
      mBaseFolder(other.mBaseFolder),
      mImagePath(other.mImagePath) {}

ImageComponent_t::~ImageComponent_t() = default;

std::unique_ptr<Component_t> ImageComponent_t::CloneComponent() const {
  return std::make_unique<ImageComponent_t>(*this);
}

void ImageComponent_t::Tint() const {
  // A colour may be set before the first draw, when there is no source yet. Nothing is lost:
  // InitImage tints later with the colour then current.
  if (!mSourceImage) return;
  if (auto pixels = mSourceImage->PixelLock()) {
    ColoredImage(std::shared_ptr<graphics::BitmapIntf_t>(hud::ColoredImage(*pixels, Color())));
  }
}

void ImageComponent_t::InitImage() const {
  if (mLoaded) return;
  mSourceImage.reset();
  // An icon picture is the icon of the current value. A copy of the component, or one whose
  // caches were dropped, holds that value already but gets no new one before it is drawn.
  const std::shared_ptr<graphics::BitmapIntf_t>& icon = ValueData().icon;
  // An icon kind whose value has no icon falls through to the picture file.
  if (mAutoImageType && icon) {
    mSourceImage = icon;
  } else if (IsPictureInsideFolder()) {
    mSourceImage = ImageAtPath(mBaseFolder + mImagePath);
  }
  if (mSourceImage) {
    if (ColorStyle() != ColorStyle_t::none) {
      Tint();
    } else {
      mDrawnImage = mSourceImage;
    }
  }
  // Set even when no picture was found, so a missing file is looked up and logged once and not
  // again at the next draw.
  mLoaded = true;
}

// Asked at load time as well as in the constructor's name check, because ImagePath() stores a name
// unchecked. The look at links comes second and runs only for a name that passed.
bool ImageComponent_t::IsPictureInsideFolder() const {
  const std::wstring name = base::file::BackslashFreePath(mImagePath);
  return IsContainedName(name) && IsReachedWithoutLinks(mBaseFolder, mBaseFolder + name);
}

void ImageComponent_t::ColoredImage(std::shared_ptr<graphics::BitmapIntf_t> bitmap) const {
  mDrawnImage = std::move(bitmap);
  NeedsDisplay(true);
}

void ImageComponent_t::Image(std::shared_ptr<graphics::BitmapIntf_t> bitmap) {
  // Update() hands over the value's icon each time it runs; an unchanged one stops here and costs
  // no new tint.
  if (bitmap == mSourceImage) return;
  mSourceImage = std::move(bitmap);
  // Keeps InitImage from replacing this bitmap with the icon or the file at the next draw.
  mLoaded = true;
  if (ColorStyle() != ColorStyle_t::none) {
    Tint();
  } else {
    mDrawnImage = mSourceImage;
  }
  NeedsDisplay(true);
}

void ImageComponent_t::BaseImagePath(const std::wstring& path) {
  const base::file::Path_t parts(path);
  mBaseFolder = parts.Prefix() + parts.Folder();
  mLoaded = false;
  NeedsDisplay(true);
}

void ImageComponent_t::ImagePath(const std::wstring& path) {
  mImagePath = path;
  mLoaded = false;
  NeedsDisplay(true);
}

void ImageComponent_t::ColorStyle(ColorStyle_t style) {
  Component_t::ColorStyle(style);
  // The untinted source can be shown at once. For the other styles the tint is made by the colour
  // setter that matches the style.
  if (style == ColorStyle_t::none) mDrawnImage = mSourceImage;
  NeedsDisplay(true);
}

// Generates one setter per palette colour. It takes the colour only when the component's style
// follows that entry: with the accent style, AccentColor stores and tints, while BackgroundColor
// merely asks for a redraw.
#define HUD_IMAGE_COLOR_SETTER(Name, Style)                       \
  void ImageComponent_t::Name(const base::graphics::Color_t& color) { \
    if (ColorStyle() == ColorStyle_t::Style) {                      \
      Color(color);                                                 \
      Tint();                                                       \
    }                                                               \
    NeedsDisplay(true);                                             \
  }
HUD_IMAGE_COLOR_SETTER(BackgroundColor, background)
HUD_IMAGE_COLOR_SETTER(AccentColor, accent)
HUD_IMAGE_COLOR_SETTER(Accent2Color, accent2)
HUD_IMAGE_COLOR_SETTER(AutoForegroundColor, autoForeground)
HUD_IMAGE_COLOR_SETTER(CustomColor, custom)
#undef HUD_IMAGE_COLOR_SETTER

Component_t::Keys_t ImageComponent_t::SupportedKeys() const {
  using namespace hud_imagecomponent;
  Keys_t keys = Component_t::SupportedKeys();
  keys.insert({cAutoImageTypeKey, cImagePathKey, cIsLogoKey});
  return keys;
}

std::unique_ptr<Json::Value> ImageComponent_t::JsonRepresentation() const {
  using namespace hud_imagecomponent;
  std::unique_ptr<Json::Value> json = Component_t::JsonRepresentation();
  if (!json) json = std::make_unique<Json::Value>(Json::objectValue);
  (*json)[gcComponentTypeKey] = "image";
  if (mAutoImageType) (*json)[cAutoImageTypeKey] = base::string::ToUtf8(AutoImageTypeString());
  // The value's icon comes from no file: an icon picture without a file name leaves the
  // key out, which reads back the same without the empty-path message.
  if (!mAutoImageType || !mImagePath.empty()) (*json)[cImagePathKey] = base::string::ToUtf8(mImagePath);
  // Written only when true, since a missing key reads back as false.
  if (mIsLogo) (*json)[cIsLogoKey] = true;
  return json;
}

std::wstring ImageComponent_t::AutoImageTypeString() const {
  return mAutoImageType ? hud_imagecomponent::cIconText : std::wstring();
}

void ImageComponent_t::Update() {
  if (mAutoImageType) Image(ValueData().icon);
}

void ImageComponent_t::Draw(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const {
  InitImage();
  if (mDrawnImage) ManipulateAndRender(renderer, rect);
}

void ImageComponent_t::Render(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const {
  // The choice hangs on a member because Render receives just the renderer and the rectangle.
  // DrawIgnoringAppearanceColors sets the flag around its call and clears it afterwards, so that a
  // later Draw shows the tint again.
  const std::shared_ptr<graphics::BitmapIntf_t> image = mIgnoringColors ? mSourceImage : mDrawnImage;
  if (image) renderer.DrawBitmap(*image, rect);
}

void ImageComponent_t::DrawIgnoringAppearanceColors(graphics::RenderIntf_t& renderer,
                                                    const base::graphics::Rect_t& rect) const {
  InitImage();
  if (!mSourceImage) return;
  mIgnoringColors = true;
  ManipulateAndRender(renderer, rect);
  mIgnoringColors = false;
}

void ImageComponent_t::DrawForHitTesting(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const {
  DrawIgnoringAppearanceColors(renderer, rect);
}

// Drops a bitmap given through Image() too; the next draw then starts over from the value's icon
// or the file.
void ImageComponent_t::UnloadDrawCaches() const {
  mDrawnImage.reset();
  mSourceImage.reset();
  mLoaded = false;
}

}  // namespace hud
