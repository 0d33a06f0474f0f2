#include "GLO_Exception.h"

#include <atomic>

namespace glo {
namespace {

std::atomic<PrintExceptionHook_t> gPrintExceptionHook{nullptr};

void PrintTo(win::DebugServer_t& log, const base::except::Exception_t& e) {
  const PrintExceptionHook_t hook = gPrintExceptionHook.load();
  if (!hook) return;
  try {
    hook(log, e);
  } catch (...) {
    // Writing the error to a log must never replace the error itself.
  }
}

}  // namespace

void SetPrintExceptionHook(PrintExceptionHook_t hook) { gPrintExceptionHook.store(hook); }

Exception_t::Exception_t(const char* file, uint16_t line, const std::wstring& message,
                         const std::string& subId, bool withStackTrace)
    : base::except::Exception_t(file, line, message, subId, withStackTrace) {}

Exception_t::Exception_t(const char* file, uint16_t line, const std::string& message,
                         const std::string& subId, bool withStackTrace)
    : base::except::Exception_t(file, line, message, subId, withStackTrace) {}

Exception_t::Exception_t(win::DebugServer_t& log, const char* file, uint16_t line,
                         const std::wstring& message, const std::string& subId, bool withStackTrace)
    : base::except::Exception_t(file, line, message, subId, withStackTrace) {
  PrintTo(log, *this);
}

Exception_t::~Exception_t() = default;

CommunicationsError_t::CommunicationsError_t(const char* file, uint16_t line,
                                             const std::wstring& message)
    : Exception_t(file, line, message) {}

CommunicationsError_t::CommunicationsError_t(win::DebugServer_t& log, const char* file,
                                             uint16_t line, const std::wstring& message)
    : Exception_t(log, file, line, message) {}

Timeout_t::Timeout_t(const char* file, uint16_t line)
    : CommunicationsError_t(file, line, std::wstring()) {}

Timeout_t::Timeout_t(win::DebugServer_t& log, const char* file, uint16_t line)
    : CommunicationsError_t(log, file, line, std::wstring()) {}

Terminate_t::Terminate_t(const char* file, uint16_t line) : Exception_t(file, line, std::wstring()) {}

WindowDoesNotExist_t::WindowDoesNotExist_t(const char* file, uint16_t line)
    : Exception_t(file, line, std::wstring()) {}

DefunctSingleton_t::DefunctSingleton_t(const char* file, uint16_t line)
    : Exception_t(file, line, std::wstring()) {}

LocaleDoesNotExist_t::LocaleDoesNotExist_t(const char* file, uint16_t line, const std::string& message)
    : Exception_t(file, line, message) {}

BadNumberFormat_t::BadNumberFormat_t(const std::wstring& text, const char* file, uint16_t line)
    : Exception_t(file, line, text) {}

ExitThread_t::~ExitThread_t() = default;

}  // namespace glo
