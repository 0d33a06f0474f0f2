// Waiting in tests for something the toolkit's event loop brings about (a page loaded, a
// script's answer): the events run in short turns until the condition holds or the bound
// passes.
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>

namespace tlx::test {

// Runs the toolkit's events until `done` or the bound; answers `done()`.
inline bool WaitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds bound = std::chrono::seconds(60)) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!done() && std::chrono::steady_clock::now() < end) {
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return done();
}

}  // namespace tlx::test
