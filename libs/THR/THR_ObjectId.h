// The identity of a thread-bound object and the identifiers of the functions called on
// it across threads.
#pragma once

#include <string>

namespace thr {

class Stack_t;

// A function identifier, carried as 8 bytes. Every cross-thread interface numbers its
// own methods from kFirstInterfaceFunction, sorted by name in byte order, and its
// "Register..." methods after them.
using Function_t = unsigned long;
inline constexpr Function_t kCancelFunction = 0;
inline constexpr Function_t kReleaseFunction = 1;
inline constexpr Function_t kRetainFunction = 2;
inline constexpr Function_t kFirstInterfaceFunction = 4;

// The 36-character text of a fresh UUID; ordered by its bytes (a common prefix orders
// the shorter first). On a stack it is a narrow text.
class ObjectId_t {
 public:
  // A new identifier.
  ObjectId_t();
  // Pops one from the stack.
  explicit ObjectId_t(Stack_t& stack);
  // The identifier with the given text (an empty text: no object).
  static ObjectId_t FromText(const std::string& text);

  void Push(Stack_t& stack) const;
  void Pop(Stack_t& stack);
  const std::string& Text() const { return mId; }

  bool operator<(const ObjectId_t& other) const;
  bool operator==(const ObjectId_t& other) const { return !(*this < other) && !(other < *this); }
  bool operator!=(const ObjectId_t& other) const { return !(*this == other); }

 private:
  struct Text_t {};
  ObjectId_t(Text_t, const std::string& text) : mId(text) {}
  std::string mId;
};

Stack_t& operator<<(Stack_t& stack, const ObjectId_t& id);
Stack_t& operator>>(Stack_t& stack, ObjectId_t& id);

}  // namespace thr
