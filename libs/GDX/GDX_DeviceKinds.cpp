#include "GDX_DeviceKinds.h"

#include "BASE_Exception.h"
#include "FIL_File.h"
#include "GDX_DeviceXfer.h"
#include "GDX_Gps.h"
#include "GLO_Time.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"
#include "WIN_FileOps.h"
#include "WIN_TempFile.h"
#include "impl/GDX_TalvexDeviceFileFactory.h"
#include "impl/GDX_TalvexDeviceFileIntf.h"
#include "GDX_TalvexXmlDevice.h"

namespace gdx {

TalvexMassStorage_t::TalvexMassStorage_t(const std::wstring& root, const std::wstring& descriptionPath,
                                         const TalvexDeviceFileFactoryIntf_t& factory)
    : mDescriptionPath(descriptionPath) {
  mDescriptionFile = glo::SmartPtr_t<TalvexDeviceFileIntf_t>(factory.GetDeviceFile(descriptionPath).release());
  GetDeviceModelType();
  mTransfer = std::make_unique<DeviceXfer_t>(root, DisplayName());
  mLocations = std::make_unique<XmlDeviceLocations_t>(mDescriptionFile, *mTransfer);
  mUnitId = ReceiveUnitId();
  mVolumePath = VolumePrefix();
}

TalvexMassStorage_t::~TalvexMassStorage_t() {
  // The locations refer to the transfer: they go first.
  mLocations.reset();
}

std::wstring TalvexMassStorage_t::XmlFilePath() const { return mDescriptionPath; }

glo::Optional_t<win::UniqueDeviceId_t> TalvexMassStorage_t::UniqueDeviceId() const {
  return win::UniqueDeviceId_t(mUnitId, mVolumePath, glo::Optional_t<std::wstring>());
}

bool TalvexMassStorage_t::EnsureFileIsMarkedUnread(const std::wstring& path) const {
  if (HasUnreadFile()) return true;
  const std::wstring sent = mTransfer->RelativePath(path);
  if (!mTransfer->FileExists(sent)) return false;
  const glo::Time_t before(mTransfer->ModificationDate(sent).Seconds() - 1);
  const std::vector<std::wstring> outputs =
      mDescriptionFile->LocationForXfer(gcGPSData, gcGPX, L"Talvex", L"Temp", Receive);
  if (outputs.empty()) return true;
  const std::wstring output = mTransfer->AbsolutePath(outputs.front());
  if (!mTransfer->FileExists(mTransfer->RelativePath(output))) return true;
  return win::SetFileWriteTimeStamp(output, before);
}

void TalvexMassStorage_t::ReceiveSonarRecording(gdb::Database_t&, const thr::CancelRequested_t&, TransferProgress_t&,
                                                tui::MessageBoxIntf_t&, const std::wstring&, const std::wstring&) {
  BASE_ASSERT(false);
}

ProxyTalvexMassStorage_t::ProxyTalvexMassStorage_t(const std::wstring& root, const std::wstring& descriptionPath,
                                                   const TalvexDeviceFileFactoryIntf_t& factory)
    : TalvexMassStorage_t(root, descriptionPath, factory), mHideable(std::make_unique<MassStorageHidable_t>(*this)) {}

ProxyTalvexMassStorage_t::~ProxyTalvexMassStorage_t() = default;

bool ProxyTalvexMassStorage_t::SupportsHideableIntf() const { return true; }

HideableIntf_t& ProxyTalvexMassStorage_t::GetHideableIntf() { return *mHideable; }

void MassStorageHidable_t::SendHideFile() {
  win::SmartTempFile_t marker(L"hide", 0);
  fil::File_t file(marker.Path(), fil::FileIntf_t::eOpenForRead);
  TransferProgress_t progress;
  const thr::CancelRequestedFunctor_t never;
  mDevice->GetFileXferIntf()->SendFile(file, kMarker, progress, never);
}

void MassStorageHidable_t::RemoveHideFile() {
  DeviceXferIntf_t& xfer = *mDevice->GetFileXferIntf();
  const std::wstring marker = xfer.RelativePath(xfer.AbsolutePath(kMarker));
  if (xfer.FileExists(marker)) xfer.RemoveFile(marker);
}

bool MassStorageHidable_t::IsHidden() const {
  DeviceXferIntf_t& xfer = *mDevice->GetFileXferIntf();
  return xfer.FileExists(xfer.RelativePath(xfer.AbsolutePath(kMarker)));
}
TalvexMtpDevice_t::~TalvexMtpDevice_t() = default;
MtpRemovableMedia_t::MtpRemovableMedia_t(const std::wstring& displayName) : RemovableMedia_t(displayName) {}
MtpRemovableMedia_t::~MtpRemovableMedia_t() = default;
DeviceDb_t::~DeviceDb_t() = default;

}  // namespace gdx
