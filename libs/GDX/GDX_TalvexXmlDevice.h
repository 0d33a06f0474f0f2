// A device described by its description file ("Talvex/TalvexDevice.xml" on a mass-storage
// unit): its model description and the files the description locates for a data type. It
// holds the parsed description file, the transfer that reaches the unit's files and the
// location provider; the derived unit (mass storage, MTP) installs them.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GDX_Device.h"
#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"

namespace mstorcm1 {
class CustomMapsExtension_t;
}
namespace mstordl1 {
class LimitExtension_t;
}
namespace mstordx2 {
class DeviceExtension_t;
}
namespace xml {
class Document_t;
}

namespace gdx {

class TalvexDeviceFileIntf_t;

class TalvexXmlDevice_t : public Device_t {
 public:
  // Model type 0, every holder empty.
  TalvexXmlDevice_t();
  // Keeps the model type; the holders and the display-name cache stay empty for the
  // derived class's copy to fill.
  TalvexXmlDevice_t(const TalvexXmlDevice_t& other);
  TalvexXmlDevice_t& operator=(const TalvexXmlDevice_t&) = delete;
  ~TalvexXmlDevice_t() override;

  // The unit's model description from the description file; empty without one.
  virtual std::wstring ModelDescription() const;
  // The absolute paths of the device's files that the description file locates for the
  // data type in the format, among the files of the transfer direction (1: files the unit
  // outputs), found by a recursive search of each location; the default folder stands for
  // a location without a folder. When nothing is found, one path from the first location
  // with the default name as file name. An undeclared data type gives no path. The base
  // asks the location provider and makes each answer absolute, in the provider's order.
  virtual std::vector<std::wstring> LocationsForXfer(const std::wstring& dataType, const std::wstring& format,
                                                     const std::wstring& defaultFolder, const std::wstring& defaultName,
                                                     int direction) const;
  // The same for each format in turn, the results appended in that order.
  std::vector<std::wstring> LocationsForXfer(const std::wstring& dataType, const std::vector<std::wstring>& formats,
                                             const std::wstring& defaultFolder, const std::wstring& defaultName,
                                             int direction) const;

  // The description file's display name; without one the model description, " (", the
  // unit-id word, a blank, the unit id and ")". Worked out once and kept.
  std::wstring DisplayName() const override;
  int ModelType() const override;
  // The map files the description locates (built-in, preinstalled and supplemental maps)
  // and those of "Talvex" and "Map", absolute, base maps left out.
  std::vector<std::wstring> MapLocations() const override;
  // The base-map files of the description that exist on the unit, absolute, upper-cased.
  std::vector<std::wstring> BaseMapLocations() const override;
  // The versions whose format the description lists for "Skyview" toward the unit.
  std::vector<int> SupportedJnxFileFormats() const override;
  bool SupportsFileIntf() const override;
  bool SupportsFileLocationIntf() const override;
  // The absolute, normalised places of the description from which files can be received.
  std::set<std::wstring> AllLocationsForReceiving() const;
  // Whether the file (relative to the root or absolute) lies at one of those places.
  bool IsReadableFilePath(const std::wstring& path) const;
  // The unit's output GPX file is older than its input file, or missing while the input
  // file exists; never for a unit that synchronises user data.
  bool HasUnreadFile() const;
  // The description file's capabilities against the known identifiers; empty without one.
  Capabilities_t Capabilities() const override;
  // The description file's unit id.
  uint32_t ReceiveUnitId() const override;
  DeviceXferIntf_t* GetFileXferIntf() override;
  FileLocationIntf_t* GetFileLocationIntf() override;
  // The transfer's absolute path of the unit's root; empty without a transfer.
  std::wstring VolumePrefix() const;
  // The volume prefix: where a card of the unit finds its parent.
  std::wstring DevicePath() const override;
  // The absolute path of the first location the description file gives for the data type
  // and file type in the direction, or an empty text.
  std::wstring LocationForXfer(const std::wstring& dataType, const std::wstring& fileType,
                               const std::wstring& defaultFolder, const std::wstring& defaultName,
                               XferDirection_t direction) const;
  // For the derived unit to answer: the path of its description file, and marking a file
  // the unit has not read yet. The base fails with base::except::Assert_t.
  virtual std::wstring XmlFilePath() const;
  virtual bool EnsureFileIsMarkedUnread(const std::wstring& path) const;

  // ---- The unit's files through its transfer ----
  // The creation date of the file at the path as given (not made relative).
  virtual glo::Time_t FileCreationDate(const std::wstring& path) const;
  // Copies the unit's file to the local path.
  virtual void ReceiveFile(const std::wstring& path, const std::wstring& localPath, TransferProgress_t& progress,
                           const thr::CancelRequested_t& cancel) const;
  // Copies the open file to the path on the unit.
  virtual void SendFile(fil::File_t& file, const std::wstring& path, TransferProgress_t& progress,
                        const thr::CancelRequested_t& cancel) const;
  // The location the description file gives for the update of the part number; empty
  // without one.
  virtual std::wstring LocationForPartNumber(const std::wstring& partNumber) const;
  virtual void RemoveFile(const std::wstring& path) const;
  void CreateDirectory(const std::wstring& path) const;
  // Free bytes at the path as given (not made relative).
  uint64_t BytesAvailable(const std::wstring& path) const;

  // ---- Answers of the description file, unchanged ----
  std::wstring PartNumber() const;
  uint16_t ModelVersion() const;
  uint16_t CurrentVersion(const std::wstring& identifier) const;
  const xml::Document_t& XmlDeviceDocument() const;
  glo::Optional_t<mstorcm1::CustomMapsExtension_t> CustomMapsExtension() const;
  glo::Optional_t<mstordl1::LimitExtension_t> DeviceLimitsExtension() const;
  glo::Optional_t<mstordx2::DeviceExtension_t> DeviceExtension() const;
  glo::Optional_t<std::wstring> PathForUpdateFilename(const std::wstring& name) const;
  glo::Optional_t<std::wstring> PartNumberForUpdateFilename(const std::wstring& name) const;
  glo::Optional_t<std::wstring> PathForDataType(const std::wstring& dataType, const std::wstring& name) const;
  std::vector<std::wstring> UpdateFilePartNumbers() const;
  glo::Optional_t<std::wstring> PartNumberForLocation(const std::wstring& folder, const std::wstring& name) const;
  glo::Optional_t<std::wstring> ExternalLocationForXfer(const std::wstring& dataType,
                                                        const glo::Optional_t<std::wstring>& identifier,
                                                        XferDirection_t direction) const;
  // The description file's update location (its three arguments handed through), absolute.
  std::wstring LocationForUpdate(const std::wstring& partNumber, const std::wstring& defaultPath,
                                 const std::wstring& defaultFileName) const;
  // For each identifier in turn the description file's files of it, absolute.
  std::vector<std::wstring> AllFilesForIdentifier(const std::vector<std::wstring>& identifiers,
                                                  const std::wstring& defaultFolder) const;

  // ---- Map transfer ----
  // The absolute place of the unit's map data of the data type ("SupplementalMaps" when
  // unset) in the direction's formats; glo::CommunicationsError_t when the description
  // names none.
  std::wstring LocationForMapXfer(const gdb::Database_t& maps, XferDirection_t direction,
                                  const glo::Optional_t<std::wstring>& dataType) const;
  // An empty selection is logged and ends with glo::ExitThread_t; a unit taking map sets
  // (capability 5) gets the image in its "NMaps" folder, any other is asked before its
  // supplemental-maps image is replaced.
  void BuildMapImage(gdb::Database_t& maps, const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                     tui::MessageBoxIntf_t& messageBox, win::SmartTempFile_t& imageFile) const override;
  // A map set is named after `name` in the "NMaps" folder (" 2", " 3", ... when taken);
  // any other unit is asked before its image is replaced.
  void SendMapImage(win::SmartTempFile_t& imageFile, gdb::Database_t& maps, const std::wstring& name,
                    const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                    tui::MessageBoxIntf_t& messageBox) const override;
  void AdditionalFilesInfo(const std::set<uint32_t>& products, AdditionalFiles_t& files,
                           uint64_t& total) const override;
  // The named-trails files go to the "NamedTrails" place, named by their part numbers.
  void SendAdditionalFiles(const std::set<uint32_t>& products, const thr::CancelRequested_t& cancel,
                           TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) const override;
  // Unit paths of the map sets ("NMaps") and of the description's map files.
  MapNames_t ReceiveMapNames() const override;
  MapNames_t ReceiveSystemMapNames() const override;
  // The maps of the unit's map sets that are not system maps, and of its supplemental-maps
  // image; a damaged image removes every map read so far.
  void ReceiveSupplementalMaps(gdb::Database_t& maps, const thr::CancelRequested_t& cancel,
                               TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) const override;

  // ---- Device slots: maps, photos, overlays, adventures ----
  void Rename(const std::wstring& name) override;
  // Free bytes at the first supplemental-map location of the description;
  // glo::CommunicationsError_t when it names none.
  uint64_t ReceiveMapSpace() const override;
  ioa::ProductInventory_t ReceiveProductInventory() const override;
  // Into the device's linked-photo cache folder (the folder argument is not used).
  void ReceiveLinkedPhotos(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                           TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                           const std::wstring& folder) override;
  // To the folder of the description's linked-photo place, else the first of "Pictures/",
  // "Talvex/JPEG/", "JPEG/" and "DCIM/" that exists; nothing without one.
  void SendLinkedPhotos(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                        TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) override;
  void ReceiveGeotaggedPhoto(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                             TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox, const std::wstring& path,
                             const std::wstring& folder) override;
  void ReceiveKmlOverlay(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                         TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox, const std::wstring& path,
                         const std::wstring& folder) override;
  void ReceiveJnxOverlay(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                         TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox, const std::wstring& path,
                         const std::wstring& folder) override;
  void ReceiveMapJnxOverlay(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                            const std::wstring& path) override;
  void SendKmlOverlay(gdb::Database_t& database, const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                      tui::MessageBoxIntf_t& messageBox, const std::wstring& path) override;
  void SendJnxOverlay(gdb::Database_t& database, const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                      tui::MessageBoxIntf_t& messageBox, const std::wstring& path) override;
  void SendGeotaggedPhoto(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                          TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                          const std::wstring& path) override;
  void SendAdventure(adv::Adventure_t& adventure, const std::wstring& path, const thr::CancelRequested_t& cancel,
                     TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) override;
  // The holder of the asynchronous transfer, which stays empty.
  AsyncFileXferIntf_t* GetAsyncFileXferIntf() override;

  // ---- User data: the unit's user-data file ("GPSData"), ADM or GPX ----
  // Sends to the ADM location when the unit takes ADM, else to the GPX location;
  // glo::CommunicationsError_t when it takes neither.
  void SendDatabase(gdb::Database_t& database, const XferTypes_t& types, const thr::CancelRequested_t& cancel,
                    TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) override;
  // Writes the file by the extension of the unit path (".gpx", ".adm") into a temporary
  // file and sends it; errors are told through the message box and end with
  // glo::ExitThread_t.
  void SendDatabaseFile(gdb::Database_t& database, const XferTypes_t& types, const thr::CancelRequested_t& cancel,
                        TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                        const std::wstring& path) const;
  void SendDatabase(gfi::Database_t& database, const XferTypes_t& types, const thr::CancelRequested_t& cancel,
                    TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                    const std::wstring& path) override;
  // Reads the newer of the unit's ADM and GPX files (GPX at equal times); nothing when
  // neither exists.
  void ReceiveDatabase(gdb::Database_t& database, const XferTypes_t& types, const thr::CancelRequested_t& cancel,
                       TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) override;
  // Fetches the unit file into a temporary file and reads it. A cancel closes the
  // database's transaction (what was read stays) and ends with glo::Terminate_t; other
  // errors are told and end with glo::ExitThread_t.
  void ReceiveDatabaseFile(gdb::Database_t& database, const XferTypes_t& types, const thr::CancelRequested_t& cancel,
                           TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                           const std::wstring& path) const;
  // As ReceiveDatabaseFile into the collections' geodata, photo waypoints of a GPX file
  // turned into plain ones, and the tracks stamped with the unit's model and part number.
  void ReceiveDatabase(gfi::Database_t& database, const XferTypes_t& types, const thr::CancelRequested_t& cancel,
                       TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                       const std::wstring& path) override;

  // ---- Activities: ACTX, FIT activity, course and locations files ----
  void ReceiveFitnessDatabase(gdb::Database_t& database, const XferTypes_t& types,
                              const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                              tui::MessageBoxIntf_t& messageBox) override;
  // Reads every activity file into the database and maps each new track to the unit file
  // it came from (the first file wins). A cancel between files keeps what was read, closes
  // the transaction and ends with glo::Terminate_t.
  void ReceiveFitnessDatabase(gdb::Database_t& database, TrackFileMap_t& trackFiles, const XferTypes_t& types,
                              const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                              tui::MessageBoxIntf_t& messageBox) override;
  // Each makes the unit file at the absolute path readable, then reads it.
  void ReceiveActxFile(TransferProgress_t& progress, const std::wstring& path, XferTypes_t types,
                       gdb::Database_t& database, const thr::CancelRequested_t& cancel) const;
  void ReceiveFitActivities(TransferProgress_t& progress, const std::wstring& path, gdb::Database_t& database,
                            const thr::CancelRequested_t& cancel) const;
  void ReceiveFitCourses(TransferProgress_t& progress, const std::wstring& path, gdb::Database_t& database,
                         const thr::CancelRequested_t& cancel) const;
  void ReceiveFitLocation(TransferProgress_t& progress, const std::wstring& path, gdb::Database_t& database,
                          const thr::CancelRequested_t& cancel) const;

 protected:
  // Classifies the unit from its display name and model description and keeps the result
  // as the model type.
  void GetDeviceModelType();

  glo::SmartPtr_t<TalvexDeviceFileIntf_t> mDescriptionFile;
  std::unique_ptr<DeviceXferIntf_t> mTransfer;
  std::unique_ptr<FileLocationIntf_t> mLocations;
  std::wstring mDisplayName;

 private:
  class TrackObserver_t;
  // The transfer; an empty holder is a failed assertion.
  DeviceXferIntf_t& Transfer() const;
  // One user-data file written and sent, or fetched and read, for the geodata database or
  // (when given) the collections database that holds it.
  void SendUserDataFile(const gdb::Database_t& geodata, const gfi::Database_t* collections, const XferTypes_t& types,
                        const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                        tui::MessageBoxIntf_t& messageBox, const std::wstring& path) const;
  void ReceiveUserDataFile(gdb::Database_t& geodata, gfi::Database_t* collections, const XferTypes_t& types,
                           const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                           tui::MessageBoxIntf_t& messageBox, const std::wstring& path) const;
  // Records the unreadable GPX file in the "GPXErrorLog" debug log and throws
  // glo::CommunicationsError_t.
  [[noreturn]] void LogInvalidGpxFile(const std::wstring& path, const std::wstring& error) const;

  uint32_t mModelType = 0;
  mutable std::set<std::wstring> mBaseMaps;
  std::unique_ptr<AsyncFileXferIntf_t> mAsyncTransfer;
  std::unique_ptr<TrackObserver_t> mTrackObserver;
};

}  // namespace gdx
