// The kit's handle of a web view: the platform web view widget and a further platform
// object, with what the kit asks of the page. Web views register themselves, so that a view
// inside one finds it. Main thread only.
#pragma once

#include <optional>
#include <string>

class QWidget;

namespace gui {

// An element of a web page: its tag name and its "type" attribute (empty when absent).
struct WebElement_t {
  std::wstring tagName;
  std::wstring type;
};

class WebView_t {
 public:
  // Registers the wrapper for its platform web view (nullptr registers nothing).
  explicit WebView_t(QWidget* platformWebView, void* platformObject = nullptr);
  virtual ~WebView_t();
  WebView_t(const WebView_t&) = delete;
  WebView_t& operator=(const WebView_t&) = delete;

  QWidget* PlatformWebView() const { return mPlatformWebView; }
  void* PlatformObject() const { return mPlatformObject; }

  // The element that "document.activeElement" gives in the page's main frame; nothing when
  // the page has no focused element or could not answer in time. The page's scripts answer
  // asynchronously: an implementation waits for the answer with a bounded wait.
  virtual std::optional<WebElement_t> ActiveElement() = 0;

  // The wrapper registered for the platform web view, or nullptr.
  static WebView_t* ForPlatformView(const QWidget* platformWebView);

 protected:
  QWidget* mPlatformWebView;
  void* mPlatformObject;
};

}  // namespace gui
