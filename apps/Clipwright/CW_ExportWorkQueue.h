// The export's work queue: posted functions run one after another, in order, on a thread
// of the queue's own. The frame loops of a movie export and the overlay-only image
// sequence run on it, so they never overlap.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class ExportWorkQueue_t {
 public:
  explicit ExportWorkQueue_t(std::string label);
  // Runs what was posted before, then stops the thread. Never destroyed from a function
  // running on the queue.
  ~ExportWorkQueue_t();
  ExportWorkQueue_t(const ExportWorkQueue_t&) = delete;
  ExportWorkQueue_t& operator=(const ExportWorkQueue_t&) = delete;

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
