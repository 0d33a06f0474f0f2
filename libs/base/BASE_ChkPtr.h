// Owning pointers that are never empty: every construction checks that an object was
// received and throws otherwise, so code holding one never tests for null. Nothing that
// would empty the owner (reset, release) is offered.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <utility>

#include "BASE_Exception.h"

namespace base::memory {

class bad_chk_shared_ptr : public base::except::Exception_t {
 public:
  bad_chk_shared_ptr(const char* file, uint16_t line) : Exception_t(file, line, std::wstring()) {}
};

class bad_chk_unique_ptr : public std::exception {
 public:
  const char* what() const noexcept override { return "base::memory::bad_chk_unique_ptr"; }
};

template <class T>
class chk_shared_ptr {
 public:
  template <class U>
  explicit chk_shared_ptr(U* p) : mPointer(p) {
    check_other(mPointer.get(), __FILE__, __LINE__);
  }
  // No move constructor: a move copies, so the source stays valid.
  chk_shared_ptr(const chk_shared_ptr& other) : mPointer(other.mPointer) {
    check_other(mPointer.get(), __FILE__, __LINE__);
  }
  template <class U>
  chk_shared_ptr(const chk_shared_ptr<U>& other) : mPointer(other.shared()) {  // NOLINT: derived to base
    check_other(mPointer.get(), __FILE__, __LINE__);
  }
  chk_shared_ptr& operator=(const chk_shared_ptr& other) {
    mPointer = other.mPointer;
    return *this;
  }

  static void check_other(const void* p, const char* file, int line) {
    if (!p) throw bad_chk_shared_ptr(file, static_cast<uint16_t>(line));
  }

  T* get() const { return mPointer.get(); }
  T& operator*() const { return *mPointer; }
  T* operator->() const { return mPointer.get(); }
  long use_count() const { return mPointer.use_count(); }
  const std::shared_ptr<T>& shared() const { return mPointer; }
  operator std::shared_ptr<T>() const { return mPointer; }  // NOLINT: hands out a standard owner

 private:
  std::shared_ptr<T> mPointer;
};

template <class T, class... Args>
chk_shared_ptr<T> make_chk_shared(Args&&... args) {
  // A plain allocation: the object and the shared count are separate blocks.
  return chk_shared_ptr<T>(new T(std::forward<Args>(args)...));
}

template <class T, class D = std::default_delete<T>>
class chk_unique_ptr {
 public:
  explicit chk_unique_ptr(T* p) : mPointer(p) { check_other(mPointer.get()); }
  template <class U, class E>
  chk_unique_ptr(std::unique_ptr<U, E>&& other) : mPointer(std::move(other)) {  // NOLINT
    check_other(mPointer.get());
  }
  // Taking over another never-empty owner leaves that one empty, as any single owner.
  chk_unique_ptr(chk_unique_ptr&& other) : mPointer(std::move(other.mPointer)) {
    check_other(mPointer.get());
  }
  template <class U, class E>
  chk_unique_ptr(chk_unique_ptr<U, E>&& other) : mPointer(std::move(other.mPointer)) {  // NOLINT
    check_other(mPointer.get());
  }
  chk_unique_ptr(const chk_unique_ptr&) = delete;
  chk_unique_ptr& operator=(const chk_unique_ptr&) = delete;

  static void check_other(const T* p) {
    if (!p) throw bad_chk_unique_ptr();
  }

  T* get() const { return mPointer.get(); }
  T& operator*() const { return *mPointer; }
  T* operator->() const { return mPointer.get(); }
  D& get_deleter() { return mPointer.get_deleter(); }

 private:
  template <class U, class E>
  friend class chk_unique_ptr;

  std::unique_ptr<T, D> mPointer;
};

}  // namespace base::memory
