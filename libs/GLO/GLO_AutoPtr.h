// glo::AutoPtr: a single owner whose ownership moves on copy and assignment.
#pragma once

#include "BASE_Exception.h"

namespace glo {

template <class T>
class AutoPtr {
 public:
  explicit AutoPtr(T* p = nullptr) : mPointer(p) {}
  // Takes the pointer from other, which becomes null.
  AutoPtr(AutoPtr& other) : mPointer(other.release()) {}
  template <class U>
  AutoPtr(AutoPtr<U>& other) : mPointer(other.release()) {}  // NOLINT: derived to base
  ~AutoPtr() { delete mPointer; }

  AutoPtr& operator=(AutoPtr& other) {
    T* old = mPointer;
    mPointer = other.release();
    if (old != mPointer) delete old;
    return *this;
  }
  template <class U>
  AutoPtr& operator=(AutoPtr<U>& other) {
    T* old = mPointer;
    mPointer = other.release();
    if (old != mPointer) delete old;
    return *this;
  }

  T* get() const { return mPointer; }
  // Hands the pointer over; this becomes null.
  T* release() {
    T* p = mPointer;
    mPointer = nullptr;
    return p;
  }
  // Resetting to the pointer already held keeps the object.
  void reset(T* p = nullptr) {
    if (p != mPointer && mPointer) delete mPointer;
    mPointer = p;
  }

  T& operator*() const {
    if (!mPointer) ::base::except::Assert_t("libs/GLO/GLO_AutoPtr", 138);
    return *mPointer;
  }
  T* operator->() const {
    if (!mPointer) ::base::except::Assert_t("libs/GLO/GLO_AutoPtr", 151);
    return mPointer;
  }

 private:
  T* mPointer;
};

}  // namespace glo
