// Segmented controls of the dark user interface: a control of segments side by side, a
// segment cell painting gradient segments, the dark control with its rounded outline and
// dividers, and deselecting every segment. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AK_Geometry.h"
#include "GUI_ButtonRenderer.h"

class QPainter;
class QWidget;

enum class GUISegmentTracking_t { SelectOne = 0, SelectAny = 1, Momentary = 2 };

// Paints each segment with a vertical gradient under its label.
class GUICustomSegmentedCell {
 public:
  GUIColor_t deselectedTopColor = GUIColor_t::White(0.35);
  GUIColor_t deselectedBottomColor = GUIColor_t::White(0.2);
  GUIColor_t selectedTopColor = GUIColor_t::White(0.2);
  GUIColor_t selectedBottomColor = GUIColor_t::White(0.1);

  virtual ~GUICustomSegmentedCell() = default;
  // The gradient's top and bottom colours for a segment.
  std::pair<GUIColor_t, GUIColor_t> segmentColors(bool selected, bool controlEnabled) const;
  // The rectangle a segment paints: from its origin, as large as the whole control.
  static ak::Rect_t SegmentDrawRect(const ak::Rect_t& segmentFrame, const ak::Size_t& controlSize);
  // Labels are drawn for a dark background on every segment.
  bool interiorBackgroundStyleIsDark(size_t) const { return true; }
};

class GUISegmentedControl {
 public:
  explicit GUISegmentedControl(QWidget* parent = nullptr);
  virtual ~GUISegmentedControl();
  GUISegmentedControl(const GUISegmentedControl&) = delete;
  GUISegmentedControl& operator=(const GUISegmentedControl&) = delete;

  // Deleted with this object unless its parent deleted it first.
  QWidget* view() const;

  size_t segmentCount() const { return mSegments.size(); }
  void setSegmentCount(size_t count);
  void setWidth(double width, size_t segment);
  double widthForSegment(size_t segment) const { return mSegments.at(segment).width; }
  void setLabel(const std::wstring& label, size_t segment);
  const std::wstring& label(size_t segment) const { return mSegments.at(segment).label; }
  // The segment's frame: segments side by side with one point between them.
  ak::Rect_t segmentFrame(size_t segment) const;

  GUISegmentTracking_t trackingMode() const { return mTrackingMode; }
  void setTrackingMode(GUISegmentTracking_t mode) { mTrackingMode = mode; }
  bool isSelectedForSegment(size_t segment) const { return mSegments.at(segment).selected; }
  // Selecting one segment of a select-one control deselects the others; its selected
  // segment cannot be deselected (only another one selected).
  void setSelected(bool selected, size_t segment);
  // Leaves no segment selected, whatever the tracking mode.
  void deselectAllSegments();
  // The first selected segment, or -1 when none is.
  long selectedSegment() const;
  // A click on the segment, as the pointer gives it: selects it by the tracking mode, then
  // calls the action.
  void performClick(size_t segment);
  bool isEnabled() const;
  void setEnabled(bool enabled);

  // Called with the segment the user clicked, after its selection changed (the control's
  // action).
  void setAction(std::function<void(size_t segment)> action) { mAction = std::move(action); }
  const std::function<void(size_t)>& action() const { return mAction; }

  // The cell painting the segments (none: the plain look).
  void setSegmentedCell(std::unique_ptr<GUICustomSegmentedCell> cell) { mCell = std::move(cell); }
  GUICustomSegmentedCell* segmentedCell() const { return mCell.get(); }

 protected:
  // Paints the whole control in the view's top-down space.
  virtual void drawRect(QPainter& painter);
  // The segments with their labels; without a cell, on the dark field of a dark control
  // (light labels) or, for the plain control, in the view's own colours (the platform look,
  // legible on the bar it stands on).
  void drawSegments(QPainter& painter, bool onDarkField);

 private:
  friend class GUISegmentedWidget;
  struct Segment_t {
    double width = 50;
    std::wstring label;
    bool selected = false;
  };
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  std::vector<Segment_t> mSegments;
  GUISegmentTracking_t mTrackingMode = GUISegmentTracking_t::SelectOne;
  std::unique_ptr<GUICustomSegmentedCell> mCell;
  std::function<void(size_t)> mAction;
};

// A segmented control on a rounded dark grey (0.3) field with a 0.1 outline and dividers.
class GUIDarkSegmentedControl : public GUISegmentedControl {
 public:
  using GUISegmentedControl::GUISegmentedControl;
  // The x of each divider line (between segments; none for fewer than two segments).
  std::vector<double> dividerPositions() const;

 protected:
  void drawRect(QPainter& painter) override;
};
