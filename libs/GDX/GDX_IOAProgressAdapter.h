// Transfer progress on a progress dialog: a phased progress record that shows its phase,
// its percent and the time the phase still needs on the caller's dialog.
#pragma once

#include <string>

#include "GDX_Device.h"
#include "THR_Progress.h"

namespace tui {
class ProgressDlgIntf_t;
}

namespace gdx {

class IOAProgressAdapter_t : public thr::PhasedProgress_t<thr::TransferPhase_t> {
 public:
  // 2: a third kind of transfer, known only to the finishing texts.
  static constexpr int32_t mcOtherDirection = 2;

  IOAProgressAdapter_t(tui::ProgressDlgIntf_t& dialog, int32_t direction, const std::wstring& unitName);
  ~IOAProgressAdapter_t() override;
  void Update() const override;

 private:
  void ReportPhase(int phase) const;
  void ReportCompletion(int phase) const;
  void Finish() const;

  tui::ProgressDlgIntf_t& mDialog;
  int32_t mDirection;
};

}  // namespace gdx
