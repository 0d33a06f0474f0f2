// The standard list of finders and the helpers that run one finder or all of them into a
// device list; volumes whose description file cannot be read still become devices
// (placeholders); the parent unit of a memory card or an MTP storage.
#pragma once

#include <memory>

#include "GDX_Device.h"
#include "GDX_Finder.h"
#include "GLO_NonCopyable.h"
#include "GLO_SmartPtr.h"

namespace tui {
class MessageBoxIntf_t;
}

namespace gdx {

class MtpRemovableMedia_t;
class RemovableMedia_t;
class TalvexMassStorage_t;
class TalvexMtpDevice_t;

// A new list of, in this order: USB units, mass-storage units (no path restriction),
// removable media (flag set, no path restriction), proxy mirrors (ProxyDevicePath()),
// MTP units (known ones kept).
glo::SmartPtr_t<Finders_t> GetAllFinders();

void AppendAvailableUsbDevices(Devices_t& devices, tui::MessageBoxIntf_t& messageBox);
void AppendAvailableTalvexMassStorage(Devices_t& devices, tui::MessageBoxIntf_t& messageBox);
void AppendAvailableSmartUsbDevices(SmartDevices_t& devices, tui::MessageBoxIntf_t& messageBox);
void AppendAvailableSmartTalvexMassStorage(SmartDevices_t& devices, tui::MessageBoxIntf_t& messageBox);
void AppendAvailableSmartRemovableMedia(SmartDevices_t& devices, tui::MessageBoxIntf_t& messageBox);
void AppendAvailableSmartMtpDevices(SmartDevices_t& devices, tui::MessageBoxIntf_t& messageBox);

// Every finder of GetAllFinders(), the list cleared first, unreadable volumes added.
void AppendAvailableDevices(Devices_t& devices, tui::MessageBoxIntf_t& messageBox);
// Resets every finder, then lets each append its devices in list order. A finder that
// fails is reported ("IDS_GDX_137" for a missing file, "IDS_GDX_94" otherwise) and the
// next one runs; what it appended stays. With addInvalidMassStorage, every volume whose
// description file cannot be read is reported ("IDS_GDX_BAD_MSTOR_DEVICE") and appended
// as the placeholder of such a unit (InvalidMassStorage_t).
void AppendAvailableDevices(Devices_t& devices, Finders_t& finders, tui::MessageBoxIntf_t& messageBox,
                            bool clearFirst, bool addInvalidMassStorage);

// Removes the plain removable media (not MTP storages) that cannot be written and hold no
// map image; the rest keeps its order.
void RemoveReadOnlyMediaWithNoMaps(Devices_t& devices);

// The described unit of which the card is the second volume; empty for a card in a
// reader.
glo::SmartPtr_t<TalvexMassStorage_t> ParentDevice(const RemovableMedia_t& medium);
// The MTP unit that holds the storage; empty when none is listed.
glo::SmartPtr_t<TalvexMtpDevice_t> MtpParentDevice(const MtpRemovableMedia_t& medium);

// Owns one list of devices found.
class DeviceFinder_t : public glo::NonCopyable_t {
 public:
  DeviceFinder_t();
  DeviceFinder_t(Finders_t& finders, tui::MessageBoxIntf_t& messageBox);
  virtual ~DeviceFinder_t();

  void AppendAvailableDevices(Finders_t& finders, tui::MessageBoxIntf_t& messageBox, bool clearFirst,
                              bool addInvalidMassStorage);
  Devices_t& Devices();
  const Devices_t& Devices() const;
  // The first listed device with the unit-id capability whose unit id is the given one;
  // null when none (the list keeps owning it).
  Device_t* Device(uint32_t unitId) const;
  void Clear();

 private:
  std::unique_ptr<Devices_t> mDevices;
};

}  // namespace gdx
