#include "GDX_DeviceXfer.h"

#include "FIL_File.h"
#include "GDX_DeviceServices.h"
#include "GLO_Time.h"
#include "impl/GDX_TalvexDeviceFileIntf.h"

namespace gdx {

DeviceXfer_t::DeviceXfer_t(const std::wstring& volumePath, const std::wstring& displayName)
    : mImpl(DeviceServices().VolumeXfer(volumePath, displayName)) {}

DeviceXfer_t::~DeviceXfer_t() = default;

std::wstring DeviceXfer_t::AbsolutePath(const std::wstring& path) const { return mImpl->AbsolutePath(path); }
void DeviceXfer_t::CreateDirectory(const std::wstring& path) const { mImpl->CreateDirectory(path); }
std::wstring DeviceXfer_t::DisplayName() const { return mImpl->DisplayName(); }
bool DeviceXfer_t::FileExists(const std::wstring& path) const { return mImpl->FileExists(path); }
bool DeviceXfer_t::DirectoryExists(const std::wstring& path) const { return mImpl->DirectoryExists(path); }
bool DeviceXfer_t::IsDirectory(const std::wstring& path) const { return mImpl->IsDirectory(path); }
uint64_t DeviceXfer_t::FileSize(const std::wstring& path) const { return mImpl->FileSize(path); }
uint64_t DeviceXfer_t::DirectorySize(const std::wstring& path) const { return mImpl->DirectorySize(path); }
void DeviceXfer_t::FindFiles(const std::wstring& pattern, std::vector<std::wstring>& files) const {
  mImpl->FindFiles(pattern, files);
}
uint64_t DeviceXfer_t::FreeSpace() const { return mImpl->FreeSpace(); }
uint64_t DeviceXfer_t::FreeSpace(const std::wstring& path) const { return mImpl->FreeSpace(path); }
std::shared_ptr<dsk::FileMedia_t> DeviceXfer_t::MediaPointer(const std::wstring& path, bool readOnly,
                                                              const std::wstring& text,
                                                              const thr::CancelRequested_t& cancel) const {
  return mImpl->MediaPointer(path, readOnly, text, cancel);
}
glo::Time_t DeviceXfer_t::ModificationDate(const std::wstring& path) const { return mImpl->ModificationDate(path); }
void DeviceXfer_t::ReceiveFile(const std::wstring& path, const std::wstring& localPath,
                               thr::PhasedProgress_t<thr::TransferPhase_t>& progress,
                               const thr::CancelRequested_t& cancel) const {
  mImpl->ReceiveFile(path, localPath, progress, cancel);
}
void DeviceXfer_t::ReceiveFileIfNeeded(const std::wstring& path, thr::PhasedProgress_t<thr::TransferPhase_t>& progress,
                                       const thr::CancelRequested_t& cancel) const {
  mImpl->ReceiveFileIfNeeded(path, progress, cancel);
}
void DeviceXfer_t::RecursiveFindFiles(const std::wstring& pattern, std::vector<std::wstring>& files) const {
  mImpl->RecursiveFindFiles(pattern, files);
}
std::wstring DeviceXfer_t::RelativePath(const std::wstring& path) const { return mImpl->RelativePath(path); }
void DeviceXfer_t::RemoveFile(const std::wstring& path) const { mImpl->RemoveFile(path); }
void DeviceXfer_t::RemoveFolderAndContents(const std::wstring& path) const { mImpl->RemoveFolderAndContents(path); }
void DeviceXfer_t::RenameFile(const std::wstring& from, const std::wstring& to) const { mImpl->RenameFile(from, to); }
void DeviceXfer_t::SendFile(fil::File_t& file, const std::wstring& path,
                            thr::PhasedProgress_t<thr::TransferPhase_t>& progress,
                            const thr::CancelRequested_t& cancel) const {
  mImpl->SendFile(file, path, progress, cancel);
}

XmlDeviceLocations_t::XmlDeviceLocations_t(const glo::SmartPtr_t<TalvexDeviceFileIntf_t>& descriptionFile,
                                           DeviceXferIntf_t& transfer)
    : mDescriptionFile(descriptionFile), mTransfer(transfer) {}

XmlDeviceLocations_t::~XmlDeviceLocations_t() = default;

}  // namespace gdx
