// Helpers of the threading tests: bounded waits on the calling thread's run loop, and a
// small cross-thread interface served by a thread of its own.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "GLO_SmartPtr.h"
#include "THR_Object.h"
#include "THR_Thread.h"

namespace thr::test {

using namespace std::chrono_literals;

// Handles the calling thread's messages until done() or the time-out; answers done().
inline bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5000ms) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return done();
    ProcessMessageUntil(std::min(deadline, now + 20ms));
  }
  return true;
}

// Ends the test process when a test runs longer than its limit: a synchronous call
// that never returns (the product's wait has no time limit of its own) fails the test
// quickly instead of hanging it.
class Watchdog_t {
 public:
  explicit Watchdog_t(std::chrono::milliseconds limit = 20000ms) {
    mThread = std::thread([this, limit] {
      std::unique_lock<std::mutex> lock(mMutex);
      if (!mCondition.wait_for(lock, limit, [&] { return mDone; })) {
        std::fprintf(stderr, "watchdog: the test did not finish within its time limit\n");
        std::_Exit(3);
      }
    });
  }
  ~Watchdog_t() {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mDone = true;
    }
    mCondition.notify_all();
    mThread.join();
  }

 private:
  std::mutex mMutex;
  std::condition_variable mCondition;
  bool mDone = false;
  std::thread mThread;
};

// A value handed from one thread to another, waited for with a time-out.
template <class T>
class Handoff_t {
 public:
  void Put(T value) {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mValue = std::move(value);
      mSet = true;
    }
    mCondition.notify_all();
  }
  bool Take(T& value, std::chrono::milliseconds timeout = 5000ms) {
    std::unique_lock<std::mutex> lock(mMutex);
    if (!mCondition.wait_for(lock, timeout, [&] { return mSet; })) return false;
    value = mValue;
    return true;
  }

 private:
  std::mutex mMutex;
  std::condition_variable mCondition;
  T mValue{};
  bool mSet = false;
};

// A small interface: Add (synchronous, with a result), Note (asynchronous), Count
// (synchronous: how many proxies hold the object).
class EchoIntf_t : public Interface_t {
 public:
  static constexpr Function_t kAdd = 4;
  static constexpr Function_t kCount = 5;
  static constexpr Function_t kNote = 6;
  virtual unsigned int Add(unsigned int a, unsigned int b) const = 0;
  virtual unsigned int Count() const = 0;
  virtual void Note(const std::wstring& text) = 0;
};

class Echo_t : public EchoIntf_t, public Object_t {
 public:
  Echo_t();
  void Cancel() override { RequestCancel(); }
  void Push(Stack_t& stack) const override { PushOnStack(stack); }
  void Pop(Stack_t&) override {}
  unsigned int Add(unsigned int a, unsigned int b) const override {
    ++adds;
    return a + b;
  }
  unsigned int Count() const override { return ReferenceCount(); }
  void Note(const std::wstring& text) override { notes.push_back(text); }

  mutable std::atomic<int> adds{0};
  std::vector<std::wstring> notes;
};

class EchoRef_t : public LocalReference_t {
 public:
  explicit EchoRef_t(Echo_t& echo) : LocalReference_t(echo), mEcho(echo) {}
  const ObjectId_t& ObjectId() const override { return mEcho.Id(); }
  std::string Name() const override { return "thr::test::EchoRef_t"; }
  void Call(const Function_t& function, Stack_t& stack) override {
    switch (function) {
      case EchoIntf_t::kAdd: {
        unsigned int a = 0, b = 0;
        stack >> b >> a;
        if (!stack.empty()) BASE_THROW(Exception_t, L"");
        stack << mEcho.Add(a, b);
        break;
      }
      case EchoIntf_t::kCount:
        if (!stack.empty()) BASE_THROW(Exception_t, L"");
        stack << mEcho.Count();
        break;
      case EchoIntf_t::kNote: {
        std::wstring text;
        stack >> text;
        if (!stack.empty()) BASE_THROW(Exception_t, L"");
        mEcho.Note(text);
        break;
      }
      default:
        BASE_THROW(Exception_t, L"");
    }
  }

 private:
  Echo_t& mEcho;
};

inline Echo_t::Echo_t() { AddReference(glo::AutoPtr<LocalReference_t>(new EchoRef_t(*this))); }

class EchoProxy_t : public EchoIntf_t, public Proxy_t {
 public:
  void Cancel() override { RequestCancel(); }
  void Push(Stack_t& stack) const override { PushOnStack(stack); }
  void Pop(Stack_t& stack) override { PopOffStack(stack); }
  unsigned int Add(unsigned int a, unsigned int b) const override {
    Stack_t stack;
    stack << a << b;
    CallSync(kAdd, stack);
    unsigned int sum = 0;
    stack >> sum;
    BASE_ASSERT(stack.empty());
    return sum;
  }
  unsigned int Count() const override {
    Stack_t stack;
    CallSync(kCount, stack);
    unsigned int count = 0;
    stack >> count;
    BASE_ASSERT(stack.empty());
    return count;
  }
  void Note(const std::wstring& text) override {
    Stack_t stack;
    stack << text;
    CallAsync(kNote, stack);
  }
};

// A thread that serves one Echo_t until stopped. The object's address (its identifier
// and port name) is handed back as stack bytes.
class EchoThread_t {
 public:
  EchoThread_t() {
    mThread = std::thread([this] {
      {
        glo::SmartPtr_t<Echo_t> echo(new Echo_t);
        Stack_t address;
        echo->Push(address);
        mAddress.Put(std::vector<unsigned char>(address.begin(), address.end()));
        while (!mStop.load()) ProcessMessageUntil(std::chrono::steady_clock::now() + 20ms);
        mEchoAdds.store(echo->adds.load());
      }
      mDone.store(true);
    });
  }
  ~EchoThread_t() { Stop(); }

  // Binds a new proxy on the calling thread; nullptr when the thread gave no address.
  glo::SmartPtr_t<EchoProxy_t> Bind() {
    std::vector<unsigned char> bytes;
    if (!mAddress.Take(bytes)) return glo::SmartPtr_t<EchoProxy_t>();
    glo::SmartPtr_t<EchoProxy_t> proxy(new EchoProxy_t);
    Stack_t stack(bytes.data(), bytes.data() + bytes.size());
    proxy->Pop(stack);
    return proxy;
  }
  // The bytes of the object's address: identifier, then port name.
  std::vector<unsigned char> Address() {
    std::vector<unsigned char> bytes;
    mAddress.Take(bytes);
    return bytes;
  }
  void Stop() {
    mStop.store(true);
    if (mThread.joinable()) mThread.join();
  }
  int EchoAdds() const { return mEchoAdds.load(); }

 private:
  Handoff_t<std::vector<unsigned char>> mAddress;
  std::atomic<bool> mStop{false};
  std::atomic<bool> mDone{false};
  std::atomic<int> mEchoAdds{0};
  std::thread mThread;
};

}  // namespace thr::test
