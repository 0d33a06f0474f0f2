// The root of every error the libraries throw, the common errors of the base library
// and the broken-precondition check. Every error built with a source position writes
// itself to the debug log through a hook the moment it is constructed.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace base::except {

class ExceptionBase_t : public std::exception {
 public:
  ExceptionBase_t() = default;
  ExceptionBase_t(const ExceptionBase_t&) = default;
  ExceptionBase_t& operator=(const ExceptionBase_t&) = default;
  ~ExceptionBase_t() override;

  const char* what() const noexcept override;

  // A hook for a memory dump of the failing process; there is nothing to dump here.
  void CreateMiniDump(void*) {}

  // The stack at construction, empty unless the constructor was asked for it.
  const std::wstring& StackTrace() const { return mStackTrace; }

 protected:
  std::wstring mStackTrace;
};

class Exception_t : public ExceptionBase_t {
 public:
  // Everything empty, line 0; writes nothing to the debug log.
  Exception_t();
  Exception_t(const char* file, uint16_t line, const std::wstring& message,
              const std::string& subId = std::string(), bool withStackTrace = false);
  // The narrow message is decoded from UTF-8.
  Exception_t(const char* file, uint16_t line, const std::string& message,
              const std::string& subId = std::string(), bool withStackTrace = false);
  Exception_t(const char* file, uint16_t line, const char* message,
              const std::string& subId = std::string(), bool withStackTrace = false);
  Exception_t(const char* file, uint16_t line, const wchar_t* message,
              const std::string& subId = std::string(), bool withStackTrace = false);
  Exception_t(const Exception_t&) = default;
  Exception_t& operator=(const Exception_t&) = default;
  ~Exception_t() override;

  // "<class> File: <file> Line: <line>[, <message as UTF-8>]".
  const char* what() const noexcept override;
  // The fully qualified name of the most derived class.
  std::string ExceptionName() const;
  void AppendToWhat(const std::wstring& text);
  static std::string ErrString(uint32_t n);

  const std::string& File() const { return mFile; }
  uint16_t Line() const { return mLine; }
  const std::wstring& Message() const { return mMessage; }
  const std::string& SubId() const { return mSubId; }

 protected:
  void SetSubId(const std::string& subId) { mSubId = subId; }

 private:
  void Init(const char* file, uint16_t line, std::wstring message, const std::string& subId,
            bool withStackTrace);

  std::string mFile;
  uint16_t mLine = 0;
  std::wstring mMessage;
  std::string mSubId;
  mutable std::string mWhat;
};

// A broken precondition of the program's own code. Constructing it logs the error,
// records the source position in the crash context buffer and ends the process: it
// never reaches a catch clause.
class Assert_t : public Exception_t {
 public:
  [[noreturn]] Assert_t(const char* file, uint16_t line);
};

class OutOfRange_t : public Exception_t {
 public:
  OutOfRange_t(const char* file, uint16_t line, const std::wstring& message);
};

class IllegalArgument_t : public Exception_t {
 public:
  IllegalArgument_t(const char* file, uint16_t line, const std::wstring& message);
};

class InvalidUserInput_t : public Exception_t {
 public:
  InvalidUserInput_t(const std::wstring& userText, const char* file, uint16_t line);
  const std::wstring& UserText() const { return mUserText; }

 private:
  std::wstring mUserText;
};

// The same layout as what(), as wide text.
std::wstring ToString(const Exception_t& e);

// Hands the error to the process-wide debug log (see SetDebugServerSink).
void StreamToDebugServer(const Exception_t& e);
// Adds the text, encoded as UTF-8, to the process-wide crash context buffer.
void AddToBlackbox(const std::wstring& text);

// The debug log installs itself here when it is created; until then errors are
// not logged. A sink that throws or re-enters is guarded against.
using DebugServerSink_t = void (*)(const Exception_t&);
void SetDebugServerSink(DebugServerSink_t sink);

// Plain text for the process-wide debug log (reports that are not errors, such as the
// error report that could not be written to its file). The debug log installs itself
// here as well; until then the text is dropped. A throwing or re-entering sink is
// guarded against as above.
using DebugTextSink_t = void (*)(const std::wstring& text);
void SetDebugTextSink(DebugTextSink_t sink);
void StreamTextToDebugServer(const std::wstring& text);

}  // namespace base::except

namespace base::file {

// A failed file operation; the path it was about is appended to the message.
class Exception_t : public base::except::Exception_t {
 public:
  Exception_t(const char* file, uint16_t line, const std::wstring& path);
  Exception_t(const char* file, uint16_t line, const std::wstring& message, const std::wstring& path);
  const std::wstring& Path() const { return mPath; }

 private:
  std::wstring mPath;
};

}  // namespace base::file

namespace base::thread {

class Exception_t : public base::except::Exception_t {
 public:
  Exception_t(const char* file, uint16_t line, const std::wstring& message);
};

}  // namespace base::thread

// Throws an error of the given type with the source position of the throw site.
#define BASE_THROW(Type, ...) throw Type(__FILE__, static_cast<uint16_t>(__LINE__), ##__VA_ARGS__)

// Checks a precondition of the program's own code; a failure ends the process.
#define BASE_ASSERT(cond)                                                  \
  do {                                                                     \
    if (!(cond)) ::base::except::Assert_t(__FILE__, static_cast<uint16_t>(__LINE__)); \
  } while (0)
