#include "AK_Modal.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "AK_Application.h"
#include "AK_Window.h"
#include "FND_RunLoop.h"

namespace ak {

struct ModalSession_t {
  QPointer<QWidget> widget;
  bool ended = false;
  long code = kModalResponseContinue;
};

namespace ak_modal {

// The active runs and sessions, innermost last. Main thread only.
std::vector<ModalSession_t*> gStack;

// Ends a run when its window is closed by the window manager or the Escape key of a
// dialog, without a button.
class CloseWatcher_t : public QObject {
 public:
  explicit CloseWatcher_t(ModalSession_t& session) : mSession(session) {}
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::Close || event->type() == QEvent::Hide) {
      if (!mSession.ended) {
        mSession.ended = true;
        mSession.code = kModalResponseStop;
        WakeModalRuns();
      }
    }
    return QObject::eventFilter(object, event);
  }

 private:
  ModalSession_t& mSession;
};

// Runs posted to the main loop in default mode while a modal run lasted are still
// waiting: wake the loop so that the host's next pass runs them.
void AfterModalRun() { fnd::RunLoop_t::Main().WakeUp(); }

}  // namespace ak_modal

using namespace ak_modal;

bool RunModalUntil(const std::function<bool()>& done, std::optional<std::chrono::milliseconds> timeout) {
  if (!Application_t::CanShowUserInterface()) return false;
  fnd::RunLoop_t& main = fnd::RunLoop_t::Main();
  const auto start = fnd::RunLoopClock_t::now();
  bool result = done();
  while (!result) {
    // Slices of an hour bound each wait of the loop; the user's answer or the time-out
    // ends the run.
    auto deadline = fnd::RunLoopClock_t::now() + std::chrono::hours(1);
    if (timeout) deadline = std::min(deadline, start + *timeout);
    result = main.RunUntil(done, deadline, fnd::kModalRunLoopMode);
    if (result || (timeout && fnd::RunLoopClock_t::now() >= start + *timeout)) break;
  }
  AfterModalRun();
  return result;
}

ModalSession_t* BeginModalSession(Window_t& window) {
  auto* session = new ModalSession_t;
  session->widget = window.widget();
  if (!Application_t::CanShowUserInterface() || !session->widget) {
    session->ended = true;
    session->code = kModalResponseAbort;
  } else {
    session->widget->setWindowModality(Qt::ApplicationModal);
    window.makeKeyAndOrderFront();
  }
  gStack.push_back(session);
  return session;
}

long RunModalSession(ModalSession_t* session) {
  if (!session) return kModalResponseAbort;
  if (!session->ended && Application_t::CanShowUserInterface()) {
    fnd::RunLoop_t::Main().RunOnce(fnd::kModalRunLoopMode, fnd::RunLoopClock_t::now());
    QCoreApplication::processEvents();
  }
  return session->ended ? session->code : kModalResponseContinue;
}

void EndModalSession(ModalSession_t* session) {
  if (!session) return;
  std::erase(gStack, session);
  if (session->widget) session->widget->setWindowModality(Qt::NonModal);
  delete session;
  AfterModalRun();
}

long RunModalForWindow(Window_t& window) {
  ModalSession_t* session = BeginModalSession(window);
  if (!session->ended) {
    CloseWatcher_t watcher(*session);
    session->widget->installEventFilter(&watcher);
    RunModalUntil([session] { return session->ended; });
    if (session->widget) session->widget->removeEventFilter(&watcher);
  }
  const long code = session->code;
  EndModalSession(session);
  return code;
}

void StopModalWithCode(long code) {
  if (gStack.empty()) return;
  ModalSession_t* session = gStack.back();
  if (session->ended) return;
  session->ended = true;
  session->code = code;
  WakeModalRuns();
}

void WakeModalRuns() {
  // An empty function is a piece of work: the run returns and tests its condition.
  fnd::RunLoop_t::Main().Post([] {}, fnd::kCommonRunLoopModes);
}

long RunSheetUntilAnswered(const std::function<void(std::function<void(long)>)>& show, long unanswered) {
  // Shared with the handler: a sheet that answers after the run gave up writes no dead frame.
  const auto answer = std::make_shared<std::optional<long>>();
  show([answer](long code) {
    *answer = code;
    WakeModalRuns();
  });
  RunModalUntil([&answer] { return answer->has_value(); });
  return answer->value_or(unanswered);
}

void StopModal() { StopModalWithCode(kModalResponseStop); }

void AbortModal() { StopModalWithCode(kModalResponseAbort); }

int ModalDepth() { return static_cast<int>(gStack.size()); }

}  // namespace ak
