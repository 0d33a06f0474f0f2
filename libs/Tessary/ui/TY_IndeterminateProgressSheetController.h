// A sheet with a message and an indeterminate progress indicator, shown over a window while
// work runs. Main thread only.
#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace ak {
class Window_t;
}

// What a caller needs of a progress sheet: showing it over a window and taking it away.
// The editor's log matching works against this, so that it can be run without a window.
class IndeterminateProgressSheetIntf_t {
 public:
  virtual ~IndeterminateProgressSheetIntf_t();
  virtual void beginSheetForWindow(ak::Window_t* window) = 0;
  virtual void endSheet() = 0;
};

class TYIndeterminateProgressSheetController : public IndeterminateProgressSheetIntf_t {
 public:
  // The sheet's layout is built at once; `messageStr` becomes the text and `showProgress`
  // true.
  explicit TYIndeterminateProgressSheetController(const std::wstring& message);
  ~TYIndeterminateProgressSheetController() override;
  TYIndeterminateProgressSheetController(const TYIndeterminateProgressSheetController&) = delete;
  TYIndeterminateProgressSheetController& operator=(const TYIndeterminateProgressSheetController&) = delete;

  std::wstring messageStr() const;
  void setMessageStr(const std::wstring& message);
  bool showProgress() const;
  void setShowProgress(bool show);

  // Shows the sheet over the window (window-modal, not waiting); a null window shows it
  // as a window of its own.
  void beginSheetForWindow(ak::Window_t* window) override;
  // Orders the sheet out.
  void endSheet() override;
  bool isShown() const;

 private:
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
};
