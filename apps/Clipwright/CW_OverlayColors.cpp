// The colour swatches of the overlay panel's appearance tab and their previews.
#include <mutex>

#include "BASE_Utf.h"
#include "CG_Context.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "CG_ImageFile.h"
#include "CW_OverlayCatalogue.h"
#include "CW_OverlayItems.h"
#include "FND_AtomicFile.h"
#include "FND_Bundle.h"
#include "HUD_ColorSwatch.h"
#include "HUD_DefaultColors.h"
#include "WIN_FileOps.h"
#include "WIN_Folders.h"
#include "WIN_Guid.h"
#include "WIN_SystemInfo.h"

namespace cw_overlay_colors {

constexpr int cPreviewWidth = 156;
constexpr int cPreviewHeight = 110;
constexpr double cOutlineWidth = 2.0;

// A function-local static is built on first use, and the language makes that thread-safe. The
// mutex guards sAccentColorItems and sBgColorItems while they are built or reset.
std::mutex& ColorsLock() {
  static std::mutex lock;
  return lock;
}

cg::Rgba_t Rgba(const base::graphics::Color_t& color) {
  return cg::Rgba_t{color.Red(), color.Green(), color.Blue(), color.Alpha()};
}

// The transparency pattern under partly transparent swatches, loaded once.
const cg::Image_t* AlphaLayer() {
  // The lambda runs once, at the first call, and its result is kept even when it is null, so a
  // missing or unreadable pattern is not looked for again. The image is never deleted, so the
  // pointer stays valid.
  static const cg::Image_t* image = []() -> const cg::Image_t* {
    const std::optional<std::string> path = fnd::Bundle_t::Main().PathForResource("AlphaLayer", "png");
    if (!path) return nullptr;
    try {
      return new cg::Image_t(cg::LoadImageFile(*path, 0));
    } catch (const std::exception& error) {
      win::Log(std::string("WARNING: the transparency pattern AlphaLayer cannot be read: ") + error.what());
      return nullptr;
    }
  }();
  return image;
}

}  // namespace cw_overlay_colors

std::wstring OverlayCatalogue::tempColorFolderPath() { return win::ApplicationCachePath(L"OverlayColors"); }

std::shared_ptr<OverlayColorItem> OverlayCatalogue::colorItemFromColorSwatch(const hud::ColorSwatch_t& swatch) {
  using namespace cw_overlay_colors;
  std::wstring folder = tempColorFolderPath();
  if (!folder.empty() && folder.back() == L'/') folder.pop_back();
  // A new GUID for each file keeps previews from overwriting each other, even for equal colours.
  const std::wstring path = folder + L"/" + base::string::FromUtf8(win::CreateGUID());

  cg::Image_t image(cPreviewWidth, cPreviewHeight);
  {
    cg::Context_t context(image);
    const cg::Rect_t shape{{0, 0}, {double(cPreviewWidth), double(cPreviewHeight)}};
    const base::graphics::Color_t& fill = swatch.Color();
    // The pattern is drawn before the fill so that it shows through. Alpha 128 gets it; alpha 255
    // would hide it, and alpha 0 is drawn without it.
    if (fill.a != 0 && fill.a != 255) {
      if (const cg::Image_t* pattern = AlphaLayer()) context.DrawImage(*pattern, shape);
    }
    context.SetFillColor(Rgba(fill));
    context.NewPath();
    context.AddRect(shape);
    context.FillPath();
    if (swatch.OutlineColor()) {
      context.SetStrokeColor(Rgba(swatch.OutlineColor().value()));
      context.SetLineWidth(cOutlineWidth);
      context.NewPath();
      context.AddRect(shape);
      context.StrokePath();
    }
  }
  const std::vector<uint8_t> png = cg::EncodePNG(image);
  const bool written = fnd::WriteFileAtomically(
      base::string::ToUtf8(path), std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  // A failed write gives an empty thumbnail path instead of the path of a file that was not
  // written; the swatch itself is kept.
  return OverlayColorItem::itemWithColorSwatch(swatch, written ? path : std::wstring());
}

void OverlayCatalogue::generateColorThumbnails() {
  // Held for the whole run, so a second caller waits and then finds both lists set instead of
  // drawing them again.
  std::lock_guard<std::mutex> guard(cw_overlay_colors::ColorsLock());
  enterGenerator();
  if (!sAccentColorItems && !sBgColorItems) {
    const std::wstring folder = tempColorFolderPath();
    // Previews of earlier runs go; a folder that cannot be made leaves the items without
    // previews, and the colours are still offered.
    try {
      // File names are new each time, so old previews would never be overwritten and would pile up
      // without this.
      win::RemoveFolderAndContents(folder);
      win::CreateDirectoryEx(folder);
    } catch (const std::exception& error) {
      win::Log(std::string("WARNING: the colour preview folder cannot be made: ") + error.what());
    }
    ColorItems_t accent;
    for (const hud::ColorSwatch_t& swatch : hud::WidgetAccentColorSwatches()) {
      // Checked before each swatch, since each one is drawn and written to disk. The items made so
      // far are still stored.
      if (sIsAppTerminating.load()) break;
      accent.push_back(colorItemFromColorSwatch(swatch));
    }
    ColorItems_t background;
    for (const hud::ColorSwatch_t& swatch : hud::WidgetBackgroundColorSwatches()) {
      if (sIsAppTerminating.load()) break;
      background.push_back(colorItemFromColorSwatch(swatch));
    }
    sAccentColorItems = std::move(accent);
    sBgColorItems = std::move(background);
  }
  leaveGenerator();
}

std::optional<std::set<size_t>> OverlayCatalogue::indexSetForColor(const base::graphics::Color_t& color,
                                                                   const ColorItems_t& items) {
  // The first item with the same ARGB value wins: in red, blue, blue a search for blue gives {1}.
  // No match gives nullopt, not an empty set.
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i]->color().Color().ARGB() == color.ARGB()) return std::set<size_t>{i};
  }
  return std::nullopt;
}

void OverlayCatalogue::resetColorsForTesting() {
  // With both lists empty, the next generateColorThumbnails clears the folder and builds
  // everything again.
  std::lock_guard<std::mutex> guard(cw_overlay_colors::ColorsLock());
  sAccentColorItems.reset();
  sBgColorItems.reset();
}
