/*
 * Moves messages, as bytes, from a sending thread to the handler of a port on the receiving
 * thread's run loop. A port made from a handler enters its shared state in a registry; a port
 * opened by name finds the same state there. SendStack adds the reply name, queues a copy of the
 * bytes under the port's mutex and posts one delivery task, which takes the oldest message to
 * HandlePortMessage. Destroying the local port removes the name and then marks the state invalid,
 * so that waiting senders and tasks still posted end without reaching the handler.
 */
#include "THR_MessagePort.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include "BASE_System.h"
#include "BASE_Utf.h"
#include "FND_RunLoop.h"
#include "GLO_Exception.h"
#include "GLO_Singleton.h"
#include "THR_Exception.h"
#include "THR_Stack.h"
#include "WIN_Guid.h"
#include "WIN_Lock.h"

#ifndef TLX_APP_GROUP_PREFIX
#define TLX_APP_GROUP_PREFIX L"TALVEX0001.Talvex"
#endif

namespace thr {

namespace thr_messageport {

constexpr std::chrono::milliseconds kSendTimeout(100);
constexpr std::chrono::milliseconds kSendRetryPause(100);

struct Message_t {
  unsigned int kind = 0;
  std::vector<unsigned char> bytes;
};

// Atomic, so threads read them without a lock. A new port copies the capacity, so a later change
// leaves existing ports as they are, while the retry limit is read afresh at each SendStack.
std::atomic<size_t> gQueueCapacity{MessagePort_t::Limits_t().queueCapacity};
std::atomic<unsigned int> gSendRetryLimit{MessagePort_t::Limits_t().sendRetryLimit};

}  // namespace thr_messageport

// The shared state of one local port: its queue and its delivery.
struct MessagePort_t::Port_t {
  std::wstring name;
  // Weak, so that the port does not keep its thread's run loop alive.
  std::weak_ptr<fnd::RunLoop_t> loop;
  size_t capacity = 0;

  // Guards queue, handler and valid. The name, loop and capacity are set before the port is
  // registered and not written again.
  std::mutex mutex;
  std::condition_variable room;
  std::deque<thr_messageport::Message_t> queue;
  MessageHandlerIntf_t* handler = nullptr;
  bool valid = true;
};

namespace thr_messageport {

using PortPtr_t = std::shared_ptr<MessagePort_t::Port_t>;

struct Registry_t {
  std::mutex mutex;
  std::map<std::wstring, PortPtr_t> ports;
};

Registry_t& Registry() {
  // Never destroyed: ports of threads that end while the process exits still unregister.
  static Registry_t* registry = new Registry_t;
  return *registry;
}

// Runs on the owning thread's loop, once per queued message: takes the oldest message
// and hands it to the handler.
void DeliverOne(const std::weak_ptr<MessagePort_t::Port_t>& weak) {
  PortPtr_t port = weak.lock();
  if (!port) return;
  Message_t message;
  MessageHandlerIntf_t* handler = nullptr;
  {
    // The lock ends before the handler runs: a handler that sends to its own port would otherwise
    // lock this mutex twice on one thread.
    std::lock_guard<std::mutex> lock(port->mutex);
    if (!port->valid || port->queue.empty()) return;
    message = std::move(port->queue.front());
    port->queue.pop_front();
    handler = port->handler;
  }
  port->room.notify_one();
  MessagePort_t::HandlePortMessage(message.kind, message.bytes, handler);
}

// One send request: waits up to the time-out for room in the queue.
int SendRequest(const PortPtr_t& port, unsigned int kind, const std::vector<unsigned char>& bytes) {
  std::shared_ptr<fnd::RunLoop_t> loop;
  {
    std::unique_lock<std::mutex> lock(port->mutex);
    // Gives up the mutex while waiting, so the receiver can take messages out meanwhile. The
    // result is not used: the two tests below tell a closed port from a full queue.
    port->room.wait_for(lock, kSendTimeout, [&] { return !port->valid || port->queue.size() < port->capacity; });
    if (!port->valid) return kPortIsInvalid;
    if (port->queue.size() >= port->capacity) return kPortSendTimeout;
    // Taken before the message is queued, so that nothing is queued when there is no loop to post
    // its delivery to.
    loop = port->loop.lock();
    if (!loop) return kPortIsInvalid;
    port->queue.push_back(Message_t{kind, bytes});
  }
  std::weak_ptr<MessagePort_t::Port_t> weak = port;
  loop->Post([weak] { DeliverOne(weak); }, fnd::kCommonRunLoopModes);
  return kPortSendSuccess;
}

}  // namespace thr_messageport

MessageHandlerIntf_t::~MessageHandlerIntf_t() = default;

const std::wstring& AppGroupPrefix() {
  static const std::wstring prefix = TLX_APP_GROUP_PREFIX;
  return prefix;
}

win::CriticalSection_t& MessagePort_t::RemotePortCriticalSection() {
  win::SmartCriticalSection_t guard(&glo::SingletonCriticalSection());
  static win::CriticalSection_t* section = new win::CriticalSection_t;
  return *section;
}

MessagePort_t::Limits_t MessagePort_t::Limits() {
  Limits_t limits;
  limits.queueCapacity = thr_messageport::gQueueCapacity.load();
  limits.sendRetryLimit = thr_messageport::gSendRetryLimit.load();
  return limits;
}

void MessagePort_t::SetLimits(const Limits_t& limits) {
  // A capacity of 0 becomes 1: no queue size is below 0, so every send to such a port would time
  // out.
  thr_messageport::gQueueCapacity.store(limits.queueCapacity > 0 ? limits.queueCapacity : 1);
  thr_messageport::gSendRetryLimit.store(limits.sendRetryLimit);
}

// The opened port shares the receiver's state and keeps it in memory, but not its registration. If
// the owner goes first, a send ends with kPortIsInvalid.
MessagePort_t::MessagePort_t(const std::wstring& name) : mName(name) {
  win::SmartCriticalSection_t guard(&RemotePortCriticalSection());
  {
    thr_messageport::Registry_t& registry = thr_messageport::Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto it = registry.ports.find(name);
    if (it != registry.ports.end()) mPort = it->second;
  }
  if (!mPort) BASE_THROW(Exception_t, L"");
}

MessagePort_t::MessagePort_t(MessageHandlerIntf_t* handler) : mHandler(handler), mLocal(true) {
  // Must run on the receiving thread, whose run loop is taken below. The state is filled in
  // completely before it is registered, because other threads can find it from then on.
  auto port = std::make_shared<Port_t>();
  port->name = AppGroupPrefix() + L"." + base::string::FromUtf8(win::CreateGUID());
  port->loop = fnd::RunLoop_t::CurrentRef();
  port->capacity = thr_messageport::gQueueCapacity.load();
  port->handler = handler;
  {
    thr_messageport::Registry_t& registry = thr_messageport::Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (!registry.ports.emplace(port->name, port).second) BASE_THROW(Exception_t, L"");
  }
  mName = port->name;
  mPort = std::move(port);
}

MessagePort_t::~MessagePort_t() {
  if (!mLocal || !mPort) return;
  {
    // The name goes first, so that no new sender can open the port; the state is then closed for
    // those that already have. The registry's mutex and the port's are taken in turn, not nested,
    // which leaves no lock order to keep.
    thr_messageport::Registry_t& registry = thr_messageport::Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto it = registry.ports.find(mName);
    if (it != registry.ports.end() && it->second == mPort) registry.ports.erase(it);
  }
  std::deque<thr_messageport::Message_t> dropped;
  {
    std::lock_guard<std::mutex> lock(mPort->mutex);
    mPort->valid = false;
    mPort->handler = nullptr;
    dropped.swap(mPort->queue);
  }
  mPort->room.notify_all();
}

bool MessagePort_t::IsRegistered(const std::wstring& name) {
  thr_messageport::Registry_t& registry = thr_messageport::Registry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  return registry.ports.count(name) != 0;
}

void MessagePort_t::SendStack(unsigned int kind, Stack_t& stack, const std::wstring& destination) const {
  stack << mName;
  const MessagePort_t target(destination);
  const std::vector<unsigned char>& bytes = stack.BytesToSend();
  const unsigned int retryLimit = thr_messageport::gSendRetryLimit.load();
  // With a limit of 100 this makes up to 101 requests with 100 pauses between them, about 20 s if
  // each lasts its full 0.1 s. An invalid port is not retried.
  for (unsigned int retries = 0;; ++retries) {
    const int result = thr_messageport::SendRequest(target.mPort, kind, bytes);
    if (result == kPortSendSuccess) return;
    // A full queue: handle our own messages for a moment (the receiver may be waiting
    // for one of them), then try again. A receiver that never makes room ends the send
    // with the time-out code instead of blocking this thread for ever.
    if (result != kPortSendTimeout || retries >= retryLimit) {
      BASE_THROW(Exception_t, L"CFMessagePortSendRequest ReturnCode = " + std::to_wstring(result));
    }
    // Handlers on this thread can run inside this call, so a caller of SendStack must expect to be
    // re-entered.
    fnd::RunLoop_t::Current().RunUntil(fnd::RunLoopClock_t::now() + thr_messageport::kSendRetryPause, fnd::kDefaultRunLoopMode);
  }
}

void MessagePort_t::HandlePortMessage(unsigned int kind, const std::vector<unsigned char>& data,
                                      MessageHandlerIntf_t* handler) {
  if (!handler) {
    base::system::Log(0, "Error: No message handler at %s, %d", __FILE__, __LINE__);
    return;
  }
  if (data.empty()) return;
  // The two thread-ending exceptions are caught first and rethrown; the catch-all below would
  // otherwise swallow them.
  try {
    Stack_t stack(data.data(), data.data() + data.size());
    std::wstring replyPortName;
    // The sender pushed its name last, so it comes off first and leaves the handler the stack as
    // it was before the send.
    stack >> replyPortName;
    handler->ProcessMessage(stack, kind, replyPortName);
  } catch (const AbortThread_t&) {
    throw;
  } catch (const glo::ExitThread_t&) {
    throw;
  } catch (const base::except::Exception_t& e) {
    base::system::Log(0, "Exception thrown at %s, %d; caught at %s, %d", e.File().c_str(), static_cast<int>(e.Line()),
                      __FILE__, __LINE__);
  } catch (...) {
    base::system::Log(0, "Unknown exception caught at %s, %d", __FILE__, __LINE__);
  }
}

}  // namespace thr
