#include "CW_Device.h"

#include <fcntl.h>
#include <unistd.h>
#include <unicode/uchar.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cwctype>
#include <exception>
#include <filesystem>
#include <variant>

#include "AK_Alert.h"
#include "BASE_FileNameText.h"
#include "BASE_Utf.h"
#include "FND_RegularFile.h"
#include "FND_RunLoop.h"
#include "GDB_Database.h"
#include "GDB_Name.h"
#include "GDB_Registry.h"
#include "GDB_Track.h"
#include "GLO_Exception.h"
#include "KAV_DeviceUtilities.h"
#include "KAV_TrackUtilities.h"
#include "NETWORK_Exception.h"
#include "THR_Cancel.h"
#include "TY_WebFetcherLauncher.h"
#include "UPD_FirmwareUpdates.h"
#include "WIN_Desktop.h"
#include "WIN_FileCopy.h"
#include "WIN_FileOps.h"
#include "WIN_ResourceString.h"
#include "WIN_SystemInfo.h"
#include "XML_XmlParser.h"

namespace cw_device {

namespace fs = std::filesystem;

const std::wstring kDescriptionPath = L"Device/Model/Description";
const std::wstring kPartNumberPath = L"Device/Model/PartNumber";
const std::wstring kSoftwareVersionPath = L"Device/Model/SoftwareVersion";
const std::wstring kIdPath = L"Device/Id";
const std::wstring kDataTypePath = L"Device/MassStorageMode/DataType";

// The region of the camera's software that the update service knows.
constexpr int kCameraRegionId = 14;

// A cancel test that never cancels, for callers that give none.
const thr::CancelRequestedFunctor_t& NeverCancel() {
  static const thr::CancelRequestedFunctor_t never;
  return never;
}

const thr::CancelRequested_t& CancelOrNever(const thr::CancelRequested_t* cancel) {
  return cancel != nullptr ? *cancel : NeverCancel();
}

std::string Joined(const std::string& folder, const std::string& relative) {
  if (!folder.empty() && folder.back() == '/') return folder + relative;
  return folder + "/" + relative;
}

// The last component of a path ("/media/u/CAM/" gives "CAM").
std::wstring LastPathComponent(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.rfind('/');
  return base::string::FromUtf8(slash == std::string::npos ? path : path.substr(slash + 1));
}

// The leading whole number of a text as the platform's integer reading does it: white space
// skipped, an optional sign, the digits up to the first other character; 0 when there are
// none, the limits when it does not fit.
long long IntegerValue(const std::optional<std::wstring>& text) {
  if (!text) return 0;
  std::size_t i = 0;
  while (i < text->size() && std::iswspace(static_cast<wint_t>((*text)[i]))) ++i;
  bool negative = false;
  if (i < text->size() && ((*text)[i] == L'+' || (*text)[i] == L'-')) negative = (*text)[i++] == L'-';
  long long value = 0;
  for (; i < text->size() && (*text)[i] >= L'0' && (*text)[i] <= L'9'; ++i) {
    const int digit = (*text)[i] - L'0';
    if (value > (LLONG_MAX - digit) / 10) return negative ? LLONG_MIN : LLONG_MAX;
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

// The text with every character case-folded, for comparisons that ignore case.
std::wstring Folded(const std::wstring& text) {
  std::wstring folded(text);
  for (wchar_t& c : folded) c = static_cast<wchar_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
  return folded;
}

// True when the canonical path is the canonical root or lies below it.
bool IsInside(const fs::path& canonicalPath, const fs::path& canonicalRoot) {
  auto path = canonicalPath.begin();
  for (auto root = canonicalRoot.begin(); root != canonicalRoot.end(); ++root, ++path) {
    if (root->empty()) continue;  // a trailing separator of the root
    if (path == canonicalPath.end() || *path != *root) return false;
  }
  return true;
}

bool IsHidden(const fs::path& path) {
  const std::string name = path.filename().string();
  return !name.empty() && name[0] == '.';
}

// The string leaf of a captured item's dictionary, if there is one.
std::optional<std::wstring> Leaf(const xml::XmlParser::Item_t& item, const wchar_t* key) {
  const xml::XmlParser::Dictionary_t* values = std::get_if<xml::XmlParser::Dictionary_t>(&item);
  if (values == nullptr) return std::nullopt;
  const auto found = values->find(key);
  if (found == values->end()) return std::nullopt;
  return found->second;
}

// The first item at the path when it is a text.
std::optional<std::wstring> FirstText(const xml::XmlParser& parser, const std::wstring& path) {
  const xml::XmlParser::Item_t* item = parser.firstItemAtPath(path);
  if (item == nullptr) return std::nullopt;
  if (const std::wstring* text = std::get_if<std::wstring>(item)) return *text;
  return std::nullopt;
}

// Walks the folder deeply in the file system's order, skipping hidden files and folders and
// following no folder link. `visit` gets each other entry with whether it is a folder, and
// ends the walk by answering false. A file link is handed on only when it leads to a place
// inside the volume.
template <class Visit>
void Walk(const std::string& folder, const fs::path& canonicalVolume, Visit visit) {
  std::error_code error;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    const fs::directory_entry& entry = *it;
    if (IsHidden(entry.path())) {
      if (entry.is_directory(error)) it.disable_recursion_pending();
      error.clear();
      continue;
    }
    bool isFolder = entry.is_directory(error);
    error.clear();
    if (entry.is_symlink(error)) {
      const fs::path target = fs::canonical(entry.path(), error);
      if (error || !IsInside(target, canonicalVolume)) {
        win::Log("WARNING: Camera file skipped, its link leads outside the volume: " + entry.path().string());
        error.clear();
        continue;
      }
    }
    error.clear();
    if (!visit(entry.path().string(), isFolder)) return;
  }
}

bool HasExtension(const std::string& path, const std::wstring& foldedExtension) {
  const std::string extension = fs::path(path).extension().string();
  if (extension.empty()) return foldedExtension.empty();
  return Folded(base::string::FromUtf8(extension.substr(1))) == foldedExtension;
}

// The start time of a track, its summary brought up to date first when stale.
glo::Optional_t<glo::Time_t> StartTimeOf(const gdb::Track_t& track) {
  if (!track.SummaryValid()) track.RecalcStats();
  return track.StartTime();
}

std::mutex gPresenterLock;
Device::SheetPresenter_t gPresenter;

void PresentOnMainWindow(const std::shared_ptr<ak::Alert_t>& alert, std::function<void(long)> handler) {
  // The main window is the shell's widget (none until the shell has one: then the alert is
  // application-modal).
  alert->beginSheetModalForWidget(static_cast<QWidget*>(win::MainWindow()), std::move(handler));
}

}  // namespace cw_device

// One track of the logs with the movie path its first link names, case-folded.
struct Device::Candidate_t {
  const std::wstring* gpxFile;
  const gdb::Track_t* track;
  std::wstring foldedMoviePath;
};

Device::Device(std::string volumePath) : mDevicePath(std::move(volumePath)) {
  mDeviceName = cw_device::LastPathComponent(mDevicePath);
  ReadDescription();
}

Device::~Device() = default;

void Device::ReadDescription() {
  namespace here = cw_device;
  const std::string description = here::Joined(mDevicePath, app::kTalvexDeviceDescriptionPath);
  if (!win::FileExists(description)) return;
  xml::XmlParser parser(description, {here::kDescriptionPath, here::kPartNumberPath, here::kSoftwareVersionPath,
                                      here::kIdPath, here::kDataTypePath});
  parser.parse();
  if (auto name = here::FirstText(parser, here::kDescriptionPath)) mDeviceName = *name;
  mDevicePartNumber = here::FirstText(parser, here::kPartNumberPath);
  mDeviceSoftwareVersion = here::FirstText(parser, here::kSoftwareVersionPath);
  mDeviceId = here::FirstText(parser, here::kIdPath);

  // The data types in document order. Three kinds count towards the end of the walk; it
  // also ends once the log, movie and FIT folders are all known.
  std::optional<std::wstring> userDataSyncFolder;
  std::optional<std::wstring> gpsDataFolder;
  if (const std::vector<xml::XmlParser::Item_t>* items = parser.itemsAtPath(here::kDataTypePath)) {
    int counter = 4;
    for (const xml::XmlParser::Item_t& item : *items) {
      const std::optional<std::wstring> name = here::Leaf(item, L"Name");
      const std::optional<std::wstring> path = here::Leaf(item, L"File/Location/Path");
      const std::optional<std::wstring> extension = here::Leaf(item, L"File/Location/FileExtension");
      if (name == L"UserDataSync") {
        userDataSyncFolder = path;
        --counter;
      } else if (name == L"GPSData") {
        const std::optional<std::wstring> direction = here::Leaf(item, L"File/TransferDirection");
        if (direction == L"OutputFromUnit" || direction == L"InputOutput") {
          gpsDataFolder = path;
          --counter;
        }
      } else if (name == L"Videos") {
        mMovieFilesPath = path;
        mMovieFileExt = extension;
        --counter;
      } else if (name == L"FIT_TYPE_4") {
        mFitFilesPath = path;
        mFitFileExt = extension;
      }
      if (counter == 0 || (userDataSyncFolder && mMovieFilesPath && mFitFilesPath)) break;
    }
  }
  mGpxFilesPath = userDataSyncFolder ? userDataSyncFolder : gpsDataFolder;

  // The camera names its folders; none of them may lead off the volume.
  for (std::optional<std::wstring>* folder : {&mGpxFilesPath, &mMovieFilesPath, &mFitFilesPath}) {
    if (*folder && !FolderOnVolume(*folder)) folder->reset();
  }
}

std::optional<std::string> Device::FolderOnVolume(const std::optional<std::wstring>& folder) const {
  namespace fs = std::filesystem;
  if (!folder) return std::nullopt;
  const std::string relative = base::string::ToUtf8(*folder);
  bool refused = relative.empty() || relative[0] == '/';
  for (const fs::path& component : fs::path(relative)) refused = refused || component == "..";
  const std::string path = cw_device::Joined(mDevicePath, relative);
  std::error_code error;
  if (!refused && fs::exists(fs::symlink_status(path, error))) {
    // An existing folder must resolve to a place inside the volume (links included).
    const fs::path volume = fs::canonical(mDevicePath, error);
    const fs::path resolved = error ? fs::path() : fs::canonical(path, error);
    refused = error || !cw_device::IsInside(resolved, volume);
  }
  if (refused) {
    win::Log(L"WARNING: Camera folder refused, it leads outside the volume: \"" + *folder + L"\" on " +
             base::string::FromUtf8(mDevicePath));
    return std::nullopt;
  }
  return path;
}

std::vector<std::string> Device::FilesWithExtension(const std::optional<std::wstring>& folder,
                                                    const std::optional<std::wstring>& extension) const {
  std::vector<std::string> files;
  const std::optional<std::string> path = FolderOnVolume(folder);
  if (!path || !extension) return files;
  std::error_code error;
  const std::filesystem::path volume = std::filesystem::canonical(mDevicePath, error);
  if (error) return files;
  const std::wstring foldedExtension = cw_device::Folded(*extension);
  cw_device::Walk(*path, volume, [&](const std::string& entry, bool isFolder) {
    if (!isFolder && cw_device::HasExtension(entry, foldedExtension)) files.push_back(entry);
    return true;
  });
  return files;
}

std::vector<std::string> Device::movieFiles() const { return FilesWithExtension(mMovieFilesPath, mMovieFileExt); }

std::vector<std::string> Device::fitFiles() const { return FilesWithExtension(mFitFilesPath, mFitFileExt); }

void Device::receiveDatabaseIfNeeded(const thr::CancelRequested_t* cancelTest) {
  std::lock_guard<std::recursive_mutex> lock(mLock);
  if (!mDatabases.empty()) return;
  const thr::CancelRequested_t& cancel = cw_device::CancelOrNever(cancelTest);
  // Whatever this run read, also when cancelled, is what the lookups see.
  struct Prepare_t {
    Device& device;
    ~Prepare_t() { device.RebuildCandidates(); }
  } prepare{*this};
  const std::optional<std::string> folder = FolderOnVolume(mGpxFilesPath);
  if (!folder) return;
  std::error_code error;
  const std::filesystem::path volume = std::filesystem::canonical(mDevicePath, error);
  if (error) return;
  const gdb::Registry_t& settings = gdb::Registry();
  const std::wstring gpx = L"gpx";
  cw_device::Walk(*folder, volume, [&](const std::string& entry, bool isFolder) {
    if (cancel()) return false;
    if (isFolder || !cw_device::HasExtension(entry, gpx)) return true;
    auto database = std::make_unique<gdb::Database_t>(settings.DatabaseName(), settings.DatabaseWaypointNameLength());
    // The name keeps its bytes, UTF-8 or not: it is what the reader opens and the key.
    const std::wstring path = base::string::FromUtf8Lossless(entry);
    const int fd = fnd::OpenRegularFile(entry, O_RDONLY);
    if (fd < 0) {
      win::Log(L"WARNING: Camera GPS log cannot be read: " + base::string::Readable(path) + L" (" +
               base::string::FromUtf8(std::strerror(errno)) + L")");
    } else {
      ::close(fd);
    }
    kav::ReadGpxTracks(path, *database, cancel);
    if (cancel()) return false;
    mDatabases[path] = std::move(database);
    return true;
  });
}

void Device::RebuildCandidates() {
  mCandidates.clear();
  const std::wstring root = base::string::FromUtf8Lossless(mDevicePath);
  for (const auto& [gpxFile, database] : mDatabases) {
    for (gdb::trk_iterator it = database->trk_begin(); it != database->trk_end(); ++it) {
      const gdb::Track_t& track = it->second;
      const std::vector<std::wstring>& links = track.Links().Links();
      if (links.empty()) continue;
      // The first link, with back slashes made "/", appended to the volume root.
      std::wstring link = win::NormalizePath(links.front());
      std::size_t start = 0;
      while (start < link.size() && link[start] == L'/') ++start;
      std::wstring moviePath = root;
      if (moviePath.empty() || moviePath.back() != L'/') moviePath += L'/';
      moviePath += link.substr(start);
      mCandidates.push_back({&gpxFile, &track, cw_device::Folded(moviePath)});
    }
  }
}

std::optional<std::string> Device::gpxFileForMovieFile(const std::string& moviePath,
                                                      const thr::CancelRequested_t* cancelTest) {
  const thr::CancelRequested_t& cancel = cw_device::CancelOrNever(cancelTest);
  // The map is read under the same lock that its filling holds.
  std::lock_guard<std::recursive_mutex> lock(mLock);
  receiveDatabaseIfNeeded(&cancel);
  if (!mMovieFilesPath) return std::nullopt;
  const std::wstring movie = cw_device::Folded(base::string::FromUtf8Lossless(moviePath));
  const Candidate_t* best = nullptr;
  glo::Optional_t<glo::Time_t> bestStart;
  for (const Candidate_t& candidate : mCandidates) {
    if (cancel()) return std::nullopt;
    if (candidate.foldedMoviePath != movie) continue;
    const glo::Optional_t<glo::Time_t> start = cw_device::StartTimeOf(*candidate.track);
    if (best == nullptr || !bestStart.IsKnown() || (start.IsKnown() && start.Value() > bestStart.Value())) {
      best = &candidate;
      bestStart = start;
    }
  }
  if (best == nullptr) return std::nullopt;
  return base::string::ToUtf8(*best->gpxFile);
}

void Device::checkForFirmwareUpdates() {
  try {
    const long long version = cw_device::IntegerValue(mDeviceSoftwareVersion);
    const int major = static_cast<int>(version / 100);
    const int minor = static_cast<int>(version % 100);
    upd::UnitProduct_t product(mDeviceName, mDeviceName, mDevicePartNumber.value_or(L""), L"USB");
    product.AddRegion(upd::UnitRegion_t(cw_device::kCameraRegionId, major, minor));
    upd::ServerSession_t server;
    const std::vector<upd::UnitFirmwareUpdate_t> updates =
        upd::GetFirmwareUpdates(server, {product}, cw_device::NeverCancel());
    mHasCheckedForFirmwareUpdate = true;
    if (updates.empty() || updates.front().regionUpdates.empty()) return;
    const upd::UnitRegionUpdate_t& offered = updates.front().regionUpdates.front();
    if (base::system::Version_t(static_cast<uint16_t>(major), static_cast<uint16_t>(minor)) < offered.region.Version()) {
      // The description never changes, so the offer needs only copies of its texts.
      const std::wstring name = mDeviceName;
      const long long unitId = cw_device::IntegerValue(mDeviceId);
      fnd::RunLoop_t::Main().Post([name, unitId] {
        std::shared_ptr<ak::Alert_t> alert = ak::Alert_t::Make();
        alert->setMessageText(
            win::ResourceString(L"Clipwright", L"your_param_has_a_software_update_available", __FILE__, __LINE__, name));
        alert->addButtonWithTitle(win::ResourceString(L"Clipwright", L"update_device", __FILE__, __LINE__));
        alert->addButtonWithTitle(win::ResourceString(L"Clipwright", L"cancel", __FILE__, __LINE__));
        auto handler = [unitId](long code) {
          if (code == ak::kAlertFirstButtonReturn) {
            TYWebFetcherLauncher::startWebFetcherForUnitId(static_cast<uint64_t>(unitId));
          }
        };
        Device::SheetPresenter_t presenter;
        {
          std::lock_guard<std::mutex> lock(cw_device::gPresenterLock);
          presenter = cw_device::gPresenter;
        }
        if (presenter) {
          presenter(alert, handler);
        } else {
          cw_device::PresentOnMainWindow(alert, handler);
        }
      });
    }
  } catch (const net::InvalidRequest_t&) {
    win::Log(L"Invalid request when checking for firmware updates.");
  } catch (const net::InvalidResponse_t&) {
    win::Log(L"Invalid response when checking for firmware updates.");
  } catch (const glo::Exception_t&) {
    win::Log(L"Checking for firmware updates for device failed.");
  } catch (const glo::ExitThread_t&) {
    throw;  // not an error: the thread's owner abandons its work
  } catch (const std::exception& e) {
    // Nothing thrown may end the background thread that runs the check.
    win::Log(std::string("WARNING: Device::checkForFirmwareUpdates failed: ") + e.what());
  } catch (...) {
    win::Log(L"WARNING: Device::checkForFirmwareUpdates failed.");
  }
}

void Device::setSheetPresenter(SheetPresenter_t presenter) {
  std::lock_guard<std::mutex> lock(cw_device::gPresenterLock);
  cw_device::gPresenter = std::move(presenter);
}
