// A serial queue: posted functions run one after another, in order, on a thread of the
// queue's own (the stand-in for a serial dispatch queue).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace fnd {

class SerialQueue_t {
 public:
  explicit SerialQueue_t(std::string label = {});
  // Runs what was posted before, then stops the thread. Never destroyed from a function
  // running on the queue.
  ~SerialQueue_t();
  SerialQueue_t(const SerialQueue_t&) = delete;
  SerialQueue_t& operator=(const SerialQueue_t&) = delete;

  const std::string& label() const { return mLabel; }
  void post(std::function<void()> work);
  // True on the queue's own thread.
  bool isCurrent() const;

 private:
  void run();

  std::string mLabel;
  std::mutex mLock;
  std::condition_variable mChanged;
  std::deque<std::function<void()>> mWork;
  bool mStop = false;
  std::thread mThread;
};

}  // namespace fnd
