/*
 * Keeps gauges in a list and draws them in list order, at places worked out in a space 1080 units
 * high whose width follows the target's aspect ratio. The setters for colours, values, track and
 * graphs store what they receive and pass it straight on to the gauges, and AddWidget hands the
 * stored colours, track, graphs and values to a gauge that arrives later. The selection is a list
 * of addresses of entries in the gauge list, so an entry has to leave the selection before it is
 * erased. A redraw can be asked for through the dock's own flag or through a gauge's, and the
 * NeedsDisplay getter reports either.
 */
#include "HUD_WidgetDock.h"

#include <json/value.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "BASE_String.h"
#include "BASE_Utf.h"
#include "GRAPHICS_RenderIntf.h"
#include "HUD_DefaultColors.h"
#include "HUD_GroupComponent.h"
#include "HUD_ImageHelpers.h"

namespace hud {

namespace hud_widgetdock {

// Start frame of an empty dock. Draw uses the frame's corner and height for the selection bounds
// but takes the width from the target.
const base::graphics::Rect_t cDockFrame(0, 0, 1920, 1080);
const base::graphics::Color_t cWhite(255, 255, 255, 255);
const base::graphics::Color_t cThumbnailBackground(77, 77, 77, 255);

std::wstring HudText(const wchar_t* key) { return base::string::Resource(L"hud", key, __FILE__, __LINE__); }

// The reference width for a target: the target's aspect ratio at the reference height.
double ReferenceWidth(const base::graphics::Rect_t& target) {
  // A 1280x720 target gives 1920 and a 1080x1920 one gives 607.5. The height must not be zero;
  // Draw and DrawThumbnail test it before they call.
  return target.width / target.height * WidgetDock_t::cReferenceHeight;
}

}  // namespace hud_widgetdock

WidgetDock_t::WidgetDock_t()
    : View_t(hud_widgetdock::cDockFrame),
      mAccentColor(DefaultAccentColor()),
      mAccent2Color(DefaultAccent2Color()),
      mBackgroundColor(DefaultBackgroundColor()) {}

// The gauges are cloned in the body, because copying the entries would leave both docks sharing
// the same gauges through their shared pointers. The units are copied as a bare pointer, so the
// units object has to outlive the copy too.
WidgetDock_t::WidgetDock_t(const WidgetDock_t& other)
    : View_t(other),
      GraphDataIntf_t(),
      mAccentColor(other.mAccentColor),
      mAccent2Color(other.mAccent2Color),
      mBackgroundColor(other.mBackgroundColor),
      mValueDataMap(other.mValueDataMap),
      mTrack(other.mTrack),
      mTrackDistancePercentage(other.mTrackDistancePercentage),
      mGraphPointsFactories(other.mGraphPointsFactories),
      mGraphDataFactory(other.mGraphDataFactory),
      mThumbnailPath(other.mThumbnailPath),
      mName(other.mName),
      mCategory(other.mCategory),
      mUnlisted(other.mUnlisted),
      mUnits(other.mUnits),
      mUnresolved(other.mUnresolved) {
  // The qualified getter reads the dock's own flag alone; the overriding one would also count the
  // flags of the other dock's gauges.
  View_t::NeedsDisplay(other.View_t::NeedsDisplay());
  for (const WidgetInfo_t& entry : other.mWidgets) {
    WidgetInfo_t copy(std::shared_ptr<Widget_t>(entry.Widget()->CloneWidget()), entry.FileName());
    copy.FilePath(entry.FilePath());
    copy.SelectionFrame(entry.SelectionFrame());
    mWidgets.push_back(std::move(copy));
  }
  // The other dock's selection points into its own list, so each pointer is translated by
  // position: both iterators walk in step until the source is found. This relies on the loop above
  // having added one entry per source entry in the same order. With the third and then the first
  // gauge selected there, the third and then the first are selected here.
  for (const WidgetInfo_t* selected : other.mSelection) {
    auto source = other.mWidgets.begin();
    auto target = mWidgets.begin();
    while (source != other.mWidgets.end() && &*source != selected) ++source, ++target;
    if (source != other.mWidgets.end()) mSelection.push_back(&*target);
  }
  // Gives the clones this dock's own copy of the track, whatever CloneWidget carried over.
  for (const WidgetInfo_t& entry : mWidgets) entry.Widget()->Track(mTrack);
}

WidgetDock_t::~WidgetDock_t() = default;

std::unique_ptr<View_t> WidgetDock_t::Clone() const { return std::make_unique<WidgetDock_t>(*this); }

// ---- Placement ----

base::graphics::Point_t WidgetDock_t::PointRelativeToTopLeft(const RelativePosition_t& position, double width) {
  // The centre bit is tested before the right or bottom bit and wins if both are set; with
  // neither, the offset counts from the left or top. At width 1920, offsets (-300, -200) with
  // eRight and eBottom give the point (1620, 880).
  double x = position.xOffset;
  double y = position.yOffset;
  if (position.edges & RelativePosition_t::eCenterX) {
    x += width * 0.5;
  } else if (position.edges & RelativePosition_t::eRight) {
    x += width;
  }
  if (position.edges & RelativePosition_t::eCenterY) {
    y += cReferenceHeight * 0.5;
  } else if (position.edges & RelativePosition_t::eBottom) {
    y += cReferenceHeight;
  }
  return base::graphics::Point_t(x, y);
}

// The inverse of PointRelativeToTopLeft for the same width. The gauge's middle, not its corner,
// chooses the anchor. A 300x200 gauge at (1600, 800) in width 1920 has its middle at (1750, 900),
// so it is anchored right and bottom with offsets (-320, -280). In a space 1440 wide it then sits
// at (1120, 800), still 320 from the right edge.
RelativePosition_t WidgetDock_t::PointRelativeToNearestEdgeForWidget(const base::graphics::Point_t& topLeft,
                                                                      const base::graphics::Rect_t& widgetFrame,
                                                                      double width) {
  const double columnWidth = static_cast<float>(width / 3.0);
  // Compared rather than cast, so that a position far out of view (a damaged file) still
  // falls in an outer third.
  const auto third = [](double v) { return v >= 2.0 ? 2 : v >= 1.0 ? 1 : 0; };
  // The result indexes the tables below, so it has to be 0, 1 or 2. A NaN fails both comparisons
  // and gives 0.
  const int column = third((topLeft.x + widgetFrame.width * 0.5) / columnWidth);
  // 360 is a third of cReferenceHeight and has to change along with it.
  const int row = third((topLeft.y + widgetFrame.height * 0.5) / 360.0);
  static constexpr uint32_t cColumns[] = {RelativePosition_t::eLeft, RelativePosition_t::eCenterX,
                                          RelativePosition_t::eRight};
  static constexpr uint32_t cRows[] = {RelativePosition_t::eTop, RelativePosition_t::eCenterY,
                                       RelativePosition_t::eBottom};
  RelativePosition_t position;
  position.edges = cColumns[column] | cRows[row];
  position.xOffset = topLeft.x - (column == 1 ? width * 0.5 : column == 2 ? width : 0.0);
  position.yOffset = topLeft.y - (row == 1 ? cReferenceHeight * 0.5 : row == 2 ? cReferenceHeight : 0.0);
  return position;
}

// ---- Colours ----

template <class Apply_t>
void WidgetDock_t::PushColor(base::graphics::Color_t& stored, const base::graphics::Color_t& color, Apply_t apply) {
  // Returning early is right only because the gauges already hold the stored colour, which
  // AddWidget sees to for new ones.
  if (color.ARGB() == stored.ARGB()) return;
  stored = color;
  for (const WidgetInfo_t& entry : mWidgets) {
    apply(entry.Widget()->Group());
    entry.Widget()->NeedsDisplay(true);
  }
  NeedsDisplay(true);
}

void WidgetDock_t::WidgetBackgroundColor(const base::graphics::Color_t& color) {
  PushColor(mBackgroundColor, color, [&color](GroupComponent_t& group) { group.BackgroundColor(color); });
}

void WidgetDock_t::WidgetAccentColor(const base::graphics::Color_t& color) {
  PushColor(mAccentColor, color, [&color](GroupComponent_t& group) { group.AccentColor(color); });
}

void WidgetDock_t::WidgetAccent2Color(const base::graphics::Color_t& color) {
  PushColor(mAccent2Color, color, [&color](GroupComponent_t& group) { group.Accent2Color(color); });
}

// ---- Frame data ----

void WidgetDock_t::ValueDataMap(const ValueDataMap_t& values) {
  // A caller may pass back the map it got from ValueDataMap() to send the current values again;
  // the copy is then skipped.
  if (&values != &mValueDataMap) mValueDataMap = values;
  for (const WidgetInfo_t& entry : mWidgets) {
    // The lookup adds an empty entry for a missing kind, so it has to work on the member and not
    // on the const argument.
    const ValueData_t& value = mValueDataMap[entry.Widget()->ValueDataType()];
    entry.Widget()->ValueData(value, mValueDataMap);
  }
  NeedsDisplay(true);
}

void WidgetDock_t::Track(const Polylines_t& track) {
  if (&track != &mTrack) mTrack = track;
  for (const WidgetInfo_t& entry : mWidgets) entry.Widget()->Track(mTrack);
  NeedsDisplay(true);
}

void WidgetDock_t::TrackDistancePercentage(double percentage) {
  mTrackDistancePercentage = percentage;
  for (const WidgetInfo_t& entry : mWidgets) entry.Widget()->TrackDistancePercentage(percentage);
  NeedsDisplay(true);
}

void WidgetDock_t::CacheGraphDataRenderings(const GraphPointsFactories_t& factories,
                                            const measurement::UnitsIntf_t& units) {
  if (&factories != &mGraphPointsFactories) mGraphPointsFactories = factories;
  // Only the address is kept, so the units object must live as long as the dock may still add
  // gauges. A pointer that is not null also tells AddWidget that there is graph data to hand over.
  mUnits = &units;
  for (const WidgetInfo_t& entry : mWidgets) entry.Widget()->CacheGraphDataRenderings(mGraphPointsFactories, units);
}

void WidgetDock_t::GraphData(std::shared_ptr<GraphPointsFactoryIntf_t> factory,
                             const measurement::UnitsIntf_t& units) {
  // The argument is empty after the move, so the gauges are given the member.
  mGraphDataFactory = std::move(factory);
  mUnits = &units;
  for (const WidgetInfo_t& entry : mWidgets) entry.Widget()->GraphData(mGraphDataFactory, units);
  NeedsDisplay(true);
}

// ---- Gauges ----

void WidgetDock_t::AddWidget(const std::shared_ptr<Widget_t>& widget, const std::wstring& fileName,
                             ValueDataType_t type) {
  if (!widget) return;
  // The kind comes first: it is the default for the gauge's graphs and selects the value handed
  // over further down.
  widget->ValueDataType(type);
  // The colours go straight to the group, because the dock's colour setters do nothing when the
  // colour equals the stored one.
  widget->Group().BackgroundColor(mBackgroundColor);
  widget->NeedsDisplay(true);
  widget->Group().AccentColor(mAccentColor);
  widget->NeedsDisplay(true);
  widget->Group().Accent2Color(mAccent2Color);
  widget->NeedsDisplay(true);
  widget->Track(mTrack);
  // Stays null until one of the two graph methods has been called.
  if (mUnits != nullptr) {
    widget->CacheGraphDataRenderings(mGraphPointsFactories, *mUnits);
    widget->GraphData(mGraphDataFactory, *mUnits);
  }
  widget->ValueData(mValueDataMap[widget->ValueDataType()], mValueDataMap);
  // Adding to a std::list moves no existing entry, so the addresses in mSelection stay valid.
  mWidgets.emplace_back(widget, fileName);
  NeedsDisplay(true);
}

void WidgetDock_t::AddWidget(const std::shared_ptr<Widget_t>& widget, ValueDataType_t type) {
  AddWidget(widget, std::wstring(), type);
}

void WidgetDock_t::RemoveWidget(const std::shared_ptr<Widget_t>& widget) {
  const auto found = std::find_if(mWidgets.begin(), mWidgets.end(),
                                  [&widget](const WidgetInfo_t& entry) { return entry.Widget() == widget; });
  if (found == mWidgets.end()) return;
  // Has to come before the erase, which would leave a dangling address in the selection.
  mSelection.remove(&*found);
  mWidgets.erase(found);
  NeedsDisplay(true);
}

// ---- Selection by gauge ----

bool WidgetDock_t::IsSelected(const WidgetInfo_t& entry) const {
  // Compares addresses, so the argument must be the element of mWidgets itself; a copy of an entry
  // is never found.
  return std::find(mSelection.begin(), mSelection.end(), &entry) != mSelection.end();
}

bool WidgetDock_t::SelectExclusive(const std::shared_ptr<const Widget_t>& widget) {
  // Clearing first means that a gauge which was already selected still gives true. For a gauge
  // that is not in the dock the result is false and the selection ends up empty.
  DeselectAll();
  return SelectAppend(widget);
}

bool WidgetDock_t::SelectAppend(const std::shared_ptr<const Widget_t>& widget) {
  NeedsDisplay(true);
  for (WidgetInfo_t& entry : mWidgets) {
    if (entry.Widget() != widget) continue;
    // Keeps an entry in the selection at most once, so that GetSelected does not repeat it.
    if (IsSelected(entry)) return false;
    mSelection.push_back(&entry);
    return true;
  }
  return false;
}

bool WidgetDock_t::Deselect(const std::shared_ptr<const Widget_t>& widget) {
  for (WidgetInfo_t* selected : mSelection) {
    if (selected->Widget() == widget) {
      // Removing the node invalidates the loop's iterator, so the method must return without
      // another step. The loop variable is a copy of the pointer and stays usable during the
      // removal.
      mSelection.remove(selected);
      NeedsDisplay(true);
      return true;
    }
  }
  return false;
}

void WidgetDock_t::DeselectAll() {
  if (mSelection.empty()) return;
  mSelection.clear();
  NeedsDisplay(true);
}

WidgetDock_t::Widgets_t WidgetDock_t::GetSelected() const {
  Widgets_t selected;
  // The result shares ownership, so a caller can remove these gauges from the dock while walking
  // the list.
  for (const WidgetInfo_t* entry : mSelection) selected.push_back(entry->Widget());
  return selected;
}

// ---- Drawing ----

void WidgetDock_t::Draw(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& target) const {
  auto state = renderer.CreateSmartState();
  renderer.SetClip(target);
  // Written as a negation so that a NaN height is turned away as well as zero or a negative one,
  // before anything is divided by it.
  if (!(target.height > 0)) return;
  // For a target 720 high the scale is 2/3, so a gauge at reference x 1620 appears 1080 units to
  // the right of the target's left edge.
  const double scale = target.height / cReferenceHeight;
  // The move to the target's corner precedes the scaling and so counts in target units; the moves
  // per gauge come after it and count in reference units.
  renderer.TranslateContext(static_cast<float>(target.x), static_cast<float>(target.y));
  renderer.ScaleContext(static_cast<float>(scale), static_cast<float>(scale));
  const double width = hud_widgetdock::ReferenceWidth(target);
  // Outlines are collected and drawn after the loop, so that a gauge higher up cannot cover the
  // outline of one below it.
  std::vector<base::graphics::Rect_t> selectionRects;
  for (const WidgetInfo_t& entry : mWidgets) {
    const Widget_t& widget = *entry.Widget();
    const base::graphics::Point_t p = PointRelativeToTopLeft(widget.RelativePosition(), width);
    {
      // Limits the move to this gauge; without it the offsets of successive gauges would add up.
      auto widgetState = renderer.CreateSmartState();
      renderer.TranslateContext(static_cast<float>(p.x), static_cast<float>(p.y));
      // Each gauge is a part of its own: a renderer that keeps parts can reuse what an
      // unchanged gauge drew in the last pass.
      renderer.DrawPart([&widget](graphics::RenderIntf_t& part) { widget.Draw(part, widget.Frame()); });
    }
    if (IsSelected(entry)) {
      // A remembered frame is preferred to trimming again. Both are in the gauge's coordinates,
      // hence the shift by p, which changes only this copy.
      base::graphics::Rect_t rect =
          entry.SelectionFrame() ? entry.SelectionFrame().value() : widget.TrimmedFrame(widget.Frame());
      rect.x += p.x;
      rect.y += p.y;
      selectionRects.push_back(rect);
    }
  }
  const base::graphics::Rect_t frame = Frame();
  // The width is the one used to place the gauges, so the bounds fit the shown area even when the
  // target is not 16:9.
  const base::graphics::Rect_t bounds(frame.x, frame.y, width, frame.height);
  for (const base::graphics::Rect_t& rect : selectionRects) DrawSelectionRect(rect, renderer, bounds, scale);
}

void WidgetDock_t::DrawThumbnail(graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& target) {
  using hud_widgetdock::cWhite;
  // Copied by value, because the setters below overwrite the members. The method is not const for
  // the same reason: it recolours the real gauges while it draws.
  const base::graphics::Color_t background = mBackgroundColor;
  const base::graphics::Color_t accent = mAccentColor;
  const base::graphics::Color_t accent2 = mAccent2Color;
  WidgetBackgroundColor(cWhite);
  WidgetAccentColor(cWhite);
  WidgetAccent2Color(cWhite);
  for (const WidgetInfo_t& entry : mWidgets) {
    entry.Widget()->Group().AutoForegroundColor(cWhite);
    entry.Widget()->NeedsDisplay(true);
  }
  {
    auto state = renderer.CreateSmartState();
    renderer.SetFillColor(hud_widgetdock::cThumbnailBackground);
    renderer.FillRect(target);
    renderer.SetClip(target);
    // The background is filled even for a target without height; the gauges are skipped, since the
    // scale and width need a positive height.
    if (target.height > 0) {
      const double scale = target.height / cReferenceHeight;
      renderer.TranslateContext(static_cast<float>(target.x), static_cast<float>(target.y));
      renderer.ScaleContext(static_cast<float>(scale), static_cast<float>(scale));
      const double width = hud_widgetdock::ReferenceWidth(target);
      for (const WidgetInfo_t& entry : mWidgets) {
        const Widget_t& widget = *entry.Widget();
        const base::graphics::Point_t p = PointRelativeToTopLeft(widget.RelativePosition(), width);
        auto widgetState = renderer.CreateSmartState();
        renderer.TranslateContext(static_cast<float>(p.x), static_cast<float>(p.y));
        widget.DrawWithoutText(renderer, widget.Frame());
      }
    }
  }
  // Goes through the setters so that the gauges get their colours back along with the members.
  // They are marked for redraw too, unless the colour was white already.
  WidgetBackgroundColor(background);
  WidgetAccentColor(accent);
  WidgetAccent2Color(accent2);
}

void WidgetDock_t::UnloadDrawCaches() const {
  for (const WidgetInfo_t& entry : mWidgets) entry.Widget()->UnloadDrawCaches();
}

void WidgetDock_t::NeedsDisplay(bool needsDisplay) const {
  View_t::NeedsDisplay(needsDisplay);
  // Setting the dock's flag is enough to request a redraw. Clearing has to reach the gauges as
  // well, or the getter would go on reporting true because of one of them.
  if (needsDisplay) return;
  for (const WidgetInfo_t& entry : mWidgets) entry.Widget()->NeedsDisplay(false);
}

bool WidgetDock_t::NeedsDisplay() const {
  if (View_t::NeedsDisplay()) return true;
  // Catches a gauge that was changed directly, without going through the dock.
  return std::any_of(mWidgets.begin(), mWidgets.end(),
                     [](const WidgetInfo_t& entry) { return entry.Widget()->NeedsDisplay(); });
}

// ---- Queries ----

WidgetDock_t::ValueDataTypes_t WidgetDock_t::SupportedValueDataTypes() const {
  ValueDataTypes_t types;
  for (const WidgetInfo_t& entry : mWidgets) {
    const Widget_t& widget = *entry.Widget();
    // A generic gauge adds nothing here, not even the kinds of its auxiliary types.
    if (widget.ValueDataType() == ValueDataType_t::generic) continue;
    types.insert(widget.ValueDataType());
    for (const WidgetType_t& used : widget.UsedTypes()) {
      if (used.HasValueDataType()) types.insert(used.ValueDataType());
    }
  }
  return types;
}

WidgetDock_t::WidgetTypes_t WidgetDock_t::SupportedWidgetTypes() const {
  WidgetTypes_t types;
  for (const WidgetInfo_t& entry : mWidgets) {
    // UsedTypes returns a new set on each call, so it is held in a local: both iterators must come
    // from the same set.
    const Widget_t::WidgetTypes_t used = entry.Widget()->UsedTypes();
    types.insert(used.begin(), used.end());
  }
  return types;
}

bool WidgetDock_t::HasLapWidgets() const {
  for (const WidgetInfo_t& entry : mWidgets) {
    const Widget_t::WidgetTypes_t used = entry.Widget()->UsedTypes();
    for (const ValueDataType_t lap : ValueData_t::LapTypes()) {
      // Matches the gauge's own type or an auxiliary one, so a gauge with just a lap part counts
      // too.
      if (used.count(WidgetType_t(lap)) != 0) return true;
    }
  }
  return false;
}

std::list<std::wstring> WidgetDock_t::CustomWidgetFilePaths() const {
  std::list<std::wstring> paths;
  const std::wstring& builtIn = AppWidgetsPath();
  for (const WidgetInfo_t& entry : mWidgets) {
    const std::wstring& path = entry.FilePath();
    // Skips paths that begin with the built-in folder. A path shorter than the folder is compared
    // whole and does not match.
    if (path.compare(0, builtIn.size(), builtIn) == 0 && !path.empty()) continue;
    if (path == cClassicWidgetFilePath) continue;
    // Nothing is merged: two gauges from the same file list its path twice.
    paths.push_back(path);
  }
  return paths;
}

std::wstring WidgetDock_t::LocalizedName() const {
  using hud_widgetdock::HudText;
  // Only the displayed text is translated; mName keeps the stored key. A name outside these three
  // is shown as it is.
  if (base::string::NoCaseEqual(mName, L"NONE")) return HudText(L"template_none");
  if (base::string::NoCaseEqual(mName, L"DEFAULT")) return HudText(L"template_default");
  if (base::string::NoCaseEqual(mName, L"CLASSIC")) return HudText(L"template_classic");
  return mName;
}

// The qualifier is needed because the member function hides the free function of the same name.
std::wstring WidgetDock_t::LocalizedCategory() const { return hud::LocalizedCategory(mCategory); }

std::wstring LocalizedCategory(const std::wstring& category) {
  static constexpr struct {
    const wchar_t* category;
    const wchar_t* key;
  } cCategories[] = {{L"All", L"category_all"},         {L"Automotive", L"category_automotive"},
                     {L"Aviation", L"category_aviation"}, {L"Custom", L"category_custom"},
                     {L"Cycling", L"category_cycling"},   {L"General", L"category_general"}};
  // A new category needs a row in the table above and a text under its key in the "hud" resources.
  for (const auto& entry : cCategories) {
    if (base::string::NoCaseEqual(category, entry.category)) return hud_widgetdock::HudText(entry.key);
  }
  return category;
}

std::list<std::wstring> WidgetDock_t::UnresolvedWidgetFileNames() const {
  std::list<std::wstring> names;
  for (const UnresolvedWidget_t& entry : mUnresolved) {
    static constexpr std::string_view cKey = "filename";
    // jsoncpp's find accepts only objects and null values, so other kinds are ruled out first. It
    // takes the key as a begin and end pointer.
    const Json::Value* name =
        entry.object->isObject() ? entry.object->find(cKey.data(), cKey.data() + cKey.size()) : nullptr;
    // An entry without a usable name still adds an empty string, so the result has one item for
    // each unresolved gauge, in the same order.
    names.push_back(name != nullptr && name->isString() ? base::string::FromUtf8(name->asString()) : std::wstring());
  }
  return names;
}

}  // namespace hud
