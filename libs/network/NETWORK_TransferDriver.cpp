/*
 * Runs the transfer library's multi interface from a run loop. Through two callbacks the library
 * says which sockets and which time-out it waits for; these become a descriptor source and a
 * timer, and when either fires, Action hands the event back to the library. Results and waiting
 * data then go to the clients, held as plain pointers keyed by handle. The loop's callbacks hold
 * weak references, so an event that comes after the driver's end does nothing.
 */
#include "NETWORK_TransferDriver.h"

#include <curl/curl.h>
#include <sys/epoll.h>

#include <chrono>
#include <vector>

#include "FND_RunLoop.h"
#include "NETWORK_TransferPolicy.h"

namespace network {

// The transfer library's callbacks, with the signatures it calls them with.
struct TransferDriverCallbacks_t {
  static int OnSocket(CURL*, curl_socket_t socket, int what, void* user, void*) {
    return static_cast<TransferDriver_t*>(user)->SocketChanged(socket, what);
  }
  static int OnTimer(CURLM*, long milliseconds, void* user) {
    return static_cast<TransferDriver_t*>(user)->TimerChanged(milliseconds);
  }
};

TransferDriverClient_t::~TransferDriverClient_t() = default;

TransferDriver_t::TransferDriver_t(std::shared_ptr<fnd::RunLoop_t> loop) : mLoop(std::move(loop)) {
  InitTransferLibrary();
  mMulti = curl_multi_init();
  curl_multi_setopt(mMulti, CURLMOPT_SOCKETFUNCTION, &TransferDriverCallbacks_t::OnSocket);
  curl_multi_setopt(mMulti, CURLMOPT_SOCKETDATA, this);
  curl_multi_setopt(mMulti, CURLMOPT_TIMERFUNCTION, &TransferDriverCallbacks_t::OnTimer);
  curl_multi_setopt(mMulti, CURLMOPT_TIMERDATA, this);
}

// The callbacks are taken away first, so that the cleanup cannot call back into an object that is
// being destroyed.
TransferDriver_t::~TransferDriver_t() {
  curl_multi_setopt(mMulti, CURLMOPT_SOCKETFUNCTION, nullptr);
  curl_multi_setopt(mMulti, CURLMOPT_TIMERFUNCTION, nullptr);
  for (auto& [socket, source] : mSockets) source->Invalidate();
  if (mTimer) mTimer->Invalidate();
  curl_multi_cleanup(mMulti);
}

std::shared_ptr<TransferDriver_t> TransferDriver_t::ForCurrentLoop() {
  thread_local std::weak_ptr<TransferDriver_t> current;
  std::shared_ptr<TransferDriver_t> driver = current.lock();
  if (!driver) {
    driver = std::make_shared<TransferDriver_t>(fnd::RunLoop_t::CurrentRef());
    current = driver;
  }
  return driver;
}

// Adding a handle moves no data by itself: the library asks for a time-out, and the timer's Action
// takes the first step. A refused handle is forgotten again, so no pointer to its client stays
// behind.
bool TransferDriver_t::Start(void* handle, TransferDriverClient_t& client) {
  mTransfers[handle] = &client;
  if (curl_multi_add_handle(mMulti, handle) == CURLM_OK) return true;
  mTransfers.erase(handle);
  return false;
}

void TransferDriver_t::Stop(void* handle) {
  // The erase count tells whether the handle was known, so a second Stop does not reach the
  // library.
  if (mTransfers.erase(handle) > 0) curl_multi_remove_handle(mMulti, handle);
}

// Lets the transfer library act on a ready socket or its time-out, then reports what the
// transfers brought, outside the library's own calls.
void TransferDriver_t::Action(int socket, int mask) {
  // A report may drop the last outside reference; this one keeps the driver whole until the
  // function returns.
  const std::shared_ptr<TransferDriver_t> keep = shared_from_this();
  int running = 0;
  curl_multi_socket_action(mMulti, socket, mask, &running);
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(mMulti, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    const auto it = mTransfers.find(message->easy_handle);
    if (it != mTransfers.end()) it->second->Finished(message->data.result);
  }
  // The handles are copied out first, because a report may change mTransfers while a loop over it
  // is still running.
  std::vector<void*> ready;
  for (const auto& [handle, transfer] : mTransfers) {
    if (transfer->Pending()) ready.push_back(handle);
  }
  // A report may end or start other transfers: each is looked up again.
  for (void* handle : ready) {
    const auto it = mTransfers.find(handle);
    if (it != mTransfers.end() && it->second->Pending()) it->second->Deliver();
  }
}

int TransferDriver_t::SocketChanged(int socket, int what) {
  TransferDriver_t& driver = *this;
  const auto it = driver.mSockets.find(socket);
  if (it != driver.mSockets.end()) {
    it->second->Invalidate();
    driver.mSockets.erase(it);
  }
  // The old source is gone by now, also when only the wanted events changed; CURL_POLL_INOUT has
  // both bits and sets both EPOLLIN and EPOLLOUT below.
  if (what == CURL_POLL_REMOVE) return 0;
  uint32_t events = 0;
  if (what & CURL_POLL_IN) events |= EPOLLIN;
  if (what & CURL_POLL_OUT) events |= EPOLLOUT;
  std::weak_ptr<TransferDriver_t> weak = driver.weak_from_this();
  try {
    // The right side is evaluated first, so a throwing AddFdSource leaves no empty entry in
    // mSockets.
    driver.mSockets[socket] = driver.mLoop->AddFdSource(
        socket, events,
        [weak, socket](uint32_t readyEvents) {
          const std::shared_ptr<TransferDriver_t> live = weak.lock();
          if (!live) return;
          int mask = 0;
          if (readyEvents & EPOLLIN) mask |= CURL_CSELECT_IN;
          if (readyEvents & EPOLLOUT) mask |= CURL_CSELECT_OUT;
          if (readyEvents & (EPOLLERR | EPOLLHUP)) mask |= CURL_CSELECT_ERR;
          live->Action(socket, mask);
        },
        fnd::kCommonRunLoopModes);
  } catch (...) {
    return -1;  // the library then fails the transfer on this socket
  }
  return 0;
}

int TransferDriver_t::TimerChanged(long milliseconds) {
  TransferDriver_t& driver = *this;
  if (driver.mTimer) {
    driver.mTimer->Invalidate();
    driver.mTimer.reset();
  }
  // A negative value means that no time-out is wanted. Zero still goes through the loop, because
  // the library must not be entered again from its own callback.
  if (milliseconds < 0) return 0;
  std::weak_ptr<TransferDriver_t> weak = driver.weak_from_this();
  driver.mTimer = driver.mLoop->AddTimer(std::chrono::milliseconds(milliseconds), false, [weak] {
    if (const std::shared_ptr<TransferDriver_t> live = weak.lock()) live->Action(CURL_SOCKET_TIMEOUT, 0);
  });
  return 0;
}

}  // namespace network
