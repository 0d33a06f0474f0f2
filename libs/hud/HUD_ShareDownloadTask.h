// The sharing task that installs one shared bundle: it asks the service where the
// bundle's archive lies, downloads the archive into a temporary file and unpacks it into
// the caller's folder. The address request and the unpacking run on the task pool, the
// transfer in the background; every report and the end of the task arrive on the main
// thread.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "HUD_ShareTask.h"
#include "NETWORK_Http.h"
#include "ZIP_ProgressMonitor.h"

namespace zip {
class FactoryIntf_t;
class UnzipFileIntf_t;
}  // namespace zip

namespace hud::share {

// A path in the application's temporary folder, named by a new GUID, whose file is
// removed when the object goes. Making one makes no file, only the folder: private to the
// user (mode 0700, the user's own, no link). Empty when there is no such folder.
class SmartTempFile_t {
 public:
  SmartTempFile_t();
  ~SmartTempFile_t();
  SmartTempFile_t(SmartTempFile_t const&) = delete;
  SmartTempFile_t& operator=(SmartTempFile_t const&) = delete;
  std::wstring const& Path() const { return mPath; }

 private:
  std::wstring mPath;
};

class OverlayDownloadTask_t : public Task_t,
                              public network::HttpFileDownloaderDelegateIntf_t,
                              public zip::ProgressMonitorIntf_t {
 public:
  OverlayDownloadTask_t(std::wstring guid, std::wstring destination, network::FactoryIntf_t const& network,
                        zip::FactoryIntf_t const& zip, std::function<void(bool)> completion,
                        std::function<void(State_t)> stateCallback);
  ~OverlayDownloadTask_t() override;

  void Process() override;
  // Stops the transfer when one runs and the unpacking before its next entry.
  void CancelProcess() override;

  void DownloadCompleted(std::string const& id, std::string const& path) override;
  void DownloadFailed(std::string const& id, ErrorType_t type, std::string const& description) override;
  void DownloadProgressChanged(std::string const& id, double fraction) override;

  // Asked by the unzipper on a pool thread; only the atomics below are touched there.
  bool CancellationPending() override;
  void Checking() override {}
  void CheckingComplete(unsigned int, unsigned long long) override {}
  void Processing() override {}
  void ProcessingComplete() override;
  void ProcessingFailed() override;
  void FileStarting(std::wstring const&, unsigned long long) override {}
  void FileBytesWritten(unsigned long) override {}
  void FileComplete() override {}

  std::wstring const& TemporaryPath() const { return mTempFile.Path(); }

 private:
  enum class Unpacked_t : int { None = 0, Complete = 1, Failed = 2 };

  void StartDownload(std::string const& address);
  void Unpacked(bool raised, bool createdFolder);
  void FinishedProcessing(bool result);

  network::FactoryIntf_t const& mNetwork;
  zip::FactoryIntf_t const& mZip;
  const std::wstring mGuid;
  const std::wstring mDestination;
  std::function<void(bool)> mCompletion;
  std::unique_ptr<network::HttpFileDownloaderIntf_t> mDownloader;
  std::wstring mArchive;
  std::optional<base::memory::chk_unique_ptr<zip::UnzipFileIntf_t>> mUnzipper;
  std::atomic<bool> mCancel{false};
  std::atomic<int> mUnpacked{0};
  SmartTempFile_t mTempFile;
  bool mFinished = false;
};

}  // namespace hud::share
