#include "GDX_DeviceServices.h"

#include <atomic>
#include <mutex>
#include <set>

#include "BASE_String.h"
#include "DEV_Writable.h"
#include "FIL_File.h"
#include "GDX_DeviceFiles.h"
#include "GDX_UserDataFiles.h"
#include "THR_Progress.h"
#include "TUI_MessageBox.h"
#include "GDX_Exception.h"
#include "GLO_Time.h"
#include "WIN_Folders.h"
#include "WIN_SystemInfo.h"
#include "impl/GDX_TalvexDeviceFileIntf.h"

namespace mic {

MapImagePhaseChangeIntf_t::~MapImagePhaseChangeIntf_t() = default;

}  // namespace mic

namespace gdx {
namespace gdx_device_services {

// Names the missing service in the debug log, once per service and process.
void LogOnce(const std::wstring& service) {
  static std::mutex lock;
  static std::set<std::wstring> logged;
  std::lock_guard<std::mutex> guard(lock);
  if (logged.insert(service).second) {
    win::Log(L"The device service " + service + L" is not available in this build of the device library.");
  }
}

[[noreturn]] void Unavailable(const std::wstring& service) {
  LogOnce(service);
  BASE_THROW(CommunicationsError_t, L"The device service " + service + L" is not available.");
}

// The transfer over a mounted volume until the device library brings it.
class UnavailableXfer_t : public DeviceXferIntf_t {
 public:
  std::wstring AbsolutePath(const std::wstring&) const override { Unavailable(L"AbsolutePath"); }
  bool FileExists(const std::wstring&) const override { Unavailable(L"FileExists"); }
  std::wstring RelativePath(const std::wstring&) const override { Unavailable(L"RelativePath"); }
};

class DefaultDeviceServices_t : public DeviceServicesIntf_t {
 public:
  VolumeGroups_t ScanVolumes(const std::set<std::wstring>&) override {
    LogOnce(L"ScanVolumes");
    return {};
  }
  std::wstring UsbDevicePathOfVolume(const std::wstring&) override { return {}; }
  void AppendDevices(const FinderIntf_t&, SmartDevices_t&, tui::MessageBoxIntf_t&) override {
    LogOnce(L"AppendDevices");
  }
  void ResetFindState(const FinderIntf_t&) override {}
  // The "Devices" folder of the application data folder, where proxy mirrors are kept.
  std::wstring ProxyDevicePath() override { return win::AppDataPath(L"Devices"); }
  std::unique_ptr<DeviceXferIntf_t> VolumeXfer(const std::wstring&, const std::wstring&) override {
    LogOnce(L"VolumeXfer");
    return std::make_unique<UnavailableXfer_t>();
  }
  std::wstring CacheDataFolder(const Device_t&, const std::wstring&) override { Unavailable(L"CacheDataFolder"); }
  std::wstring ReadCardIdFile(DeviceXferIntf_t&, const std::wstring&) override { Unavailable(L"ReadCardIdFile"); }
  void SendCardIdFile(DeviceXferIntf_t&, const std::wstring&, const std::wstring&) override {
    Unavailable(L"SendCardIdFile");
  }
  void WriteGpxFile(const gdb::Database_t& database, const XferTypes_t& types, int mode, const std::wstring& path,
                    const thr::CancelRequested_t& cancel) override {
    files::WriteGpxFile(database, types, mode, path, cancel);
  }
  void WriteGpxFile(const gfi::Database_t& database, int mode, const std::wstring& path,
                    const thr::CancelRequested_t& cancel) override {
    files::WriteGpxFile(database, mode, path, cancel);
  }
  void WriteAdmFile(tui::MessageBoxIntf_t& messageBox, const thr::CancelRequested_t& cancel,
                    const gdb::Database_t& database, const XferTypes_t& types, const std::wstring& deviceName,
                    const glo::Optional_t<unsigned long long>& freeSpace, const std::wstring& path) override {
    files::WriteAdmFile(messageBox, cancel, database, types, deviceName, freeSpace, path);
  }
  void ReadGpxFile(TransferProgress_t& progress, const std::wstring& path, const XferTypes_t& types,
                   gdb::Database_t& database, const thr::CancelRequested_t& cancel) override {
    files::ReadGpxFile(progress, path, types, database, cancel);
  }
  void ReadGpxFile(TransferProgress_t& progress, const std::wstring& path, const XferTypes_t& types,
                   gfi::Database_t& database, const thr::CancelRequested_t& cancel) override {
    files::ReadGpxFile(progress, path, types, database, cancel);
  }
  void ReadAdmFile(tui::MessageBoxIntf_t& messageBox, TransferProgress_t& progress, const thr::CancelRequested_t& cancel,
                   const std::wstring& path, const XferTypes_t& types, gdb::Database_t& database) override {
    files::ReadAdmFile(messageBox, progress, cancel, path, types, database);
  }
  void ReadFitLocations(const thr::CancelRequested_t& cancel, TransferProgress_t& progress, const std::wstring& path,
                        gdb::Database_t& database) override {
    files::ReadFitLocations(cancel, progress, path, database);
  }
  void ReadFitActivities(const thr::CancelRequested_t& cancel, TransferProgress_t& progress, const std::wstring& path,
                         gdb::Database_t& database) override {
    files::ReadFitActivities(cancel, progress, path, database);
  }
  void AddDeviceInfoToTracksInDb(gdb::Database_t&, const thr::CancelRequested_t&, const glo::Optional_t<std::wstring>&,
                                 const glo::Optional_t<std::wstring>&) override {
    Unavailable(L"AddDeviceInfoToTracksInDb");
  }
  void SendKmlOverlayFile(DeviceXferIntf_t&, const gdb::KmlOverlayDataId_t&, const gdb::KmlOverlayData_t&,
                          const std::wstring&, const thr::CancelRequested_t&, TransferProgress_t&,
                          tui::MessageBoxIntf_t&) override {
    Unavailable(L"SendKmlOverlayFile");
  }
  void SendJnxOverlayFile(DeviceXferIntf_t&, const gdb::JnxOverlayData_t&, const std::wstring&,
                          const thr::CancelRequested_t&, TransferProgress_t&, tui::MessageBoxIntf_t&) override {
    Unavailable(L"SendJnxOverlayFile");
  }
  void SendPhotoFile(DeviceXferIntf_t&, const std::wstring&, const std::wstring&, const thr::CancelRequested_t&,
                     TransferProgress_t&, tui::MessageBoxIntf_t&) override {
    Unavailable(L"SendPhotoFile");
  }
  void SendAdvFile(DeviceXferIntf_t&, adv::Adventure_t&, const std::wstring&, const thr::CancelRequested_t&,
                   TransferProgress_t&, tui::MessageBoxIntf_t&) override {
    Unavailable(L"SendAdvFile");
  }
  void ReceiveOverlayFile(const std::wstring& kind, DeviceXferIntf_t&, gdb::Database_t&, const thr::CancelRequested_t&,
                          TransferProgress_t&, const std::wstring&, const std::wstring&) override {
    Unavailable(L"ReceiveOverlayFile(" + kind + L")");
  }
  void ReceiveMapJnxOverlayFile(DeviceXferIntf_t&, gdb::Database_t&, const thr::CancelRequested_t&,
                                const std::wstring&) override {
    Unavailable(L"ReceiveMapJnxOverlayFile");
  }
  void ReceivePvnFile(const std::shared_ptr<dsk::Media_t>& media, const std::wstring& path) override {
    files::ReceivePvnFile(media, path);
  }
  bool ReadPvnFile(const std::wstring& path, gdb::Database_t& database) override {
    return files::ReadPvnFile(path, database);
  }
};

class DefaultMapServices_t : public MapServicesIntf_t {
 public:
  glo::Optional_t<int> ProductDataFormat(uint32_t) override { Unavailable(L"ProductDataFormat"); }
  bool FindFamily(uint16_t, glo::Optional_t<std::wstring>&) override { Unavailable(L"FindFamily"); }
  std::wstring NamedTrailDbPartNumber(const std::wstring&) override { Unavailable(L"NamedTrailDbPartNumber"); }
  void CreateMapImage(tui::MessageBoxIntf_t&, TransferProgress_t&, const thr::CancelRequested_t&,
                      mic::MapImagePhaseChangeIntf_t&, const std::wstring&, gdb::Database_t&, const std::wstring&,
                      const glo::Optional_t<unsigned long long>&, const glo::Optional_t<std::wstring>&, bool, bool,
                      bool) override {
    Unavailable(L"CreateMapImage");
  }
};

std::atomic<DeviceServicesIntf_t*> gInstalledDevices{nullptr};
std::atomic<MapServicesIntf_t*> gInstalledMaps{nullptr};

}  // namespace gdx_device_services

DeviceServicesIntf_t::~DeviceServicesIntf_t() = default;

uint32_t DeviceServicesIntf_t::DeviceModelType(const std::wstring&, const std::wstring&) { return 0; }

bool DeviceServicesIntf_t::IsWritableVolume(const std::wstring& volumePath) {
  return dev::IsWritablePath(base::string::StringWithWString(volumePath));
}

void DeviceServicesIntf_t::ReadActxFile(TransferProgress_t& progress, const std::wstring& path,
                                        const XferTypes_t& types, gdb::Database_t& database,
                                        const thr::CancelRequested_t& cancel) {
  tui::MessageBox_t messageBox;
  files::ReadActxFile(progress, path, types, database, cancel, messageBox);
}

void DeviceServicesIntf_t::ReadFitCourses(const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                          const std::wstring& path, gdb::Database_t& database) {
  files::ReadFitCourses(cancel, progress, path, database);
}

MapServicesIntf_t::~MapServicesIntf_t() = default;

DeviceServicesIntf_t& UnavailableDeviceServices() {
  static gdx_device_services::DefaultDeviceServices_t fallback;
  return fallback;
}

DeviceServicesIntf_t& DeviceServices() {
  DeviceServicesIntf_t* installed = gdx_device_services::gInstalledDevices.load();
  return installed != nullptr ? *installed : UnavailableDeviceServices();
}

MapServicesIntf_t& MapServices() {
  static gdx_device_services::DefaultMapServices_t fallback;
  MapServicesIntf_t* installed = gdx_device_services::gInstalledMaps.load();
  return installed != nullptr ? *installed : fallback;
}

void InstallDeviceServices(DeviceServicesIntf_t* services) { gdx_device_services::gInstalledDevices.store(services); }

void InstallMapServices(MapServicesIntf_t* services) { gdx_device_services::gInstalledMaps.store(services); }

// ---- The transfer interface's operations that a transfer does not implement ----

DeviceXferIntf_t::~DeviceXferIntf_t() = default;

void DeviceXferIntf_t::NotImplemented(const char* operation) const {
  BASE_THROW(CommunicationsError_t, L"The device's file transfer cannot do " +
                                        base::string::WStringWithNSString(operation) + L".");
}

void DeviceXferIntf_t::CreateDirectory(const std::wstring&) const { NotImplemented("CreateDirectory"); }
std::wstring DeviceXferIntf_t::DisplayName() const { return std::wstring(); }
bool DeviceXferIntf_t::FileExists(const std::wstring& path, const thr::CancelRequested_t&) const {
  return FileExists(path);
}
bool DeviceXferIntf_t::DirectoryExists(const std::wstring&) const { NotImplemented("DirectoryExists"); }
bool DeviceXferIntf_t::IsDirectory(const std::wstring&) const { NotImplemented("IsDirectory"); }
uint64_t DeviceXferIntf_t::FileSize(const std::wstring&) const { NotImplemented("FileSize"); }
uint64_t DeviceXferIntf_t::DirectorySize(const std::wstring&) const { NotImplemented("DirectorySize"); }
void DeviceXferIntf_t::FindFiles(const std::wstring&, std::vector<std::wstring>&) const { NotImplemented("FindFiles"); }
uint64_t DeviceXferIntf_t::FreeSpace() const { NotImplemented("FreeSpace"); }
uint64_t DeviceXferIntf_t::FreeSpace(const std::wstring&) const { NotImplemented("FreeSpace"); }
std::shared_ptr<dsk::Media_t> DeviceXferIntf_t::MediaPointer(const std::wstring&, bool, const std::wstring&,
                                                                  const thr::CancelRequested_t&) const {
  NotImplemented("MediaPointer");
}
glo::Time_t DeviceXferIntf_t::ModificationDate(const std::wstring&) const { NotImplemented("ModificationDate"); }
bool DeviceXferIntf_t::ModificationDate(const std::wstring&, const glo::Time_t&) const {
  NotImplemented("ModificationDate");
}
glo::Time_t DeviceXferIntf_t::CreationDate(const std::wstring&) const { NotImplemented("CreationDate"); }
bool DeviceXferIntf_t::CreationDate(const std::wstring&, const glo::Time_t&) const { NotImplemented("CreationDate"); }
void DeviceXferIntf_t::ReceiveFile(const std::wstring&, const std::wstring&, thr::PhasedProgress_t<thr::TransferPhase_t>&,
                                   const thr::CancelRequested_t&) const {
  NotImplemented("ReceiveFile");
}
void DeviceXferIntf_t::ReceiveFileIfNeeded(const std::wstring&, thr::PhasedProgress_t<thr::TransferPhase_t>&,
                                           const thr::CancelRequested_t&) const {}
void DeviceXferIntf_t::RecursiveFindFiles(const std::wstring&, std::vector<std::wstring>&) const {
  NotImplemented("RecursiveFindFiles");
}
void DeviceXferIntf_t::RecursiveFindFiles(const std::wstring& pattern, std::vector<std::wstring>& files,
                                          const thr::CancelRequested_t&) const {
  RecursiveFindFiles(pattern, files);
}
void DeviceXferIntf_t::RemoveFile(const std::wstring&) const { NotImplemented("RemoveFile"); }
void DeviceXferIntf_t::RemoveFolderAndContents(const std::wstring&) const { NotImplemented("RemoveFolderAndContents"); }
void DeviceXferIntf_t::RenameFile(const std::wstring&, const std::wstring&) const { NotImplemented("RenameFile"); }
void DeviceXferIntf_t::SendFile(fil::File_t&, const std::wstring&, thr::PhasedProgress_t<thr::TransferPhase_t>&,
                                const thr::CancelRequested_t&) const {
  NotImplemented("SendFile");
}
std::unique_ptr<fil::FileIntf_t> DeviceXferIntf_t::OpenReadOnlyFile(const std::wstring&) const {
  NotImplemented("OpenReadOnlyFile");
}

FileLocationIntf_t::~FileLocationIntf_t() = default;

void FileLocationIntf_t::LocationsForXfer(const std::wstring& dataType, const std::vector<std::wstring>& identifiers,
                                          const std::wstring& defaultPath, const std::wstring& baseName, XferDirection_t direction,
                                          std::vector<std::wstring>& out) const {
  out.clear();
  for (const std::wstring& identifier : identifiers) {
    std::vector<std::wstring> found;
    LocationsForXfer(dataType, identifier, defaultPath, baseName, direction, found);
    out.insert(out.end(), found.begin(), found.end());
  }
}
AsyncFileXferIntf_t::~AsyncFileXferIntf_t() = default;
HideableIntf_t::~HideableIntf_t() = default;

// ---- The file entry points ----

KnownIdentifiers_t KnownIdentifiers() {
  static const KnownIdentifiers_t identifiers = [] {
    const std::vector<std::wstring> userData{gcGPX, gcADM};
    const std::vector<std::wstring> maps{gcIMG, gcIMGFormat1, gcIMGFormat2};
    const std::vector<std::wstring> laneAssist{gcJCV};
    // In the order of insertion; an existing key keeps its first row.
    const std::vector<std::pair<std::wstring, std::vector<std::wstring>>> rows{
        {gcGPSData, userData},
        {gcUserDataSync, userData},
        {gcLinkedPhotos, userData},
        {gcGeotaggedPhotos, {gcJPG}},
        {gcSupplementalMaps, maps},
        {gcPreinstalledMaps, maps},
        {gcCustomPOI, {gcGPI}},
        {gcPreinstalledLaneAssist, laneAssist},
        {gcPreinstalledLaneAssistMedium, laneAssist},
        {gcPreinstalledLaneAssistFull, laneAssist},
        {gcPreinstalledLaneAssistPortrait, laneAssist},
        {gcPreinstalledLaneAssistPortraitMedium, laneAssist},
        {gcPreinstalledLaneAssistPortraitFull, laneAssist},
        {gcPreinstalledLaneAssistTemplatePortrait, laneAssist},
        {gcLaneAssist, laneAssist},
        {gcFitnessData, {gcACTX}},
        {gcFITLocations, {gcFIT}},
        {gcSonarRecordings, {gcRSD}},
        {gcFITActivities, {gcFIT}},
        {gcKmlOverlays, {gcKML}},
        {gcJnxOverlays, {gcJNX, gcJNX4}},
        {gcGeocacheVisitsTxt, {gcGCVTXT}},
        {gcAdventureLogs, {gcXML}},
        {gcAdventures, {gcADV}},
        {gcNMaps, {gcIMG}},
        {gcNamedTrails, {gcNTRL}},
        {gcPointAddressing, {gcAPT}},
    };
    KnownIdentifiers_t table;
    for (const auto& [dataType, formats] : rows) table.insert({dataType, formats});
    return table;
  }();
  return identifiers;
}

int GpxExtensionMode(const TalvexDeviceFileIntf_t& descriptionFile) {
  for (XferDirection_t direction : {Send, Receive}) {
    if (!descriptionFile.XferIdentifiers(gcUserDataSync, direction).empty()) return 2;
  }
  return 1;
}

const std::map<int, std::wstring>& JnxVersionTable() {
  static const std::map<int, std::wstring> table{{3, gcJNX}, {4, gcJNX4}};
  return table;
}

std::wstring ProxyDevicePath() { return DeviceServices().ProxyDevicePath(); }

std::wstring AdmPath() { return L"Talvex/userdata/userdata.adm"; }
std::wstring GpxPath() { return L"Talvex/GPX/userdata.gpx"; }
std::wstring FitLocationsPath() { return L"Talvex/Locations/Locations.fit"; }
std::wstring FitActivitiesPath() { return L"Talvex/Activities/*.fit"; }
std::wstring StandardMapFilePath() { return L"/Talvex/tmapsupp.img"; }
std::wstring GpxFolderPath() { return L"Talvex/gpx"; }
std::wstring CustomMapsFolderPath() { return L"Talvex/CustomMaps"; }
std::wstring SkyviewFolderPath() { return L"Talvex/Skyview"; }
std::wstring GeotaggedPhotosJPEGFolderPath() { return L"Talvex/JPEG"; }
std::wstring GeotaggedPhotosDCIMFolderPath() { return L"DCIM"; }
std::wstring SonarFolderPath() { return L"Talvex/Sonar_Recordings"; }

std::wstring ReadCardIdFile(DeviceXferIntf_t& transfer, const std::wstring& path) {
  return DeviceServices().ReadCardIdFile(transfer, path);
}
void SendCardIdFile(DeviceXferIntf_t& transfer, const std::wstring& id, const std::wstring& path) {
  DeviceServices().SendCardIdFile(transfer, id, path);
}
void WriteGpxFile(const gdb::Database_t& database, const XferTypes_t& types, int mode, const std::wstring& path,
                  const thr::CancelRequested_t& cancel) {
  DeviceServices().WriteGpxFile(database, types, mode, path, cancel);
}
void WriteGpxFile(const gfi::Database_t& database, int mode, const std::wstring& path,
                  const thr::CancelRequested_t& cancel) {
  DeviceServices().WriteGpxFile(database, mode, path, cancel);
}
void WriteAdmFile(tui::MessageBoxIntf_t& messageBox, const thr::CancelRequested_t& cancel,
                  const gdb::Database_t& database, const XferTypes_t& types, const std::wstring& deviceName,
                  const glo::Optional_t<unsigned long long>& freeSpace, const std::wstring& path) {
  DeviceServices().WriteAdmFile(messageBox, cancel, database, types, deviceName, freeSpace, path);
}
void ReadGpxFile(TransferProgress_t& progress, const std::wstring& path, const XferTypes_t& types,
                 gdb::Database_t& database, const thr::CancelRequested_t& cancel) {
  DeviceServices().ReadGpxFile(progress, path, types, database, cancel);
}
void ReadGpxFile(TransferProgress_t& progress, const std::wstring& path, const XferTypes_t& types,
                 gfi::Database_t& database, const thr::CancelRequested_t& cancel) {
  DeviceServices().ReadGpxFile(progress, path, types, database, cancel);
}
void ReadAdmFile(tui::MessageBoxIntf_t& messageBox, TransferProgress_t& progress, const thr::CancelRequested_t& cancel,
                 const std::wstring& path, const XferTypes_t& types, gdb::Database_t& database) {
  DeviceServices().ReadAdmFile(messageBox, progress, cancel, path, types, database);
}
void ReadFitLocations(const thr::CancelRequested_t& cancel, TransferProgress_t& progress, const std::wstring& path,
                      gdb::Database_t& database) {
  DeviceServices().ReadFitLocations(cancel, progress, path, database);
}
void ReadFitActivities(const thr::CancelRequested_t& cancel, TransferProgress_t& progress, const std::wstring& path,
                       gdb::Database_t& database) {
  DeviceServices().ReadFitActivities(cancel, progress, path, database);
}
void ReadActxFile(TransferProgress_t& progress, const std::wstring& path, const XferTypes_t& types,
                  gdb::Database_t& database, const thr::CancelRequested_t& cancel) {
  DeviceServices().ReadActxFile(progress, path, types, database, cancel);
}
void ReadFitCourses(const thr::CancelRequested_t& cancel, TransferProgress_t& progress, const std::wstring& path,
                    gdb::Database_t& database) {
  DeviceServices().ReadFitCourses(cancel, progress, path, database);
}
void AddDeviceInfoToTracksInDb(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                               const glo::Optional_t<std::wstring>& model,
                               const glo::Optional_t<std::wstring>& partNumber) {
  DeviceServices().AddDeviceInfoToTracksInDb(database, cancel, model, partNumber);
}
void SendKmlOverlayFile(DeviceXferIntf_t& transfer, const gdb::KmlOverlayDataId_t& key,
                        const gdb::KmlOverlayData_t& overlay, const std::wstring& path,
                        const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                        tui::MessageBoxIntf_t& messageBox) {
  DeviceServices().SendKmlOverlayFile(transfer, key, overlay, path, cancel, progress, messageBox);
}
void SendJnxOverlayFile(DeviceXferIntf_t& transfer, const gdb::JnxOverlayData_t& overlay, const std::wstring& path,
                        const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                        tui::MessageBoxIntf_t& messageBox) {
  DeviceServices().SendJnxOverlayFile(transfer, overlay, path, cancel, progress, messageBox);
}
void SendPhotoFile(DeviceXferIntf_t& transfer, const std::wstring& photoPath, const std::wstring& path,
                   const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                   tui::MessageBoxIntf_t& messageBox) {
  DeviceServices().SendPhotoFile(transfer, photoPath, path, cancel, progress, messageBox);
}
void SendAdvFile(DeviceXferIntf_t& transfer, adv::Adventure_t& adventure, const std::wstring& path,
                 const thr::CancelRequested_t& cancel, TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) {
  DeviceServices().SendAdvFile(transfer, adventure, path, cancel, progress, messageBox);
}
void ReceiveGeotaggedPhotoFile(DeviceXferIntf_t& transfer, gdb::Database_t& database,
                               const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                               const std::wstring& path, const std::wstring& folder) {
  DeviceServices().ReceiveOverlayFile(L"photo", transfer, database, cancel, progress, path, folder);
}
void ReceiveKmlOverlayFile(DeviceXferIntf_t& transfer, gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                           TransferProgress_t& progress, const std::wstring& path, const std::wstring& folder) {
  DeviceServices().ReceiveOverlayFile(L"kml", transfer, database, cancel, progress, path, folder);
}
void ReceiveJnxOverlayFile(DeviceXferIntf_t& transfer, gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                           TransferProgress_t& progress, const std::wstring& path, const std::wstring& folder) {
  DeviceServices().ReceiveOverlayFile(L"jnx", transfer, database, cancel, progress, path, folder);
}
void ReceiveMapJnxOverlayFile(DeviceXferIntf_t& transfer, gdb::Database_t& database,
                              const thr::CancelRequested_t& cancel, const std::wstring& path) {
  DeviceServices().ReceiveMapJnxOverlayFile(transfer, database, cancel, path);
}
void ReceivePvnFile(const std::shared_ptr<dsk::Media_t>& media, const std::wstring& path) {
  DeviceServices().ReceivePvnFile(media, path);
}
bool ReadPvnFile(const std::wstring& path, gdb::Database_t& database) {
  return DeviceServices().ReadPvnFile(path, database);
}
bool IsOkToOverwriteMapSet(DeviceXferIntf_t& transfer, tui::MessageBoxIntf_t& messageBox, const std::wstring& path) {
  return MapServices().IsOkToOverwriteMapSet(transfer, messageBox, path);
}

}  // namespace gdx
