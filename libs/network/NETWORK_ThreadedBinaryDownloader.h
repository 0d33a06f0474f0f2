// Runs lists of download jobs on worker threads and reports each job's start and end to
// one observer on the thread that owns the downloader (through that thread's run loop),
// never on a worker. A job's file is fetched beside its destination and renamed over it
// once whole, so a failed or cut-off download leaves the destination as it was.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GLO_SmartPtr.h"
#include "NETWORK_Download.h"

namespace thr {
class ProgressReporterIntf_t;
}

namespace net {

class DownloadObserver_t {
 public:
  virtual ~DownloadObserver_t();
  virtual void FinishedDownload(Download_t const& download) = 0;
  // The job failed after its last try; the last HTTP status, 0 when none was received.
  virtual void FinishedDownloadWithError(Download_t const& download, unsigned int status) = 0;
  virtual void StartedDownload(Download_t const& download) = 0;
  virtual void CancelledDownloads(std::vector<Download_t> const&) {}
};

class ThreadedBinaryDownloader_t {
 public:
  // A downloader with `workers` worker threads (at least one), reporting on the run loop
  // of the calling thread.
  explicit ThreadedBinaryDownloader_t(unsigned int workers);
  ~ThreadedBinaryDownloader_t();
  ThreadedBinaryDownloader_t(ThreadedBinaryDownloader_t const&) = delete;
  ThreadedBinaryDownloader_t& operator=(ThreadedBinaryDownloader_t const&) = delete;

  // The one observer of the job reports (a later call replaces it). Owning thread only.
  void AddListener(DownloadObserver_t& observer) const;
  // Queues the jobs; an empty list does nothing. Lists wait while the workers are busy.
  void QueueDownloads(std::vector<Download_t> const& downloads,
                      glo::SmartPtr_t<thr::ProgressReporterIntf_t> const& progress);
  // Drops the observer, cancels the queued jobs and waits for the workers (a transfer
  // under way ends at its own time-out). Once; later calls do nothing.
  void Shutdown();
  // A PEM file of certificates trusted instead of the system's store (a private service's
  // own authority); set before queueing.
  void SetTrustedCertificates(std::string const& pemFile);

  struct State_t;

 private:
  std::shared_ptr<State_t> mState;
};

}  // namespace net
