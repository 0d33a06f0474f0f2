// Starting a new instance of the running program, then quitting through the normal quit
// path or ending the process at once. The new instance is the program's own executable,
// started directly (no shell) with no arguments. Main thread only.
#pragma once

#include <string>

class TYApplicationRelauncher {
 public:
  // Starts the new instance; true when it was started.
  static bool launchNewInstanceOfApp();
  // When the new instance started: asks the program to quit through its normal path.
  static void shutdownAndRelaunch();
  // When the new instance started: ends this process at once with status 0.
  static void killAndRelaunch();

  // The executable launchNewInstanceOfApp starts: this process' own ("/proc/self/exe"
  // resolved) unless a test gives another (empty: the own one again).
  static void setExecutableForTesting(const std::string& path);
};
