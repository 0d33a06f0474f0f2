/*
 * Defines the progress dialog interface's virtual destructor outside the class.
 */
#include "TUI_ProgressDlg.h"

namespace tui {

ProgressDlgIntf_t::~ProgressDlgIntf_t() = default;

}  // namespace tui
