// glo::Optional_t: a value that may be unknown. Small numbers and a few value types are
// held in place with a "known" flag; every other type is held as a heap copy, so an
// unknown value costs one pointer.
#pragma once

#include <memory>
#include <type_traits>

#include "BASE_Exception.h"

namespace glo {
class Time_t;
}
namespace gdb {
class Trackpoint_t;
}

namespace glo {

// The types held in place; every other type, bool and unsigned long included, is held
// through a pointer.
template <class T>
struct OptionalIsInPlace_t
    : std::bool_constant<std::is_same_v<T, short> || std::is_same_v<T, unsigned short> ||
                         std::is_same_v<T, int> || std::is_same_v<T, unsigned int> ||
                         std::is_same_v<T, long long> || std::is_same_v<T, unsigned long long> ||
                         std::is_same_v<T, unsigned char> || std::is_same_v<T, float> ||
                         std::is_same_v<T, double> || std::is_same_v<T, glo::Time_t> ||
                         std::is_same_v<T, gdb::Trackpoint_t>> {};

// The value an unknown in-place optional holds, never read: a value-initialised T. A type
// whose default constructor does real work (Time_t reads the system clock) names a cheap
// value instead, next to its definition; tracks make millions of unknown optionals.
template <class T>
struct OptionalUnknownValue_t {
  static T Make() { return T{}; }
};

// The in-place storage: the value itself, then the flag. An unknown value still holds a T
// (OptionalUnknownValue_t).
template <class T>
class OptionalInternalStorageBase_t {
 protected:
  T mValue = OptionalUnknownValue_t<T>::Make();
  bool mKnown = false;
};

template <class T>
class OptionalPointerStorageBase_t {
 protected:
  std::unique_ptr<T> mValue;
};

template <class T>
class Optional_t
    : public std::conditional_t<OptionalIsInPlace_t<T>::value, OptionalInternalStorageBase_t<T>,
                                OptionalPointerStorageBase_t<T>> {
 public:
  static constexpr bool kInPlace = OptionalIsInPlace_t<T>::value;

  Optional_t() = default;
  Optional_t(const T& v) { Value(v); }  // NOLINT: a value converts to a known optional
  Optional_t(const Optional_t& o) { Assign(o); }
  Optional_t& operator=(const Optional_t& o) {
    Assign(o);
    return *this;
  }
  ~Optional_t() = default;

  bool IsKnown() const {
    if constexpr (kInPlace) {
      return this->mKnown;
    } else {
      return this->mValue != nullptr;
    }
  }

  // The held value; reading an unknown value is a broken precondition.
  const T& Value() const {
    if constexpr (kInPlace) {
      if (!this->mKnown) ::base::except::Assert_t("libs/GLO/GLO_Optional", 607);
      return this->mValue;
    } else {
      if (!this->mValue) ::base::except::Assert_t("libs/GLO/GLO_Optional", 116);
      return *this->mValue;
    }
  }

  void Value(const T& v) {
    if constexpr (kInPlace) {
      this->mValue = v;
      this->mKnown = true;
    } else if (this->mValue) {
      *this->mValue = v;
    } else {
      this->mValue = std::make_unique<T>(v);
    }
  }

  void MakeUnknown() {
    if constexpr (kInPlace) {
      this->mKnown = false;
    } else {
      this->mValue.reset();
    }
  }

  void Assign(const Optional_t& o) {
    if (&o == this) return;
    if (o.IsKnown()) {
      Value(o.Value());
    } else {
      MakeUnknown();
    }
  }

  bool Equal(const Optional_t& o) const {
    if (IsKnown() != o.IsKnown()) return false;
    return !IsKnown() || Value() == o.Value();
  }
  bool Equal(const T& v) const { return IsKnown() && Value() == v; }

  // Unknown sorts before every known value.
  bool LessThan(const Optional_t& o) const {
    if (!o.IsKnown()) return false;
    if (!IsKnown()) return true;
    return Value() < o.Value();
  }

  bool LessThan(const T& v) const
    requires kInPlace
  {
    return !IsKnown() || Value() < v;
  }
  bool GreaterThan(const T& v) const
    requires kInPlace
  {
    return IsKnown() && v < Value();
  }
};

}  // namespace glo
