#include "CW_ClipImportRun.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <thread>
#include <cstring>
#include <set>

#include "AK_Alert.h"
#include "BASE_File.h"
#include "BASE_FileManager.h"
#include "BASE_TaskPool.h"
#include "BASE_FileNameText.h"
#include "BASE_Utf.h"
#include "CW_Device.h"
#include "FND_AtomicFile.h"
#include "FND_MainThreadCall.h"
#include "FND_RegularFile.h"
#include "FND_RunLoop.h"
#include "PROJECT_AppDelegate.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_AppRecords.h"
#include "PROJECT_RawMovieInfo.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_DebugServer.h"
#include "WIN_FileCopy.h"
#include "WIN_ResourceString.h"
#include "WIN_SizeText.h"
#include "WIN_SystemInfo.h"

namespace cw_clip_import_run {

// The names of the temporary copies in the library folder and in a camera's FIT folder.
// They begin with a dot, so no listing of movies ever takes one for a clip.
constexpr char kTemporaryMoviePrefix[] = ".clipwright-import-";
constexpr char kTemporaryFitPrefix[] = ".clipwright-fit-";
// Camera GPS logs are small; a larger file is no log.
constexpr size_t kMaxLogBytes = 256u << 20;

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"Clipwright", key, __FILE__, __LINE__); }

std::string Utf8(const std::wstring& text) { return base::file::platform::SystemPath(text); }
std::wstring Wide(const std::string& text) { return base::string::FromUtf8(text); }
// A path found on a volume, its bytes kept whether they are UTF-8 or not.
std::wstring WidePath(const std::string& path) { return base::string::FromUtf8Lossless(path); }

bool Exists(const std::string& path) {
  base::file::platform::ItemInfo_t info;
  return base::file::platform::Stat(path, false, info);
}

int MakeTemporaryFile(char* pattern) { return ::mkostemp(pattern, O_CLOEXEC); }

// A new empty file "<folder>/<prefix>XXXXXX", made with O_EXCL so that it is ours; its
// path, or empty (errno set) when it cannot be made.
std::string MakeTemporary(const std::string& folder, const char* prefix,
                          const std::function<int(char*)>& make = MakeTemporaryFile) {
  std::string pattern = folder + "/" + prefix + "XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = make(name.data());
  if (fd < 0) return std::string();
  ::close(fd);
  return std::string(name.data());
}

// Moves the finished copy to its name without replacing a file that appeared there
// meanwhile.
bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the flag: a hard link fails when the name is taken.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  if (Exists(to)) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.c_str(), to.c_str()) == 0;
}

// Removes the regular files of the folder whose names begin with the prefix.
void RemoveTemporaries(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> names;
  if (!base::file::platform::ListFolder(folder, names, nullptr)) return;
  for (const std::string& name : names) {
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string path = folder + "/" + name;
    base::file::platform::ItemInfo_t info;
    if (!base::file::platform::Stat(path, false, info) || !info.isRegular) continue;
    if (::unlink(path.c_str()) == 0) win::Log(L"Removed the unfinished copy " + Wide(path));
  }
}

// "<GUID>.localized" as record folders are named.
bool IsRecordFolderName(const std::string& name) {
  static const std::string suffix = ".localized";
  if (name.size() != 36 + suffix.size() || name.compare(36, suffix.size(), suffix) != 0) return false;
  for (size_t i = 0; i < 36; ++i) {
    const char c = name[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return true;
}

// The real path of an existing entry (links resolved), or empty.
std::string RealPath(const std::string& path) {
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (!resolved) return std::string();
  std::string result(resolved);
  ::free(resolved);
  return result;
}

// The real path of the file lies inside the real path of the folder, by whole components.
bool IsInsideVolume(const std::string& file, const std::string& volume) {
  const std::string realFile = RealPath(file);
  std::string realVolume = RealPath(volume);
  if (realFile.empty() || realVolume.empty()) return false;
  if (realVolume.back() != '/') realVolume += '/';
  return realFile.size() > realVolume.size() && realFile.compare(0, realVolume.size(), realVolume) == 0;
}

// A plain decimal unit id, usable as one folder name.
bool IsPlainUnitId(const std::wstring& id) {
  if (id.empty() || id.size() > 20) return false;
  for (const wchar_t c : id) {
    if (c < L'0' || c > L'9') return false;
  }
  return true;
}

// The camera is set, has a path, and the path's text begins with the camera's path.
bool IsOnCamera(const Device* camera, const std::wstring& url) {
  if (!camera || camera->devicePath().empty()) return false;
  return Utf8(url).compare(0, camera->devicePath().size(), camera->devicePath()) == 0;
}

std::wstring WithoutExtension(const std::wstring& name) {
  const std::wstring extension = app::PathExtension(name);
  return extension.empty() ? name : name.substr(0, name.size() - extension.size() - 1);
}

std::string LibraryFolder() {
  std::string folder = Utf8(app::LibraryPath());
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Tells the user which of the files of a run were not imported (a copy that failed, a file
// that gave no record, the files left when the run was cancelled): an alert on the page
// naming them, the first twenty by name and the rest by their number.
void ShowNotImported(ImportPageIntf_t& page, const std::vector<std::wstring>& urls) {
  if (urls.empty()) return;
  constexpr size_t kNamed = 20;
  std::wstring names;
  for (size_t i = 0; i < urls.size() && i < kNamed; ++i) {
    if (i > 0) names += L"\n";
    names += app::LastPathComponent(urls[i]);
  }
  if (urls.size() > kNamed) {
    names += L"\n" + win::ResourceString(L"Clipwright", L"clips_not_imported_more_param", __FILE__, __LINE__,
                                         std::to_wstring(urls.size() - kNamed));
  }
  auto alert = ak::Alert_t::MakeLegacy(
      Text(L"clips_not_imported"), std::nullopt, std::nullopt, std::nullopt,
      win::ResourceString(L"Clipwright", L"clips_not_imported_files_param", __FILE__, __LINE__, names));
  page.beginSheet(alert, [](long) {});
}

}  // namespace cw_clip_import_run

ImportPageIntf_t::~ImportPageIntf_t() = default;

ClipImportRun::ClipImportRun(ImportPageIntf_t& page, AppDelegateTermination& appDelegate)
    : ClipImportRun(page, appDelegate, Settings_t()) {}

ClipImportRun::ClipImportRun(ImportPageIntf_t& page, AppDelegateTermination& appDelegate, Settings_t settings)
    : mPage(page), mAppDelegate(appDelegate), mSettings(std::move(settings)) {
  if (!mSettings.backgroundQueue) mSettings.backgroundQueue = &base::thread::RunOnTaskPool;
  if (!mSettings.makeTemporaryFile) mSettings.makeTemporaryFile = &cw_clip_import_run::MakeTemporaryFile;
  if (!mSettings.terminateDelegate) mAppDelegate.addApplicationTerminateDelegate(this);
}

ClipImportRun::~ClipImportRun() {
  mCancelRequested.Set();
  mQuitRequested.Set();
  mIsCancelled = true;
  {
    // The loop's hops to the main thread fail while it is marked blocked, so the loop ends.
    fnd::MainThreadBlockedScope_t blocked;
    std::unique_lock<std::mutex> lock(mLoopLock);
    mLoopEnded.wait(lock, [this] { return !mLoopRunning; });
  }
  // A FIT transfer stops at its next chunk once the quit test is set.
  while (mIsImportingDeviceFIT.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  mAlive.reset();
  if (mProgressTimer) mProgressTimer->Invalidate();
  if (!mSettings.terminateDelegate) mAppDelegate.removeApplicationTerminateDelegate(this);
}

void ClipImportRun::setDevice(std::shared_ptr<Device> device) {
  std::lock_guard<std::mutex> guard(mDeviceLock);
  mDevice = std::move(device);
}

std::shared_ptr<Device> ClipImportRun::device() const {
  std::lock_guard<std::mutex> guard(mDeviceLock);
  return mDevice;
}

// ---- Choosing the files ----

void ClipImportRun::importMoviesAtUrls(const std::vector<std::wstring>& urls) {
  const std::vector<std::wstring> movies = movieUrlsAtUrls(urls);
  if (movies.empty()) {
    mPage.setAppIsModal(true);
    mIsImporting = false;
    mPage.showMessageState(cw_clip_import_run::Text(L"no_clips_found_to_import"));
    ReportReadyIfDone();
    return;
  }
  if (win::DebugServer().IsOn()) app::LogCommonKeysOfMovieAtUrl(movies.front());
  const bool haveDevice = device() != nullptr;
  for (const std::wstring& url : urls) {
    if ((haveDevice && isFileUrlOnDevice(url)) || isFileUrlInClipLibrary(url)) continue;
    using cw_clip_import_run::Text;
    auto alert = ak::Alert_t::MakeLegacy(Text(L"copy_selected_clips_into_the_clip_library_folder_before_importing"),
                                         Text(L"copy_clips"), Text(L"cancel"), Text(L"import_only"),
                                         Text(L"kavo_clips_will_always_be_copied_into_this_folder"));
    mPage.beginSheet(alert, [this, movies](long answer) {
      if (answer == ak::kAlertDefaultReturn) {
        importMovieUrls(movies, true);
      } else if (answer == ak::kAlertOtherReturn) {
        importMovieUrls(movies, false);
      }
    });
    return;
  }
  importMovieUrls(movies, false);
}

std::vector<std::wstring> ClipImportRun::movieUrlsAtUrls(const std::vector<std::wstring>& urls) const {
  std::vector<std::wstring> movies;
  for (const std::wstring& url : urls) {
    if (url.empty()) continue;
    base::file::platform::ItemInfo_t info;
    const std::string path = cw_clip_import_run::Utf8(url);
    // A link is taken as itself, never as the folder it may lead to, so a link that leads
    // back up the tree cannot make the walk endless.
    if (!base::file::platform::Stat(path, false, info)) {
      win::Log(L"Error retreiving resource value for movie: " + url + L" (" +
               cw_clip_import_run::Wide(std::strerror(errno)) + L")");
      continue;
    }
    if (info.isDirectory) {
      std::vector<std::string> names;
      if (!base::file::platform::ListFolder(path, names, nullptr)) continue;
      std::vector<std::wstring> contents;
      for (const std::string& name : names) {
        if (!name.empty() && name[0] != '.') contents.push_back(app::JoinPath(url, cw_clip_import_run::WidePath(name)));
      }
      const std::vector<std::wstring> found = movieUrlsAtUrls(contents);
      movies.insert(movies.end(), found.begin(), found.end());
    } else if (isUrlSupported(url)) {
      movies.push_back(url);
    }
  }
  return movies;
}

bool ClipImportRun::isUrlSupported(const std::wstring& url) {
  // Case is ignored, as the clip collection does when it takes a drop: a file it accepted
  // ("x.Mp4") must not end here as "no clips found". The allowed extensions are ASCII, so
  // an ASCII fold is enough and does not depend on the user's locale.
  const auto fold = [](wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c; };
  const std::wstring extension = app::PathExtension(url);
  for (const std::wstring& allowed : app::AppAllowedMovieFileExtensions()) {
    if (extension.size() == allowed.size() &&
        std::equal(extension.begin(), extension.end(), allowed.begin(),
                   [&](wchar_t a, wchar_t b) { return fold(a) == fold(b); })) {
      return true;
    }
  }
  return false;
}

bool ClipImportRun::isFileUrlOnDevice(const std::wstring& url) const {
  return cw_clip_import_run::IsOnCamera(device().get(), url);
}

bool ClipImportRun::isFileUrlInClipLibrary(const std::wstring& url) {
  const std::wstring library = app::LibraryPath();
  if (library.empty()) return false;
  return win::IsPathWithinFolder(app::StandardizePath(url), library);
}

std::vector<std::wstring> ClipImportRun::urlsThatWillBeCopiedFromUrls(const std::vector<std::wstring>& urls,
                                                                      bool alwaysCopyIfNotInLibrary) const {
  std::vector<std::wstring> copied;
  for (const std::wstring& url : urls) {
    if (isFileUrlInClipLibrary(url)) continue;
    if (isFileUrlOnDevice(url) || alwaysCopyIfNotInLibrary) copied.push_back(url);
  }
  return copied;
}

// ---- Starting a run ----

void ClipImportRun::importMovieUrls(const std::vector<std::wstring>& urls, bool alwaysCopy) {
  if (mIsAppTerminating) return;
  if (mStartingRun || mIsImporting) {
    win::Log(L"WARNING: ClipImportRun::importMovieUrls called while a run starts or runs; ignored");
    return;
  }
  // The camera FIT transfer finishes first. The main loop turns meanwhile; a second start
  // that it delivers is refused above.
  mStartingRun = true;
  while (mIsImportingDeviceFIT) {
    fnd::RunLoop_t::Current().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(100));
  }
  mStartingRun = false;
  if (mIsAppTerminating) return;

  const std::vector<std::wstring> toCopy = urlsThatWillBeCopiedFromUrls(urls, alwaysCopy);
  uint64_t bytes = 0;
  for (const std::wstring& url : toCopy) bytes += app::SizeOfFile(url);
  if (bytes > mPage.byteSizeAvailableInLibrary()) {
    displayInsufficientSpaceAlertForMovieUrls(toCopy);
    return;
  }

  removeLeftoversOfKilledRuns();
  mPage.showProgressState();
  resetClipsIsNewFlag();
  mProgress.reset();
  SetBar(true, true, 0);
  mPage.setCancelButtonEnabled(true);
  mCancelRequested.Clear();
  mIsCancelled = false;
  mIsImporting = true;
  mImportedDeviceClipsCount = 0;
  mImportedNonDeviceClipsCount = 0;
  mPage.setProgressStatusText(cw_clip_import_run::Text(L"importing_clips"));
  mPage.setRemoveButtonHidden(true);
  mPage.setCancelButtonTitle(cw_clip_import_run::Text(L"cancel"));
  notification::DefaultCenter().PostNotification(cVideoImportStarted, std::make_shared<notification::Info_t>(nullptr));
  {
    std::lock_guard<std::mutex> guard(mTransferredLock);
    mTransferredMovieUrls.clear();
    mTransferredGpsUrls.clear();
  }
  if (mProgressTimer) mProgressTimer->Invalidate();
  mProgressTimer = fnd::RunLoop_t::Main().AddTimer(mSettings.progressInterval, true, [this] { progressTimerFired(); });
  {
    std::lock_guard<std::mutex> guard(mLoopLock);
    mLoopRunning = true;
  }
  mSettings.backgroundQueue([this, urls, alwaysCopy] {
    CopyLoop(urls, alwaysCopy);
    std::lock_guard<std::mutex> guard(mLoopLock);
    mLoopRunning = false;
    mLoopEnded.notify_all();
  });
}

void ClipImportRun::displayInsufficientSpaceAlertForMovieUrls(const std::vector<std::wstring>& urls) {
  uint64_t bytes = 0;
  for (const std::wstring& url : urls) bytes += app::SizeOfFile(url);
  const std::wstring informative =
      win::ResourceString(L"Clipwright", L"space_required_param", __FILE__, __LINE__, win::FileSizeString(bytes)) +
      L"\n" +
      win::ResourceString(L"Clipwright", L"space_available_param", __FILE__, __LINE__,
                          win::FileSizeString(mPage.byteSizeAvailableInLibrary()));
  auto alert = ak::Alert_t::MakeLegacy(
      cw_clip_import_run::Text(L"there_is_not_enough_space_in_the_clip_library_folder_to_import_the_selected_clips"),
      std::nullopt, std::nullopt, std::nullopt, informative);
  mPage.beginSheet(alert, [](long) {});
}

void ClipImportRun::resetClipsIsNewFlag() {
  for (const std::shared_ptr<RawMovieInfo>& record : app::RawMovieInfosAtPath(app::AppRawMovieInfosPath())) {
    // Only the marked records change; the others are saved as they are already.
    if (!record->isNew()) continue;
    record->setIsNew(false);
    app::ReportRawMovieInfoUpdate(record);
  }
}

void ClipImportRun::removeLeftoversOfKilledRuns() {
  const std::string library = cw_clip_import_run::LibraryFolder();
  if (!library.empty()) cw_clip_import_run::RemoveTemporaries(library, cw_clip_import_run::kTemporaryMoviePrefix);
  // The record file is the last thing a run writes into a clip folder: a folder without it
  // is what a killed run left.
  std::string records = cw_clip_import_run::Utf8(app::AppRawMovieInfosPath());
  while (records.size() > 1 && records.back() == '/') records.pop_back();
  std::vector<std::string> names;
  if (records.empty() || !base::file::platform::ListFolder(records, names, nullptr)) return;
  for (const std::string& name : names) {
    if (!cw_clip_import_run::IsRecordFolderName(name)) continue;
    const std::string folder = records + "/" + name;
    base::file::platform::ItemInfo_t info;
    if (!base::file::platform::Stat(folder, false, info) || !info.isDirectory) continue;
    if (cw_clip_import_run::Exists(folder + "/movie.plist")) continue;
    std::string error;
    if (base::file::platform::RemoveItem(folder, &error)) {
      win::Log(L"Removed the unfinished clip folder " + cw_clip_import_run::Wide(folder));
    } else {
      win::Log(L"WARNING: cannot remove the unfinished clip folder " + cw_clip_import_run::Wide(error));
    }
  }
}

// ---- The copy loop ----

void ClipImportRun::OnMain(const std::function<void()>& work) { fnd::CallOnMainThreadAndWait(work); }

void ClipImportRun::CopyLoop(std::vector<std::wstring> urls, bool alwaysCopy) {
  const size_t total = urls.size();
  uint64_t totalSize = 0;
  for (const std::wstring& url : urls) totalSize += app::SizeOfFile(url);
  mTotalFilesSize = totalSize;
  mTotalCopiedSize = 0;
  bool anyFromCamera = false;
  // The camera the run started with decides which files are camera files for the whole
  // run: when the page drops it or takes another camera meanwhile, the files still to come
  // from it are copied (or skipped when they cannot be read), never recorded in place on a
  // volume that is going away.
  const std::shared_ptr<Device> camera = device();
  // The files not imported, named to the user at the end of the run (on the main thread,
  // with the summary: nothing of the run is touched after its last hand-over).
  std::vector<std::wstring> notImported;
  const auto reportNotImported = [this](const std::vector<std::wstring>& urls) {
    if (!mIsAppTerminating) cw_clip_import_run::ShowNotImported(mPage, urls);
  };
  // The file being imported (from 1), and whether the end of the run has been handed to
  // the main thread.
  size_t n = 0;
  bool handedOver = false;
  try {
    // The movies the library already has records of: a movie imported again (the same
    // folder chosen twice, or a copy found identical in the library) keeps its one record.
    std::set<std::wstring> recorded;
    for (const std::shared_ptr<RawMovieInfo>& record : app::RawMovieInfosAtPath(app::AppRawMovieInfosPath())) {
      recorded.insert(app::StandardizePath(record->moviePath()));
    }
    for (n = 1; n <= total; ++n) {
      const std::wstring& url = urls[n - 1];
      const bool onCamera = cw_clip_import_run::IsOnCamera(camera.get(), url);
      // A camera file is always copied; with the flag, so is a file from outside the library
      // (the files the space check counted). A file already in the library, also one in a
      // folder of its own there, is imported where it lies, never copied into it again.
      const bool copy = onCamera || (alwaysCopy && !isFileUrlInClipLibrary(url));
      if (onCamera) anyFromCamera = true;
      if (mIsCancelled) {
        notImported.insert(notImported.end(), urls.begin() + static_cast<std::ptrdiff_t>(n - 1), urls.end());
        handedOver = true;
        OnMain([this, &notImported, &reportNotImported] {
          videoImportComplete();
          reportNotImported(notImported);
        });
        return;
      }
      OnMain([this, n, total] {
        mPage.setProgressCountText(L"(" + std::to_wstring(n) + L"/" + std::to_wstring(total) + L")");
      });

      std::optional<std::wstring> gps;
      if (onCamera) {
        if (auto log = camera->gpxFileForMovieFile(cw_clip_import_run::Utf8(url), &mCancelRequested)) {
          gps = cw_clip_import_run::WidePath(*log);
        }
      }
      // The clip's name, and the name of its copy in the library, as the user reads it.
      const std::wstring name = base::string::Readable(app::LastPathComponent(url));
      std::wstring target = url;
      if (copy) {
        const std::optional<std::wstring> placed = PlaceInLibrary(url, name);
        mProgress.reset();
        if (!placed) {
          notImported.push_back(url);
          continue;
        }
        target = *placed;
      }
      if (onCamera) {
        ++mImportedDeviceClipsCount;
      } else {
        ++mImportedNonDeviceClipsCount;
      }
      mTotalCopiedSize += app::SizeOfFile(target);
      mProgress.reset();
      {
        std::lock_guard<std::mutex> guard(mTransferredLock);
        mTransferredMovieUrls.push_back(url);
      }

      if (!recorded.insert(app::StandardizePath(target)).second) continue;
      const std::shared_ptr<RawMovieInfo> record = RawMovieInfo::initWithMovieFile(target);
      if (!record) {
        notImported.push_back(url);
        continue;
      }
      record->setName(cw_clip_import_run::WithoutExtension(name));
      record->setOriginalMovieFileName(name);
      const bool logLinked = gps && LinkCameraLog(record, *gps);
      // The thumbnail goes into the clip folder before the record file, which is the last
      // thing written: a folder with a record file is a whole clip.
      {
        int code = 0;
        std::string error;
        const std::wstring clipFolder = app::DeletingLastPathComponent(record->infoPath());
        if (!base::file::platform::CreateFolder(cw_clip_import_run::Utf8(clipFolder), true, 0755, &code, &error)) {
          win::Log(L"WARNING: cannot make the clip folder: " + cw_clip_import_run::Wide(error));
        }
      }
      record->thumbnail();
      app::ReportRawMovieInfoUpdate(record);
      if (!cw_clip_import_run::Exists(cw_clip_import_run::Utf8(record->infoPath()))) {
        // The record file was not written (a full disk, or no action manager saving): the
        // clip is not in the library. It is neither counted nor announced, and its camera
        // files are not offered for removal, so that the camera keeps the movie and the log
        // whose only other copies lie in a clip folder without a record.
        win::Log(L"WARNING: the clip record of " + url + L" was not saved; the clip is not imported");
        if (onCamera) {
          --mImportedDeviceClipsCount;
        } else {
          --mImportedNonDeviceClipsCount;
        }
        {
          std::lock_guard<std::mutex> guard(mTransferredLock);
          mTransferredMovieUrls.pop_back();
          if (logLinked) mTransferredGpsUrls.pop_back();
        }
        notImported.push_back(url);
        continue;
      }
      OnMain([record] {
        notification::DefaultCenter().PostNotification(cVideoImported, std::make_shared<ImportedVideoInfo_t>(record));
      });
    }
    handedOver = true;
    OnMain([this, anyFromCamera, &notImported, &reportNotImported] {
      videoImportComplete();
      SetBar(false, false, 1);
      bool transferred;
      {
        std::lock_guard<std::mutex> guard(mTransferredLock);
        transferred = !mTransferredMovieUrls.empty();
      }
      if (transferred && anyFromCamera) mPage.setRemoveButtonHidden(false);
      mPage.setProgressStatusText(cw_clip_import_run::Text(L"clips_successfully_imported"));
      mPage.setCancelButtonTitle(cw_clip_import_run::Text(L"done"));
      reportNotImported(notImported);
    });
  } catch (const std::exception& e) {
    mProgress.reset();
    win::Log(L"WARNING: the clip import stopped: " + cw_clip_import_run::Wide(e.what()));
  } catch (...) {
    mProgress.reset();
    win::Log(L"WARNING: the clip import stopped");
  }
  if (handedOver) return;
  // An error stopped the run before its end (a clip record, its thumbnail or its FIT match
  // threw): it ends as a cancelled one does, so that the page leaves its progress state and a
  // quit is not kept waiting, and the user is told which files were not imported. When the
  // main thread is blocked waiting for this run (its owner goes away), the hop fails at once
  // and the run just stops.
  if (n >= 1 && n <= total) {
    notImported.insert(notImported.end(), urls.begin() + static_cast<std::ptrdiff_t>(n - 1), urls.end());
  }
  try {
    OnMain([this, &notImported, &reportNotImported] {
      videoImportComplete();
      reportNotImported(notImported);
    });
  } catch (...) {
    win::Log(L"WARNING: the end of the stopped clip import could not be shown");
  }
}

std::optional<std::wstring> ClipImportRun::PlaceInLibrary(const std::wstring& source, const std::wstring& name) {
  namespace run = cw_clip_import_run;
  const std::string library = run::LibraryFolder();
  if (library.empty()) {
    win::Log(L"WARNING: no clip library folder is set; " + source + L" is not imported");
    return std::nullopt;
  }
  const std::wstring libraryWide = run::Wide(library);
  std::wstring dest = app::JoinPath(libraryWide, name);
  if (run::Exists(run::Utf8(dest))) {
    const std::shared_ptr<RawMovieInfo> there = RawMovieInfo::initWithMovieFile(dest);
    const std::shared_ptr<RawMovieInfo> here = RawMovieInfo::initWithMovieFile(source);
    const std::optional<std::wstring> thereHash = there ? there->hash() : std::nullopt;
    const std::optional<std::wstring> hereHash = here ? here->hash() : std::nullopt;
    // The library already holds this recording: it is used as it is. Two clips without a
    // known identity are not taken for one; the new one gets a name of its own.
    if (thereHash && hereHash && *thereHash == *hereHash) return dest;
    dest = app::JoinPath(libraryWide, base::file::UniqueFileName(name, libraryWide));
  }

  const std::string temporary = run::MakeTemporary(library, run::kTemporaryMoviePrefix, mSettings.makeTemporaryFile);
  if (temporary.empty()) {
    win::Log(L"WARNING: cannot make a temporary copy in " + libraryWide + L": " + run::Wide(std::strerror(errno)));
    return std::nullopt;
  }
  if (!app::CopyFile(source, run::Wide(temporary), mProgress, mCancelRequested)) {
    // A cancelled copy is gone already; a failed one leaves a part.
    ::unlink(temporary.c_str());
    if (!mCancelRequested()) win::Log(L"WARNING: the copy of " + source + L" failed; the clip is skipped");
    return std::nullopt;
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (run::RenameNoReplace(temporary, run::Utf8(dest))) return dest;
    if (errno != EEXIST) break;
    // The name was taken while the copy ran.
    dest = app::JoinPath(libraryWide, base::file::UniqueFileName(name, libraryWide));
  }
  win::Log(L"WARNING: cannot move the copy of " + source + L" to " + dest + L": " +
           run::Wide(std::strerror(errno)));
  ::unlink(temporary.c_str());
  return std::nullopt;
}

bool ClipImportRun::LinkCameraLog(const std::shared_ptr<RawMovieInfo>& record, const std::wstring& log) {
  namespace run = cw_clip_import_run;
  const std::wstring gpx = record->defaultGpxFileUrl();
  const std::wstring kavo = record->defaultKavoGpxFileUrl();
  std::string bytes;
  std::string error;
  int code = 0;
  bool copied = fnd::ReadRegularFile(run::Utf8(log), bytes, run::kMaxLogBytes);
  if (!copied) error = std::strerror(errno);
  copied = copied && base::file::platform::CreateFolder(run::Utf8(app::DeletingLastPathComponent(gpx)), true, 0755,
                                                         &code, &error);
  copied = copied && fnd::WriteFileAtomically(run::Utf8(gpx), bytes, &error) &&
           fnd::WriteFileAtomically(run::Utf8(kavo), bytes, &error);
  if (!copied) {
    // Not linked, and not removed from the camera later.
    win::Log(L"WARNING: the camera GPS log " + log + L" could not be copied into the clip folder: " + run::Wide(error));
    ::unlink(run::Utf8(gpx).c_str());
    ::unlink(run::Utf8(kavo).c_str());
    return false;
  }
  // Linking the log asks the FIT match sheet for the clip's FIT file.
  record->setGpsFileUrl(gpx);
  record->setKavoGpxFileUrl(kavo);
  std::lock_guard<std::mutex> guard(mTransferredLock);
  mTransferredGpsUrls.push_back(log);
  return true;
}

// ---- Progress and the end of a run ----

void ClipImportRun::SetBar(bool indeterminate, bool animating, double value) {
  mBarIndeterminate = indeterminate;
  mBarAnimating = animating;
  mBarValue = value;
  mPage.setProgressBar(indeterminate, animating, value);
}

void ClipImportRun::progressTimerFired() {
  const std::shared_ptr<app::FileCopyProgress_t> progress = mProgress.get();
  if (!progress) return;
  const uint64_t total = mTotalFilesSize.load();
  if (total == 0) return;
  const double fraction = static_cast<double>(mTotalCopiedSize.load() + progress->bytesDone()) / static_cast<double>(total);
  if (fraction > 0) {
    mBarIndeterminate = false;
    mBarAnimating = false;
  }
  SetBar(mBarIndeterminate, mBarAnimating, std::min(fraction, 1.0));
}

void ClipImportRun::videoImportComplete() {
  const int device = mImportedDeviceClipsCount;
  const int other = mImportedNonDeviceClipsCount;
  if (device > 0 || other > 0) {
    usg::AnalyticsCollector().RecordUsageData(L"clips_imported", std::to_wstring(device) + L"|" + std::to_wstring(other));
  }
  mPage.setCancelButtonEnabled(true);
  SetBar(false, false, 1);
  if (mProgressTimer) {
    mProgressTimer->Invalidate();
    mProgressTimer.reset();
  }
  mIsImporting = false;
  if (mIsAppTerminating && !isImporting()) {
    ReportReadyIfDone();
  } else if (mIsCancelled) {
    mPage.didCancel();
  }
  notification::DefaultCenter().PostNotification(cVideoImportComplete, std::make_shared<notification::Info_t>(nullptr));
}

void ClipImportRun::cancelImport() {
  if (!mIsImporting) return;
  mCancelRequested.Set();
  mIsCancelled = true;
  mPage.setCancelButtonEnabled(false);
}

std::vector<std::wstring> ClipImportRun::transferredMovieUrls() const {
  std::lock_guard<std::mutex> guard(mTransferredLock);
  return mTransferredMovieUrls;
}

std::vector<std::wstring> ClipImportRun::transferredGpsUrls() const {
  std::lock_guard<std::mutex> guard(mTransferredLock);
  return mTransferredGpsUrls;
}

// ---- Removing the transferred files from the camera ----

void ClipImportRun::removeFromDevice() {
  using cw_clip_import_run::Text;
  auto alert = ak::Alert_t::MakeLegacy(Text(L"are_you_sure_you_want_to_remove_the_transferred_clips_from_your_kavo"),
                                       Text(L"remove"), Text(L"cancel"), std::nullopt,
                                       Text(L"this_action_cannot_be_undone"));
  mPage.beginSheet(alert, [this](long answer) {
    if (answer == ak::kAlertDefaultReturn) removeTransferredFilesFromDevice();
  });
}

void ClipImportRun::removeTransferredFilesFromDevice() {
  namespace run = cw_clip_import_run;
  mPage.setRemoveButtonHidden(true);
  mPage.setCancelButtonEnabled(false);
  const std::shared_ptr<Device> camera = device();
  const std::vector<std::wstring> movies = transferredMovieUrls();
  const std::vector<std::wstring> logs = transferredGpsUrls();
  if (camera) {
    const std::string volume = camera->devicePath();
    // A log that also holds the track of a movie still on the camera stays there.
    std::set<std::string> transferred;
    for (const std::wstring& movie : movies) transferred.insert(run::RealPath(run::Utf8(movie)));
    std::set<std::string> keptLogs;
    for (const std::string& movie : camera->movieFiles()) {
      if (transferred.count(run::RealPath(movie))) continue;
      if (auto log = camera->gpxFileForMovieFile(movie, nullptr)) keptLogs.insert(run::RealPath(*log));
    }
    auto remove = [&](const std::wstring& url) {
      if (!isFileUrlOnDevice(url)) return;
      const std::string path = run::Utf8(url);
      // Only what really lies on the camera's volume: the text test above lets
      // "/media/u/CAM2" pass for "/media/u/CAM", and a link may lead anywhere.
      if (!run::IsInsideVolume(path, volume)) {
        win::Log(L"WARNING: " + url + L" does not lie on the camera; it is not removed");
        return;
      }
      ::unlink(path.c_str());
    };
    for (const std::wstring& movie : movies) remove(movie);
    for (const std::wstring& log : logs) {
      if (keptLogs.count(run::RealPath(run::Utf8(log)))) continue;
      remove(log);
    }
  }
  mPage.setCancelButtonEnabled(true);
}

// ---- The camera FIT transfer ----

void ClipImportRun::importFITWithDevice() {
  namespace run = cw_clip_import_run;
  const std::shared_ptr<Device> camera = device();
  if (!camera) return;
  ++mIsImportingDeviceFIT;
  try {
    const std::wstring id = camera->deviceId().value_or(L"");
    if (!run::IsPlainUnitId(id)) {
      win::Log(L"WARNING: the camera's unit id \"" + id + L"\" is no plain number; its FIT files are not copied");
    } else {
      std::string folder = run::Utf8(app::JoinPath(app::AppFITPath(), id));
      while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
      int code = 0;
      std::string error;
      if (!base::file::platform::CreateFolder(folder, true, 0755, &code, &error)) {
        win::Log(L"WARNING: cannot make the FIT folder: " + run::Wide(error));
      } else {
        run::RemoveTemporaries(folder, run::kTemporaryFitPrefix);
        app::FileCopyProgressHolder_t progress;
        for (const std::string& file : camera->fitFiles()) {
          if (mQuitRequested()) break;
          const std::string name = run::Utf8(app::LastPathComponent(run::Wide(file)));
          const std::string dest = folder + "/" + name;
          if (run::Exists(dest)) continue;
          const std::string temporary = run::MakeTemporary(folder, run::kTemporaryFitPrefix);
          bool copied =
              !temporary.empty() && app::CopyFile(run::WidePath(file), run::Wide(temporary), progress, mQuitRequested);
          copied = copied && run::RenameNoReplace(temporary, dest);
          if (!temporary.empty() && !copied) ::unlink(temporary.c_str());
          if (!copied) {
            if (!mQuitRequested()) {
              win::Log(L"FAILED in Copying FIT file " + run::Wide(file) + L" to " + run::Wide(dest));
            }
            continue;
          }
          if (app::FitMatchSheetControllerIntf_t* sheet = app::FitMatchSheetController()) {
            try {
              sheet->addMetadataForFitFileAtPath(run::Wide(dest));
            } catch (const std::exception& e) {
              win::Log(L"WARNING: the FIT file " + run::Wide(dest) + L" could not be indexed: " + run::Wide(e.what()));
            } catch (...) {
              win::Log(L"WARNING: the FIT file " + run::Wide(dest) + L" could not be indexed");
            }
          } else {
            win::Log(L"WARNING: no FIT match sheet to index " + run::Wide(dest));
          }
        }
      }
    }
  } catch (const std::exception& e) {
    win::Log(L"WARNING: the camera FIT transfer stopped: " + run::Wide(e.what()));
  } catch (...) {
    win::Log(L"WARNING: the camera FIT transfer stopped");
  }
  const bool terminating = mIsAppTerminating;
  std::weak_ptr<int> alive = mAlive;
  --mIsImportingDeviceFIT;
  if (terminating) {
    // The report is made on the main thread, where the quit handshake runs.
    fnd::RunLoop_t::Main().Post([this, alive] {
      if (alive.lock()) ReportReadyIfDone();
    });
  }
}

void ClipImportRun::ReportReadyIfDone() {
  // The run and a FIT transfer may both end after the quit: the first end that leaves
  // nothing running reports, once.
  if (!mIsAppTerminating || isImporting() || mReadyReported) return;
  mReadyReported = true;
  mAppDelegate.delegateReadyForApplicationTerminate(TerminateDelegate());
}

// ---- The quit ----

bool ClipImportRun::applicationCanTerminate() { return true; }

bool ClipImportRun::readyForApplicationTerminate() {
  mIsAppTerminating = true;
  mCancelRequested.Set();
  mQuitRequested.Set();
  return !isImporting();
}
