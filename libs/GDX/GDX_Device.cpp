#include "GDX_Device.h"

#include "BASE_Exception.h"
#include "GDX_Exception.h"

namespace gdx {

DeviceXferIntf_t::~DeviceXferIntf_t() = default;

Device_t::~Device_t() = default;

glo::Optional_t<win::UniqueDeviceId_t> Device_t::UniqueDeviceId() const { return {}; }

std::wstring Device_t::DevicePath() const { return std::wstring(); }

std::wstring Device_t::ParentDevicePath() const { return std::wstring(); }

DeviceXferIntf_t* Device_t::GetFileXferIntf() { return nullptr; }

void Device_t::ReceiveDatabase(gdb::Database_t&, const XferTypes_t&, const thr::CancelRequested_t&, TransferProgress_t&,
                               tui::MessageBoxIntf_t&) {
  BASE_THROW(CommunicationsError_t, L"The device " + DisplayName() + L" cannot send its items.");
}

void Device_t::ReceiveDatabase(gfi::Database_t&, const XferTypes_t&, const thr::CancelRequested_t&, TransferProgress_t&,
                               tui::MessageBoxIntf_t&, const std::wstring& path) {
  BASE_THROW(CommunicationsError_t, L"The device " + DisplayName() + L" cannot send the file " + path + L".");
}

void Device_t::ReceiveFitnessDatabase(gdb::Database_t&, TrackFileMap_t&, const XferTypes_t&,
                                      const thr::CancelRequested_t&, TransferProgress_t&, tui::MessageBoxIntf_t&) {
  // Called only for devices that say they keep a fitness history, which override it.
  BASE_ASSERT(false);
}

std::wstring ParentDevicePath(const Device_t& device) { return device.ParentDevicePath(); }

glo::Optional_t<std::size_t> SmartDevices_t::ParentDevice(std::size_t index) const {
  if (index >= size() || !(*this)[index]) return {};
  const std::wstring parent = (*this)[index]->ParentDevicePath();
  if (parent.empty()) return {};
  for (std::size_t i = 0; i < size(); ++i) {
    if (i != index && (*this)[i] && (*this)[i]->DevicePath() == parent) return i;
  }
  return {};
}

}  // namespace gdx
