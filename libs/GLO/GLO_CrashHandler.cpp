/*
 * Writes a crash report when one of the fatal signals arrives, then lets the process die of that
 * same signal. InstallCrashHandler must run first: it fills the global buffers and keeps a pointer
 * to the Blackbox buffer, and Handler only reads them. On a signal, Handler builds a time stamp,
 * opens a new report file (or falls back to stderr) and writes a header, the Blackbox text and a
 * backtrace. Text is assembled with Text_t in fixed buffers and sent out with plain write calls.
 */
#include "GLO_CrashHandler.h"

#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <mutex>

#include "BASE_System.h"
#include "GLO_Blackbox.h"

namespace glo {
namespace glo_crash_handler {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

// Everything the handler needs is prepared at install time in fixed storage: the
// handler may not allocate, lock or call anything that is not async-signal-safe.
char gFolder[4096];
char gProgram[256];
const char* gBlackbox = nullptr;
// Set once on the first entry to Handler and never cleared, so at most one report is started per
// process.
volatile sig_atomic_t gInHandler = 0;
alignas(16) char gAltStack[64 * 1024];

// A tiny append-only text builder over a fixed buffer.
struct Text_t {
  char* data;
  size_t size;
  size_t length = 0;

  // Text that does not fit is cut off silently; one byte is kept for the terminator, so size must
  // be at least 1.
  void Add(const char* text) {
    while (*text && length + 1 < size) data[length++] = *text++;
    data[length] = '\0';
  }
  // Digits are collected lowest first, padded with zeros up to width, then copied out backwards: 7
  // with width 2 is stored as '7', '0' and comes out as "07". Twenty digits are enough for the
  // largest 64-bit value.
  void AddNumber(unsigned long value, int width = 0) {
    char digits[24];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value && count < 20);
    while (count < width && count < 20) digits[count++] = '0';
    while (count > 0 && length + 1 < size) data[length++] = digits[--count];
    data[length] = '\0';
  }
};

// write may accept only part of the data or be interrupted, hence the loop. Any other error drops
// the rest silently, as the handler has nowhere to report it.
void WriteAll(int fd, const char* text, size_t length) {
  while (length > 0) {
    const ssize_t written = write(fd, text, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    text += written;
    length -= static_cast<size_t>(written);
  }
}

void WriteText(int fd, const char* text) { WriteAll(fd, text, strlen(text)); }

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

// UTC time as "YYYYMMDDTHHMMSSZ", computed by hand: gmtime is not async-signal-safe.
void AddUtcTime(Text_t& text, long long seconds) {
  long long days = seconds / 86400;
  long long rest = seconds % 86400;
  // Division truncates toward zero, so times before 1970 need a correction: -1 second becomes day
  // -1, second 86399, which is 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
  days += 719468;
  // Years are counted from 1 March, which puts the leap day last. Day 0 becomes 719468: era 4, day
  // of era 135080, year of era 369, day of year 306, month index 10. That gives day 1, month 1
  // and, with the January/February carry, year 369 + 1600 + 1 = 1970.
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long dayOfEra = days - era * 146097;
  const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long monthIndex = (5 * dayOfYear + 2) / 153;
  const long long day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  const long long month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  text.AddNumber(static_cast<unsigned long>(year), 4);
  text.AddNumber(static_cast<unsigned long>(month), 2);
  text.AddNumber(static_cast<unsigned long>(day), 2);
  text.Add("T");
  text.AddNumber(static_cast<unsigned long>(rest / 3600), 2);
  text.AddNumber(static_cast<unsigned long>(rest / 60 % 60), 2);
  text.AddNumber(static_cast<unsigned long>(rest % 60), 2);
  text.Add("Z");
}

// Returns the descriptor, or -1 on failure, and leaves the last name tried in path. O_EXCL makes
// an existing file fail with EEXIST, which moves on to the suffixes _2 to _20; any other error
// ends the search at once.
int OpenCrashFile(char* path, size_t size, const char* timeText) {
  for (unsigned attempt = 1; attempt <= 20; ++attempt) {
    Text_t name{path, size};
    name.Add(gFolder);
    name.Add(gProgram);
    name.Add("_");
    name.Add(timeText);
    if (attempt > 1) {
      // Two crashes within the same second (of forked children, say) keep both files.
      name.Add("_");
      name.AddNumber(attempt);
    }
    name.Add(".crash");
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

void Handler(int sig, siginfo_t*, void*) {
  // Reached when another handled signal arrives while a report is being written; the default
  // action then ends the process instead of starting a second report.
  if (gInHandler) {
    signal(sig, SIG_DFL);
    raise(sig);
    return;
  }
  gInHandler = 1;

  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  char timeBuffer[32];
  Text_t timeText{timeBuffer, sizeof timeBuffer};
  AddUtcTime(timeText, static_cast<long long>(now.tv_sec));

  // Static, like header below, to keep these large buffers off the 64 KiB alternate stack.
  static char path[sizeof gFolder + sizeof gProgram + 64];
  int fd = OpenCrashFile(path, sizeof path, timeBuffer);
  const bool toFile = fd >= 0;
  if (!toFile) fd = STDERR_FILENO;

  static char header[1024];
  Text_t text{header, sizeof header};
  text.Add("Program: ");
  text.Add(gProgram);
  text.Add("\nSignal: ");
  text.AddNumber(static_cast<unsigned long>(sig));
  text.Add(" (");
  text.Add(SignalName(sig));
  text.Add(")\nTime: ");
  text.Add(timeBuffer);
  text.Add("\nProcess: ");
  text.AddNumber(static_cast<unsigned long>(getpid()));
  text.Add("\n\nCrash context:\n");
  WriteAll(fd, header, text.length);
  // Written straight from the live buffer, up to the first zero byte or kSize bytes, whichever
  // comes first.
  if (gBlackbox) WriteAll(fd, gBlackbox, strnlen(gBlackbox, Blackbox_t::kSize));
  WriteText(fd, "\n\nBacktrace:\n");
  void* frames[128];
  const int count = backtrace(frames, 128);
  // Writes directly to the descriptor; backtrace_symbols would allocate its result with malloc.
  backtrace_symbols_fd(frames, count, fd);

  if (toFile) {
    close(fd);
    WriteText(STDERR_FILENO, "Crash report written to ");
    WriteText(STDERR_FILENO, path);
    WriteText(STDERR_FILENO, "\n");
  }

  // Let the signal do what it would have done without us.
  signal(sig, SIG_DFL);
  // The signal is blocked while its own handler runs, so this one stays pending and takes effect
  // when Handler returns.
  raise(sig);
}

void CopyText(char* target, size_t size, const std::string& text) {
  const size_t length = text.size() < size - 1 ? text.size() : size - 1;
  memcpy(target, text.data(), length);
  target[length] = '\0';
}

}  // namespace glo_crash_handler

std::string CrashReportFolder() {
  return base::system::UserAppSupportPath().value_or(std::string()) + "/Talvex/CrashReports/";
}

void InstallCrashHandler(const std::string& programName) {
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);

  const std::string folder = CrashReportFolder();
  std::error_code error;
  // A failure is not reported here; opening the report then fails too and the handler uses stderr.
  std::filesystem::create_directories(folder, error);
  // Crash reports carry the program's recent context: keep them to the user.
  chmod(folder.c_str(), 0700);

  std::string program = programName.empty() ? std::string("program") : programName;
  // The name becomes part of a file name, so a slash would point into another folder: "a/b"
  // becomes "a_b".
  for (char& c : program) {
    if (c == '/') c = '_';
  }
  glo_crash_handler::CopyText(glo_crash_handler::gFolder, sizeof glo_crash_handler::gFolder, folder);
  glo_crash_handler::CopyText(glo_crash_handler::gProgram, sizeof glo_crash_handler::gProgram, program);
  glo_crash_handler::gBlackbox = Blackbox().RawBuffer();

  // The first call of backtrace() loads the unwinder, which allocates: do it now.
  void* frame[1];
  backtrace(frame, 1);

  // A stack overflow leaves no stack to run the handler on.
  stack_t alt{};
  alt.ss_sp = glo_crash_handler::gAltStack;
  alt.ss_size = sizeof glo_crash_handler::gAltStack;
  sigaltstack(&alt, nullptr);

  struct sigaction action {};
  action.sa_sigaction = glo_crash_handler::Handler;
  // SA_ONSTACK selects the alternate stack registered above, and SA_RESETHAND restores the default
  // action on entry, so a repeat of the same signal is not handled again.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  // Registration comes last, so that the handler finds the folder, program name and Blackbox
  // pointer already set.
  for (int sig : glo_crash_handler::kSignals) sigaction(sig, &action, nullptr);
}

}  // namespace glo
