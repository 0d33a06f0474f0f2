// A progress dialog given by the caller of a transfer: a title, three text lines (the phase
// line 5881, a second line 5882 and the status line 5883), a percent bar, a busy state.
#pragma once

#include <string>

namespace tui {

class ProgressDlgIntf_t {
 public:
  enum Item_t : int { ePhaseLine = 5881, eSecondLine = 5882, eStatusLine = 5883 };

  virtual ~ProgressDlgIntf_t();
  virtual void Start() = 0;
  virtual void SetItemText(int item, const std::wstring& text) = 0;
  virtual void SetPercent(int percent) = 0;
  virtual void SetTitle(const std::wstring& title) = 0;
  virtual void SetBusy() = 0;
  virtual void Done() = 0;
};

}  // namespace tui
