// The debug log: the one diagnostic text file of each program. (The one-line log call of
// the libraries, win::Log, is declared in WIN_SystemInfo.h and writes here.)
//
// The process-wide log "<program name>.log" lives in "<Application Support>/Talvex/"; it
// is written only when the setting "ShowDebug" is on. A subsystem may keep a log of its
// own under another name in the same folder. Every run begins with a banner line and the
// program's version; every line begins with the local time and ": ". Writes never throw,
// and a write that starts while another write of any log is running is dropped, so an
// error built while a line is written cannot recurse into the log.
//
// Errors reach the process-wide log through the sinks of the base library. Programs
// install them by calling win::InstallDebugServer() first thing in main(); they are also
// installed when this part of the library is loaded, which a static library does only if
// the program uses it. The sinks create the log on the first error, so the first
// positioned error of a program that switched logging on is already written.
#pragma once

#include <atomic>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>

#include "WIN_SystemInfo.h"  // win::Log

namespace base::except {
class Exception_t;
}

namespace win {

class CriticalSection_t;
class DebugServer_t;
DebugServer_t& DebugServer();

class DebugServer_t {
 public:
  // The process-wide log: on when DefaultDebugToOn() says so.
  DebugServer_t();
  // A subsystem's log "<name>.log", on or off as given.
  DebugServer_t(const std::wstring& name, bool on);
  virtual ~DebugServer_t();
  DebugServer_t(const DebugServer_t&) = delete;
  DebugServer_t& operator=(const DebugServer_t&) = delete;

  bool IsOn() const { return mOn; }
  const std::wstring& Path() const { return mPath; }

  // Writes the text after the line's time stamp. A text holding a line feed ends the
  // line: the stream is flushed and the next write starts with a new time stamp.
  void PrintStr(const char* text);
  // The text as UTF-8.
  void PrintStr(const wchar_t* text);

  // Writes one value with the stream's standard formatting, never ending the line:
  // narrow texts (pointers and arrays), single characters, booleans as "1" or "0",
  // integers, enumerations as their number, and platform strings (UTF-8 std::string).
  template <class T>
  void PrintData(const T& value) {
    std::ostringstream out;
    if constexpr (std::is_array_v<T>) {
      // An array is read up to its first NUL and never beyond its end.
      out.write(value, static_cast<std::streamsize>(strnlen(value, std::extent_v<T>)));
    } else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>) {
      if (value) out << value;
    } else if constexpr (std::is_enum_v<T>) {
      out << static_cast<long long>(value);
    } else {
      out << value;
    }
    Write(out.str(), false);
  }

  // "Error: <file> <line> SubId: <subid> <message>" and a line feed, as one write; the
  // second form puts two blanks and the extra text before the line feed.
  void PrintException(const base::except::Exception_t& e);
  void PrintException(const base::except::Exception_t& e, const std::wstring& extra);

  // Writes the local time and ": " when the current line has no time stamp yet.
  virtual void PrintTime();
  // Opens the file for appending and writes the banner of a new run.
  void PrintNewRun();
  // Keeps the current file as "<path>.previous" (replacing an older one); the next write
  // starts a new file with a banner.
  void Reset();

 protected:
  // The stream of the open file; nothing before the first write.
  std::ostream* Stream();

 private:
  friend DebugServer_t& DebugServer();
  void Write(const std::string& text, bool endsLineAtLineFeed);

  bool mOn = false;
  std::unique_ptr<std::ostream> mStream;
  bool mTimePrinted = false;
  bool mNewRunPending = true;
  std::wstring mPath;
  bool mProcessWide = false;

  // True while any write of any log runs.
  static std::atomic<bool> mIsPrinting;
};

// The process-wide log, created on first use and destroyed at exit.
DebugServer_t& DebugServer();
// The one lock that every write of every log holds.
CriticalSection_t& DebugServerCriticalSection();
// True when the setting "ShowDebug" is present and true. Never throws: a value of the
// wrong form reads as false.
bool DefaultDebugToOn();
// "<Application Support>/Talvex/" (empty when the user has no home folder).
std::wstring DebugFileDirectory();
// The log file "<name>.log", or "<program name><suffix>.log" for an empty name, in
// DebugFileDirectory(), which is created when missing (its parent is not).
std::wstring DebugFilePath(const std::wstring& suffix, const std::wstring& name);

// Makes the process-wide log the sink of errors and report texts of the base library.
// Programs call it first thing in main(): the install when the library is loaded happens
// only if the linker took this part of the library, and this call makes sure it does.
void InstallDebugServer();

}  // namespace win
