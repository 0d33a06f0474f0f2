// The kit's handle of a real web view (wk::WebView_t): its widget is the platform web view,
// the web view itself the further platform object, and the page's focused element is asked
// of the page with a bounded wait.
//
// Defined here in full so that the kit's library does not link the web engine: a program
// that makes a wk::WebView_t links the web_view library anyway. Main thread only.
#pragma once

#include <chrono>

#include "GUI_WebView.h"
#include "WK_WebView.h"

namespace gui {

class EngineWebView_t final : public WebView_t {
 public:
  // How long ActiveElement() waits for the page: a page that is busy longer is taken to
  // have no text input focused.
  static constexpr std::chrono::milliseconds kDefaultScriptTimeout{1000};

  // Wraps the web view, which must outlive the wrapper.
  explicit EngineWebView_t(wk::WebView_t& webView, std::chrono::milliseconds scriptTimeout = kDefaultScriptTimeout)
      : WebView_t(webView.Widget(), &webView), mWebView(webView), mScriptTimeout(scriptTimeout) {}

  std::optional<WebElement_t> ActiveElement() override {
    const wk::ActiveElementAnswer_t answer = mWebView.ActiveElement(mScriptTimeout);
    if (answer.status != wk::ScriptStatus_t::kAnswered || !answer.element) return std::nullopt;
    return WebElement_t{answer.element->tagName, answer.element->type};
  }

  wk::WebView_t& Engine() const { return mWebView; }

 private:
  wk::WebView_t& mWebView;
  std::chrono::milliseconds mScriptTimeout;
};

}  // namespace gui
