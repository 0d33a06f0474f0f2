// The bookkeeping of a mouse press, drag and release over a holder of selectable objects
// (an editable gauge's components): a press selects the topmost object under the point as
// the only selection and reports what the selection gained and lost; drag steps while the
// button is down report the selected objects and the step's distance. The caller decides
// what a report does (the designer moves the components and updates its table). Points
// are translated from a reference rectangle into the target rectangle the holder is
// shown in. No toolkit; main thread only.
#pragma once

#include <algorithm>
#include <functional>
#include <iterator>
#include <list>
#include <memory>

#include "BASE_Geometry.h"
#include "HUD_Selection.h"

namespace hud {

template <class T>
class GraphicalSelectionHelper_t {
 public:
  using Selector_t = GraphicalSelectionIntf_t<T>;
  using List_t = std::list<std::shared_ptr<T>>;
  // The selected objects and the step (translated point minus the last one).
  using MoveHandler_t = std::function<void(const List_t& selected, double dx, double dy)>;
  // The objects newly selected and those newly deselected by a press.
  using SelectionHandler_t = std::function<void(const List_t& selected, const List_t& deselected)>;

  // The holder whose objects are selected; an empty reference: presses only note points.
  void GraphicalSelector(std::weak_ptr<Selector_t> selector) { mSelector = std::move(selector); }
  void MoveHandler(MoveHandler_t handler) { mMoveHandler = std::move(handler); }
  void SelectionHandler(SelectionHandler_t handler) { mSelectionHandler = std::move(handler); }

  void LeftMouseDown(const base::graphics::Point_t& point, const base::graphics::Rect_t& reference,
                     const base::graphics::Rect_t& target) {
    mLastPoint = GetTranslatedPoint(point, reference, target);
    mButtonDown = true;
    const std::shared_ptr<Selector_t> selector = mSelector.lock();
    if (!selector) return;
    const List_t before = selector->GetSelected();
    selector->SelectExclusive(mLastPoint, reference);
    const List_t after = selector->GetSelected();
    List_t selected, deselected;
    GetSetDifference(before, after, selected, deselected);
    if ((!selected.empty() || !deselected.empty()) && mSelectionHandler) mSelectionHandler(selected, deselected);
  }

  void MouseMove(const base::graphics::Point_t& point, const base::graphics::Rect_t& reference,
                 const base::graphics::Rect_t& target) {
    const std::shared_ptr<Selector_t> selector = mSelector.lock();
    if (!selector) return;
    const base::graphics::Point_t translated = GetTranslatedPoint(point, reference, target);
    if (!mButtonDown || (translated.x == mLastPoint.x && translated.y == mLastPoint.y)) return;
    const List_t selected = selector->GetSelected();
    if (!selected.empty() && mMoveHandler) {
      mMoveHandler(selected, translated.x - mLastPoint.x, translated.y - mLastPoint.y);
    }
    mLastPoint = translated;
  }

  void LeftMouseUp(const base::graphics::Point_t& /*point*/, const base::graphics::Rect_t& /*reference*/,
                   const base::graphics::Rect_t& /*target*/) {
    mButtonDown = false;
  }

  bool ButtonDown() const { return mButtonDown; }
  const base::graphics::Point_t& LastPoint() const { return mLastPoint; }

  // The point itself when either rectangle has no area; otherwise scaled by the ratio of
  // the target's size to the reference's on each axis.
  static base::graphics::Point_t GetTranslatedPoint(const base::graphics::Point_t& point,
                                                    const base::graphics::Rect_t& reference,
                                                    const base::graphics::Rect_t& target) {
    if (reference.IsEmptyArea() || target.IsEmptyArea()) return point;
    return base::graphics::Point_t(point.x / (reference.width / target.width),
                                   point.y / (reference.height / target.height));
  }

  // `selected`: the objects of `after` that are not in `before`; `deselected`: those of
  // `before` not in `after`; both in the order of the objects' addresses.
  static void GetSetDifference(List_t before, List_t after, List_t& selected, List_t& deselected) {
    const auto byIdentity = [](const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
      return std::less<const T*>()(a.get(), b.get());
    };
    before.sort(byIdentity);
    after.sort(byIdentity);
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(selected),
                        byIdentity);
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(deselected),
                        byIdentity);
  }

 private:
  std::weak_ptr<Selector_t> mSelector;
  MoveHandler_t mMoveHandler;
  SelectionHandler_t mSelectionHandler;
  base::graphics::Point_t mLastPoint;
  bool mButtonDown = false;
};

}  // namespace hud
