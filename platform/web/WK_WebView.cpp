#include "WK_WebView.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "BASE_System.h"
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

}  // namespace wk_web_view

using namespace wk_web_view;

struct WebView_t::Impl_t {
  QPointer<QWebEngineView> view;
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
