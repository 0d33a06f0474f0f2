// Seeds of the crash report target: reports of real crashes of a child process, as the
// error report tests make them, and a short hand-made one.
#include "ERR_TestSupport.h"
#include "FUZZ_Seeds.h"

namespace tlx::fuzz {

Seeds_t ErrCrashReportSeeds() {
  Seeds_t seeds;
  const std::string crash = errtest::CrashReportOfAChild("ClipwrightSeed");
  if (!crash.empty()) seeds.emplace_back("child-crash", BytesOf(crash));
  seeds.emplace_back("short", BytesOf("Program: Clipwright\nSignal: 11 (SIGSEGV)\n\nBacktrace:\n#0 0x1\n"));
  return seeds;
}

}  // namespace tlx::fuzz
