// A template or dock file from outside, read beside a folder of gauge files: the reader
// never throws and always gives a template; every gauge it found lies inside the search
// folders; the thumbnail stays inside the template's folder; the template is drawn, copied
// and written, and the written file reads back with the same gauges, colours and entries
// it could not resolve.
#include <json/value.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "BASE_Utf.h"
#include "GRAPHICS_Factory.h"
#include "GRAPHICS_RenderIntf.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_TemplateSamples.h"
#include "HUD_WidgetDock.h"
#include "HUD_WidgetDockFile.h"
#include "TLX_FuzzSupport.h"

namespace hud_template_fuzz {

namespace fs = std::filesystem;

// Works on whole path components, not on characters: both paths are normalised as text, then
// compared from the front, and the path is inside once every component of `top` has been matched.
// With top /a/b, the path /a/b/../c becomes /a/c and differs at b, so it is refused; /a/bc is
// refused too, since bc is not b. The folder itself counts as inside. Links on disk are not
// followed.
bool Inside(const fs::path& top, const std::wstring& path) {
  const fs::path inside = fs::path(base::string::ToUtf8(path)).lexically_normal();
  const fs::path normal = top.lexically_normal();
  auto [end, unused] = std::mismatch(normal.begin(), normal.end(), inside.begin(), inside.end());
  // A folder written with a trailing separator ends in an empty component, so for /a/b/ against
  // /a/b/c the comparison stops at that empty one, which still means inside.
  return end == normal.end() || (end != normal.end() && end->empty());
}

}  // namespace hud_template_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  namespace fs = std::filesystem;
  // The static runs its initialiser on the first input only, so one factory serves the whole
  // process and is in place before anything is read or drawn.
  static const bool installed = [] {
    hud::InitializeGraphicsFactory(std::make_shared<graphics::Factory_t>());
    return true;
  }();
  (void)installed;
  const tlx::fuzz::Scratch_t& scratch = tlx::fuzz::Scratch_t::Get();
  // Has to come before the samples are written, so that a saved.cwt from the previous input cannot
  // influence this one.
  scratch.Clear();
  hud::test::WriteTemplateFolder(scratch.Path());
  const fs::path file = scratch / "Templates" / "fuzz.cwt";
  tlx::fuzz::WriteFile(file.string(), data, size);

  std::wstringstream errors;
  const std::unique_ptr<hud::WidgetDock_t> dock = hud::MakeWidgetDock(base::string::FromUtf8(file.string()), errors);
  tlx::fuzz::Check(dock != nullptr, "a template is always made");
  for (const auto& entry : dock->Widgets()) {
    tlx::fuzz::Check(entry.Widget() != nullptr, "every entry holds a gauge");
    // This constant marks an entry that is exempt from the folder check.
    if (entry.FilePath() == hud::cClassicWidgetFilePath) continue;
    const bool known = hud_template_fuzz::Inside(scratch.Path(), entry.FilePath()) ||
                       hud_template_fuzz::Inside(base::string::ToUtf8(hud::AppWidgetsPath()), entry.FilePath()) ||
                       hud_template_fuzz::Inside(base::string::ToUtf8(hud::CustomWidgetsPath()), entry.FilePath()) ||
                       hud_template_fuzz::Inside(base::string::ToUtf8(hud::DownloadedWidgetsPath()), entry.FilePath()) ||
                       hud_template_fuzz::Inside(base::string::ToUtf8(hud::DownloadedTemplatesPath()), entry.FilePath());
    tlx::fuzz::Check(known, "gauges come from the search folders");
  }
  // Narrower than the gauge check: the Templates folder alone is accepted, not the whole scratch
  // folder.
  if (!dock->ThumbnailPath().empty()) {
    tlx::fuzz::Check(hud_template_fuzz::Inside(scratch / "Templates", dock->ThumbnailPath()),
                     "the thumbnail stays in the template's folder");
  }

  std::unique_ptr<graphics::BitmapIntf_t> bitmap = hud::GraphicsFactory().CreateBitmap(96, 54);
  // The lock lives only for this block, so it is released before the copy and the save.
  if (auto render = bitmap->RenderLock()) {
    dock->Draw(render->Renderer(), base::graphics::Rect_t(0, 0, 96, 54));
  }
  const hud::WidgetDock_t copy(*dock);
  tlx::fuzz::Check(copy.Widgets().size() == dock->Widgets().size(), "a copy holds every gauge");

  // Saved beside fuzz.cwt, so both readings start from the same folder.
  const fs::path saved = scratch / "Templates" / "saved.cwt";
  tlx::fuzz::Check(dock->Serialize(base::string::FromUtf8(saved.string()), false), "a template is written");
  std::wstringstream again;
  const std::unique_ptr<hud::WidgetDock_t> reread = hud::MakeWidgetDock(base::string::FromUtf8(saved.string()), again);
  // The loop at the end is bounded by the reread list alone while `a` steps along the original, so
  // it relies on these sizes being equal.
  tlx::fuzz::Check(reread->Widgets().size() == dock->Widgets().size(), "the written gauges read back");
  tlx::fuzz::Check(reread->UnresolvedWidgetFileNames() == dock->UnresolvedWidgetFileNames(),
                   "unresolved entries are written back");
  tlx::fuzz::Check(reread->WidgetAccentColor().ARGB() == dock->WidgetAccentColor().ARGB() &&
                       reread->WidgetAccent2Color().ARGB() == dock->WidgetAccent2Color().ARGB() &&
                       reread->WidgetBackgroundColor().ARGB() == dock->WidgetBackgroundColor().ARGB(),
                   "colours read back");
  tlx::fuzz::Check(reread->Name() == dock->Name() && reread->Category() == dock->Category(), "names read back");
  auto a = dock->Widgets().begin();
  // Entries are paired by position, so the saved order matters as well.
  for (auto b = reread->Widgets().begin(); b != reread->Widgets().end(); ++a, ++b) {
    tlx::fuzz::Check(a->FileName() == b->FileName() &&
                         a->Widget()->ValueDataType() == b->Widget()->ValueDataType(),
                     "gauge entries read back");
  }
  return 0;
}
