// glo::PointerVector_t: a vector of pointers, each element owned by the vector.
#pragma once

#include <cstddef>
#include <vector>

#include "GLO_AutoPtr.h"
#include "GLO_NonCopyable.h"

namespace glo {

template <class T>
class PointerVector_t : public NonCopyable_t {
 public:
  using Vector_t = std::vector<T*>;
  using iterator = typename Vector_t::iterator;
  using const_iterator = typename Vector_t::const_iterator;

  PointerVector_t() = default;
  virtual ~PointerVector_t() { clear(); }

  void push_back(AutoPtr<T> p) { PushOwned(p.release()); }
  template <class U>
  void push_back(AutoPtr<U> p) {
    PushOwned(p.release());
  }

  // Deletes every element from the first, skipping null ones, then empties the vector.
  void clear() {
    for (T* p : mVector) {
      if (p) delete p;
    }
    mVector.clear();
  }

  // Deletes the last element and removes it; the vector must not be empty.
  void pop_back() {
    delete mVector.back();
    mVector.pop_back();
  }
  size_t size() const { return mVector.size(); }
  bool empty() const { return mVector.empty(); }
  T* operator[](size_t i) const { return mVector[i]; }
  iterator begin() { return mVector.begin(); }
  iterator end() { return mVector.end(); }
  const_iterator begin() const { return mVector.begin(); }
  const_iterator end() const { return mVector.end(); }

 private:
  void PushOwned(T* p) {
    // Should the vector fail to grow, the element is not lost but deleted.
    AutoPtr<T> guard(p);
    mVector.push_back(p);
    guard.release();
  }

  Vector_t mVector;
};

}  // namespace glo
