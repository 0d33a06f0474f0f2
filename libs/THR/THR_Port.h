// The two ends of a channel between threads: the thread's own local port, which files
// the thread's objects and dispatches calls to them, and the caller's remote port,
// which sends to another thread's port and receives the replies of synchronous calls.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "GLO_AutoPtr.h"
#include "THR_MessagePort.h"
#include "THR_ObjectId.h"

namespace thr {

class LocalReference_t;
class Stack_t;

// One per thread, made on first use; touched only by its own thread.
class LocalPort_t : public MessageHandlerIntf_t {
 public:
  ~LocalPort_t() override;
  LocalPort_t(const LocalPort_t&) = delete;
  LocalPort_t& operator=(const LocalPort_t&) = delete;

  // Kind 100 goes to InvokeAsync, kind 200 to InvokeSync; any other throws
  // thr::Exception_t.
  void ProcessMessage(Stack_t& stack, unsigned int kind, const std::wstring& replyPortName) override;
  // Pops the object identifier and hands the stack to the reference filed under it;
  // without one the message is dropped.
  virtual void InvokeAsync(Stack_t& stack) const;
  // Pops the object identifier; the filed reference leaves the results and the function
  // identifier on the stack, the identifier is pushed and the stack goes back with
  // kind 300. Without a reference an empty stack goes back with kind 400. When the call
  // fails, kind 500 carries the error back before the error takes its usual way.
  virtual void InvokeSync(Stack_t& stack, const std::wstring& replyPortName) const;

  void Push(Stack_t& stack) const;
  const std::wstring& Name() const { return mPort.Name(); }

  // The calling thread's port, made on first use.
  static LocalPort_t& GetLocalPort();
  // The calling thread's port, nullptr when it has none.
  static LocalPort_t* FindLocalPort();
  // Deletes the calling thread's port (its references and its message port), if any.
  // The port of a thread that ends is released with the thread.
  static void ReleaseLocalPort();
  // Files the reference in the calling thread's port under its ObjectId(); an
  // identifier already filed keeps its first reference and the new one is deleted.
  static void AddReference(glo::AutoPtr<LocalReference_t> reference);
  // Deletes and unfiles the reference; when none is left the thread's port is released.
  static void RemoveReference(const ObjectId_t& id);

 private:
  LocalPort_t();
  void DeleteReferences();

  MessagePort_t mPort;
  std::map<ObjectId_t, LocalReference_t*> mReferences;
  // Calls being dispatched on this port; a port released meanwhile is deleted when the
  // outermost dispatch returns.
  int mDispatchDepth = 0;
  bool mReleased = false;
};

Stack_t& operator<<(Stack_t& stack, const LocalPort_t& port);

// The caller's side of a channel to another thread's port. Its reply port belongs to
// the thread that popped the name; only that thread receives the replies.
class RemotePort_t : public MessageHandlerIntf_t {
 public:
  RemotePort_t();
  ~RemotePort_t() override;
  RemotePort_t(const RemotePort_t&) = delete;
  RemotePort_t& operator=(const RemotePort_t&) = delete;

  // Takes the reply of the waiting synchronous call: kind 300 fills the waiting stack,
  // kinds 400 and 500 end the call with an error. Any other kind, or a reply while no
  // call waits, throws thr::Exception_t.
  void ProcessMessage(Stack_t& stack, unsigned int kind, const std::wstring& replyPortName) override;

  void Push(Stack_t& stack) const;
  // Pops the remote port name and makes a new reply port on the calling thread.
  void Pop(Stack_t& stack);

  void InvokeAsync(Stack_t& stack) const;
  // Sends with kind 200, empties the stack and turns the calling thread's run loop
  // until the reply has filled it. Throws thr::Exception_t when the callee answers that
  // the object is not registered, when the called function failed, or when the callee's
  // port goes away before a reply came.
  void InvokeSync(Stack_t& stack) const;
  // Throws thr::Exception_t when there is no reply port or no remote name.
  void SendMessage(Stack_t& stack, unsigned int kind) const;

  const std::wstring& Name() const { return mRemoteName; }
  bool IsBound() const { return mReplyPort != nullptr && !mRemoteName.empty(); }

 private:
  struct Wait_t;

  std::wstring mRemoteName;
  std::unique_ptr<MessagePort_t> mReplyPort;
  mutable Wait_t* mWaiting = nullptr;
};

Stack_t& operator<<(Stack_t& stack, const RemotePort_t& port);
Stack_t& operator>>(Stack_t& stack, RemotePort_t& port);

}  // namespace thr
