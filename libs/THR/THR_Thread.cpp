#include "THR_Thread.h"

#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "FND_RunLoop.h"
#include "THR_Exception.h"
#include "THR_Port.h"
#include "THR_Stack.h"

namespace thr {

namespace {

using Entry_t = void (*)(Stack_t&);

void ThreadStart(std::vector<unsigned char> data) {
  try {
    Stack_t stack(data.data(), data.data() + data.size());
    data.clear();
    void* address = nullptr;
    stack >> address;
    Entry_t entry = reinterpret_cast<Entry_t>(address);
    entry(stack);
  } catch (const base::except::Exception_t& e) {
    base::system::Log(0, "Exception thrown at %s, %d; caught at %s, %d", e.File().c_str(), static_cast<int>(e.Line()),
                      __FILE__, __LINE__);
  } catch (...) {
    base::system::Log(0, "Unknown exception caught at %s, %d", __FILE__, __LINE__);
  }
  try {
    LocalPort_t::ReleaseLocalPort();
  } catch (...) {
  }
}

}  // namespace

void StartThread(void (*entry)(Stack_t&), Stack_t& arguments) {
  arguments << reinterpret_cast<void*>(entry);
  std::vector<unsigned char> data = arguments.BytesToSend();
  try {
    std::thread(ThreadStart, std::move(data)).detach();
  } catch (const std::system_error& e) {
    BASE_THROW(Exception_t, base::string::FromUtf8(e.what()));
  }
}

void ProcessMessageWithNoWait() {
  fnd::RunLoop_t::Current().RunOnce(fnd::kDefaultRunLoopMode, fnd::RunLoopClock_t::now());
}

void ProcessMessageWithInfiniteWait() {
  fnd::RunLoop_t::Current().RunOnce(fnd::kDefaultRunLoopMode,
                                    fnd::RunLoopClock_t::now() + std::chrono::milliseconds(4294967295LL));
}

void ProcessMessageUntil(win::AbsoluteTime_t until) {
  const auto now = std::chrono::steady_clock::now();
  if (until <= now) return;
  const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(until - now);
  fnd::RunLoop_t::Current().RunOnce(fnd::kDefaultRunLoopMode, fnd::RunLoopClock_t::now() + remaining);
}

void LogThrError(const char*, unsigned long) {}
void LogThrError(const char*, unsigned long, const glo::Exception_t&) {}
void SetThreadName(const char*) {}

}  // namespace thr
