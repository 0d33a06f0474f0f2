// Intrusive reference counting: the count lives in the object (RefCounter_t for objects
// used on one thread, ThreadSafeRefCounter_t for shared ones) and glo::SmartPtr_t holds one
// reference.
//
// SmartPtr_t<T> deletes an object whose last reference it gives up through its own T*, not
// through the counter: in a class with other bases before the counter (adv::Adventure_t),
// the counter's `this` lies inside the object, not at its start. Deleting through it is
// sound only by way of the virtual destructor; the compiler's guess at the counter's own
// destructor, inlined where the object's type is known, deletes a pointer that is not the
// start of its allocation, and warns of it (-Wfree-nonheap-object).
#pragma once

#include <atomic>
#include <cstdint>

#include "BASE_Exception.h"

namespace glo {

class RefCounter_t {
 public:
  RefCounter_t() = default;
  // A copy is a new object with its own references.
  RefCounter_t(const RefCounter_t&) {}
  RefCounter_t& operator=(const RefCounter_t&) { return *this; }
  virtual ~RefCounter_t() = default;

  void AddRef() const { ++mCount; }
  // The object deletes itself when the last reference goes.
  void RemoveRef() const {
    if (ReleaseRef()) delete this;
  }
  // Gives up a reference; true when it was the last, and the caller deletes the object.
  bool ReleaseRef() const { return --mCount == 0; }
  int32_t RefCount() const { return mCount; }

 private:
  mutable int32_t mCount = 0;
};

class ThreadSafeRefCounter_t {
 public:
  ThreadSafeRefCounter_t() = default;
  ThreadSafeRefCounter_t(const ThreadSafeRefCounter_t&) {}
  ThreadSafeRefCounter_t& operator=(const ThreadSafeRefCounter_t&) { return *this; }
  virtual ~ThreadSafeRefCounter_t() = default;

  void AddRef() const { mCount.fetch_add(1, std::memory_order_seq_cst); }
  void RemoveRef() const {
    if (ReleaseRef()) delete this;
  }
  bool ReleaseRef() const { return mCount.fetch_sub(1, std::memory_order_seq_cst) == 1; }
  int32_t RefCount() const { return mCount.load(); }

 private:
  mutable std::atomic<int32_t> mCount{0};
};

template <class T>
class SmartPtr_t {
 public:
  SmartPtr_t(T* p = nullptr) : mPointer(p) {  // NOLINT: a pointer converts
    if (mPointer) mPointer->AddRef();
  }
  SmartPtr_t(const SmartPtr_t& other) : SmartPtr_t(other.mPointer) {}
  template <class U>
  SmartPtr_t(const SmartPtr_t<U>& other) : SmartPtr_t(other.Get()) {}  // NOLINT: derived to base
  ~SmartPtr_t() {
    try {
      if (mPointer) Release(mPointer);
    } catch (...) {
    }
  }

  SmartPtr_t& operator=(const SmartPtr_t& other) {
    Set(other.mPointer);
    return *this;
  }
  template <class U>
  SmartPtr_t& operator=(const SmartPtr_t<U>& other) {
    Set(other.Get());
    return *this;
  }

  // Releases the old object (deleting it with its last reference), then references p.
  void Set(T* p) {
    if (p == mPointer) return;
    if (mPointer) Release(mPointer);
    mPointer = p;
    if (mPointer) mPointer->AddRef();
  }

  T* Get() const { return mPointer; }
  bool IsNull() const { return mPointer == nullptr; }
  explicit operator bool() const { return mPointer != nullptr; }

  T* operator->() const {
    if (!mPointer) ::base::except::Assert_t("libs/GLO/GLO_SmartPtr", 104);
    return mPointer;
  }
  T& operator*() const {
    if (!mPointer) ::base::except::Assert_t("libs/GLO/GLO_SmartPtr", 118);
    return *mPointer;
  }

 private:
  // Gives up the reference; the last one deletes the object through T* (see the top).
  static void Release(T* p) {
    if constexpr (requires { p->ReleaseRef(); }) {
      if (p->ReleaseRef()) delete p;
    } else {
      p->RemoveRef();
    }
  }

  T* mPointer;
};

}  // namespace glo
