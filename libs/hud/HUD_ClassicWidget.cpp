/*
 * Fills the rows of a gauge with the kinds of data that have a value and draws just those rows.
 * The constructor notes the kinds that the gauge file's text components carry. Each draw filters
 * that list by the group's current values, assigns the remaining kinds to rows from the last one
 * backwards and hands the chosen components to the base class, so the values must be in the group
 * before drawing.
 */
#include "HUD_ClassicWidget.h"

#include <json/value.h>

#include <algorithm>

#include "BASE_System.h"
#include "HUD_GroupComponent.h"
#include "HUD_ImageComponent.h"
#include "HUD_JsonValue.h"
#include "HUD_TextComponent.h"

namespace hud {

namespace hud_classicwidget {

// Keeps the slash: "a/b/Classic.cwg" gives "a/b/", and a bare file name gives an empty string.
std::wstring FolderOf(const std::wstring& path) {
  const std::wstring::size_type slash = path.rfind(L'/');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
}

}  // namespace hud_classicwidget

ClassicWidget_t::ClassicWidget_t(std::wostream& errors) : ClassicWidget_t(ClassicWidgetFilePath().Full(), errors) {}

ClassicWidget_t::ClassicWidget_t(const std::wstring& path, std::wostream& errors)
    : Widget_t(ReadJsonFile(path, errors), hud_classicwidget::FolderOf(path), errors) {
  for (const auto& child : Group().Children()) {
    if (dynamic_cast<const TextComponent_t*>(child.get()) == nullptr) continue;
    const ValueDataType_t kind = child->ValueDataType();
    if (kind == ValueDataType_t::generic) continue;
    if (std::find(mKinds.begin(), mKinds.end(), kind) == mKinds.end()) mKinds.push_back(kind);
  }
}

// The kinds are copied, not collected again, because Draw can give the text components other kinds
// than the file did.
ClassicWidget_t::ClassicWidget_t(const ClassicWidget_t& other) : Widget_t(other), mKinds(other.mKinds) {}

ClassicWidget_t::~ClassicWidget_t() = default;

const base::file::Path_t& ClassicWidget_t::ClassicWidgetFilePath() {
  static const base::file::Path_t path(base::system::AppNeutralResourcesPath() + L"/SpecialWidgets/Classic.cwg");
  return path;
}

std::unique_ptr<Widget_t> ClassicWidget_t::CloneWidget() const { return std::make_unique<ClassicWidget_t>(*this); }

void ClassicWidget_t::Draw(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const {
  std::vector<Component_t*> backgrounds;
  std::vector<Component_t*> icons;
  std::vector<Component_t*> texts;
  for (const auto& child : Group().Children()) {
    if (const auto* image = dynamic_cast<const ImageComponent_t*>(child.get())) {
      (image->AutoImageType() ? icons : backgrounds).push_back(child.get());
    } else if (dynamic_cast<const TextComponent_t*>(child.get()) != nullptr) {
      texts.push_back(child.get());
    }
  }
  Kinds_t kinds;
  const ValueDataMap_t& values = Group().ValueDataMap();
  for (const ValueDataType_t kind : mKinds) {
    const auto found = values.find(kind);
    if (found != values.end() && found->second.value) kinds.push_back(kind);
  }
  // Rows are paired from the ends, so the last kind with a value fills the last row.
  const size_t rows = std::min({backgrounds.size(), icons.size(), texts.size(), kinds.size()});
  ComponentList_t drawn;
  // Counts from 1 because the index is size - i. With five of each component and two kinds, the
  // second kind goes to the fifth row and the first to the fourth; rows one to three are not
  // drawn.
  for (size_t i = 1; i <= rows; ++i) {
    Component_t* text = texts[texts.size() - i];
    Component_t* background = backgrounds[backgrounds.size() - i];
    Component_t* icon = icons[icons.size() - i];
    const ValueDataType_t kind = kinds[kinds.size() - i];
    // The assignment stays in the component after this const method returns, so one gauge must not
    // be drawn from two threads at once.
    if (text->ValueDataType() != kind) text->ValueDataType(kind);
    if (icon->ValueDataType() != kind) icon->ValueDataType(kind);
    drawn.push_back(background);
    drawn.push_back(text);
    drawn.push_back(icon);
  }
  Widget_t::Draw(renderer, rect, drawn);
}

}  // namespace hud
