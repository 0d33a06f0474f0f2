/*
 * Drives the file and folder watchers with real writes, renames and removals in a temporary folder
 * and compares what their delegates receive. A Recorder_t acts as delegate for both kinds and
 * turns each callback into a Message_t with its thread and arrival time. The thread that creates a
 * watcher also runs its own run loop, because the messages are expected there. After changing
 * files the tests mostly call WaitFor, then compare the recorded list with messages built by M.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FND_RunLoop.h"
#include "TLX_TestFolder.h"
#include "WIN_Watcher.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace win_watcher_test {

fnd::RunLoopTime_t In(std::chrono::milliseconds ms) { return fnd::RunLoopClock_t::now() + ms; }

struct Message_t {
  std::string kind;
  std::string path;
  std::string toPath;
  std::thread::id thread;
  fnd::RunLoopTime_t time;
  // Thread and time are left out because they differ from run to run; the tests check them
  // separately. That lets a message from M, which leaves both empty, equal a recorded one.
  bool operator==(const Message_t& other) const {
    return kind == other.kind && path == other.path && toPath == other.toPath;
  }
};

// Lets GoogleTest print messages in failures, for example renamed(a -> b), or modified(a) when
// there is no target path.
std::ostream& operator<<(std::ostream& out, const Message_t& m) {
  return out << m.kind << "(" << m.path << (m.toPath.empty() ? "" : " -> " + m.toPath) << ")";
}

Message_t M(std::string kind, std::string path, std::string to = std::string()) {
  return Message_t{std::move(kind), std::move(path), std::move(to), {}, {}};
}

// The list has no lock: callbacks fill it on the thread that runs the loop and reads it. The tests
// declare the recorder before its watchers, so it is destroyed after them.
class Recorder_t : public WINFileWatcherDelegate, public WINFolderWatcherDelegate {
 public:
  void fileModified(WINFileWatcher*, const std::string& path) override { Add("modified", path); }
  void fileRemoved(WINFileWatcher*, const std::string& path) override { Add("removed", path); }
  void fileAdded(WINFileWatcher*, const std::string& path) override { Add("added", path); }
  void fileRenamed(WINFileWatcher*, const std::string& from, const std::string& to) override {
    Add("renamed", from, to);
  }
  void folderContentsChanged(WINFolderWatcher* watcher) override { Add("contents", watcher->path()); }
  // Asks the watcher for its path during the callback; the folder test expects this still to be
  // the old one.
  void folderMoved(WINFolderWatcher* watcher, const std::string& to) override { Add("moved", watcher->path(), to); }

  void Add(std::string kind, std::string path, std::string to = std::string()) {
    messages.push_back({std::move(kind), std::move(path), std::move(to), std::this_thread::get_id(),
                        fnd::RunLoopClock_t::now()});
  }
  // Runs the calling thread's loop until `count` messages are there, then a little
  // longer to catch any extra ones.
  bool WaitFor(size_t count, std::chrono::milliseconds extra = 300ms) {
    // Current is the calling thread's loop, so call this on the thread that created the watcher.
    auto& loop = fnd::RunLoop_t::Current();
    // The result only says whether count messages came within 5 seconds. More may arrive in the
    // extra time, and the exact list comparisons catch those.
    const bool ok = loop.RunUntil([&] { return messages.size() >= count; }, In(5000ms));
    loop.RunUntil(In(extra));
    return ok;
  }
  std::vector<Message_t> messages;
};

// The folder's path with links resolved, as the watcher reports it.
class Folder_t : public tlx::test::TempFolder_t {
 public:
  // The base class is constructed first, so the folder already exists when canonical resolves it;
  // canonical fails on a missing path.
  Folder_t() : TempFolder_t("watcher"), path(fs::canonical(mFolder).string()) {}
  std::string operator/(const std::string& name) const { return path + "/" + name; }
  std::string path;
};

void Write(const std::string& path, const std::string& text, bool append = false) {
  // Both modes change the existing file in place, unlike AtomicSave, which puts a new file under
  // the name. The stream closes on return, so the text is written out by then.
  std::ofstream out(path, append ? std::ios::app : std::ios::trunc);
  out << text;
}

// A save that writes a temporary file and renames it over the old one.
void AtomicSave(const std::string& path, const std::string& text) {
  // The temporary file sits in the same folder, so the rename stays on one file system and
  // replaces the target in one step.
  Write(path + ".tmp", text);
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(std::rename((path + ".tmp").c_str(), path.c_str()), 0);
}

TEST(FileWatcher, StreamModeReportsAfterTheLatencyOnTheCreatingThread) {
  Folder_t folder;
  const std::string a = folder / "gauge.xml";
  const std::string b = folder / "image.png";
  const std::string c = folder / "other.png";
  Write(a, "1");
  Write(b, "1");
  Write(c, "1");
  // Made on a worker thread that runs its own loop: messages arrive there.
  std::vector<Message_t> messages;
  std::thread::id workerId;
  fnd::RunLoopTime_t changed;
  std::thread worker([&] {
    workerId = std::this_thread::get_id();
    Recorder_t recorder;
    auto watcher = WINFileWatcher::initFSEventsMonitorWithDelegate(&recorder, {a, b, c}, true);
    EXPECT_EQ(watcher->fileDescriptors().size(), 3u);
    // Read before the first write, so the delays checked below count from the start of the burst.
    changed = fnd::RunLoopClock_t::now();
    Write(a, "22");
    Write(a, "333", true);
    AtomicSave(b, "new image");
    // On failure this leaves only the lambda. The list stays empty, and the size check after the
    // join fails.
    ASSERT_EQ(std::rename(c.c_str(), (folder / "renamed.png").c_str()), 0);
    // Four changes, two writes to a, a save of b and a rename of c, must merge into three
    // messages, one per file.
    recorder.WaitFor(3);
    // Copied out because the recorder ends with the lambda; the join makes the copy readable on
    // the main thread.
    messages = recorder.messages;
  });
  worker.join();
  ASSERT_EQ(messages.size(), 3u) << ::testing::PrintToString(messages);
  EXPECT_EQ(messages[0], M("modified", a));
  // In stream mode a save by rename counts as added; the per-file mode reports the same save as
  // modified.
  EXPECT_EQ(messages[1], M("added", b));
  EXPECT_EQ(messages[2], M("renamed", c, folder / "renamed.png"));
  for (const auto& m : messages) {
    EXPECT_EQ(m.thread, workerId);
    EXPECT_GE(m.time - changed, 900ms);
  }
}

TEST(FileWatcher, StreamModeKeepsWatchingAReplacedFileAndReportsRemoval) {
  Folder_t folder;
  const std::string a = folder / "gauge.xml";
  Write(a, "1");
  Recorder_t recorder;
  auto watcher = WINFileWatcher::initFSEventsMonitorWithDelegate(&recorder, {a}, false);
  AtomicSave(a, "2");
  // Waiting after each step keeps the changes from merging. The list is not cleared here, so the
  // expected counts run 1, 2, 3.
  ASSERT_TRUE(recorder.WaitFor(1));
  // This write goes to the file that replaced the first one, so a message proves that the watch
  // follows the path.
  Write(a, "3", true);
  ASSERT_TRUE(recorder.WaitFor(2));
  ASSERT_EQ(unlink(a.c_str()), 0);
  ASSERT_TRUE(recorder.WaitFor(3));
  EXPECT_EQ(recorder.messages, (std::vector<Message_t>{M("added", a), M("modified", a), M("removed", a)}));
}

TEST(FileWatcher, PerFileModeReportsWritesSavesRemovalsAndRenames) {
  Folder_t folder;
  const std::string a = folder / "gauge.xml";
  const std::string b = folder / "image.png";
  Write(a, "1");
  Write(b, "1");
  Recorder_t recorder;
  auto watcher = WINFileWatcher::initGCDEventsMonitorWithDelegate(&recorder, {a, b});
  const auto mainId = std::this_thread::get_id();

  Write(a, "more", true);
  ASSERT_TRUE(recorder.WaitFor(1, 50ms));
  EXPECT_EQ(recorder.messages.back(), M("modified", a));
  EXPECT_EQ(recorder.messages.back().thread, mainId);

  // A save through a temporary file is a modification, not a removal, and the new file
  // stays watched.
  recorder.messages.clear();
  AtomicSave(a, "saved");
  ASSERT_TRUE(recorder.WaitFor(1, 50ms));
  // Reaches the watcher only if it has moved on to the file that the save put in place.
  Write(a, "again", true);
  ASSERT_TRUE(recorder.WaitFor(2, 50ms));
  EXPECT_EQ(recorder.messages, (std::vector<Message_t>{M("modified", a), M("modified", a)}));

  recorder.messages.clear();
  const std::string moved = folder / "moved.png";
  const auto renamedAt = fnd::RunLoopClock_t::now();
  ASSERT_EQ(std::rename(b.c_str(), moved.c_str()), 0);
  ASSERT_TRUE(recorder.WaitFor(1));
  EXPECT_EQ(recorder.messages, (std::vector<Message_t>{M("renamed", b, moved)}));
  // Unlike a plain write, a rename is held back: at least 900 ms must lie between it and its
  // message.
  EXPECT_GE(recorder.messages[0].time - renamedAt, 900ms);

  recorder.messages.clear();
  ASSERT_EQ(unlink(a.c_str()), 0);
  ASSERT_TRUE(recorder.WaitFor(1));
  EXPECT_EQ(recorder.messages, (std::vector<Message_t>{M("removed", a)}));
}

TEST(FileWatcher, StopMonitoringThenDestroyingSendsNothingMore) {
  Folder_t folder;
  const std::string a = folder / "gauge.xml";
  Write(a, "1");
  Recorder_t recorder;
  size_t before = 0;
  {
    auto stream = WINFileWatcher::initFSEventsMonitorWithDelegate(&recorder, {a}, false);
    auto perFile = WINFileWatcher::initGCDEventsMonitorWithDelegate(&recorder, {a});
    Write(a, "2", true);
    // The per-file watcher reports at once; the stream would report a second later.
    ASSERT_TRUE(recorder.WaitFor(1, 0ms));
    // The baseline for the final check. The loop does not run again until both watchers are gone,
    // so a later message would have to come from a stopped one.
    before = recorder.messages.size();
    Write(a, "3", true);
    ASSERT_EQ(std::rename(a.c_str(), (folder / "b").c_str()), 0);
    stream->stopMonitoring();
    perFile->stopMonitoring();
    // Only this watcher gets an explicit shutdown; the stream goes from stopMonitoring straight to
    // its destructor, so both endings are covered.
    perFile->shutdown();
  }
  // 1500 ms outlasts the delay of about a second, so a report still pending would show up.
  fnd::RunLoop_t::Current().RunUntil(In(1500ms));
  EXPECT_EQ(recorder.messages.size(), before) << ::testing::PrintToString(recorder.messages);
}

TEST(FolderWatcher, ReportsContentChangesAndMovesOnTheCreatingThread) {
  Folder_t parent;
  const std::string gauges = parent / "Custom Gauges";
  fs::create_directory(gauges);
  Recorder_t recorder;
  auto watcher = WINFolderWatcher::initWithDelegate(&recorder, gauges);
  EXPECT_GE(watcher->fileDescriptor(), 0);

  const auto addedAt = fnd::RunLoopClock_t::now();
  Write(gauges + "/new.gauge", "x");
  // Creating the file and appending to it must merge into a single message for the folder.
  Write(gauges + "/new.gauge", "y", true);
  ASSERT_TRUE(recorder.WaitFor(1));
  EXPECT_EQ(recorder.messages, (std::vector<Message_t>{M("contents", gauges)}));
  EXPECT_GE(recorder.messages[0].time - addedAt, 900ms);
  EXPECT_EQ(recorder.messages[0].thread, std::this_thread::get_id());

  recorder.messages.clear();
  const std::string moved = parent / "Moved Gauges";
  ASSERT_EQ(std::rename(gauges.c_str(), moved.c_str()), 0);
  ASSERT_TRUE(recorder.WaitFor(1));
  EXPECT_EQ(recorder.messages, (std::vector<Message_t>{M("moved", gauges, moved)}));
  // The watcher keeps the path it was made with; only the delegate learns the new one.
  EXPECT_EQ(watcher->path(), gauges);

  watcher->shutdown();
  recorder.messages.clear();
  // Written under the new name, since the old path no longer exists; the folder is the one watched
  // before shutdown.
  Write(moved + "/late.gauge", "z");
  fnd::RunLoop_t::Current().RunUntil(In(1300ms));
  EXPECT_TRUE(recorder.messages.empty());
}

}  // namespace win_watcher_test
