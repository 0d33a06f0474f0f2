/*
 * Keeps the latest state of a calculation in plain members for observers to read: a start resets
 * them all, and each of the three endings clears the running flag.
 */
#include "ART_RouteDisplay.h"

#include "WIN_SystemInfo.h"

namespace art {

void RouteStatusDisplay_t::RouteStarted() {
  mRunning = true;
  mPercent = 0;
  mSegment.clear();
  mOutcome = eNone;
  mOutcomeText.clear();
}

void RouteStatusDisplay_t::RouteCompleted() {
  mRunning = false;
  mPercent = 100;
  mOutcome = eCompleted;
  mOutcomeText.clear();
}

// Percent and segment keep their last values, showing how far the calculation got.
void RouteStatusDisplay_t::RouteCancelled(std::wstring const& reason) {
  mRunning = false;
  mOutcome = eCancelled;
  mOutcomeText = reason;
}

void RouteStatusDisplay_t::RouteError(glo::Exception_t const& error) {
  mRunning = false;
  mOutcome = eError;
  mOutcomeText = error.Message();
  win::Log(L"Route calculation failed: " + error.Message());
}

void RouteStatusDisplay_t::ProgressChanged(unsigned int percent) { mPercent = percent; }

void RouteStatusDisplay_t::SegmentChanged(std::wstring const& text) { mSegment = text; }

}  // namespace art
