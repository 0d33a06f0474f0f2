// A top-level window: the platform window behind alerts as sheets, dialogs and panels.
//
// Holds a toolkit widget (made by the window or handed to it) and owns it. Main thread only.
#pragma once

#include <memory>
#include <string>

class QWidget;

namespace ak {

class Window_t {
 public:
  // A new, empty, hidden window.
  Window_t();
  // Takes over the widget as the window's content (and deletes it with the window).
  explicit Window_t(QWidget* widget);
  ~Window_t();
  Window_t(const Window_t&) = delete;
  Window_t& operator=(const Window_t&) = delete;

  QWidget* widget() const;

  std::wstring title() const;
  void setTitle(const std::wstring& title);

  // Shows the window in front and makes it the key window.
  void makeKeyAndOrderFront();
  // Hides the window.
  void orderOut();
  void close();
  bool isVisible() const;
  // True when the window is the active window of the application.
  bool isKeyWindow() const;

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
};

// Centres the window over the other window (a dialog over the main window), kept inside
// the other window where it fits and always on the other window's screen.
void CenterOverWindow(QWidget* window, const QWidget* over);

// The window's frame autosave: restores the place, size and maximised state kept under the
// user default "NSWindow Frame <name>" (when there is one; a place no screen shows any more
// is moved onto a screen), then keeps them there whenever the window moves, is resized,
// maximised or hidden. Answers whether a kept frame was restored.
bool SetFrameAutosaveName(QWidget* window, const std::string& name);
// The user default that holds the frame kept under the name.
std::string FrameAutosaveKey(const std::string& name);

}  // namespace ak
