// Picking, dragging, nudging, deleting and dropping the gauges of a template with the
// pointer and the keyboard. Points arrive in the units of the view the template is shown
// in and are taken into the reference space, 1080 units high.
#include <algorithm>
#include <sstream>

#include "HUD_TitleWidget.h"
#include "HUD_WidgetDock.h"

namespace hud {

namespace hud_widgetdockselection {

using base::graphics::Point_t;
using base::graphics::Rect_t;

// A view point in reference units.
Point_t ToReference(const Point_t& point, const Rect_t& view) {
  // One factor serves both axes, so shapes are kept: in a view 540 high the scale is 2 and (100,
  // 50) becomes (200, 100). The height must be above zero, which callers have to ensure.
  const double scale = WidgetDock_t::cReferenceHeight / view.height;
  return Point_t(point.x * scale, point.y * scale);
}

// The reference width of a view.
double ReferenceWidth(const Rect_t& view) { return view.width / view.height * WidgetDock_t::cReferenceHeight; }

// The frame remembered for the selection outline; titles outline their whole frame.
void RememberSelectionFrame(WidgetDock_t::WidgetInfo_t& entry) {
  const Widget_t& widget = *entry.Widget();
  // Leaves whatever frame the entry already holds; the entry must have a gauge, as it is
  // dereferenced above.
  if (dynamic_cast<const TitleWidget_t*>(&widget) != nullptr) return;
  entry.SelectionFrame(widget.TrimmedFrame(widget.Frame()));
}

// Moves a gauge's top-left corner by a delta in reference units and anchors it again.
void MoveBy(Widget_t& widget, const Point_t& delta, double width) {
  // The stored position is relative to an anchor, so the delta is added in top-left coordinates.
  // The anchor is then chosen afresh and may differ after the move.
  const Point_t topLeft = WidgetDock_t::PointRelativeToTopLeft(widget.RelativePosition(), width);
  widget.RelativePosition(WidgetDock_t::PointRelativeToNearestEdgeForWidget(
      Point_t(topLeft.x + delta.x, topLeft.y + delta.y), widget.Frame(), width));
}

}  // namespace hud_widgetdockselection

// Hits come in the order of mWidgets, and callers treat the last as the topmost. The pointers lead
// into that list, so they hold only until the gauge is removed. With `precise`, lying in the frame
// is not enough: the gauge itself must report an overlap.
std::list<WidgetDock_t::WidgetInfo_t*> WidgetDock_t::WidgetsAtPoint(const base::graphics::Point_t& point,
                                                                     const base::graphics::Rect_t& view, bool precise) {
  namespace local = hud_widgetdockselection;
  std::list<WidgetInfo_t*> hits;
  // Written as a negation so that NaN is turned away along with zero and negative heights, before
  // anything divides by it.
  if (!(view.height > 0)) return hits;
  const base::graphics::Point_t q = local::ToReference(point, view);
  // Positions are resolved against this view's own width, so an 800 by 600 view counts as 1440
  // wide.
  const double width = local::ReferenceWidth(view);
  for (WidgetInfo_t& entry : mWidgets) {
    const Widget_t* widget = entry.Widget().get();
    if (widget == nullptr) continue;
    const base::graphics::Point_t topLeft = PointRelativeToTopLeft(widget->RelativePosition(), width);
    // The frame and overlap tests work in the gauge's own coordinates: a point at (300, 200) on a
    // gauge placed at (250, 180) is tested as (50, 20).
    const base::graphics::Point_t inside(q.x - topLeft.x, q.y - topLeft.y);
    if (widget->Frame().Contains(inside) && (!precise || widget->OverlapsWithPoint(inside))) hits.push_back(&entry);
  }
  return hits;
}

// True only when a gauge was newly selected. A click on one already selected leaves the whole
// selection alone, so a group can be picked up and dragged; a click on nothing clears it unless
// appending.
bool WidgetDock_t::SelectWidget(const base::graphics::Point_t& point, const base::graphics::Rect_t& view,
                                bool append) {
  const std::list<WidgetInfo_t*> hits = WidgetsAtPoint(point, view, true);
  bool selected = false;
  if (hits.empty()) {
    if (!append) mSelection.clear();
  } else {
    WidgetInfo_t* top = hits.back();
    if (!IsSelected(*top)) {
      if (!append) mSelection.clear();
      mSelection.push_back(top);
      selected = true;
    }
    hud_widgetdockselection::RememberSelectionFrame(*top);
  }
  NeedsDisplay(true);
  return selected;
}

bool WidgetDock_t::SelectExclusive(const base::graphics::Point_t& point, const base::graphics::Rect_t& view) {
  return SelectWidget(point, view, false);
}

bool WidgetDock_t::SelectAppend(const base::graphics::Point_t& point, const base::graphics::Rect_t& view) {
  return SelectWidget(point, view, true);
}

bool WidgetDock_t::Deselect(const base::graphics::Point_t& point, const base::graphics::Rect_t& view) {
  const std::list<WidgetInfo_t*> hits = WidgetsAtPoint(point, view, true);
  bool deselected = false;
  // Goes from the top down and stops at the first selected gauge, so one lying under an unselected
  // gauge can still be released, one per call.
  for (auto hit = hits.rbegin(); hit != hits.rend(); ++hit) {
    if (IsSelected(**hit)) {
      mSelection.remove(*hit);
      deselected = true;
      break;
    }
  }
  NeedsDisplay(true);
  return deselected;
}

// Adds the step to the stored positions, so during a drag `from` must be where the previous call
// ended, not where the drag began.
void WidgetDock_t::MoveSelectedWidgets(const base::graphics::Point_t& from, const base::graphics::Point_t& to,
                                       const base::graphics::Rect_t& view) {
  namespace local = hud_widgetdockselection;
  // Not precise: a drag may start anywhere in a selected gauge's frame, even where it draws
  // nothing.
  const std::list<WidgetInfo_t*> hits = WidgetsAtPoint(from, view, false);
  // Also covers a view without height, which yields no hits, so the division below is not reached.
  if (std::none_of(hits.begin(), hits.end(), [this](const WidgetInfo_t* hit) { return IsSelected(*hit); })) return;
  const double width = local::ReferenceWidth(view);
  const double scale = cReferenceHeight / view.height;
  const base::graphics::Point_t delta((to.x - from.x) * scale, (to.y - from.y) * scale);
  for (WidgetInfo_t* entry : mSelection) local::MoveBy(*entry->Widget(), delta, width);
  NeedsDisplay(true);
}

// The step is already in reference units and is not scaled, so a nudge is equally large in every
// view size; the view only supplies the width for anchoring.
void WidgetDock_t::MoveSelectedWidgetsBy(double dx, double dy, const base::graphics::Rect_t& view) {
  namespace local = hud_widgetdockselection;
  if (view.height > 0) {
    const double width = local::ReferenceWidth(view);
    for (WidgetInfo_t* entry : mSelection) local::MoveBy(*entry->Widget(), base::graphics::Point_t(dx, dy), width);
  }
  NeedsDisplay(true);
}

void WidgetDock_t::DeleteSelectedWidgets() {
  // Must come before the clear, since the selection decides what goes. Afterwards mSelection holds
  // pointers to removed entries and has to be emptied.
  mWidgets.remove_if([this](const WidgetInfo_t& entry) { return IsSelected(entry); });
  mSelection.clear();
  NeedsDisplay(true);
}

// Centres the visible part of the gauge, not its frame, on the point. With a visible part at (10,
// 20) sized 100 by 40, its centre is (60, 40), so a drop at (500, 300) puts the top-left corner at
// (440, 260).
RelativePosition_t WidgetDock_t::RelativePointForWidget(const Widget_t& widget, const base::graphics::Point_t& point,
                                                        const base::graphics::Rect_t& view) {
  namespace local = hud_widgetdockselection;
  const base::graphics::Point_t q = local::ToReference(point, view);
  base::graphics::Rect_t visible = widget.TrimmedFrame(widget.Frame());
  // A gauge with nothing visible to trim to is centred by its whole frame.
  if (visible.IsEmptyArea()) visible = widget.Frame();
  const base::graphics::Point_t topLeft(q.x - (visible.x + visible.width * 0.5),
                                        q.y - (visible.y + visible.height * 0.5));
  return PointRelativeToNearestEdgeForWidget(topLeft, widget.Frame(), local::ReferenceWidth(view));
}

// Searches the default gauge folders only, not those beside the template. If no gauge results,
// nothing is added and the messages are dropped.
void WidgetDock_t::AddWidget(const std::wstring& fileName, ValueDataType_t type, const base::graphics::Point_t& point,
                             const base::graphics::Rect_t& view) {
  if (!(view.height > 0)) return;
  std::wstringstream errors;
  std::shared_ptr<Widget_t> widget =
      WidgetFromFilePath(FilePathFromWidgetFilename(fileName, DefaultWidgetSearchPaths()), errors);
  if (!widget) return;
  widget->RelativePosition(RelativePointForWidget(*widget, point, view));
  AddWidget(widget, fileName, type);
  // Relies on the overload above having appended the gauge at the end of mWidgets.
  WidgetInfo_t& added = mWidgets.back();
  hud_widgetdockselection::RememberSelectionFrame(added);
  mSelection.clear();
  mSelection.push_back(&added);
  NeedsDisplay(true);
}

void WidgetDock_t::AddWidget(const std::shared_ptr<Widget_t>& widget, ValueDataType_t type,
                             const base::graphics::Point_t& point, const base::graphics::Rect_t& view) {
  if (!widget || !(view.height > 0)) return;
  // Changes the caller's own gauge object, since it is shared and not copied.
  widget->RelativePosition(RelativePointForWidget(*widget, point, view));
  AddWidget(widget, type);
}

}  // namespace hud
