// Where a route calculation's outcome reaches the caller: the display shows its progress
// and how it ended, the completion names the route to overwrite with the result and the
// database that holds the route's waypoints. Both are called on the caller's thread only,
// while that thread handles messages.
#pragma once

#include <string>

#include "GLO_Exception.h"
#include "GLO_Optional.h"

namespace gdb {
class Database_t;
class Route_t;
}  // namespace gdb

namespace art {

class RouteDisplayIntf_t {
 public:
  virtual ~RouteDisplayIntf_t() = default;
  virtual void RouteStarted() = 0;
  virtual void RouteCompleted() = 0;
  virtual void RouteCancelled(std::wstring const& reason) = 0;
  virtual void RouteError(glo::Exception_t const& error) = 0;
  virtual void ProgressChanged(unsigned int percent) = 0;
  virtual void SegmentChanged(std::wstring const& text) = 0;
};

class RouteCompletionIntf_t {
 public:
  virtual ~RouteCompletionIntf_t() = default;
  virtual gdb::Route_t& CompletionRoute() = 0;
  virtual gdb::Database_t& CompletionDB() = 0;
  // Called once the result has been written into the completion's route and its waypoint
  // copies into the database, before the display hears of it.
  virtual void CompletionWritten() {}
};

// The display the program installs on the manager: it keeps the latest state of the
// calculation for observers on the caller's thread (a status line, a progress sheet) and
// writes errors to the system log.
class RouteStatusDisplay_t : public RouteDisplayIntf_t {
 public:
  enum Outcome_t { eNone, eCompleted, eCancelled, eError };

  void RouteStarted() override;
  void RouteCompleted() override;
  void RouteCancelled(std::wstring const& reason) override;
  void RouteError(glo::Exception_t const& error) override;
  void ProgressChanged(unsigned int percent) override;
  void SegmentChanged(std::wstring const& text) override;

  // A calculation has started and not yet ended.
  bool Running() const { return mRunning; }
  unsigned int Percent() const { return mPercent; }
  std::wstring const& Segment() const { return mSegment; }
  // How the last calculation ended, with the reason of a cancel or the error's text.
  Outcome_t Outcome() const { return mOutcome; }
  std::wstring const& OutcomeText() const { return mOutcomeText; }

 private:
  bool mRunning = false;
  unsigned int mPercent = 0;
  std::wstring mSegment;
  Outcome_t mOutcome = eNone;
  std::wstring mOutcomeText;
};

}  // namespace art
