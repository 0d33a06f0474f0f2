// A text field and a button that, outside release builds, check after every text change
// whether their text fits, outline themselves in red when it does not and show a developer
// alert with the sizes. In a release build they are plain labels and buttons.
//
// For the user-interface code only: derives from the toolkit's widgets.
#pragma once

#include <QLabel>
#include <QPushButton>

#include <optional>

#include "AK_Geometry.h"

class QPainter;

// Lets only one developer alert show at a time; the application delegate may adopt it.
class GUIDebugMonitorProtocol {
 public:
  virtual ~GUIDebugMonitorProtocol() = default;
  virtual bool guiDebugIsAlerting() const = 0;
  virtual void setGuiDebugIsAlerting(bool alerting) = 0;
};

class GUIFitAlertProtocol {
 public:
  virtual ~GUIFitAlertProtocol() = default;
  virtual void testFit() = 0;
  virtual void showFitFailedAlert() = 0;
  // The control itself.
  virtual QWidget* control() = 0;

  bool doesFit() const { return mDoesFit; }
  void setDoesFit(bool fits) { mDoesFit = fits; }
  bool alertIsUp() const { return mAlertIsUp; }
  void setAlertIsUp(bool up) { mAlertIsUp = up; }
  const ak::Rect_t& sizedFrame() const { return mSizedFrame; }
  void setSizedFrame(const ak::Rect_t& frame) { mSizedFrame = frame; }
  // Not owned.
  GUIDebugMonitorProtocol* debugMonitor() const { return mDebugMonitor; }
  void setDebugMonitor(GUIDebugMonitorProtocol* monitor) { mDebugMonitor = monitor; }

 protected:
  bool mDoesFit = true;
  bool mAlertIsUp = false;
  ak::Rect_t mSizedFrame;
  GUIDebugMonitorProtocol* mDebugMonitor = nullptr;
};

class GUIFitAlertTextField : public QLabel, public GUIFitAlertProtocol {
 public:
  explicit GUIFitAlertTextField(QWidget* parent = nullptr);
  // Sets the text, then checks it (outside release builds).
  void setStringValue(const QString& text);
  void testFit() override;
  void showFitFailedAlert() override;
  QWidget* control() override { return this; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class GUIFitAlertButton : public QPushButton, public GUIFitAlertProtocol {
 public:
  explicit GUIFitAlertButton(QWidget* parent = nullptr);
  // Sets the title, then checks it (outside release builds).
  void setTitle(const QString& title);
  void testFit() override;
  void showFitFailedAlert() override;
  QWidget* control() override { return this; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class GUIFitAlertControlHelper {
 public:
  // Fits, no alert up, the application's monitor (if any); outside release builds queues a
  // check on the main thread.
  static void startUpControl(GUIFitAlertProtocol& control);
  // Outside release builds queues a check on the main thread.
  static void controlUpdated(GUIFitAlertProtocol& control);
  // Sizes the control to fit, notes the fitted frame, puts the frame back and, when the
  // fitted size is larger, marks the control, alerts and logs its text.
  static void testFitControl(GUIFitAlertProtocol& control);
  // Shows the developer alert; while the monitor reports another one up, tries again in 0.5 s.
  static void showFitFailedAlertForControl(GUIFitAlertProtocol& control);
  // A red outline when the text does not fit, and a red veil while the alert is up.
  static void drawFitWarnings(GUIFitAlertProtocol& control, QPainter& painter, const QRect& rect);

  // The monitor that new controls get (the application delegate's part); not owned.
  static void setApplicationMonitor(GUIDebugMonitorProtocol* monitor);
  // Whether this is a release build (the checks do nothing then); the override stands in
  // for the build's own answer while it is set.
  static bool isReleaseBuild();
  static void setReleaseBuildOverride(std::optional<bool> release);
};
