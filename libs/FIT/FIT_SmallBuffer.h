// A growable array of plain values that keeps its first N elements inside the object and moves
// to the heap only beyond them. Fields hold their values in two of these, so that a decoded
// field, and every copy of it, usually costs no allocation at all.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>

namespace fit {

template <typename T, uint32_t N>
class SmallBuffer {
  static_assert(std::is_trivially_copyable_v<T>, "elements are moved with memcpy");
  static_assert(N > 0);

 public:
  SmallBuffer() = default;
  SmallBuffer(const SmallBuffer& other) {
    if (other.heap_ == nullptr) {
      CopyInline(other);
    } else {
      assign(other.heap_, other.size_);
    }
  }
  SmallBuffer(SmallBuffer&& other) noexcept { Take(other); }
  SmallBuffer& operator=(const SmallBuffer& other) {
    if (this == &other) return *this;
    if (heap_ == nullptr && other.heap_ == nullptr) {
      CopyInline(other);
    } else {
      assign(other.data(), other.size_);
    }
    return *this;
  }
  SmallBuffer& operator=(SmallBuffer&& other) noexcept {
    if (this != &other) {
      delete[] heap_;
      heap_ = nullptr;
      capacity_ = N;
      Take(other);
    }
    return *this;
  }
  ~SmallBuffer() { delete[] heap_; }

  T* data() { return heap_ ? heap_ : inline_; }
  const T* data() const { return heap_ ? heap_ : inline_; }
  uint32_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](uint32_t i) { return data()[i]; }
  const T& operator[](uint32_t i) const { return data()[i]; }
  T& back() { return data()[size_ - 1]; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }

  // Keeps the storage for the next use.
  void clear() { size_ = 0; }
  void reserve(size_t count) {
    if (count > capacity_) Grow(count);
  }
  void push_back(T value) {
    if (size_ == capacity_) Grow(static_cast<size_t>(size_) + 1);
    data()[size_++] = value;
  }
  // New elements are value-initialised.
  void resize(size_t count) {
    if (count > size_) {
      reserve(count);
      std::memset(static_cast<void*>(data() + size_), 0, (count - size_) * sizeof(T));
    }
    size_ = static_cast<uint32_t>(count);
  }
  void assign(const T* values, size_t count) {
    size_ = 0;
    append(values, count);
  }
  void append(const T* values, size_t count) {
    reserve(static_cast<size_t>(size_) + count);
    T* to = data() + size_;
    if (count <= 8) {
      // Values are mostly one to eight bytes: a loop beats a library call.
      for (size_t i = 0; i < count; ++i) to[i] = values[i];
    } else {
      std::memcpy(static_cast<void*>(to), values, count * sizeof(T));
    }
    size_ = static_cast<uint32_t>(size_ + count);
  }
  // Makes room for `count` more elements at the end and returns the first of them; the caller
  // writes them.
  T* append_space(size_t count) {
    reserve(static_cast<size_t>(size_) + count);
    T* to = data() + size_;
    size_ = static_cast<uint32_t>(size_ + count);
    return to;
  }
  // Replaces the `count` elements at `position` by the `newCount` at `values`, moving the
  // elements after them. `values` must not point into this buffer.
  void replace(uint32_t position, uint32_t count, const T* values, size_t newCount) {
    const size_t tail = size_ - position - count;
    const size_t newSize = static_cast<size_t>(size_) - count + newCount;
    reserve(newSize);
    T* p = data();
    if (tail > 0 && newCount != count) {
      std::memmove(static_cast<void*>(p + position + newCount), p + position + count, tail * sizeof(T));
    }
    if (newCount > 0) std::memcpy(static_cast<void*>(p + position), values, newCount * sizeof(T));
    size_ = static_cast<uint32_t>(newSize);
  }

 private:
  void Grow(size_t count) {
    if (count > UINT32_MAX) throw std::length_error("fit::SmallBuffer");
    size_t capacity = static_cast<size_t>(capacity_) * 2;
    if (capacity < count) capacity = count;
    if (capacity > UINT32_MAX) capacity = UINT32_MAX;
    T* heap = new T[capacity];
    if (size_ > 0) std::memcpy(static_cast<void*>(heap), data(), size_ * sizeof(T));
    delete[] heap_;
    heap_ = heap;
    capacity_ = static_cast<uint32_t>(capacity);
  }
  // Copies the whole inline array (a fixed size: a few moves) of a buffer without a heap block
  // into this one, which has none either.
  void CopyInline(const SmallBuffer& other) {
    std::memcpy(static_cast<void*>(inline_), other.inline_, sizeof inline_);
    size_ = other.size_;
  }
  // Takes other's contents (its heap block, or a copy of its inline elements) and leaves it
  // empty. This object must hold no heap block.
  void Take(SmallBuffer& other) {
    if (other.heap_) {
      heap_ = other.heap_;
      capacity_ = other.capacity_;
      size_ = other.size_;
      other.heap_ = nullptr;
      other.capacity_ = N;
    } else {
      CopyInline(other);
    }
    other.size_ = 0;
  }

  T* heap_ = nullptr;  // null while the elements fit inline
  uint32_t size_ = 0;
  uint32_t capacity_ = N;
  T inline_[N] = {};  // initialised, so that whole copies never read indeterminate values
};

}  // namespace fit
