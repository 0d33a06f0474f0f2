// The byte stack on which calls between threads carry their arguments and results.
//
// A push appends bytes at the end, a pop takes them from the end, so a receiver pops in
// the reverse order of the sender's pushes. Numbers are raw machine bytes
// (little-endian): bool and char types 1 byte, unsigned short 2, int and unsigned int 4,
// unsigned long and addresses 8. A text is its characters (1 byte each for narrow text,
// 4 bytes each for wide text) followed by the 8-byte character count; a vector is its
// elements from the last to the first followed by the 8-byte element count. Everything
// stays inside one process, so addresses may travel too. A stack has no lock.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace glo {
class Exception_t;
}

namespace thr {

class Stack_t {
 public:
  using Byte_t = unsigned char;

  Stack_t() = default;
  // Copies the bytes of the range.
  Stack_t(const Byte_t* begin, const Byte_t* end);

  // Appends `size` bytes.
  void Push(const void* source, unsigned long size);
  // Copies the top `size` bytes to the destination and removes them. With fewer bytes
  // on the stack it reports the underflow at the given source position (throws).
  void Pop(void* destination, unsigned long size, const char* file, unsigned short line);
  // Throws thr::BadStackException_t at the given position; its message holds the
  // requested size, the stack's size and a hex dump of the whole stack.
  [[noreturn]] void ReportPopError(unsigned long size, const char* file, unsigned short line) const;

  const Byte_t* begin() const { return mBytes.data(); }
  const Byte_t* end() const { return mBytes.data() + mBytes.size(); }
  bool empty() const { return mBytes.empty(); }
  size_t size() const { return mBytes.size(); }
  void clear() { mBytes.clear(); }
  // The bytes to send to another thread or to hand to a new thread; an empty stack has
  // nothing to hand over and throws thr::Exception_t.
  const std::vector<Byte_t>& BytesToSend() const;

  Stack_t& operator<<(bool value);
  Stack_t& operator<<(char value);
  Stack_t& operator<<(unsigned char value);
  Stack_t& operator<<(unsigned short value);
  Stack_t& operator<<(int value);
  Stack_t& operator<<(unsigned int value);
  Stack_t& operator<<(unsigned long value);
  Stack_t& operator<<(const void* address);
  template <class C>
  Stack_t& operator<<(const std::basic_string<C>& text);
  // Literal texts push as texts, not as their address.
  Stack_t& operator<<(const char* text) { return *this << std::string(text); }
  Stack_t& operator<<(const wchar_t* text) { return *this << std::wstring(text); }

  Stack_t& operator>>(bool& value);
  Stack_t& operator>>(char& value);
  Stack_t& operator>>(unsigned char& value);
  Stack_t& operator>>(unsigned short& value);
  Stack_t& operator>>(int& value);
  Stack_t& operator>>(unsigned int& value);
  Stack_t& operator>>(unsigned long& value);
  Stack_t& operator>>(void*& address);
  // Takes the 8-byte count, then that many characters; a count of 0 takes nothing more.
  template <class C>
  Stack_t& operator>>(std::basic_string<C>& text);

 private:
  std::vector<Byte_t> mBytes;
};

extern template Stack_t& Stack_t::operator<< <char>(const std::string&);
extern template Stack_t& Stack_t::operator<< <wchar_t>(const std::wstring&);
extern template Stack_t& Stack_t::operator>> <char>(std::string&);
extern template Stack_t& Stack_t::operator>> <wchar_t>(std::wstring&);

// The elements from the last to the first, then the element count.
template <class T>
Stack_t& operator<<(Stack_t& stack, const std::vector<T>& values) {
  for (auto it = values.rbegin(); it != values.rend(); ++it) stack << static_cast<const T&>(*it);
  stack << static_cast<unsigned long>(values.size());
  return stack;
}

// Empties the target, takes the count, then pops that many elements and appends each,
// so the order of the elements is kept.
template <class T>
Stack_t& operator>>(Stack_t& stack, std::vector<T>& values) {
  values.clear();
  unsigned long count = 0;
  stack >> count;
  for (unsigned long i = 0; i < count; ++i) {
    T value{};
    stack >> value;
    values.push_back(std::move(value));
  }
  return stack;
}

}  // namespace thr

namespace glo {

// An error handed to another thread: its message (wide), source file (narrow), line
// (2 bytes) and sub-identifier (narrow).
thr::Stack_t& operator<<(thr::Stack_t& stack, const Exception_t& error);
// Takes sub-identifier, line, file and message, builds a new error from them (which
// writes itself to the debug log) and assigns it to the target.
thr::Stack_t& operator>>(thr::Stack_t& stack, Exception_t& error);

}  // namespace glo
