// Showing files in the file manager: the ShowItems call goes out on the session bus with
// the file's URL, and without a file manager on the bus the file's folder is opened with
// xdg-open. The test runs its own session bus (dbus-daemon) and watches it with
// dbus-monitor; a stand-in xdg-open on PATH notes its arguments.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "AK_Workspace.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"

extern char** environ;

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

bool OnPath(const std::string& program) {
  return tlx::test::Spawn({"sh", "-c", "command -v \"$0\" >/dev/null", program}) == 0;
}

// A process started in the background with its standard output in a file; ended by its id.
pid_t StartInBackground(const std::vector<std::string>& command, const fs::path& output) {
  std::vector<char*> argv;
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

class Workspace : public tlx::test::TempFolderTest_t {
 protected:
  Workspace() : TempFolderTest_t("ak_workspace_") {}
};

TEST_F(Workspace, ShowItemsGoesOutOnTheSessionBusAndWithoutAFileManagerTheFolderIsOpened) {
  if (!OnPath("dbus-daemon") || !OnPath("dbus-monitor")) {
    GTEST_SKIP() << "dbus-daemon or dbus-monitor is not installed (scripts/install-deps.sh installs them)";
  }
  // A session bus of the test's own: its address and the daemon's process id.
  const fs::path started = Path() / "bus.txt";
  tlx::test::SpawnOptions_t options;
  options.outputFile = started.string();
  ASSERT_EQ(tlx::test::Spawn({"dbus-daemon", "--session", "--fork", "--print-address=1", "--print-pid=1"}, options),
            0);
  std::istringstream lines(ReadAll(started));
  std::string address;
  long daemon = 0;
  lines >> address >> daemon;
  ASSERT_FALSE(address.empty());
  ASSERT_GT(daemon, 0);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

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

  const fs::path monitorLog = Path() / "monitor.txt";
  const pid_t monitor = StartInBackground(
      {"dbus-monitor", "--session", "type='method_call',interface='org.freedesktop.FileManager1'"}, monitorLog);
  ASSERT_GT(monitor, 0);
  // The monitor is listening once it has printed its own greeting.
  RunQtUntil([&] { return ReadAll(monitorLog).find("NameAcquired") != std::string::npos; }, 3000ms);

  const fs::path movie = Path() / "Movies with blanks" / "CLIP 0042.MP4";
  fs::create_directories(movie.parent_path());
  std::ofstream(movie) << "movie";
  std::optional<ak::FileViewerRoute_t> route;
  ak::ActivateFileViewerSelectingUrls({movie.wstring()}, [&](ak::FileViewerRoute_t r) { route = r; });
  const bool answered = RunQtUntil([&] { return route.has_value(); });
  RunQtUntil([&] { return ReadAll(monitorLog).find("ShowItems") != std::string::npos && fs::exists(opened); },
             3000ms);
  const std::string seen = ReadAll(monitorLog);
  Stop(monitor);
  Stop(static_cast<pid_t>(daemon));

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
