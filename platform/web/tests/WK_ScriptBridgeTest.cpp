// The web view's script bridge over the real web engine: a page made by the test in a private
// folder calls the published object; only the listed operations reach the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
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

namespace wk_script_bridge_test {

using namespace std::chrono_literals;

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds bound = 60s) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!done() && std::chrono::steady_clock::now() < end) {
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return done();
}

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

}  // namespace wk_script_bridge_test
