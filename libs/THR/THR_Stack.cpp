#include "THR_Stack.h"

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <sstream>

#include "GLO_Exception.h"
#include "GLO_HexValueDump.h"
#include "THR_Exception.h"

namespace thr {

namespace {

#define THR_POP(destination, size) Pop((destination), (size), __FILE__, static_cast<unsigned short>(__LINE__))

template <class T>
void PushValue(Stack_t& stack, T value) {
  stack.Push(&value, sizeof value);
}

}  // namespace

static_assert(sizeof(unsigned long) == 8 && sizeof(void*) == 8, "the byte forms take 8-byte longs and addresses");
static_assert(sizeof(wchar_t) == 4 && sizeof(unsigned int) == 4 && sizeof(unsigned short) == 2,
              "the byte forms take 4-byte characters and ints, 2-byte shorts");

Stack_t::Stack_t(const Byte_t* begin, const Byte_t* end) {
  if (begin && end && end > begin) mBytes.assign(begin, end);
}

void Stack_t::Push(const void* source, unsigned long size) {
  if (size == 0) return;
  const auto* bytes = static_cast<const Byte_t*>(source);
  mBytes.insert(mBytes.end(), bytes, bytes + size);
}

void Stack_t::Pop(void* destination, unsigned long size, const char* file, unsigned short line) {
  if (size > mBytes.size()) ReportPopError(size, file, line);
  if (size == 0) return;
  const size_t from = mBytes.size() - size;
  std::memcpy(destination, mBytes.data() + from, size);
  mBytes.resize(from);
}

void Stack_t::ReportPopError(unsigned long size, const char* file, unsigned short line) const {
  BadStackException_t error(file, line, std::wstring());
  std::wostringstream dump;
  glo::HexValueDump(mBytes.data(), mBytes.data() + mBytes.size(), dump, false);
  error.AppendToWhat(L"Requested Data Size: " + std::to_wstring(size) + L"\nStack Size: " +
                     std::to_wstring(mBytes.size()) + L"\nStack Contents:\n" + dump.str());
  throw error;
}

const std::vector<Stack_t::Byte_t>& Stack_t::BytesToSend() const {
  if (mBytes.empty()) BASE_THROW(Exception_t, L"");
  return mBytes;
}

Stack_t& Stack_t::operator<<(bool value) {
  const Byte_t byte = value ? 1 : 0;
  Push(&byte, 1);
  return *this;
}
Stack_t& Stack_t::operator<<(char value) { PushValue(*this, value); return *this; }
Stack_t& Stack_t::operator<<(unsigned char value) { PushValue(*this, value); return *this; }
Stack_t& Stack_t::operator<<(unsigned short value) { PushValue(*this, value); return *this; }
Stack_t& Stack_t::operator<<(int value) { PushValue(*this, value); return *this; }
Stack_t& Stack_t::operator<<(unsigned int value) { PushValue(*this, value); return *this; }
Stack_t& Stack_t::operator<<(unsigned long value) { PushValue(*this, value); return *this; }
Stack_t& Stack_t::operator<<(const void* address) { PushValue(*this, address); return *this; }

Stack_t& Stack_t::operator>>(bool& value) {
  Byte_t byte = 0;
  THR_POP(&byte, 1);
  value = byte != 0;
  return *this;
}
Stack_t& Stack_t::operator>>(char& value) { THR_POP(&value, sizeof value); return *this; }
Stack_t& Stack_t::operator>>(unsigned char& value) { THR_POP(&value, sizeof value); return *this; }
Stack_t& Stack_t::operator>>(unsigned short& value) { THR_POP(&value, sizeof value); return *this; }
Stack_t& Stack_t::operator>>(int& value) { THR_POP(&value, sizeof value); return *this; }
Stack_t& Stack_t::operator>>(unsigned int& value) { THR_POP(&value, sizeof value); return *this; }
Stack_t& Stack_t::operator>>(unsigned long& value) { THR_POP(&value, sizeof value); return *this; }
Stack_t& Stack_t::operator>>(void*& address) { THR_POP(&address, sizeof address); return *this; }

template <class C>
Stack_t& Stack_t::operator<<(const std::basic_string<C>& text) {
  Push(text.data(), text.size() * sizeof(C));
  return *this << static_cast<unsigned long>(text.size());
}

template <class C>
Stack_t& Stack_t::operator>>(std::basic_string<C>& text) {
  unsigned long count = 0;
  *this >> count;
  // A count that cannot fit is an underflow, reported before anything is allocated.
  if (count > mBytes.size() / sizeof(C)) {
    const unsigned long requested = count > (~0UL / sizeof(C)) ? ~0UL : count * sizeof(C);
    ReportPopError(requested, __FILE__, static_cast<unsigned short>(__LINE__));
  }
  std::basic_string<C> result(count, C());
  if (count > 0) THR_POP(result.data(), count * sizeof(C));
  text.swap(result);
  return *this;
}

template Stack_t& Stack_t::operator<< <char>(const std::string&);
template Stack_t& Stack_t::operator<< <wchar_t>(const std::wstring&);
template Stack_t& Stack_t::operator>> <char>(std::string&);
template Stack_t& Stack_t::operator>> <wchar_t>(std::wstring&);

}  // namespace thr

namespace glo {

thr::Stack_t& operator<<(thr::Stack_t& stack, const Exception_t& error) {
  stack << error.Message() << error.File() << static_cast<unsigned short>(error.Line()) << error.SubId();
  return stack;
}

thr::Stack_t& operator>>(thr::Stack_t& stack, Exception_t& error) {
  std::string subId;
  unsigned short line = 0;
  std::string file;
  std::wstring message;
  stack >> subId >> line >> file >> message;
  error = Exception_t(file.c_str(), line, message, subId);
  return stack;
}

}  // namespace glo
