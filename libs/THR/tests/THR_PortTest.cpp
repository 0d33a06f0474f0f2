/*
 * Exercises message ports between threads and the per-thread cache: name registration, ordered
 * delivery, full queues, failing handlers and destroyed ports. A recorder behind a port stores
 * what arrives, and messages reach it when the port's own thread turns its run loop, so the tests
 * either pump that loop with a time bound or hold it still on purpose. SendValue builds the
 * one-number message the recorder pops. The port limits belong to the whole process, so tests that
 * shrink them hold a guard that puts them back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "THR_Exception.h"
#include "THR_MessagePort.h"
#include "THR_Port.h"
#include "THR_Stack.h"
#include "THR_Thread.h"
#include "THR_ThreadLocalCache.h"
#include "ThrTestSupport.h"

namespace thr_porttest {

using namespace std::chrono_literals;
using thr::test::Handoff_t;
using thr::test::PumpUntil;

// Records what reaches a local port; used on one thread only.
class Recorder_t : public thr::MessageHandlerIntf_t {
 public:
  // Pops the single number of the message. The reply port's name lay above it and has already been
  // taken off, arriving here as an argument.
  void ProcessMessage(thr::Stack_t& stack, unsigned int kind, const std::wstring& replyPortName) override {
    unsigned int value = 0;
    stack >> value;
    kinds.push_back(kind);
    values.push_back(value);
    replyNames.push_back(replyPortName);
  }
  std::vector<unsigned int> kinds;
  std::vector<unsigned int> values;
  std::vector<std::wstring> replyNames;
};

// Restores the port limits of the process when the test ends.
struct LimitsGuard_t {
  // Read when the guard is constructed, so the guard must be declared before the test calls
  // SetLimits.
  thr::MessagePort_t::Limits_t saved = thr::MessagePort_t::Limits();
  ~LimitsGuard_t() { thr::MessagePort_t::SetLimits(saved); }
};

void SendValue(const thr::MessagePort_t& from, unsigned int kind, unsigned int value, const std::wstring& to) {
  thr::Stack_t stack;
  stack << value;
  from.SendStack(kind, stack, to);
}

TEST(ThrPort, NamesAreRegisteredUniqueAndPrefixed) {
  thr::test::Watchdog_t watchdog;
  Recorder_t recorder;
  std::wstring name;
  {
    thr::MessagePort_t a(&recorder);
    thr::MessagePort_t b(&recorder);
    name = a.Name();
    EXPECT_NE(a.Name(), b.Name());
    EXPECT_EQ(a.Name().rfind(thr::AppGroupPrefix() + L".", 0), 0u);
    // The prefix, one dot and 36 characters, the length of a UUID text.
    EXPECT_EQ(a.Name().size(), thr::AppGroupPrefix().size() + 1 + 36);
    EXPECT_TRUE(thr::MessagePort_t::IsRegistered(name));
    EXPECT_NO_THROW(thr::MessagePort_t remote(name));
  }
  EXPECT_FALSE(thr::MessagePort_t::IsRegistered(name));
  // Building a port from a name needs a registered owner: it worked inside the block and throws
  // now that the owner is destroyed.
  EXPECT_THROW(thr::MessagePort_t remote(name), thr::Exception_t);
}

TEST(ThrPort, SendToUnregisteredNameSendsNothing) {
  thr::test::Watchdog_t watchdog;
  Recorder_t recorder;
  thr::MessagePort_t port(&recorder);
  thr::Stack_t stack;
  stack << 5u;
  EXPECT_THROW(port.SendStack(thr::kAsyncCallMessage, stack, L"no.such.port"), thr::Exception_t);
  // The reply port name was pushed before the failure and stays on the stack.
  std::wstring pushedName;
  stack >> pushedName;
  EXPECT_EQ(pushedName, port.Name());
}

TEST(ThrPort, DeliveredInOrderOnlyWhileTheOwnerRunsItsLoop) {
  thr::test::Watchdog_t watchdog;
  Recorder_t recorder;
  thr::MessagePort_t port(&recorder);
  const std::wstring name = port.Name();
  std::atomic<bool> sent{false};
  std::wstring senderName;
  std::thread sender([&] {
    Recorder_t unused;
    thr::MessagePort_t own(&unused);
    // A plain string is enough here, because the test reads it only after joining the sender.
    senderName = own.Name();
    // The kinds alternate so that a kind paired with the wrong value shows up: i = 1 gives 100 + 1
    // * 100 = 200, i = 2 gives 100.
    for (unsigned int i = 1; i <= 20; ++i) SendValue(own, 100 + i % 2 * 100, i, name);
    sent.store(true);
  });
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!sent.load() && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  sender.join();
  ASSERT_TRUE(sent.load());
  // Queued, but the owner has not run its loop yet.
  EXPECT_TRUE(recorder.values.empty());
  // The sender and its port are gone by now; what they queued must still arrive.
  ASSERT_TRUE(PumpUntil([&] { return recorder.values.size() == 20; }));
  for (unsigned int i = 1; i <= 20; ++i) {
    EXPECT_EQ(recorder.values[i - 1], i);
    EXPECT_EQ(recorder.kinds[i - 1], 100 + i % 2 * 100);
  }
  EXPECT_EQ(recorder.replyNames.front(), senderName);
}

TEST(ThrPort, EmptyMessageAndMissingHandler) {
  thr::test::Watchdog_t watchdog;
  Recorder_t recorder;
  // Without bytes there is not even a reply name to pop, and the handler must not be called.
  thr::MessagePort_t::HandlePortMessage(100, {}, &recorder);
  EXPECT_TRUE(recorder.values.empty());
  // No handler: logged, nothing called, nothing thrown.
  thr::Stack_t stack;
  // Laid out as a sent message is: the content first, the reply port's name on top.
  stack << 1u << std::wstring(L"reply");
  EXPECT_NO_THROW(thr::MessagePort_t::HandlePortMessage(100, {stack.begin(), stack.end()}, nullptr));
  thr::MessagePort_t::HandlePortMessage(100, {stack.begin(), stack.end()}, &recorder);
  ASSERT_EQ(recorder.values.size(), 1u);
  EXPECT_EQ(recorder.replyNames[0], L"reply");
}

TEST(ThrPort, ErrorsOfTheHandlerAreDropped) {
  thr::test::Watchdog_t watchdog;
  struct Thrower_t : thr::MessageHandlerIntf_t {
    int calls = 0;
    void ProcessMessage(thr::Stack_t&, unsigned int kind, const std::wstring&) override {
      ++calls;
      // The kind picks the error: 100 throws the library's exception, any other kind an int, which
      // no handler for exception classes would catch.
      if (kind == 100) BASE_THROW(thr::Exception_t, L"handler failed");
      throw 42;
    }
  } thrower;
  thr::Stack_t stack;
  // The reply name alone makes a complete message here, since this handler pops nothing.
  stack << std::wstring(L"reply");
  const std::vector<unsigned char> data(stack.begin(), stack.end());
  EXPECT_NO_THROW(thr::MessagePort_t::HandlePortMessage(100, data, &thrower));
  EXPECT_NO_THROW(thr::MessagePort_t::HandlePortMessage(200, data, &thrower));
  // Proves that both errors came out of the handler and that neither message was refused before
  // reaching it.
  EXPECT_EQ(thrower.calls, 2);
}

TEST(ThrPort, DestroyedPortReceivesNothingMore) {
  thr::test::Watchdog_t watchdog;
  Recorder_t recorder;
  Recorder_t ownRecorder;
  thr::MessagePort_t own(&ownRecorder);
  {
    thr::MessagePort_t port(&recorder);
    // Queued while the port lives, but this thread does not turn its loop before the block
    // destroys the port.
    SendValue(own, 100, 1, port.Name());
  }
  // Several turns, so that a leftover message would get its chance to be delivered.
  for (int i = 0; i < 5; ++i) thr::ProcessMessageWithNoWait();
  EXPECT_TRUE(recorder.values.empty());
}

// A receiver thread that makes a port and does not run its loop until told to.
class IdleReceiver_t {
 public:
  IdleReceiver_t() {
    // Started in the body, when all members the thread uses are already constructed.
    mThread = std::thread([this] {
      Recorder_t recorder;
      thr::MessagePort_t port(&recorder);
      mName.Put(port.Name());
      bool run = false;
      // Blocks without turning the loop, so messages pile up in the port's queue. After 10 s the
      // thread goes on by itself, so a test that fails to release it cannot hang it here.
      mRun.Take(run, 10000ms);
      PumpUntil([&] { return recorder.values.size() >= mExpected.load(); }, 5000ms);
      mReceived.store(recorder.values.size());
    });
  }
  ~IdleReceiver_t() {
    // Releases a receiver that was never told to run. The expected count is then still 0, which an
    // empty recorder already meets, so the thread ends and the join returns.
    mRun.Put(true);
    mThread.join();
  }
  std::wstring Name() {
    std::wstring name;
    mName.Take(name);
    return name;
  }
  void Run(size_t expected) {
    // Stored before the release, because the thread reads the count once it is let go.
    mExpected.store(expected);
    mRun.Put(true);
  }
  size_t Received() const { return mReceived.load(); }

 private:
  Handoff_t<std::wstring> mName;
  Handoff_t<bool> mRun;
  std::atomic<size_t> mExpected{0};
  std::atomic<size_t> mReceived{0};
  std::thread mThread;
};

TEST(ThrPort, SendToAFullQueueFailsAfterBoundedRetries) {
  thr::test::Watchdog_t watchdog;
  LimitsGuard_t guard;
  // Room for two messages and three repeats of a failed send. The first two sends below fill the
  // queue, and the third makes 1 + 3 = 4 attempts.
  thr::MessagePort_t::SetLimits({2, 3});
  IdleReceiver_t receiver;
  const std::wstring name = receiver.Name();
  Recorder_t ownRecorder;
  thr::MessagePort_t own(&ownRecorder);
  SendValue(own, 100, 1, name);
  SendValue(own, 100, 2, name);
  // Times the third send alone: 4 * 0.1 s + 3 * 0.1 s = 0.7 s, so the 600 ms bound leaves some
  // margin.
  const auto start = std::chrono::steady_clock::now();
  try {
    SendValue(own, 100, 3, name);
    FAIL() << "a send into a queue that stays full succeeded";
  } catch (const thr::Exception_t& e) {
    EXPECT_EQ(e.Message(), L"CFMessagePortSendRequest ReturnCode = -1");
  }
  // Four attempts of 0.1 s with three pauses of 0.1 s between them.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 600ms);
}

TEST(ThrPort, TimedOutSendIsRepeatedAndTheSenderHandlesItsOwnMessages) {
  thr::test::Watchdog_t watchdog;
  LimitsGuard_t guard;
  // Room for one message, so the second send has to wait. With about 0.2 s for an attempt and its
  // pause, 100 repeats far outlast the 300 ms until the receiver starts.
  thr::MessagePort_t::SetLimits({1, 100});
  IdleReceiver_t receiver;
  const std::wstring name = receiver.Name();
  Recorder_t ownRecorder;
  thr::MessagePort_t own(&ownRecorder);
  // A message to ourselves, handled only when this thread runs its loop.
  SendValue(own, 100, 99, own.Name());
  // Takes the only place in the receiver's queue.
  SendValue(own, 100, 1, name);
  std::thread starter([&] {
    std::this_thread::sleep_for(300ms);
    receiver.Run(2);
  });
  SendValue(own, 100, 2, name);  // waits for room, turning our own loop meanwhile
  starter.join();
  // This test never pumps its own loop, so the 99 can only have been handled inside the waiting
  // send.
  ASSERT_EQ(ownRecorder.values.size(), 1u);
  EXPECT_EQ(ownRecorder.values[0], 99u);
}

TEST(ThrPort, ThreadLocalCacheKeepsOneInstancePerThread) {
  thr::test::Watchdog_t watchdog;
  thr::ThreadLocalCache_t<std::string> cache;
  std::string& mine = cache.GetInstance();
  mine = "main";
  EXPECT_EQ(&cache.GetInstance(), &mine);
  std::string* other = nullptr;
  std::thread thread([&] {
    other = &cache.GetInstance();
    *other = "other";
  });
  // The instance outlives its thread: the cache frees it on DeleteInstance, Clear or destruction,
  // so the pointer is still valid below.
  thread.join();
  ASSERT_NE(other, nullptr);
  EXPECT_NE(other, &mine);
  EXPECT_EQ(cache.GetInstance(), "main");
  // Never filed in the cache. The search compares addresses, not contents, so nothing is found or
  // deleted.
  const auto stranger = std::make_unique<std::string>();
  EXPECT_FALSE(cache.DeleteInstance(*stranger));
  EXPECT_TRUE(cache.DeleteInstance(*other));
  // From here on both the reference and the pointer refer to deleted strings and must not be used.
  EXPECT_TRUE(cache.DeleteInstance(mine));
  EXPECT_EQ(cache.GetInstance(), "");  // a new one
  cache.Clear();
}

}  // namespace thr_porttest
