/*
 * Runs posted functions one at a time on a thread the queue owns: post appends under the lock, and
 * run takes from the front and calls with the lock released.
 */
#include "FND_SerialQueue.h"

#include <utility>

namespace fnd {

SerialQueue_t::SerialQueue_t(std::string label) : mLabel(std::move(label)), mThread([this] { run(); }) {}

SerialQueue_t::~SerialQueue_t() {
  {
    std::lock_guard<std::mutex> guard(mLock);
    mStop = true;
  }
  mChanged.notify_all();
  mThread.join();
}

void SerialQueue_t::post(std::function<void()> work) {
  {
    std::lock_guard<std::mutex> guard(mLock);
    mWork.push_back(std::move(work));
  }
  mChanged.notify_all();
}

bool SerialQueue_t::isCurrent() const { return mThread.get_id() == std::this_thread::get_id(); }

void SerialQueue_t::run() {
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock<std::mutex> guard(mLock);
      mChanged.wait(guard, [&] { return mStop || !mWork.empty(); });
      // Stopping only ends the wait; the thread returns once the queue is empty.
      if (mWork.empty()) return;
      work = std::move(mWork.front());
      mWork.pop_front();
    }
    work();
  }
}

}  // namespace fnd
