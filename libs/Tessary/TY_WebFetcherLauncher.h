// Starts the maker's separate device-software updater for one device, or tells the user
// how to get it.
//
// The updater is a program whose path is a setting; it is started with an argument vector
// (never through a shell): "/analytics", "1" or "0" (the user's usage-analytics consent),
// "/unit" and "Id=<unit id in decimal>". Its output goes to the null device and the call
// does not wait for it. When the program is not installed, an alert says so and links to
// its download page (a setting).
#pragma once

#include <cstdint>

class TYWebFetcherLauncher {
 public:
  // Settings (win::SettingsKey()): the updater's path, and its download page.
  static const wchar_t* const cUpdaterPathSetting;       // "DeviceUpdaterPath"
  static const wchar_t* const cUpdaterDownloadSetting;   // "DeviceUpdaterDownloadPage"

  virtual ~TYWebFetcherLauncher();

  // Starts the updater for the unit (through the launcher in use). Main thread.
  static void startWebFetcherForUnitId(uint64_t unitId);
  // Installs a launcher (nullptr puts the built-in one back); it must outlive its
  // installation.
  static void setSharedLauncher(TYWebFetcherLauncher* launcher);

 protected:
  TYWebFetcherLauncher() = default;
  // The built-in launcher: starts the installed updater, or shows the alert.
  virtual void launch(uint64_t unitId);
};
