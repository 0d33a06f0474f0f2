// The one driver of the transfer library's event-driven interface on a run loop, shared
// by every asynchronous request of the program (downloads of the HTTP layer, uploads of
// the video sites): the library's sockets become descriptor sources of the loop, its
// time-out a one-shot timer, so transfers advance and report only on that loop's thread.
// Internal to the transport: its users are the asynchronous request classes.
#pragma once

#include <map>
#include <memory>

namespace fnd {
class RunLoop_t;
class RunLoopFdSource_t;
class RunLoopTimer_t;
}  // namespace fnd

namespace network {

// A transfer as the driver sees it.
class TransferDriverClient_t {
 public:
  virtual ~TransferDriverClient_t();
  // The transfer library finished the transfer with this result (a CURLcode).
  virtual void Finished(int result) = 0;
  // Whether something is waiting to be reported to the transfer's own client.
  virtual bool Pending() const = 0;
  // Reports what is waiting; runs outside the transfer library's calls, so a report may
  // stop or start transfers.
  virtual void Deliver() = 0;
};

class TransferDriver_t : public std::enable_shared_from_this<TransferDriver_t> {
 public:
  explicit TransferDriver_t(std::shared_ptr<fnd::RunLoop_t> loop);
  ~TransferDriver_t();
  TransferDriver_t(const TransferDriver_t&) = delete;
  TransferDriver_t& operator=(const TransferDriver_t&) = delete;

  // The driver of the calling thread's run loop, made when the thread has none. Holders
  // keep it alive; it goes when the last transfer of the thread lets it go.
  static std::shared_ptr<TransferDriver_t> ForCurrentLoop();

  // Adds a transfer-library handle (a CURL* with its options set); false when the library
  // refuses it. The client must stay alive until Stop.
  bool Start(void* handle, TransferDriverClient_t& client);
  // Removes the handle; nothing more is reported for it. Unknown handles are ignored.
  void Stop(void* handle);

 private:
  void Action(int socket, int mask);
  int SocketChanged(int socket, int what);
  int TimerChanged(long milliseconds);
  friend struct TransferDriverCallbacks_t;

  std::shared_ptr<fnd::RunLoop_t> mLoop;
  void* mMulti = nullptr;
  std::map<int, std::shared_ptr<fnd::RunLoopFdSource_t>> mSockets;
  std::shared_ptr<fnd::RunLoopTimer_t> mTimer;
  std::map<void*, TransferDriverClient_t*> mTransfers;
};

}  // namespace network
