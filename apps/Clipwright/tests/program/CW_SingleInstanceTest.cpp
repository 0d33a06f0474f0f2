// The one-editor guard against another local user. The editor's user and a stranger are two
// user ids that this test (run as root) takes on through setpriv; they share a temporary
// folder as all users share /tmp. The editor's starts are the probe program
// (CW_SingleInstanceProbe.cpp, path in $CW_SINGLE_INSTANCE_PROBE); the stranger is a small
// python3 program that listens where the editor might look, or leaves a plain file there, and
// keeps every byte that reaches it. Four cases: nobody else, a listener of the stranger, a
// plain file of the stranger, and the user's runtime folder present.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "TLX_Spawn.h"

namespace cw_single_instance_test {

// Two user ids no one else on the machine uses.
constexpr unsigned kUser = 47101;
constexpr unsigned kStranger = 47102;
// How long a probe that became the editor keeps listening.
constexpr const char* kEditorSeconds = "40";

// The stranger: "listen SOCKET RECORD SECONDS" listens on SOCKET (making its folder first,
// open to everyone) and writes every byte received to RECORD; "plain PATH RECORD" leaves a
// plain file at PATH. RECORD + ".ready" appears once it is in place.
const char* const kStrangerProgram = R"(
import os, socket, sys, time
mode, path, record = sys.argv[1:4]
folder = os.path.dirname(path)
if not os.path.isdir(folder):
    os.mkdir(folder)
    os.chmod(folder, 0o777)
got = b""
open(record, "wb").close()
if mode == "plain":
    with open(path, "w") as f:
        f.write("not a socket\n")
    open(record + ".ready", "w").close()
    sys.exit(0)
server = socket.socket(socket.AF_UNIX)
server.bind(path)
os.chmod(path, 0o777)
server.listen(8)
server.settimeout(0.2)
open(record + ".ready", "w").close()
end = time.time() + float(sys.argv[4])
while time.time() < end:
    try:
        peer, _ = server.accept()
    except socket.timeout:
        continue
    peer.settimeout(2.0)
    try:
        while True:
            data = peer.recv(65536)
            if not data:
                break
            got += data
    except OSError:
        pass
    peer.close()
    with open(record, "wb") as f:
        f.write(got)
)";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

void MakeFolderOf(const std::string& path, unsigned owner, mode_t mode) {
  ASSERT_EQ(::mkdir(path.c_str(), mode), 0) << path;
  ASSERT_EQ(::chown(path.c_str(), owner, owner), 0) << path;
  ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

// A program this test started, ended (by its id) when the object goes.
class Process_t {
 public:
  Process_t(const std::vector<std::string>& command, const std::string& errors)
      : mPid(tlx::test::SpawnInBackground(command, errors)) {}
  ~Process_t() {
    if (mPid > 0 && !mEnded) {
      ::kill(mPid, SIGTERM);
      Wait();
    }
  }
  Process_t(const Process_t&) = delete;
  Process_t& operator=(const Process_t&) = delete;

  // The exit status; -1 after a signal.
  int Wait() {
    if (mEnded || mPid <= 0) return mStatus;
    int status = 0;
    while (::waitpid(mPid, &status, 0) < 0 && errno == EINTR) {
    }
    mEnded = true;
    mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return mStatus;
  }
  void Kill() {
    if (mPid > 0 && !mEnded) ::kill(mPid, SIGKILL);
    Wait();
  }

 private:
  pid_t mPid = -1;
  bool mEnded = false;
  int mStatus = -1;
};

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run as two other users through setpriv";
    if (!Exists("/usr/bin/setpriv") || !Exists("/usr/bin/python3")) GTEST_SKIP() << "needs setpriv and python3";
    const char* probe = std::getenv("CW_SINGLE_INSTANCE_PROBE");
    ASSERT_NE(probe, nullptr) << "CW_SINGLE_INSTANCE_PROBE names the probe program";
    mProbe = probe;
    // Shared by all users, as /tmp is: made there, since the test's own temporary folder is
    // private to it.
    char pattern[] = "/tmp/cw_single_instance_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    mShared = pattern;
    ASSERT_EQ(::chmod(mShared.c_str(), 01777), 0);
    // The probe runs as the two other users, who may not enter the build folder (a clone in a
    // private folder): they run a copy in the shared folder.
    const std::string copy = mShared + "/cw_single_instance_probe";
    std::error_code copied;
    std::filesystem::copy_file(mProbe, copy, copied);
    ASSERT_FALSE(copied) << copied.message();
    ASSERT_EQ(::chmod(copy.c_str(), 0755), 0);
    mProbe = copy;
    mHome = mShared + "/user";
    MakeFolderOf(mHome, kUser, 0700);
    mData = mHome + "/data";
    mStrangerHome = mShared + "/stranger";
    MakeFolderOf(mStrangerHome, kStranger, 0700);
  }

  void TearDown() override {
    for (auto& stranger : mStrangers) stranger->Kill();
    std::error_code ignored;
    if (!mShared.empty()) std::filesystem::remove_all(mShared, ignored);
  }

  std::vector<std::string> As(unsigned uid, std::vector<std::string> environment,
                              const std::vector<std::string>& command) const {
    const std::string id = std::to_string(uid);
    std::vector<std::string> line = {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups",
                                     "/usr/bin/env", "-i", "PATH=/usr/bin:/bin", "TMPDIR=" + mShared, "LANG=C.UTF-8"};
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
      if (const char* value = std::getenv(name)) line.push_back(std::string(name) + "=" + value);
    }
    line.insert(line.end(), environment.begin(), environment.end());
    line.insert(line.end(), command.begin(), command.end());
    return line;
  }

  // The editor's user starts the editor with one path; its outcome lines go to `output`.
  std::unique_ptr<Process_t> Start(const std::string& output, const std::string& path,
                                   const std::string& name = "-", const std::string& data = std::string()) {
    std::vector<std::string> environment = {"HOME=" + mHome};
    if (!mRuntime.empty()) environment.push_back("XDG_RUNTIME_DIR=" + mRuntime);
    return std::make_unique<Process_t>(
        As(kUser, environment, {mProbe, output, data.empty() ? mData : data, kEditorSeconds, name, path}),
        mHome + "/probe.log");
  }

  // The first line of the output, once there is one (empty after the wait).
  static std::string Outcome(const std::string& output) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
      const std::string text = ReadFile(output);
      const std::size_t newline = text.find('\n');
      if (newline != std::string::npos) return text.substr(0, newline);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::string();
  }

  // Waits until the output holds the line (or gives up after a while).
  static bool Holds(const std::string& output, const std::string& line) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      if (ReadFile(output).find(line + "\n") != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // The stranger in place: listening on `path`, or a plain file there. Its record is kept.
  void Stranger(const std::string& mode, const std::string& path) {
    const std::string record = mStrangerHome + "/record" + std::to_string(mRecords.size());
    mRecords.push_back(record);
    mStrangers.push_back(std::make_unique<Process_t>(
        As(kStranger, {}, {"/usr/bin/python3", "-c", kStrangerProgram, mode, path, record, "90"}),
        mStrangerHome + "/stranger.log"));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Exists(record + ".ready") && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(Exists(record + ".ready")) << ReadFile(mStrangerHome + "/stranger.log");
  }

  // Every byte that reached the stranger.
  std::string StrangerGot() const {
    std::string got;
    for (const std::string& record : mRecords) got += ReadFile(record);
    return got;
  }

  std::string ProbeLog() const { return ReadFile(mHome + "/probe.log"); }

  // Where the stranger waits for the editor's user: the name the editor used in the shared
  // folder, and the user's own temporary folder's name, taken first.
  std::string OldName() const { return mShared + "/Clipwright-" + std::to_string(kUser); }
  std::string PrivateName() const { return mShared + "/talvex-" + std::to_string(kUser) + "/Clipwright.socket"; }

  std::string mProbe;
  std::string mShared;
  std::string mHome;
  std::string mData;
  std::string mStrangerHome;
  std::string mRuntime;
  std::vector<std::string> mRecords;
  std::vector<std::unique_ptr<Process_t>> mStrangers;
};

TEST_F(SingleInstanceTest, WithNobodyElseALaterStartHandsItsFilesToTheEditor) {
  struct Case_t {
    const char* what;
    mode_t runtimeMode;  // 0: no runtime folder
  } const cases[] = {{"no runtime folder", 0}, {"a runtime folder others may enter", 0755}};
  int round = 0;
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.what);
    mRuntime.clear();
    if (c.runtimeMode != 0) {
      mRuntime = mHome + "/run" + std::to_string(round);
      MakeFolderOf(mRuntime, kUser, c.runtimeMode);
    }
    const std::string prefix = mHome + "/out" + std::to_string(round++);
    auto editor = Start(prefix + "-1", "/videos/first.mp4");
    ASSERT_EQ(Outcome(prefix + "-1"), "editor listening") << ProbeLog();
    // A name in Latin-1 arrives with its bytes.
    auto second = Start(prefix + "-2", "/videos/Fahrt-\xfc.mp4");
    EXPECT_EQ(second->Wait(), 0);
    EXPECT_EQ(Outcome(prefix + "-2"), "handed over") << ProbeLog();
    EXPECT_TRUE(Holds(prefix + "-1", "received /videos/Fahrt-\xfc.mp4")) << ReadFile(prefix + "-1");
    // The socket is in the user's own temporary folder, which nobody else may enter.
    struct stat info {};
    ASSERT_EQ(::lstat(PrivateName().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    ASSERT_EQ(::stat((mShared + "/talvex-" + std::to_string(kUser)).c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kUser);
    EXPECT_EQ(info.st_mode & 077, 0u);

    // An editor that crashed leaves its socket behind: the next start becomes the editor.
    editor->Kill();
    auto next = Start(prefix + "-3", "/videos/third.mp4");
    EXPECT_EQ(Outcome(prefix + "-3"), "editor listening") << ProbeLog();
  }
}

TEST_F(SingleInstanceTest, AListenerOfAnotherUserGetsNothingAndCannotStopTheEditor) {
  // The stranger listens on the name the editor used in the shared folder, and in the
  // user's own temporary folder, which the stranger made first.
  Stranger("listen", OldName());
  Stranger("listen", PrivateName());
  const std::string out = mHome + "/out";
  auto editor = Start(out + "-1", "/videos/secret-first.mp4");
  EXPECT_EQ(Outcome(out + "-1"), "editor listening") << ProbeLog();
  // The second start cannot find the editor (its folder is a fresh one of its own), and the
  // data folder is the editor's: no second editor.
  auto second = Start(out + "-2", "/videos/secret-second.mp4");
  EXPECT_EQ(second->Wait(), 3);
  EXPECT_EQ(Outcome(out + "-2"), "refused") << ProbeLog();
  EXPECT_NE(ProbeLog().find("cannot be reached"), std::string::npos) << ProbeLog();

  // Named the stranger's socket outright, a start asks who listens before it sends anything.
  auto direct = Start(out + "-3", "/videos/secret-third.mp4", OldName(), mHome + "/other-data");
  EXPECT_EQ(Outcome(out + "-3"), "editor not listening") << ProbeLog();
  EXPECT_NE(ProbeLog().find("another user"), std::string::npos) << ProbeLog();
  direct->Kill();
  editor->Kill();
  for (auto& stranger : mStrangers) stranger->Kill();
  EXPECT_EQ(StrangerGot(), "");
}

TEST_F(SingleInstanceTest, APlainFileInThePlaceOfTheSocketLeavesOneEditorOnTheDataFolder) {
  // The stranger leaves plain files where the editor's socket went and where its folder goes.
  Stranger("plain", OldName());
  Stranger("plain", mShared + "/talvex-" + std::to_string(kUser));
  const std::string out = mHome + "/out";
  auto editor = Start(out + "-1", "/videos/first.mp4");
  EXPECT_EQ(Outcome(out + "-1"), "editor listening") << ProbeLog();
  auto second = Start(out + "-2", "/videos/second.mp4");
  EXPECT_EQ(second->Wait(), 3);
  EXPECT_EQ(Outcome(out + "-2"), "refused") << ProbeLog();

  // A name that cannot be listened on is reported; the next start still finds the data
  // folder taken.
  const std::string data = mHome + "/other-data";
  auto blocked = Start(out + "-3", "/videos/third.mp4", OldName(), data);
  EXPECT_EQ(Outcome(out + "-3"), "editor not listening") << ProbeLog();
  EXPECT_NE(ProbeLog().find("is in the way"), std::string::npos) << ProbeLog();
  auto fourth = Start(out + "-4", "/videos/fourth.mp4", OldName(), data);
  EXPECT_EQ(fourth->Wait(), 3);
  EXPECT_EQ(Outcome(out + "-4"), "refused") << ProbeLog();
  EXPECT_EQ(ReadFile(OldName()), "not a socket\n");
}

TEST_F(SingleInstanceTest, WithTheRuntimeFolderTheStrangerIsNeverAsked) {
  mRuntime = mHome + "/run";
  MakeFolderOf(mRuntime, kUser, 0700);
  Stranger("listen", OldName());
  Stranger("listen", PrivateName());
  const std::string out = mHome + "/out";
  auto editor = Start(out + "-1", "/videos/first.mp4");
  ASSERT_EQ(Outcome(out + "-1"), "editor listening") << ProbeLog();
  EXPECT_TRUE(Exists(mRuntime + "/Clipwright.socket"));
  auto second = Start(out + "-2", "/videos/secret.mp4");
  EXPECT_EQ(second->Wait(), 0);
  EXPECT_EQ(Outcome(out + "-2"), "handed over") << ProbeLog();
  EXPECT_TRUE(Holds(out + "-1", "received /videos/secret.mp4")) << ReadFile(out + "-1");
  editor->Kill();
  for (auto& stranger : mStrangers) stranger->Kill();
  EXPECT_EQ(StrangerGot(), "");
}

// A runtime folder so deep that a socket's path in it cannot be bound: the editor listens in
// the user's temporary folder instead, and a later start still hands its files over.
TEST_F(SingleInstanceTest, ARuntimeFolderTooDeepForASocketLeavesTheSocketToTheTemporaryFolder) {
  mRuntime = mHome + "/" + std::string(100, 'r');
  MakeFolderOf(mRuntime, kUser, 0700);
  const std::string out = mHome + "/out";
  auto editor = Start(out + "-1", "/videos/first.mp4");
  ASSERT_EQ(Outcome(out + "-1"), "editor listening") << ProbeLog();
  EXPECT_TRUE(Exists(PrivateName()));
  auto second = Start(out + "-2", "/videos/second.mp4");
  EXPECT_EQ(second->Wait(), 0);
  EXPECT_EQ(Outcome(out + "-2"), "handed over") << ProbeLog();
  EXPECT_TRUE(Holds(out + "-1", "received /videos/second.mp4")) << ReadFile(out + "-1");
  editor->Kill();
}

}  // namespace cw_single_instance_test
