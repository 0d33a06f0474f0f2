// Running the toolkit's events in the editor's user-interface tests: until a condition holds,
// or for a fixed time. A wait for something that is bound to come has a generous bound: it
// costs nothing when the condition comes quickly, and a loaded machine may take seconds for
// what usually takes milliseconds. Between turns the main thread sleeps a little, so that
// the threads the test waits for get the processor.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <chrono>
#include <functional>
#include <thread>

namespace cw_spin {

// The bound of a wait for something that is bound to come.
constexpr int kPatienceMs = 60000;

// One turn of the events (at most `ms` milliseconds of them), then a short rest.
inline void Turn(int ms) {
  QApplication::processEvents(QEventLoop::AllEvents, ms);
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Runs the events until `done` holds or `ms` milliseconds pass; answers `done()`.
inline bool SpinUntil(const std::function<bool()>& done, int ms = kPatienceMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() >= ms) return done();
    Turn(10);
  }
  return true;
}

// Runs the events for `ms` milliseconds: for what must not happen in that time, or to let
// a fixed-length animation pass. The last turns start after the time is up, so every timer
// due by then has fired, also when the process lost the processor for a while just before.
inline void Spin(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) Turn(10);
  for (int i = 0; i < 3; ++i) Turn(10);
}

}  // namespace cw_spin
