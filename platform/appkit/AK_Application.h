// The application object of a program with a user interface: the toolkit's application
// (Qt Widgets) and the adapter that lets its event loop drive the main run loop.
//
// Make one on the main thread at the start of main(), before any window or alert, and keep
// it until the end. Without one, alerts and modal windows cannot be shown: they report a
// failed display instead.
#pragma once

#include <functional>
#include <memory>

namespace ak {

class MainLoopAdapter_t;

class Application_t {
 public:
  // The toolkit takes the arguments it knows out of argc/argv (argc must outlive this).
  Application_t(int& argc, char** argv);
  ~Application_t();
  Application_t(const Application_t&) = delete;
  Application_t& operator=(const Application_t&) = delete;

  // Runs the event loop until Terminate(); gives the exit code.
  int Run();
  // Ends Run() with the code; called before Run(), the next Run() returns the code at once.
  static void Terminate(int code = 0);
  // How many times Terminate() was called in this process: a modal run that must end when
  // the program quits notes it at its start and stops when it changes.
  static unsigned long TerminationCount();
  // Asks the program to quit through its normal quit path (the questions and the last
  // steps of its delegate): the handler the program installed, else Terminate(0).
  static void RequestTerminate();
  // Installs the program's quit path for RequestTerminate (none: Terminate(0) again).
  static void SetTerminateRequestHandler(std::function<void()> handler);

  // The one application object, or nullptr.
  static Application_t* Shared();
  // True when an application object exists and the calling thread is the main thread.
  static bool CanShowUserInterface();

  MainLoopAdapter_t& Adapter() { return *mAdapter; }

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
  std::unique_ptr<MainLoopAdapter_t> mAdapter;
};

// The system's alert sound.
void Beep();
// How many times Beep() was called in this process (for tests and diagnostics: the
// off-screen test platform makes no sound).
unsigned long BeepCount();

}  // namespace ak
