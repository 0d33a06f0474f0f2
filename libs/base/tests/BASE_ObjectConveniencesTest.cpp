/*
 * Covers unique file URLs, URLs from typed text, the multiple-values token, and running blocks
 * later or on the main thread. The URL tests create real files, because the answers depend on what
 * exists on disk. The threading tests drive run loops by hand: a scheduled block runs only while
 * the loop of its thread is being run, and the deadlines keep a failure from hanging.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "BASE_ObjectConveniences.h"
#include "FND_RunLoop.h"
#include "TLX_TestFolder.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace base_objectconveniencestest {

fnd::RunLoopTime_t In(std::chrono::milliseconds ms) { return fnd::RunLoopClock_t::now() + ms; }

struct Folder_t : tlx::test::TempFolder_t {
  // The base class creates the folder before path is initialized, which canonical needs because it
  // fails on a missing path. Resolving links gives the URLs one fixed spelling.
  Folder_t() : TempFolder_t("conv"), path(fs::canonical(mFolder).string()) {}
  void Touch(const std::string& name) const { std::ofstream(path + "/" + name) << "x"; }
  // Nothing is escaped here, so callers pass names already percent-encoded, such as
  // "movie%202.mov".
  std::string Url(const std::string& name) const { return "file://" + path + "/" + name; }
  std::string path;
};

TEST(ObjectConveniences, UniqueFileUrlNumbersTakenNames) {
  Folder_t folder;
  EXPECT_EQ(NSURLAdditions::uniqueFileUrl(folder.Url("movie.mov")), folder.Url("movie.mov"));
  folder.Touch("movie.mov");
  EXPECT_EQ(NSURLAdditions::uniqueFileUrl(folder.Url("movie.mov")), folder.Url("movie%202.mov"));
  folder.Touch("movie 2.mov");
  EXPECT_EQ(NSURLAdditions::uniqueFileUrl(folder.Url("movie.mov")), folder.Url("movie%203.mov"));
  folder.Touch("README");
  // Without an extension the number goes to the end of the name.
  EXPECT_EQ(NSURLAdditions::uniqueFileUrl(folder.Url("README")), folder.Url("README%202"));
  folder.Touch("grab.png");
  // Numbers 2 to 254 are all taken, and 254 is still the answer: counting ends there, so the
  // returned name may already exist.
  for (int i = 2; i <= 254; ++i) folder.Touch("grab " + std::to_string(i) + ".png");
  EXPECT_EQ(NSURLAdditions::uniqueFileUrl(folder.Url("grab.png")), folder.Url("grab%20254.png"));
}

TEST(ObjectConveniences, UrlWithFreeformString) {
  Folder_t folder;
  // An existing folder gets a closing slash, an existing file does not.
  EXPECT_EQ(NSURLAdditions::urlWithFreeformString(folder.path), "file://" + folder.path + "/");
  folder.Touch("a b.gpx");
  EXPECT_EQ(NSURLAdditions::urlWithFreeformString(folder.path + "/a b.gpx"), folder.Url("a%20b.gpx"));
  EXPECT_EQ(NSURLAdditions::urlWithFreeformString("www.example.com/page?x=1"), "http://www.example.com/page?x=1");
  // Escapes already present stay as they are; "%20" does not become "%2520".
  EXPECT_EQ(NSURLAdditions::urlWithFreeformString("https://example.com/a%20b"), "https://example.com/a%20b");
  EXPECT_EQ(NSURLAdditions::urlWithFreeformString("ftp://example.com"), "ftp://example.com");
  EXPECT_EQ(NSURLAdditions::urlWithFreeformString("not a url"), std::nullopt);
  // "%zz" is no hexadecimal escape, so the text is rejected.
  EXPECT_EQ(NSURLAdditions::urlWithFreeformString("http://bad%zz"), std::nullopt);
}

TEST(ObjectConveniences, MultipleTokenString) {
  const std::string token = MultipleTokenString::multipleTokenString();
  EXPECT_EQ(token, "<Multiple Values>");
  EXPECT_TRUE(MultipleTokenString::isMultipleTokenString("<Multiple Values>"));
  EXPECT_FALSE(MultipleTokenString::isMultipleTokenString("Multiple Values"));
  EXPECT_FALSE(MultipleTokenString::isMultipleTokenString("<multiple values>"));
}

TEST(MainThread, PerformBlockRunsOnceLaterOnTheSchedulingThread) {
  std::atomic<int> calls{0};
  std::thread::id ranOn;
  std::thread::id workerId;
  std::thread worker([&] {
    workerId = std::this_thread::get_id();
    const auto start = fnd::RunLoopClock_t::now();
    NSObjectAdditions::performBlock(
        [&] {
          ranOn = std::this_thread::get_id();
          ++calls;
        },
        0.05);
    // The delay alone triggers nothing: the worker has not run its loop yet.
    EXPECT_EQ(calls.load(), 0);
    fnd::RunLoop_t::Current().RunUntil([&] { return calls.load() > 0; }, In(3000ms));
    EXPECT_GE(fnd::RunLoopClock_t::now() - start, 50ms);
    // Keeps the loop running a little longer, so that a second call of the block would show up in
    // the count.
    fnd::RunLoop_t::Current().RunUntil(In(100ms));
  });
  // After the join, the plain variables ranOn and workerId can be read without a data race.
  worker.join();
  EXPECT_EQ(calls.load(), 1);
  EXPECT_EQ(ranOn, workerId);
}

TEST(MainThread, PerformBlockOnMainThreadWaitsWhenAsked) {
  const auto mainId = std::this_thread::get_id();
  std::atomic<bool> workerReturned{false};
  std::atomic<bool> ranOnMain{false};
  std::thread worker([&] {
    NSObjectAdditions::performBlockOnMainThread([&] { ranOnMain = std::this_thread::get_id() == mainId; }, true);
    EXPECT_TRUE(ranOnMain.load());  // it ran before the call returned
    workerReturned = true;
  });
  // The worker stays blocked until the main loop has run the block.
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(workerReturned.load());
  // Has to come before the join: the worker waits for this thread to run the block, so joining
  // first would block both for good.
  EXPECT_TRUE(fnd::RunLoop_t::Main().RunUntil([&] { return ranOnMain.load(); }, In(5000ms)));
  worker.join();
  EXPECT_TRUE(workerReturned.load());

  bool inline_ = false;
  // On the main thread itself a waiting call runs the block at once, since nobody else could run
  // the queue meanwhile.
  NSObjectAdditions::performBlockOnMainThread([&] { inline_ = true; }, true);
  EXPECT_TRUE(inline_);
  bool later = false;
  // Without waiting, the block is put off even on the main thread until its loop runs.
  NSObjectAdditions::performBlockOnMainThread([&] { later = true; }, false);
  EXPECT_FALSE(later);
  EXPECT_TRUE(fnd::RunLoop_t::Main().RunUntil([&] { return later; }, In(2000ms)));
}

}  // namespace base_objectconveniencestest
