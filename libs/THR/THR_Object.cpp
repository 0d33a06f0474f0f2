/*
 * Carries calls from a proxy on one thread to an object on another, as values on a stack. The
 * sender pushes the arguments, then the function identifier, then the object identifier, so that
 * each layer of the receiver finds its own value on top. In an asynchronous call, functions 0 to 2
 * act on the object's cancel flag and proxy count; others go to the local reference's Call. The
 * flag and count are plain fields without a lock, so they must be touched on the object's thread
 * alone, which is why proxies change them by message.
 */
#include "THR_Object.h"

#include <exception>

#include "BASE_Utf.h"
#include "GLO_Blackbox.h"
#include "GLO_ErrorReport.h"
#include "THR_Thread.h"
#include "WIN_Encoding.h"
#include "WIN_Guid.h"

namespace thr {

// ---- ObjectId_t ---------------------------------------------------------------------------

ObjectId_t::ObjectId_t() : mId(win::CreateGUID()) {}

ObjectId_t::ObjectId_t(Stack_t& stack) { Pop(stack); }

ObjectId_t ObjectId_t::FromText(const std::string& text) { return ObjectId_t(Text_t(), text); }

void ObjectId_t::Push(Stack_t& stack) const { stack << mId; }
void ObjectId_t::Pop(Stack_t& stack) { stack >> mId; }

bool ObjectId_t::operator<(const ObjectId_t& other) const { return mId < other.mId; }

Stack_t& operator<<(Stack_t& stack, const ObjectId_t& id) {
  id.Push(stack);
  return stack;
}

Stack_t& operator>>(Stack_t& stack, ObjectId_t& id) {
  id.Pop(stack);
  return stack;
}

// ---- Object_t -----------------------------------------------------------------------------

Object_t::Object_t() : mCancelTest(nullptr) {}

Object_t::~Object_t() {
  // An exception leaving a destructor would end the program, so a failed removal is swallowed.
  try {
    LocalPort_t::RemoveReference(mId);
  } catch (...) {
  }
}

void Object_t::AddReference(glo::AutoPtr<LocalReference_t> reference) const {
  LocalPort_t::AddReference(reference);
}

void Object_t::PushOnStack(Stack_t& stack) const {
  stack << mId;
  LocalPort_t::GetLocalPort().Push(stack);
}

void Object_t::RequestCancel() const {
  mCancel = true;
  Canceled();
}

void Object_t::Retain() const { ++mCount; }

void Object_t::Release() const {
  // The count is unsigned: lowering it from 0 would wrap to its largest value, and RunLoop would
  // not see 0.
  if (mCount == 0) BASE_THROW(Exception_t, L"");
  --mCount;
}

// A cancel message handled during the pass below sets the flag again through RequestCancel, so the
// answer covers requests met in this call. Other calls to this object may also run inside it.
bool Object_t::CancelRequested() const {
  mCancel = false;
  ProcessMessageWithNoWait();
  return mCancel || mCount == 0;
}

void Object_t::ResetCancel() const { mCancelTest = CancelRequestedFunctor_t(this); }

void Object_t::RunLoop() const {
  // The count is tested after a pass, not before: a new object stands at 0 until the first retain
  // message is handled, and a test up front would end the loop at once.
  do {
    try {
      ProcessMessageWithInfiniteWait();
    } catch (const AbortThread_t&) {
      return;
    } catch (...) {
      // Dropped: the loop goes on.
    }
  } while (mCount != 0);
}

void Object_t::Canceled() const {}

// ---- Interface_t --------------------------------------------------------------------------

Interface_t::~Interface_t() = default;

Stack_t& operator<<(Stack_t& stack, const Interface_t& object) {
  object.Push(stack);
  return stack;
}

Stack_t& operator>>(Stack_t& stack, Interface_t& object) {
  object.Pop(stack);
  return stack;
}

// ---- LocalReference_t ---------------------------------------------------------------------

namespace {

// A foreign standard-library error becomes one of ours; its narrow text is read in the
// error-text encoding.
[[noreturn]] void ThrowAsOurError(const std::exception& e) {
  std::wstring text;
  // Text that cannot be decoded in that encoding is read as UTF-8 instead.
  if (!win::DecodeText(e.what(), glo::gcErrStdEncoding(), text)) text = base::string::FromUtf8(e.what());
  BASE_THROW(glo::Exception_t, text);
}

}  // namespace

LocalReference_t::LocalReference_t(Object_t& object) : mObject(&object) {}

LocalReference_t::~LocalReference_t() = default;

void LocalReference_t::CallAsync(Stack_t& stack) {
  // The call may remove the object and this reference: nothing of them is touched after it.
  Object_t& object = *mObject;
  object.ResetCancel();
  Function_t function = 0;
  stack >> function;
  try {
    // Function 1, for example, lowers the count here, while 4, the first interface function,
    // reaches Call with its arguments still on the stack.
    switch (function) {
      case kCancelFunction:
        object.RequestCancel();
        break;
      case kReleaseFunction:
        object.Release();
        break;
      case kRetainFunction:
        object.Retain();
        break;
      default:
        Call(function, stack);
        break;
    }
  } catch (const AbortThread_t&) {
    throw;
  } catch (const base::except::Exception_t& e) {
    glo::Blackbox().Add("Error generated at: " + e.File() + " : " + std::to_string(e.Line()) +
                        " while processing THR function.\n");
    throw;
  } catch (const std::exception& e) {
    ThrowAsOurError(e);
  }
}

void LocalReference_t::CallSync(Stack_t& stack) {
  mObject->ResetCancel();
  Function_t function = 0;
  stack >> function;
  try {
    // Cancel, release and retain get no special treatment in a synchronous call; their identifiers
    // would go to Call like any other.
    Call(function, stack);
  } catch (const AbortThread_t&) {
    throw;
  } catch (const base::except::Exception_t&) {
    throw;
  } catch (const std::exception& e) {
    ThrowAsOurError(e);
  }
  // Pushed above the results, so that Proxy_t::CallSync can pop and check it before the caller
  // reads them.
  stack << function;
}

// ---- RemoteReference_t --------------------------------------------------------------------

RemoteReference_t::RemoteReference_t() : mId(ObjectId_t::FromText(std::string())) {}

void RemoteReference_t::CallAsync(Stack_t& stack) const { LowLevelCallAsync(stack); }

void RemoteReference_t::LowLevelCallAsync(Stack_t& stack) const {
  stack << mId;
  mPort.InvokeAsync(stack);
}

void RemoteReference_t::CallSync(Stack_t& stack) const { LowLevelCallSync(stack); }

void RemoteReference_t::LowLevelCallSync(Stack_t& stack) const {
  stack << mId;
  mPort.InvokeSync(stack);
  // Popping the identifier here leaves the function identifier on top for Proxy_t::CallSync.
  const ObjectId_t replied(stack);
  if (replied != mId) BASE_THROW(Exception_t, L"");
}

void RemoteReference_t::Push(Stack_t& stack) const {
  stack << mId;
  mPort.Push(stack);
}

void RemoteReference_t::Pop(Stack_t& stack) {
  // Reverse of Push: the port name went on last, so it must come off first.
  mPort.Pop(stack);
  mId.Pop(stack);
}

Stack_t& operator<<(Stack_t& stack, const RemoteReference_t& reference) {
  reference.Push(stack);
  return stack;
}

Stack_t& operator>>(Stack_t& stack, RemoteReference_t& reference) {
  reference.Pop(stack);
  return stack;
}

// ---- Proxy_t ------------------------------------------------------------------------------

Proxy_t::Proxy_t() = default;

Proxy_t::~Proxy_t() {
  const RemotePort_t& port = mReference.RemotePort();
  // The port may still go between this test and the send, so the catch below is needed as well.
  if (!port.IsBound() || !MessagePort_t::IsRegistered(port.Name())) return;
  try {
    Stack_t stack;
    CallAsync(kReleaseFunction, stack);
  } catch (...) {
    // The object's thread went away meanwhile: nothing holds it any more anyway.
  }
}

void Proxy_t::CallAsync(const Function_t& function, Stack_t& stack) const {
  stack << function;
  mReference.CallAsync(stack);
}

void Proxy_t::CallSync(const Function_t& function, Stack_t& stack) const {
  stack << function;
  mReference.CallSync(stack);
  Function_t replied = 0;
  stack >> replied;
  if (replied != function) BASE_THROW(Exception_t, L"");
}

void Proxy_t::RequestCancel() {
  Stack_t stack;
  CallAsync(kCancelFunction, stack);
}

void Proxy_t::PushOnStack(Stack_t& stack) const { mReference.Push(stack); }

void Proxy_t::PopOffStack(Stack_t& stack) {
  mReference.Pop(stack);
  // A separate stack, because the given one may still hold values for the caller. The retain pairs
  // with the destructor's release, and the count rises only when the object's thread handles it.
  Stack_t retain;
  CallAsync(kRetainFunction, retain);
}

}  // namespace thr
