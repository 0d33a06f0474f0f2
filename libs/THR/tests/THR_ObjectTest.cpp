#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "FND_RunLoop.h"
#include "THR_Exception.h"
#include "THR_Object.h"
#include "THR_Port.h"
#include "THR_Thread.h"
#include "ThrTestSupport.h"

namespace thr_objecttest {

using namespace std::chrono_literals;
using thr::test::EchoIntf_t;
using thr::test::EchoProxy_t;
using thr::test::EchoThread_t;
using thr::test::PumpUntil;

TEST(ThrObject, IdentifiersAreNewUuidTexts) {
  thr::test::Watchdog_t watchdog;
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const thr::ObjectId_t id;
    EXPECT_EQ(id.Text().size(), 36u);
    seen.insert(id.Text());
  }
  EXPECT_EQ(seen.size(), 50u);
  // Byte order, the shorter first on a common prefix.
  EXPECT_LT(thr::ObjectId_t::FromText("ab"), thr::ObjectId_t::FromText("abc"));
  EXPECT_LT(thr::ObjectId_t::FromText("A"), thr::ObjectId_t::FromText("a"));
  EXPECT_EQ(thr::ObjectId_t::FromText("x"), thr::ObjectId_t::FromText("x"));
  thr::Stack_t stack;
  const thr::ObjectId_t id;
  stack << id;
  EXPECT_EQ(thr::ObjectId_t(stack), id);
}

TEST(ThrObject, ProxiesCallAcrossThreadsAndCountTheirHolders) {
  thr::test::Watchdog_t watchdog;
  EchoThread_t thread;
  glo::SmartPtr_t<EchoProxy_t> first = thread.Bind();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Add(2, 40), 42u);
  EXPECT_EQ(first->Count(), 1u);
  {
    // Bound and destroyed without a call: one retain and one release.
    glo::SmartPtr_t<EchoProxy_t> second(new EchoProxy_t);
    thr::Stack_t address;
    first->Push(address);  // a proxy pushes the object's address, not its own
    second->Pop(address);
    EXPECT_EQ(first->Count(), 2u);
  }
  EXPECT_EQ(first->Count(), 1u);
  thread.Stop();
  EXPECT_EQ(thread.EchoAdds(), 1);
}

TEST(ThrObject, CallToAnUnknownObjectEndsWithAnError) {
  thr::test::Watchdog_t watchdog;
  EchoThread_t thread;
  const std::vector<unsigned char> address = thread.Address();
  ASSERT_FALSE(address.empty());
  thr::Stack_t real(address.data(), address.data() + address.size());
  std::wstring portName;
  real >> portName;

  // The same thread port, another object identifier.
  thr::Stack_t forged;
  forged << thr::ObjectId_t() << portName;
  EchoProxy_t stranger;
  stranger.Pop(forged);
  stranger.Note(L"dropped");  // asynchronous: dropped silently
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(stranger.Add(1, 2), thr::Exception_t);  // kind 400 ends the wait
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(ThrObject, FailingCalleeEndsTheSynchronousCall) {
  thr::test::Watchdog_t watchdog;
  EchoThread_t thread;
  glo::SmartPtr_t<EchoProxy_t> proxy = thread.Bind();
  ASSERT_TRUE(proxy);
  // One argument too many: the callee's dispatcher refuses it.
  thr::Stack_t stack;
  stack << 1u << 2u << 3u;
  try {
    proxy->CallSync(EchoIntf_t::kAdd, stack);
    FAIL() << "the call returned";
  } catch (const thr::Exception_t& e) {
    EXPECT_EQ(e.Message().rfind(L"The called function failed on its thread", 0), 0u);
  }
  // An unknown function identifier fails the same way.
  thr::Stack_t unknown;
  EXPECT_THROW(proxy->CallSync(77, unknown), thr::Exception_t);
  // The object still serves proper calls.
  EXPECT_EQ(proxy->Add(3, 4), 7u);
  thread.Stop();
  EXPECT_EQ(thread.EchoAdds(), 1);
}

// A fake callee on the calling thread that answers synchronous calls with a reply whose
// function or object identifier is wrong.
class WrongReplier_t : public thr::MessageHandlerIntf_t {
 public:
  enum class Fault_t { Function, Object };
  explicit WrongReplier_t(Fault_t fault) : mFault(fault), mPort(this) {}
  void ProcessMessage(thr::Stack_t& stack, unsigned int kind, const std::wstring& replyPortName) override {
    if (kind != thr::kSyncCallMessage) return;
    thr::ObjectId_t id(stack);
    thr::Function_t function = 0;
    stack >> function;
    thr::Stack_t reply;
    reply << (mFault == Fault_t::Function ? function + 1 : function);
    reply << (mFault == Fault_t::Object ? thr::ObjectId_t() : id);
    mPort.SendStack(thr::kSyncReplyMessage, reply, replyPortName);
  }
  const std::wstring& Name() const { return mPort.Name(); }

 private:
  Fault_t mFault;
  thr::MessagePort_t mPort;
};

TEST(ThrObject, ReplyWithAnotherIdentifierFailsInTheCaller) {
  thr::test::Watchdog_t watchdog;
  for (auto fault : {WrongReplier_t::Fault_t::Function, WrongReplier_t::Fault_t::Object}) {
    WrongReplier_t replier(fault);
    thr::Stack_t address;
    address << thr::ObjectId_t() << replier.Name();
    thr::Proxy_t proxy;
    proxy.PopOffStack(address);
    thr::Stack_t call;
    EXPECT_THROW(proxy.CallSync(5, call), thr::Exception_t);
  }
}

TEST(ThrObject, CalleeThreadEndingEndsTheSynchronousCall) {
  thr::test::Watchdog_t watchdog;
  // A callee that takes a synchronous call and ends its thread without replying.
  struct Silent_t : thr::MessageHandlerIntf_t {
    std::atomic<bool> called{false};
    void ProcessMessage(thr::Stack_t&, unsigned int, const std::wstring&) override { called.store(true); }
  };
  thr::test::Handoff_t<std::wstring> name;
  std::thread callee([&] {
    Silent_t silent;
    thr::MessagePort_t port(&silent);
    name.Put(port.Name());
    PumpUntil([&] { return silent.called.load(); }, 5000ms);
  });
  std::wstring portName;
  ASSERT_TRUE(name.Take(portName));
  thr::Stack_t address;
  address << thr::ObjectId_t() << portName;
  thr::Proxy_t proxy;
  proxy.PopOffStack(address);
  thr::Stack_t call;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(proxy.CallSync(4, call), thr::Exception_t);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  callee.join();
}

// Points the proxy at the object through an address made on this thread: true once the
// object holds the proxy's retain (the messages go through this thread's loop).
bool ConnectOnThisThread(thr::test::Echo_t* echo, EchoProxy_t* proxy) {
  thr::Stack_t address;
  echo->Push(address);
  proxy->Pop(address);
  return PumpUntil([&] { return echo->ReferenceCount() == 1; });
}

TEST(ThrObject, CancelRequestAffectsOnlyTheRunningWork) {
  thr::test::Watchdog_t watchdog;
  // Object and proxy on one thread: the messages go through this thread's loop.
  glo::SmartPtr_t<thr::test::Echo_t> echo(new thr::test::Echo_t);
  glo::SmartPtr_t<EchoProxy_t> proxy(new EchoProxy_t);
  ASSERT_TRUE(ConnectOnThisThread(echo.Get(), proxy.Get()));

  echo->ResetCancel();
  const thr::CancelRequested_t& test = echo->CancelTest();
  EXPECT_FALSE(test());
  proxy->Cancel();
  EXPECT_TRUE(test());  // handles the waiting cancel request
  EXPECT_TRUE(test());  // the latch holds
  EXPECT_FALSE(echo->CancelRequested());  // the flag was cleared by the first test
  // A call arriving afterwards starts with a fresh cancel test.
  proxy->Note(L"next");
  ASSERT_TRUE(PumpUntil([&] { return echo->notes.size() == 1; }));
  EXPECT_FALSE(echo->CancelTest()());

  // When the last proxy goes, the object counts as cancelled.
  proxy.Set(nullptr);
  ASSERT_TRUE(PumpUntil([&] { return echo->ReferenceCount() == 0; }));
  EXPECT_TRUE(echo->CancelRequested());
  EXPECT_THROW(echo->Release(), thr::Exception_t);
}

// The long work's cancel test runs the thread's loop once without waiting, many thousand
// times a second; most of those runs find nothing. A message or cancel that arrived
// before a test must be taken up by that very test, neither earlier nor later.
TEST(ThrObject, CancelTestsTakeUpMessagesAtTheTestAfterTheirArrival) {
  thr::test::Watchdog_t watchdog;
  glo::SmartPtr_t<thr::test::Echo_t> echo(new thr::test::Echo_t);
  glo::SmartPtr_t<EchoProxy_t> proxy(new EchoProxy_t);
  ASSERT_TRUE(ConnectOnThisThread(echo.Get(), proxy.Get()));
  // Settled: the retain and its wake-ups are taken up.
  while (fnd::RunLoop_t::Current().RunOnce(fnd::RunLoopClock_t::now()) != fnd::RunLoop_t::Result_t::TimedOut) {
  }

  echo->ResetCancel();
  const thr::CancelRequested_t& test = echo->CancelTest();
  struct Step_t {
    int test;  // the test after which the sending happens
    bool cancel;
  };
  const Step_t steps[] = {{2, false}, {3, false}, {6, false}, {9, true}};
  std::vector<size_t> notesSeen;
  std::vector<bool> cancelSeen;
  for (int i = 0; i < 14; ++i) {
    for (const Step_t& step : steps) {
      if (step.test != i) continue;
      if (step.cancel) {
        proxy->Cancel();
      } else {
        proxy->Note(L"at " + std::to_wstring(i));
      }
    }
    if (i == 6) {
      // From another thread, before the test: a call posted to this thread's loop.
      fnd::RunLoop_t& loop = fnd::RunLoop_t::Current();
      std::thread([&] { loop.Post([&] { echo->Note(L"posted"); }); }).join();
    }
    cancelSeen.push_back(test());
    notesSeen.push_back(echo->notes.size());
  }
  // A test takes up everything that waits: both calls sent before test 6 are taken there.
  const std::vector<size_t> expectedNotes = {0, 0, 1, 2, 2, 2, 4, 4, 4, 4, 4, 4, 4, 4};
  EXPECT_EQ(notesSeen, expectedNotes);
  std::vector<bool> expectedCancel(14, false);
  for (int i = 9; i < 14; ++i) expectedCancel[i] = true;  // seen at once, then latched
  EXPECT_EQ(cancelSeen, expectedCancel);
  EXPECT_EQ(echo->notes.back(), L"posted");
}

TEST(ThrObject, LastReferenceReleasesTheThreadPort) {
  thr::test::Watchdog_t watchdog;
  std::wstring firstName;
  {
    thr::test::Echo_t echo;
    ASSERT_NE(thr::LocalPort_t::FindLocalPort(), nullptr);
    firstName = thr::LocalPort_t::FindLocalPort()->Name();
    EXPECT_TRUE(thr::MessagePort_t::IsRegistered(firstName));
  }
  EXPECT_EQ(thr::LocalPort_t::FindLocalPort(), nullptr);
  EXPECT_FALSE(thr::MessagePort_t::IsRegistered(firstName));
  thr::LocalPort_t& again = thr::LocalPort_t::GetLocalPort();
  EXPECT_NE(again.Name(), firstName);
  thr::LocalPort_t::ReleaseLocalPort();
  EXPECT_EQ(thr::LocalPort_t::FindLocalPort(), nullptr);
}

TEST(ThrObject, OptionalInterfaceForms) {
  thr::test::Watchdog_t watchdog;
  thr::Stack_t stack;
  glo::SmartPtr_t<EchoIntf_t> none;
  stack << none;
  EXPECT_EQ(std::vector<unsigned char>(stack.begin(), stack.end()), std::vector<unsigned char>{0});

  glo::SmartPtr_t<thr::test::Echo_t> echo(new thr::test::Echo_t);
  glo::SmartPtr_t<EchoIntf_t> some(echo.Get());
  stack.clear();
  stack << some;
  EXPECT_EQ(*(stack.end() - 1), 1);
  glo::SmartPtr_t<EchoIntf_t> target(new EchoProxy_t);
  stack >> target;
  EXPECT_TRUE(stack.empty());
  ASSERT_TRUE(PumpUntil([&] { return echo->ReferenceCount() == 1; }));
  EXPECT_EQ(target->Add(20, 22), 42u);  // a synchronous call to an object of the same thread

  stack << none;
  stack >> target;
  EXPECT_FALSE(target);
  ASSERT_TRUE(PumpUntil([&] { return echo->ReferenceCount() == 0; }));
}

}  // namespace thr_objecttest
