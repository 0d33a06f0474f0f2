// A three-component vector (x, y, z), such as one acceleration sample.
#pragma once

namespace base::math {

template <class T>
struct Vector3_t {
  T x{};
  T y{};
  T z{};
  bool operator==(Vector3_t const&) const = default;
};

}  // namespace base::math
