// The component that holds other components: the root of every gauge, and nested groups
// inside it. It reads its children from gauge JSON, draws them in order, hands each the
// frame's values and the interval markings of its kind, and spreads the template's colours
// down the tree, deriving a black or white automatic foreground from the background.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "BASE_Optional.h"
#include "HUD_Component.h"
#include "HUD_GraphDataComponent.h"
#include "HUD_Selection.h"
#include "HUD_TrackDataComponent.h"

namespace hud {

class GroupComponent_t : public Component_t,
                         public GraphDataComponentIntf_t,
                         public GraphicalSelectionIntf_t<Component_t> {
 public:
  using Children_t = std::list<std::shared_ptr<Component_t>>;
  using ComponentList_t = std::vector<const Component_t*>;
  using IntervalTable_t = std::map<ValueDataType_t, IntervalData_t>;
  using ValueDataTypes_t = std::set<ValueDataType_t>;

  // Reads the base's keys, "minInterval", the children from "components", "minValue" and
  // "maxValue"; then applies the default template colours. Problems become lines.
  GroupComponent_t(const Json::Value& json, const std::wstring& folder, std::wostream& errors);
  // Shares the given children; their parent links are left as they are.
  GroupComponent_t(const base::graphics::Rect_t& frame, const Children_t& children);
  GroupComponent_t();
  // Deep: every child is cloned and adopted by the copy.
  GroupComponent_t(const GroupComponent_t& other);
  ~GroupComponent_t() override;

  // ---- View_t and Component_t ----
  void Draw(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const override;
  void UnloadDrawCaches() const override;
  // True clears the group's own flag only; false clears the whole tree.
  void NeedsDisplay(bool needsDisplay) const override;
  bool NeedsDisplay() const override;
  std::unique_ptr<Component_t> CloneComponent() const override;
  void BackgroundColor(const base::graphics::Color_t& color) override;
  void AccentColor(const base::graphics::Color_t& color) override;
  void Accent2Color(const base::graphics::Color_t& color) override;
  void AutoForegroundColor(const base::graphics::Color_t& color) override;
  Keys_t SupportedKeys() const override;
  std::unique_ptr<Json::Value> JsonRepresentation() const override;
  bool ExecuteOnAllComponents(const std::function<bool(Component_t&)>& function) override;
  // A group has no outline of its own.
  void DrawSelectionRect(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& bounds,
                         double scale) const override;
  // Recomputes the interval table and pushes values and intervals to the children.
  void Update() override;
  bool UpdatesOnlyFromValues() const override { return false; }
  void Render(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const override;
  void DrawForHitTesting(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const override;

  // ---- GraphDataComponentIntf_t ----
  void CacheGraphDataRenderings(const GraphPointsFactories_t& factories,
                                const measurement::UnitsIntf_t& units) override;
  void GraphData(std::shared_ptr<GraphPointsFactoryIntf_t> factory, const measurement::UnitsIntf_t& units) override;
  void DefaultGraphValueDataType(ValueDataType_t type) override;

  // ---- Drawing ----
  // Draws only the listed components, in the list's order, after the group's own
  // manipulations; a child with hideWhenUnknown and no value is skipped.
  void Draw(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect, const ComponentList_t& components,
            bool forHitTesting) const;
  // Every child but the texts (nested groups likewise), for thumbnails.
  void DrawWithoutText(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const;

  // ---- Tree ----
  const Children_t& Children() const { return mChildren; }
  // Any descendant is a graph line, a track line, an image marked as the logo.
  bool HasGraph() const;
  bool HasTrack() const;
  bool HasLogo() const;
  // The group's own kind when above generic and every descendant's kind above generic.
  ValueDataTypes_t AuxiliaryValueDataTypes() const;
  // Whether any descendant follows the gauge's value; the flags tell whether such a
  // component is plain text or changes with the value (manipulated, or a graph line).
  bool HasNonAuxiliaryComponents(bool& hasTextOnly, bool& hasDynamic) const;
  // Appends an empty component of a kind word ("text", "image", "intervals", ...); the last
  // child afterwards.
  Component_t* AddComponent(const std::wstring& type);
  // Takes the child at `from` out and inserts it before the child at `to` of the shortened
  // list; both must be valid indexes. Nothing is recomputed or redrawn.
  void MoveComponent(std::size_t from, std::size_t to);
  // Removes the child at the (valid) index and recounts the interval markings; the
  // selection is left as it is.
  void DeleteComponent(std::size_t index);
  // Handed to every track-line descendant.
  void Track(const Polylines_t& track);
  void TrackDistancePercentage(double percentage);

  // ---- Values ----
  void UpdateComponents();
  void UpdateComponent(Component_t* component, int& markingIndex);
  void UpdateIntervalCount();
  // The range the group's own manipulations allow: the largest minimum, the smallest maximum.
  void ManipulationsMinAndMaxValues(base::containers::optional<double>& minimum,
                                    base::containers::optional<double>& maximum) const;
  const IntervalTable_t& IntervalTable() const { return mIntervalTable; }
  // "minInterval": the smallest step between markings, also of the graphs inside.
  const base::containers::optional<double>& MinInterval() const { return mMinInterval; }
  // "minValue" and "maxValue": the range of the interval markings where the group's own
  // manipulations give none (unset: the value data's range). The markings are computed
  // anew the next time the group is given values.
  const base::containers::optional<double>& MinValue() const { return mMinValue; }
  void MinValue(const base::containers::optional<double>& value) { mMinValue = value; }
  const base::containers::optional<double>& MaxValue() const { return mMaxValue; }
  void MaxValue(const base::containers::optional<double>& value) { mMaxValue = value; }
  const base::graphics::Color_t& AutoForeground() const { return mAutoForegroundColor; }
  // The palette colours the group was last given (the designer shows and applies them).
  const base::graphics::Color_t& BackgroundColor() const { return mBackgroundColor; }
  const base::graphics::Color_t& AccentColor() const { return mAccentColor; }
  const base::graphics::Color_t& Accent2Color() const { return mAccent2Color; }

  // ---- Selection (the selection of an editable gauge's components) ----
  // By identity: the component may be a child or lie in a nested group.
  bool SelectExclusive(const std::shared_ptr<const Component_t>& component) override;
  bool SelectAppend(const std::shared_ptr<const Component_t>& component) override;
  bool Deselect(const std::shared_ptr<const Component_t>& component) override;
  void DeselectAll() override;
  // Nested groups' selections first (in child order), then this group's own.
  Selected_t GetSelected() const override;
  // By the topmost component painting the point; `rect` is where the gauge is shown.
  bool SelectExclusive(const base::graphics::Point_t& point, const base::graphics::Rect_t& rect) override;
  bool SelectAppend(const base::graphics::Point_t& point, const base::graphics::Rect_t& rect) override;
  bool Deselect(const base::graphics::Point_t& point, const base::graphics::Rect_t& rect) override;
  // The components painting the point, in drawing order (the last is on top).
  Selected_t ComponentsAtPoint(const base::graphics::Point_t& point, const base::graphics::Rect_t& rect) const;

 private:
  void Adopt(const std::shared_ptr<Component_t>& child);

  Children_t mChildren;
  IntervalTable_t mIntervalTable;
  base::containers::optional<double> mMinInterval;
  base::graphics::Color_t mBackgroundColor = gcDefaultColor;
  base::graphics::Color_t mAccentColor = gcDefaultColor;
  base::graphics::Color_t mAccent2Color = gcDefaultColor;
  base::graphics::Color_t mAutoForegroundColor = gcDefaultColor;
  base::containers::optional<double> mMinValue;
  base::containers::optional<double> mMaxValue;
  // This group's own selected children, in selection order; a copy starts unselected.
  Selected_t mSelection;
};

}  // namespace hud
