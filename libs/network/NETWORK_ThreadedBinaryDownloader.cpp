/*
 * Runs download jobs on a fixed set of worker threads and reports their start and end on the run
 * loop of the thread that made the downloader. Jobs pass from QueueDownloads through a locked
 * queue to the first free worker, which fetches each into a partial file and moves it into place.
 * Workers and posted reports share ownership of the state, so a report that runs late still finds
 * valid memory.
 */
#include "NETWORK_ThreadedBinaryDownloader.h"

#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "BASE_Utf.h"
#include "FND_RunLoop.h"
#include "NETWORK_Http.h"
#include "THR_ProgressReporter.h"

namespace net {

DownloadObserver_t::~DownloadObserver_t() = default;

// Shared by the owner and the workers. The observer is read and written on the owning
// thread only; the workers touch the queue (under the lock) and post reports to the owner.
struct ThreadedBinaryDownloader_t::State_t {
  std::shared_ptr<fnd::RunLoop_t> owner;
  DownloadObserver_t* observer = nullptr;  // owning thread only

  // Guards queue, stopping and trustedCertificates; the workers wait on wake with it.
  std::mutex lock;
  std::condition_variable wake;
  std::deque<Download_t> queue;
  bool stopping = false;
  std::string trustedCertificates;
  std::vector<std::thread> workers;
  // Used by Shutdown alone, without the lock, to make a second call, such as the destructor's, do
  // nothing.
  bool shutDown = false;
};

namespace network_threadeddownloader {

// The largest preview or data file a job may fetch, and how long a transfer may stall.
constexpr unsigned long long cLimitBytes = 256ull << 20;
constexpr unsigned cStallSeconds = 60;

// Posts a report to the owning thread; it is dropped there when the observer is gone.
void Report(std::shared_ptr<ThreadedBinaryDownloader_t::State_t> const& state,
            std::function<void(DownloadObserver_t&)> report) {
  // The observer is tested when the report runs, not when it is posted, so reports still waiting
  // at Shutdown are dropped.
  state->owner->Post([state, report = std::move(report)] {
    if (state->observer) report(*state->observer);
  });
}

// Fetches the job into a file beside its destination, then renames it over the destination.
bool Fetch(Download_t const& job, std::string const& trusted) {
  if (!job.LocalPath().IsKnown()) return false;
  const std::string destination = base::string::ToUtf8(job.LocalPath().Value());
  // The process id and the thread's hash keep workers that fetch to the same destination out of
  // each other's partial file. Being in the same directory, the file can be renamed over the
  // destination in one step, so readers never see half a download there.
  const std::string partial = destination + ".part-" + std::to_string(::getpid()) + "-" +
                              std::to_string(std::hash<std::thread::id>()(std::this_thread::get_id()));
  network::TlsOptions_t tls;
  tls.caFile = trusted;
  const bool fetched = network::DownloadToFile(base::string::ToUtf8(job.Url()), partial, tls, cLimitBytes,
                                               cStallSeconds);
  if (fetched && std::rename(partial.c_str(), destination.c_str()) == 0) return true;
  std::remove(partial.c_str());
  return false;
}

void Work(std::shared_ptr<ThreadedBinaryDownloader_t::State_t> state) {
  for (;;) {
    // A placeholder, overwritten by the job taken from the queue.
    Download_t job(0, L"", {}, {}, 1, {}, {}, {}, {}, {});
    std::string trusted;
    {
      std::unique_lock<std::mutex> guard(state->lock);
      // The condition is tested before sleeping and after each wake-up, so a job queued while all
      // workers were busy is not missed.
      state->wake.wait(guard, [&] { return state->stopping || !state->queue.empty(); });
      if (state->stopping) return;
      job = state->queue.front();
      state->queue.pop_front();
      // Copied under the lock, so a later SetTrustedCertificates affects only jobs not yet taken;
      // all attempts of this job use the same file.
      trusted = state->trustedCertificates;
    }
    Report(state, [job](DownloadObserver_t& observer) { observer.StartedDownload(job); });
    bool done = false;
    // 0 attempts count as 1; with 3, a job that succeeds on the second is not fetched a third
    // time.
    const unsigned tries = job.Attempts() == 0 ? 1 : job.Attempts();
    for (unsigned attempt = 0; attempt < tries && !done; ++attempt) {
      {
        std::lock_guard<std::mutex> guard(state->lock);
        // Leaves without a final report, as Shutdown has cleared the observer before it sets
        // stopping.
        if (state->stopping) return;
      }
      done = Fetch(job, trusted);
    }
    if (done) {
      Report(state, [job](DownloadObserver_t& observer) { observer.FinishedDownload(job); });
    } else {
      Report(state, [job](DownloadObserver_t& observer) { observer.FinishedDownloadWithError(job, 0); });
    }
  }
}

}  // namespace network_threadeddownloader

// Must run on the thread that is to receive the reports. A count of 0 still starts one worker.
ThreadedBinaryDownloader_t::ThreadedBinaryDownloader_t(unsigned int workers) : mState(std::make_shared<State_t>()) {
  mState->owner = fnd::RunLoop_t::CurrentRef();
  for (unsigned int i = 0; i < (workers == 0 ? 1 : workers); ++i) {
    mState->workers.emplace_back(network_threadeddownloader::Work, mState);
  }
}

ThreadedBinaryDownloader_t::~ThreadedBinaryDownloader_t() { Shutdown(); }

// There is one observer at a time: a further call replaces the former.
void ThreadedBinaryDownloader_t::AddListener(DownloadObserver_t& observer) const { mState->observer = &observer; }

void ThreadedBinaryDownloader_t::QueueDownloads(std::vector<Download_t> const& downloads,
                                                glo::SmartPtr_t<thr::ProgressReporterIntf_t> const&) {
  if (downloads.empty()) return;
  {
    std::lock_guard<std::mutex> guard(mState->lock);
    if (mState->stopping) return;
    for (Download_t const& job : downloads) mState->queue.push_back(job);
  }
  mState->wake.notify_all();
}

void ThreadedBinaryDownloader_t::SetTrustedCertificates(std::string const& pemFile) {
  std::lock_guard<std::mutex> guard(mState->lock);
  mState->trustedCertificates = pemFile;
}

void ThreadedBinaryDownloader_t::Shutdown() {
  if (mState->shutDown) return;
  mState->shutDown = true;
  mState->observer = nullptr;
  {
    std::lock_guard<std::mutex> guard(mState->lock);
    mState->stopping = true;
    mState->queue.clear();
  }
  mState->wake.notify_all();
  // An attempt already running is not interrupted, so the join waits for it to end. The lock is
  // released by now, which the workers need to see stopping.
  for (std::thread& worker : mState->workers) {
    if (worker.joinable()) worker.join();
  }
}

}  // namespace net
