// What a holder of selectable objects offers: selecting and deselecting objects by
// identity, and (graphical form) the topmost object under a point of the view the holder
// is shown in. Templates select gauges; editable gauges and groups select components.
#pragma once

#include <list>
#include <memory>

#include "BASE_Geometry.h"

namespace hud {

template <class T>
class SelectionIntf_t {
 public:
  using Selected_t = std::list<std::shared_ptr<T>>;

  virtual ~SelectionIntf_t() = default;
  // Clears the selection, then selects the object; true when it was newly selected.
  virtual bool SelectExclusive(const std::shared_ptr<const T>& object) = 0;
  // Adds the object at the end of the selection; true when it was newly selected.
  virtual bool SelectAppend(const std::shared_ptr<const T>& object) = 0;
  // True when the object was taken out of the selection.
  virtual bool Deselect(const std::shared_ptr<const T>& object) = 0;
  virtual void DeselectAll() = 0;
  // In selection order.
  virtual Selected_t GetSelected() const = 0;
};

template <class T>
class GraphicalSelectionIntf_t : public SelectionIntf_t<T> {
 public:
  using SelectionIntf_t<T>::SelectExclusive;
  using SelectionIntf_t<T>::SelectAppend;
  using SelectionIntf_t<T>::Deselect;

  // `point` is in the units of `rect`, the rectangle the holder is shown in, measured
  // from its top-left corner. Each acts on the topmost object under the point.
  virtual bool SelectExclusive(const base::graphics::Point_t& point, const base::graphics::Rect_t& rect) = 0;
  virtual bool SelectAppend(const base::graphics::Point_t& point, const base::graphics::Rect_t& rect) = 0;
  virtual bool Deselect(const base::graphics::Point_t& point, const base::graphics::Rect_t& rect) = 0;
};

}  // namespace hud
