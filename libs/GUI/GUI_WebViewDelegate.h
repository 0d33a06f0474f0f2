// Forwards the notification that one web view finished loading its page to an observer.
// Main thread only.
#pragma once

#include "GLO_SmartPtr.h"

namespace gui {

class WebView_t;

// A counted observer of page loads.
class WebViewObserverIntf_t : public glo::RefCounter_t {
 public:
  ~WebViewObserverIntf_t() override = default;
  virtual void LoadFinished(WebView_t* webView) = 0;
};

}  // namespace gui

class GUIWebViewDelegate {
 public:
  // Keeps the wrapper (not owned) and a reference to the observer, and listens to the load
  // notifications of every web view.
  GUIWebViewDelegate(gui::WebView_t* webView, const glo::SmartPtr_t<gui::WebViewObserverIntf_t>& observer);
  // Stops listening and drops the reference.
  ~GUIWebViewDelegate();
  GUIWebViewDelegate(const GUIWebViewDelegate&) = delete;
  GUIWebViewDelegate& operator=(const GUIWebViewDelegate&) = delete;

  gui::WebViewObserverIntf_t* observer() const { return mObserver.Get(); }

 private:
  // A load of `sender` ended: the observer hears it when it is this wrapper's web view.
  void ProgressFinished(const void* sender);

  gui::WebView_t* mWebView;
  glo::SmartPtr_t<gui::WebViewObserverIntf_t> mObserver;
  unsigned long mToken = 0;
};
