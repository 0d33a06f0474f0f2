// base::containers::optional: a value that may be absent, held in place. Reading an absent
// value throws bad_optional_access, which the caller can catch.
#pragma once

#include <new>
#include <stdexcept>
#include <utility>

namespace base::containers {

class bad_optional_access : public std::logic_error {
 public:
  bad_optional_access() : std::logic_error("accessed disengaged optional") {}
};

template <class T>
class optional {
 public:
  optional() = default;
  optional(const T& v) { CopyValue(v); }  // NOLINT: a value converts to an engaged optional
  optional(T&& v) { MoveValue(std::move(v)); }  // NOLINT
  optional(const optional& o) {
    if (o.mEngaged) CopyValue(o.Get());
  }
  optional(optional&& o) {
    if (o.mEngaged) MoveValue(std::move(o.Get()));
  }
  ~optional() { DestroyValue(); }

  optional& operator=(const optional& o) {
    if (&o == this) return *this;
    if (o.mEngaged) {
      CopyValue(o.Get());
    } else {
      DestroyValue();
    }
    return *this;
  }
  optional& operator=(optional&& o) {
    if (&o == this) return *this;
    if (o.mEngaged) {
      MoveValue(std::move(o.Get()));
    } else {
      DestroyValue();
    }
    return *this;
  }

  bool has_value() const { return mEngaged; }
  explicit operator bool() const { return mEngaged; }

  const T& value() const {
    if (!mEngaged) throw bad_optional_access();
    return Get();
  }
  T& value() {
    if (!mEngaged) throw bad_optional_access();
    return Get();
  }

  // Assigns to the held value, or constructs one in place when there is none.
  void CopyValue(const T& v) {
    if (mEngaged) {
      Get() = v;
    } else {
      ::new (static_cast<void*>(mStorage)) T(v);
      mEngaged = true;
    }
  }
  void MoveValue(T&& v) {
    if (mEngaged) {
      Get() = std::move(v);
    } else {
      ::new (static_cast<void*>(mStorage)) T(std::move(v));
      mEngaged = true;
    }
  }
  void DestroyValue() {
    if (!mEngaged) return;
    Get().~T();
    mEngaged = false;
  }

 private:
  T& Get() { return *std::launder(reinterpret_cast<T*>(mStorage)); }
  const T& Get() const { return *std::launder(reinterpret_cast<const T*>(mStorage)); }

  bool mEngaged = false;
  alignas(T) unsigned char mStorage[sizeof(T)];
};

}  // namespace base::containers
