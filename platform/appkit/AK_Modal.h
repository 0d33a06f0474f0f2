// Modal runs: a window that takes all input until it is answered, while the main run loop
// keeps firing its common timers and posted functions (in the modal mode) and the toolkit
// keeps delivering its events.
//
// Main thread only; needs the application object.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace ak {

class Window_t;

// The codes of a modal run that no button ended.
inline constexpr long kModalResponseStop = -1000;      // StopModal without a code
inline constexpr long kModalResponseAbort = -1001;     // AbortModal, or the run could not start
inline constexpr long kModalResponseContinue = -1002;  // a modal session that still runs
inline constexpr long kModalResponseTimedOut = -1003;  // the run's time limit passed

// Runs the main loop in the modal mode until `done()` is true, `timeout` has passed or the
// run is stopped or aborted; gives true when `done()` ended it. False at once (nothing
// runs) without an application object or off the main thread.
bool RunModalUntil(const std::function<bool()>& done, std::optional<std::chrono::milliseconds> timeout = {});

// Tells the running modal runs that their end condition may have changed (a button was
// pressed): a run of the main loop notices only work of its own, not toolkit events.
void WakeModalRuns();

// Shows a sheet and waits for its answer: `show` begins the sheet, handing it the function
// to call with its code; the main loop runs modal until that call came (RunModalUntil).
// Gives the code, or `unanswered` when the run ended without one.
long RunSheetUntilAnswered(const std::function<void(std::function<void(long)>)>& show, long unanswered);

// Shows the window application-modal and runs it until StopModal/AbortModal or until the
// window is closed (kModalResponseStop); gives the code. kModalResponseAbort when nothing
// could be shown.
long RunModalForWindow(Window_t& window);
// Ends the innermost modal run or session with the code.
void StopModalWithCode(long code);
void StopModal();
void AbortModal();

// A modal session: the caller shows the window modal and polls it while it works.
struct ModalSession_t;
ModalSession_t* BeginModalSession(Window_t& window);
// Delivers pending events once; kModalResponseContinue until the session is stopped or aborted.
long RunModalSession(ModalSession_t* session);
void EndModalSession(ModalSession_t* session);

// How many modal runs and sessions are active.
int ModalDepth();

}  // namespace ak
