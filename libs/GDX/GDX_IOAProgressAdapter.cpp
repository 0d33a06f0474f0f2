#include "GDX_IOAProgressAdapter.h"

#include <cmath>

#include "BASE_Exception.h"
#include "TUI_ProgressDlg.h"
#include "WIN_ResourceString.h"

namespace gdx {

namespace gdx_ioaprogressadapter {

constexpr int kFinished = 16;
constexpr win::Duration_t kRemainingAfter = 5000;

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"gdx", key, __FILE__, __LINE__); }
std::wstring Text(const wchar_t* key, const std::wstring& text0) {
  return win::ResourceString(L"gdx", key, __FILE__, __LINE__, text0);
}

}  // namespace gdx_ioaprogressadapter

using gdx_ioaprogressadapter::Text;

IOAProgressAdapter_t::IOAProgressAdapter_t(tui::ProgressDlgIntf_t& dialog, int32_t direction,
                                           const std::wstring& unitName)
    : mDialog(dialog), mDirection(direction) {
  mDialog.Start();
  if (direction == XferDirection_t::Send) mDialog.SetTitle(Text(L"IDS_GDX_82", unitName));
  if (direction == XferDirection_t::Receive) mDialog.SetTitle(Text(L"IDS_GDX_83", unitName));
  for (int item : {tui::ProgressDlgIntf_t::ePhaseLine, tui::ProgressDlgIntf_t::eSecondLine,
                   tui::ProgressDlgIntf_t::eStatusLine}) {
    mDialog.SetItemText(item, std::wstring());
  }
  Update();
}

IOAProgressAdapter_t::~IOAProgressAdapter_t() = default;

void IOAProgressAdapter_t::Update() const {
  // The event belongs to the base; taking it changes no progress. It is taken with a wait
  // of 0 ms: the platform's event answers no "is it set" question (IsSignaled is always
  // false), and a phase text must still appear once per phase change.
  win::Event_t& changed = const_cast<IOAProgressAdapter_t*>(this)->PhaseChangeEvent();
  if (changed.Wait(0)) ReportPhase(Phase());
  const int phase = Phase();
  if (phase == gdx_ioaprogressadapter::kFinished) {
    Finish();
  } else {
    ReportCompletion(phase);
  }
}

void IOAProgressAdapter_t::ReportPhase(int phase) const {
  const bool toUnit = mDirection == XferDirection_t::Send;
  auto line = [&](const wchar_t* key) { mDialog.SetItemText(tui::ProgressDlgIntf_t::ePhaseLine, Text(key)); };
  switch (phase) {
    case 0: line(L"IDS_GDX_15"); break;
    case 1: line(L"IDS_GDX_18"); break;
    case 2: line(L"IDS_GDX_17"); break;
    case 3: line(L"IDS_GDX_130"); break;
    case 4:
      line(L"IDS_GDX_131");
      mDialog.SetBusy();
      break;
    case 5: line(toUnit ? L"IDS_GDX_79" : L"IDS_GDX_80"); break;
    case 6: line(toUnit ? L"IDS_GDX_27" : L"IDS_GDX_28"); break;
    case 7: line(toUnit ? L"IDS_GDX_25" : L"IDS_GDX_26"); break;
    case 8: line(toUnit ? L"IDS_GDX_21" : L"IDS_GDX_22"); break;
    case 9: line(toUnit ? L"IDS_GDX_23" : L"IDS_GDX_24"); break;
    case 10:
    case 12:
    case 15:
      mDialog.SetBusy();
      line(L"IDS_GDX_123");
      break;
    case 13: line(L"IDS_GDX_131"); break;
    case 14: line(L"IDS_GDX_136"); break;
    default: break;
  }
}

void IOAProgressAdapter_t::ReportCompletion(int phase) const {
  const int percent = static_cast<int>(std::floor(ExactPercentComplete()));
  mDialog.SetPercent(percent);
  std::wstring status;
  if (phase == 4) {
    status = Text(L"IDS_GDX_31");
  } else if (phase == 15) {
    status.clear();
  } else if (const win::Duration_t elapsed = PhaseElapsedTime();
             percent > 0 && elapsed > gdx_ioaprogressadapter::kRemainingAfter) {
    status = win::ResourceString(L"gdx", L"IDS_GDX_TIME_REMAINING", __FILE__, __LINE__, std::to_wstring(percent),
                                 thr::detail::PhaseRemainingTimeText(elapsed, ExactPercentComplete()));
  } else {
    status = Text(L"IDS_GDX_PERCENT_COMPLETE", std::to_wstring(percent));
  }
  mDialog.SetItemText(tui::ProgressDlgIntf_t::eStatusLine, status);
}

void IOAProgressAdapter_t::Finish() const {
  mDialog.SetItemText(tui::ProgressDlgIntf_t::ePhaseLine, std::wstring());
  const wchar_t* title = nullptr;
  const wchar_t* line = nullptr;
  switch (mDirection) {
    case XferDirection_t::Send: title = L"IDS_GDX_12"; line = L"IDS_GDX_13"; break;
    case XferDirection_t::Receive: title = L"IDS_GDX_12"; line = L"IDS_GDX_14"; break;
    case mcOtherDirection: title = L"IDS_GDX_59"; line = L"IDS_GDX_60"; break;
    default: BASE_ASSERT(false); return;
  }
  mDialog.SetTitle(Text(title));
  mDialog.SetItemText(tui::ProgressDlgIntf_t::eSecondLine, Text(line));
  mDialog.SetItemText(tui::ProgressDlgIntf_t::eStatusLine, std::wstring());
  mDialog.Done();
}

}  // namespace gdx
