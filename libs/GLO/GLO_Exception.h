// The errors of the older libraries: glo::Exception_t, rooted in base::except::Exception_t,
// and its family. Terminate_t unwinds an operation whose cancel test fired; ExitThread_t
// (no error base at all) abandons the current operation quietly.
#pragma once

#include <cstdint>
#include <string>

#include "BASE_Exception.h"

namespace win {
class DebugServer_t;
}

namespace glo {

class Exception_t : public base::except::Exception_t {
 public:
  // Exactly the base constructor: the error is written to the process-wide debug log.
  Exception_t(const char* file, uint16_t line, const std::wstring& message,
              const std::string& subId = std::string(), bool withStackTrace = false);
  // The narrow message is decoded from UTF-8.
  Exception_t(const char* file, uint16_t line, const std::string& message,
              const std::string& subId = std::string(), bool withStackTrace = false);
  // As above, then also hands the error to the given log; a failure there is dropped.
  Exception_t(win::DebugServer_t& log, const char* file, uint16_t line, const std::wstring& message,
              const std::string& subId = std::string(), bool withStackTrace = false);
  Exception_t(const Exception_t&) = default;
  Exception_t& operator=(const Exception_t&) = default;
  ~Exception_t() override;
};

// How an error reaches a particular debug log (win::DebugServer_t::PrintException). The
// debug log installs this when it is built; until then the log-taking constructors only
// write to the process-wide log through the base.
using PrintExceptionHook_t = void (*)(win::DebugServer_t& log, const base::except::Exception_t& e);
void SetPrintExceptionHook(PrintExceptionHook_t hook);

class CommunicationsError_t : public Exception_t {
 public:
  CommunicationsError_t(const char* file, uint16_t line, const std::wstring& message);
  CommunicationsError_t(win::DebugServer_t& log, const char* file, uint16_t line,
                        const std::wstring& message);
};

class Timeout_t : public CommunicationsError_t {
 public:
  Timeout_t(const char* file, uint16_t line);
  Timeout_t(win::DebugServer_t& log, const char* file, uint16_t line);
};

class Terminate_t : public Exception_t {
 public:
  Terminate_t(const char* file, uint16_t line);
};

class WindowDoesNotExist_t : public Exception_t {
 public:
  WindowDoesNotExist_t(const char* file, uint16_t line);
};

class DefunctSingleton_t : public Exception_t {
 public:
  DefunctSingleton_t(const char* file, uint16_t line);
};

class LocaleDoesNotExist_t : public Exception_t {
 public:
  // The narrow message is decoded from UTF-8.
  LocaleDoesNotExist_t(const char* file, uint16_t line, const std::string& message);
};

class BadNumberFormat_t : public Exception_t {
 public:
  // The message is the text that did not parse as a number.
  BadNumberFormat_t(const std::wstring& text, const char* file, uint16_t line);
};

// Not an error: abandons the current operation without a report. Handlers that catch
// every error rethrow it.
class ExitThread_t {
 public:
  virtual ~ExitThread_t();
};

}  // namespace glo
