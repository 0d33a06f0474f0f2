// A web view: a widget that shows one web page, over the toolkit's web engine.
//
// When a load of its page ends (loaded or failed) it posts the progress-finished
// notification (WK_ProgressNotification.h) with its widget as the sender, once per page
// load; frames inside the page do not post on their own.
//
// The page's scripts run in another process and answer asynchronously. Questions put to the
// page here wait for the answer on the main thread with a time-out, delivering the
// toolkit's events meanwhile except user input (a key press that asks the page is handled
// whole before the next one); a page that does not answer in time gives a time-out result,
// never a hang.
//
// Needs the toolkit's application object (ak::Application_t). Main thread only.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace wk {

// An element of a page: its tag name as the page gives it and its "type" attribute (empty
// when absent).
struct Element_t {
  std::wstring tagName;
  std::wstring type;
};

// How a question to the page ended.
enum class ScriptStatus_t {
  kAnswered,  // the page answered
  kTimedOut,  // no answer within the time-out (the page is busy or hung)
  kFailed,    // the page went away or its process ended while waiting
};

// The answer to a script evaluated in the page: its value as a JSON text when answered
// ("null" for a value JSON cannot write).
struct ScriptAnswer_t {
  ScriptStatus_t status = ScriptStatus_t::kFailed;
  std::string json;
};

struct ActiveElementAnswer_t {
  ScriptStatus_t status = ScriptStatus_t::kFailed;
  // When answered: the page's focused HTML element ("document.activeElement"), or nothing
  // when the page has none (or it is no HTML element).
  std::optional<Element_t> element;
};

class WebView_t {
 public:
  // Makes the widget, as a child of `parent` when one is given.
  explicit WebView_t(QWidget* parent = nullptr);
  // The same with the web profile named `profileName`, shared by the views of that name only
  // (cookies and storage kept apart from the program's other web views, in memory for the
  // run; cookies are accepted; no HTTP cache, so every load fetches its pages anew). The profile lives until the application object goes.
  WebView_t(QWidget* parent, const std::string& profileName);
  // Deletes the widget unless a parent deleted it first.
  ~WebView_t();
  WebView_t(const WebView_t&) = delete;
  WebView_t& operator=(const WebView_t&) = delete;

  // The widget to place in a window: the sender of the load notifications. nullptr once a
  // parent has deleted it.
  QWidget* Widget() const;

  // Starts loading the page at the address. Returns at once; the notification tells when
  // the load ended.
  void LoadURL(const std::wstring& url);
  // Starts loading the local file.
  void LoadFile(const std::filesystem::path& path);
  // Shows the HTML text as the page (an empty text: an empty page).
  void LoadHTML(const std::wstring& html);
  // The address of the page shown now (empty before the first load).
  std::string URL() const;

  // Runs the script text in the page's main frame; returns at once, the result is dropped.
  void RunScript(const std::wstring& script);

  // Calls the function `function` of the page's window object with the arguments, a JSON
  // array text whose elements become the call's arguments. The arguments reach the page as
  // one string that the page reads as JSON, never as script text. Returns at once; a page
  // without such a function (or not loaded yet) ignores the call.
  void CallFunction(const std::string& function, const std::string& argumentsJson);

  // A call of the page on the published object: the operation's name and its arguments as
  // a JSON array text (a value JSON cannot write, such as NaN, arrives as null). What the
  // handler returns, a JSON text, is the value the call's promise resolves to in the page;
  // an empty text resolves it to undefined.
  using BridgeHandler_t = std::function<std::string(const std::string& operation, const std::string& argumentsJson)>;

  // Publishes an object `name` on the window object of every page this view loads from now
  // on. The page's scripts can call exactly the given operations on it, with any arguments
  // (for example "app.videoStarted()"); each call answers a promise at once and runs
  // `handler` on the main thread, later than the call. Nothing else of the program is
  // reachable: the channel to the program lives in a script world of its own, which the
  // page's scripts cannot see, and it passes on only the listed names. One bridge per view;
  // publishing again replaces it.
  // With `keepExistingMembers`, an object of that name that the window already has (such as
  // "console") is kept with its own members and gains the operations.
  void PublishScriptBridge(const std::string& name, const std::vector<std::string>& operations,
                           BridgeHandler_t handler, bool keepExistingMembers = false);
  // The same for a handler that needs only the operation's name.
  void PublishBridge(const std::string& name, const std::vector<std::string>& operations,
                     std::function<void(const std::string&)> handler);
  // Only calls from a page whose address the filter accepts reach the bridge's handler;
  // others are dropped with a log line. Without a filter every page's calls reach it.
  void SetBridgeAddressFilter(std::function<bool(const std::string& url)> filter);

  // A link clicked in the page that asks for a new window (a link with a target) is not
  // followed in any window: its address goes to the handler. Without a handler such links
  // do nothing.
  void SetNewWindowLinkHandler(std::function<void(const std::string& url)> handler);
  // Script alerts are written to the log as "javascript.alert: <message>" and console
  // messages as their text, instead of showing a panel.
  void SetLogsScriptMessages(bool log);

  // Script alerts go to the handler instead of a panel (an empty handler: as before).
  void SetScriptAlertHandler(std::function<void(const std::string& message)> handler);
  // A file button of the page receives the chooser's paths without any panel (an empty
  // chooser: the toolkit's panel).
  void SetFileChooser(std::function<std::vector<std::string>()> chooser);
  // Runs when a load of the main frame ended, with whether it loaded.
  void SetLoadFinishedHandler(std::function<void(bool ok)> handler);
  // Empties the HTTP cache of the view's profile (nothing for a profile without one).
  void ClearHttpCache();
  // Hides the scroll bars and draws no background of its own.
  void SetPlain();
  // Certificates (a PEM file) trusted for this view's pages besides the system's: a page
  // whose certificate chain holds one of them loads although no system authority signed
  // it. Other certificate faults (a wrong host name, an expired certificate) still refuse.
  void SetExtraTrustedCertificates(const std::string& pemFile);

  // Evaluates the script expression in the page's own script world and answers its value
  // as JSON, waiting at most `timeout`.
  ScriptAnswer_t EvaluateJson(const std::wstring& expression, std::chrono::milliseconds timeout);

  // Asks the page's main frame for its focused element, waiting at most `timeout`.
  ActiveElementAnswer_t ActiveElement(std::chrono::milliseconds timeout);

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
};

}  // namespace wk
