/*
 * Listens to the load notifications of all web views from construction to destruction and passes
 * on those of its own.
 */
#include "GUI_WebViewDelegate.h"

#include "GUI_WebView.h"
#include "WK_ProgressNotification.h"

GUIWebViewDelegate::GUIWebViewDelegate(gui::WebView_t* webView,
                                       const glo::SmartPtr_t<gui::WebViewObserverIntf_t>& observer)
    : mWebView(webView), mObserver(observer) {
  mToken = wk::AddProgressFinishedObserver([this](const void* sender) { ProgressFinished(sender); });
}

GUIWebViewDelegate::~GUIWebViewDelegate() { wk::RemoveProgressFinishedObserver(mToken); }

void GUIWebViewDelegate::ProgressFinished(const void* sender) {
  // The sender is the platform widget, not the wrapper, so it is compared with PlatformWebView().
  if (!mWebView || sender != mWebView->PlatformWebView() || !mObserver) return;
  mObserver->LoadFinished(mWebView);
}
