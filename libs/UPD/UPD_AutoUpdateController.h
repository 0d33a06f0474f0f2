// The program's update check. The update service is not part of this build: a check runs
// on its own thread, logs that no update service is available and ends as a check without
// an update does, by posting "UpdateCheckComplete" on the default notification centre.
#pragma once

#include <thread>

// Posted when a check has ended (without an update, on failure, or put off by the user);
// may come from the check's thread.
inline constexpr char cUpdateCheckComplete[] = "UpdateCheckComplete";

class UPDAutoUpdateController {
 public:
  // `parentWindow` is the window progress and questions attach to; `automatic`: the program
  // started the check (a release build then checks silently).
  UPDAutoUpdateController(void* parentWindow, bool automatic);
  virtual ~UPDAutoUpdateController();
  UPDAutoUpdateController(const UPDAutoUpdateController&) = delete;
  UPDAutoUpdateController& operator=(const UPDAutoUpdateController&) = delete;

  // Starts a check on a new thread (one at a time: a check asked while one runs waits for
  // it first).
  void checkForUpdates();
  bool automatic() const { return mAutomatic; }
  void* parentWindow() const { return mParentWindow; }

 private:
  void* mParentWindow;
  bool mAutomatic;
  std::thread mCheck;
};
