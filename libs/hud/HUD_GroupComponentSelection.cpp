// The component selection of a group: the root group of an editable gauge holds the
// selection of the gauge designer, nested groups hold the selections of their children.
#include <algorithm>

#include "HUD_GroupComponent.h"

namespace hud {

// Searches the children depth first, and the group that directly holds the component stores it in
// its own mSelection. Components are compared by pointer, so a clone is not found. False means
// that the component is nowhere below this group or that it is selected already.
bool GroupComponent_t::SelectAppend(const std::shared_ptr<const Component_t>& component) {
  const Selected_t selected = GetSelected();
  for (const auto& child : mChildren) {
    if (child == component) {
      if (std::find(selected.begin(), selected.end(), child) != selected.end()) return false;
      mSelection.push_back(child);
      NeedsDisplay(true);
      return true;
    }
    if (auto* group = dynamic_cast<GroupComponent_t*>(child.get())) {
      if (group->SelectAppend(component)) return true;
    }
  }
  return false;
}

// The old selection goes before the search starts, so a component that is not found leaves nothing
// selected.
bool GroupComponent_t::SelectExclusive(const std::shared_ptr<const Component_t>& component) {
  DeselectAll();
  return SelectAppend(component);
}

bool GroupComponent_t::Deselect(const std::shared_ptr<const Component_t>& component) {
  for (const auto& child : mChildren) {
    if (child == component) {
      // Removing an unselected child changes nothing, yet the result is still true: it says that
      // the component was found, not that it was selected.
      mSelection.remove(child);
      NeedsDisplay(true);
      return true;
    }
    if (auto* group = dynamic_cast<GroupComponent_t*>(child.get())) {
      if (group->Deselect(component)) return true;
    }
  }
  return false;
}

void GroupComponent_t::DeselectAll() {
  for (const auto& child : mChildren) {
    if (auto* group = dynamic_cast<GroupComponent_t*>(child.get())) group->DeselectAll();
  }
  mSelection.clear();
  NeedsDisplay(true);
}

GroupComponent_t::Selected_t GroupComponent_t::GetSelected() const {
  Selected_t selected;
  for (const auto& child : mChildren) {
    if (const auto* group = dynamic_cast<const GroupComponent_t*>(child.get())) {
      // Nested selections come before the group's own: with B selected in a nested group and A
      // here, the result is B, A.
      selected.splice(selected.end(), group->GetSelected());
    }
  }
  selected.insert(selected.end(), mSelection.begin(), mSelection.end());
  return selected;
}

GroupComponent_t::Selected_t GroupComponent_t::ComponentsAtPoint(const base::graphics::Point_t& point,
                                                                 const base::graphics::Rect_t& rect) const {
  // Into the gauge's units; the caller measures the point from the rectangle's corner.
  const base::graphics::Rect_t frame = Frame();
  base::graphics::Point_t local = point;
  // An empty rectangle would mean dividing by zero, so the point then stays unscaled. With a frame
  // 200 wide shown in a rectangle 100 wide, x = 30 becomes 60.
  if (!frame.IsEmptyArea() && !rect.IsEmptyArea()) {
    local = base::graphics::Point_t(point.x * frame.width / rect.width, point.y * frame.height / rect.height);
  }
  Selected_t hits;
  for (const auto& child : mChildren) {
    // A nested group adds the hits among its children, never itself.
    if (const auto* group = dynamic_cast<const GroupComponent_t*>(child.get())) {
      hits.splice(hits.end(), group->ComponentsAtPoint(point, rect));
    } else if (child->HitTest(local)) {
      hits.push_back(child);
    }
  }
  return hits;
}

bool GroupComponent_t::SelectExclusive(const base::graphics::Point_t& point, const base::graphics::Rect_t& rect) {
  const Selected_t hits = ComponentsAtPoint(point, rect);
  if (hits.empty()) {
    DeselectAll();
    return false;
  }
  // The last hit in child order wins: of the hits A, B this selects B.
  return SelectExclusive(hits.back());
}

bool GroupComponent_t::SelectAppend(const base::graphics::Point_t& point, const base::graphics::Rect_t& rect) {
  const Selected_t hits = ComponentsAtPoint(point, rect);
  return !hits.empty() && SelectAppend(hits.back());
}

bool GroupComponent_t::Deselect(const base::graphics::Point_t& point, const base::graphics::Rect_t& rect) {
  const Selected_t hits = ComponentsAtPoint(point, rect);
  return !hits.empty() && Deselect(hits.back());
}

}  // namespace hud
