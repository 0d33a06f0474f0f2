#include "GDX_TalvexXmlDevice.h"

#include "BASE_Exception.h"
#include "GDX_DeviceFiles.h"
#include "GDX_DeviceServices.h"
#include "impl/GDX_TalvexDeviceFileIntf.h"

namespace gdx {

TalvexXmlDevice_t::TalvexXmlDevice_t() = default;

TalvexXmlDevice_t::TalvexXmlDevice_t(const TalvexXmlDevice_t& other) : Device_t(), mModelType(other.mModelType) {}

TalvexXmlDevice_t::~TalvexXmlDevice_t() = default;

std::wstring TalvexXmlDevice_t::ModelDescription() const {
  return mDescriptionFile.Get() ? mDescriptionFile->ModelDescription() : std::wstring();
}

int TalvexXmlDevice_t::ModelType() const { return static_cast<int>(mModelType); }

Capabilities_t TalvexXmlDevice_t::Capabilities() const {
  if (!mDescriptionFile.Get()) return {};
  return mDescriptionFile->Capabilities(gdx::KnownIdentifiers());
}

uint32_t TalvexXmlDevice_t::ReceiveUnitId() const {
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  return mDescriptionFile->UnitId();
}

DeviceXferIntf_t* TalvexXmlDevice_t::GetFileXferIntf() { return mTransfer.get(); }

FileLocationIntf_t* TalvexXmlDevice_t::GetFileLocationIntf() { return mLocations.get(); }

std::wstring TalvexXmlDevice_t::VolumePrefix() const { return mTransfer ? mTransfer->AbsolutePath(L"") : std::wstring(); }

std::wstring TalvexXmlDevice_t::DevicePath() const { return VolumePrefix(); }

std::wstring TalvexXmlDevice_t::LocationForXfer(const std::wstring& dataType, const std::wstring& fileType,
                                                const std::wstring& defaultFolder, const std::wstring& defaultName,
                                                XferDirection_t direction) const {
  if (!mDescriptionFile.Get()) return {};
  const std::vector<std::wstring> locations =
      mDescriptionFile->LocationForXfer(dataType, fileType, defaultFolder, defaultName, direction);
  if (locations.empty() || locations.front().empty()) return {};
  return mTransfer ? mTransfer->AbsolutePath(locations.front()) : locations.front();
}

std::wstring TalvexXmlDevice_t::XmlFilePath() const { BASE_ASSERT(false); }

bool TalvexXmlDevice_t::EnsureFileIsMarkedUnread(const std::wstring&) const { BASE_ASSERT(false); }

void TalvexXmlDevice_t::GetDeviceModelType() {
  mModelType = DeviceServices().DeviceModelType(DisplayName(), ModelDescription());
}

}  // namespace gdx
