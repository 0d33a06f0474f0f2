/*
 * Opens a gauge file for editing and passes selection calls on to the root group, so this class
 * keeps no selection state. The loading functions share one path: take the folder from the file
 * path, read the JSON, construct the gauge from both. They differ in how a null document and the
 * reading messages are treated.
 */
#include "HUD_EditableWidget.h"

#include <json/value.h>

#include <sstream>

#include "HUD_GroupComponent.h"
#include "HUD_JsonValue.h"

namespace hud {

EditableWidget_t::EditableWidget_t(const Json::Value& json, const std::wstring& folder, std::wostream& errors)
    : Widget_t(json, folder, errors) {}

// Only Widget_t receives the source; the selection interface base is default-constructed.
EditableWidget_t::EditableWidget_t(const EditableWidget_t& other) : Widget_t(other) {}

EditableWidget_t::~EditableWidget_t() = default;

// Overridden so that cloning through a Widget_t pointer yields an editable gauge again.
std::unique_ptr<Widget_t> EditableWidget_t::CloneWidget() const { return std::make_unique<EditableWidget_t>(*this); }

bool EditableWidget_t::SelectExclusive(const std::shared_ptr<const Component_t>& component) {
  return Group().SelectExclusive(component);
}

bool EditableWidget_t::SelectAppend(const std::shared_ptr<const Component_t>& component) {
  return Group().SelectAppend(component);
}

bool EditableWidget_t::Deselect(const std::shared_ptr<const Component_t>& component) {
  return Group().Deselect(component);
}

void EditableWidget_t::DeselectAll() { Group().DeselectAll(); }

EditableWidget_t::Selected_t EditableWidget_t::GetSelected() const { return Group().GetSelected(); }

bool EditableWidget_t::SelectExclusive(const base::graphics::Point_t& point, const base::graphics::Rect_t& rect) {
  return Group().SelectExclusive(point, rect);
}

bool EditableWidget_t::SelectAppend(const base::graphics::Point_t& point, const base::graphics::Rect_t& rect) {
  return Group().SelectAppend(point, rect);
}

bool EditableWidget_t::Deselect(const base::graphics::Point_t& point, const base::graphics::Rect_t& rect) {
  return Group().Deselect(point, rect);
}

std::unique_ptr<EditableWidget_t> MakeEditableWidget(const std::wstring& path, std::wostream& errors) {
  // Image paths inside the gauge resolve against the gauge file's own folder.
  const std::wstring::size_type slash = path.rfind(L'/');
  // The trailing slash is kept because file names are appended directly: "/g/a.cwg" gives "/g/",
  // and a path without a slash gives an empty folder.
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
  // The document goes to the constructor unchecked, which is how a failed read still ends in a
  // gauge.
  const Json::Value document = ReadJsonFile(path, errors);
  return std::make_unique<EditableWidget_t>(document, folder, errors);
}

std::unique_ptr<EditableWidget_t> ReadEditableWidget(const std::wstring& path, std::wostream& errors) {
  const std::wstring::size_type slash = path.rfind(L'/');
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
  const Json::Value document = ReadJsonFile(path, errors);
  // This check is the one difference from MakeEditableWidget: the caller can tell an unreadable
  // file from an empty gauge, for instance before overwriting it.
  if (document.isNull()) return nullptr;
  return std::make_unique<EditableWidget_t>(document, folder, errors);
}

std::unique_ptr<EditableWidget_t> MakeEditableWidget(const std::wstring& path) {
  // The messages die with this local stream, so a caller who must know of a failed read needs the
  // form with `errors`.
  std::wstringstream errors;
  return MakeEditableWidget(path, errors);
}

}  // namespace hud
