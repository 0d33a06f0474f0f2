// Helpers that reach the desktop: the program's main window, its modal state, the main
// screen's scale, and opening files, links and mail messages.
//
// The libraries have no user interface of their own. The desktop shell of a program
// installs a DesktopIntf_t (SetDesktop) that does the work with the toolkit; until one is
// installed, every helper writes what it was asked to do to the log and answers as a
// desktop that could not do it would (no window, not modal, scale 1, false).
#pragma once

#include <string>

namespace win {

// The shell's own window object (a QWidget* in the Qt shell), never looked into here.
using WindowHandle_t = void*;

// Implemented by the program's application delegate when it knows its main window.
class WINMainWindowProtocol {
 public:
  virtual ~WINMainWindowProtocol();
  virtual WindowHandle_t mainWindow() = 0;
};

// What the desktop shell does for the helpers below.
class DesktopIntf_t {
 public:
  virtual ~DesktopIntf_t();
  // The application delegate when it implements WINMainWindowProtocol, else nullptr.
  virtual WINMainWindowProtocol* MainWindowDelegate() = 0;
  // The toolkit's own idea of the main window; may be none.
  virtual WindowHandle_t ApplicationMainWindow() = 0;
  virtual bool HasAttachedSheet(WindowHandle_t window) = 0;
  virtual bool HasModalWindow() = 0;
  virtual bool KeyWindowIsModalPanel() = 0;
  virtual float MainScreenBackingScaleFactor() = 0;
  // True when the named application can be started.
  virtual bool LaunchApplication(const std::wstring& application) = 0;
  // Opens the file with the application (the default one when empty), moving the focus
  // away from this program when deactivate is set; true on success.
  virtual bool OpenFile(const std::wstring& path, const std::wstring& application, bool deactivate) = 0;
  // Hands a URL (UTF-8, escaped) to the desktop; true on success.
  virtual bool OpenUrl(const std::string& url) = 0;
};

// Installs the shell's desktop (nullptr takes it away again). The desktop must outlive
// its installation.
void SetDesktop(DesktopIntf_t* desktop);

// The delegate's main window when it implements WINMainWindowProtocol, else the toolkit's
// main window (logged once per process as unreliable); none without a desktop.
WindowHandle_t MainWindow();
// True when the main window has a sheet, or a modal window runs, or the key window is a
// modal panel.
bool IsAppModal();
// The main screen's backing scale factor; 1 without a desktop.
float MainScreenScaleFactor();

// Opens a readable file with the application (the default one when empty). Errors on the
// way are logged and answered with false.
bool OpenFile(const std::wstring& path, const std::wstring& application = std::wstring(),
              bool deactivate = true);
// Opens a link; "http://" is put in front of a text without "://".
bool OpenLink(const std::wstring& url);
// Opens a new mail message to `recipient` with the subject and body filled in.
bool SendEmail(const std::wstring& recipient, const std::wstring& subject, const std::wstring& body);

namespace detail {
// "mailto:<recipient>?subject=<subject>&body=<body>", each of the three percent-escaped
// on its own as UTF-8.
std::string MailtoUrl(const std::wstring& recipient, const std::wstring& subject, const std::wstring& body);
}  // namespace detail

}  // namespace win
