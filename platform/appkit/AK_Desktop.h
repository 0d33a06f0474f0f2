// The desktop of the Qt shell behind the library helpers of WIN_Desktop.h (the main
// window, the modal state, the screen's scale, opening files, links and mail): one for
// both programs, installed by the program's entry point with win::SetDesktop once its
// application object exists. Main thread only.
#pragma once

#include <string>

#include "WIN_Desktop.h"

namespace ak {

class QtDesktop_t : public win::DesktopIntf_t {
 public:
  // `delegate` (may be null, not owned): the application delegate that knows the main window.
  explicit QtDesktop_t(win::WINMainWindowProtocol* delegate) : mDelegate(delegate) {}

  win::WINMainWindowProtocol* MainWindowDelegate() override { return mDelegate; }
  // The active window, else the first visible main window.
  win::WindowHandle_t ApplicationMainWindow() override;
  // A visible window-modal dialog of the window (a QWidget*).
  bool HasAttachedSheet(win::WindowHandle_t window) override;
  bool HasModalWindow() override;
  bool KeyWindowIsModalPanel() override;
  float MainScreenBackingScaleFactor() override;
  // True for an executable named by its path or found on the PATH, and for a desktop entry
  // (a ".desktop" file) whose command line names such a program.
  bool LaunchApplication(const std::wstring& application) override;
  // With no application: the desktop's default application of the file's type (through
  // the desktop services); with one: that program started with the file as its argument,
  // or a desktop entry's command line with the file in place of its field code (no shell).
  bool OpenFile(const std::wstring& path, const std::wstring& application, bool deactivate) override;
  bool OpenUrl(const std::string& url) override;

 private:
  win::WINMainWindowProtocol* mDelegate;
};

}  // namespace ak
