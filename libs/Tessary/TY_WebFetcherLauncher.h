// Starts the separate device-software updater for a unit.
//
// The updater program is not part of this system: on this platform it is never installed,
// so the built-in launcher shows the alert that says so and where to get it. Tests install
// their own launcher.
#pragma once

class TYWebFetcherLauncher {
 public:
  virtual ~TYWebFetcherLauncher();

  // Starts the updater for the unit (through the launcher in use).
  static void startWebFetcherForUnitId(unsigned int unitId);
  // Installs a launcher (nullptr puts the built-in one back); it must outlive its
  // installation.
  static void setSharedLauncher(TYWebFetcherLauncher* launcher);

 protected:
  TYWebFetcherLauncher() = default;
  // The built-in launcher: the updater is not installed; shows the alert (main thread).
  virtual void launch(unsigned int unitId);
};
