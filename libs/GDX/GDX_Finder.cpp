#include "GDX_Finder.h"

#include "GDX_Device.h"
#include "GDX_DeviceServices.h"
#include "impl/GDX_Drives.h"

namespace gdx {

FinderIntf_t::~FinderIntf_t() = default;

void FinderIntf_t::AppendDevices(Devices_t& devices, tui::MessageBoxIntf_t& messageBox) {
  SmartDevices_t found;
  try {
    AppendSmartDevices(found, messageBox);
  } catch (...) {
    // What the search found before it failed stays listed.
    for (const glo::SmartPtr_t<Device_t>& device : found) devices.push_back(device.Get());
    throw;
  }
  for (const glo::SmartPtr_t<Device_t>& device : found) devices.push_back(device.Get());
}

void LibraryFinder_t::AppendSmartDevices(SmartDevices_t& devices, tui::MessageBoxIntf_t& messageBox) {
  DeviceServices().AppendDevices(*this, devices, messageBox);
}

void LibraryFinder_t::ResetFindState() { DeviceServices().ResetFindState(*this); }

void TalvexMassStorageFinder_t::ResetFindState() {
  Drives().Reset();
  LibraryFinder_t::ResetFindState();
}

void RemovableMediaFinder_t::ResetFindState() {
  Drives().Reset();
  LibraryFinder_t::ResetFindState();
}

}  // namespace gdx
