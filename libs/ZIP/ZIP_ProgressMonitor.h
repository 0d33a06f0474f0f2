// The caller's view of a zip or unzip run: progress reports and the cancel question,
// asked between files.
#pragma once

#include <string>

#include "GLO_NonCopyable.h"

namespace zip {

class ProgressMonitorIntf_t {
 public:
  virtual ~ProgressMonitorIntf_t();
  // True to stop the run before the next file.
  virtual bool CancellationPending() = 0;
  virtual void Checking() = 0;
  virtual void CheckingComplete(unsigned int fileCount, unsigned long long totalBytes) = 0;
  virtual void Processing() = 0;
  virtual void ProcessingComplete() = 0;
  virtual void ProcessingFailed() = 0;
  virtual void FileStarting(std::wstring const& name, unsigned long long bytes) = 0;
  virtual void FileBytesWritten(unsigned long bytes) = 0;
  virtual void FileComplete() = 0;
};

// Forwards every report to the monitor when there is one; without one nothing is
// reported and nothing is ever cancelled.
class ProgressMonitorManager_t : public ProgressMonitorIntf_t, public glo::NonCopyable_t {
 public:
  explicit ProgressMonitorManager_t(ProgressMonitorIntf_t* monitor = nullptr) : mMonitor(monitor) {}

  void Monitor(ProgressMonitorIntf_t* monitor) { mMonitor = monitor; }
  ProgressMonitorIntf_t* Monitor() const { return mMonitor; }

  bool CancellationPending() override;
  void Checking() override;
  void CheckingComplete(unsigned int fileCount, unsigned long long totalBytes) override;
  void Processing() override;
  void ProcessingComplete() override;
  void ProcessingFailed() override;
  void FileStarting(std::wstring const& name, unsigned long long bytes) override;
  void FileBytesWritten(unsigned long bytes) override;
  void FileComplete() override;

 private:
  ProgressMonitorIntf_t* mMonitor;
};

}  // namespace zip
