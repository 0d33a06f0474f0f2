#include "impl/GDX_DeviceFinder.h"

#include "FIL_Exception.h"
#include "GDX_DeviceFiles.h"
#include "GDX_DeviceKinds.h"
#include "GDX_DeviceServices.h"
#include "GDX_InvalidXmlDevice.h"
#include "GLO_Exception.h"
#include "TUI_MessageBox.h"
#include "WIN_ResourceString.h"
#include "impl/GDX_Drives.h"
#include "impl/GDX_RemovableMedia.h"

namespace gdx {
namespace gdx_device_finder {

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"gdx", key, __FILE__, __LINE__); }
std::wstring Text(const wchar_t* key, const std::wstring& text0) {
  return win::ResourceString(L"gdx", key, __FILE__, __LINE__, text0);
}

}  // namespace gdx_device_finder

glo::SmartPtr_t<Finders_t> GetAllFinders() {
  glo::SmartPtr_t<Finders_t> finders(new Finders_t());
  finders->Append(UsbFinder_t());
  finders->Append(TalvexMassStorageFinder_t({}));
  finders->Append(RemovableMediaFinder_t(true, {}));
  finders->Append(ProxyTalvexMassStorageFinder_t(ProxyDevicePath()));
  finders->Append(MtpDeviceFinder_t(false));
  return finders;
}

void AppendAvailableUsbDevices(Devices_t& devices, tui::MessageBoxIntf_t& messageBox) {
  UsbFinder_t().AppendDevices(devices, messageBox);
}

void AppendAvailableTalvexMassStorage(Devices_t& devices, tui::MessageBoxIntf_t& messageBox) {
  TalvexMassStorageFinder_t({}).AppendDevices(devices, messageBox);
}

void AppendAvailableSmartUsbDevices(SmartDevices_t& devices, tui::MessageBoxIntf_t& messageBox) {
  UsbFinder_t().AppendSmartDevices(devices, messageBox);
}

void AppendAvailableSmartTalvexMassStorage(SmartDevices_t& devices, tui::MessageBoxIntf_t& messageBox) {
  TalvexMassStorageFinder_t({}).AppendSmartDevices(devices, messageBox);
}

void AppendAvailableSmartRemovableMedia(SmartDevices_t& devices, tui::MessageBoxIntf_t& messageBox) {
  RemovableMediaFinder_t(true, {}).AppendSmartDevices(devices, messageBox);
}

void AppendAvailableSmartMtpDevices(SmartDevices_t& devices, tui::MessageBoxIntf_t& messageBox) {
  MtpDeviceFinder_t(false).AppendSmartDevices(devices, messageBox);
}

void AppendAvailableDevices(Devices_t& devices, tui::MessageBoxIntf_t& messageBox) {
  AppendAvailableDevices(devices, *GetAllFinders(), messageBox, true, true);
}

void AppendAvailableDevices(Devices_t& devices, Finders_t& finders, tui::MessageBoxIntf_t& messageBox,
                            bool clearFirst, bool addInvalidMassStorage) {
  namespace df = gdx_device_finder;
  if (clearFirst) devices.Clear();
  for (const std::unique_ptr<FinderIntf_t>& finder : finders) finder->ResetFindState();
  for (const std::unique_ptr<FinderIntf_t>& finder : finders) {
    try {
      finder->AppendDevices(devices, messageBox);
    } catch (const fil::FileNotFound_t& missing) {
      messageBox.Ask(df::Text(L"IDS_GDX_137", missing.Path()), 0);
    } catch (const glo::Exception_t&) {
      messageBox.Ask(df::Text(L"IDS_GDX_94"), 0);
    }
  }
  if (!addInvalidMassStorage) return;
  for (const auto& [volumePath, volumeName] : Drives().InvalidMassStorage()) {
    messageBox.Ask(df::Text(L"IDS_GDX_BAD_MSTOR_DEVICE", volumeName), 48);
    devices.push_back(new InvalidMassStorage_t(volumePath, volumeName));
  }
}

void RemoveReadOnlyMediaWithNoMaps(Devices_t& devices) {
  std::size_t index = 0;
  while (index < devices.size()) {
    auto* medium = dynamic_cast<RemovableMedia_t*>(devices[index]);
    if (medium != nullptr && dynamic_cast<MtpRemovableMedia_t*>(medium) == nullptr &&
        !DeviceServices().IsWritableVolume(medium->VolumePrefix()) && medium->MapLocations().empty()) {
      index = devices.erase(index);
    } else {
      ++index;
    }
  }
}

glo::SmartPtr_t<TalvexMassStorage_t> ParentDevice(const RemovableMedia_t& medium) {
  tui::DummyMessageBox_t silent;
  SmartDevices_t devices;
  AppendAvailableSmartTalvexMassStorage(devices, silent);
  AppendAvailableSmartRemovableMedia(devices, silent);
  for (std::size_t i = 0; i < devices.size(); ++i) {
    auto* listed = dynamic_cast<RemovableMedia_t*>(devices[i].Get());
    if (listed == nullptr || listed->VolumePrefix() != medium.VolumePrefix()) continue;
    const glo::Optional_t<std::size_t> parent = devices.ParentDevice(i);
    if (!parent.IsKnown()) return {};
    return glo::SmartPtr_t<TalvexMassStorage_t>(dynamic_cast<TalvexMassStorage_t*>(devices[parent.Value()].Get()));
  }
  return {};
}

glo::SmartPtr_t<TalvexMtpDevice_t> MtpParentDevice(const MtpRemovableMedia_t& medium) {
  tui::DummyMessageBox_t silent;
  SmartDevices_t devices;
  MtpDeviceFinder_t(false).AppendSmartDevices(devices, silent);
  for (const glo::SmartPtr_t<Device_t>& device : devices) {
    auto* unit = dynamic_cast<TalvexMtpDevice_t*>(device.Get());
    if (unit != nullptr && unit->MtpDeviceKey() == medium.MtpDeviceKey()) return glo::SmartPtr_t<TalvexMtpDevice_t>(unit);
  }
  return {};
}

DeviceFinder_t::DeviceFinder_t() : mDevices(std::make_unique<Devices_t>()) {}

DeviceFinder_t::DeviceFinder_t(Finders_t& finders, tui::MessageBoxIntf_t& messageBox)
    : mDevices(std::make_unique<Devices_t>()) {
  AppendAvailableDevices(finders, messageBox, true, true);
}

DeviceFinder_t::~DeviceFinder_t() {
  if (mDevices) mDevices->Clear();
}

void DeviceFinder_t::AppendAvailableDevices(Finders_t& finders, tui::MessageBoxIntf_t& messageBox, bool clearFirst,
                                            bool addInvalidMassStorage) {
  BASE_ASSERT(mDevices != nullptr);
  gdx::AppendAvailableDevices(*mDevices, finders, messageBox, clearFirst, addInvalidMassStorage);
}

Devices_t& DeviceFinder_t::Devices() {
  BASE_ASSERT(mDevices != nullptr);
  return *mDevices;
}

const Devices_t& DeviceFinder_t::Devices() const {
  BASE_ASSERT(mDevices != nullptr);
  return *mDevices;
}

Device_t* DeviceFinder_t::Device(uint32_t unitId) const {
  for (Device_t* device : Devices()) {
    if (device->Capabilities().count(Capability_t::UnitId) != 0 && device->ReceiveUnitId() == unitId) return device;
  }
  return nullptr;
}

void DeviceFinder_t::Clear() { Devices().Clear(); }

}  // namespace gdx
