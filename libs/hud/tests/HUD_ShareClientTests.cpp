/*
 * Checks the sharing client from the bottom up: request addresses and answer parsing without a
 * network, then the task queue with hand-driven tasks, then searches, uploads and downloads
 * against a local HTTP server. Service_t holds the server's replies and, through ServiceRoot_t,
 * redirects the client to it for as long as it lives. Results reach the tests while the main run
 * loop runs, so a test starts a task, runs the loop until a condition holds or time is up, and
 * then compares the recorded events. Archives for the download tests are built by MakeZip,
 * including ones with entry names that leave their folder.
 */
#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BASE_PrivateFolder.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "FND_PropertyList.h"
#include "FND_RunLoop.h"
#include "FND_UserDefaults.h"
#include "HUD_ImageComponent.h"
#include "HUD_ShareBasicTask.h"
#include "HUD_ShareDownloadTask.h"
#include "HUD_ShareManager.h"
#include "HUD_ShareRequests.h"
#include "HUD_ShareSamples.h"
#include "NETWORK_Http.h"
#include "TLX_HttpServer.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "ZIP_UnzipFile.h"

namespace hud_shareclienttests {

using namespace hud::share;
using State_t = Task_t::State_t;
using tlx::test::HttpReply_t;
using tlx::test::HttpRequest_t;
using tlx::test::HttpServer_t;

// Returns whether the condition came true before the deadline, so callers wrap it in ASSERT_TRUE
// and a hanging task fails after 20 seconds instead of blocking the run.
bool RunMainUntil(const std::function<bool()>& done, int seconds = 20) {
  return fnd::RunLoop_t::Main().RunUntil(done, fnd::RunLoopClock_t::now() + std::chrono::seconds(seconds));
}

// Runs the main loop for a while, for tests that show something does not happen.
void RunMainFor(int milliseconds) {
  fnd::RunLoop_t::Main().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(milliseconds));
}

// Points the service root of this (non-release) build at a local server while it lives.
class ServiceRoot_t {
 public:
  // The root is a setting of the whole process, not of one client. The destructor removes the key
  // and does not bring back an earlier value, so two of these objects must not overlap.
  explicit ServiceRoot_t(const std::string& root) {
    fnd::UserDefaults_t::Standard().SetObject(fnd::PlistValue_t::String(root), scNonReleaseRootUrlKey);
  }
  ~ServiceRoot_t() { fnd::UserDefaults_t::Standard().RemoveObject(scNonReleaseRootUrlKey); }
};

// A file that cannot be opened gives an empty string, the same as an empty file; tests that must
// tell the two apart ask the file system as well.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// ---- Addresses ----

TEST(ShareRequests, SearchAndDownloadAddresses) {
  // No request is sent in this test; the root only has to be recognisable in the built addresses.
  ServiceRoot_t root("http://127.0.0.1:9/KavoServlet/");
  const std::wstring base = L"http://127.0.0.1:9/KavoServlet/";
  // Gauges and graphs are both searched as type "gauge" and differ in hasGraph alone; template
  // searches leave that parameter out.
  EXPECT_EQ(base + L"Search?type=gauge&minRendererVersion=0&maxRendererVersion=4&hasGraph=false",
            SearchUrl(SearchType::GaugeSearch, std::nullopt));
  EXPECT_EQ(base + L"Search?type=gauge&minRendererVersion=0&maxRendererVersion=4&hasGraph=true",
            SearchUrl(SearchType::GraphSearch, std::nullopt));
  EXPECT_EQ(base + L"Search?type=template&minRendererVersion=0&maxRendererVersion=4",
            SearchUrl(SearchType::TemplateSearch, std::nullopt));
  // The name is percent-encoded: the space becomes %20 and "&" becomes %26, which keeps it from
  // starting another query parameter.
  EXPECT_EQ(base + L"Search?type=template&minRendererVersion=0&maxRendererVersion=4&name=a%20b%26c",
            SearchUrl(SearchType::TemplateSearch, std::wstring(L"a b&c")));
  EXPECT_EQ(base + L"Download?guid=AB-12%2F", DownloadUrl(L"AB-12/"));
  EXPECT_EQ(base + L"Upload", UploadUrl());
}

TEST(ShareRequests, ReleaseAndOtherBuildsHaveTheirOwnRoots) {
  EXPECT_EQ(scReleaseRootUrl, RootUrl(true));
  EXPECT_EQ(scNonReleaseRootUrl, RootUrl(false));
  EXPECT_NE(RootUrl(true), RootUrl(false));
  for (bool release : {true, false}) {
    // Searching backwards from position 0 can match at the start only, so this is a prefix test.
    EXPECT_EQ(0u, RootUrl(release).rfind(L"https://", 0));  // the built-in services are reached over TLS
    // "KavoServlet/" has 12 characters, so the last 12 of the root are compared; the final "/"
    // matters because the request names are appended directly.
    EXPECT_EQ(L"KavoServlet/", RootUrl(release).substr(RootUrl(release).size() - 12));
  }
  // A setting replaces the built-in root; a missing final "/" is added.
  ServiceRoot_t root("http://127.0.0.1:9/KavoServlet");
  EXPECT_EQ(L"http://127.0.0.1:9/KavoServlet/", RootUrl(false));
  // The setting replaces the root of non-release builds and leaves the release root as it was.
  EXPECT_EQ(scReleaseRootUrl, RootUrl(true));
}

// ---- Answers ----

TEST(ShareRequests, SearchAnswers) {
  std::list<GaugeBundleMetadata_t> gauges;
  // A null reply stands apart from a reply with a bad status: NoResponse here, BadStatus for 404
  // and for status 0 below.
  EXPECT_EQ(ServerResult_t::NoResponse, ReadGaugeSearchAnswer(nullptr, gauges));
  // With status 200 a body that is no array, or no JSON at all, counts as a search without matches
  // and not as an error.
  for (const char* body : {"[]", "{}", "", "not json"}) {
    EXPECT_EQ(ServerResult_t::Ok, ReadGaugeSearchAnswer(200, body, gauges)) << body;
    EXPECT_TRUE(gauges.empty());
  }
  // The status is decisive: the readable item in this 404 body must not reach the list.
  EXPECT_EQ(ServerResult_t::BadStatus, ReadGaugeSearchAnswer(404, R"([{"id": 1}])", gauges));
  EXPECT_TRUE(gauges.empty());
  EXPECT_EQ(ServerResult_t::BadStatus, ReadGaugeSearchAnswer(0, "", gauges));

  // Highest id first; the two 7s keep their answer order.
  EXPECT_EQ(ServerResult_t::Ok, ReadGaugeSearchAnswer(200, R"([{"id": 7, "name": "first"},
      {"id": 12, "name": "twelve"}, {"id": 7, "name": "second"}])", gauges));
  std::vector<std::wstring> names;
  for (const auto& gauge : gauges) names.push_back(gauge.Name());
  EXPECT_EQ((std::vector<std::wstring>{L"twelve", L"first", L"second"}), names);

  std::list<TemplateBundleMetadata_t> templates;
  EXPECT_EQ(ServerResult_t::Ok,
            ReadTemplateSearchAnswer(200, R"([{"id": 1, "activity": "Run"}, {"id": 4000000000}])", templates));
  ASSERT_EQ(2u, templates.size());
  // 4000000000 does not fit a signed 32-bit number; read as one it would be -294967296 and sort
  // behind id 1 instead of in front of it.
  EXPECT_EQ(4000000000u, templates.front().ServerId());  // compared as unsigned numbers

  // An item with an id of the wrong type is not skipped: the JSON library's error leaves the
  // reader, and the search task turns it into a failed task, as SearchOutcomes shows.
  EXPECT_THROW(ReadGaugeSearchAnswer(200, R"([{"id": "x"}])", gauges), Json::LogicError);

  // Every sample but the last reads; the last raises the JSON library's error.
  const auto samples = hud::test::SampleSearchAnswers();
  for (size_t i = 0; i < samples.size(); ++i) {
    if (i + 1 < samples.size()) {
      EXPECT_EQ(ServerResult_t::Ok, ReadTemplateSearchAnswer(200, samples[i].second, templates)) << samples[i].first;
    } else {
      EXPECT_THROW(ReadTemplateSearchAnswer(200, samples[i].second, templates), Json::LogicError);
    }
  }
}

TEST(ShareRequests, PayloadAnswers) {
  // Each entry is the status, the body and the address expected from them. Failures are reported
  // as an empty string, which is also what a payload that really is empty gives, so a caller can
  // treat both alike.
  const std::vector<std::tuple<unsigned, const char*, const char*>> cases = {
      {200, R"({"payload": "https://host/b.zip"})", "https://host/b.zip"},
      {200, R"({"payload": ""})", ""},
      {200, R"({"payload": 5})", ""},
      {200, R"({"other": "x"})", ""},
      {200, R"(["payload"])", ""},
      {200, "garbage", ""},
      // A cut-off answer is no answer, even when the address in it came through whole.
      {200, R"({"payload": "https://host/b.zip")", ""},
      {200, R"({"payload": "https://host/b.zip", )", ""},
      {500, R"({"payload": "https://host/b.zip"})", ""},
  };
  for (const auto& [status, body, address] : cases) EXPECT_EQ(address, ReadPayloadAnswer(status, body)) << body;
  EXPECT_EQ("", ReadPayloadAnswer(nullptr));
}

// ---- The task queue ----

// A task whose work ends only when the test says so.
class ManualTask_t : public Task_t {
 public:
  // The base class is initialised first and its callback captures a copy of the name, so moving
  // the name into mName afterwards is harmless. The log is held by reference and must outlive the
  // task. States are logged as numbers: 1 running, 2 cancel requested, 3 cancelled, 4 succeeded, 5
  // failed.
  ManualTask_t(std::vector<std::string>& log, std::string name)
      : Task_t([&log, name](State_t state) { log.push_back(name + ":" + std::to_string(static_cast<int>(state))); }),
        mLog(log), mName(std::move(name)) {}
  // Returns without reporting an end, so the task stays running until the test calls PostProcess.
  void Process() override { mLog.push_back(mName + ":process"); }
  // Only notes the request; a cancelled task still has to report its end through PostProcess
  // before the queue moves on.
  void CancelProcess() override { mLog.push_back(mName + ":cancelProcess"); }

 private:
  std::vector<std::string>& mLog;
  std::string mName;
};

base::memory::chk_shared_ptr<Task_t> Manual(std::vector<std::string>& log, const char* name) {
  return base::memory::chk_shared_ptr<Task_t>(new ManualTask_t(log, name));
}

TEST(ShareTaskManager, RunsTasksOneAtATimeInQueueOrder) {
  std::vector<std::string> log;
  TaskManager_t manager;
  auto a = Manual(log, "a"), b = Manual(log, "b"), c = Manual(log, "c");
  manager.AddToTaskQueue(a);
  manager.AddToTaskQueue(b);
  manager.AddToTaskQueue(c);
  // Adding to an idle manager starts the task within the call; b and c wait without any state
  // being reported.
  EXPECT_EQ((std::vector<std::string>{"a:1", "a:process"}), log);
  log.clear();
  manager.CancelTask(b.shared());  // waiting: cancelled at once, never started
  // Reporting the end of a starts the next waiting task inside the same call. With b cancelled
  // that is c, so "a:4" is followed by "c:1" and "c:process" before c reports its own failure.
  a->PostProcess(true);
  c->PostProcess(false);
  EXPECT_EQ((std::vector<std::string>{"b:3", "a:4", "c:1", "c:process", "c:5"}), log);
  EXPECT_TRUE(manager.IsIdle());
  log.clear();
  a->PostProcess(false);  // a second report of an ended task changes nothing
  manager.CancelTask(a.shared());
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(State_t::Succeeded, a->State());
}

TEST(ShareTaskManager, CancelOfTheRunningTaskAndOfATaskQueuedTwice) {
  std::vector<std::string> log;
  TaskManager_t manager;
  auto a = Manual(log, "a"), b = Manual(log, "b");
  manager.AddToTaskQueue(a);
  manager.AddToTaskQueue(b);
  manager.AddToTaskQueue(b);
  // One cancel takes out both entries of b but reports "b:3" a single time. The running task a is
  // not part of the queue length, so 0 is left.
  manager.CancelTask(b.shared());
  EXPECT_EQ(0u, manager.QueueLength());
  manager.CancelTask(a.shared());
  // The work reports failure, yet the task ends as 3 and not 5, because a cancel had been
  // requested before.
  a->PostProcess(false);
  EXPECT_EQ((std::vector<std::string>{"a:1", "a:process", "b:3", "a:2", "a:cancelProcess", "a:3"}), log);

  // A cancelled task whose work still succeeds ends succeeded.
  log.clear();
  auto c = Manual(log, "c");
  manager.AddToTaskQueue(c);
  manager.CancelTask(c.shared());
  c->PostProcess(true);
  EXPECT_EQ(State_t::Succeeded, c->State());
}

TEST(ShareTaskManager, Shutdown) {
  std::vector<std::string> log;
  int handlerCalls = 0;
  {
    TaskManager_t idle;
    // With nothing running the handler is called before Shutdown returns.
    idle.Shutdown([&] { ++handlerCalls; });
    EXPECT_EQ(1, handlerCalls);
    auto late = Manual(log, "late");
    idle.AddToTaskQueue(late);  // kept, never started
    EXPECT_EQ(State_t::Pending, late->State());
    EXPECT_TRUE(log.empty());
  }
  TaskManager_t manager;
  auto a = Manual(log, "a"), b = Manual(log, "b"), c = Manual(log, "c");
  manager.AddToTaskQueue(a);
  manager.AddToTaskQueue(b);
  manager.AddToTaskQueue(c);
  // Waiting tasks are cancelled at once, while the running one is merely asked to stop. The
  // handler therefore has to wait, and the count stays at 1 until a reports its end.
  manager.Shutdown([&] { ++handlerCalls; });
  EXPECT_EQ(State_t::Cancelled, b->State());
  EXPECT_EQ(State_t::Cancelled, c->State());
  EXPECT_EQ(State_t::CancelRequested, a->State());
  EXPECT_EQ(1, handlerCalls);
  a->PostProcess(false);
  EXPECT_EQ(2, handlerCalls);
  EXPECT_EQ(State_t::Cancelled, a->State());

  TaskManager_t silent;
  auto d = Manual(log, "d");
  silent.AddToTaskQueue(d);
  silent.Shutdown(nullptr);
  d->PostProcess(true);  // nothing to call
  EXPECT_EQ(State_t::Succeeded, d->State());
}

TEST(ShareTaskManager, EndOfATaskAfterItsManagerIsGoneReachesNothing) {
  std::vector<std::string> log;
  // Held outside the block so that the task outlives its manager.
  auto a = Manual(log, "a");
  {
    TaskManager_t manager;
    manager.AddToTaskQueue(a);
  }
  a->PostProcess(true);  // under ASan: no use of the destroyed manager
  // The report changes no state without a manager, so the task keeps the state it had when the
  // manager went away.
  EXPECT_EQ(State_t::Running, a->State());
}

// Runs real work in a BasicTask_t. The work that waits for the cancel flag could never end if it
// ran on the calling thread, since CancelTask comes after AddToTaskQueue has returned; the work
// and the test therefore share atomics only.
TEST(ShareBasicTask, ResultsCancelAndErrorsOfTheWork) {
  struct Case_t {
    const char* name;
    std::function<bool(std::atomic<bool>&)> work;
    bool cancel;
    State_t end;
  };
  std::atomic<bool> release{false};
  const std::vector<Case_t> cases = {
      {"success", [](std::atomic<bool>&) { return true; }, false, State_t::Succeeded},
      {"failure", [](std::atomic<bool>&) { return false; }, false, State_t::Failed},
      // An error of the work is a failure, not an error raised on the main thread.
      {"error", [](std::atomic<bool>&) -> bool { throw std::runtime_error("broken"); }, false, State_t::Failed},
      {"cancel seen by the work",
       [](std::atomic<bool>& cancel) {
         while (!cancel.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
         // The work claims success, but for this kind of task a requested cancel outranks it and
         // the end is Cancelled. A ManualTask_t in the same position ends Succeeded.
         return true;
       },
       true, State_t::Cancelled},
      {"cancel ignored by the work",
       [&release](std::atomic<bool>&) {
         while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
         return true;
       },
       true, State_t::Cancelled},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<State_t> states;
    TaskManager_t manager;
    base::memory::chk_shared_ptr<Task_t> task(new BasicTask_t([&](State_t s) { states.push_back(s); }, c.work));
    manager.AddToTaskQueue(task);
    if (c.cancel) manager.CancelTask(task.shared());
    release = true;
    // The end of the work is delivered through the main loop, so without running it the manager
    // would stay busy.
    ASSERT_TRUE(RunMainUntil([&] { return manager.IsIdle(); }));
    EXPECT_EQ(c.end, task->State());
    // The task was started by AddToTaskQueue, so there is a first state to look at, whatever the
    // end turned out to be.
    EXPECT_EQ(State_t::Running, states.front());
  }
}

// ---- The client against a local service ----

// A local sharing service: search answers, bundle addresses and archives.
class Service_t {
 public:
  // Initialisation follows the order of the members: the mutex and the replies exist before the
  // server can call Answer, and root comes last because it needs the server's address. Destruction
  // runs the other way, so the server goes before the data it answers from.
  Service_t()
      : server([this](const HttpRequest_t& request) { return Answer(request); }),
        root(server.Url("/KavoServlet/")) {}

  HttpReply_t Answer(const HttpRequest_t& request) {
    // Guards the replies between requests that are answered at the same time. The tests set the
    // replies without the lock, so they must do it before a client sends its first request.
    std::lock_guard<std::mutex> lock(mutex);
    if (request.target.rfind("/KavoServlet/Search", 0) == 0) return search;
    if (request.target.rfind("/KavoServlet/Download?guid=", 0) == 0) {
      // Without a payload of its own the service names its own /data.zip, which leads the client
      // to a second request on the same server. A set payload is sent as it is, also when it is
      // malformed on purpose.
      return HttpReply_t(200, payload.empty() ? R"({"payload": ")" + server.Url("/data.zip") + R"("})" : payload);
    }
    if (request.target == "/data.zip") return archive;
    return HttpReply_t(404);
  }
  // Gives path and query of the requests received so far, which lets tests check both what was
  // asked and that nothing else was.
  std::vector<std::string> Targets() const {
    std::vector<std::string> targets;
    for (const auto& request : server.Requests()) targets.push_back(request.target);
    return targets;
  }

  std::mutex mutex;
  // By default a search succeeds without matches.
  HttpReply_t search{200, "[]"};
  std::string payload;  // replaces the bundle-address answer when set
  HttpReply_t archive{404};
  HttpServer_t server;
  ServiceRoot_t root;
};

// Turns callbacks into short texts in one list, so that a single comparison checks their number
// and order. "1:result0/3" is result 0 with three items for the task called 1, and "1:4" is its
// state 4. The callbacks keep a pointer to the recorder and append without a lock, so it must stay
// in place and they must arrive on the thread that reads the list.
struct Recorder_t {
  std::vector<std::string> events;
  Manager_t::GaugesCallback_t Result(const std::string& name) {
    return [this, name](std::list<GaugeBundleMetadata_t> list, ServerResult_t result) {
      events.push_back(name + ":result" + std::to_string(static_cast<int>(result)) + "/" + std::to_string(list.size()));
    };
  }
  Manager_t::StateCallback_t State(const std::string& name) {
    return [this, name](State_t state) { events.push_back(name + ":" + std::to_string(static_cast<int>(state))); };
  }
};

TEST(ShareManager, SearchesSendTheirQueriesAndRunInQueueOrder) {
  Service_t service;
  service.search = HttpReply_t(200, R"([{"id": 7}, {"id": 12}, {"id": 7}])");
  network::Factory_t network;
  zip::Factory_t zip;
  Manager_t client(network, zip);
  Recorder_t recorder;
  Manager_t::TaskHandle_t first, second, third;
  // 7 is no named gauge type; the request must still go out, and it does so with hasGraph=false.
  client.FindGauges(first, static_cast<Manager_t::GaugeType_t>(7), recorder.Result("1"), recorder.State("1"));
  client.FindGauges(second, Manager_t::GaugeType_t::Graph, recorder.Result("2"), recorder.State("2"));
  std::list<TemplateBundleMetadata_t> templates;
  client.FindTemplates(
      third, [&](std::list<TemplateBundleMetadata_t> list, ServerResult_t) { templates = list; }, nullptr);
  // The loop has not run yet, so only the start of the first search is visible.
  EXPECT_EQ((std::vector<std::string>{"1:1"}), recorder.events);
  // Tasks run one at a time in order, so the end of the third search means that the first two are
  // over as well.
  ASSERT_TRUE(RunMainUntil([&] { return third->State() == State_t::Succeeded; }));
  // A search delivers its result before it reports state 4, and the next search starts after that.
  EXPECT_EQ((std::vector<std::string>{"1:1", "1:result0/3", "1:4", "2:1", "2:result0/3", "2:4"}), recorder.events);
  // The two items with id 7 are both kept.
  EXPECT_EQ(3u, templates.size());
  const auto targets = service.Targets();
  ASSERT_EQ(3u, targets.size());
  EXPECT_NE(std::string::npos, targets[0].find("type=gauge&minRendererVersion=0&maxRendererVersion=4&hasGraph=false"));
  EXPECT_NE(std::string::npos, targets[1].find("hasGraph=true"));
  EXPECT_EQ(std::string::npos, targets[2].find("hasGraph"));
  EXPECT_NE(std::string::npos, targets[2].find("type=template"));
}

TEST(ShareManager, SearchOutcomes) {
  struct Case_t {
    const char* name;
    HttpReply_t reply;
    std::vector<std::string> events;
  };
  // A bad status still ends the task as succeeded (4), and the caller learns of it from the result
  // (4) with an empty list. An item that cannot be read fails the task (5) and the result callback
  // is not called.
  const std::vector<Case_t> cases = {
      {"not found", HttpReply_t(404, "[]"), {"s:1", "s:result4/0", "s:4"}},
      {"not an array", HttpReply_t(200, "{}"), {"s:1", "s:result0/0", "s:4"}},
      {"unreadable item", HttpReply_t(200, R"([{"id":"x"}])"), {"s:1", "s:5"}},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.name);
    Service_t service;
    service.search = c.reply;
    network::Factory_t network;
    zip::Factory_t zip;
    Manager_t client(network, zip);
    Recorder_t recorder;
    Manager_t::TaskHandle_t task;
    client.FindGauges(task, Manager_t::GaugeType_t::Gauge, recorder.Result("s"), recorder.State("s"));
    // Relies on the order of the states: Cancelled, Succeeded and Failed are 3, 4 and 5, behind
    // the states of a task that is still in progress.
    ASSERT_TRUE(RunMainUntil([&] { return task->State() >= State_t::Cancelled; }));
    // Keeps the loop going after the end so that a late or repeated callback would show up in the
    // events.
    RunMainFor(50);
    EXPECT_EQ(c.events, recorder.events);
  }
  // A service that cannot be reached answers with a bad status too.
  ServiceRoot_t closed("http://127.0.0.1:9/KavoServlet/");
  network::Factory_t network;
  zip::Factory_t zip;
  Manager_t client(network, zip);
  Recorder_t recorder;
  Manager_t::TaskHandle_t task;
  client.FindGauges(task, Manager_t::GaugeType_t::Gauge, recorder.Result("s"), recorder.State("s"));
  ASSERT_TRUE(RunMainUntil([&] { return task->State() == State_t::Succeeded; }));
  EXPECT_EQ((std::vector<std::string>{"s:1", "s:result4/0", "s:4"}), recorder.events);
}

TEST(ShareManager, CancelledSearches) {
  Service_t service;
  // The last argument delays the answer by 300 milliseconds, so both cancels arrive while the
  // first search is still waiting for it.
  service.search = HttpReply_t(200, R"([{"id": 1}])", {}, 300);
  network::Factory_t network;
  zip::Factory_t zip;
  Manager_t client(network, zip);
  Recorder_t recorder;
  Manager_t::TaskHandle_t running, waiting;
  client.FindGauges(running, Manager_t::GaugeType_t::Gauge, recorder.Result("r"), recorder.State("r"));
  client.FindGauges(waiting, Manager_t::GaugeType_t::Gauge, recorder.Result("w"), recorder.State("w"));
  // The waiting search is cancelled first, which is why "w:3" stands before "r:2" in the expected
  // events.
  client.CancelTask(waiting);
  client.CancelTask(running);
  ASSERT_TRUE(RunMainUntil([&] { return running->State() == State_t::Cancelled; }));
  RunMainFor(100);
  // The running search still delivers its answer; the waiting one never sends a request.
  EXPECT_EQ((std::vector<std::string>{"r:1", "w:3", "r:2", "r:result0/1", "r:3"}), recorder.events);
  EXPECT_EQ(1u, service.Targets().size());
}

TEST(ShareManager, UploadsAreRefusedWithoutARequest) {
  Service_t service;
  network::Factory_t network;
  zip::Factory_t zip;
  Manager_t client(network, zip);
  Recorder_t recorder;
  std::atomic<int> completions{0};
  // Starts as true so that a false at the end must have come from a completion. The second
  // completion combines its value with the first, so a true from it would not be lost either.
  std::atomic<bool> result{true};
  Manager_t::TaskHandle_t gauge, templ;
  client.UploadGauge(gauge, GaugeBundleMetadata_t(), L"/nowhere", [&](bool ok) { result = ok; ++completions; },
                     recorder.State("g"), [&](float) { recorder.events.push_back("progress"); });
  client.UploadTemplate(templ, TemplateBundleMetadata_t(), L"/nowhere", [&](bool ok) { result = result || ok; ++completions; },
                        recorder.State("t"), nullptr);
  // The template upload is queued second, so its failure implies that the gauge upload has ended
  // too.
  ASSERT_TRUE(RunMainUntil([&] { return templ->State() == State_t::Failed; }));
  EXPECT_EQ(2, completions.load());
  EXPECT_FALSE(result.load());
  // Both uploads start and fail without a progress report, although the gauge upload was given a
  // callback for it.
  EXPECT_EQ((std::vector<std::string>{"g:1", "g:5", "t:1", "t:5"}), recorder.events);
  EXPECT_EQ(0u, service.server.RequestCount());
}

TEST(ShareManager, ClientDestroyedWhileASearchRuns) {
  Service_t service;
  service.search = HttpReply_t(200, "[]", {}, 200);
  network::Factory_t network;
  zip::Factory_t zip;
  // Held by pointer so that the test can destroy the client in the middle of a search; the 200
  // millisecond delay of the answer keeps the search unfinished until then.
  auto client = std::make_unique<Manager_t>(network, zip);
  Recorder_t recorder;
  Manager_t::TaskHandle_t task;
  client->FindGauges(task, Manager_t::GaugeType_t::Gauge, recorder.Result("s"), recorder.State("s"));
  client.reset();
  // The search ends after its client is gone: its end reaches nothing (ASan watches).
  ASSERT_TRUE(RunMainUntil([&] { return recorder.events.size() == 2; }));
  RunMainFor(100);
  EXPECT_EQ((std::vector<std::string>{"s:1", "s:result0/0"}), recorder.events);
  // The result was delivered, but the end of the task finds no manager, so the state never leaves
  // Running.
  EXPECT_EQ(State_t::Running, task->State());
}

// ---- Downloads ----

// Writes a zip archive with python's zipfile module; entries are (name, contents) and a
// name starting with "@" is written as a symbolic link to its contents.
std::string MakeZip(const std::filesystem::path& folder, const std::vector<std::pair<std::string, std::string>>& entries) {
  // The entries travel to the script as a JSON list of [name, contents] pairs, which keeps names
  // with "..", slashes or quotes intact without any shell quoting.
  Json::Value list(Json::arrayValue);
  for (const auto& [name, data] : entries) {
    Json::Value entry;
    entry.append(name);
    entry.append(data);
    list.append(entry);
  }
  const auto listFile = folder / "entries.json";
  // The temporary stream is closed at the end of the statement, so the file is complete before
  // python opens it; the script below is written the same way.
  std::ofstream(listFile) << Json::FastWriter().write(list);
  const auto script = folder / "make_zip.py";
  // The upper 16 bits of external_attr carry the Unix mode when create_system is 3. The octal
  // 120777 marks a symbolic link, whose target is the entry's contents, so "@link" with ".."
  // becomes a link named "link" to the parent folder.
  std::ofstream(script) << "import json, sys, zipfile\n"
                           "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                           "    for name, data in json.load(open(sys.argv[2])):\n"
                           "        if name.startswith('@'):\n"
                           "            info = zipfile.ZipInfo(name[1:])\n"
                           "            info.create_system = 3\n"
                           "            info.external_attr = 0o120777 << 16\n"
                           "            z.writestr(info, data)\n"
                           "        else:\n"
                           "            z.writestr(zipfile.ZipInfo(name), data)\n";
  const auto archive = folder / "bundle.zip";
  // The function returns a value, so a failed script can be reported but cannot end the test here;
  // an archive that was not written then reads as an empty string.
  EXPECT_EQ(0, tlx::test::Spawn({"/usr/bin/python3", script.string(), archive.string(), listFile.string()}));
  return ReadFile(archive);
}

// The zip factory of the program, noting which thread unpacks.
class WatchedZipFactory_t : public zip::FactoryIntf_t {
 public:
  class Unzip_t : public zip::UnzipFileIntf_t {
   public:
    // The thread id belongs to the factory and is held by reference, so the factory must outlive
    // the unzip objects it hands out.
    Unzip_t(base::memory::chk_unique_ptr<zip::UnzipFileIntf_t> inner, std::thread::id& thread)
        : mInner(std::move(inner)), mThread(thread) {}
    void Password(std::wstring const& password) override { mInner->Password(password); }
    void ProgressMonitor(zip::ProgressMonitorIntf_t& monitor) override { mInner->ProgressMonitor(monitor); }
    void Unzip(std::wstring const& folder) override {
      // Noted before unpacking starts, so it is set even if the inner call throws.
      mThread = std::this_thread::get_id();
      mInner->Unzip(folder);
    }
    void GetSizeInfo(unsigned int& count, unsigned long long& bytes) override { mInner->GetSizeInfo(count, bytes); }

   private:
    base::memory::chk_unique_ptr<zip::UnzipFileIntf_t> mInner;
    std::thread::id& mThread;
  };

  base::memory::chk_unique_ptr<zip::UnzipFileIntf_t> CreateUnzipFile(std::wstring const& path) const override {
    return base::memory::chk_unique_ptr<zip::UnzipFileIntf_t>(new Unzip_t(mZip.CreateUnzipFile(path), unzipThread));
  }

  // Mutable because CreateUnzipFile is const. A default id means that nothing has been unpacked
  // yet.
  mutable std::thread::id unzipThread;

 private:
  zip::Factory_t mZip;
};

// The guid is the part the download tests rely on: it appears in the address request.
GaugeBundleMetadata_t Bundle(const std::wstring& guid) {
  return GaugeBundleMetadata_t(BundleMetadata_t(1, guid, L"", 4, L""), GaugeMetadata_t());
}

TEST(ShareDownload, BundleIsUnpackedWithoutItsMacosxFolder) {
  tlx::test::TempFolder_t folder;
  Service_t service;
  service.archive = HttpReply_t(200, MakeZip(folder.Path(), {{"Speedo.cwg", "{}"},
                                                             {"images/dial.png", "png"},
                                                             {"__MACOSX/._Speedo.cwg", "junk"}}));
  network::Factory_t network;
  WatchedZipFactory_t zip;
  Manager_t client(network, zip);
  // Neither this folder nor its parent exists yet, so the download has to create both levels.
  const auto destination = folder.Path() / "Downloaded" / "GUID-1";
  std::vector<std::string> events;
  Manager_t::TaskHandle_t download, next;
  client.DownloadGauge(
      download, Bundle(L"GUID-1"), base::string::FromUtf8(destination.string()),
      [&](bool ok) {
        events.push_back(ok ? "done:true" : "done:false");
        // The next task has already been started when this completion runs.
        events.push_back(next && next->State() == State_t::Running ? "next running" : "next not running");
      },
      [&](State_t) { events.push_back("state"); }, [&](float) { events.push_back("progress"); });
  // Queued behind the download, so that the completion above can see whether the queue has already
  // moved on. It captures the handle by reference, which is empty until this call fills it. Null
  // callbacks are accepted.
  client.FindGauges(next, Manager_t::GaugeType_t::Gauge, nullptr, nullptr);
  ASSERT_TRUE(RunMainUntil([&] { return next->State() == State_t::Succeeded; }));
  // The completion comes once, and the state and progress callbacks given to DownloadGauge are not
  // called at all.
  EXPECT_EQ((std::vector<std::string>{"done:true", "next running"}), events);
  EXPECT_EQ("{}", ReadFile(destination / "Speedo.cwg"));
  EXPECT_EQ("png", ReadFile(destination / "images" / "dial.png"));
  EXPECT_FALSE(std::filesystem::exists(destination / "__MACOSX"));
  // A default id would mean that the watched factory was never used, and the comparison with the
  // main thread below would then prove nothing.
  EXPECT_NE(std::thread::id(), zip.unzipThread);
  EXPECT_NE(std::this_thread::get_id(), zip.unzipThread);  // unpacking keeps the main thread free
  const auto targets = service.Targets();
  // The search adds a request of its own behind the two of the download.
  ASSERT_GE(targets.size(), 2u);
  EXPECT_EQ("/KavoServlet/Download?guid=GUID-1", targets[0]);
  EXPECT_EQ("/data.zip", targets[1]);
}

TEST(ShareDownload, FailuresEndWithFalseAndLeaveNoTemporaryArchive) {
  struct Case_t {
    const char* name;
    std::string payload;
    HttpReply_t archive;
    size_t requests;
  };
  // An empty payload field leaves the service's usual answer in place, so those cases reach the
  // archive and count two requests. The first two cases stop at the address answer, and their
  // archive "x" is never fetched.
  const std::vector<Case_t> cases = {
      {"empty payload", R"({"payload": ""})", HttpReply_t(200, "x"), 1},
      {"payload of the wrong type", R"({"payload": 5})", HttpReply_t(200, "x"), 1},
      {"archive missing", "", HttpReply_t(404, "gone"), 2},
      {"not an archive", "", HttpReply_t(200, "this is no zip"), 2},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.name);
    tlx::test::TempFolder_t folder;
    Service_t service;
    service.payload = c.payload;
    service.archive = c.archive;
    network::Factory_t network;
    zip::Factory_t zip;
    Manager_t client(network, zip);
    std::optional<bool> result;
    Manager_t::TaskHandle_t download;
    const auto destination = folder.Path() / "GUID-2";
    client.DownloadGauge(download, Bundle(L"GUID-2"), base::string::FromUtf8(destination.string()),
                         [&](bool ok) { result = ok; }, nullptr, nullptr);
    ASSERT_TRUE(RunMainUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_EQ(State_t::Failed, download->State());
    EXPECT_EQ(c.requests, service.server.RequestCount());
    EXPECT_FALSE(std::filesystem::exists(destination));
    // The path has to be read while the task is still held, because the handle is given up before
    // the check below.
    const std::wstring temporary = std::dynamic_pointer_cast<OverlayDownloadTask_t const>(download)->TemporaryPath();
    // Drops this test's hold on the task, and the loop then gets time to finish what is left, so
    // the check sees the state after the download is completely over.
    download.reset();
    RunMainFor(50);
    EXPECT_FALSE(std::filesystem::exists(base::string::ToUtf8(temporary)));
  }
}

TEST(ShareDownload, BundlesThatReachOutsideTheirFolderAreRefused) {
  struct Case_t {
    const char* name;
    std::vector<std::pair<std::string, std::string>> entries;
  };
  // From the folder GUID-3 all but the absolute path aim at gauges/escaped.txt: "a/../.." goes one
  // level down and two up, and "link" is itself the parent folder. The first case begins with a
  // harmless entry to show that the whole bundle is refused and not just the bad entry.
  const std::vector<Case_t> cases = {
      {"parent folder", {{"ok.cwg", "{}"}, {"../escaped.txt", "x"}}},
      {"deeper parent folder", {{"a/../../escaped.txt", "x"}}},
      {"absolute path", {{"/tmp/escaped-share-test.txt", "x"}}},
      {"link", {{"@link", ".."}, {"link/escaped.txt", "x"}}},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.name);
    tlx::test::TempFolder_t folder;
    Service_t service;
    service.archive = HttpReply_t(200, MakeZip(folder.Path(), c.entries));
    network::Factory_t network;
    zip::Factory_t zip;
    Manager_t client(network, zip);
    std::optional<bool> result;
    Manager_t::TaskHandle_t download;
    // Two levels below the test's folder, so that a file escaping by one or by two levels still
    // lands where the checks look for it.
    const auto destination = folder.Path() / "gauges" / "GUID-3";
    client.DownloadGauge(download, Bundle(L"GUID-3"), base::string::FromUtf8(destination.string()),
                         [&](bool ok) { result = ok; }, nullptr, nullptr);
    ASSERT_TRUE(RunMainUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "gauges" / "escaped.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "escaped.txt"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/escaped-share-test.txt"));
    EXPECT_FALSE(std::filesystem::exists(destination));  // the folder this download made is gone again
  }
}

TEST(ShareDownload, InstalledGaugeReadsNoPictureFromOutsideItsFolder) {
  tlx::test::TempFolder_t folder;
  // Lies next to the bundle's folder, exactly where "../secret.png" leads from GUID-6. The file
  // exists, so the refusal below cannot be put down to a missing picture.
  std::ofstream(folder.Path() / "secret.png") << "not for gauges";
  Service_t service;
  const std::string component = R"({"type": "image", "frame": {"x": 0, "y": 0, "width": 4, "height": 4},
                                    "imagePath": "../secret.png"})";
  service.archive = HttpReply_t(200, MakeZip(folder.Path(), {{"Speedo.cwg", component}}));
  network::Factory_t network;
  zip::Factory_t zip;
  Manager_t client(network, zip);
  std::optional<bool> result;
  Manager_t::TaskHandle_t download;
  const auto destination = folder.Path() / "GUID-6";
  client.DownloadGauge(download, Bundle(L"GUID-6"), base::string::FromUtf8(destination.string()),
                       [&](bool ok) { result = ok; }, nullptr, nullptr);
  ASSERT_TRUE(RunMainUntil([&] { return result.has_value(); }));
  // The archive's entry names stay inside the folder, so the download succeeds; the path inside
  // the component is judged only when the component is read.
  ASSERT_TRUE(*result);
  Json::Value json;
  ASSERT_TRUE(Json::Reader().parse(ReadFile(destination / "Speedo.cwg"), json));
  std::wstringstream errors;
  // Image paths are resolved against the folder passed here.
  const hud::ImageComponent_t image(json, base::string::FromUtf8(destination.string()) + L"/", errors);
  EXPECT_EQ(L"", image.ImagePath());  // the name that leaves the bundle's folder is refused
  EXPECT_NE(L"", errors.str());
}

TEST(ShareDownload, ExistingFolderKeepsItsFilesWhenUnpackingFails) {
  tlx::test::TempFolder_t folder;
  Service_t service;
  service.archive = HttpReply_t(200, MakeZip(folder.Path(), {{"../escaped.txt", "x"}}));
  const auto destination = folder.Path() / "GUID-4";
  // This folder exists before the download starts. A failed download removes a folder it made
  // itself, but must leave this one and its file alone.
  std::filesystem::create_directories(destination);
  std::ofstream(destination / "earlier.cwg") << "kept";
  network::Factory_t network;
  zip::Factory_t zip;
  Manager_t client(network, zip);
  std::optional<bool> result;
  Manager_t::TaskHandle_t download;
  client.DownloadGauge(download, Bundle(L"GUID-4"), base::string::FromUtf8(destination.string()),
                       [&](bool ok) { result = ok; }, nullptr, nullptr);
  ASSERT_TRUE(RunMainUntil([&] { return result.has_value(); }));
  EXPECT_FALSE(*result);
  EXPECT_EQ("kept", ReadFile(destination / "earlier.cwg"));
}

TEST(ShareDownload, CancelStopsTheTransfer) {
  tlx::test::TempFolder_t folder;
  Service_t service;
  // The archive's headers come at once, its body only after a minute.
  service.archive = HttpReply_t(200, MakeZip(folder.Path(), {{"a.cwg", "{}"}}), {}, 60000);
  network::Factory_t network;
  zip::Factory_t zip;
  // The task is put into a queue directly rather than through Manager_t, because DownloadGauge
  // does not pass the states on and this test compares them.
  TaskManager_t queue;
  std::vector<State_t> states;
  std::optional<bool> result;
  const auto destination = folder.Path() / "GUID-5";
  base::memory::chk_shared_ptr<Task_t> task(new OverlayDownloadTask_t(
      L"GUID-5", base::string::FromUtf8(destination.string()), network, zip, [&](bool ok) { result = ok; },
      [&](State_t state) { states.push_back(state); }));
  queue.AddToTaskQueue(task);
  // Waits at most about 10 seconds (1000 rounds of 10 milliseconds) for the second request, the
  // one for the archive. The loop has to run in between, as a plain sleep would not let the
  // download get that far.
  for (int i = 0; i < 1000 && service.server.RequestCount() < 2; ++i) {
    RunMainFor(10);
  }
  ASSERT_EQ(2u, service.server.RequestCount());
  queue.CancelTask(task.shared());
  // The limit of 20 seconds lies well below the 60 seconds the body takes, so a cancel that waited
  // for the transfer to finish would fail here.
  ASSERT_TRUE(RunMainUntil([&] { return result.has_value(); }, 20));
  EXPECT_FALSE(*result);
  EXPECT_EQ((std::vector<State_t>{State_t::Running, State_t::CancelRequested, State_t::Cancelled}), states);
  EXPECT_FALSE(std::filesystem::exists(destination / "a.cwg"));
}

// The archive waits between its download and its unpacking in a folder nobody else can
// enter: a folder of the program's name that another local user made first in the shared
// temporary folder is never used, and one planted in the user's own folder (another
// user's, or a link) stops the download before the archive is fetched.
TEST(ShareDownload, TemporaryArchiveLiesInAFolderOnlyTheUserCanEnter) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a folder of another user needs root";
  namespace fs = std::filesystem;
  // The folders below are removed and planted again: only in a temporary folder of the
  // test run's own (ctest gives one), never in the machine's shared one.
  const char* const tmpdir = std::getenv("TMPDIR");
  std::error_code unresolved;
  // Links are resolved first, so a TMPDIR that merely leads to /tmp is recognised too. A missing
  // or relative TMPDIR gives an empty path, and errors go into the code instead of being thrown;
  // all of these skip the test.
  const fs::path temporary =
      tmpdir != nullptr && tmpdir[0] == '/' ? fs::weakly_canonical(tmpdir, unresolved) : fs::path();
  if (temporary.empty() || unresolved || temporary == fs::path("/tmp") || temporary == fs::path("/")) {
    GTEST_SKIP() << "replaces folders in the temporary folder: run with a TMPDIR of the test's own";
  }
  // Any user id but that of the test will do; the test runs as root, which is 0.
  const uid_t stranger = 65534;
  const std::string product = base::string::ToUtf8(base::system::AppMetaData().ProductName());
  // Without the program's name the paths below would be the temporary folders themselves.
  ASSERT_FALSE(product.empty());
  const fs::path shared = fs::path(base::file::platform::UserTempFolderName()).parent_path() / product;
  const fs::path own = fs::path(base::file::platform::UserTempFolder()) / product;
  // These checks stand before the first remove_all: a product name with a slash in it would make
  // the paths end somewhere else.
  ASSERT_EQ(fs::path(product), shared.filename());
  ASSERT_EQ(fs::path(product), own.filename());
  ASSERT_NE(shared, own);
  // The mode is set separately because the one given by create_directory is cut down by the umask.
  // A failed ASSERT in here leaves the lambda only, not the test.
  auto plantFolder = [&](const fs::path& path) {
    fs::remove_all(path);
    fs::create_directory(path);
    ASSERT_EQ(0, ::chown(path.c_str(), stranger, stranger));
    ASSERT_EQ(0, ::chmod(path.c_str(), 0777));
  };
  // lstat does not follow links, so a link to a private folder does not count as a folder. The
  // mask 077 covers the rights of group and others: mode 0700 leaves 0 and passes, 0777 leaves 077
  // and does not.
  auto privateToUs = [](const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
  };

  // Another user's folder of the program's name in the shared temporary folder.
  plantFolder(shared);
  {
    // Lives in a block of its own, so the temporary file is given up before the planted folder is
    // removed.
    SmartTempFile_t temporary;
    const fs::path path(base::string::ToUtf8(temporary.Path()));
    ASSERT_FALSE(path.empty());
    EXPECT_NE(path.parent_path(), shared);
    EXPECT_TRUE(privateToUs(path.parent_path())) << path;
    // The folder above must be closed as well, since whoever can write there could replace the
    // inner one.
    EXPECT_TRUE(privateToUs(path.parent_path().parent_path())) << path;
  }
  fs::remove_all(shared);

  tlx::test::TempFolder_t folder;
  struct Case_t {
    const char* name;
    std::function<void()> plant;
  };
  const std::vector<Case_t> cases = {
      {"another user's folder", [&] { plantFolder(own); }},
      {"a link to a folder open to all", [&] {
         // The target is made by this process and so belongs to the same user; the case shows that
         // a link is refused even then.
         fs::remove_all(own);
         fs::create_directory(folder.Path() / "open");
         fs::permissions(folder.Path() / "open", fs::perms::all);
         fs::create_directory_symlink(folder.Path() / "open", own);
       }},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.name);
    c.plant();
    // The refusal shows as an empty path and not as an exception.
    EXPECT_EQ(L"", SmartTempFile_t().Path());
    Service_t service;
    service.archive = HttpReply_t(200, MakeZip(folder.Path(), {{"a.cwg", "{}"}}));
    network::Factory_t network;
    zip::Factory_t zip;
    Manager_t client(network, zip);
    std::optional<bool> result;
    Manager_t::TaskHandle_t download;
    const auto destination = folder.Path() / "GUID-7";
    client.DownloadGauge(download, Bundle(L"GUID-7"), base::string::FromUtf8(destination.string()),
                         [&](bool ok) { result = ok; }, nullptr, nullptr);
    ASSERT_TRUE(RunMainUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    // The address is asked for, but the download ends before /data.zip is requested.
    EXPECT_EQ((std::vector<std::string>{"/KavoServlet/Download?guid=GUID-7"}), service.Targets());
    EXPECT_FALSE(fs::exists(destination));
    // For the link case this removes the link itself and leaves its target. The next case and the
    // final check need the name to be free.
    fs::remove_all(own);
  }
  // With the planted entries gone the same path can be made into a private folder again, so the
  // refusals came from what was planted there.
  EXPECT_TRUE(base::file::platform::MakePrivateFolder(own.string()));
}

}  // namespace hud_shareclienttests
