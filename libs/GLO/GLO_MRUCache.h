// glo::PointerMRUCache_t: a bounded cache of owned values, ordered from the most recently
// used to the least. When it is full, the least recently used entry makes room: its node
// is reused for the new entry and its value is kept in a single spare slot, so that the
// caller can refill that object instead of allocating a new one.
#pragma once

#include <cstddef>
#include <unordered_map>

#include "BASE_Exception.h"

namespace glo {

// The removing policy that does nothing when a value leaves the cache.
template <class Key, class Value>
struct PointerMRURemovingNoOp_t {
  static void Removing(Key const&, Value*) {}
};

template <class Key, class Value, class RemovingPolicy = PointerMRURemovingNoOp_t<Key, Value>>
class PointerMRUCache_t {
 public:
  class Node_t {
   public:
    Key const& GetKey() const { return mKey; }
    Value* GetValue() const { return mValue; }

   private:
    friend class PointerMRUCache_t;
    Key mKey{};
    Value* mValue = nullptr;
    Node_t* mPrev = nullptr;  // towards the most recent
    Node_t* mNext = nullptr;  // towards the least recent
  };

  explicit PointerMRUCache_t(std::size_t capacity) : mCapacity(capacity) { BASE_ASSERT(capacity > 0); }
  PointerMRUCache_t(PointerMRUCache_t const&) = delete;
  PointerMRUCache_t& operator=(PointerMRUCache_t const&) = delete;
  ~PointerMRUCache_t() { clear(); }

  // The node of the key, made the most recent; null when the key is not cached.
  Node_t* FindImpl(Key const& key) {
    auto it = mMap.find(key);
    if (it == mMap.end()) return nullptr;
    Node_t* node = it->second;
    Unlink(node);
    LinkAtHead(node);
    return node;
  }

  // Caches the value (which the cache now owns) under the key as the most recent entry.
  // A full cache first gives up its least recently used entry; that entry's value goes
  // to the spare slot. A key that is already cached gets the new value.
  Node_t* InsertImpl(Key const& key, Value* value) {
    auto found = mMap.find(key);
    if (found != mMap.end()) {
      Node_t* node = found->second;
      if (node->mValue != value) {
        RemovingPolicy::Removing(node->mKey, node->mValue);
        delete node->mValue;
        node->mValue = value;
      }
      Unlink(node);
      LinkAtHead(node);
      return node;
    }
    Node_t* node = nullptr;
    if (mCount >= mCapacity) {
      node = mTail;
      Unlink(node);
      mMap.erase(node->mKey);
      RemovingPolicy::Removing(node->mKey, node->mValue);
      if (mSpare != node->mValue) delete mSpare;
      mSpare = node->mValue;
      node->mValue = nullptr;
    } else {
      node = new Node_t;
      ++mCount;
    }
    mMap[key] = node;
    node->mKey = key;
    node->mValue = value;
    LinkAtHead(node);
    return node;
  }

  // Hands the spare value to the caller (null when there is none); the slot becomes empty.
  Value* TakeSpare() {
    Value* spare = mSpare;
    mSpare = nullptr;
    return spare;
  }

  // Deletes every node, every value and the spare value.
  void clear() {
    Node_t* node = mHead;
    while (node) {
      Node_t* next = node->mNext;
      RemovingPolicy::Removing(node->mKey, node->mValue);
      delete node->mValue;
      delete node;
      node = next;
    }
    mHead = mTail = nullptr;
    mMap.clear();
    mCount = 0;
    delete mSpare;
    mSpare = nullptr;
  }

  // The value given up last, which the cache still owns; null when none. For inspection.
  Value const* Spare() const { return mSpare; }

  std::size_t Count() const { return mCount; }
  std::size_t Capacity() const { return mCapacity; }
  // The most recent entry's node, then the older ones through Older(); for inspection.
  Node_t const* MostRecent() const { return mHead; }
  static Node_t const* Older(Node_t const* node) { return node->mNext; }

 private:
  void Unlink(Node_t* node) {
    if (node->mPrev) node->mPrev->mNext = node->mNext;
    else mHead = node->mNext;
    if (node->mNext) node->mNext->mPrev = node->mPrev;
    else mTail = node->mPrev;
    node->mPrev = node->mNext = nullptr;
  }
  void LinkAtHead(Node_t* node) {
    node->mPrev = nullptr;
    node->mNext = mHead;
    if (mHead) mHead->mPrev = node;
    mHead = node;
    if (!mTail) mTail = node;
  }

  std::unordered_map<Key, Node_t*> mMap;
  Node_t* mHead = nullptr;
  Node_t* mTail = nullptr;
  std::size_t mCount = 0;
  std::size_t mCapacity;
  Value* mSpare = nullptr;
};

}  // namespace glo
