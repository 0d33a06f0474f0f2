// The zip writer's progress monitor of the upload bundle builder: never cancels, reports
// nothing along the way, and hands the outcome of the run (true: complete, false: failed)
// to one completion function.
#pragma once

#include <functional>
#include <string>

#include "ZIP_ProgressMonitor.h"

namespace app {

class ZipProgressMonitor_t : public zip::ProgressMonitorIntf_t {
 public:
  explicit ZipProgressMonitor_t(std::function<void(bool)> completion) : mCompletion(std::move(completion)) {}
  ~ZipProgressMonitor_t() override;

  bool CancellationPending() override { return false; }
  void Checking() override {}
  void CheckingComplete(unsigned int, unsigned long long) override {}
  void Processing() override {}
  void ProcessingComplete() override;
  void ProcessingFailed() override;
  void FileStarting(std::wstring const&, unsigned long long) override {}
  void FileBytesWritten(unsigned long) override {}
  void FileComplete() override {}

 private:
  std::function<void(bool)> mCompletion;
};

}  // namespace app
