#include "impl/GDX_RemovableMedia.h"

#include <functional>
#include <utility>

#include "ADM_Exception.h"
#include "BASE_Exception.h"
#include "BASE_String.h"
#include "DSK_Exception.h"
#include "FIL_Exception.h"
#include "FIL_File.h"
#include "GDB_Database.h"
#include "GDB_Map.h"
#include "GDB_Observer.h"
#include "GDB_Broadcaster.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "GDX_DeviceFiles.h"
#include "GDX_DeviceServices.h"
#include "GDX_DeviceXfer.h"
#include "GDX_Exception.h"
#include "GFI_Database.h"
#include "GLO_Exception.h"
#include "GLO_Time.h"
#include "GLO_WString.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"
#include "TUI_MessageBox.h"
#include "WIN_Encoding.h"
#include "WIN_Error.h"
#include "WIN_FileOps.h"
#include "WIN_Guid.h"
#include "WIN_ResourceString.h"
#include "WIN_SizeText.h"
#include "WIN_SystemInfo.h"
#include "WIN_TempFile.h"
#include "impl/GDX_DeviceSlots.h"
#include "impl/GDX_MapImageXfer.h"
#include "impl/GDX_PathConfinement.h"
#include "impl/GDX_TalvexDeviceFileIntf.h"

namespace gdx {
namespace gdx_removable_media {

const wchar_t* const scHideFileName = L".talvex.hidden";
const wchar_t* const scCardIdFile = L"Id.txt";
// The largest file that may be copied to or from a device.
constexpr uint64_t kMaxFileSize = 0xFFFFFFFFull;

constexpr int kPhaseMapImage = 12;
constexpr int kPhaseFile = 13;
constexpr int kPhaseDone = 16;

constexpr int kWarning = 48;

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"gdx", key, __FILE__, __LINE__); }
std::wstring Text(const wchar_t* key, const std::wstring& text0) {
  return win::ResourceString(L"gdx", key, __FILE__, __LINE__, text0);
}
std::wstring Text(const wchar_t* key, const std::wstring& text0, const std::wstring& text1) {
  return win::ResourceString(L"gdx", key, __FILE__, __LINE__, text0, text1);
}

// The extension of the path's file name from its last "." (dot included), lower-cased
// in ASCII; empty when the name has none.
std::wstring LowerExtension(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"/\\");
  const std::size_t dot = path.rfind(L'.');
  if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash)) return std::wstring();
  std::wstring extension = path.substr(dot);
  for (wchar_t& c : extension) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return extension;
}

// A cancel test that never fires.
class NeverCancel_t : public thr::CancelRequestedFunctor_t {};

}  // namespace gdx_removable_media

namespace rm = gdx_removable_media;

// Tells the medium which tracks a FIT activity file added.
class RemovableMedia_t::DatabaseObserver_t : public gdb::StdObserver_t {
 public:
  void trk_insert(const gdb::TrackId_t& key, const gdb::Track_t&) override {
    if (mCallback) mCallback(key);
  }
  std::function<void(const gdb::TrackId_t&)> mCallback;
};

// ---- Construction ----

RemovableMedia_t::RemovableMedia_t(const std::wstring& volumePath, const std::wstring& displayName)
    : mDisplayName(displayName), mObserver(std::make_unique<DatabaseObserver_t>()) {
  RemovableMedia_t::InitCapabilities();
  mTransfer = DeviceServices().VolumeXfer(volumePath, displayName);
  mLocations = std::make_unique<RemovableMediaLocations_t>(*mTransfer);
  InitUnitId(volumePath);
}

RemovableMedia_t::RemovableMedia_t(const std::wstring& displayName)
    : mDisplayName(displayName), mObserver(std::make_unique<DatabaseObserver_t>()) {
  RemovableMedia_t::InitCapabilities();
}

RemovableMedia_t::RemovableMedia_t(const RemovableMedia_t& other)
    : Device_t(other),
      mNumericUnitId(other.mNumericUnitId),
      mVolumePath(other.mVolumePath),
      mUnitId(other.mUnitId),
      mDisplayName(other.mDisplayName),
      mCapabilities(other.mCapabilities),
      mObserver(std::make_unique<DatabaseObserver_t>()) {
  mTransfer = DeviceServices().VolumeXfer(mVolumePath.Value(), mDisplayName);
  mLocations = std::make_unique<RemovableMediaLocations_t>(*mTransfer);
}

RemovableMedia_t::~RemovableMedia_t() {
  mTransfer.reset();
  mLocations.reset();
  mAsyncTransfer.reset();
  mParentFile.Set(nullptr);
  mObserver.reset();
}

void RemovableMedia_t::SetFileXferIntf(std::unique_ptr<DeviceXferIntf_t> transfer) {
  mLocations.reset();
  mTransfer = std::move(transfer);
}

void RemovableMedia_t::SetFileLocationIntf(std::unique_ptr<FileLocationIntf_t> locations) {
  mLocations = std::move(locations);
}

DeviceXferIntf_t& RemovableMedia_t::Transfer() const {
  BASE_ASSERT(mTransfer != nullptr);
  return *mTransfer;
}

// ---- Identity ----

void RemovableMedia_t::InitUnitId(const std::wstring& volumePath) {
  mVolumePath = volumePath;
  try {
    if (!mTransfer) return;
    if (mTransfer->FileExists(rm::scCardIdFile) && mTransfer->FileSize(rm::scCardIdFile) != 0) {
      std::wstring read = ReadCardIdFile(*mTransfer, rm::scCardIdFile);
      // A file that holds no id (a 0 byte first, or bytes that are no text) is treated as an
      // empty one: the card gets a new id, since an empty id names no folder of the cache.
      if (!read.empty()) {
        mUnitId = std::move(read);
        return;
      }
    }
    const std::wstring id = base::string::WStringWithNSString(win::CreateGUID());
    mUnitId = id;
    SendCardIdFile(*mTransfer, id, rm::scCardIdFile);
  } catch (...) {
    // A card whose id cannot be read or written keeps what it has: no id, or the new one.
  }
}

std::wstring RemovableMedia_t::VolumePrefix() const {
  return mVolumePath.IsKnown() ? mVolumePath.Value() : std::wstring();
}

std::wstring RemovableMedia_t::DisplayName() const { return mDisplayName; }

int RemovableMedia_t::ModelType() const { return 0; }

Capabilities_t RemovableMedia_t::Capabilities() const { return mCapabilities; }

glo::Optional_t<win::UniqueDeviceId_t> RemovableMedia_t::UniqueDeviceId() const {
  return win::UniqueDeviceId_t(glo::Optional_t<unsigned int>(), mVolumePath, mUnitId);
}

std::wstring RemovableMedia_t::DevicePath() const { return VolumePrefix(); }

std::wstring RemovableMedia_t::ParentDevicePath() const {
  if (!mVolumePath.IsKnown()) return std::wstring();
  return DeviceServices().UsbDevicePathOfVolume(mVolumePath.Value());
}

// ---- Locations ----

std::wstring RemovableMedia_t::AdmPath() const { return Transfer().AbsolutePath(gdx::AdmPath()); }
std::wstring RemovableMedia_t::GpxPath() const { return Transfer().AbsolutePath(gdx::GpxPath()); }
std::wstring RemovableMedia_t::FitActivitiesPath() const { return Transfer().AbsolutePath(gdx::FitActivitiesPath()); }
std::wstring RemovableMedia_t::FitLocationsPath() const { return Transfer().AbsolutePath(gdx::FitLocationsPath()); }
std::wstring RemovableMedia_t::StandardMapFilePath() const {
  return Transfer().AbsolutePath(gdx::StandardMapFilePath());
}

std::wstring RemovableMedia_t::LocationForXfer(const std::wstring& extension, const std::wstring& folder,
                                               const std::wstring& baseName) const {
  return Transfer().AbsolutePath(folder + L"/" + baseName + L"." + extension);
}

std::vector<std::wstring> RemovableMedia_t::LocationsForXfer(const std::wstring& extension, const std::wstring& folder,
                                                             const std::wstring& defaultBaseName) const {
  const std::wstring pattern = Transfer().RelativePath(LocationForXfer(extension, folder, L"*"));
  std::vector<std::wstring> found;
  Transfer().RecursiveFindFiles(pattern, found);
  std::vector<std::wstring> paths;
  if (!found.empty()) {
    for (const std::wstring& file : found) paths.push_back(Transfer().AbsolutePath(file));
  } else if (!defaultBaseName.empty()) {
    paths.push_back(LocationForXfer(extension, folder, defaultBaseName));
  }
  return paths;
}

std::vector<std::wstring> RemovableMedia_t::MapLocations() const {
  std::vector<std::wstring> found;
  Transfer().RecursiveFindFiles(Transfer().RelativePath(LocationForXfer(L"img", L"Talvex", L"*")), found);
  Transfer().RecursiveFindFiles(Transfer().RelativePath(LocationForXfer(L"img", L"Map", L"*")), found);
  std::vector<std::wstring> paths;
  for (const std::wstring& file : found) paths.push_back(Transfer().AbsolutePath(file));
  return paths;
}

std::vector<std::wstring> RemovableMedia_t::BaseMapLocations() const { return {}; }

uint64_t RemovableMedia_t::ReceiveMapSpace() const {
  return Transfer().FreeSpace(Transfer().RelativePath(StandardMapFilePath()));
}

uint64_t RemovableMedia_t::BytesAvailable(const std::wstring& path) const { return Transfer().FreeSpace(path); }

void RemovableMedia_t::ReceiveSonarRecording(gdb::Database_t&, const thr::CancelRequested_t&, TransferProgress_t&,
                                             tui::MessageBoxIntf_t&, const std::wstring&, const std::wstring&) {
  // A plain medium lists sonar recordings among its capabilities but cannot fetch one.
  BASE_ASSERT(false);
}

std::vector<int> RemovableMedia_t::SupportedJnxFileFormats() const {
  std::vector<int> versions;
  for (const auto& entry : JnxVersionTable()) versions.push_back(entry.first);
  return versions;
}

bool RemovableMedia_t::SupportsFileIntf() const { return true; }
bool RemovableMedia_t::SupportsFileLocationIntf() const { return true; }

DeviceXferIntf_t* RemovableMedia_t::GetFileXferIntf() { return &Transfer(); }
AsyncFileXferIntf_t* RemovableMedia_t::GetAsyncFileXferIntf() { return mAsyncTransfer.get(); }
FileLocationIntf_t* RemovableMedia_t::GetFileLocationIntf() { return mLocations.get(); }

// ---- Capabilities ----

void RemovableMedia_t::InitCapabilities() {
  using C = Capability_t;
  mCapabilities = {C::SendMaps,
                   C::SendCompressedMaps,
                   C::ReceiveMaps,
                   C::MapInstallation,
                   C::SendNamedTrails,
                   C::SendWaypoints,
                   C::ReceiveWaypoints,
                   C::SendRoutes,
                   C::ReceiveRoutes,
                   C::SendTracks,
                   C::ReceiveTracks,
                   C::SendJnxOverlays,
                   C::ReceiveJnxOverlays,
                   C::SendKmlOverlays,
                   C::ReceiveKmlOverlays,
                   C::SendGeotaggedPhotos,
                   C::ReceiveGeotaggedPhotos,
                   C::UserDataSync,
                   C::ReceiveFitnessData,
                   C::SendCustomPoi,
                   C::SendLaneAssist,
                   C::ReceiveSonarRecordings,
                   C::SendPointAddressing};
}

void RemovableMedia_t::ParentDeviceFile(const glo::SmartPtr_t<const TalvexDeviceFileIntf_t>& descriptionFile) {
  mParentFile = descriptionFile;
  if (!mParentFile) return;
  const Capabilities_t& unit = mParentFile->Capabilities(gdx::KnownIdentifiers());
  for (Capability_t capability : {Capability_t::SendNMaps, Capability_t::SendNamedTrails}) {
    if (unit.count(capability) != 0) {
      mCapabilities.insert(capability);
    } else {
      mCapabilities.erase(capability);
    }
  }
}

// ---- Hide file ----

void RemovableMedia_t::SendHideFile() const {
  win::SmartTempFile_t empty(L"hide", 0);
  fil::File_t file(empty.Path(), fil::FileIntf_t::eOpenForRead);
  TransferProgress_t progress;
  rm::NeverCancel_t never;
  Transfer().SendFile(file, rm::scHideFileName, progress, never);
}

void RemovableMedia_t::RemoveHideFile() const {
  if (Transfer().FileExists(Transfer().AbsolutePath(rm::scHideFileName))) Transfer().RemoveFile(rm::scHideFileName);
}

bool RemovableMedia_t::IsHidden() const { return Transfer().FileExists(Transfer().AbsolutePath(rm::scHideFileName)); }

// ---- User-data transfers ----

namespace gdx_removable_media {

bool AnyUserData(const XferTypes_t& types) { return types.Waypoints() || types.Routes() || types.Tracks(); }

// Checks the written temporary file against the free space and the size limit, then
// copies it to the relative path on the medium.
void SendWrittenFile(const RemovableMedia_t& media, DeviceXferIntf_t& transfer, const std::wstring& relativePath,
                     uint64_t freeSpace, const std::wstring& temporaryPath, const thr::CancelRequested_t& cancel,
                     TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) {
  const uint64_t size = win::FileSize(temporaryPath);
  if (size > freeSpace) {
    messageBox.Ask(Text(L"IDS_GDX_48", media.DisplayName()), kWarning);
    throw glo::ExitThread_t();
  }
  if (size > kMaxFileSize) {
    BASE_THROW(base::except::OutOfRange_t, L"The file " + relativePath + L" is too large for the device.");
  }
  progress.Phase(kPhaseFile, static_cast<unsigned int>(size));
  fil::File_t file(temporaryPath, fil::FileIntf_t::eOpenForRead);
  transfer.SendFile(file, relativePath, progress, cancel);
}

// What a failed read of a user-data file tells the user; always ends with
// glo::ExitThread_t. `logOnlyWhilePresent`: a communication error while the medium's
// folder still exists only goes to the debug log.
[[noreturn]] void ReportCommunicationsError(const CommunicationsError_t& error, const glo::Optional_t<std::wstring>& volume,
                                            bool logOnlyWhilePresent, tui::MessageBoxIntf_t& messageBox) {
  try {
    const std::wstring text = Text(L"IDS_GDX_124") + error.Message();
    if (logOnlyWhilePresent && volume.IsKnown() && win::DirectoryExists(volume.Value())) {
      win::Log(text);
    } else {
      messageBox.Ask(text, kWarning);
    }
  } catch (...) {
  }
  throw glo::ExitThread_t();
}

[[noreturn]] void ReportOtherCommunicationsError(tui::MessageBoxIntf_t& messageBox) {
  try {
    messageBox.Ask(Text(L"IDS_GDX_133"), kWarning);
  } catch (...) {
  }
  throw glo::ExitThread_t();
}

// Reads an ADM file; a file the reader refuses ends the reading quietly with what was
// read until then.
void ReadAdmQuietly(tui::MessageBoxIntf_t& messageBox, TransferProgress_t& progress,
                    const thr::CancelRequested_t& cancel, const std::wstring& path, const XferTypes_t& types,
                    gdb::Database_t& database) {
  try {
    ReadAdmFile(messageBox, progress, cancel, path, types, database);
  } catch (const dsk::BadStream_t&) {
  } catch (const fil::BadFilePosition_t&) {
  } catch (const adm::InvalidFileFormat_t&) {
  } catch (const adm::VersionMismatch_t&) {
  }
}

// Reads a GPX file; a failure is logged with the device path before it passes on.
template <class Database>
void ReadGpxLogged(TransferProgress_t& progress, const std::wstring& temporaryPath, const XferTypes_t& types,
                   Database& database, const thr::CancelRequested_t& cancel, const std::wstring& path) {
  try {
    ReadGpxFile(progress, temporaryPath, types, database, cancel);
  } catch (const glo::Exception_t& error) {
    win::Log(L"Error reading file" + path + L": " + error.Message());
    throw;
  }
}

}  // namespace gdx_removable_media

void RemovableMedia_t::SendDatabase(gdb::Database_t& database, const XferTypes_t& types,
                                    const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                    tui::MessageBoxIntf_t& messageBox) {
  if (!rm::AnyUserData(types)) return;
  SendDatabaseFile(database, types, cancel, progress, messageBox, AdmPath());
  SendDatabaseFile(database, types, cancel, progress, messageBox, GpxPath());
}

void RemovableMedia_t::SendDatabaseFile(gdb::Database_t& database, const XferTypes_t& types,
                                        const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                        tui::MessageBoxIntf_t& messageBox, const std::wstring& path) {
  if (rm::AnyUserData(types)) {
    const std::wstring relative = Transfer().RelativePath(path);
    const uint64_t freeSpace = Transfer().FreeSpace(relative);
    win::SmartTempFile_t temporary(L"usr", 0);
    const std::wstring extension = rm::LowerExtension(path);
    if (extension == L".gpx") {
      const int mode = mParentFile ? GpxExtensionMode(*mParentFile) : 1;
      WriteGpxFile(database, types, mode, temporary.Path(), cancel);
    } else {
      BASE_ASSERT(extension == L".adm");
      WriteAdmFile(messageBox, cancel, database, types, DisplayName(),
                   glo::Optional_t<unsigned long long>(freeSpace), temporary.Path());
    }
    rm::SendWrittenFile(*this, Transfer(), relative, freeSpace, temporary.Path(), cancel, progress, messageBox);
  }
  progress.Phase(rm::kPhaseDone, 0);
}

void RemovableMedia_t::SendDatabase(gfi::Database_t& database, const XferTypes_t& types,
                                    const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                    tui::MessageBoxIntf_t& messageBox, const std::wstring& path) {
  if (rm::AnyUserData(types)) {
    const std::wstring relative = Transfer().RelativePath(path);
    const uint64_t freeSpace = Transfer().FreeSpace(relative);
    win::SmartTempFile_t temporary(L"usr", 0);
    const std::wstring extension = rm::LowerExtension(path);
    if (extension == L".gpx") {
      const int mode = mParentFile ? GpxExtensionMode(*mParentFile) : 0;
      WriteGpxFile(database, mode, temporary.Path(), cancel);
    } else {
      BASE_ASSERT(extension == L".adm");
      WriteAdmFile(messageBox, cancel, database.GeoDatabase(), types, DisplayName(),
                   glo::Optional_t<unsigned long long>(freeSpace), temporary.Path());
    }
    rm::SendWrittenFile(*this, Transfer(), relative, freeSpace, temporary.Path(), cancel, progress, messageBox);
  }
  progress.Phase(rm::kPhaseDone, 0);
}

void RemovableMedia_t::ReceiveDatabase(gdb::Database_t& database, const XferTypes_t& types,
                                       const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                       tui::MessageBoxIntf_t& messageBox) {
  if (!rm::AnyUserData(types)) return;
  std::wstring chosen;
  try {
    const std::wstring adm = AdmPath();
    const std::wstring gpx = GpxPath();
    const bool hasAdm = Transfer().FileExists(adm);
    const bool hasGpx = Transfer().FileExists(gpx);
    if (hasAdm && hasGpx) {
      const glo::Time_t admDate = Transfer().ModificationDate(Transfer().RelativePath(adm));
      const glo::Time_t gpxDate = Transfer().ModificationDate(Transfer().RelativePath(gpx));
      chosen = gpxDate < admDate ? adm : gpx;
    } else if (hasAdm) {
      chosen = adm;
    } else if (hasGpx) {
      chosen = gpx;
    } else {
      return;
    }
  } catch (const win::FileError_t&) {
    BASE_THROW(CommunicationsError_t, std::wstring(), 0);
  } catch (const win::Error_t&) {
    BASE_THROW(CommunicationsError_t, std::wstring(), 0);
  }
  ReceiveDatabaseFile(database, types, cancel, progress, messageBox, chosen);
}

void RemovableMedia_t::ReceiveDatabaseFile(gdb::Database_t& database, const XferTypes_t& types,
                                           const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                           tui::MessageBoxIntf_t& messageBox, const std::wstring& path) {
  try {
    if (rm::AnyUserData(types)) {
      win::SmartTempFile_t temporary(L"usr", 0);
      Transfer().ReceiveFile(Transfer().RelativePath(path), temporary.Path(), progress, cancel);
      const std::wstring extension = rm::LowerExtension(path);
      if (extension == L".gpx") {
        rm::ReadGpxLogged(progress, temporary.Path(), types, database, cancel, path);
      } else if (extension == L".adm") {
        rm::ReadAdmQuietly(messageBox, progress, cancel, temporary.Path(), types, database);
      }
      if (cancel()) BASE_THROW(glo::Terminate_t);
      if (mParentFile) {
        AddDeviceInfoToTracksInDb(database, cancel, mParentFile->ModelDescription(), mParentFile->PartNumber());
      }
      database.transaction_complete();
    }
    progress.Phase(rm::kPhaseDone, 0);
  } catch (const glo::Terminate_t&) {
    return;
  } catch (const CommunicationsError_t& error) {
    rm::ReportCommunicationsError(error, mVolumePath, true, messageBox);
  } catch (const glo::CommunicationsError_t&) {
    rm::ReportOtherCommunicationsError(messageBox);
  }
}

void RemovableMedia_t::ReceiveDatabase(gfi::Database_t& database, const XferTypes_t& types,
                                       const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                       tui::MessageBoxIntf_t& messageBox, const std::wstring& path) {
  win::SmartTempFile_t temporary(L"usr", 0);
  ReceiveDatabase(database, types, cancel, progress, messageBox, path, temporary.Path());
}

void RemovableMedia_t::ReceiveDatabase(gfi::Database_t& database, const XferTypes_t& types,
                                       const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                       tui::MessageBoxIntf_t& messageBox, const std::wstring& path,
                                       const std::wstring& temporaryFilePath) {
  if (!Transfer().FileExists(Transfer().RelativePath(path))) return;
  try {
    if (rm::AnyUserData(types)) {
      Transfer().ReceiveFile(Transfer().RelativePath(path), temporaryFilePath, progress, cancel);
      const std::wstring extension = rm::LowerExtension(path);
      gdb::Database_t& geodata = database.GeoDatabase();
      if (extension == L".gpx") {
        rm::ReadGpxLogged(progress, temporaryFilePath, types, database, cancel, path);
        // Photo waypoints arrive in a collection as plain waypoints.
        slots::PhotoWaypointsToPlain(geodata);
      } else if (extension == L".adm") {
        rm::ReadAdmQuietly(messageBox, progress, cancel, temporaryFilePath, types, geodata);
      }
      if (cancel()) BASE_THROW(glo::Terminate_t);
      if (mParentFile) {
        AddDeviceInfoToTracksInDb(geodata, cancel, mParentFile->ModelDescription(), mParentFile->PartNumber());
      }
      database.TransactionComplete();
    }
    progress.Phase(rm::kPhaseDone, 0);
  } catch (const glo::Terminate_t&) {
    return;
  } catch (const CommunicationsError_t& error) {
    rm::ReportCommunicationsError(error, mVolumePath, true, messageBox);
  } catch (const glo::CommunicationsError_t&) {
    rm::ReportOtherCommunicationsError(messageBox);
  }
}

void RemovableMedia_t::ReceiveFitnessDatabase(gdb::Database_t& database, TrackFileMap_t& trackFiles,
                                              const XferTypes_t& types, const thr::CancelRequested_t& cancel,
                                              TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) {
  bool attached = false;
  auto detach = [&] {
    mObserver->mCallback = nullptr;
    if (attached) database.Broadcaster().Detach(mObserver.get());
    attached = false;
  };
  try {
    if (types.Waypoints() && Transfer().FileExists(FitLocationsPath())) {
      const std::wstring locations = FitLocationsPath();
      Transfer().ReceiveFileIfNeeded(locations, progress, cancel);
      ReadFitLocations(cancel, progress, locations, database);
    }
    if (types.Tracks()) {
      database.Broadcaster().Attach(mObserver.get());
      attached = true;
      std::vector<std::wstring> files;
      Transfer().FindFiles(Transfer().RelativePath(FitActivitiesPath()), files);
      for (const std::wstring& file : files) {
        if (cancel()) {
          detach();
          return;
        }
        const std::wstring absolute = Transfer().AbsolutePath(file);
        mObserver->mCallback = [&trackFiles, absolute](const gdb::TrackId_t& key) { trackFiles.emplace(key, absolute); };
        Transfer().ReceiveFileIfNeeded(absolute, progress, cancel);
        ReadFitActivities(cancel, progress, absolute, database);
        mObserver->mCallback = nullptr;
      }
      if (mParentFile) {
        AddDeviceInfoToTracksInDb(database, cancel, mParentFile->ModelDescription(), mParentFile->PartNumber());
      }
    }
    if (cancel()) BASE_THROW(glo::Terminate_t);
    database.transaction_complete();
    progress.Phase(rm::kPhaseDone, 0);
    detach();
  } catch (const glo::Terminate_t&) {
    detach();
  } catch (const CommunicationsError_t& error) {
    detach();
    rm::ReportCommunicationsError(error, mVolumePath, false, messageBox);
  } catch (const glo::CommunicationsError_t&) {
    detach();
    rm::ReportOtherCommunicationsError(messageBox);
  } catch (...) {
    detach();
    throw;
  }
}

void RemovableMedia_t::ReceiveFitLocation(TransferProgress_t& progress, const std::wstring& path,
                                          gdb::Database_t& database, const thr::CancelRequested_t& cancel) {
  Transfer().ReceiveFileIfNeeded(path, progress, cancel);
  ReadFitLocations(cancel, progress, path, database);
}

void RemovableMedia_t::ReceiveFitActivities(TransferProgress_t& progress, const std::wstring& path,
                                            gdb::Database_t& database, const thr::CancelRequested_t& cancel) {
  Transfer().ReceiveFileIfNeeded(path, progress, cancel);
  ReadFitActivities(cancel, progress, path, database);
}

void RemovableMedia_t::SendKmlOverlay(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                      TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                                      const std::wstring& path) {
  slots::SendKmlOverlay(Transfer(), database, cancel, progress, messageBox, path);
}

void RemovableMedia_t::SendJnxOverlay(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                      TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                                      const std::wstring& path) {
  slots::SendJnxOverlay(Transfer(), database, cancel, progress, messageBox, path);
}

void RemovableMedia_t::SendGeotaggedPhoto(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                          TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                                          const std::wstring& path) {
  slots::SendGeotaggedPhoto(Transfer(), database, cancel, progress, messageBox, path);
}

void RemovableMedia_t::SendAdventure(adv::Adventure_t& adventure, const std::wstring& path,
                                     const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                     tui::MessageBoxIntf_t& messageBox) {
  slots::SendAdventure(Transfer(), adventure, path, cancel, progress, messageBox);
}

void RemovableMedia_t::SendFile(fil::File_t& file, const std::wstring& path, TransferProgress_t& progress,
                                const thr::CancelRequested_t& cancel) {
  Transfer().SendFile(file, Transfer().RelativePath(path), progress, cancel);
}

void RemovableMedia_t::ReceiveGeotaggedPhoto(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                             TransferProgress_t& progress, tui::MessageBoxIntf_t&,
                                             const std::wstring& path, const std::wstring& folder) {
  slots::ReceiveGeotaggedPhoto(Transfer(), database, cancel, progress, path, folder);
}

void RemovableMedia_t::ReceiveKmlOverlay(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                         TransferProgress_t& progress, tui::MessageBoxIntf_t&,
                                         const std::wstring& path, const std::wstring& folder) {
  slots::ReceiveKmlOverlay(Transfer(), database, cancel, progress, path, folder);
}

void RemovableMedia_t::ReceiveJnxOverlay(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                         TransferProgress_t& progress, tui::MessageBoxIntf_t&,
                                         const std::wstring& path, const std::wstring& folder) {
  slots::ReceiveJnxOverlay(Transfer(), database, cancel, progress, path, folder, false);
}

void RemovableMedia_t::ReceiveMapJnxOverlay(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                            const std::wstring& path) {
  slots::ReceiveMapJnxOverlay(Transfer(), database, cancel, path);
}

// ---- Map transfer ----

std::wstring RemovableMedia_t::LocationForMapXfer(const gdb::Database_t& database, XferDirection_t direction) const {
  if (!mParentFile) return StandardMapFilePath();
  const std::vector<std::wstring> formats = map_image_xfer::Formats(database, direction);
  const std::wstring dataType = mCapabilities.count(Capability_t::SendNMaps) != 0 ? gcNMaps : gcSupplementalMaps;
  std::wstring path;
  const glo::Optional_t<std::wstring> external =
      mParentFile->ExternalLocationForXfer(dataType, glo::Optional_t<std::wstring>(gcIMG), direction);
  if (external.IsKnown()) {
    path = external.Value();
  } else {
    const std::vector<std::wstring> locations =
        mParentFile->LocationForXfer(dataType, formats, L"Talvex", L"Temp", direction);
    if (locations.empty()) BASE_THROW(glo::CommunicationsError_t, std::wstring());
    path = locations.front();
  }
  const std::wstring absolute = Transfer().AbsolutePath(path);
  // The unit's description comes from the device: a place outside the medium's volume
  // counts as no place.
  if (mVolumePath.IsKnown() && !detail::PathStaysInside(mVolumePath.Value(), absolute)) {
    BASE_THROW(glo::CommunicationsError_t, std::wstring());
  }
  return absolute;
}

bool RemovableMedia_t::SupportsMapXfer(tui::MessageBoxIntf_t& messageBox) const {
  if (!Device_t::SupportsMapXfer(messageBox)) return false;
  return IsOkToOverwriteMapSet(Transfer(), messageBox, Transfer().RelativePath(StandardMapFilePath()));
}

void RemovableMedia_t::BuildMapImage(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                     TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                                     win::SmartTempFile_t& imageFile) const {
  map_image_xfer::BuildImage(Transfer(), mCapabilities, Transfer().RelativePath(LocationForMapXfer(database, Send)),
                             database, cancel, progress, messageBox, imageFile, DisplayName());
}

void RemovableMedia_t::SendMapImage(win::SmartTempFile_t& imageFile, gdb::Database_t& database,
                                    const std::wstring& mapSetName, const thr::CancelRequested_t& cancel,
                                    TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) const {
  // The overwrite question of a one-image medium was asked by SupportsMapXfer.
  const std::wstring target = map_image_xfer::MapSetTarget(
      Transfer(), mCapabilities, Transfer().RelativePath(LocationForMapXfer(database, Send)), mapSetName, nullptr);
  map_image_xfer::SendImage(Transfer(), target, imageFile, map_image_xfer::kPhaseMapImage, cancel, progress,
                            messageBox);
}

void RemovableMedia_t::AdditionalFilesInfo(const std::set<uint32_t>& productIds, AdditionalFiles_t& files,
                                           uint64_t& totalSize) const {
  map_image_xfer::AdditionalFilesInfo(mCapabilities, productIds, files, totalSize);
}

void RemovableMedia_t::SendAdditionalFiles(const std::set<uint32_t>& productIds, const thr::CancelRequested_t& cancel,
                                           TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) const {
  map_image_xfer::SendAdditionalFiles(
      Transfer(), mCapabilities, productIds,
      [this] { return map_image_xfer::FolderOf(Transfer().RelativePath(LocationForXfer(L"db", L"Talvex/SQL", L"Temp"))); },
      cancel, progress, messageBox);
}

void RemovableMedia_t::ReceiveSupplementalMaps(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                               TransferProgress_t& progress, tui::MessageBoxIntf_t&) const {
  database.clear();
  const std::wstring target = Transfer().RelativePath(LocationForMapXfer(database, Receive));
  if (Transfer().FileExists(target)) {
    win::SmartTempFile_t temporary(L"pvn", 0);
    progress.Phase(rm::kPhaseMapImage, 2);
    try {
      const std::shared_ptr<dsk::Media_t> media = Transfer().MediaPointer(target, true, std::wstring(), cancel);
      ReceivePvnFile(media, temporary.Path());
      progress.Increment(1);
      if (!ReadPvnFile(temporary.Path(), database)) BASE_THROW(glo::Exception_t, std::wstring());
      progress.Increment(1);
    } catch (const BadStream_t&) {
      database.map_clear();
    }
  }
  if (cancel()) BASE_THROW(glo::Terminate_t);
  database.transaction_complete();
  progress.Phase(rm::kPhaseDone, 0);
}

}  // namespace gdx
