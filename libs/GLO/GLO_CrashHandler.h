// The fatal-signal handler. When the process receives SIGSEGV, SIGBUS, SIGILL, SIGFPE or
// SIGABRT it writes the crash context buffer (glo::Blackbox()) and a backtrace to
// "<Application Support>/Talvex/CrashReports/<program>_<UTC time>.crash", then lets the
// signal take its default action, so the process still ends as it would have.
#pragma once

#include <string>

namespace glo {

// Installs the handler for the program named `programName` (which names the crash
// files). Creates the crash folder now, since the handler itself may only use
// async-signal-safe calls. Calling it again replaces the program name.
void InstallCrashHandler(const std::string& programName);

// The folder crash files are written to, ending in "/".
std::string CrashReportFolder();

}  // namespace glo
