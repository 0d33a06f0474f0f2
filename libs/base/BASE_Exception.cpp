#include "BASE_Exception.h"

#include <cxxabi.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "BASE_StackTrace.h"
#include "BASE_Utf.h"
#include "GLO_Blackbox.h"

namespace base::except {
namespace {

std::atomic<DebugServerSink_t> gDebugServerSink{nullptr};
std::atomic<DebugTextSink_t> gDebugTextSink{nullptr};

// An error built while the sink is running (the log reading its settings, say)
// must not call the sink again.
thread_local bool tInDebugServerSink = false;

std::string Demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status),
                                              std::free);
  if (status == 0 && text) return text.get();
  return name;
}

}  // namespace

ExceptionBase_t::~ExceptionBase_t() = default;

const char* ExceptionBase_t::what() const noexcept { return "base::except::ExceptionBase_t"; }

Exception_t::Exception_t() = default;

Exception_t::Exception_t(const char* file, uint16_t line, const std::wstring& message,
                         const std::string& subId, bool withStackTrace) {
  Init(file, line, message, subId, withStackTrace);
}

Exception_t::Exception_t(const char* file, uint16_t line, const std::string& message,
                         const std::string& subId, bool withStackTrace) {
  Init(file, line, base::string::FromUtf8(message), subId, withStackTrace);
}

Exception_t::Exception_t(const char* file, uint16_t line, const char* message,
                         const std::string& subId, bool withStackTrace) {
  Init(file, line, base::string::FromUtf8(message ? message : ""), subId, withStackTrace);
}

Exception_t::Exception_t(const char* file, uint16_t line, const wchar_t* message,
                         const std::string& subId, bool withStackTrace) {
  Init(file, line, message ? std::wstring(message) : std::wstring(), subId, withStackTrace);
}

Exception_t::~Exception_t() = default;

void Exception_t::Init(const char* file, uint16_t line, std::wstring message,
                       const std::string& subId, bool withStackTrace) {
  if (withStackTrace) mStackTrace = base::thread::StackTrace();
  mFile = file ? file : "";
  mLine = line;
  mMessage = std::move(message);
  mSubId = subId;
  StreamToDebugServer(*this);
}

const char* Exception_t::what() const noexcept {
  try {
    mWhat = ExceptionName() + " File: " + mFile + " Line: " + std::to_string(mLine);
    if (!mMessage.empty()) mWhat += ", " + base::string::ToUtf8(mMessage);
    return mWhat.c_str();
  } catch (...) {
    return "base::except::Exception_t";
  }
}

std::string Exception_t::ExceptionName() const { return Demangle(typeid(*this).name()); }

void Exception_t::AppendToWhat(const std::wstring& text) { mMessage += text; }

std::string Exception_t::ErrString(uint32_t n) { return std::to_string(n); }

std::wstring ToString(const Exception_t& e) {
  std::wstring text = base::string::FromUtf8(e.ExceptionName()) + L" File: " +
                      base::string::FromUtf8(e.File()) + L" Line: " + std::to_wstring(e.Line());
  if (!e.Message().empty()) text += L", " + e.Message();
  return text;
}

void SetDebugServerSink(DebugServerSink_t sink) { gDebugServerSink.store(sink); }

void StreamToDebugServer(const Exception_t& e) {
  const DebugServerSink_t sink = gDebugServerSink.load();
  if (!sink || tInDebugServerSink) return;
  tInDebugServerSink = true;
  try {
    sink(e);
  } catch (...) {
    // Logging an error must never turn into a second error.
  }
  tInDebugServerSink = false;
}

void SetDebugTextSink(DebugTextSink_t sink) { gDebugTextSink.store(sink); }

void StreamTextToDebugServer(const std::wstring& text) {
  const DebugTextSink_t sink = gDebugTextSink.load();
  if (!sink || tInDebugServerSink) return;
  tInDebugServerSink = true;
  try {
    sink(text);
  } catch (...) {
  }
  tInDebugServerSink = false;
}

void AddToBlackbox(const std::wstring& text) { glo::Blackbox().Add(base::string::ToUtf8(text)); }

Assert_t::Assert_t(const char* file, uint16_t line) : Exception_t(file, line, std::wstring()) {
  glo::Blackbox().Add("\nFile: " + std::string(file ? file : "") + " Line: " + std::to_string(line));
  // An abnormal end that the crash handler records together with the crash buffer.
  std::abort();
}

OutOfRange_t::OutOfRange_t(const char* file, uint16_t line, const std::wstring& message)
    : Exception_t(file, line, message) {
  AddToBlackbox(L"File: " + base::string::FromUtf8(file ? file : "") + L" Line: " +
                std::to_wstring(line) + L"\n");
  AddToBlackbox(message);
}

IllegalArgument_t::IllegalArgument_t(const char* file, uint16_t line, const std::wstring& message)
    : Exception_t(file, line, message) {}

InvalidUserInput_t::InvalidUserInput_t(const std::wstring& userText, const char* file, uint16_t line)
    : Exception_t(file, line, std::wstring()), mUserText(userText) {}

}  // namespace base::except

namespace base::file {

Exception_t::Exception_t(const char* file, uint16_t line, const std::wstring& path)
    : base::except::Exception_t(file, line, std::wstring()), mPath(path) {
  AppendToWhat(L"Path: " + path);
}

Exception_t::Exception_t(const char* file, uint16_t line, const std::wstring& message,
                         const std::wstring& path)
    : base::except::Exception_t(file, line, message), mPath(path) {
  AppendToWhat(L"Path: " + path);
}

}  // namespace base::file

namespace base::thread {

Exception_t::Exception_t(const char* file, uint16_t line, const std::wstring& message)
    : base::except::Exception_t(file, line, message) {}

}  // namespace base::thread
