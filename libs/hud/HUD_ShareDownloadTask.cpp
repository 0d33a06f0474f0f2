#include "HUD_ShareDownloadTask.h"

#include <exception>
#include <filesystem>

#include "BASE_Exception.h"
#include "BASE_FsPath.h"
#include "BASE_PrivateFolder.h"
#include "BASE_String.h"
#include "BASE_System.h"
#include "BASE_TaskPool.h"
#include "BASE_Utf.h"
#include "HUD_ShareRequests.h"
#include "ZIP_Exception.h"
#include "ZIP_LibProxy.h"
#include "ZIP_UnzipFile.h"

namespace hud::share {

namespace hud_sharedownloadtask {

// The first entry of a bundle archive that is no plain name inside the bundle's folder:
// an absolute path, a drive name, a ".." component or a symbolic link. Empty when there
// is none.
std::wstring EntryReachingOutside(std::wstring const& archive) {
  namespace proxy = zip::ZipLibProxy;
  std::unique_ptr<void, int (*)(void*)> handle(proxy::PunzOpen(archive), &proxy::PunzClose);
  const unsigned long long count = proxy::PunzGetGlobalInfo(handle.get());
  for (unsigned long long i = 0; i < count; ++i) {
    proxy::FileInfo_t info;
    std::wstring name;
    proxy::PunzGetCurrentFileInfo(handle.get(), info, name);
    const bool absolute = !name.empty() && (name[0] == L'/' || name[0] == L'\\' ||
                                            (name.size() > 1 && name[1] == L':'));
    const bool link = ((info.externalAttributes >> 16) & 0170000) == 0120000;
    bool parent = false;
    size_t start = 0;
    while (start <= name.size()) {
      const size_t end = name.find_first_of(L"/\\", start);
      const std::wstring component = name.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
      if (component == L"..") parent = true;
      if (end == std::wstring::npos) break;
      start = end + 1;
    }
    if (absolute || link || parent) return name;
    if (i + 1 < count && proxy::PunzGoToNextFile(handle.get()) == proxy::cEndOfListOfFile) break;
  }
  return std::wstring();
}

}  // namespace hud_sharedownloadtask

SmartTempFile_t::SmartTempFile_t() {
  const std::wstring folder = base::system::AppTempPath();
  // The archive waits there between its download and its unpacking: only a folder nobody
  // else can enter keeps it from being read or swapped meanwhile.
  std::string narrow = base::string::ToUtf8(folder);
  while (narrow.size() > 1 && narrow.back() == '/') narrow.pop_back();
  if (folder.empty() || !base::file::platform::MakePrivateFolder(narrow)) {
    base::system::Log(0, "No private temporary folder for downloads at %s", narrow.c_str());
    return;
  }
  mPath = folder + base::string::FromUtf8(base::system::CreateStringGUID());
}

SmartTempFile_t::~SmartTempFile_t() {
  std::error_code error;
  const std::filesystem::path path = base::file::FsPath(mPath);
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) {
    std::filesystem::remove(path, error);
  }
}

OverlayDownloadTask_t::OverlayDownloadTask_t(std::wstring guid, std::wstring destination,
                                             network::FactoryIntf_t const& network, zip::FactoryIntf_t const& zip,
                                             std::function<void(bool)> completion,
                                             std::function<void(State_t)> stateCallback)
    : Task_t(stateCallback),
      mNetwork(network),
      mZip(zip),
      mGuid(std::move(guid)),
      mDestination(std::move(destination)),
      mCompletion(std::move(completion)) {}

OverlayDownloadTask_t::~OverlayDownloadTask_t() = default;

void OverlayDownloadTask_t::Process() {
  auto self = std::static_pointer_cast<OverlayDownloadTask_t>(shared_from_this());
  auto async = base::thread::AsyncTask_t<std::string>::NewInstance();
  async->Run([self]() -> std::string {
    if (self->mCancel.load()) return std::string();
    auto request = self->mNetwork.CreateHttpRequest(base::string::ToUtf8(DownloadUrl(self->mGuid)),
                                                    network::HttpMethod_t::Get, std::string());
    const auto response = request ? request->SendSynchronously(5) : nullptr;
    return ReadPayloadAnswer(response.get());
  });
  async->SetCompletionHandler([self](base::thread::AsyncTask_t<std::string>& finished) {
    std::string address;
    try {
      address = finished.GetResult();
    } catch (...) {
      address.clear();
    }
    self->StartDownload(address);
  });
  async->Start();
}

void OverlayDownloadTask_t::StartDownload(std::string const& address) {
  // A cancel that came while the address was asked for ends the task before any transfer;
  // without a private temporary file there is nowhere to put the archive.
  if (address.empty() || mCancel.load() || mTempFile.Path().empty()) {
    FinishedProcessing(false);
    return;
  }
  mDownloader.reset();
  mDownloader = mNetwork.CreateHttpFileDownloader(address, base::string::ToUtf8(mTempFile.Path()));
  mDownloader->Start(*this);
}

void OverlayDownloadTask_t::CancelProcess() {
  mCancel.exchange(true);
  if (mDownloader) mDownloader->Cancel();
}

void OverlayDownloadTask_t::DownloadFailed(std::string const&, ErrorType_t, std::string const&) {
  FinishedProcessing(false);
}

void OverlayDownloadTask_t::DownloadProgressChanged(std::string const&, double) {}

void OverlayDownloadTask_t::DownloadCompleted(std::string const&, std::string const& path) {
  const std::wstring archive = base::string::FromUtf8(path);
  std::error_code error;
  if (!std::filesystem::is_regular_file(std::filesystem::path(path), error)) {
    FinishedProcessing(false);
    return;
  }
  mArchive = archive;
  mUnzipper.reset();
  mUnzipper.emplace(mZip.CreateUnzipFile(archive));
  (*mUnzipper)->ProgressMonitor(*this);
  const std::filesystem::path destination = base::file::FsPath(mDestination);
  const bool existed = std::filesystem::exists(destination, error);
  bool created = false;
  if (!existed) created = std::filesystem::create_directories(destination, error);

  // The archive is written on a pool thread so that the main thread stays free; the task
  // lives until the result is back.
  auto self = std::static_pointer_cast<OverlayDownloadTask_t>(shared_from_this());
  auto async = base::thread::AsyncTask_t<bool>::NewInstance();
  async->Run([self]() -> bool {
    try {
      const std::wstring outside = hud_sharedownloadtask::EntryReachingOutside(self->mArchive);
      if (!outside.empty()) {
        base::system::Log(0, L"Exception occurred while unzipping. Reason: the bundle entry \"" + outside +
                                 L"\" reaches outside its folder");
        return true;
      }
      (*self->mUnzipper)->Unzip(self->mDestination);
    } catch (base::except::Exception_t const& failure) {
      base::system::Log(0, L"Exception occurred while unzipping. Reason: " + failure.Message());
      return true;
    } catch (...) {
      base::system::Log(0, "Exception occurred while unzipping");
      return true;
    }
    return false;
  });
  async->SetCompletionHandler([self, created](base::thread::AsyncTask_t<bool>& finished) {
    bool raised = true;
    try {
      raised = finished.GetResult();
    } catch (...) {
    }
    self->Unpacked(raised, created);
  });
  async->Start();
}

void OverlayDownloadTask_t::Unpacked(bool raised, bool createdFolder) {
  std::error_code error;
  const std::filesystem::path destination = base::file::FsPath(mDestination);
  const auto unpacked = static_cast<Unpacked_t>(mUnpacked.load());
  if (raised || unpacked == Unpacked_t::Failed) {
    // Only a folder this task made goes; what stood there before stays.
    if (createdFolder) std::filesystem::remove_all(destination, error);
    FinishedProcessing(false);
  } else if (unpacked == Unpacked_t::Complete) {
    const auto macos = destination / "__MACOSX";
    if (std::filesystem::is_directory(std::filesystem::symlink_status(macos, error))) {
      std::filesystem::remove_all(macos, error);
    }
    FinishedProcessing(true);
  } else {
    FinishedProcessing(false);  // stopped by a cancel before an entry
  }
}

bool OverlayDownloadTask_t::CancellationPending() { return mCancel.load(); }

void OverlayDownloadTask_t::ProcessingComplete() { mUnpacked.store(static_cast<int>(Unpacked_t::Complete)); }

void OverlayDownloadTask_t::ProcessingFailed() { mUnpacked.store(static_cast<int>(Unpacked_t::Failed)); }

void OverlayDownloadTask_t::FinishedProcessing(bool result) {
  if (mFinished) return;
  mFinished = true;
  auto self = shared_from_this();
  PostProcess(result);
  if (mCompletion) mCompletion(result);
}

}  // namespace hud::share
