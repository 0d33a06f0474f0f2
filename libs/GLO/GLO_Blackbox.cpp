#include "GLO_Blackbox.h"

#include <cstring>

#include "GLO_Singleton.h"

namespace glo {

Blackbox_t::Blackbox_t() {
  // The crash handler of this system reads the buffer through Blackbox(), so it is
  // always reachable and always allocated.
  mBuffer = new char[kSize];
  std::memset(mBuffer, 0, kSize);
}

Blackbox_t::~Blackbox_t() { delete[] mBuffer; }

void Blackbox_t::AppendSnapshot() {
  const size_t used = std::strlen(mBuffer);
  const size_t room = kSize - used;
  const size_t n = std::min(room, mSnapshot.size());
  std::memcpy(mBuffer + used, mSnapshot.data(), n);
  if (used + n < kSize) mBuffer[used + n] = 0;
  mBuffer[kSize - 1] = 0;
}

void Blackbox_t::Update(const std::string& text) {
  win::SmartCriticalSection_t guard(&mLock);
  const size_t n = std::min(kSize, text.size());
  std::memcpy(mBuffer, text.data(), n);
  if (n < kSize) mBuffer[n] = 0;
  mBuffer[kSize - 1] = 0;
  mLogLength = std::strlen(mBuffer);
  AppendSnapshot();
}

void Blackbox_t::Add(const std::string& text) {
  win::SmartCriticalSection_t guard(&mLock);
  mBuffer[mLogLength] = 0;
  size_t n = std::strlen(mBuffer);
  const size_t t = text.size();
  if (n >= kSize - 1) {
    // Full: drop as many bytes from the front as the new text is long. A text longer
    // than the whole buffer leaves nothing of the old log and is cut below.
    if (t >= kSize) {
      n = 0;
    } else {
      std::memmove(mBuffer, mBuffer + t, kSize - t);
      n -= t;
    }
    mBuffer[n] = 0;
  }
  const size_t room = kSize - n;
  const size_t k = std::min(room, t);
  std::memcpy(mBuffer + n, text.data(), k);
  if (n + k < kSize) mBuffer[n + k] = 0;
  mBuffer[kSize - 1] = 0;
  mLogLength = std::strlen(mBuffer);
  AppendSnapshot();
}

void Blackbox_t::Snapshot(const std::string& text) {
  win::SmartCriticalSection_t guard(&mLock);
  mBuffer[mLogLength] = 0;
  mSnapshot = text.empty() ? std::string() : "\nSnapshot: " + text;
  AppendSnapshot();
}

std::string Blackbox_t::CurrentText() const {
  win::SmartCriticalSection_t guard(&mLock);
  return std::string(mBuffer);
}

Blackbox_t& Blackbox() {
  win::SmartCriticalSection_t guard(&SingletonCriticalSection());
  // Never destroyed, unlike other singletons: errors are still built while static
  // destructors run at exit, and the fatal-signal handler reads the buffer until the end.
  static Blackbox_t* instance = new Blackbox_t();
  return *instance;
}

}  // namespace glo
