// The file transfer over a medium mounted as a folder of the computer, the file locations
// of a plain removable medium and of a described unit, and the two-way synchronisation of
// one file between a device and its cache folder.
//
// Device paths are relative to the medium's root ("/" separators, "\" accepted; a folder
// path ends with "/"); a path that already begins with the root is taken as it is. Every
// file the transfer touches stays inside the root: a path with "..", an absolute path
// elsewhere or a link leading out is refused (a query answers false, an operation throws
// gdx::CommunicationsError_t).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "GDX_DeviceXferIntf.h"
#include "GLO_SmartPtr.h"

namespace tui {
class MessageBoxIntf_t;
}

namespace gdx {

class TalvexDeviceFileIntf_t;

class DeviceXfer_t : public DeviceXferIntf_t {
 public:
  // The root ends with "/"; the display name is what error texts show.
  DeviceXfer_t(const std::wstring& root, const std::wstring& displayName);
  ~DeviceXfer_t() override;

  std::wstring AbsolutePath(const std::wstring& path) const override;
  // Makes the folder part of the path (up to its last "/"), missing parents included.
  void CreateDirectory(const std::wstring& path) const override;
  std::wstring DisplayName() const override;
  bool FileExists(const std::wstring& path) const override;
  bool DirectoryExists(const std::wstring& path) const override;
  bool IsDirectory(const std::wstring& path) const override;
  uint64_t FileSize(const std::wstring& path) const override;
  uint64_t DirectorySize(const std::wstring& path) const override;
  // A pattern holds at most one "*"; what follows it is an extension filter (case ignored)
  // unless it is empty or ".*". FindFiles searches the folder alone, RecursiveFindFiles 50
  // levels deep, never entering "Backups.backupdb", ".Trashes" or ".spotlight".
  void FindFiles(const std::wstring& pattern, std::vector<std::wstring>& files) const override;
  uint64_t FreeSpace() const override;
  uint64_t FreeSpace(const std::wstring& path) const override;
  std::shared_ptr<dsk::Media_t> MediaPointer(const std::wstring& path, bool readOnly, const std::wstring& text,
                                             const thr::CancelRequested_t& cancel) const override;
  glo::Time_t ModificationDate(const std::wstring& path) const override;
  bool ModificationDate(const std::wstring& path, const glo::Time_t& time) const override;
  glo::Time_t CreationDate(const std::wstring& path) const override;
  bool CreationDate(const std::wstring& path, const glo::Time_t& time) const override;
  // Phase 13 with the size + 2 as total, then a copy in 1 MiB blocks. A cancelled copy
  // removes the partial local file and ends with glo::Terminate_t.
  void ReceiveFile(const std::wstring& path, const std::wstring& localPath,
                   thr::PhasedProgress_t<thr::TransferPhase_t>& progress,
                   const thr::CancelRequested_t& cancel) const override;
  void ReceiveFileIfNeeded(const std::wstring& path, thr::PhasedProgress_t<thr::TransferPhase_t>& progress,
                           const thr::CancelRequested_t& cancel) const override;
  void RecursiveFindFiles(const std::wstring& pattern, std::vector<std::wstring>& files) const override;
  std::wstring RelativePath(const std::wstring& path) const override;
  void RemoveFile(const std::wstring& path) const override;
  void RemoveFolderAndContents(const std::wstring& path) const override;
  void RenameFile(const std::wstring& from, const std::wstring& to) const override;
  // Copies the rest of the open file to path + "_tmp" and moves that over the path. A
  // cancelled copy removes the "_tmp" file, keeps the file at the path and ends with
  // glo::Terminate_t; a failed move is a communications error and removes it too.
  void SendFile(fil::File_t& file, const std::wstring& path, thr::PhasedProgress_t<thr::TransferPhase_t>& progress,
                const thr::CancelRequested_t& cancel) const override;
  // A reader with a cache of 12 pages of 4096 bytes.
  std::unique_ptr<fil::FileIntf_t> OpenReadOnlyFile(const std::wstring& path) const override;

  const std::wstring& Root() const { return mRoot; }

 private:
  // The absolute path as the system's text, confined to the root; empty when it leads out.
  std::string SystemPath(const std::wstring& path) const;
  // The same, or an error naming the path.
  std::string ConfinedSystemPath(const std::wstring& path) const;
  void Find(const std::wstring& pattern, std::vector<std::wstring>& files, int maxDepth) const;

  std::wstring mRoot;
  std::wstring mDisplayName;
};

// The standard folders of a plain removable medium (no description file).
class RemovableMediaLocations_t : public FileLocationIntf_t {
 public:
  explicit RemovableMediaLocations_t(DeviceXferIntf_t& transfer) : mTransfer(transfer) {}
  DeviceXferIntf_t& Transfer() const { return mTransfer; }

  std::wstring LocationForXfer(const std::wstring& dataType, const std::wstring& identifier,
                               const std::wstring& defaultPath, const std::wstring& baseName,
                               XferDirection_t direction) const override;
  using FileLocationIntf_t::LocationsForXfer;
  void LocationsForXfer(const std::wstring& dataType, const std::wstring& identifier, const std::wstring& defaultPath,
                        const std::wstring& baseName, XferDirection_t direction,
                        std::vector<std::wstring>& out) const override;
  // The search patterns of the data type and format, in search order.
  static std::vector<std::wstring> Patterns(const std::wstring& dataType, const std::wstring& identifier,
                                            XferDirection_t direction);

 private:
  DeviceXferIntf_t& mTransfer;
};

// The places a described unit's description file gives, searched over the unit's
// transfer.
class XmlDeviceLocations_t : public FileLocationIntf_t {
 public:
  XmlDeviceLocations_t(const glo::SmartPtr_t<TalvexDeviceFileIntf_t>& descriptionFile, DeviceXferIntf_t& transfer);
  ~XmlDeviceLocations_t() override;
  const glo::SmartPtr_t<TalvexDeviceFileIntf_t>& DescriptionFile() const { return mDescriptionFile; }
  DeviceXferIntf_t& Transfer() const { return mTransfer; }

  std::wstring LocationForXfer(const std::wstring& dataType, const std::wstring& identifier,
                               const std::wstring& defaultPath, const std::wstring& baseName,
                               XferDirection_t direction) const override;
  using FileLocationIntf_t::LocationsForXfer;
  void LocationsForXfer(const std::wstring& dataType, const std::wstring& identifier, const std::wstring& defaultPath,
                        const std::wstring& baseName, XferDirection_t direction,
                        std::vector<std::wstring>& out) const override;

 private:
  glo::SmartPtr_t<TalvexDeviceFileIntf_t> mDescriptionFile;
  DeviceXferIntf_t& mTransfer;
};

// Copies the device file to the cache unless the cache copy has the device file's
// modification time; stamps the copy with it. True when it copied.
bool SyncDeviceFileToCacheFile(const DeviceXferIntf_t& transfer, const std::wstring& devicePath,
                               const std::wstring& cachePath, const thr::CancelRequested_t& cancel,
                               thr::PhasedProgress_t<thr::TransferPhase_t>& progress);
// Sends the cache file unless the device file has its modification time; a file larger
// than the room there tells the user ("IDS_GDX_48") and ends with glo::ExitThread_t. After
// the send the cache file gets the device file's new time. True when it sent.
bool SyncCacheFileToDevice(const DeviceXferIntf_t& transfer, const std::wstring& cachePath,
                           const std::wstring& devicePath, const thr::CancelRequested_t& cancel,
                           thr::PhasedProgress_t<thr::TransferPhase_t>& progress, tui::MessageBoxIntf_t& messageBox);

}  // namespace gdx
