#include "BASE_StackTrace.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

#include "BASE_Utf.h"

namespace base::thread {
namespace detail {

// A frame line is written with its linkage name replaced by the demangled name when
// there is one. The name starts at the first "_" and ends before the last "+" (before
// the blank in front of it, when there is one: "... _ZN3foo3barEv + 42"). glibc writes
// frames as "module(_ZN3foo3barEv+0x1a) [0x...]", where the module path may itself hold
// a "_", so there the name is looked for after the "(" that precedes the "+".
std::string DemangleStackLine(const std::string& line) {
  const auto plus = line.rfind('+');
  if (plus == std::string::npos) return line;
  const auto open = line.rfind('(', plus);
  const auto underscore = line.find('_', open == std::string::npos ? 0 : open);
  if (underscore == std::string::npos || underscore >= plus) return line;
  auto end = plus;
  if (line[end - 1] == ' ') --end;
  if (end <= underscore) return line;
  const std::string name = line.substr(underscore, end - underscore);
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status),
                                              std::free);
  if (status != 0 || !text) return line;
  return line.substr(0, underscore) + text.get() + line.substr(end);
}

}  // namespace detail

std::wstring StackTrace() {
  void* frames[1024];
  const int count = backtrace(frames, 1024);
  std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, count), std::free);
  std::wstring text;
  if (!symbols) return text;
  for (int i = 0; i < count; ++i) {
    text += base::string::FromUtf8(detail::DemangleStackLine(symbols.get()[i]));
    text += L'\n';
  }
  return text;
}

}  // namespace base::thread
