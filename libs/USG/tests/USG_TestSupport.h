// Helpers of the usage library's tests: a clock whose sleeps cost no time, the update
// service as a loopback server, the process's caches folder, and waiting for the queue.
#pragma once

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "TLX_HttpServer.h"
#include "TLX_TestFolder.h"
#include "USG_Clock.h"
#include "USG_QueryQueue.h"
#include "WIN_RegKey.h"
#include "WIN_RegValue.h"

namespace usgtest {

using namespace std::chrono_literals;

// No test reaches the maker's update service: until a test serves it on loopback, it is a
// closed port on loopback.
class LoopbackUpdateService_t : public ::testing::Environment {
 public:
  void SetUp() override {
    win::reg_detail::Stored_t<std::wstring>::Write(win::SettingsKey(), L"UpdateWebServer", L"127.0.0.1");
    win::reg_detail::Stored_t<unsigned int>::Write(win::SettingsKey(), L"UpdateServerPort", 9u);
  }
};
inline const ::testing::Environment* const kLoopbackUpdateService =
    ::testing::AddGlobalTestEnvironment(new LoopbackUpdateService_t);

// Waits up to a minute (real time) for the condition; it returns as soon as it holds. The
// worker's database writes each wait for the disk, which a busy machine can slow to tens of
// milliseconds a write.
template <class Condition_t>
bool WaitFor(Condition_t&& condition) {
  const auto end = std::chrono::steady_clock::now() + 60s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// A clock that starts at a fixed time and moves only when the test says so. While it is
// advancing, each sleep adds its span at once, so a time-out runs out without waiting;
// otherwise a sleep is a short real pause and the time stands, so work on other threads
// (the worker writing the database) takes no time on this clock.
class FakeClock_t : public usg::Clock_t {
 public:
  FakeClock_t() { usg::SetClock(this); }
  ~FakeClock_t() override { usg::SetClock(nullptr); }
  glo::Time_t Now() override { return glo::Time_t(static_cast<long>(kStart + mMicroseconds.load() / 1000000)); }
  void SleepFor(std::chrono::microseconds span) override {
    ++mSleeps;
    if (mAdvancing) mMicroseconds += span.count();
    std::this_thread::sleep_for(100us);
  }
  void SetAdvancing(bool advancing) { mAdvancing = advancing; }
  // Moves the clock without a sleep.
  void Advance(std::chrono::seconds span) { mMicroseconds += span.count() * 1000000; }
  int Sleeps() const { return mSleeps.load(); }
  double Seconds() const { return mMicroseconds.load() / 1e6; }

  static constexpr long kStart = 1700000000L;

 private:
  std::atomic<long long> mMicroseconds{0};
  std::atomic<int> mSleeps{0};
  std::atomic<bool> mAdvancing{false};
};

// The usage database in a private caches folder, made before its first use; the folder.
inline const std::filesystem::path& PrivateCaches() {
  static tlx::test::TempFolder_t folder("usgtest.");
  if (::getenv("USG_TEST_CACHE_SET") == nullptr) {
    ::setenv("XDG_CACHE_HOME", folder.Path().string().c_str(), 1);
    ::setenv("USG_TEST_CACHE_SET", "1", 1);
  }
  return folder.Path();
}

// "<Responses>" of the program update schema with one Response for the part number that
// lists the given number of update files (each newer than any running build).
inline std::string PermissionAnswer(const std::string& partNumber, int files) {
  std::string updates;
  for (int i = 0; i < files; ++i) {
    updates.append("<Update><Version><VersionMajor>99</VersionMajor><VersionMinor>")
        .append(std::to_string(i))
        .append("</VersionMinor><BuildMajor>0</BuildMajor><BuildMinor>0</BuildMinor><BuildType>Release</BuildType>"
                "</Version><ChangeDescriptionFile>x</ChangeDescriptionFile><UpdateFile><Location>"
                "https://example.invalid/App.deb</Location><Size>1</Size></UpdateFile></Update>");
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Responses "
         "xmlns=\"http://www.talvex.com/xmlschemas/PcSoftwareUpdate/v2\"><Response><RequestedPartNumber>" +
         partNumber + "</RequestedPartNumber>" + updates + "</Response></Responses>";
}

// The update service on loopback, named in the settings for its lifetime. Its answer can be
// changed, and held back until Release().
class UpdateService_t {
 public:
  explicit UpdateService_t(std::string answer, int status = 200) : mAnswer(std::move(answer)), mStatus(status) {
    mServer = std::make_unique<tlx::test::HttpServer_t>([this](const tlx::test::HttpRequest_t&) {
      std::unique_lock<std::mutex> lock(mMutex);
      mReleased.wait(lock, [this] { return !mHold; });
      return tlx::test::HttpReply_t(mStatus, mAnswer);
    });
    win::reg_detail::Stored_t<std::wstring>::Write(win::SettingsKey(), L"UpdateWebServer", L"127.0.0.1");
    win::reg_detail::Stored_t<unsigned int>::Write(win::SettingsKey(), L"UpdateServerPort",
                                                   static_cast<unsigned int>(mServer->Port()));
  }
  ~UpdateService_t() {
    Release();
    mServer.reset();
    // A closed port: whatever still asks fails at once, and nothing reaches a real host.
    win::reg_detail::Stored_t<unsigned int>::Write(win::SettingsKey(), L"UpdateServerPort", 9u);
  }
  void Hold() {
    std::lock_guard<std::mutex> lock(mMutex);
    mHold = true;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mHold = false;
    }
    mReleased.notify_all();
  }
  size_t RequestCount() const { return mServer->RequestCount(); }
  // The posted document of the first request, the form encoding undone.
  std::string FirstDocument() const {
    const std::string body = mServer->Requests().at(0).body;
    std::string out;
    for (size_t i = body.rfind("req=", 0) == 0 ? 4 : 0; i < body.size(); ++i) {
      if (body[i] == '%' && i + 2 < body.size()) {
        out += static_cast<char>(std::stoi(body.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        out += body[i] == '+' ? ' ' : body[i];
      }
    }
    return out;
  }

 private:
  std::mutex mMutex;
  std::condition_variable mReleased;
  bool mHold = false;
  std::string mAnswer;
  int mStatus;
  std::unique_ptr<tlx::test::HttpServer_t> mServer;
};

}  // namespace usgtest
