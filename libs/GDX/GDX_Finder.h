// A device finder: one way of looking for connected devices (mass-storage units with a
// description file, removable volumes, link-protocol units on USB, proxy mirrors, MTP
// units). A search resets the finder, then lets it append what it finds.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "GLO_SmartPtr.h"

namespace iou {
class UsbBus_t;
}
namespace tui {
class MessageBoxIntf_t;
}

namespace gdx {

class Devices_t;
class SmartDevices_t;

class FinderIntf_t {
 public:
  virtual ~FinderIntf_t();
  // Appends the devices found to an owning list: the base searches with
  // AppendSmartDevices and hands each device over to the list.
  virtual void AppendDevices(Devices_t& devices, tui::MessageBoxIntf_t& messageBox);
  // Appends the devices found. May throw glo::CommunicationsError_t.
  virtual void AppendSmartDevices(SmartDevices_t& devices, tui::MessageBoxIntf_t& messageBox) = 0;
  // Forgets the previous search (for the volume finders: clears the process-wide drive
  // list, so that the next search reads the mounted volumes again).
  virtual void ResetFindState() = 0;
};

// A reference-counted owning list of finders, asked in list order.
class Finders_t : public glo::ThreadSafeRefCounter_t, public std::vector<std::unique_ptr<FinderIntf_t>> {
 public:
  // Stores a heap copy of the finder.
  template <class F>
  void Append(const F& finder) {
    push_back(std::make_unique<F>(finder));
  }
};

// The finders of the device library; each search is the device services' (see
// GDX_DeviceServices.h).
class LibraryFinder_t : public FinderIntf_t {
 public:
  void AppendSmartDevices(SmartDevices_t& devices, tui::MessageBoxIntf_t& messageBox) override;
  void ResetFindState() override;
};

class Device_t;

// Link-protocol units on USB: one unit device per attached unit, on the computer's bus or
// on the given one. The search is the device services' (the library's services call
// AppendUnits).
class UsbFinder_t : public LibraryFinder_t {
 public:
  UsbFinder_t();
  explicit UsbFinder_t(iou::UsbBus_t& bus) : mBus(&bus) {}
  void ResetFindState() override {}
  // Appends one device per attached unit. A unit that cannot be reached or identified (a
  // time-out, a transport failure, any communications error) is passed over.
  void AppendUnits(SmartDevices_t& devices) const;
  virtual Device_t* ProduceDevice(const std::string& path) const;
  virtual glo::SmartPtr_t<Device_t> ProduceSmartDevice(const std::string& path) const;

 private:
  iou::UsbBus_t* mBus;
};

// Mounted volumes with a readable description file (only below the allowed volume paths
// when the set is not empty).
class TalvexMassStorageFinder_t : public LibraryFinder_t {
 public:
  explicit TalvexMassStorageFinder_t(std::set<std::wstring> allowedPaths) : mAllowedPaths(std::move(allowedPaths)) {}
  const std::set<std::wstring>& AllowedPaths() const { return mAllowedPaths; }
  void ResetFindState() override;

 private:
  std::set<std::wstring> mAllowedPaths;
};

// Mounted volumes without a description file, each as a removable medium; the flag also
// takes one further group of the scan.
class RemovableMediaFinder_t : public LibraryFinder_t {
 public:
  RemovableMediaFinder_t(bool flag, std::set<std::wstring> allowedPaths)
      : mFlag(flag), mAllowedPaths(std::move(allowedPaths)) {}
  bool Flag() const { return mFlag; }
  const std::set<std::wstring>& AllowedPaths() const { return mAllowedPaths; }
  void ResetFindState() override;

 private:
  bool mFlag;
  std::set<std::wstring> mAllowedPaths;
};

// Proxy mirrors of mass-storage units kept in a folder.
class ProxyTalvexMassStorageFinder_t : public LibraryFinder_t {
 public:
  explicit ProxyTalvexMassStorageFinder_t(std::wstring folder) : mFolder(std::move(folder)) {}
  const std::wstring& Folder() const { return mFolder; }

 private:
  std::wstring mFolder;
};

// Units reached over MTP; the flag forgets the MTP devices known from earlier searches.
// Units reached over MTP: the library's device services ask the process-wide MTP device
// manager. The flag erases the manager's devices when the finder is made, so the next
// search builds them again.
class MtpDeviceFinder_t : public LibraryFinder_t {
 public:
  explicit MtpDeviceFinder_t(bool forgetKnownDevices);
  MtpDeviceFinder_t(const MtpDeviceFinder_t& other) = default;
  bool ForgetKnownDevices() const { return mForgetKnownDevices; }
  // Caller-owned copies of the described units and removable media; a unit with a broken
  // description file is left out.
  void AppendDevices(Devices_t& devices, tui::MessageBoxIntf_t& messageBox) override;

 private:
  bool mForgetKnownDevices;
};

}  // namespace gdx
