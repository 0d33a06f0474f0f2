#include "GUI_SegmentedControl.h"

#include <QColor>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPointer>
#include <QWidget>

#include "AK_Qt.h"

namespace gui_segmented_control {

QColor ToQColor(const GUIColor_t& c) {
  return QColor::fromRgbF(static_cast<float>(c.red), static_cast<float>(c.green), static_cast<float>(c.blue),
                          static_cast<float>(c.alpha));
}

// The dark control's colours, shared by every dark control.
const GUIColor_t kFill = GUIColor_t::White(0.3);
const GUIColor_t kOutline = GUIColor_t::White(0.1);

}  // namespace gui_segmented_control

std::pair<GUIColor_t, GUIColor_t> GUICustomSegmentedCell::segmentColors(bool selected, bool controlEnabled) const {
  if (selected && controlEnabled) return {selectedTopColor, selectedBottomColor};
  if (selected) return {deselectedBottomColor, deselectedTopColor};
  return {deselectedTopColor, deselectedBottomColor};
}

ak::Rect_t GUICustomSegmentedCell::SegmentDrawRect(const ak::Rect_t& segmentFrame, const ak::Size_t& controlSize) {
  return ak::Rect_t{segmentFrame.origin, controlSize};
}

class GUISegmentedWidget : public QWidget {
 public:
  GUISegmentedWidget(GUISegmentedControl* owner, QWidget* parent) : QWidget(parent), mOwner(owner) {}
  GUISegmentedControl* mOwner;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!mOwner) return;
    QPainter painter(this);
    mOwner->drawRect(painter);
  }
  void mousePressEvent(QMouseEvent* event) override {
    if (!mOwner || !isEnabled()) return;
    for (size_t i = 0; i < mOwner->segmentCount(); ++i) {
      const ak::Rect_t frame = mOwner->segmentFrame(i);
      if (event->position().x() >= frame.MinX() && event->position().x() < frame.MaxX()) {
        mOwner->performClick(i);
        break;
      }
    }
  }
};

struct GUISegmentedControl::Impl_t {
  QPointer<GUISegmentedWidget> widget;
};

GUISegmentedControl::GUISegmentedControl(QWidget* parent) : mImpl(std::make_unique<Impl_t>()) {
  mImpl->widget = new GUISegmentedWidget(this, parent);
  mImpl->widget->resize(100, 24);
}

GUISegmentedControl::~GUISegmentedControl() {
  if (mImpl->widget) {
    mImpl->widget->mOwner = nullptr;
    delete mImpl->widget.data();
  }
}

QWidget* GUISegmentedControl::view() const { return mImpl->widget.data(); }

void GUISegmentedControl::setSegmentCount(size_t count) {
  mSegments.resize(count);
  view()->update();
}

void GUISegmentedControl::setWidth(double width, size_t segment) {
  mSegments.at(segment).width = width;
  view()->update();
}

void GUISegmentedControl::setLabel(const std::wstring& label, size_t segment) {
  mSegments.at(segment).label = label;
  view()->update();
}

ak::Rect_t GUISegmentedControl::segmentFrame(size_t segment) const {
  double x = 0;
  for (size_t i = 0; i < segment; ++i) x += mSegments.at(i).width + 1;
  return ak::MakeRect(x, 0, mSegments.at(segment).width, view() ? view()->height() : 0);
}

void GUISegmentedControl::setSelected(bool selected, size_t segment) {
  Segment_t& target = mSegments.at(segment);
  if (mTrackingMode == GUISegmentTracking_t::SelectOne) {
    if (!selected) return;  // a select-one control keeps its selection
    for (auto& other : mSegments) other.selected = false;
  }
  target.selected = selected;
  view()->update();
}

void GUISegmentedControl::deselectAllSegments() {
  const GUISegmentTracking_t mode = mTrackingMode;
  mTrackingMode = GUISegmentTracking_t::Momentary;
  for (size_t i = 0; i < mSegments.size(); ++i) setSelected(false, i);
  mTrackingMode = mode;
}

long GUISegmentedControl::selectedSegment() const {
  for (size_t i = 0; i < mSegments.size(); ++i)
    if (mSegments[i].selected) return static_cast<long>(i);
  return -1;
}

void GUISegmentedControl::performClick(size_t segment) {
  const bool select = mTrackingMode == GUISegmentTracking_t::SelectAny ? !isSelectedForSegment(segment) : true;
  setSelected(select, segment);
  if (mTrackingMode == GUISegmentTracking_t::Momentary) setSelected(false, segment);
  // The action may delete the control along with its owner's window: copy it first.
  if (auto action = mAction) action(segment);
}

bool GUISegmentedControl::isEnabled() const { return view() && view()->isEnabled(); }

void GUISegmentedControl::setEnabled(bool enabled) {
  if (view()) view()->setEnabled(enabled);
}

void GUISegmentedControl::drawSegments(QPainter& painter, bool onDarkField) {
  using gui_segmented_control::ToQColor;
  const ak::Size_t size{static_cast<double>(view()->width()), static_cast<double>(view()->height())};
  for (size_t i = 0; i < mSegments.size(); ++i) {
    const ak::Rect_t frame = segmentFrame(i);
    const Segment_t& segment = mSegments[i];
    if (mCell) {
      // Each segment paints from its origin as far as the control goes; the next one paints
      // over the rest.
      const ak::Rect_t r = GUICustomSegmentedCell::SegmentDrawRect(frame, size);
      const auto [top, bottom] = mCell->segmentColors(segment.selected, isEnabled());
      QLinearGradient fill(0, r.MinY(), 0, r.MaxY());
      fill.setColorAt(0, ToQColor(top));
      fill.setColorAt(1, ToQColor(bottom));
      painter.fillRect(QRectF(r.origin.x, r.origin.y, r.size.width, r.size.height), fill);
    } else if (segment.selected) {
      const QColor selectedFill =
          onDarkField ? QColor(255, 255, 255, 40) : view()->palette().color(QPalette::Active, QPalette::Button).darker(130);
      painter.fillRect(QRectF(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height), selectedFill);
    }
    if (!mCell && !onDarkField) {
      const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
      painter.setPen(view()->palette().color(group, QPalette::ButtonText));
    } else {
      const bool dark = !mCell || mCell->interiorBackgroundStyleIsDark(i);
      painter.setPen(dark ? QColor(230, 230, 230) : QColor(20, 20, 20));
    }
    painter.drawText(QRectF(frame.origin.x, frame.origin.y, frame.size.width, frame.size.height), Qt::AlignCenter,
                     ak::ToQString(segment.label));
  }
}

void GUISegmentedControl::drawRect(QPainter& painter) { drawSegments(painter, false); }

std::vector<double> GUIDarkSegmentedControl::dividerPositions() const {
  std::vector<double> positions;
  double x = 0;
  for (size_t i = 0; i + 1 < segmentCount(); ++i) {
    x += widthForSegment(i) + 1;
    positions.push_back(x + 0.5);
  }
  return positions;
}

void GUIDarkSegmentedControl::drawRect(QPainter& painter) {
  using namespace gui_segmented_control;
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath outline;
  outline.addRoundedRect(QRectF(0.5, 0.5, view()->width() - 1, view()->height() - 1), 4, 4);
  painter.fillPath(outline, ToQColor(kFill));
  drawSegments(painter, true);
  painter.strokePath(outline, QPen(ToQColor(kOutline), 1));
  painter.setPen(QPen(ToQColor(kOutline), 1));
  for (double x : dividerPositions()) painter.drawLine(QPointF(x, 0), QPointF(x, view()->height()));
}
