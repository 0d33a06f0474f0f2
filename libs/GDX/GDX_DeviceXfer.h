// The file transfer over a mounted volume, and the file locations of a removable medium
// over a transfer. The work is the device services' (GDX_DeviceServices.h).
#pragma once

#include <memory>
#include <string>

#include "GDX_DeviceXferIntf.h"
#include "GLO_SmartPtr.h"

namespace gdx {

class DeviceXfer_t : public DeviceXferIntf_t {
 public:
  DeviceXfer_t(const std::wstring& volumePath, const std::wstring& displayName);
  ~DeviceXfer_t() override;

  std::wstring AbsolutePath(const std::wstring& path) const override;
  void CreateDirectory(const std::wstring& path) const override;
  std::wstring DisplayName() const override;
  bool FileExists(const std::wstring& path) const override;
  bool DirectoryExists(const std::wstring& path) const override;
  bool IsDirectory(const std::wstring& path) const override;
  uint64_t FileSize(const std::wstring& path) const override;
  uint64_t DirectorySize(const std::wstring& path) const override;
  void FindFiles(const std::wstring& pattern, std::vector<std::wstring>& files) const override;
  uint64_t FreeSpace() const override;
  uint64_t FreeSpace(const std::wstring& path) const override;
  std::shared_ptr<dsk::FileMedia_t> MediaPointer(const std::wstring& path, bool readOnly, const std::wstring& text,
                                                  const thr::CancelRequested_t& cancel) const override;
  glo::Time_t ModificationDate(const std::wstring& path) const override;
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
  void SendFile(fil::File_t& file, const std::wstring& path, thr::PhasedProgress_t<thr::TransferPhase_t>& progress,
                const thr::CancelRequested_t& cancel) const override;

 private:
  std::unique_ptr<DeviceXferIntf_t> mImpl;
};

// The file locations of a removable medium: its standard folders.
class RemovableMediaLocations_t : public FileLocationIntf_t {
 public:
  explicit RemovableMediaLocations_t(DeviceXferIntf_t& transfer) : mTransfer(transfer) {}
  DeviceXferIntf_t& Transfer() const { return mTransfer; }

 private:
  DeviceXferIntf_t& mTransfer;
};

class TalvexDeviceFileIntf_t;

// The file locations of a described unit per data type, taken from its description file
// over the unit's transfer.
class XmlDeviceLocations_t : public FileLocationIntf_t {
 public:
  XmlDeviceLocations_t(const glo::SmartPtr_t<TalvexDeviceFileIntf_t>& descriptionFile, DeviceXferIntf_t& transfer);
  ~XmlDeviceLocations_t() override;
  const glo::SmartPtr_t<TalvexDeviceFileIntf_t>& DescriptionFile() const { return mDescriptionFile; }
  DeviceXferIntf_t& Transfer() const { return mTransfer; }

 private:
  glo::SmartPtr_t<TalvexDeviceFileIntf_t> mDescriptionFile;
  DeviceXferIntf_t& mTransfer;
};

}  // namespace gdx
