/*
 * Implements the locks on two primitives: a recursive pthread mutex behind Mutex_t and
 * CriticalSection_t, and std::shared_mutex behind ReadWriteMutex_t. The guards take their lock in
 * the constructor and give it back in the destructor, keeping only a reference or pointer, so the
 * lock must outlive its guard.
 */
#include "WIN_Lock.h"

#include "BASE_Exception.h"
#include "WIN_Error.h"

namespace win {

Mutex_t::Mutex_t() {
  pthread_mutexattr_t attributes;
  if (int status = pthread_mutexattr_init(&attributes); status != 0) BASE_THROW(Error_t, status);
  int status = pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  if (status == 0) status = pthread_mutex_init(&mMutex, &attributes);
  // The attributes are needed only while the mutex is initialised, so they are destroyed before
  // either failure is reported.
  pthread_mutexattr_destroy(&attributes);
  if (status != 0) BASE_THROW(Error_t, status);
}

Mutex_t::~Mutex_t() {
  // A holder on another thread finishes first; destroying a held mutex is undefined.
  if (pthread_mutex_lock(&mMutex) == 0) pthread_mutex_unlock(&mMutex);
  pthread_mutex_destroy(&mMutex);
}

bool Mutex_t::Acquire() { return pthread_mutex_lock(&mMutex) == 0; }

bool Mutex_t::Release() { return pthread_mutex_unlock(&mMutex) == 0; }

SmartMutex_t::SmartMutex_t(Mutex_t& mutex) : mMutex(mutex) { BASE_ASSERT(mMutex.Acquire()); }

SmartMutex_t::~SmartMutex_t() { mMutex.Release(); }

CriticalSection_t::~CriticalSection_t() = default;

void CriticalSection_t::Enter() {
  if (!mMutex.Acquire()) BASE_THROW(Error_t);
}

void CriticalSection_t::Leave() { mMutex.Release(); }

void DummyCriticalSection_t::Enter() {}

void DummyCriticalSection_t::Leave() {}

SmartCriticalSection_t::SmartCriticalSection_t(CriticalSection_t* section) : mSection(section) {
  mSection->Enter();
}

SmartCriticalSection_t::~SmartCriticalSection_t() {
  // A destructor is noexcept by default, so an exception leaving it would end the program.
  try {
    mSection->Leave();
  } catch (...) {
  }
}

// Unlike Mutex_t, this lock is not re-entrant: a thread that already holds it in either mode must
// not take it again.
void ReadWriteMutex_t::AcquireRead() { mMutex.lock_shared(); }
bool ReadWriteMutex_t::TryAcquireRead() { return mMutex.try_lock_shared(); }
void ReadWriteMutex_t::ReleaseRead() { mMutex.unlock_shared(); }
void ReadWriteMutex_t::AcquireWrite() { mMutex.lock(); }
bool ReadWriteMutex_t::TryAcquireWrite() { return mMutex.try_lock(); }
void ReadWriteMutex_t::ReleaseWrite() { mMutex.unlock(); }

// Any mode other than 1 is stored as shared, so mMode always names the hold that the destructor
// has to release.
SmartReadWriteMutex_t::SmartReadWriteMutex_t(ReadWriteMutex_t* mutex, int mode)
    : mMutex(mutex), mMode(mode == kExclusive ? kExclusive : kShared) {
  if (mMode == kExclusive) {
    mMutex->AcquireWrite();
  } else {
    mMutex->AcquireRead();
  }
}

SmartReadWriteMutex_t::~SmartReadWriteMutex_t() {
  try {
    if (mMode == kExclusive) {
      mMutex->ReleaseWrite();
    } else {
      mMutex->ReleaseRead();
    }
  } catch (...) {
  }
}

void SmartReadWriteMutex_t::Promote() {
  if (mMode == kExclusive) return;
  // std::shared_mutex cannot upgrade a hold, and waiting for the exclusive one while keeping the
  // shared one would block on itself. Whatever was read under the shared hold must be checked
  // again after this call.
  mMutex->ReleaseRead();
  mMutex->AcquireWrite();
  mMode = kExclusive;
}

}  // namespace win
