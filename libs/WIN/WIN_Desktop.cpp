/*
 * Forwards questions about windows and requests to open things to the desktop object the shell
 * installed. The shared state is one atomic pointer: a helper loads it, handles the case of no
 * desktop, and otherwise calls through it on the caller's own thread. SetDesktop therefore has to
 * run before the helpers can do real work. Text is converted to UTF-8 on the way to a URL, and
 * mail goes out as a mailto URL through the same OpenUrl call as links.
 */
#include "WIN_Desktop.h"

#include <cxxabi.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>
#include <typeinfo>

#include "BASE_Exception.h"
#include "BASE_File.h"
#include "BASE_Hex.h"
#include "BASE_Utf.h"
#include "WIN_SystemInfo.h"

namespace win {

namespace {

// Not owned: nothing here deletes the object.
std::atomic<DesktopIntf_t*> gDesktop{nullptr};

DesktopIntf_t* Desktop() { return gDesktop.load(); }

std::string TypeName(const std::type_info& type) {
  int status = 0;
  // The demangler allocates its result with malloc, so the pointer releases it with free. On
  // failure it is null and the raw type name is returned instead.
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

// Percent-escapes UTF-8 bytes outside the characters a URL may carry as they are. The
// characters that separate the fields of a mail link ("?", "&", "=", "#") and "%" are
// escaped too, so a text cannot end its field and start another one.
std::string Escape(const std::wstring& text) {
  // The predicate returns true for a byte that stays as it is. Bytes of a multi-byte UTF-8
  // character are above 0x7F, match none of the ranges and are escaped one by one.
  return base::string::PercentEncode(base::string::ToUtf8(text), [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-._~!$'()*+,;:@/").find(static_cast<char>(c)) != std::string_view::npos;
  });
}

void LogNoDesktop(const std::wstring& what) { Log(L"no desktop installed: " + what); }

}  // namespace

WINMainWindowProtocol::~WINMainWindowProtocol() = default;
DesktopIntf_t::~DesktopIntf_t() = default;

// The former desktop is replaced without being deleted. A helper already running goes on with the
// pointer it loaded, so the old object must live until such calls have returned.
void SetDesktop(DesktopIntf_t* desktop) { gDesktop.store(desktop); }

WindowHandle_t MainWindow() {
  // Loaded once into a local, so the null check and the later calls see the same object even if
  // SetDesktop runs in between.
  DesktopIntf_t* desktop = Desktop();
  if (!desktop) {
    LogNoDesktop(L"win::MainWindow()");
    return nullptr;
  }
  // The delegate's answer is final: if it returns null, the toolkit's main window is not tried.
  if (WINMainWindowProtocol* delegate = desktop->MainWindowDelegate()) return delegate->mainWindow();
  static std::atomic<bool> warned{false};
  // exchange returns the previous value, so a single caller sees false and logs, even when several
  // threads arrive together.
  if (!warned.exchange(true))
    Log(L"win::MainWindow(): NSApp's delegate needs to conform to WINMainWindowProtocol. Using [NSApp mainWindow] "
        L"can return nil, causing issues.");
  return desktop->ApplicationMainWindow();
}

bool IsAppModal() {
  DesktopIntf_t* desktop = Desktop();
  if (!desktop) {
    LogNoDesktop(L"win::IsAppModal()");
    return false;
  }
  WindowHandle_t window = MainWindow();
  // The sheet question is asked only when there is a window; without one the other two checks
  // still decide.
  return (window && desktop->HasAttachedSheet(window)) || desktop->HasModalWindow() ||
         desktop->KeyWindowIsModalPanel();
}

float MainScreenScaleFactor() {
  DesktopIntf_t* desktop = Desktop();
  return desktop ? desktop->MainScreenBackingScaleFactor() : 1.0f;
}

bool OpenFile(const std::wstring& path, const std::wstring& application, bool deactivate) {
  try {
    // Checked before the desktop, so an unreadable path returns false without a log line.
    if (!base::file::IsFilePathAccessible(base::string::ToUtf8(path), R_OK)) return false;
    DesktopIntf_t* desktop = Desktop();
    if (!desktop) {
      LogNoDesktop(L"win::OpenFile " + path + (application.empty() ? L"" : L" with " + application));
      return false;
    }
    // A named application has to start first; if it cannot, the file is not handed over at all.
    if (!application.empty() && !desktop->LaunchApplication(application)) return false;
    return desktop->OpenFile(path, application, deactivate);
  } catch (const base::except::Exception_t& e) {
    Log(L"Exception caught in win::OpenFile: " + e.Message());
  } catch (const std::exception& e) {
    // Errors of the toolkit behind the desktop come as standard exceptions.
    Log(L"[NSWorkspace openFile:...] threw exception named:" + base::string::FromUtf8(TypeName(typeid(e))) +
        L", reason:" + base::string::FromUtf8(e.what()));
  } catch (...) {
    Log(L"Exception caught in win::OpenFile");
  }
  return false;
}

bool OpenLink(const std::wstring& url) {
  // "://" is looked for anywhere in the text. A "mailto:" address has none and would get the
  // prefix, which is why SendEmail calls OpenUrl directly.
  const std::wstring link = url.find(L"://") == std::wstring::npos ? L"http://" + url : url;
  DesktopIntf_t* desktop = Desktop();
  if (!desktop) {
    LogNoDesktop(L"win::OpenLink " + link);
    return false;
  }
  return desktop->OpenUrl(base::string::ToUtf8(link));
}

namespace detail {

std::string MailtoUrl(const std::wstring& recipient, const std::wstring& subject, const std::wstring& body) {
  // The fields are escaped before they are joined, so the separators added here stay intact:
  // subject "a&b" and body "c d" give "?subject=a%26b&body=c%20d". Empty texts keep their field
  // names.
  return "mailto:" + Escape(recipient) + "?subject=" + Escape(subject) + "&body=" + Escape(body);
}

}  // namespace detail

bool SendEmail(const std::wstring& recipient, const std::wstring& subject, const std::wstring& body) {
  // Built before the desktop is looked up, because the log line written without a desktop needs it
  // too.
  const std::string url = detail::MailtoUrl(recipient, subject, body);
  DesktopIntf_t* desktop = Desktop();
  if (!desktop) {
    LogNoDesktop(L"win::SendEmail " + base::string::FromUtf8(url));
    return false;
  }
  return desktop->OpenUrl(url);
}

}  // namespace win
