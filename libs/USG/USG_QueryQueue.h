// The one queue through which every action on the usage database passes, and the one
// worker thread that carries the actions out in the order they were queued.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <boost/shared_ptr.hpp>

#include "USG_TableData.h"

namespace usg {

enum TableAction_t : int32_t {
  InsertAction = 0,
  DeleteAction = 1,
  UpdateAction = 2,
  LoadAction = 3,
  StopAction = 4,
  // Holds the worker until the holder lets go (QueryQueueManager_t::HoldWorker).
  PauseAction = 5,
};

using QueryItem_t = std::pair<TableAction_t, boost::shared_ptr<TableData_t>>;

template <class Item_t>
class ConcurrentQueue_t {
 public:
  void push(const Item_t& item) {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mItems.push_back(item);
    }
    mCondition.notify_one();
  }
  // Moves the item in: a queued row's count is taken once, not copied and dropped again.
  void push(Item_t&& item) {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mItems.push_back(std::move(item));
    }
    mCondition.notify_one();
  }
  // The first item, left in the queue.
  void wait_and_get(Item_t& item) {
    std::unique_lock<std::mutex> lock(mMutex);
    mCondition.wait(lock, [this] { return !mItems.empty(); });
    item = mItems.front();
  }
  void wait_and_pop(Item_t& item) {
    std::unique_lock<std::mutex> lock(mMutex);
    mCondition.wait(lock, [this] { return !mItems.empty(); });
    item = mItems.front();
    mItems.pop_front();
  }
  size_t size() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mItems.size();
  }

 private:
  std::deque<Item_t> mItems;
  mutable std::mutex mMutex;
  std::condition_variable mCondition;
};

class QueryQueueManager_t {
 public:
  QueryQueueManager_t() = default;
  QueryQueueManager_t(const QueryQueueManager_t&) = delete;
  QueryQueueManager_t& operator=(const QueryQueueManager_t&) = delete;
  // Stops the worker and waits for it to finish the item at hand.
  virtual ~QueryQueueManager_t();

  // Starts the worker when it is not running.
  void Start();
  // Asks a running worker to end after the item at hand; does not wait.
  void Stop();
  // Waits for the worker's end; on the worker itself raises the would-be-deadlock error.
  void Join();
  // The row by value: a caller's row of a derived type becomes the queue's pointer with one
  // count change, which is then moved into the queue.
  void EnqueueQuery(TableAction_t action, boost::shared_ptr<TableData_t> row);
  void EnqueueQuery(const QueryItem_t& item);
  // The items queued and not yet finished, the one being carried out included.
  int QueueSize() const;

  // While a hold lives, the worker writes nothing: it has carried out every item queued
  // before the hold and waits; items queued meanwhile wait behind it. Ending the hold lets
  // the worker go on.
  class WorkerHold_t {
   public:
    ~WorkerHold_t();
    WorkerHold_t(const WorkerHold_t&) = delete;
    WorkerHold_t& operator=(const WorkerHold_t&) = delete;
    // Whether the worker reached the hold (false when it does not run or was too slow).
    bool Holding() const { return mHolding; }
    struct Gate_t;

   private:
    friend class QueryQueueManager_t;
    explicit WorkerHold_t(boost::shared_ptr<Gate_t> gate, bool holding) : mGate(std::move(gate)), mHolding(holding) {}
    boost::shared_ptr<Gate_t> mGate;
    bool mHolding;
  };
  // Queues a hold and waits, at most the given time, until the worker reaches it. Without
  // a running worker nothing writes anyway and the hold returns at once.
  std::unique_ptr<WorkerHold_t> HoldWorker(std::chrono::milliseconds wait);
  bool IsRunning() const { return mIsRunning.load(); }

  void ProcessQueue();
  void ProcessInsertQuery(const boost::shared_ptr<TableData_t>& row);
  void ProcessDeleteQuery(const boost::shared_ptr<TableData_t>& row);
  void ProcessUpdateQuery(const boost::shared_ptr<TableData_t>& row);
  void ProcessLoadQuery(const boost::shared_ptr<TableData_t>& row);

 private:
  ConcurrentQueue_t<QueryItem_t> mQueue;
  std::atomic<bool> mIsRunning{false};
  std::thread mWorkerThread;
  std::mutex mThreadMutex;
};

// The queue of the process, made on first use.
QueryQueueManager_t& QueryQueueManager();

}  // namespace usg
