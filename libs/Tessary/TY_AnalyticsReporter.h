// The usage reporter's readiness. At start-up the reporter sends what earlier runs left and
// gathers the computer's facts; only then can usage rows be recorded. Until the reporter's
// start-up work is built it is marked ready by the program itself. Parts that record at
// launch ask isReady() and otherwise wait for the notification cUsageAnalyticsReady on the
// default notification centre.
#pragma once

#include <atomic>

// Posted on the default notification centre, on the main thread, when the reporter has
// become ready.
extern const char* const cUsageAnalyticsReady;

class TYAnalyticsReporter {
 public:
  static TYAnalyticsReporter& sharedInstance();

  // Whether usage analytics can be recorded now. Any thread.
  bool isReady() const { return mReady.load(); }
  // Marks the reporter ready and posts cUsageAnalyticsReady on the main thread (from
  // another thread the post is queued on the main run loop). Marking it again posts again.
  void markReady();
  // Back to not ready (tests).
  void resetReady() { mReady = false; }

  // The reporter's start-up work, on a thread of its own at launch. Nothing is left to
  // send (usage reports are not sent by this build), so it only makes the reporter ready.
  void onAppStartup();
  // The previous run ended in a crash (told at launch, before the usage report of the run).
  void setHasCrashed(bool crashed) { mHasCrashed = crashed; }
  bool hasCrashed() const { return mHasCrashed.load(); }
  // The last step of a quit: a pending usage report would be sent here when reporting is
  // allowed; this build sends none, which is logged.
  void onAppTerminate();
  // The report that tells the usage service that the user opted out; with wait false the
  // caller does not wait for the upload. This build sends none, which is logged.
  void sendUsageReportOptoutWithWait(bool wait);

 private:
  TYAnalyticsReporter() = default;
  std::atomic<bool> mReady{false};
  std::atomic<bool> mHasCrashed{false};
};
