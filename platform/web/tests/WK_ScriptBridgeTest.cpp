// The web view's script bridge over the real web engine: a page made by the test in a private
// folder calls the published object; only the listed operations reach the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QWidget>
#include <QTimer>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TLX_Application.h"
#include "TLX_TestFolder.h"
#include "WK_ProgressNotification.h"
#include "WK_WebView.h"
#include "TLX_QtWait.h"

namespace wk_script_bridge_test {

using namespace std::chrono_literals;

using tlx::test::WaitFor;

class ScriptBridge : public tlx::test::TempFolderTest_t {
 protected:
  ScriptBridge() : TempFolderTest_t("wk_bridge_") {}

  std::filesystem::path Page(const std::string& name, const std::string& script) {
    const auto path = Path() / name;
    std::ofstream(path) << "<html><body><script>\n" << script << "\n</script></body></html>";
    return path;
  }
};

TEST_F(ScriptBridge, ThePageReachesOnlyTheListedOperations) {
  wk::WebView_t view;
  std::vector<std::string> calls;
  view.PublishBridge("app", {"videoStarted", "videoHasEnded"}, [&](const std::string& op) { calls.push_back(op); });
  // The page tries everything it can see: the listed calls, an unlisted name, replacing the
  // object, the channel's transport and a forged event.
  view.LoadFile(Page("bridge.html", R"(
    var seen = [];
    for (var k in window.app) seen.push(k);
    try { window.app.videoStarted(); } catch (e) {}
    try { window.app.deleteLater(); } catch (e) {}
    try { window.app = {videoStarted: function () {}}; } catch (e) {}
    try { window.app.videoHasEnded(); } catch (e) {}
    try { qt.webChannelTransport.send('{"type":6,"object":"receiver","method":"call","args":["quit"]}'); } catch (e) {}
    document.dispatchEvent(new CustomEvent('whatever', {detail: 'quit'}));
    document.title = seen.sort().join(',') + '|' + (typeof qt);
  )"));
  ASSERT_TRUE(WaitFor([&] { return calls.size() >= 2; }));
  // Anything else would have come by now.
  WaitFor([] { return false; }, 500ms);
  EXPECT_EQ(calls, (std::vector<std::string>{"videoStarted", "videoHasEnded"}));
}

TEST_F(ScriptBridge, RunScriptReachesThePage) {
  wk::WebView_t view;
  std::vector<std::string> calls;
  view.PublishBridge("app", {"videoStarted"}, [&](const std::string& op) { calls.push_back(op); });
  view.LoadFile(Page("run.html", "function startVideo() { app.videoStarted(); }"));
  bool loaded = false;
  const unsigned long token = wk::AddProgressFinishedObserver([&](const void* sender) {
    if (sender == view.Widget()) loaded = true;
  });
  ASSERT_TRUE(WaitFor([&] { return loaded; }));
  wk::RemoveProgressFinishedObserver(token);
  EXPECT_TRUE(calls.empty());
  view.RunScript(L"startVideo();");
  ASSERT_TRUE(WaitFor([&] { return calls.size() == 1; }));
}

bool WaitForLoad(wk::WebView_t& view) {
  bool loaded = false;
  const unsigned long token = wk::AddProgressFinishedObserver([&](const void* sender) {
    if (sender == view.Widget()) loaded = true;
  });
  const bool done = WaitFor([&] { return loaded; });
  wk::RemoveProgressFinishedObserver(token);
  return done;
}

std::string Evaluate(wk::WebView_t& view, const std::wstring& expression) {
  const wk::ScriptAnswer_t answer = view.EvaluateJson(expression, 30s);
  EXPECT_EQ(answer.status, wk::ScriptStatus_t::kAnswered);
  return answer.json;
}

// Calls carry their arguments as JSON, and the program's answer settles the promise the
// call gave the page.
TEST_F(ScriptBridge, ArgumentsReachTheProgramAndAnswersComeBack) {
  wk::WebView_t view;
  std::vector<std::pair<std::string, std::string>> calls;
  view.PublishScriptBridge("console", {"GetClosest", "log"}, [&](const std::string& op, const std::string& args) {
    calls.emplace_back(op, args);
    return op == "GetClosest" ? std::string("[1.5,-2]") : std::string();
  });
  view.LoadFile(Page("args.html", R"(
    window.answers = [];
    console.GetClosest(47.25, 8.5).then(function (v) { answers.push(v); });
    console.log("quote \" and \u00e9", NaN, {a: [1]}).then(function (v) { answers.push(v === undefined ? 'none' : v); });
  )"));
  ASSERT_TRUE(WaitFor([&] { return calls.size() >= 2; }));
  EXPECT_EQ(calls[0], (std::pair<std::string, std::string>{"GetClosest", "[47.25,8.5]"}));
  EXPECT_EQ(calls[1].first, "log");
  EXPECT_EQ(calls[1].second, "[\"quote \\\" and \u00e9\",null,{\"a\":[1]}]");
  std::string answers;
  ASSERT_TRUE(WaitFor([&] {
    answers = Evaluate(view, L"window.answers");
    return answers.find("none") != std::string::npos && answers.find("1.5") != std::string::npos;
  }));
  EXPECT_TRUE(answers == "[[1.5,-2],\"none\"]" || answers == "[\"none\",[1.5,-2]]") << answers;
}

// A page at an address the filter refuses reaches nothing; the program's calls into it pass
// every argument as data, never as script text.
TEST_F(ScriptBridge, TheAddressFilterAndArgumentsAsData) {
  wk::WebView_t view;
  std::vector<std::string> calls;
  view.PublishScriptBridge("console", {"log"}, [&](const std::string& op, const std::string&) {
    calls.push_back(op);
    return std::string();
  });
  view.SetBridgeAddressFilter([](const std::string& url) { return url.find("allowed.html") != std::string::npos; });
  view.LoadFile(Page("refused.html", "console.log('x'); function Record() { window.got = Array.prototype.slice.call(arguments); }"));
  ASSERT_TRUE(WaitForLoad(view));
  WaitFor([] { return false; }, 500ms);
  EXPECT_TRUE(calls.empty());
  view.CallFunction("Record", "[\"'); window.hacked = 1; ('\",\"</script>\\\"\",3.25,true]");
  view.CallFunction("NoSuchFunction", "[1]");
  std::string got;
  ASSERT_TRUE(WaitFor([&] { return (got = Evaluate(view, L"window.got || null")) != "null"; }));
  EXPECT_EQ(got, "[\"'); window.hacked = 1; ('\",\"</script>\\\"\",3.25,true]");
  EXPECT_EQ(Evaluate(view, L"window.hacked === undefined"), "true");

  view.LoadFile(Page("allowed.html", "console.log('y');"));
  ASSERT_TRUE(WaitFor([&] { return calls.size() == 1; }));
}

// A link with a target is not opened in a window: its address goes to the program.
TEST_F(ScriptBridge, NewWindowLinksGoToTheHandler) {
  wk::WebView_t view;
  view.Widget()->resize(400, 300);
  view.Widget()->show();
  std::vector<std::string> links;
  view.SetNewWindowLinkHandler([&](const std::string& url) { links.push_back(url); });
  view.SetLogsScriptMessages(true);
  const auto path = Path() / "link.html";
  std::ofstream(path) << "<html><body style='margin:0'><a id='l' href='https://example.invalid/x' target='_blank' "
                         "style='display:block;width:400px;height:300px'>link</a>"
                         "<script>alert('no panel');</script></body></html>";
  view.LoadFile(path);
  ASSERT_TRUE(WaitForLoad(view));
  // A script's window.open without a click is no clicked link.
  view.RunScript(L"window.open('https://example.invalid/popup');");
  WaitFor([] { return false; }, 300ms);
  EXPECT_TRUE(links.empty());
  // The user clicks the link.
  QWidget* target = view.Widget()->focusProxy() ? view.Widget()->focusProxy() : view.Widget();
  const QPointF at(200, 150);
  QMouseEvent press(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
  ASSERT_TRUE(WaitFor([&] { return !links.empty(); }, 10s));
  EXPECT_EQ(links, std::vector<std::string>{"https://example.invalid/x"});
  EXPECT_EQ(view.URL().substr(0, 7), "file://");
}

}  // namespace wk_script_bridge_test
