// Objects bound to one thread and reached from other threads through proxies.
//
// A cross-thread interface I comes as four classes: I itself (derived from
// thr::Interface_t), the implementation (derived from I and thr::Object_t, living on one
// thread), the proxy (derived from I and thr::Proxy_t; its methods push their arguments
// and send them to the object's thread) and the reference (derived from
// thr::LocalReference_t; on the object's thread it pops the arguments and calls the
// implementation). Proxies retain the object when they are bound and release it when
// they go; a worker's RunLoop() ends when no proxy holds it any more.
#pragma once

#include <cstdint>
#include <string>

#include "GLO_AutoPtr.h"
#include "GLO_SmartPtr.h"
#include "THR_Cancel.h"
#include "THR_Exception.h"
#include "THR_ObjectId.h"
#include "THR_Port.h"
#include "THR_Stack.h"

namespace thr {

class LocalReference_t;

class Object_t {
 public:
  // A new identifier, not cancelled, held by no proxy, a cancel test without object.
  Object_t();
  // Unfiles the object's reference from the calling thread's port (which goes with its
  // last reference). Runs on the object's thread.
  virtual ~Object_t();
  Object_t(const Object_t&) = delete;
  Object_t& operator=(const Object_t&) = delete;

  const ObjectId_t& Id() const { return mId; }
  // Files the dispatcher in the calling thread's port, making the port on first use.
  void AddReference(glo::AutoPtr<LocalReference_t> reference) const;
  // Pushes the identifier, then the name of the calling thread's port.
  void PushOnStack(Stack_t& stack) const;
  // Sets the cancel flag and calls Canceled().
  void RequestCancel() const;
  void Retain() const;
  // Throws thr::Exception_t when no proxy holds the object. Reaching 0 deletes nothing;
  // it ends RunLoop().
  void Release() const;
  // Clears the cancel flag, handles the messages already waiting without blocking, and
  // answers true when a cancel request came among them or no proxy holds the object.
  bool CancelRequested() const;
  // Rebuilds the object's cancel test for this object, not set.
  void ResetCancel() const;
  // Handles messages until no proxy holds the object after a pass. A thr::AbortThread_t
  // ends the loop; any other error that leaves a pass is dropped.
  void RunLoop() const;
  // Called when cancellation is requested; nothing here.
  virtual void Canceled() const;

  // The object's own cancel test, rebuilt at every incoming call: what the object's
  // current job asks.
  const CancelRequested_t& CancelTest() const { return mCancelTest; }
  // How many proxies on other threads hold the object.
  uint32_t ReferenceCount() const { return mCount; }

 private:
  mutable CancelRequestedFunctor_t mCancelTest;
  ObjectId_t mId;
  mutable bool mCancel = false;
  mutable uint32_t mCount = 0;
};

// The base of every interface that can be called across threads.
class Interface_t : public glo::ThreadSafeRefCounter_t {
 public:
  ~Interface_t() override;
  virtual void Cancel() = 0;
  virtual void Push(Stack_t& stack) const = 0;
  virtual void Pop(Stack_t& stack) = 0;
};

Stack_t& operator<<(Stack_t& stack, const Interface_t& object);
Stack_t& operator>>(Stack_t& stack, Interface_t& object);

// The callee-side dispatcher of one object, filed in its thread's local port.
class LocalReference_t {
 public:
  explicit LocalReference_t(Object_t& object);
  virtual ~LocalReference_t();
  LocalReference_t(const LocalReference_t&) = delete;
  LocalReference_t& operator=(const LocalReference_t&) = delete;

  virtual const ObjectId_t& ObjectId() const = 0;
  // Pops the method's arguments, calls the object, pushes the results. Unknown
  // identifiers and left-over argument bytes throw thr::Exception_t.
  virtual void Call(const Function_t& function, Stack_t& stack) = 0;
  // The dispatcher's class name, e.g. "thr::ProgressReporterRef_t".
  virtual std::string Name() const = 0;

  // An asynchronous call: cancel (0), release (1), retain (2) or a method.
  void CallAsync(Stack_t& stack);
  // A synchronous call: the results and then the function identifier stay on the stack.
  void CallSync(Stack_t& stack);

 protected:
  Object_t* mObject;
};

// The caller-side address of one object: its identifier and its thread's port.
class RemoteReference_t {
 public:
  RemoteReference_t();
  RemoteReference_t(const RemoteReference_t&) = delete;
  RemoteReference_t& operator=(const RemoteReference_t&) = delete;

  const ObjectId_t& ObjectId() const { return mId; }
  const RemotePort_t& RemotePort() const { return mPort; }

  // Pushes the identifier and sends with kind 100.
  void CallAsync(Stack_t& stack) const;
  void LowLevelCallAsync(Stack_t& stack) const;
  // Pushes the identifier, sends with kind 200 and waits for the reply, then checks the
  // object identifier of the reply (thr::Exception_t when it differs).
  void CallSync(Stack_t& stack) const;
  void LowLevelCallSync(Stack_t& stack) const;

  // The identifier, then the port name.
  void Push(Stack_t& stack) const;
  // The port name (making the reply port on the calling thread), then the identifier.
  void Pop(Stack_t& stack);

 private:
  ObjectId_t mId;
  RemotePort_t mPort;
};

Stack_t& operator<<(Stack_t& stack, const RemoteReference_t& reference);
Stack_t& operator>>(Stack_t& stack, RemoteReference_t& reference);

// The base of every proxy. A proxy is used only on the thread that bound it.
class Proxy_t {
 public:
  Proxy_t();
  // Sends release; a proxy never bound, or whose object's thread is gone, goes without.
  virtual ~Proxy_t();
  Proxy_t(const Proxy_t&) = delete;
  Proxy_t& operator=(const Proxy_t&) = delete;

  // Pushes the function identifier and sends asynchronously.
  void CallAsync(const Function_t& function, Stack_t& stack) const;
  // Pushes the function identifier, calls synchronously and checks the identifier that
  // comes back (thr::Exception_t when it differs); the results are then on the stack.
  void CallSync(const Function_t& function, Stack_t& stack) const;
  // Sends function 0 (cancel) asynchronously.
  void RequestCancel();
  // Pushes the address of the object this proxy stands for.
  void PushOnStack(Stack_t& stack) const;
  // Pops an object's address into the proxy, then sends function 2 (retain).
  void PopOffStack(Stack_t& stack);

  const RemoteReference_t& Reference() const { return mReference; }

 private:
  RemoteReference_t mReference;
};

}  // namespace thr

namespace glo {

// An optional interface: when set, the interface's own push and the byte 1; when empty,
// the byte 0.
template <class I>
thr::Stack_t& operator<<(thr::Stack_t& stack, const SmartPtr_t<I>& object) {
  if (object) {
    object->Push(stack);
    stack << static_cast<unsigned char>(1);
  } else {
    stack << static_cast<unsigned char>(0);
  }
  return stack;
}

// Byte 1: pops the interface into the object the target already points to (normally a
// new proxy); byte 0: releases and empties the target.
template <class I>
thr::Stack_t& operator>>(thr::Stack_t& stack, SmartPtr_t<I>& object) {
  unsigned char set = 0;
  stack >> set;
  if (set == 1) {
    object->Pop(stack);
  } else if (set == 0) {
    object.Set(nullptr);
  } else {
    BASE_THROW(thr::Exception_t, L"");
  }
  return stack;
}

}  // namespace glo
