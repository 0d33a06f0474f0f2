// Locks: a re-entrant mutex and its scope guard, a critical section that a do-nothing
// variant can stand in for, and a reader-writer lock whose guard can be promoted.
#pragma once

#include <pthread.h>

#include <shared_mutex>

namespace win {

// Re-entrant: the holding thread may take it again and must release it as often.
class Mutex_t {
 public:
  // Throws win::Error_t when the mutex cannot be created.
  Mutex_t();
  // Waits for a holder on another thread to release it first.
  ~Mutex_t();
  Mutex_t(const Mutex_t&) = delete;
  Mutex_t& operator=(const Mutex_t&) = delete;

  // Both answer whether the platform call succeeded.
  bool Acquire();
  bool Release();

 private:
  pthread_mutex_t mMutex;
};

// Holds the mutex for its lifetime; failing to take it is a broken precondition.
class SmartMutex_t {
 public:
  explicit SmartMutex_t(Mutex_t& mutex);
  ~SmartMutex_t();
  SmartMutex_t(const SmartMutex_t&) = delete;
  SmartMutex_t& operator=(const SmartMutex_t&) = delete;

 private:
  Mutex_t& mMutex;
};

class CriticalSection_t {
 public:
  CriticalSection_t() = default;
  virtual ~CriticalSection_t();
  CriticalSection_t(const CriticalSection_t&) = delete;
  CriticalSection_t& operator=(const CriticalSection_t&) = delete;

  // Throws win::Error_t when the lock cannot be taken.
  virtual void Enter();
  virtual void Leave();

 private:
  Mutex_t mMutex;
};

// Stands in where a lock is required but none is wanted: Enter and Leave do nothing.
class DummyCriticalSection_t : public CriticalSection_t {
 public:
  void Enter() override;
  void Leave() override;
};

// Enters the critical section for its lifetime; an error while leaving is swallowed.
class SmartCriticalSection_t {
 public:
  explicit SmartCriticalSection_t(CriticalSection_t* section);
  ~SmartCriticalSection_t();
  SmartCriticalSection_t(const SmartCriticalSection_t&) = delete;
  SmartCriticalSection_t& operator=(const SmartCriticalSection_t&) = delete;

 private:
  CriticalSection_t* mSection;
};

class ReadWriteMutex_t {
 public:
  ReadWriteMutex_t() = default;
  ReadWriteMutex_t(const ReadWriteMutex_t&) = delete;
  ReadWriteMutex_t& operator=(const ReadWriteMutex_t&) = delete;

  void AcquireRead();
  bool TryAcquireRead();
  void ReleaseRead();
  void AcquireWrite();
  bool TryAcquireWrite();
  void ReleaseWrite();

 private:
  std::shared_mutex mMutex;
};

// Holds a reader-writer lock shared (mode 0) or exclusive (mode 1) for its lifetime.
class SmartReadWriteMutex_t {
 public:
  static constexpr int kShared = 0;
  static constexpr int kExclusive = 1;

  SmartReadWriteMutex_t(ReadWriteMutex_t* mutex, int mode);
  ~SmartReadWriteMutex_t();
  SmartReadWriteMutex_t(const SmartReadWriteMutex_t&) = delete;
  SmartReadWriteMutex_t& operator=(const SmartReadWriteMutex_t&) = delete;

  // Shared to exclusive: releases the shared hold, then waits for the exclusive one.
  // Not atomic: another writer may take the lock in between. Exclusive: nothing.
  void Promote();
  int Mode() const { return mMode; }

 private:
  ReadWriteMutex_t* mMutex;
  int mMode;
};

}  // namespace win
