// The orderly quit of the editor: parts that do long work register with the application
// delegate as terminate delegates. At a quit the delegate asks each whether the quit may
// happen (applicationCanTerminate), then tells each that it comes
// (readyForApplicationTerminate); a part that answers NO there stops its work and reports
// back with delegateReadyForApplicationTerminate, and the quit waits for the last report.
#pragma once

// What a terminate delegate answers. Both are asked on the main thread.
class ApplicationTerminationDelegate {
 public:
  virtual ~ApplicationTerminationDelegate();
  // YES lets the quit go on; NO cancels this quit attempt.
  virtual bool applicationCanTerminate() = 0;
  // YES: idle, may be ended at once. NO: stopping now; reports back when stopped.
  virtual bool readyForApplicationTerminate() = 0;
};

// The application delegate's side of the negotiation, as the delegates use it.
class AppDelegateTermination {
 public:
  virtual ~AppDelegateTermination();
  virtual void addApplicationTerminateDelegate(ApplicationTerminationDelegate* delegate) = 0;
  virtual void removeApplicationTerminateDelegate(ApplicationTerminationDelegate* delegate) = 0;
  // The report of a delegate that has stopped its work. Called on the main thread.
  virtual void delegateReadyForApplicationTerminate(ApplicationTerminationDelegate* delegate) = 0;
};
