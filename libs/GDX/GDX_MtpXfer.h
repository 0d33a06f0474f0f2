// The file transfer of one MTP storage. The device layer works with paths; an MTP unit has
// objects with handles. Each storage is mirrored as a folder tree of empty placeholder
// files below the application's temporary folder, and every path is mapped to its object
// through the storage's object map, keyed by the path's key. A file's content reaches its
// placeholder only when it is received. Names the unit supplies are made safe path
// components, and no local file operation leaves the storage's mirror folder.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "GDX_DeviceXferIntf.h"
#include "MTP_Object.h"

namespace gdx {

class MtpXfer_t : public DeviceXferIntf_t {
 public:
  // The description file's path relative to the storage root.
  static constexpr const wchar_t* kTalvexDeviceXmlPath = L"Talvex/TalvexDevice.xml";

  // Lays out the mirror, deletes any mirror left from before and scans the storage.
  MtpXfer_t(const std::wstring& pnpId, const std::wstring& productName, const mtp::Object_t& storage);
  // Every field and the object map; no scan and no local change.
  MtpXfer_t(const MtpXfer_t& other);
  MtpXfer_t& operator=(const MtpXfer_t&) = delete;
  ~MtpXfer_t() override;

  std::wstring AbsolutePath(const std::wstring& path) const override;
  void CreateDirectory(const std::wstring& path) const override;
  std::wstring DisplayName() const override;
  bool FileExists(const std::wstring& path) const override;
  bool FileExists(const std::wstring& path, const thr::CancelRequested_t& cancel) const override;
  bool DirectoryExists(const std::wstring& path) const override;
  bool IsDirectory(const std::wstring& path) const override;
  uint64_t FileSize(const std::wstring& path) const override;
  uint64_t DirectorySize(const std::wstring& path) const override;
  void FindFiles(const std::wstring& pattern, std::vector<std::wstring>& files) const override;
  uint64_t FreeSpace() const override;
  uint64_t FreeSpace(const std::wstring& path) const override;
  std::shared_ptr<dsk::Media_t> MediaPointer(const std::wstring& path, bool readOnly, const std::wstring& text,
                                             const thr::CancelRequested_t& cancel) const override;
  glo::Time_t ModificationDate(const std::wstring& path) const override;
  bool ModificationDate(const std::wstring& path, const glo::Time_t& time) const override;
  glo::Time_t CreationDate(const std::wstring& path) const override;
  bool CreationDate(const std::wstring& path, const glo::Time_t& time) const override;
  void ReceiveFile(const std::wstring& path, const std::wstring& localPath,
                   thr::PhasedProgress_t<thr::TransferPhase_t>& progress,
                   const thr::CancelRequested_t& cancel) const override;
  void ReceiveFileIfNeeded(const std::wstring& path, thr::PhasedProgress_t<thr::TransferPhase_t>& progress,
                           const thr::CancelRequested_t& cancel) const override;
  void RecursiveFindFiles(const std::wstring& pattern, std::vector<std::wstring>& files) const override;
  void RecursiveFindFiles(const std::wstring& pattern, std::vector<std::wstring>& files,
                          const thr::CancelRequested_t& cancel) const override;
  std::wstring RelativePath(const std::wstring& path) const override;
  void RemoveFile(const std::wstring& path) const override;
  void RemoveFolderAndContents(const std::wstring& path) const override;
  void RenameFile(const std::wstring& from, const std::wstring& to) const override;
  // A unit that does not take the file: gdx::CommunicationsError_t.
  void SendFile(fil::File_t& file, const std::wstring& path, thr::PhasedProgress_t<thr::TransferPhase_t>& progress,
                const thr::CancelRequested_t& cancel) const override;
  std::unique_ptr<fil::FileIntf_t> OpenReadOnlyFile(const std::wstring& path) const override;
  uint64_t TotalDiskSpace() const;

  // Lists the folders on the way to the path not yet listed and mirrors them.
  void ScanFileSystem(const std::wstring& path) const;
  // Deletes the mirror and scans the storage from its root again.
  void ScanFileSystem() const;
  // The unit and object of a local mirror path (not resolved first); not in the map:
  // gdx::CommunicationsError_t.
  std::pair<std::wstring, std::wstring> MtpFileId(const std::wstring& path) const;
  // The entries below the path in key order, relative where they lie in the mirror.
  void GetFilesAndDirectories(const std::wstring& path, const thr::CancelRequested_t& cancel,
                              std::vector<std::wstring>& out, bool includeMakerListed, bool scanSubFolders) const;
  void RemoveFolder(const std::wstring& path) const;
  void RemoveFolderAndContents(const std::wstring& path, const thr::CancelRequested_t& cancel) const;
  // Deletes the storage's mirror folder, never anything outside it.
  void RemoveFileSystem() const;

  const mtp::Tree_t& FileSystem() const { return mTree; }
  const mtp::Object_t& Storage() const { return mStorage; }
  const std::wstring& StorageObject() const { return mStorage.key; }
  const std::wstring& VolumePrefix() const { return mVolumePrefix; }
  const std::wstring& PnpId() const { return mPnpId; }
  // The folder every mirror of the unit's storages lies in.
  const std::wstring& MirrorBase() const { return mStorage.parentPath; }

 private:
  // The mirror path of the path when it lies inside the storage's mirror folder; otherwise
  // gdx::CommunicationsError_t.
  std::wstring Confined(const std::wstring& path) const;
  const mtp::Object_t* Entry(const std::wstring& resolved) const;
  void Mirror() const;
  void Find(const std::wstring& pattern, std::vector<std::wstring>& files, const thr::CancelRequested_t* cancel,
            bool recursive) const;

  std::wstring mDisplayName;
  std::wstring mPnpId;
  std::wstring mVolumePrefix;
  mtp::Object_t mStorage;
  mutable mtp::Tree_t mTree;
};

}  // namespace gdx
