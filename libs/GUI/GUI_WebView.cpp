/*
 * Maps each platform web view to its wrapper in one shared registry, filled by the constructor and
 * emptied by the destructor.
 */
#include "GUI_WebView.h"

#include <map>

namespace gui {
namespace gui_web_view {

std::map<const QWidget*, WebView_t*>& Registry() {
  static std::map<const QWidget*, WebView_t*> registry;  // main thread only
  return registry;
}

}  // namespace gui_web_view

WebView_t::WebView_t(QWidget* platformWebView, void* platformObject)
    : mPlatformWebView(platformWebView), mPlatformObject(platformObject) {
  if (mPlatformWebView) gui_web_view::Registry()[mPlatformWebView] = this;
}

WebView_t::~WebView_t() {
  auto& registry = gui_web_view::Registry();
  auto it = registry.find(mPlatformWebView);
  // A later wrapper for the same widget takes over the entry, so an older one must not erase it.
  if (it != registry.end() && it->second == this) registry.erase(it);
}

WebView_t* WebView_t::ForPlatformView(const QWidget* platformWebView) {
  auto& registry = gui_web_view::Registry();
  auto it = registry.find(platformWebView);
  return it == registry.end() ? nullptr : it->second;
}

}  // namespace gui
