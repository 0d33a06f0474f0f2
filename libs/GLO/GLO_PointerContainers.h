// Owning and non-owning pointer containers and the predicate that orders pointers by the
// objects they point to.
#pragma once

#include <deque>
#include <set>
#include <utility>

#include "BASE_Exception.h"
#include "GLO_AutoPtr.h"

namespace glo {

template <class P>
struct PointerLessThanPredicate_t;

// Orders two pointers by the objects' own <; a null pointer is a broken precondition.
template <class T>
struct PointerLessThanPredicate_t<T*> {
  bool operator()(const T* a, const T* b) const {
    if (a == nullptr || b == nullptr) ::base::except::Assert_t("libs/GLO/GLO_PointerPredicates", 37);
    return *a < *b;
  }
};

// A queue of owned objects, pushed at the back and taken from the front.
template <class T>
class PointerQueue_t {
 public:
  PointerQueue_t() = default;
  PointerQueue_t(const PointerQueue_t&) = delete;
  PointerQueue_t& operator=(const PointerQueue_t&) = delete;
  virtual ~PointerQueue_t() { clear(); }

  void push(T* p) { mQueue.push_back(p); }
  // Hands the front element over; popping an empty queue is a broken precondition.
  AutoPtr<T> pop() {
    BASE_ASSERT(!mQueue.empty());
    T* p = mQueue.front();
    mQueue.pop_front();
    return AutoPtr<T>(p);
  }
  bool empty() const { return mQueue.empty(); }
  size_t size() const { return mQueue.size(); }
  // Deletes every element, from the front.
  void clear() {
    while (!mQueue.empty()) {
      T* p = mQueue.front();
      mQueue.pop_front();
      delete p;
    }
  }

 private:
  std::deque<T*> mQueue;
};

// An ordered set of owned objects.
template <class T, class Pred = PointerLessThanPredicate_t<T*>>
class PointerSet_t {
 public:
  using Set_t = std::set<T*, Pred>;
  using iterator = typename Set_t::iterator;
  using const_iterator = typename Set_t::const_iterator;

  PointerSet_t() = default;
  PointerSet_t(const PointerSet_t&) = delete;
  PointerSet_t& operator=(const PointerSet_t&) = delete;
  virtual ~PointerSet_t() { clear(); }

  // Takes the object out of p; when an equivalent element is present the new object is
  // deleted and nothing is inserted.
  std::pair<iterator, bool> insert(AutoPtr<T>& p) {
    T* object = p.release();
    std::pair<iterator, bool> result = mSet.insert(object);
    if (!result.second) delete object;
    return result;
  }
  // Hands the element's object to out, removes the entry and returns the next position.
  iterator erase(iterator position, AutoPtr<T>& out) {
    out.reset(*position);
    return mSet.erase(position);
  }
  void clear() {
    for (T* p : mSet) delete p;
    mSet.clear();
  }

  iterator find(T* key) { return mSet.find(key); }
  iterator begin() { return mSet.begin(); }
  iterator end() { return mSet.end(); }
  const_iterator begin() const { return mSet.begin(); }
  const_iterator end() const { return mSet.end(); }
  size_t size() const { return mSet.size(); }
  bool empty() const { return mSet.empty(); }

 private:
  Set_t mSet;
};

// An ordered set of objects that it does not own.
template <class T, class Pred = PointerLessThanPredicate_t<T*>>
class ReferenceSet_t {
 public:
  using Set_t = std::set<T*, Pred>;
  using iterator = typename Set_t::iterator;
  using const_iterator = typename Set_t::const_iterator;

  virtual ~ReferenceSet_t() = default;

  std::pair<iterator, bool> insert(T* p) { return mSet.insert(p); }
  iterator erase(iterator position) { return mSet.erase(position); }
  iterator find(T* key) { return mSet.find(key); }
  iterator begin() { return mSet.begin(); }
  iterator end() { return mSet.end(); }
  const_iterator begin() const { return mSet.begin(); }
  const_iterator end() const { return mSet.end(); }
  size_t size() const { return mSet.size(); }
  bool empty() const { return mSet.empty(); }

 private:
  Set_t mSet;
};

}  // namespace glo
