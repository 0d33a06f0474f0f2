// The crash context buffer: 10000 bytes of zero-terminated text that the crash handler
// writes into the crash file, so that a crash report shows the last things the program
// noted. The buffer reads as the log part followed directly by the snapshot part.
#pragma once

#include <cstdint>
#include <string>

#include "WIN_Lock.h"

namespace glo {

class Blackbox_t {
 public:
  static constexpr size_t kSize = 10000;

  Blackbox_t();
  ~Blackbox_t();
  Blackbox_t(const Blackbox_t&) = delete;
  Blackbox_t& operator=(const Blackbox_t&) = delete;

  // Replaces the log part.
  void Update(const std::string& text);
  // Appends to the log part, dropping old text from the front once the log is full.
  void Add(const std::string& text);
  // Replaces the snapshot part; an empty text removes it.
  void Snapshot(const std::string& text);
  std::string CurrentText() const;

  // The raw buffer, for the fatal-signal handler, which must not take the lock.
  const char* RawBuffer() const { return mBuffer; }

 private:
  void AppendSnapshot();

  char* mBuffer = nullptr;
  mutable win::CriticalSection_t mLock;
  std::string mSnapshot;
  uint64_t mLogLength = 0;
};

// The process-wide buffer, created on first use and kept until the process ends.
Blackbox_t& Blackbox();

}  // namespace glo
