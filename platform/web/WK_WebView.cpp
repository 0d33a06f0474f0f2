#include "WK_WebView.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QWebChannel>
#include <QWebEngineScriptCollection>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEngineNewWindowRequest>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QWebEngineCertificateError>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QSslCertificate>

#include <map>

#include "BASE_System.h"
#include "WK_BridgeReceiver.h"
#include "WK_ProgressNotification.h"

namespace wk {
namespace wk_web_view {

// Evaluates "document.activeElement" and hands back what can cross to this process: the
// tag name and the "type" attribute of an HTML element, or null. It runs in a script world
// of its own, so that the page's scripts cannot replace what it calls (the document is
// shared; only the script globals are separate).
constexpr char kActiveElementScript[] = R"((function () {
  var element = document.activeElement;
  if (!(element instanceof HTMLElement)) return null;
  var type = element.getAttribute("type");
  return [element.tagName, type === null ? "" : type];
})())";

// What one question to the page gave. Shared with the engine's callback, which may come
// after the wait has given up (or never).
struct Answer_t {
  bool answered = false;
  QVariant value;
  QEventLoop* loop = nullptr;  // the wait, while it waits
};

// A JavaScript string literal of the text (quotes and backslashes escaped, every character
// outside printable ASCII as \uXXXX).
QString JsString(const QString& text) {
  QString out = QStringLiteral("\"");
  for (const QChar c : text) {
    if (c == u'"' || c == u'\\') {
      out += u'\\';
      out += c;
    } else if (c.unicode() < 0x20 || c.unicode() > 0x7e) {
      out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    } else {
      out += c;
    }
  }
  return out + u'"';
}

// The bridge's two scripts. In the page's world: the published object, whose operations
// raise a document event carrying the call (operation, arguments as JSON, call number) as
// one JSON text, and answer a promise that a result event settles (the document is shared
// between worlds, the script globals are not). In the bridge's own world: the channel to
// the program, which passes on calls of the listed operations only and raises the result
// event with the program's answer.
QString PageWorldScript(const QString& name, const QStringList& operations, const QString& event,
                        const QString& resultEvent, bool keepExistingMembers) {
  QString script = QStringLiteral(
                       "(function () {\n"
                       "  var bridge = {}, pending = {}, next = 1;\n"
                       "  var stringify = JSON.stringify, parse = JSON.parse, slice = Array.prototype.slice;\n"
                       "  document.addEventListener(%1, function (e) {\n"
                       "    var answer;\n"
                       "    try { answer = parse(e.detail); } catch (x) { return; }\n"
                       "    var resolve = pending[answer.id];\n"
                       "    if (!resolve) return;\n"
                       "    delete pending[answer.id];\n"
                       "    var value;\n"
                       "    try { value = answer.result ? parse(answer.result) : undefined; } catch (x) { value = undefined; }\n"
                       "    resolve(value);\n"
                       "  });\n"
                       "  function operation(name) {\n"
                       "    return function () {\n"
                       "      var args;\n"
                       "      try { args = stringify(slice.call(arguments)); } catch (x) { args = null; }\n"
                       "      var id = next++;\n"
                       "      var promise = new Promise(function (resolve) { pending[id] = resolve; });\n"
                       "      document.dispatchEvent(new CustomEvent(%2, {detail: stringify({op: name, args: args, id: id})}));\n"
                       "      return promise;\n"
                       "    };\n"
                       "  }\n")
                       .arg(JsString(resultEvent), JsString(event));
  for (const QString& operation : operations) {
    script += QStringLiteral("  bridge[%1] = operation(%1);\n").arg(JsString(operation));
  }
  if (keepExistingMembers) {
    // An object the window already has keeps its own members and gains the operations.
    script += QStringLiteral("  var existing = window[%1];\n"
                             "  if (existing !== null && (typeof existing === 'object' || typeof existing === 'function')) {\n"
                             "    Object.keys(bridge).forEach(function (op) {\n"
                             "      Object.defineProperty(existing, op, {value: bridge[op], writable: false, configurable: false});\n"
                             "    });\n"
                             "    return;\n"
                             "  }\n")
                  .arg(JsString(name));
  }
  script += QStringLiteral("  Object.freeze(bridge);\n  Object.defineProperty(window, %1, {value: bridge, writable: false, configurable: false});\n})();\n")
                .arg(JsString(name));
  return script;
}

QString BridgeWorldScript(const QStringList& operations, const QString& event, const QString& resultEvent) {
  QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  QString script;
  if (file.open(QIODevice::ReadOnly)) script = QString::fromUtf8(file.readAll());
  QStringList names;
  for (const QString& operation : operations) names << JsString(operation);
  script += QStringLiteral(
                "\n(function () {\n"
                "  var allowed = [%1];\n"
                "  var receiver = null, waiting = [];\n"
                "  function send(call) {\n"
                "    receiver.invoke(call.op, call.args, function (result) {\n"
                "      document.dispatchEvent(new CustomEvent(%3, {detail: JSON.stringify({id: call.id, result: typeof result === 'string' ? result : ''})}));\n"
                "    });\n"
                "  }\n"
                "  document.addEventListener(%2, function (e) {\n"
                "    if (typeof e.detail !== 'string') return;\n"
                "    var call;\n"
                "    try { call = JSON.parse(e.detail); } catch (x) { return; }\n"
                "    if (!call || typeof call.op !== 'string' || allowed.indexOf(call.op) < 0) return;\n"
                "    if (typeof call.id !== 'number') return;\n"
                "    if (typeof call.args !== 'string') call.args = 'null';\n"
                "    if (receiver) send(call); else waiting.push(call);\n"
                "  });\n"
                "  new QWebChannel(qt.webChannelTransport, function (channel) {\n"
                "    receiver = channel.objects.receiver;\n"
                "    waiting.forEach(send);\n"
                "    waiting = [];\n"
                "  });\n"
                "})();\n")
                .arg(names.join(QStringLiteral(", ")), JsString(event), JsString(resultEvent));
  return script;
}

// Calls a window function with arguments handed over as one JSON string literal.
QString CallScript(const QString& function, const QString& argumentsJson) {
  return QStringLiteral(
             "(function () {\n"
             "  var f = window[%1];\n"
             "  if (typeof f !== 'function') return;\n"
             "  var args = JSON.parse(%2);\n"
             "  f.apply(window, Array.isArray(args) ? args : []);\n"
             "})();")
      .arg(JsString(function), JsString(argumentsJson));
}

// A page that can log the page's alerts and console messages and hand new-window links to
// the program instead of opening them.
class Page_t : public QWebEnginePage {
 public:
  explicit Page_t(QObject* parent) : QWebEnginePage(parent) { Connect(); }
  Page_t(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) { Connect(); }

  bool logsScriptMessages = false;
  std::function<void(const std::string&)> newWindowLinkHandler;
  std::function<void(const std::string&)> alertHandler;
  std::function<std::vector<std::string>()> fileChooser;
  QList<QSslCertificate> extraTrusted;

 private:
  void Connect() {
    connect(this, &QWebEnginePage::certificateError, this, [this](QWebEngineCertificateError error) {
      // Only an unknown authority is forgiven, and only for a chain that holds a certificate
      // trusted for this view.
      if (error.type() != QWebEngineCertificateError::CertificateAuthorityInvalid || extraTrusted.isEmpty()) return;
      for (const QSslCertificate& certificate : error.certificateChain()) {
        if (extraTrusted.contains(certificate)) {
          error.acceptCertificate();
          return;
        }
      }
    });
    connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
      // The request is dropped (never accepted by opening a page); a clicked link's
      // address goes to the handler.
      if (request.isUserInitiated() && newWindowLinkHandler) newWindowLinkHandler(request.requestedUrl().toString().toStdString());
    });
  }

 protected:
  QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles, const QStringList& acceptedMimeTypes) override {
    if (!fileChooser) return QWebEnginePage::chooseFiles(mode, oldFiles, acceptedMimeTypes);
    QStringList files;
    for (const std::string& path : fileChooser()) files << QString::fromStdString(path);
    if (mode == FileSelectOpen && files.size() > 1) files = files.mid(0, 1);
    return files;
  }
  QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
  void javaScriptAlert(const QUrl& origin, const QString& message) override {
    if (alertHandler) {
      alertHandler(message.toUtf8().toStdString());
      return;
    }
    if (!logsScriptMessages) return QWebEnginePage::javaScriptAlert(origin, message);
    base::system::Log(1, "javascript.alert: %s", message.toUtf8().constData());
  }
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                const QString& source) override {
    if (!logsScriptMessages) return QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
    base::system::Log(1, "%s", message.toUtf8().constData());
  }
};

// The profile of that name, made on first use and kept for the run: every view of one name
// shares its cookies and cache, which no view of another name sees.
QWebEngineProfile* NamedProfile(const std::string& name) {
  static std::map<std::string, QPointer<QWebEngineProfile>> profiles;
  QPointer<QWebEngineProfile>& profile = profiles[name];
  if (!profile) {
    // Kept in memory only: nothing of one run (cookies, cache, certificate decisions) is
    // found by the next.
    profile = new QWebEngineProfile(QCoreApplication::instance());
    profile->setObjectName(QString::fromStdString(name));
    // No HTTP cache: every load fetches its pages anew.
    profile->setHttpCacheType(QWebEngineProfile::NoCache);
  }
  return profile.data();
}

// Runs the script in the world and waits for its value, delivering the toolkit's events
// meanwhile except user input.
ScriptStatus_t Ask(QWebEngineView* view, const QString& script, quint32 world, std::chrono::milliseconds timeout,
                   QVariant& value) {
  QPointer<QWebEngineView> guard = view;
  QWebEnginePage* page = view->page();
  auto answer = std::make_shared<Answer_t>();
  QEventLoop loop;
  page->runJavaScript(script, world, [answer](const QVariant& result) {
    answer->answered = true;
    answer->value = result;
    if (answer->loop) answer->loop->quit();
  });
  if (!answer->answered) {
    answer->loop = &loop;
    bool gone = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(view, &QObject::destroyed, &loop, [&] {
      gone = true;
      loop.quit();
    });
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, &loop, [&] {
      gone = true;
      loop.quit();
    });
    timer.start(timeout);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    answer->loop = nullptr;
    // A page that goes away hands its pending questions an empty answer: that is no answer.
    if (gone || !guard) return ScriptStatus_t::kFailed;
    if (!answer->answered) {
      base::system::Log(1, "web view: the page did not answer within %lld ms", static_cast<long long>(timeout.count()));
      return ScriptStatus_t::kTimedOut;
    }
  }
  value = answer->value;
  return ScriptStatus_t::kAnswered;
}

}  // namespace wk_web_view

using namespace wk_web_view;

struct WebView_t::Impl_t {
  QPointer<QWebEngineView> view;
  std::function<void(bool)> loadFinished;
  QPointer<Page_t> page;
  // The published bridge: its channel and receiver are children of the page.
  QPointer<QWebChannel> channel;
  QString bridgeName;
  // Shared with the receiver, which may outlive a replaced filter.
  std::shared_ptr<std::function<bool(const std::string&)>> addressFilter =
      std::make_shared<std::function<bool(const std::string&)>>();
};

WebView_t::WebView_t(QWidget* parent) : mImpl(std::make_unique<Impl_t>()) {
  auto* view = new QWebEngineView(parent);
  mImpl->view = view;
  auto* page = new Page_t(view);
  view->setPage(page);
  mImpl->page = page;
  // loadFinished comes once per load of the main frame, whether it loaded or failed, as the
  // progress-finished notification does. The connection ends with the widget.
  QObject::connect(view, &QWebEngineView::loadFinished, view, [view](bool) { PostProgressFinished(view); });
}

WebView_t::WebView_t(QWidget* parent, const std::string& profileName) : mImpl(std::make_unique<Impl_t>()) {
  auto* view = new QWebEngineView(parent);
  mImpl->view = view;
  auto* page = new Page_t(NamedProfile(profileName), view);
  view->setPage(page);
  mImpl->page = page;
  QObject::connect(view, &QWebEngineView::loadFinished, view, [view](bool) { PostProgressFinished(view); });
}

WebView_t::~WebView_t() { delete mImpl->view.data(); }

QWidget* WebView_t::Widget() const { return mImpl->view.data(); }

void WebView_t::LoadURL(const std::wstring& url) {
  if (mImpl->view) mImpl->view->load(QUrl(QString::fromStdWString(url)));
}

void WebView_t::LoadFile(const std::filesystem::path& path) {
  if (mImpl->view) mImpl->view->load(QUrl::fromLocalFile(QString::fromStdString(path.string())));
}

void WebView_t::LoadHTML(const std::wstring& html) {
  if (mImpl->view) mImpl->view->setHtml(QString::fromStdWString(html));
}

std::string WebView_t::URL() const { return mImpl->view ? mImpl->view->url().toString().toStdString() : std::string(); }

void WebView_t::RunScript(const std::wstring& script) {
  if (mImpl->view) mImpl->view->page()->runJavaScript(QString::fromStdWString(script));
}

void WebView_t::CallFunction(const std::string& function, const std::string& argumentsJson) {
  if (!mImpl->view) return;
  mImpl->view->page()->runJavaScript(CallScript(QString::fromStdString(function), QString::fromStdString(argumentsJson)));
}

void WebView_t::PublishBridge(const std::string& name, const std::vector<std::string>& operations,
                              std::function<void(const std::string&)> handler) {
  PublishScriptBridge(name, operations, [handler = std::move(handler)](const std::string& operation, const std::string&) {
    if (handler) handler(operation);
    return std::string();
  });
}

void WebView_t::SetBridgeAddressFilter(std::function<bool(const std::string& url)> filter) {
  *mImpl->addressFilter = std::move(filter);
}

void WebView_t::SetNewWindowLinkHandler(std::function<void(const std::string& url)> handler) {
  if (mImpl->page) mImpl->page->newWindowLinkHandler = std::move(handler);
}

void WebView_t::SetScriptAlertHandler(std::function<void(const std::string& message)> handler) {
  if (mImpl->page) mImpl->page->alertHandler = std::move(handler);
}

void WebView_t::SetFileChooser(std::function<std::vector<std::string>()> chooser) {
  if (mImpl->page) mImpl->page->fileChooser = std::move(chooser);
}

void WebView_t::SetLoadFinishedHandler(std::function<void(bool ok)> handler) {
  QWebEngineView* view = mImpl->view.data();
  if (!view) return;
  const bool first = !mImpl->loadFinished;
  mImpl->loadFinished = std::move(handler);
  if (!first) return;
  Impl_t* impl = mImpl.get();
  QObject::connect(view, &QWebEngineView::loadFinished, view, [impl](bool ok) {
    if (impl->loadFinished) impl->loadFinished(ok);
  });
}

void WebView_t::ClearHttpCache() {
  // A profile without a cache has nothing to clear; clearing aborts loads under way.
  if (mImpl->page && mImpl->page->profile()->httpCacheType() != QWebEngineProfile::NoCache) {
    mImpl->page->profile()->clearHttpCache();
  }
}

void WebView_t::SetPlain() {
  if (!mImpl->page) return;
  mImpl->page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
  mImpl->page->setBackgroundColor(Qt::transparent);
}

void WebView_t::SetExtraTrustedCertificates(const std::string& pemFile) {
  if (mImpl->page) mImpl->page->extraTrusted = QSslCertificate::fromPath(QString::fromStdString(pemFile));
}

void WebView_t::SetLogsScriptMessages(bool log) {
  if (mImpl->page) mImpl->page->logsScriptMessages = log;
}

void WebView_t::PublishScriptBridge(const std::string& name, const std::vector<std::string>& operations,
                                    BridgeHandler_t handler, bool keepExistingMembers) {
  QWebEngineView* view = mImpl->view.data();
  if (!view) return;
  QWebEnginePage* page = view->page();
  QWebEngineScriptCollection& scripts = page->scripts();
  for (const QWebEngineScript& old : scripts.find(QStringLiteral("wk-bridge-page"))) scripts.remove(old);
  for (const QWebEngineScript& old : scripts.find(QStringLiteral("wk-bridge-channel"))) scripts.remove(old);
  delete mImpl->channel.data();

  QStringList allowed;
  for (const std::string& operation : operations) allowed << QString::fromStdString(operation);
  // The events' names are new for every bridge, so that they cannot meet a page's own events.
  auto eventName = [] {
    return QStringLiteral("wk-bridge-%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
  };
  const QString event = eventName();
  const QString resultEvent = eventName();
  auto* channel = new QWebChannel(page);
  QPointer<QWebEnginePage> pageGuard = page;
  auto* receiver = new BridgeReceiver_t(
      [allowed, handler = std::move(handler), filter = mImpl->addressFilter, pageGuard](
          const QString& operation, const QString& arguments) -> QString {
        if (!handler || !allowed.contains(operation) || !pageGuard) return QString();
        const std::string url = pageGuard->url().toString().toStdString();
        if (*filter && !(*filter)(url)) {
          base::system::Log(1, "web view: a call of %s from the page %s is not taken (the page may not use the bridge)",
                            operation.toUtf8().constData(), url.c_str());
          return QString();
        }
        return QString::fromStdString(handler(operation.toStdString(), arguments.toStdString()));
      },
      channel);
  channel->registerObject(QStringLiteral("receiver"), receiver);
  page->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
  mImpl->channel = channel;

  QWebEngineScript pageScript;
  pageScript.setName(QStringLiteral("wk-bridge-page"));
  pageScript.setInjectionPoint(QWebEngineScript::DocumentCreation);
  pageScript.setWorldId(QWebEngineScript::MainWorld);
  pageScript.setRunsOnSubFrames(false);
  pageScript.setSourceCode(PageWorldScript(QString::fromStdString(name), allowed, event, resultEvent, keepExistingMembers));
  scripts.insert(pageScript);

  QWebEngineScript channelScript;
  channelScript.setName(QStringLiteral("wk-bridge-channel"));
  channelScript.setInjectionPoint(QWebEngineScript::DocumentCreation);
  channelScript.setWorldId(QWebEngineScript::ApplicationWorld);
  channelScript.setRunsOnSubFrames(false);
  channelScript.setSourceCode(BridgeWorldScript(allowed, event, resultEvent));
  scripts.insert(channelScript);
}

ScriptAnswer_t WebView_t::EvaluateJson(const std::wstring& expression, std::chrono::milliseconds timeout) {
  ScriptAnswer_t result;
  if (!mImpl->view) return result;
  const QString script = QStringLiteral("(function () { var v = (%1); var t = JSON.stringify(v); return t === undefined ? 'null' : t; })()")
                             .arg(QString::fromStdWString(expression));
  QVariant value;
  result.status = Ask(mImpl->view.data(), script, QWebEngineScript::MainWorld, timeout, value);
  if (result.status == ScriptStatus_t::kAnswered) result.json = value.toString().toStdString();
  return result;
}

ActiveElementAnswer_t WebView_t::ActiveElement(std::chrono::milliseconds timeout) {
  ActiveElementAnswer_t result;
  if (!mImpl->view) return result;
  QVariant value;
  result.status = Ask(mImpl->view.data(), QString::fromLatin1(kActiveElementScript), QWebEngineScript::ApplicationWorld,
                      timeout, value);
  if (result.status != ScriptStatus_t::kAnswered) return result;
  const QVariantList parts = value.toList();
  if (parts.size() == 2) result.element = Element_t{parts[0].toString().toStdWString(), parts[1].toString().toStdWString()};
  return result;
}

}  // namespace wk
