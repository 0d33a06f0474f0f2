/*
 * Each call reads mMonitor anew, so a monitor swapped in through Monitor() gets the next report.
 * The pointer is borrowed: nothing here deletes it, so the monitor must outlive its use. Whatever
 * a monitor throws passes on to the code that reported.
 */
#include "ZIP_ProgressMonitor.h"

namespace zip {

ProgressMonitorIntf_t::~ProgressMonitorIntf_t() = default;

bool ProgressMonitorManager_t::CancellationPending() {
  // The null test comes first, so without a monitor the answer is false.
  return mMonitor != nullptr && mMonitor->CancellationPending();
}
void ProgressMonitorManager_t::Checking() {
  if (mMonitor) mMonitor->Checking();
}
void ProgressMonitorManager_t::CheckingComplete(unsigned int fileCount, unsigned long long totalBytes) {
  if (mMonitor) mMonitor->CheckingComplete(fileCount, totalBytes);
}
void ProgressMonitorManager_t::Processing() {
  if (mMonitor) mMonitor->Processing();
}
void ProgressMonitorManager_t::ProcessingComplete() {
  if (mMonitor) mMonitor->ProcessingComplete();
}
void ProgressMonitorManager_t::ProcessingFailed() {
  if (mMonitor) mMonitor->ProcessingFailed();
}
void ProgressMonitorManager_t::FileStarting(std::wstring const& name, unsigned long long bytes) {
  if (mMonitor) mMonitor->FileStarting(name, bytes);
}
void ProgressMonitorManager_t::FileBytesWritten(unsigned long bytes) {
  if (mMonitor) mMonitor->FileBytesWritten(bytes);
}
void ProgressMonitorManager_t::FileComplete() {
  if (mMonitor) mMonitor->FileComplete();
}

}  // namespace zip
