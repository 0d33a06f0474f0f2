#include "THR_Port.h"

#include <chrono>
#include <exception>

#include "BASE_Utf.h"
#include "FND_RunLoop.h"
#include "GLO_Exception.h"
#include "THR_Exception.h"
#include "THR_Object.h"
#include "THR_Stack.h"

namespace thr {

namespace {

// The calling thread's port (the thread's dictionary entry for it).
thread_local LocalPort_t* tLocalPort = nullptr;

// Releases the port of a thread that ends without having released it itself, so that
// its name is no longer registered once the thread is gone.
struct ThreadEndRelease_t {
  bool armed = false;
  ~ThreadEndRelease_t() {
    if (armed) LocalPort_t::ReleaseLocalPort();
  }
};
thread_local ThreadEndRelease_t tThreadEndRelease;

// How often a synchronous wait checks that the callee's port still exists.
constexpr std::chrono::milliseconds kSyncWaitCheck(100);

// The error of a failed synchronous call in its stack form: message, file, line and
// sub-identifier (the form of glo::Exception_t on a stack).
void PushCurrentError(Stack_t& stack, std::exception_ptr error) {
  std::wstring message;
  std::string file;
  unsigned short line = 0;
  std::string subId;
  try {
    std::rethrow_exception(error);
  } catch (const base::except::Exception_t& e) {
    message = e.Message();
    file = e.File();
    line = e.Line();
    subId = e.SubId();
  } catch (const std::exception& e) {
    message = base::string::FromUtf8(e.what());
  } catch (const AbortThread_t&) {
    message = L"thread aborted";
  } catch (...) {
    message = L"unknown exception";
  }
  stack << message << file << line << subId;
}

}  // namespace

// ---- LocalPort_t --------------------------------------------------------------------------

LocalPort_t::LocalPort_t() : mPort(this) {}

LocalPort_t::~LocalPort_t() { DeleteReferences(); }

void LocalPort_t::DeleteReferences() {
  auto references = std::move(mReferences);
  mReferences.clear();
  for (auto& [id, reference] : references) delete reference;
}

LocalPort_t& LocalPort_t::GetLocalPort() {
  if (!tLocalPort) {
    tLocalPort = new LocalPort_t();
    tThreadEndRelease.armed = true;
  }
  return *tLocalPort;
}

LocalPort_t* LocalPort_t::FindLocalPort() { return tLocalPort; }

void LocalPort_t::ReleaseLocalPort() {
  LocalPort_t* port = tLocalPort;
  if (!port) return;
  tLocalPort = nullptr;
  if (port->mDispatchDepth > 0) {
    // A call on this port is still running: take the references away now and let the
    // outermost dispatch delete the port. Its name stays registered until then, so a
    // reply it still sends carries a name that can be answered.
    port->mReleased = true;
    port->DeleteReferences();
    return;
  }
  delete port;
}

void LocalPort_t::AddReference(glo::AutoPtr<LocalReference_t> reference) {
  if (!reference.get()) return;
  LocalPort_t& port = GetLocalPort();
  const ObjectId_t id = reference->ObjectId();
  if (port.mReferences.count(id) != 0) return;  // the first one stays; the new one goes with the AutoPtr
  port.mReferences.emplace(id, reference.release());
}

void LocalPort_t::RemoveReference(const ObjectId_t& id) {
  LocalPort_t* port = tLocalPort;
  if (!port) return;
  auto it = port->mReferences.find(id);
  if (it != port->mReferences.end()) {
    LocalReference_t* reference = it->second;
    port->mReferences.erase(it);
    delete reference;
  }
  if (port->mReferences.empty()) ReleaseLocalPort();
}

void LocalPort_t::Push(Stack_t& stack) const { stack << mPort.Name(); }

Stack_t& operator<<(Stack_t& stack, const LocalPort_t& port) {
  port.Push(stack);
  return stack;
}

void LocalPort_t::ProcessMessage(Stack_t& stack, unsigned int kind, const std::wstring& replyPortName) {
  ++mDispatchDepth;
  struct Leave_t {
    LocalPort_t* port;
    ~Leave_t() {
      if (--port->mDispatchDepth == 0 && port->mReleased) delete port;
    }
  } leave{this};
  switch (kind) {
    case kAsyncCallMessage:
      InvokeAsync(stack);
      break;
    case kSyncCallMessage:
      InvokeSync(stack, replyPortName);
      break;
    default:
      BASE_THROW(Exception_t, L"");
  }
}

void LocalPort_t::InvokeAsync(Stack_t& stack) const {
  const ObjectId_t id(stack);
  auto it = mReferences.find(id);
  if (it == mReferences.end()) return;
  it->second->CallAsync(stack);
}

void LocalPort_t::InvokeSync(Stack_t& stack, const std::wstring& replyPortName) const {
  try {
    const ObjectId_t id(stack);
    auto it = mReferences.find(id);
    if (it == mReferences.end()) {
      stack.clear();
      mPort.SendStack(kNotRegisteredReplyMessage, stack, replyPortName);
      return;
    }
    it->second->CallSync(stack);
    // The identifier as popped: the reference may be gone if the call removed its object.
    stack << id;
  } catch (...) {
    // The caller waits for a reply: tell it the call failed, then let the error take its
    // usual way (logged by the receive callback, or ending the thread's loop).
    try {
      Stack_t failure;
      PushCurrentError(failure, std::current_exception());
      mPort.SendStack(kCallFailedReplyMessage, failure, replyPortName);
    } catch (...) {
    }
    throw;
  }
  mPort.SendStack(kSyncReplyMessage, stack, replyPortName);
}

// ---- RemotePort_t -------------------------------------------------------------------------

struct RemotePort_t::Wait_t {
  Stack_t* stack = nullptr;
  bool replied = false;
  bool failed = false;
  std::wstring failure;
};

RemotePort_t::RemotePort_t() = default;
RemotePort_t::~RemotePort_t() = default;

void RemotePort_t::Push(Stack_t& stack) const { stack << mRemoteName; }

void RemotePort_t::Pop(Stack_t& stack) {
  std::wstring name;
  stack >> name;
  auto replyPort = std::make_unique<MessagePort_t>(static_cast<MessageHandlerIntf_t*>(this));
  mRemoteName = std::move(name);
  mReplyPort = std::move(replyPort);
}

Stack_t& operator<<(Stack_t& stack, const RemotePort_t& port) {
  port.Push(stack);
  return stack;
}

Stack_t& operator>>(Stack_t& stack, RemotePort_t& port) {
  port.Pop(stack);
  return stack;
}

void RemotePort_t::SendMessage(Stack_t& stack, unsigned int kind) const {
  if (!mReplyPort || mRemoteName.empty()) BASE_THROW(Exception_t, L"");
  mReplyPort->SendStack(kind, stack, mRemoteName);
}

void RemotePort_t::InvokeAsync(Stack_t& stack) const { SendMessage(stack, kAsyncCallMessage); }

void RemotePort_t::InvokeSync(Stack_t& stack) const {
  SendMessage(stack, kSyncCallMessage);
  stack.clear();
  Wait_t wait;
  wait.stack = &stack;
  // A call made while another one on this port waits (nested inside that wait) takes
  // the replies until it is answered; the outer one waits again afterwards.
  struct Restore_t {
    Wait_t*& slot;
    Wait_t* previous;
    ~Restore_t() { slot = previous; }
  } restore{mWaiting, mWaiting};
  mWaiting = &wait;

  fnd::RunLoop_t& loop = fnd::RunLoop_t::Current();
  while (!wait.replied && !wait.failed) {
    loop.RunOnce(fnd::kDefaultRunLoopMode, fnd::RunLoopClock_t::now() + kSyncWaitCheck);
    if (wait.replied || wait.failed) break;
    if (!MessagePort_t::IsRegistered(mRemoteName)) {
      // The callee's thread has gone. A reply it sent before going is already queued
      // here: take what is waiting, then give up.
      while (!wait.replied && !wait.failed &&
             loop.RunOnce(fnd::kDefaultRunLoopMode, fnd::RunLoopClock_t::now()) ==
                 fnd::RunLoop_t::Result_t::HandledSource) {
      }
      if (!wait.replied && !wait.failed) {
        wait.failed = true;
        wait.failure = L"The called thread's port has gone: " + mRemoteName;
      }
    }
  }
  if (wait.failed) BASE_THROW(Exception_t, wait.failure);
}

void RemotePort_t::ProcessMessage(Stack_t& stack, unsigned int kind, const std::wstring& replyPortName) {
  if (kind != kSyncReplyMessage && kind != kNotRegisteredReplyMessage && kind != kCallFailedReplyMessage) {
    BASE_THROW(Exception_t, L"");
  }
  if (!mWaiting) BASE_THROW(Exception_t, L"");
  Wait_t& wait = *mWaiting;
  if (kind == kSyncReplyMessage) {
    *wait.stack = std::move(stack);
    wait.replied = true;
  } else if (kind == kNotRegisteredReplyMessage) {
    wait.failed = true;
    wait.failure = L"The called object is not registered on its thread";
  } else {
    wait.failed = true;
    wait.failure = L"The called function failed on its thread";
    std::string subId;
    unsigned short line = 0;
    std::string file;
    std::wstring message;
    stack >> subId >> line >> file >> message;
    if (!message.empty()) wait.failure += L": " + message;
  }
}

}  // namespace thr
