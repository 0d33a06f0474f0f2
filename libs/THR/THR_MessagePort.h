// Named message ports inside one process: each thread receives through a local port,
// other threads send to it by name.
//
// A local port is registered in the process-wide name registry under the
// application-group prefix, "." and a globally unique string. A send copies the stack's
// bytes into the port's bounded queue; the owning thread's run loop hands them to the
// port's handler, and only while that thread runs its loop. A send that finds the queue
// full waits 0.1 s, then turns the sender's own loop for 0.1 s and tries again, a
// bounded number of times.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace win {
class CriticalSection_t;
}

namespace thr {

class Stack_t;

// The message kinds (the message identifier handed to the port).
inline constexpr unsigned int kAsyncCallMessage = 100;
inline constexpr unsigned int kSyncCallMessage = 200;
inline constexpr unsigned int kSyncReplyMessage = 300;
// Reply to a synchronous call whose target object is not registered.
inline constexpr unsigned int kNotRegisteredReplyMessage = 400;
// Reply to a synchronous call whose called function failed: carries the error, so the
// waiting caller ends with an error instead of waiting for a reply that never comes.
inline constexpr unsigned int kCallFailedReplyMessage = 500;

// The results of one send request.
inline constexpr int kPortSendSuccess = 0;
inline constexpr int kPortSendTimeout = -1;
inline constexpr int kPortIsInvalid = -3;

// The receiver of a local port's messages.
class MessageHandlerIntf_t {
 public:
  virtual ~MessageHandlerIntf_t();
  virtual void ProcessMessage(Stack_t& stack, unsigned int kind, const std::wstring& replyPortName) = 0;
};

class MessagePort_t {
 public:
  // Opens the port of that name for sending. Throws thr::Exception_t with an empty
  // message when no port of that name is registered.
  explicit MessagePort_t(const std::wstring& name);
  // Makes and registers a new local port whose messages go to the handler, delivered by
  // the calling thread's run loop in the common modes.
  explicit MessagePort_t(MessageHandlerIntf_t* handler);
  // A local port is unregistered; no message reaches its handler afterwards and senders
  // waiting for room in its queue fail.
  ~MessagePort_t();
  MessagePort_t(const MessagePort_t&) = delete;
  MessagePort_t& operator=(const MessagePort_t&) = delete;

  const std::wstring& Name() const { return mName; }
  bool IsLocal() const { return mLocal; }

  // Pushes this port's name (where replies go), then sends the stack with the kind to
  // the named port. Throws thr::Exception_t when the destination is not registered
  // (nothing is sent) and "CFMessagePortSendRequest ReturnCode = <n>" when the send
  // fails, also when the destination's queue stayed full through every retry.
  void SendStack(unsigned int kind, Stack_t& stack, const std::wstring& destination) const;

  // Serialises the opening of ports by name.
  static win::CriticalSection_t& RemotePortCriticalSection();
  // True while a local port of that name exists.
  static bool IsRegistered(const std::wstring& name);
  // The receive callback: with no handler it writes "Error: No message handler at ..."
  // to the system log; a message with no bytes is ignored; otherwise it pops the reply
  // port name and calls the handler. Errors that leave the handler are logged and the
  // message dropped; thr::AbortThread_t and glo::ExitThread_t pass on.
  static void HandlePortMessage(unsigned int kind, const std::vector<unsigned char>& data,
                                MessageHandlerIntf_t* handler);

  // The queue size of new local ports and the number of send retries. Tests lower them
  // to reach a full queue quickly; the values are process-wide.
  struct Limits_t {
    size_t queueCapacity = 1024;
    unsigned int sendRetryLimit = 100;
  };
  static Limits_t Limits();
  static void SetLimits(const Limits_t& limits);

  struct Port_t;

 private:
  std::shared_ptr<Port_t> mPort;
  std::wstring mName;
  MessageHandlerIntf_t* mHandler = nullptr;
  bool mLocal = false;
};

// The prefix of every local port name: team identifier "." maker name.
const std::wstring& AppGroupPrefix();

}  // namespace thr
