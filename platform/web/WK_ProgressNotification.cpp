/*
 * Keeps a process-wide table of observers under one mutex and calls them in token order, which is
 * registration order, on the posting thread.
 */
#include "WK_ProgressNotification.h"

#include <map>
#include <mutex>
#include <vector>

namespace wk {
namespace wk_progress_notification {

std::mutex gLock;
std::map<unsigned long, ProgressObserver_t> gObservers;
unsigned long gNextToken = 1;

}  // namespace wk_progress_notification

using namespace wk_progress_notification;

unsigned long AddProgressFinishedObserver(ProgressObserver_t observer) {
  std::lock_guard<std::mutex> lock(gLock);
  const unsigned long token = gNextToken++;
  gObservers.emplace(token, std::move(observer));
  return token;
}

void RemoveProgressFinishedObserver(unsigned long token) {
  std::lock_guard<std::mutex> lock(gLock);
  gObservers.erase(token);
}

void PostProgressFinished(const void* sender) {
  std::vector<std::pair<unsigned long, ProgressObserver_t>> observers;
  {
    std::lock_guard<std::mutex> lock(gLock);
    // Observers run from this copy with the lock released, because the mutex isn't recursive and
    // an observer may add or remove others. One added during a post is first called by the next
    // post.
    observers.assign(gObservers.begin(), gObservers.end());
  }
  for (const auto& [token, observer] : observers) {
    {
      // One removed by an earlier observer of this post is not called.
      std::lock_guard<std::mutex> lock(gLock);
      if (!gObservers.count(token)) continue;
    }
    observer(sender);
  }
}

}  // namespace wk
