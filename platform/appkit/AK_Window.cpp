#include "AK_Window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#include "AK_Qt.h"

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

}  // namespace ak
