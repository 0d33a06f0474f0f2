// The categories of the gauge catalogue: a named node with widget types of its own and
// child categories. Two fixed trees exist, one for all gauges and a shorter one of the
// quantities that make sense as graphs; their names are localised when first built.
#pragma once

#include <list>
#include <string>

#include "HUD_WidgetType.h"

namespace hud {

class WidgetTypeGroup_t {
 public:
  using Groups_t = std::list<WidgetTypeGroup_t>;
  using Types_t = std::list<WidgetType_t>;

  WidgetTypeGroup_t(const std::wstring& name, const Types_t& types);
  WidgetTypeGroup_t(const std::wstring& name, const WidgetType_t& type);

  // Replaces the children with a copy of the list; the group's own list changes nothing.
  void ChildGroups(const Groups_t& groups);
  const Groups_t& ChildGroups() const { return mChildGroups; }
  // The group's own types, then each child's Types() in order (depth first, duplicates kept).
  Types_t Types() const;
  const std::wstring& Name() const { return mName; }

 private:
  Groups_t mChildGroups;
  Types_t mTypes;
  std::wstring mName;
};

// The catalogue's tree of every gauge: position and course, motion, time, laps, sensors,
// logo. Built on the first call; the same list afterwards.
const std::list<WidgetTypeGroup_t>& WidgetTypeDisplayGroups();
// The graph gauges' list: "all" first, then one group per graphable quantity.
const std::list<WidgetTypeGroup_t>& GraphWidgetTypeDisplayGroups();

}  // namespace hud
