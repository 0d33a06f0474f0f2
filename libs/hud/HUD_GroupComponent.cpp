/*
 * Holds an ordered list of child components and passes drawing, colours, values, graph data and
 * tracks down to them, and answers questions about the tree by walking it. Update turns the value
 * map kept by the base into one interval entry per kind of data; UpdateComponents then hands each
 * child that map and the entry of its kind. The marking counts in the table come from
 * UpdateIntervalCount, which empties the table first, so it has to run before Update when the
 * children change. Nested groups count and number their own markings.
 */
#include "HUD_GroupComponent.h"

#include <json/value.h>

#include <iterator>
#include <ostream>

#include "GRAPHICS_RenderIntf.h"
#include "HUD_ComponentFactory.h"
#include "HUD_DefaultColors.h"
#include "HUD_GraphComponent.h"
#include "HUD_ImageComponent.h"
#include "HUD_JsonValue.h"
#include "HUD_TextComponent.h"

namespace hud {

namespace hud_groupcomponent {

// The constructor, SupportedKeys and JsonRepresentation share these names, so a key changed here
// changes for reading and writing together.
const std::string cComponentsKey = "components";
const std::string cMinIntervalKey = "minInterval";
const std::string cMinValueKey = "minValue";
const std::string cMaxValueKey = "maxValue";

// The object check comes first because JsonCpp's isMember raises an error on arrays, strings and
// numbers.
bool IsMember(const Json::Value& json, const std::string& key) { return json.isObject() && json.isMember(key); }

// A nested group fails the cast, so the markings inside it are neither counted nor numbered by the
// group around it.
bool IsIntervalMarking(const Component_t& component) {
  const auto* text = dynamic_cast<const TextComponent_t*>(&component);
  return text != nullptr && text->AutoTextType() &&
         text->AutoTextType().value() == TextComponent_t::AutoTextType_t::intervalMarking;
}

// Relies on the order of the enumerators: only kinds numbered after generic count as data of their
// own, so a kind's place in the enum decides the outcome.
bool AboveGeneric(ValueDataType_t type) { return static_cast<int>(type) > static_cast<int>(ValueDataType_t::generic); }

}  // namespace hud_groupcomponent

// The order of steps matters: the colour setters and UpdateIntervalCount work on the children
// present at the time, so both come after the children are adopted. A missing or non-array
// "components" adds a line to the errors and leaves the group childless. Ranges are not computed
// here; they wait for the first Update.
GroupComponent_t::GroupComponent_t(const Json::Value& json, const std::wstring& folder, std::wostream& errors)
    : Component_t(json, errors) {
  using namespace hud_groupcomponent;
  // Assigned only when the key is present, so an absent "minInterval" stays unset instead of
  // becoming 0, and JsonRepresentation will not write it.
  if (IsMember(json, cMinIntervalKey)) mMinInterval = DoubleValue(cMinIntervalKey, json, 0, errors);
  if (IsMember(json, cComponentsKey)) {
    const Json::Value& list = json[cComponentsKey];
    if (list.isArray()) {
      for (const Json::Value& element : list) {
        std::shared_ptr<Component_t> child = MakeComponent(element, folder, errors);
        if (child) Adopt(child);
      }
    } else {
      errors << L"\"components\" needs to be an array\n";
    }
  } else {
    errors << L"ComponentGroup missing \"components\".\n";
  }
  if (IsMember(json, cMinValueKey)) mMinValue = DoubleValue(cMinValueKey, json, 0, errors);
  if (IsMember(json, cMaxValueKey)) mMaxValue = DoubleValue(cMaxValueKey, json, 0, errors);
  BackgroundColor(DefaultBackgroundColor());
  AccentColor(DefaultAccentColor());
  Accent2Color(DefaultAccent2Color());
  UpdateIntervalCount();
}

GroupComponent_t::GroupComponent_t(const base::graphics::Rect_t& frame, const Children_t& children)
    : Component_t(frame), mChildren(children) {}

GroupComponent_t::GroupComponent_t() : Component_t(base::graphics::Rect_t()) {}

GroupComponent_t::GroupComponent_t(const GroupComponent_t& other)
    : Component_t(other),
      GraphDataComponentIntf_t(),
      mIntervalTable(other.mIntervalTable),
      mMinInterval(other.mMinInterval),
      mBackgroundColor(other.mBackgroundColor),
      mAccentColor(other.mAccentColor),
      mAccent2Color(other.mAccent2Color),
      mAutoForegroundColor(other.mAutoForegroundColor),
      mMinValue(other.mMinValue),
      mMaxValue(other.mMaxValue) {
  // Adopting the clones makes this copy their parent. No recount is needed, because the interval
  // table was copied together with its marking counts.
  for (const auto& child : other.mChildren) Adopt(std::shared_ptr<Component_t>(child->CloneComponent()));
}

GroupComponent_t::~GroupComponent_t() = default;

void GroupComponent_t::Adopt(const std::shared_ptr<Component_t>& child) {
  child->Parent(this);
  mChildren.push_back(child);
}

void GroupComponent_t::Draw(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const {
  ComponentList_t all;
  for (const auto& child : mChildren) all.push_back(child.get());
  Draw(renderer, rect, all, false);
}

void GroupComponent_t::DrawForHitTesting(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const {
  ComponentList_t all;
  for (const auto& child : mChildren) all.push_back(child.get());
  Draw(renderer, rect, all, true);
}

// The group's manipulations are applied once, under the outer state, and so affect each listed
// child. The inner state is scoped to one child, so what that child changes on the renderer does
// not carry over to its next sibling. Children draw in their own frames; rect is used only for the
// manipulations.
void GroupComponent_t::Draw(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect,
                            const ComponentList_t& components, bool forHitTesting) const {
  auto state = renderer.CreateSmartState();
  Manipulate(renderer, rect);
  for (const Component_t* component : components) {
    if (component == nullptr) continue;
    if (component->HideWhenUnknown() && !component->ValueData().value) continue;
    auto childState = renderer.CreateSmartState();
    if (forHitTesting) {
      component->DrawForHitTesting(renderer, component->Frame());
    } else {
      component->Draw(renderer, component->Frame());
    }
  }
}

void GroupComponent_t::DrawWithoutText(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) const {
  auto state = renderer.CreateSmartState();
  Manipulate(renderer, rect);
  for (const auto& child : mChildren) {
    auto childState = renderer.CreateSmartState();
    // Groups are tested first: a nested group is not a text either, and would otherwise be drawn
    // through Draw with its texts included.
    if (const auto* group = dynamic_cast<const GroupComponent_t*>(child.get())) {
      group->DrawWithoutText(renderer, rect);
    } else if (dynamic_cast<const TextComponent_t*>(child.get()) == nullptr) {
      child->Draw(renderer, child->Frame());
    }
  }
}

void GroupComponent_t::UnloadDrawCaches() const {
  for (const auto& child : mChildren) {
    // The copied pointer keeps the child alive until its call returns, even if the list lets go of
    // it meanwhile.
    const std::shared_ptr<Component_t> held = child;
    held->UnloadDrawCaches();
  }
}

// Clearing has to reach the children because the getter below reports true as long as one
// descendant is still flagged. For the same reason a child can be flagged without telling its
// group.
void GroupComponent_t::NeedsDisplay(bool needsDisplay) const {
  Component_t::NeedsDisplay(needsDisplay);
  if (needsDisplay) return;
  for (const auto& child : mChildren) {
    const std::shared_ptr<Component_t> held = child;
    held->NeedsDisplay(false);
  }
}

bool GroupComponent_t::NeedsDisplay() const {
  if (Component_t::NeedsDisplay()) return true;
  for (const auto& child : mChildren) {
    if (child->NeedsDisplay()) return true;
  }
  return false;
}

std::unique_ptr<Component_t> GroupComponent_t::CloneComponent() const {
  return std::make_unique<GroupComponent_t>(*this);
}

// Weighs the channels by how bright they look and picks the contrasting foreground. With channels
// from 0 to 1, pure green gives 0.7152 and so black, pure red gives 0.2126 and so white; exactly
// 0.5 gives white. The foreground goes to the children only when it differs from the one held, so
// a repeated background does not overwrite a foreground set on a child directly.
void GroupComponent_t::BackgroundColor(const base::graphics::Color_t& color) {
  mBackgroundColor = color;
  const float luminance = 0.2126f * color.Red() + 0.7152f * color.Green() + 0.0722f * color.Blue();
  const base::graphics::Color_t foreground =
      luminance > 0.5f ? base::graphics::Color_t(0, 0, 0, 255) : base::graphics::Color_t(255, 255, 255, 255);
  const bool changed = foreground.ARGB() != mAutoForegroundColor.ARGB();
  if (changed) mAutoForegroundColor = foreground;
  for (const auto& child : mChildren) {
    child->BackgroundColor(color);
    if (changed) child->AutoForegroundColor(foreground);
  }
  NeedsDisplay(true);
}

void GroupComponent_t::AccentColor(const base::graphics::Color_t& color) {
  mAccentColor = color;
  for (const auto& child : mChildren) child->AccentColor(color);
  NeedsDisplay(true);
}

void GroupComponent_t::Accent2Color(const base::graphics::Color_t& color) {
  mAccent2Color = color;
  for (const auto& child : mChildren) child->Accent2Color(color);
  NeedsDisplay(true);
}

// Passes the colour on even when it equals the one held, unlike BackgroundColor.
void GroupComponent_t::AutoForegroundColor(const base::graphics::Color_t& color) {
  mAutoForegroundColor = color;
  for (const auto& child : mChildren) child->AutoForegroundColor(color);
  NeedsDisplay(true);
}

Component_t::Keys_t GroupComponent_t::SupportedKeys() const {
  using namespace hud_groupcomponent;
  Keys_t keys = Component_t::SupportedKeys();
  keys.insert({cComponentsKey, cMinIntervalKey, cMinValueKey, cMaxValueKey});
  return keys;
}

// Extends the base's object. Unset options are left out, so they are still unset when read back,
// and a child that returns no JSON is dropped from the array.
std::unique_ptr<Json::Value> GroupComponent_t::JsonRepresentation() const {
  using namespace hud_groupcomponent;
  std::unique_ptr<Json::Value> json = Component_t::JsonRepresentation();
  if (!json) json = std::make_unique<Json::Value>(Json::objectValue);
  (*json)[gcComponentTypeKey] = "group";
  if (mMinInterval) (*json)[cMinIntervalKey] = mMinInterval.value();
  Json::Value children(Json::arrayValue);
  for (const auto& child : mChildren) {
    if (std::unique_ptr<Json::Value> written = child->JsonRepresentation()) children.append(std::move(*written));
  }
  if (!children.empty()) (*json)[cComponentsKey] = std::move(children);
  if (mMinValue) (*json)[cMinValueKey] = mMinValue.value();
  if (mMaxValue) (*json)[cMaxValueKey] = mMaxValue.value();
  return json;
}

bool GroupComponent_t::ExecuteOnAllComponents(const std::function<bool(Component_t&)>& function) {
  bool all = true;
  // The call stands left of the && so that it runs even after an earlier child returned false.
  // With three children of which the second fails, the third is still visited, the group itself is
  // not, and the result is false.
  for (const auto& child : mChildren) all = child->ExecuteOnAllComponents(function) && all;
  return all ? function(*this) : false;
}

void GroupComponent_t::DrawSelectionRect(graphics::RenderIntf_t&, const base::graphics::Rect_t&, double) const {}

void GroupComponent_t::Render(graphics::RenderIntf_t&, const base::graphics::Rect_t&) const {}

// Fills an entry for each kind in Types(), not just the group's own, because children may show
// other kinds. Only the group's own kind is subject to manipulations and to "minValue" and
// "maxValue"; the others take the range of their value data.
void GroupComponent_t::Update() {
  const ValueDataType_t own = ValueDataType();
  static const ValueData_t cNoEntry{};
  const ValueDataMap_t& values = ValueDataMap();
  for (const ValueDataType_t type : ValueData_t::Types()) {
    const auto found = values.find(type);
    const ValueData_t& entry = found != values.end() ? found->second : cNoEntry;
    double lo = entry.minimum;
    double hi = entry.maximum;
    if (type == own) {
      base::containers::optional<double> minimum;
      base::containers::optional<double> maximum;
      ManipulationsMinAndMaxValues(minimum, maximum);
      // Each end is chosen separately: the manipulations' limit, then the configured one, then the
      // data's. With a manipulation minimum of 10, "minValue" 0 and a data minimum of 5, lo is 10;
      // without the manipulation it is 0.
      lo = minimum ? minimum.value() : (mMinValue ? mMinValue.value() : entry.minimum);
      hi = maximum ? maximum.value() : (mMaxValue ? mMaxValue.value() : entry.maximum);
    }
    // Looking the entry up instead of replacing it keeps the marking count that
    // UpdateIntervalCount stored there.
    mIntervalTable[type].SetInterval(lo, hi, mMinInterval);
  }
  // Runs after the loop, since a child may need the entry of any kind.
  UpdateComponents();
  // The group's own interval data, set without running Update again.
  StoreIntervalData(mIntervalTable[own]);
}

void GroupComponent_t::UpdateComponents() {
  // Numbering restarts at 0 on each pass and follows child order: for a marking, an image and
  // another marking, the two markings get 0 and 1.
  int markingIndex = 0;
  for (const auto& child : mChildren) UpdateComponent(child.get(), markingIndex);
}

// The index is advanced only for a marking text, so the caller must pass the same variable for all
// children of one pass. A kind without a table entry gets a default one through the lookup.
void GroupComponent_t::UpdateComponent(Component_t* component, int& markingIndex) {
  // The group's own map is shared, and a component that has it already with the same
  // interval data is not recomputed.
  component->Values(SharedValueDataMap(), mIntervalTable[component->ValueDataType()]);
  if (hud_groupcomponent::IsIntervalMarking(*component)) {
    // The static cast is valid because IsIntervalMarking has just established the type by dynamic
    // cast.
    static_cast<TextComponent_t*>(component)->IntervalIndex(static_cast<unsigned int>(markingIndex));
    ++markingIndex;
  }
}

// Clearing drops the computed ranges along with the old counts, so the entries hold no usable
// range until Update has run again.
void GroupComponent_t::UpdateIntervalCount() {
  mIntervalTable.clear();
  for (const auto& child : mChildren) {
    if (hud_groupcomponent::IsIntervalMarking(*child)) ++mIntervalTable[child->ValueDataType()].numberOfMarkings;
  }
}

// Narrows the range over all manipulations: limits of 0 to 100 and 10 to 80 give 10 to 80. The
// arguments are also inputs: a value already in them takes part in the comparison, and an end that
// no manipulation limits is left untouched. Update therefore passes them in unset.
void GroupComponent_t::ManipulationsMinAndMaxValues(base::containers::optional<double>& minimum,
                                                    base::containers::optional<double>& maximum) const {
  for (const auto& manipulation : Manipulations()) {
    if (!manipulation) continue;
    if (const auto& low = manipulation->MinimumValue()) {
      if (!minimum || low.value() > minimum.value()) minimum = low.value();
    }
    if (const auto& high = manipulation->MaximumValue()) {
      if (!maximum || high.value() < maximum.value()) maximum = high.value();
    }
  }
}

void GroupComponent_t::CacheGraphDataRenderings(const GraphPointsFactories_t& factories,
                                                const measurement::UnitsIntf_t& units) {
  // Gives the children their current values and intervals before the graphs compute renderings. It
  // uses the table as it stands and does not recompute the ranges.
  UpdateComponents();
  for (const auto& child : mChildren) {
    if (auto* graph = dynamic_cast<GraphDataComponentIntf_t*>(child.get())) {
      graph->CacheGraphDataRenderings(factories, units);
    }
  }
  NeedsDisplay(true);
}

void GroupComponent_t::GraphData(std::shared_ptr<GraphPointsFactoryIntf_t> factory,
                                 const measurement::UnitsIntf_t& units) {
  UpdateComponents();
  for (const auto& child : mChildren) {
    // Nested groups implement the same interface, so this one cast reaches both graphs and the
    // groups that contain them.
    if (auto* graph = dynamic_cast<GraphDataComponentIntf_t*>(child.get())) graph->GraphData(factory, units);
  }
  NeedsDisplay(true);
}

void GroupComponent_t::DefaultGraphValueDataType(ValueDataType_t type) {
  for (const auto& child : mChildren) {
    if (auto* graph = dynamic_cast<GraphDataComponentIntf_t*>(child.get())) graph->DefaultGraphValueDataType(type);
  }
  NeedsDisplay(true);
}

bool GroupComponent_t::HasGraph() const {
  for (const auto& child : mChildren) {
    // Tests for the concrete graph class, since groups implement the graph data interface too and
    // a group without a graph would pass that test.
    if (dynamic_cast<const GraphComponent_t*>(child.get()) != nullptr) return true;
    const auto* group = dynamic_cast<const GroupComponent_t*>(child.get());
    if (group != nullptr && group->HasGraph()) return true;
  }
  return false;
}

bool GroupComponent_t::HasTrack() const {
  for (const auto& child : mChildren) {
    if (dynamic_cast<const TrackDataComponentIntf_t*>(child.get()) != nullptr) return true;
    const auto* group = dynamic_cast<const GroupComponent_t*>(child.get());
    if (group != nullptr && group->HasTrack()) return true;
  }
  return false;
}

bool GroupComponent_t::HasLogo() const {
  for (const auto& child : mChildren) {
    const auto* image = dynamic_cast<const ImageComponent_t*>(child.get());
    if (image != nullptr && image->IsLogo()) return true;
    const auto* group = dynamic_cast<const GroupComponent_t*>(child.get());
    if (group != nullptr && group->HasLogo()) return true;
  }
  return false;
}

// Groups do not list the track interface among their bases, so they need a cast and a recursive
// call of their own; TrackDistancePercentage works the same way.
void GroupComponent_t::Track(const Polylines_t& track) {
  for (const auto& child : mChildren) {
    if (auto* line = dynamic_cast<TrackDataComponentIntf_t*>(child.get())) line->Track(track);
    if (auto* group = dynamic_cast<GroupComponent_t*>(child.get())) group->Track(track);
  }
  NeedsDisplay(true);
}

void GroupComponent_t::TrackDistancePercentage(double percentage) {
  for (const auto& child : mChildren) {
    if (auto* line = dynamic_cast<TrackDataComponentIntf_t*>(child.get())) {
      line->TrackKnobDistancePercentage(percentage);
    }
    if (auto* group = dynamic_cast<GroupComponent_t*>(child.get())) group->TrackDistancePercentage(percentage);
  }
  NeedsDisplay(true);
}

// Collects into a set, so a kind used by several components appears once. A nested group adds its
// own kind in the recursive call, which is why only other children are tested here.
GroupComponent_t::ValueDataTypes_t GroupComponent_t::AuxiliaryValueDataTypes() const {
  using hud_groupcomponent::AboveGeneric;
  ValueDataTypes_t types;
  if (AboveGeneric(ValueDataType())) types.insert(ValueDataType());
  for (const auto& child : mChildren) {
    if (const auto* group = dynamic_cast<const GroupComponent_t*>(child.get())) {
      const ValueDataTypes_t nested = group->AuxiliaryValueDataTypes();
      types.insert(nested.begin(), nested.end());
    } else if (AboveGeneric(child->ValueDataType())) {
      types.insert(child->ValueDataType());
    }
  }
  return types;
}

// The flags are only ever raised, so the caller has to pass them in as false. An unmanipulated
// component that is neither text nor graph makes the result true without raising a flag.
bool GroupComponent_t::HasNonAuxiliaryComponents(bool& hasTextOnly, bool& hasDynamic) const {
  bool result = false;
  for (const auto& child : mChildren) {
    if (const auto* group = dynamic_cast<const GroupComponent_t*>(child.get())) {
      bool text = false;
      bool dynamic = false;
      // The nested call comes first so that it still runs, and fills its flags, when the result is
      // already true.
      result = group->HasNonAuxiliaryComponents(text, dynamic) || result;
      hasTextOnly = hasTextOnly || text;
      hasDynamic = hasDynamic || dynamic;
      continue;
    }
    if (hud_groupcomponent::AboveGeneric(child->ValueDataType())) continue;
    result = true;
    // Manipulation is checked before the type, so a text that is moved or scaled with the value
    // counts as dynamic and not as plain text.
    if (!child->Manipulations().empty() || !Manipulations().empty()) {
      hasDynamic = true;
    } else if (dynamic_cast<const TextComponent_t*>(child.get()) != nullptr) {
      hasTextOnly = true;
    } else if (dynamic_cast<const GraphComponent_t*>(child.get()) != nullptr) {
      hasDynamic = true;
    }
  }
  return result;
}

Component_t* GroupComponent_t::AddComponent(const std::wstring& type) {
  if (std::shared_ptr<Component_t> made = MakeComponent(type)) {
    // A generic kind keeps the new component out of AuxiliaryValueDataTypes.
    made->ValueDataType(ValueDataType_t::generic);
    Adopt(made);
    // The recount has to precede Update, because it empties the table that Update fills and hands
    // to the children.
    UpdateIntervalCount();
    Update();
  }
  NeedsDisplay(true);
  return mChildren.empty() ? nullptr : mChildren.back().get();
}

// The target index refers to the list after the removal. Moving from 0 to 2 in A, B, C, D first
// leaves B, C, D and then gives B, C, A, D; moving to 3 puts A at the end. The pointer is copied
// before the erase to keep the component alive.
void GroupComponent_t::MoveComponent(std::size_t from, std::size_t to) {
  auto source = std::next(mChildren.begin(), static_cast<std::ptrdiff_t>(from));
  std::shared_ptr<Component_t> moved = *source;
  mChildren.erase(source);
  mChildren.insert(std::next(mChildren.begin(), static_cast<std::ptrdiff_t>(to)), std::move(moved));
}

// The index is not checked, and one past the last child or beyond is undefined behaviour.
// Recounting and updating afterwards renumbers the markings that remain, closing the gap a deleted
// one leaves.
void GroupComponent_t::DeleteComponent(std::size_t index) {
  mChildren.erase(std::next(mChildren.begin(), static_cast<std::ptrdiff_t>(index)));
  UpdateIntervalCount();
  Update();
}

}  // namespace hud
