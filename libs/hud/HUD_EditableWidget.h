// A gauge opened for editing: the gauge designer opens every gauge file it edits,
// previews or packs this way, and the editor opens the user's own gauges so to find the
// image files they use. Its components can be selected; the selection is the root
// group's own, so every selection call is handed to the root group unchanged.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "HUD_Selection.h"
#include "HUD_Widget.h"

namespace hud {

class EditableWidget_t : public Widget_t, public GraphicalSelectionIntf_t<Component_t> {
 public:
  // As Widget_t builds it: `folder` is the gauge file's folder ending in "/".
  EditableWidget_t(const Json::Value& json, const std::wstring& folder, std::wostream& errors);
  EditableWidget_t(const EditableWidget_t& other);
  ~EditableWidget_t() override;

  // ---- Widget_t ----
  std::unique_ptr<Widget_t> CloneWidget() const override;

  // ---- GraphicalSelectionIntf_t<Component_t> ----
  bool SelectExclusive(const std::shared_ptr<const Component_t>& component) override;
  bool SelectAppend(const std::shared_ptr<const Component_t>& component) override;
  bool Deselect(const std::shared_ptr<const Component_t>& component) override;
  void DeselectAll() override;
  Selected_t GetSelected() const override;
  bool SelectExclusive(const base::graphics::Point_t& point, const base::graphics::Rect_t& rect) override;
  bool SelectAppend(const base::graphics::Point_t& point, const base::graphics::Rect_t& rect) override;
  bool Deselect(const base::graphics::Point_t& point, const base::graphics::Rect_t& rect) override;
};

// The gauge in the file, never null: a missing or broken file gives an empty gauge and
// the reading messages in `errors` (dropped by the second form).
std::unique_ptr<EditableWidget_t> MakeEditableWidget(const std::wstring& path, std::wostream& errors);
std::unique_ptr<EditableWidget_t> MakeEditableWidget(const std::wstring& path);
// The gauge in the file, or none when the file is missing or its JSON does not parse;
// every reading message goes to `errors` either way.
std::unique_ptr<EditableWidget_t> ReadEditableWidget(const std::wstring& path, std::wostream& errors);

}  // namespace hud
