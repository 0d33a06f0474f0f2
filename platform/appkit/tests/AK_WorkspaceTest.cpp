// Showing files in the file manager: the ShowItems call goes out on the session bus with
// the file's URL, and without a file manager on the bus the file's folder is opened with
// xdg-open. The test runs its own session bus (dbus-daemon) and watches it with
// dbus-monitor; a stand-in xdg-open on PATH notes its arguments.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "AK_Workspace.h"
#include "BASE_Utf.h"
#include "TLX_SessionBus.h"
#include "TLX_TestFolder.h"

namespace ak_workspace_test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

bool RunQtUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 8000ms) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(5);
  QTimer::singleShot(static_cast<int>(limit.count()), &loop, &QEventLoop::quit);
  if (!done()) loop.exec();
  return done();
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class Workspace : public tlx::test::TempFolderTest_t {
 protected:
  Workspace() : TempFolderTest_t("ak_workspace_") {}
};

TEST_F(Workspace, ShowItemsGoesOutOnTheSessionBusAndWithoutAFileManagerTheFolderIsOpened) {
  if (!tlx::test::PrivateSessionBus_t::Available()) {
    GTEST_SKIP() << "dbus-daemon or dbus-monitor is not installed (scripts/install-deps.sh installs them)";
  }
  tlx::test::PrivateSessionBus_t bus(Path());
  ASSERT_TRUE(bus.Started());
  ASSERT_TRUE(bus.Monitor("type='method_call',interface='org.freedesktop.FileManager1'"));

  // The stand-in opener notes each argument on a line of its own.
  const fs::path bin = Path() / "bin";
  fs::create_directories(bin);
  const fs::path opened = Path() / "opened.txt";
  {
    std::ofstream script(bin / "xdg-open");
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << opened.string() << "'; done\n";
  }
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const std::string path = bin.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  ::setenv("PATH", path.c_str(), 1);

  const fs::path movie = Path() / "Movies with blanks" / "CLIP 0042.MP4";
  fs::create_directories(movie.parent_path());
  std::ofstream(movie) << "movie";
  std::optional<ak::FileViewerRoute_t> route;
  ak::ActivateFileViewerSelectingUrls({base::string::FromUtf8(movie.string())}, [&](ak::FileViewerRoute_t r) { route = r; });
  const bool answered = RunQtUntil([&] { return route.has_value(); });
  RunQtUntil([&] { return bus.Seen().find("ShowItems") != std::string::npos && fs::exists(opened); }, 3000ms);
  const std::string seen = bus.Seen();

  // The call names the movie's URL (blanks percent-encoded) and an empty start-up id.
  EXPECT_NE(seen.find("member=ShowItems"), std::string::npos) << seen;
  EXPECT_NE(seen.find("file://" + (Path() / "Movies%20with%20blanks" / "CLIP%200042.MP4").string()), std::string::npos)
      << seen;
  // Nobody owns the file manager's name on this bus, so the folder went to the opener as one
  // argument.
  ASSERT_TRUE(answered);
  EXPECT_EQ(*route, ak::FileViewerRoute_t::kOpenFolder);
  EXPECT_EQ(ReadAll(opened), movie.parent_path().string() + "\n");
}

}  // namespace ak_workspace_test
