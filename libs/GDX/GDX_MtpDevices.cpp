// The device objects of MTP storages: the described unit, the unit with a broken
// description file and the removable medium, each over its storage's MTP transfer.
#include "BASE_Exception.h"
#include "GDX_DeviceKinds.h"
#include "GDX_DeviceXfer.h"
#include "GDX_MtpXfer.h"
#include "impl/GDX_TalvexDeviceFileFactory.h"

namespace gdx {

TalvexMtpDevice_t::TalvexMtpDevice_t() = default;

TalvexMtpDevice_t::TalvexMtpDevice_t(std::unique_ptr<MtpXfer_t>& transfer, glo::AutoPtr<TalvexDeviceFileIntf_t> file,
                                     const TalvexDeviceFileFactoryIntf_t&) {
  mMtpTransfer = transfer.get();
  mTransfer = std::move(transfer);
  mPnpId = mMtpTransfer->PnpId();
  mDescriptionFile = glo::SmartPtr_t<TalvexDeviceFileIntf_t>(file.release());
  mLocations = std::make_unique<XmlDeviceLocations_t>(mDescriptionFile, *mTransfer);
  GetDeviceModelType();
  mUnitId = ReceiveUnitId();
  mVolume = mMtpTransfer->VolumePrefix();
}

TalvexMtpDevice_t::TalvexMtpDevice_t(const TalvexMtpDevice_t& other, const TalvexDeviceFileFactoryIntf_t& factory)
    : TalvexXmlDevice_t(other), mPnpId(other.mPnpId) {
  auto copy = std::make_unique<MtpXfer_t>(*other.mMtpTransfer);
  mMtpTransfer = copy.get();
  mTransfer = std::move(copy);
  mDescriptionFile = glo::SmartPtr_t<TalvexDeviceFileIntf_t>(
      factory.GetDeviceFile(mMtpTransfer->AbsolutePath(MtpXfer_t::kTalvexDeviceXmlPath)).release());
  mLocations = std::make_unique<XmlDeviceLocations_t>(mDescriptionFile, *mTransfer);
  mUnitId = ReceiveUnitId();
  mVolume = VolumePrefix();
}

TalvexMtpDevice_t::~TalvexMtpDevice_t() {
  // The locations refer to the transfer: they go first.
  mLocations.reset();
}

std::wstring TalvexMtpDevice_t::MtpDeviceKey() const { return mPnpId; }

std::wstring TalvexMtpDevice_t::UniqueId() const { return mPnpId + L"/" + StorageObject(); }

const std::wstring& TalvexMtpDevice_t::StorageObject() const {
  BASE_ASSERT(mMtpTransfer != nullptr);
  return mMtpTransfer->StorageObject();
}

std::wstring TalvexMtpDevice_t::DisplayName() const {
  if (!mDisplayName.empty()) return mDisplayName;
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  const glo::Optional_t<std::wstring> name = mDescriptionFile->DisplayName();
  std::wstring& cache = const_cast<std::wstring&>(mDisplayName);
  cache = (name.IsKnown() && !name.Value().empty()) ? name.Value() : mDescriptionFile->ModelDescription();
  return cache;
}

std::wstring TalvexMtpDevice_t::XmlFilePath() const {
  BASE_ASSERT(mMtpTransfer != nullptr);
  return mMtpTransfer->AbsolutePath(MtpXfer_t::kTalvexDeviceXmlPath);
}

bool TalvexMtpDevice_t::EnsureFileIsMarkedUnread(const std::wstring&) const { return true; }

void TalvexMtpDevice_t::ReceiveMapJnxOverlay(gdb::Database_t&, const thr::CancelRequested_t&, const std::wstring&) {}

glo::Optional_t<win::UniqueDeviceId_t> TalvexMtpDevice_t::UniqueDeviceId() const {
  return win::UniqueDeviceId_t(mUnitId, mVolume, mUnset);
}

InvalidTalvexMtpDevice_t::InvalidTalvexMtpDevice_t(const std::wstring& productName, const std::wstring& partNumber,
                                                   std::unique_ptr<MtpXfer_t>& transfer)
    : InvalidXmlDevice_t(transfer->DisplayName(), partNumber),
      mPnpId(transfer->PnpId()),
      mProductName(productName),
      mMtpTransfer(transfer.get()) {
  SetFileXferIntf(std::move(transfer));
  SetFileLocationIntf(std::make_unique<RemovableMediaLocations_t>(*mMtpTransfer));
}

InvalidTalvexMtpDevice_t::InvalidTalvexMtpDevice_t(const InvalidTalvexMtpDevice_t& other)
    : InvalidXmlDevice_t(other), mPnpId(other.mPnpId), mProductName(other.mProductName) {
  auto copy = std::make_unique<MtpXfer_t>(*other.mMtpTransfer);
  mMtpTransfer = copy.get();
  SetFileXferIntf(std::move(copy));
  SetFileLocationIntf(std::make_unique<RemovableMediaLocations_t>(*mMtpTransfer));
}

InvalidTalvexMtpDevice_t::~InvalidTalvexMtpDevice_t() { SetFileLocationIntf(nullptr); }

std::wstring InvalidTalvexMtpDevice_t::UniqueId() const { return mPnpId + L"/" + mMtpTransfer->StorageObject(); }

void InvalidTalvexMtpDevice_t::RemoveTalvexDeviceFile() { mMtpTransfer->RemoveFile(MtpXfer_t::kTalvexDeviceXmlPath); }

MtpRemovableMedia_t::MtpRemovableMedia_t(const std::wstring& displayName) : RemovableMedia_t(displayName) {}

MtpRemovableMedia_t::MtpRemovableMedia_t(const std::wstring& productName, const std::wstring& displayName,
                                         std::unique_ptr<MtpXfer_t>& transfer)
    : RemovableMedia_t(displayName), mPnpId(transfer->PnpId()), mProductName(productName), mMtpTransfer(transfer.get()) {
  SetFileXferIntf(std::move(transfer));
  SetFileLocationIntf(std::make_unique<RemovableMediaLocations_t>(*mMtpTransfer));
  InitCapabilities();
  InitUnitId(mMtpTransfer->VolumePrefix());
}

MtpRemovableMedia_t::MtpRemovableMedia_t(const MtpRemovableMedia_t& other)
    : RemovableMedia_t(other.DisplayName()), mPnpId(other.mPnpId), mProductName(other.mProductName) {
  auto copy = std::make_unique<MtpXfer_t>(*other.mMtpTransfer);
  mMtpTransfer = copy.get();
  SetFileXferIntf(std::move(copy));
  SetFileLocationIntf(std::make_unique<RemovableMediaLocations_t>(*mMtpTransfer));
  InitCapabilities();
  InitUnitId(mMtpTransfer->VolumePrefix());
}

MtpRemovableMedia_t::~MtpRemovableMedia_t() = default;

std::wstring MtpRemovableMedia_t::MtpDeviceKey() const { return mPnpId; }

std::wstring MtpRemovableMedia_t::ParentDevicePath() const { return mPnpId; }

std::wstring MtpRemovableMedia_t::UniqueId() const { return mPnpId + L"/" + StorageObject(); }

const std::wstring& MtpRemovableMedia_t::StorageObject() const {
  BASE_ASSERT(mMtpTransfer != nullptr);
  return mMtpTransfer->StorageObject();
}

void MtpRemovableMedia_t::InitCapabilities() {
  Capabilities_t& set = CapabilitySet();
  set.clear();
  for (int value : {0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19, 20, 27, 38, 65, 66}) {
    set.insert(static_cast<Capability_t>(value));
  }
}

void MtpRemovableMedia_t::ReceiveDatabase(gfi::Database_t& database, const XferTypes_t& types,
                                          const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                          tui::MessageBoxIntf_t& messageBox, const std::wstring& path) {
  RemovableMedia_t::ReceiveDatabase(database, types, cancel, progress, messageBox, path,
                                    mMtpTransfer->AbsolutePath(path));
}

void MtpRemovableMedia_t::ReceiveFitnessDatabase(gdb::Database_t&, TrackFileMap_t&, const XferTypes_t&,
                                                 const thr::CancelRequested_t&, TransferProgress_t&,
                                                 tui::MessageBoxIntf_t&) {}

void MtpRemovableMedia_t::ReceiveMapJnxOverlay(gdb::Database_t&, const thr::CancelRequested_t&, const std::wstring&) {}

}  // namespace gdx
