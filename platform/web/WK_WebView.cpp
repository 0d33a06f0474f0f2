#include "WK_WebView.h"

#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QWebChannel>
#include <QWebEngineScriptCollection>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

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
// raise a document event carrying the operation's name (the document is shared between
// worlds, the script globals are not). In the bridge's own world: the channel to the
// program, which passes on the names of the listed operations only.
QString PageWorldScript(const QString& name, const QStringList& operations, const QString& event) {
  QString script = QStringLiteral("(function () {\n  var bridge = {};\n");
  for (const QString& operation : operations) {
    script += QStringLiteral("  bridge[%1] = function () { document.dispatchEvent(new CustomEvent(%2, {detail: %1})); };\n")
                  .arg(JsString(operation), JsString(event));
  }
  script += QStringLiteral("  Object.freeze(bridge);\n  Object.defineProperty(window, %1, {value: bridge, writable: false, configurable: false});\n})();\n")
                .arg(JsString(name));
  return script;
}

QString BridgeWorldScript(const QStringList& operations, const QString& event) {
  QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  QString script;
  if (file.open(QIODevice::ReadOnly)) script = QString::fromUtf8(file.readAll());
  QStringList names;
  for (const QString& operation : operations) names << JsString(operation);
  script += QStringLiteral(
                "\n(function () {\n"
                "  var allowed = [%1];\n"
                "  var receiver = null, waiting = [];\n"
                "  document.addEventListener(%2, function (e) {\n"
                "    if (typeof e.detail !== 'string' || allowed.indexOf(e.detail) < 0) return;\n"
                "    if (receiver) receiver.call(e.detail); else waiting.push(e.detail);\n"
                "  });\n"
                "  new QWebChannel(qt.webChannelTransport, function (channel) {\n"
                "    receiver = channel.objects.receiver;\n"
                "    waiting.forEach(function (op) { receiver.call(op); });\n"
                "    waiting = [];\n"
                "  });\n"
                "})();\n")
                .arg(names.join(QStringLiteral(", ")), JsString(event));
  return script;
}

}  // namespace wk_web_view

using namespace wk_web_view;

struct WebView_t::Impl_t {
  QPointer<QWebEngineView> view;
  // The published bridge: its channel and receiver are children of the page.
  QPointer<QWebChannel> channel;
  QString bridgeName;
};

WebView_t::WebView_t(QWidget* parent) : mImpl(std::make_unique<Impl_t>()) {
  auto* view = new QWebEngineView(parent);
  mImpl->view = view;
  // loadFinished comes once per load of the main frame, whether it loaded or failed, as the
  // progress-finished notification does. The connection ends with the widget.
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

void WebView_t::RunScript(const std::wstring& script) {
  if (mImpl->view) mImpl->view->page()->runJavaScript(QString::fromStdWString(script));
}

void WebView_t::PublishBridge(const std::string& name, const std::vector<std::string>& operations,
                              std::function<void(const std::string&)> handler) {
  QWebEngineView* view = mImpl->view.data();
  if (!view) return;
  QWebEnginePage* page = view->page();
  QWebEngineScriptCollection& scripts = page->scripts();
  for (const QWebEngineScript& old : scripts.find(QStringLiteral("wk-bridge-page"))) scripts.remove(old);
  for (const QWebEngineScript& old : scripts.find(QStringLiteral("wk-bridge-channel"))) scripts.remove(old);
  delete mImpl->channel.data();

  QStringList allowed;
  for (const std::string& operation : operations) allowed << QString::fromStdString(operation);
  // The event's name is new for every bridge, so that it cannot meet a page's own events.
  const QString event = QStringLiteral("wk-bridge-%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
  auto* channel = new QWebChannel(page);
  auto* receiver = new BridgeReceiver_t(
      [allowed, handler = std::move(handler)](const QString& operation) {
        if (handler && allowed.contains(operation)) handler(operation.toStdString());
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
  pageScript.setSourceCode(PageWorldScript(QString::fromStdString(name), allowed, event));
  scripts.insert(pageScript);

  QWebEngineScript channelScript;
  channelScript.setName(QStringLiteral("wk-bridge-channel"));
  channelScript.setInjectionPoint(QWebEngineScript::DocumentCreation);
  channelScript.setWorldId(QWebEngineScript::ApplicationWorld);
  channelScript.setRunsOnSubFrames(false);
  channelScript.setSourceCode(BridgeWorldScript(allowed, event));
  scripts.insert(channelScript);
}

ActiveElementAnswer_t WebView_t::ActiveElement(std::chrono::milliseconds timeout) {
  ActiveElementAnswer_t result;
  QPointer<QWebEngineView> view = mImpl->view;
  if (!view) return result;
  QWebEnginePage* page = view->page();

  auto answer = std::make_shared<Answer_t>();
  QEventLoop loop;
  page->runJavaScript(QString::fromLatin1(kActiveElementScript), QWebEngineScript::ApplicationWorld,
                      [answer](const QVariant& value) {
                        answer->answered = true;
                        answer->value = value;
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
    if (gone) return result;
    if (!answer->answered) {
      base::system::Log(1, "web view: the page did not answer within %lld ms", static_cast<long long>(timeout.count()));
      result.status = ScriptStatus_t::kTimedOut;
      return result;
    }
  }

  result.status = ScriptStatus_t::kAnswered;
  const QVariantList parts = answer->value.toList();
  if (parts.size() == 2) result.element = Element_t{parts[0].toString().toStdWString(), parts[1].toString().toStdWString()};
  return result;
}

}  // namespace wk
