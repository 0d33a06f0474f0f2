#include "AK_Window.h"

#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <string>

#include "AK_Qt.h"
#include "FND_PropertyList.h"
#include "FND_UserDefaults.h"

namespace ak_window {

// Saves the watched window's frame into its user default at every change of place, size or
// state, and when it is hidden (the last frame before a quit).
class FrameAutosave_t : public QObject {
 public:
  FrameAutosave_t(QWidget* window, std::string key) : QObject(window), mWindow(window), mKey(std::move(key)) {
    window->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == mWindow) {
      switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
        case QEvent::Hide:
          // A window that was never shown has no frame of the user's to keep.
          if (mWindow->isVisible() || event->type() == QEvent::Hide) save();
          break;
        default:
          break;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void save() {
    const QByteArray frame = mWindow->saveGeometry().toBase64();
    if (frame == mSaved) return;
    mSaved = frame;
    fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String(frame.toStdString()), mKey);
  }

  QWidget* mWindow;
  std::string mKey;
  QByteArray mSaved;
};

}  // namespace ak_window

namespace ak {

struct Window_t::Impl_t {
  QPointer<QWidget> widget;
};

Window_t::Window_t() : Window_t(new QWidget(nullptr, Qt::Window)) {}

Window_t::Window_t(QWidget* widget) : mImpl(std::make_unique<Impl_t>()) {
  mImpl->widget = widget;
  if (widget) widget->setWindowFlag(Qt::Window, true);
}

Window_t::~Window_t() { delete mImpl->widget.data(); }

QWidget* Window_t::widget() const { return mImpl->widget.data(); }

std::wstring Window_t::title() const { return mImpl->widget ? ToWString(mImpl->widget->windowTitle()) : std::wstring(); }

void Window_t::setTitle(const std::wstring& title) {
  if (mImpl->widget) mImpl->widget->setWindowTitle(ToQString(title));
}

void Window_t::makeKeyAndOrderFront() { BringToFront(mImpl->widget.data()); }

void BringToFront(QWidget* widget) {
  if (!widget) return;
  widget->show();
  // The off-screen platform of the tests has no stacking order (and says so on every call).
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) widget->raise();
  widget->activateWindow();
}

void Window_t::orderOut() {
  if (mImpl->widget) mImpl->widget->hide();
}

void Window_t::close() {
  if (mImpl->widget) mImpl->widget->close();
}

bool Window_t::isVisible() const { return mImpl->widget && mImpl->widget->isVisible(); }

bool Window_t::isKeyWindow() const {
  return mImpl->widget && mImpl->widget->isVisible() && QApplication::activeWindow() == mImpl->widget;
}

QWidget* WidgetOf(const Window_t* window) { return window ? window->widget() : nullptr; }

void CenterOverWindow(QWidget* window, const QWidget* over) {
  if (!window || !over) return;
  // The size the window will be shown at: its layout may still grow it.
  window->ensurePolished();
  if (QLayout* layout = window->layout()) layout->activate();
  const QRect outer = over->frameGeometry();
  const QSize size = window->frameGeometry().size();
  QRect placed(QPoint(outer.center().x() - size.width() / 2, outer.center().y() - size.height() / 2), size);
  const auto keepInside = [&placed](const QRect& bounds) {
    placed.moveLeft(std::clamp(placed.left(), bounds.left(), std::max(bounds.left(), bounds.right() + 1 - placed.width())));
    placed.moveTop(std::clamp(placed.top(), bounds.top(), std::max(bounds.top(), bounds.bottom() + 1 - placed.height())));
  };
  keepInside(outer);
  if (const QScreen* screen = over->screen()) keepInside(screen->availableGeometry());
  window->move(placed.topLeft());
}

std::string FrameAutosaveKey(const std::string& name) { return "NSWindow Frame " + name; }

bool SetFrameAutosaveName(QWidget* window, const std::string& name) {
  if (!window || name.empty()) return false;
  const std::string key = FrameAutosaveKey(name);
  bool restored = false;
  if (const std::optional<std::string> kept = fnd::UserDefaults_t::Standard().StringForKey(key); kept && !kept->empty()) {
    restored = window->restoreGeometry(QByteArray::fromBase64(QByteArray::fromStdString(*kept)));
  }
  new ak_window::FrameAutosave_t(window, key);
  return restored;
}

}  // namespace ak
