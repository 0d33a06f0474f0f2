// A mounted volume without a usable description file of its own, as a device: a memory
// card (in a card reader, or inside a unit that shows its card as a second volume) or a
// USB stick. Its data lives in a fixed layout under the folder "Talvex" at the volume's
// root; its unit id is kept in the card id file "Id.txt" there, and a unit that should not
// show the volume finds the empty file ".talvex.hidden". Every file operation goes through
// the medium's file transfer interface.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GDX_Device.h"
#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"

namespace gdx {

class TalvexDeviceFileIntf_t;

class RemovableMedia_t : public Device_t {
 public:
  // The medium of the mounted volume at the path (both wide texts).
  RemovableMedia_t(const std::wstring& volumePath, const std::wstring& displayName);
  // A medium without transfer or location interface and without volume path; a subclass
  // installs its own interfaces and then calls InitUnitId.
  explicit RemovableMedia_t(const std::wstring& displayName);
  // Copies the identity, the volume and the capabilities with new interfaces over the
  // volume; neither the parent description file nor the card id file. A medium without
  // volume path cannot be copied.
  RemovableMedia_t(const RemovableMedia_t& other);
  RemovableMedia_t& operator=(const RemovableMedia_t&) = delete;
  ~RemovableMedia_t() override;

  // ---- Model, locations and capabilities ----
  std::wstring DisplayName() const override;
  int ModelType() const override;
  Capabilities_t Capabilities() const override;
  std::vector<std::wstring> MapLocations() const override;
  std::vector<std::wstring> BaseMapLocations() const override;
  void ReceiveSonarRecording(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                             TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox, const std::wstring& path,
                             const std::wstring& folder) override;
  uint64_t ReceiveMapSpace() const override;
  std::vector<int> SupportedJnxFileFormats() const override;
  bool SupportsFileIntf() const override;
  bool SupportsFileLocationIntf() const override;
  DeviceXferIntf_t* GetFileXferIntf() override;
  AsyncFileXferIntf_t* GetAsyncFileXferIntf() override;
  FileLocationIntf_t* GetFileLocationIntf() override;
  glo::Optional_t<win::UniqueDeviceId_t> UniqueDeviceId() const override;
  // The volume path; the parent is the USB unit that carries the volume.
  std::wstring DevicePath() const override;
  std::wstring ParentDevicePath() const override;

  // Stores the volume path and establishes the unit id from the card id file, writing a
  // new one when there is none. Never fails: on failure the unit id stays unset.
  void InitUnitId(const std::wstring& volumePath);
  // The volume path, or an empty text when unset.
  std::wstring VolumePrefix() const;
  const glo::Optional_t<std::wstring>& UnitId() const { return mUnitId; }

  // Absolute paths of the standard locations.
  std::wstring AdmPath() const;
  std::wstring GpxPath() const;
  std::wstring FitActivitiesPath() const;
  std::wstring FitLocationsPath() const;
  std::wstring StandardMapFilePath() const;
  // The absolute form of folder + "/" + baseName + "." + extension.
  std::wstring LocationForXfer(const std::wstring& extension, const std::wstring& folder,
                               const std::wstring& baseName) const;
  // The absolute paths of the files with the extension (without regard to case) in and
  // below the folder, in the order found; when there is none, the one path of the
  // default name (existing or not), or no path when the default name is empty.
  virtual std::vector<std::wstring> LocationsForXfer(const std::wstring& extension, const std::wstring& folder,
                                                     const std::wstring& defaultBaseName) const;
  // Free bytes at the path: the volume's plus the size of a file already there.
  uint64_t BytesAvailable(const std::wstring& path) const;

  // Resets the capability set to a plain medium's 23 capabilities.
  virtual void InitCapabilities();
  // Takes the description file of the unit that hosts the medium (may be empty); sending
  // several map images and named-trails databases then follows the unit.
  void ParentDeviceFile(const glo::SmartPtr_t<const TalvexDeviceFileIntf_t>& descriptionFile);
  const glo::SmartPtr_t<const TalvexDeviceFileIntf_t>& ParentDescriptionFile() const { return mParentFile; }

  void SendHideFile() const;
  void RemoveHideFile() const;
  bool IsHidden() const;

  // ---- User-data transfers ----
  void SendDatabase(gdb::Database_t& database, const XferTypes_t& types, const thr::CancelRequested_t& cancel,
                    TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) override;
  void SendDatabase(gfi::Database_t& database, const XferTypes_t& types, const thr::CancelRequested_t& cancel,
                    TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                    const std::wstring& path) override;
  void ReceiveDatabase(gdb::Database_t& database, const XferTypes_t& types, const thr::CancelRequested_t& cancel,
                       TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) override;
  void ReceiveDatabase(gfi::Database_t& database, const XferTypes_t& types, const thr::CancelRequested_t& cancel,
                       TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                       const std::wstring& path) override;
  using Device_t::ReceiveFitnessDatabase;
  void ReceiveFitnessDatabase(gdb::Database_t& database, TrackFileMap_t& trackFiles, const XferTypes_t& types,
                              const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                              tui::MessageBoxIntf_t& messageBox) override;
  void ReceiveGeotaggedPhoto(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                             TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox, const std::wstring& path,
                             const std::wstring& folder) override;
  void ReceiveKmlOverlay(gdb::Database_t& database, const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                         tui::MessageBoxIntf_t& messageBox, const std::wstring& path,
                         const std::wstring& folder) override;
  void ReceiveJnxOverlay(gdb::Database_t& database, const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                         tui::MessageBoxIntf_t& messageBox, const std::wstring& path,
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
  virtual void SendFile(fil::File_t& file, const std::wstring& path, TransferProgress_t& progress,
                        const thr::CancelRequested_t& cancel);

  void SendDatabaseFile(gdb::Database_t& database, const XferTypes_t& types, const thr::CancelRequested_t& cancel,
                        TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox, const std::wstring& path);
  void ReceiveDatabaseFile(gdb::Database_t& database, const XferTypes_t& types, const thr::CancelRequested_t& cancel,
                           TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox, const std::wstring& path);
  void ReceiveDatabase(gfi::Database_t& database, const XferTypes_t& types, const thr::CancelRequested_t& cancel,
                       TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox, const std::wstring& path,
                       const std::wstring& temporaryFilePath);
  void ReceiveFitLocation(TransferProgress_t& progress, const std::wstring& path, gdb::Database_t& database,
                          const thr::CancelRequested_t& cancel);
  void ReceiveFitActivities(TransferProgress_t& progress, const std::wstring& path, gdb::Database_t& database,
                            const thr::CancelRequested_t& cancel);

  // ---- Map transfer ----
  // The absolute path of the map image on the medium for the direction.
  std::wstring LocationForMapXfer(const gdb::Database_t& database, XferDirection_t direction) const;
  bool SupportsMapXfer(tui::MessageBoxIntf_t& messageBox) const override;
  void BuildMapImage(gdb::Database_t& database, const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                     tui::MessageBoxIntf_t& messageBox, win::SmartTempFile_t& imageFile) const override;
  void SendMapImage(win::SmartTempFile_t& imageFile, gdb::Database_t& database, const std::wstring& mapSetName,
                    const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                    tui::MessageBoxIntf_t& messageBox) const override;
  void AdditionalFilesInfo(const std::set<uint32_t>& productIds, AdditionalFiles_t& files,
                           uint64_t& totalSize) const override;
  void SendAdditionalFiles(const std::set<uint32_t>& productIds, const thr::CancelRequested_t& cancel,
                           TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) const override;
  void ReceiveSupplementalMaps(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                               TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) const override;

 protected:
  // For subclasses that install their own interfaces.
  void SetFileXferIntf(std::unique_ptr<DeviceXferIntf_t> transfer);
  void SetFileLocationIntf(std::unique_ptr<FileLocationIntf_t> locations);
  Capabilities_t& CapabilitySet() { return mCapabilities; }

 private:
  class DatabaseObserver_t;

  DeviceXferIntf_t& Transfer() const;

  glo::Optional_t<unsigned int> mNumericUnitId;
  glo::Optional_t<std::wstring> mVolumePath;
  glo::Optional_t<std::wstring> mUnitId;
  std::wstring mDisplayName;
  std::unique_ptr<DeviceXferIntf_t> mTransfer;
  std::unique_ptr<FileLocationIntf_t> mLocations;
  std::unique_ptr<AsyncFileXferIntf_t> mAsyncTransfer;
  glo::SmartPtr_t<const TalvexDeviceFileIntf_t> mParentFile;
  Capabilities_t mCapabilities;
  std::unique_ptr<DatabaseObserver_t> mObserver;
};

}  // namespace gdx
