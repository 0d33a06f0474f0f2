// The file-transfer interface of a device: every file operation on a unit's or a card's
// volume goes through it. Paths may be absolute or relative to the device's root. An
// operation that a transfer does not implement fails with gdx::CommunicationsError_t
// naming it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace dsk {
class Media_t;
}
namespace fil {
class File_t;
class FileIntf_t;
}  // namespace fil
namespace glo {
class Time_t;
}
namespace thr {
class CancelRequested_t;
enum TransferPhase_t : int32_t;
template <class P>
class PhasedProgress_t;
}  // namespace thr

namespace gdx {

// 0 toward the device, 1 from it (GDX_Device.h).
enum XferDirection_t : int32_t;

class DeviceXferIntf_t {
 public:
  virtual ~DeviceXferIntf_t();
  // The absolute form of a path on the device.
  virtual std::wstring AbsolutePath(const std::wstring& path) const = 0;
  virtual void CreateDirectory(const std::wstring& path) const;
  virtual std::wstring DisplayName() const;
  virtual bool FileExists(const std::wstring& path) const = 0;
  virtual bool FileExists(const std::wstring& path, const thr::CancelRequested_t& cancel) const;
  virtual bool DirectoryExists(const std::wstring& path) const;
  virtual bool IsDirectory(const std::wstring& path) const;
  virtual uint64_t FileSize(const std::wstring& path) const;
  virtual uint64_t DirectorySize(const std::wstring& path) const;
  // The files matching the pattern (folder + "/*." + extension) in the folder, one level
  // deep, appended as relative paths.
  virtual void FindFiles(const std::wstring& pattern, std::vector<std::wstring>& files) const;
  // Free bytes of the volume; with a path, plus the size of the file already there.
  virtual uint64_t FreeSpace() const;
  virtual uint64_t FreeSpace(const std::wstring& path) const;
  // The file at the path as disk media, for reading it as a disk image.
  virtual std::shared_ptr<dsk::Media_t> MediaPointer(const std::wstring& path, bool readOnly,
                                                          const std::wstring& text,
                                                          const thr::CancelRequested_t& cancel) const;
  virtual glo::Time_t ModificationDate(const std::wstring& path) const;
  // Set the time of an existing file; whether that worked.
  virtual bool ModificationDate(const std::wstring& path, const glo::Time_t& time) const;
  virtual glo::Time_t CreationDate(const std::wstring& path) const;
  virtual bool CreationDate(const std::wstring& path, const glo::Time_t& time) const;
  // Copies the file at the device path to the local path (phase 13, the size plus 2 as
  // total); larger than 4,294,967,295 bytes: base::except::OutOfRange_t.
  virtual void ReceiveFile(const std::wstring& path, const std::wstring& localPath,
                           thr::PhasedProgress_t<thr::TransferPhase_t>& progress,
                           const thr::CancelRequested_t& cancel) const;
  // Fetches the file first where the device needs that (nothing on a mounted volume).
  virtual void ReceiveFileIfNeeded(const std::wstring& path, thr::PhasedProgress_t<thr::TransferPhase_t>& progress,
                                   const thr::CancelRequested_t& cancel) const;
  // As FindFiles, down to 50 levels, system folders skipped.
  virtual void RecursiveFindFiles(const std::wstring& pattern, std::vector<std::wstring>& files) const;
  virtual void RecursiveFindFiles(const std::wstring& pattern, std::vector<std::wstring>& files,
                                  const thr::CancelRequested_t& cancel) const;
  // The device-relative form of an absolute path on the device (other paths unchanged).
  virtual std::wstring RelativePath(const std::wstring& path) const = 0;
  virtual void RemoveFile(const std::wstring& path) const;
  virtual void RemoveFolderAndContents(const std::wstring& path) const;
  virtual void RenameFile(const std::wstring& from, const std::wstring& to) const;
  // Copies the open file to path + "_tmp", then moves that over the path.
  virtual void SendFile(fil::File_t& file, const std::wstring& path,
                        thr::PhasedProgress_t<thr::TransferPhase_t>& progress,
                        const thr::CancelRequested_t& cancel) const;
  // A reader of the file, empty when it does not exist.
  virtual std::unique_ptr<fil::FileIntf_t> OpenReadOnlyFile(const std::wstring& path) const;

 protected:
  // Throws gdx::CommunicationsError_t: the transfer does not implement the operation.
  [[noreturn]] void NotImplemented(const char* operation) const;
};

// Where a device keeps the files of a data type in a format (data types and format
// identifiers of the description-file vocabulary). Results are paths relative to the
// device's root; an empty text or list means that there is no location.
class FileLocationIntf_t {
 public:
  virtual ~FileLocationIntf_t();
  // The one file to write or read (direction: 0 toward the device, 1 from it).
  virtual std::wstring LocationForXfer(const std::wstring& dataType, const std::wstring& identifier,
                                       const std::wstring& defaultPath, const std::wstring& baseName,
                                       XferDirection_t direction) const = 0;
  // The matching files that exist, or one proposed path made of the base name.
  virtual void LocationsForXfer(const std::wstring& dataType, const std::wstring& identifier,
                                const std::wstring& defaultPath, const std::wstring& baseName, XferDirection_t direction,
                                std::vector<std::wstring>& out) const = 0;
  // The same for each identifier in turn, the results appended in that order.
  virtual void LocationsForXfer(const std::wstring& dataType, const std::vector<std::wstring>& identifiers,
                                const std::wstring& defaultPath, const std::wstring& baseName, XferDirection_t direction,
                                std::vector<std::wstring>& out) const;
};

// The asynchronous file transfer of a device that has one; no device here does.
class AsyncFileXferIntf_t {
 public:
  virtual ~AsyncFileXferIntf_t();
};

// A device that can be hidden from the device lists by a marker on it.
class HideableIntf_t {
 public:
  virtual ~HideableIntf_t();
  virtual void SendHideFile() = 0;
  virtual void RemoveHideFile() = 0;
  virtual bool IsHidden() const = 0;
};

}  // namespace gdx
