// A connected device as the programs see it: a GPS unit, a card, a mass-storage unit with a
// description file, each reference-counted so that a background read can hold it while the
// device list that found it is replaced. The base class answers the operations a device
// does not override: the queries with false or an empty set, the operations a device
// must not be asked for with base::except::Assert_t.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GDB_TrackId.h"
#include "GDX_DeviceXferIntf.h"
#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"
#include "impl/GDX_MSTORIdentifiers.h"
#include "impl/GDX_MSTORKeywords.h"
#include "WIN_UniqueDeviceId.h"

namespace adv {
class Adventure_t;
}
namespace fil {
class File_t;
}
namespace gdb {
class Database_t;
}
namespace gfi {
class Database_t;
}
namespace glo {
class Time_t;
}
namespace ioa {
class ProductInventory_t;
}
namespace win {
class SmartTempFile_t;
}
namespace thr {
class CancelRequested_t;
enum TransferPhase_t : int32_t;
template <class P>
class PhasedProgress_t;
}  // namespace thr
namespace tui {
class MessageBoxIntf_t;
}

namespace gdx {

// What a device can do. Send means from the computer to the device, Receive from the
// device to the computer. The numbers are fixed: they are the capability numbers that
// device lists and settings use.
enum class Capability_t : int32_t {
  SendMaps = 0,
  SendCompressedMaps = 1,
  ReceiveMaps = 2,
  MapInstallation = 3,
  SendNMaps = 5,
  SendNamedTrails = 6,
  SendWaypoints = 7,
  ReceiveWaypoints = 8,
  SendRoutes = 9,
  ReceiveRoutes = 10,
  SendTracks = 11,
  ReceiveTracks = 12,
  SendJnxOverlays = 13,
  ReceiveJnxOverlays = 14,
  SendKmlOverlays = 15,
  ReceiveKmlOverlays = 16,
  ReceiveGeocacheVisits = 17,
  LinkedPhotos = 18,
  SendGeotaggedPhotos = 19,
  ReceiveGeotaggedPhotos = 20,
  UserDataSync = 21,
  ReceiveFitnessData = 22,
  ProductInventory = 24,
  UnitId = 25,
  SendUpdates = 26,
  SendCustomPoi = 27,
  ReceiveAdventureLogs = 28,
  SendPreinstalledMaps = 35,
  Asr = 36,
  ReceiveLaneAssist = 37,
  SendLaneAssist = 38,
  SendPreinstalledLaneAssist = 39,
  ReceiveSonarRecordings = 65,
  SendPointAddressing = 66,
  // Set by link-protocol units only.
  RenameUnit = 23,
  ImageTransfer = 30,
  InitialFixData = 34,
  TimeTransfer = 40,
  FlightTransfer = 41,
  AvdInformation = 42,
  TawsInformation = 43,
  BaseStationMode = 64,
};
using Capabilities_t = std::set<Capability_t>;

// The direction of a transfer: Send from the computer to the device, Receive from the
// device to the computer.
enum XferDirection_t : int32_t {
  Send = 0,
  Receive = 1,
};

// The kinds of geodata a send or receive covers; an empty set means none.
class XferTypes_t : public std::set<int32_t> {
 public:
  enum Type_t : int32_t { eMaps = 0, eWaypoints = 1, eProxWaypoints = 2, eRoutes = 3, eTracks = 4 };

  XferTypes_t(bool maps, bool waypoints, bool proxWaypoints, bool routes, bool tracks);
  // All five kinds, or none.
  explicit XferTypes_t(bool all = false);
  // The kinds the database holds: maps with a map selection, waypoints with at least one
  // user waypoint, proximity waypoints, routes and tracks with at least one of them.
  explicit XferTypes_t(const gdb::Database_t& database);

  bool Maps() const { return Has(eMaps); }
  bool Waypoints() const { return Has(eWaypoints); }
  bool ProxWaypoints() const { return Has(eProxWaypoints); }
  bool ProximityWaypoints() const { return ProxWaypoints(); }
  bool Routes() const { return Has(eRoutes); }
  bool Tracks() const { return Has(eTracks); }
  // Each adds the kind (true) or removes it (false).
  void Maps(bool on) { Set(eMaps, on); }
  void Waypoints(bool on) { Set(eWaypoints, on); }
  void ProxWaypoints(bool on) { Set(eProxWaypoints, on); }
  void Routes(bool on) { Set(eRoutes, on); }
  void Tracks(bool on) { Set(eTracks, on); }

  bool All() const { return size() == 5; }
  void All(bool on);
  bool None() const { return empty(); }
  bool Any() const { return !empty(); }

  static XferTypes_t Intersection(const XferTypes_t& a, const XferTypes_t& b);
  static XferTypes_t Union(const XferTypes_t& a, const XferTypes_t& b);
  // The kinds of a that are not in b.
  static XferTypes_t Difference(const XferTypes_t& a, const XferTypes_t& b);

 private:
  bool Has(Type_t type) const { return count(type) != 0; }
  void Set(Type_t type, bool on) {
    if (on) {
      insert(type);
    } else {
      erase(type);
    }
  }
};

using TransferProgress_t = thr::PhasedProgress_t<thr::TransferPhase_t>;
// Track key to the path of the file the track was read from.
using TrackFileMap_t = std::map<gdb::TrackId_t, std::wstring>;

// Additional files of a map transfer, by the capability they serve.
using AdditionalFiles_t = std::multimap<Capability_t, std::wstring>;
// Names of the maps a device holds.
using MapNames_t = std::set<std::wstring>;

class Device_t : public glo::ThreadSafeRefCounter_t {
 public:
  ~Device_t() override;

  virtual std::wstring DisplayName() const = 0;
  // The kind of unit; 0 for every device without a model of its own.
  virtual int ModelType() const;
  virtual Capabilities_t Capabilities() const = 0;

  // Absolute paths of the map images on the device; base: not supported.
  virtual std::vector<std::wstring> MapLocations() const;
  virtual std::vector<std::wstring> BaseMapLocations() const;
  // Whether a map transfer may start: the device has a capability of MapXferCapabilities().
  virtual bool SupportsMapXfer(tui::MessageBoxIntf_t& messageBox) const;
  virtual bool DisableMapTransfer() const;
  virtual void BuildMapImage(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                             TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                             win::SmartTempFile_t& imageFile) const;
  virtual void SendMapImage(win::SmartTempFile_t& imageFile, gdb::Database_t& database, const std::wstring& mapSetName,
                            const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                            tui::MessageBoxIntf_t& messageBox) const;
  virtual void SendAdditionalFiles(const std::set<uint32_t>& productIds, const thr::CancelRequested_t& cancel,
                                   TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) const;
  virtual void ReceiveSupplementalMaps(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                       TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) const;
  virtual MapNames_t ReceiveMapNames() const;
  virtual MapNames_t ReceiveSystemMapNames() const;
  // The files that go with maps of the products and their total size; base: none, 0.
  virtual void AdditionalFilesInfo(const std::set<uint32_t>& productIds, AdditionalFiles_t& files,
                                   uint64_t& totalSize) const;

  // Sends the database's items of the given kinds.
  virtual void SendDatabase(gdb::Database_t& database, const XferTypes_t& types, const thr::CancelRequested_t& cancel,
                            TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox);
  // Writes the collections database to one file of the device.
  virtual void SendDatabase(gfi::Database_t& database, const XferTypes_t& types, const thr::CancelRequested_t& cancel,
                            TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                            const std::wstring& path);
  // Receives the device's items of the given kinds into the database.
  virtual void ReceiveDatabase(gdb::Database_t& database, const XferTypes_t& types, const thr::CancelRequested_t& cancel,
                               TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox);
  // Reads one file of the device, at the absolute path, into the collections database.
  virtual void ReceiveDatabase(gfi::Database_t& database, const XferTypes_t& types, const thr::CancelRequested_t& cancel,
                               TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                               const std::wstring& path);
  virtual void ReceiveFitnessDatabase(gdb::Database_t& database, const XferTypes_t& types,
                                      const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                      tui::MessageBoxIntf_t& messageBox);
  // Adds the tracks of the device's FIT activity files and records each track's file.
  // Only devices with the fitness-history capability have it.
  virtual void ReceiveFitnessDatabase(gdb::Database_t& database, TrackFileMap_t& trackFiles, const XferTypes_t& types,
                                      const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                      tui::MessageBoxIntf_t& messageBox);

  // Where received files of each kind are kept: a folder in the device's cache data folder.
  virtual std::wstring ReceiveLinkedPhotoLocation() const;
  virtual void ReceiveLinkedPhotos(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                   TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                                   const std::wstring& folder);
  virtual std::wstring ReceiveGeoTaggedPhotoLocation() const;
  virtual void ReceiveGeotaggedPhoto(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                     TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                                     const std::wstring& path, const std::wstring& folder);
  virtual void ReceiveKmlOverlay(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                 TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                                 const std::wstring& path, const std::wstring& folder);
  virtual void ReceiveSonarRecording(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                     TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                                     const std::wstring& path, const std::wstring& folder);
  virtual std::wstring ReceiveKmlOverlayLocation() const;
  virtual void ReceiveJnxOverlay(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                 TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                                 const std::wstring& path, const std::wstring& folder);
  virtual void ReceiveMapJnxOverlay(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                    const std::wstring& path);
  virtual std::wstring ReceiveJnxOverlayLocation() const;
  virtual uint32_t ReceiveUnitId() const;
  virtual glo::Time_t ReceiveTime() const;
  virtual void Rename(const std::wstring& name);
  // Free bytes for the standard map image; base: not supported.
  virtual uint64_t ReceiveMapSpace() const;
  virtual ioa::ProductInventory_t ReceiveProductInventory() const;
  virtual void SendLinkedPhotos(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox);
  virtual void SendKmlOverlay(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                              TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                              const std::wstring& path);
  virtual void SendJnxOverlay(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                              TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                              const std::wstring& path);
  virtual void SendGeotaggedPhoto(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                  TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                                  const std::wstring& path);
  virtual void SendAdventure(adv::Adventure_t& adventure, const std::wstring& path, const thr::CancelRequested_t& cancel,
                             TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox);
  virtual void SendUpdates(const std::vector<std::wstring>& files, const thr::CancelRequested_t& cancel,
                           TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox);
  // The JNX versions the device takes, in order of preference; base: none.
  virtual std::vector<int> SupportedJnxFileFormats() const;
  virtual bool SupportsFileIntf() const;
  virtual bool SupportsAsyncFileIntf() const;
  virtual bool SupportsFileLocationIntf() const;
  virtual bool SupportsHideableIntf() const;
  // The file-transfer interface; null for a device without files.
  virtual DeviceXferIntf_t* GetFileXferIntf();
  virtual AsyncFileXferIntf_t* GetAsyncFileXferIntf();
  virtual FileLocationIntf_t* GetFileLocationIntf();
  // The device's identity; unset for devices that have none.
  virtual glo::Optional_t<win::UniqueDeviceId_t> UniqueDeviceId() const;
  virtual HideableIntf_t& GetHideableIntf();

  // The device's path among the devices found, and the path of the device that carries
  // this one (a card's unit); empty when there is none.
  virtual std::wstring DevicePath() const;
  virtual std::wstring ParentDevicePath() const;
};

// The device cache folder of the device with the subfolder (when not empty) and "/"
// appended: <application caches>/DeviceCache/<unit id, else the card id>/<subfolder>/.
// A device with neither is a failed assertion.
std::wstring DeviceCacheDataPath(const Device_t& device, const std::wstring& subfolder);

// Whether the device stands at the path: a described unit's volume prefix, an MTP unit's
// device key. False for a null device and for other classes.
bool HasExactDevicePath(const Device_t* device, const std::wstring& path);

// The process-wide set of capabilities that make a map transfer possible: SendMaps and
// SendCompressedMaps, made on first use and never changed.
const Capabilities_t& MapXferCapabilities();

std::wstring ParentDevicePath(const Device_t& device);

// An owning list of devices: each listed device holds one reference of the list, so a
// device taken out of the list, or left in it at Clear or destruction, goes with its entry
// unless someone else shares it.
class Devices_t {
 public:
  using List_t = std::vector<Device_t*>;
  // The index of the listed device that carries the device at the index (a card's unit);
  // unset when there is none.
  glo::Optional_t<std::size_t> ParentDevice(std::size_t index) const;
  Devices_t() = default;
  ~Devices_t();
  Devices_t(const Devices_t&) = delete;
  Devices_t& operator=(const Devices_t&) = delete;

  // Takes the device (a null pointer is ignored).
  void push_back(Device_t* device);
  // Removes the entry at the index and releases its device; gives the index of the next.
  std::size_t erase(std::size_t index);
  // Releases every device and empties the list.
  void Clear();
  std::size_t size() const { return mDevices.size(); }
  bool empty() const { return mDevices.empty(); }
  Device_t* operator[](std::size_t index) const { return mDevices[index]; }
  List_t::const_iterator begin() const { return mDevices.begin(); }
  List_t::const_iterator end() const { return mDevices.end(); }

 private:
  List_t mDevices;
};

// The devices found by a search, in the order found.
class SmartDevices_t : public std::vector<glo::SmartPtr_t<Device_t>> {
 public:
  // The index of another listed device whose device path equals the parent device path of
  // the device at the index; unset when there is none (or the device has no parent).
  glo::Optional_t<std::size_t> ParentDevice(std::size_t index) const;
};

}  // namespace gdx
