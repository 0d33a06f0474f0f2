/*
 * Checks whether a control's text fits, and paints and reports a failure. The label and button
 * classes hold no logic of their own: both pass themselves to GUIFitAlertControlHelper, which
 * keeps its results in the GUIFitAlertProtocol part of the control. Construction or a text change
 * queues a check; the check measures the control, restores its frame and, on failure, asks for a
 * repaint and raises an alert. Painting then reads the stored flags. The monitor and the release
 * override are globals shared by the controls, so set the monitor before creating controls that
 * need it.
 */
#include "GUI_FitAlertControls.h"

#include <QPainter>
#include <QPointer>

#include <cstdio>

#include "AK_Alert.h"
#include "AK_Qt.h"
#include "BASE_ObjectConveniences.h"
#include "BASE_System.h"
#include "GUI_ControlAdditions.h"
#include "BASE_Number.h"

namespace gui_fit_alert_controls {

// startUpControl copies this pointer into each new control, so a later change does not reach
// controls that already exist.
GUIDebugMonitorProtocol* gApplicationMonitor = nullptr;  // main thread only
// While empty, the application's metadata decides.
std::optional<bool> gReleaseOverride;

constexpr double kRetrySeconds = 0.5;
// Height offered when measuring wrapped text, large so that the width is what limits the layout.
constexpr double kWrappedMeasureHeight = 5000;

// Runs the control's check later on the main thread, if the control still exists then.
void QueueTestFit(GUIFitAlertProtocol& control) {
  // The pointer is guarded because the control can be destroyed before the queued call runs. It
  // then reads as null, the cast below gives null too, and nothing happens.
  QPointer<QWidget> widget(control.control());
  NSObjectAdditions::performBlockOnMainThread(
      [widget] {
        if (auto* fit = dynamic_cast<GUIFitAlertProtocol*>(widget.data())) fit->testFit();
      },
      false);
}

// Fills a format that takes six doubles; the format string must match that count and type.
std::wstring Format(const char* format, double a, double b, double c, double d, double e, double f) {
  return ak::ToWString(QString::fromStdString(base::number::FormatC(format, a, b, c, d, e, f)));
}

}  // namespace gui_fit_alert_controls

using namespace gui_fit_alert_controls;

GUIFitAlertTextField::GUIFitAlertTextField(QWidget* parent) : QLabel(parent) {
  // Runs in the constructor body, when the QLabel part is complete and control() already resolves
  // to this class.
  GUIFitAlertControlHelper::startUpControl(*this);
}

// Only this setter queues a check; a plain setText() on the label changes the text without one.
void GUIFitAlertTextField::setStringValue(const QString& text) {
  setText(text);
  GUIFitAlertControlHelper::controlUpdated(*this);
}

void GUIFitAlertTextField::testFit() { GUIFitAlertControlHelper::testFitControl(*this); }

void GUIFitAlertTextField::showFitFailedAlert() { GUIFitAlertControlHelper::showFitFailedAlertForControl(*this); }

void GUIFitAlertTextField::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  // Opened after the base class has painted, so the warnings lie over the text.
  QPainter painter(this);
  GUIFitAlertControlHelper::drawFitWarnings(*this, painter, rect());
}

GUIFitAlertButton::GUIFitAlertButton(QWidget* parent) : QPushButton(parent) {
  GUIFitAlertControlHelper::startUpControl(*this);
}

void GUIFitAlertButton::setTitle(const QString& title) {
  setText(title);
  GUIFitAlertControlHelper::controlUpdated(*this);
}

void GUIFitAlertButton::testFit() { GUIFitAlertControlHelper::testFitControl(*this); }

void GUIFitAlertButton::showFitFailedAlert() { GUIFitAlertControlHelper::showFitFailedAlertForControl(*this); }

void GUIFitAlertButton::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  QPainter painter(this);
  GUIFitAlertControlHelper::drawFitWarnings(*this, painter, rect());
}

void GUIFitAlertControlHelper::setApplicationMonitor(GUIDebugMonitorProtocol* monitor) { gApplicationMonitor = monitor; }

// Asked anew at each step, so an override set after a check was queued still stops that check when
// it runs.
bool GUIFitAlertControlHelper::isReleaseBuild() {
  if (gReleaseOverride) return *gReleaseOverride;
  return base::system::AppMetaData().IsRelease();
}

void GUIFitAlertControlHelper::setReleaseBuildOverride(std::optional<bool> release) { gReleaseOverride = release; }

void GUIFitAlertControlHelper::startUpControl(GUIFitAlertProtocol& control) {
  control.setDoesFit(true);
  control.setAlertIsUp(false);
  control.setDebugMonitor(gApplicationMonitor);
  if (!isReleaseBuild()) QueueTestFit(control);
}

void GUIFitAlertControlHelper::controlUpdated(GUIFitAlertProtocol& control) {
  if (!isReleaseBuild()) QueueTestFit(control);
}

// Measures by really resizing the widget, then puts the old frame back before comparing. Fitting
// is judged by size alone, and a fitted size equal to the frame passes.
void GUIFitAlertControlHelper::testFitControl(GUIFitAlertProtocol& control) {
  if (isReleaseBuild()) return;
  QWidget* widget = control.control();
  // Clears the result of the previous check, since only a failure is written below.
  control.setDoesFit(true);
  control.setAlertIsUp(false);
  const ak::Rect_t frame = ak::Frame(widget);
  auto* label = qobject_cast<QLabel*>(widget);
  // A wrapped label keeps its width and may only grow in height. With a frame of 100 by 20 and a
  // measured height of 34, growth is 14, the origin moves down by 14 and the fitted size becomes
  // 100 by 34, which fails. If the measured height is 20 or less, the frame stays as it is and the
  // check passes.
  if (label && label->wordWrap()) {
    const ak::Size_t cell = NSControlTalvexAdditions::cellSizeForBounds(
        widget, ak::Size_t{frame.size.width, kWrappedMeasureHeight});
    if (cell.height > frame.size.height) {
      // Grown downward: the top edge stays where it is.
      const double growth = cell.height - frame.size.height;
      ak::SetFrame(widget, ak::MakeRect(frame.origin.x, frame.origin.y - growth, frame.size.width, cell.height));
    }
  } else {
    NSControlTalvexAdditions::sizeToFit(widget);
  }
  // Must be stored before the frame is restored, because the comparison and the alert text both
  // read it.
  control.setSizedFrame(ak::Frame(widget));
  ak::SetFrame(widget, frame);
  const ak::Size_t fitted = control.sizedFrame().size;
  if (fitted.width > frame.size.width || fitted.height > frame.size.height) {
    control.setDoesFit(false);
    widget->update();
    control.showFitFailedAlert();
    base::system::Log(1, NSControlTalvexAdditions::text(widget));
  }
}

void GUIFitAlertControlHelper::showFitFailedAlertForControl(GUIFitAlertProtocol& control) {
  QWidget* widget = control.control();
  GUIDebugMonitorProtocol* monitor = control.debugMonitor();
  // Another alert is up, so this one is put off rather than stacked. Each retry comes back through
  // here and waits again while the monitor stays busy; without a monitor there is no such
  // queueing.
  if (monitor && monitor->guiDebugIsAlerting()) {
    QPointer<QWidget> later(widget);
    NSObjectAdditions::performBlock(
        [later] {
          if (auto* fit = dynamic_cast<GUIFitAlertProtocol*>(later.data())) fit->showFitFailedAlert();
        },
        kRetrySeconds);
    return;
  }
  // Set before the modal run, so that a failure found meanwhile sees it and waits.
  if (monitor) monitor->setGuiDebugIsAlerting(true);
  control.setAlertIsUp(true);
  widget->update();
  const ak::Rect_t frame = ak::Frame(widget);
  const ak::Size_t fitted = control.sizedFrame().size;
  auto alert = ak::Alert_t::Make();
  alert->setMessageText(L"DEV ALERT: String doesn't fit in control.");
  // The delta is fitted minus current size: 80 by 17 against 96.5 by 17 shows w:16.50, h:0.00.
  alert->setInformativeText(Format("Default size:\nw:%.2f, h:%.2f\n\nFitted size:\nw:%.2f, h:%.2f\n\nDelta size:\n w:%.2f, h:%.2f",
                                   frame.size.width, frame.size.height, fitted.width, fitted.height,
                                   fitted.width - frame.size.width, fitted.height - frame.size.height));
  // The control may be destroyed while the alert is up, so its state is touched afterwards only if
  // it survived. The monitor was fetched earlier and is released in either case, or later alerts
  // would wait forever.
  QPointer<QWidget> alive(widget);
  alert->runModal();
  if (alive) {
    control.setAlertIsUp(false);
    widget->update();
  }
  if (monitor) monitor->setGuiDebugIsAlerting(false);
}

void GUIFitAlertControlHelper::drawFitWarnings(GUIFitAlertProtocol& control, QPainter& painter, const QRect& rect) {
  if (isReleaseBuild()) return;
  if (!control.doesFit()) {
    // The pen is centred on the edge, so about half of its 5 units falls outside the widget and is
    // clipped.
    painter.setPen(QPen(QColor(255, 0, 0), 5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect);
  }
  // The alpha is cut to a whole number: 0.3 * 255 = 76.5 becomes 76.
  if (control.alertIsUp()) painter.fillRect(rect, QColor(255, 0, 0, static_cast<int>(0.3 * 255)));
}
