#include "BASE_StackTrace.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>

#include "BASE_Utf.h"

namespace base::thread {
namespace {

// glibc writes a frame as "module(linkage+0xoff) [0xaddr]". The linkage name runs from
// its first "_" up to the last "+"; it is replaced by its demangled form when there is one.
std::string DemangleLine(const std::string& line) {
  const auto underscore = line.find('_');
  const auto plus = line.rfind('+');
  if (underscore == std::string::npos || plus == std::string::npos || plus <= underscore) return line;
  const std::string name = line.substr(underscore, plus - underscore);
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status),
                                              std::free);
  if (status != 0 || !text) return line;
  return line.substr(0, underscore) + text.get() + " " + line.substr(plus);
}

}  // namespace

std::wstring StackTrace() {
  void* frames[1024];
  const int count = backtrace(frames, 1024);
  std::unique_ptr<char*, void (*)(void*)> symbols(backtrace_symbols(frames, count), std::free);
  std::wstring text;
  if (!symbols) return text;
  for (int i = 0; i < count; ++i) {
    text += base::string::FromUtf8(DemangleLine(symbols.get()[i]));
    text += L'\n';
  }
  return text;
}

}  // namespace base::thread
