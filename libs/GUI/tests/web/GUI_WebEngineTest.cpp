// The kit's web-view parts over the real web engine: pages made by the tests in a private
// folder and loaded from there (never from the network).
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "GUI_EngineWebView.h"
#include "GUI_Utilities.h"
#include "GUI_WebViewDelegate.h"
#include "TLX_Application.h"
#include "TLX_TestFolder.h"
#include "WK_ProgressNotification.h"
#include "WK_WebView.h"
#include "TLX_QtWait.h"

namespace gui_web_engine_test {

using namespace std::chrono_literals;

// The engine starts its helper processes on first use; a sanitized build is slow. Waits
// for the engine are bounded by this, and a test that reaches it fails.
constexpr auto kEngineWait = 60s;

using tlx::test::WaitFor;

void RunEventsFor(std::chrono::milliseconds time) {
  WaitFor([] { return false; }, time);
}

class Observer_t : public gui::WebViewObserverIntf_t {
 public:
  void LoadFinished(gui::WebView_t* webView) override { loads.push_back(webView); }
  std::vector<gui::WebView_t*> loads;
};

class WebEngineTest : public tlx::test::TempFolderTest_t {
 protected:
  WebEngineTest() : TempFolderTest_t("gui_web_") {}

  // Loads the page and waits for its load to end (seen through the notification).
  static void LoadAndWait(wk::WebView_t& view, const std::wstring& url) {
    bool ended = false;
    const unsigned long token = wk::AddProgressFinishedObserver([&](const void* sender) {
      if (sender == view.Widget()) ended = true;
    });
    view.LoadURL(url);
    EXPECT_TRUE(WaitFor([&] { return ended; })) << "the page did not load";
    wk::RemoveProgressFinishedObserver(token);
  }

  std::wstring FileURL(const std::string& name) const { return L"file://" + PathOf(name); }
};

TEST_F(WebEngineTest, ALoadTellsTheObserverOfItsOwnWebViewOnceAFailedLoadToo) {
  // A page with a frame of its own: the frame's load is part of the page's, not a second one.
  MakeTextFile("frame.html", "<html><body><p>inner</p></body></html>");
  MakeTextFile("page.html", "<html><body><p>outer</p><iframe src=\"frame.html\"></iframe></body></html>");

  wk::WebView_t mine;
  wk::WebView_t other;
  gui::EngineWebView_t web(mine);
  EXPECT_EQ(web.PlatformWebView(), mine.Widget());
  EXPECT_EQ(web.PlatformObject(), &mine);
  auto* observer = new Observer_t;
  GUIWebViewDelegate delegate(&web, glo::SmartPtr_t<gui::WebViewObserverIntf_t>(observer));

  LoadAndWait(other, FileURL("page.html"));  // another web view: not this observer's
  EXPECT_TRUE(observer->loads.empty());

  mine.LoadFile(Path() / "page.html");
  ASSERT_TRUE(WaitFor([&] { return !observer->loads.empty(); }));
  EXPECT_EQ(observer->loads[0], &web);
  // Let anything that might follow arrive: a round trip to the page and some more events.
  EXPECT_EQ(mine.ActiveElement(kEngineWait).status, wk::ScriptStatus_t::kAnswered);
  RunEventsFor(300ms);
  EXPECT_EQ(observer->loads.size(), 1u);

  // A page that is not there ends its load as well, and the observer hears of it.
  mine.LoadFile(Path() / "missing.html");
  ASSERT_TRUE(WaitFor([&] { return observer->loads.size() == 2; }));
  EXPECT_EQ(observer->loads[1], &web);
}

TEST_F(WebEngineTest, TheFocusedElementDecidesWhetherKeysEditText) {
  // The page focuses the element named in its query once it has loaded.
  MakeTextFile("form.html",
               "<html><body>"
               "<input id=\"field\" type=\"text\"><input id=\"shouting\" TYPE=\"TEXT\">"
               "<input id=\"secret\" type=\"password\"><textarea id=\"notes\"></textarea>"
               "<button id=\"button\">Go</button>"
               "<script>"
               "var id = location.search.substring(1);"
               "if (id) document.getElementById(id).focus();"
               "</script></body></html>");
  struct Case_t {
    std::string focus;
    std::wstring tagName;
    std::wstring type;
    bool editable;
  };
  const Case_t cases[] = {
      {"field", L"INPUT", L"text", true},         {"shouting", L"INPUT", L"TEXT", true},
      {"secret", L"INPUT", L"password", false},   {"notes", L"TEXTAREA", L"", true},
      {"button", L"BUTTON", L"", false},          {"", L"BODY", L"", false},  // nothing focused
  };
  wk::WebView_t view;
  view.Widget()->resize(400, 300);
  view.Widget()->show();
  gui::EngineWebView_t web(view, kEngineWait);
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.focus);
    LoadAndWait(view, FileURL("form.html") + L"?" + std::wstring(c.focus.begin(), c.focus.end()));
    const wk::ActiveElementAnswer_t answer = view.ActiveElement(kEngineWait);
    ASSERT_EQ(answer.status, wk::ScriptStatus_t::kAnswered);
    ASSERT_TRUE(answer.element.has_value());
    EXPECT_EQ(answer.element->tagName, c.tagName);
    EXPECT_EQ(answer.element->type, c.type);
    // Asked through the kit, from the web view and from the widget inside it that takes
    // the keyboard focus.
    EXPECT_EQ(GUIUtilities::isObjectEditableText(view.Widget()), c.editable);
    if (QWidget* inner = view.Widget()->focusProxy()) {
      EXPECT_EQ(GUIUtilities::webFrameFromWebDocumentView(inner), &web);
      EXPECT_EQ(GUIUtilities::isObjectEditableText(inner), c.editable);
    }
  }
}

TEST_F(WebEngineTest, APageThatNeverAnswersGivesTheTimeOut) {
  // Once loaded, the page's script never returns: questions queue behind it forever.
  MakeTextFile("busy.html",
               "<html><body><input id=\"field\" type=\"text\" autofocus>"
               "<script>window.onload = function () {"
               "  document.getElementById('field').focus();"
               "  setTimeout(function () { for (;;) {} }, 0);"
               "};</script></body></html>");
  wk::WebView_t view;
  gui::EngineWebView_t web(view, 300ms);
  LoadAndWait(view, FileURL("busy.html"));
  // The endless script starts just after the load: until it does, the page may still answer.
  int asked = 0;
  wk::ScriptStatus_t status = wk::ScriptStatus_t::kAnswered;
  while (status == wk::ScriptStatus_t::kAnswered && ++asked <= 20) status = view.ActiveElement(300ms).status;
  EXPECT_EQ(status, wk::ScriptStatus_t::kTimedOut);

  EXPECT_EQ(web.ActiveElement(), std::nullopt);
  // The focused text field is not seen, so keys are not taken for text input.
  EXPECT_FALSE(GUIUtilities::isObjectEditableText(view.Widget()));
}

TEST_F(WebEngineTest, AnAnswerAfterTheTimeOutIsDroppedSafely) {
  MakeTextFile("plain.html", "<html><body><textarea autofocus></textarea></body></html>");
  wk::WebView_t view;
  LoadAndWait(view, FileURL("plain.html"));
  // No time at all: the wait gives up before the page can answer, and the answer arrives
  // after the wait's own state is gone.
  const wk::ActiveElementAnswer_t early = view.ActiveElement(0ms);
  EXPECT_NE(early.status, wk::ScriptStatus_t::kFailed);
  RunEventsFor(300ms);
  EXPECT_EQ(view.ActiveElement(kEngineWait).status, wk::ScriptStatus_t::kAnswered);
}

TEST_F(WebEngineTest, AWebViewWhoseWidgetIsGoneAnswersNothing) {
  auto* parent = new QWidget;
  wk::WebView_t view(parent);
  ASSERT_EQ(view.Widget()->parentWidget(), parent);
  delete parent;  // takes the web view's widget with it
  EXPECT_EQ(view.Widget(), nullptr);
  EXPECT_EQ(view.ActiveElement(1s).status, wk::ScriptStatus_t::kFailed);
  view.LoadURL(L"file:///nothing.html");  // does nothing, and does not crash
}

}  // namespace gui_web_engine_test
