// A connected device as the programs see it: a GPS unit, a card, a mass-storage unit with a
// description file, each reference-counted so that a background read can hold it while the
// device list that found it is replaced. Only the operations the programs call are declared
// here; the device library's classes implement them over the hardware.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "GDB_TrackId.h"
#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"
#include "impl/GDX_MSTORIdentifiers.h"
#include "impl/GDX_MSTORKeywords.h"
#include "WIN_UniqueDeviceId.h"

namespace gdb {
class Database_t;
}
namespace gfi {
class Database_t;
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
};
using Capabilities_t = std::set<Capability_t>;

// The direction of a transfer: Send from the computer to the device, Receive from the
// device to the computer.
enum XferDirection_t : int32_t {
  Send = 0,
  Receive = 1,
};

// The kinds of items a transfer moves.
struct XferTypes_t {
  XferTypes_t(bool maps, bool waypoints, bool proximityWaypoints, bool routes, bool tracks)
      : mMaps(maps), mWaypoints(waypoints), mProximityWaypoints(proximityWaypoints), mRoutes(routes), mTracks(tracks) {}
  bool mMaps;
  bool mWaypoints;
  bool mProximityWaypoints;
  bool mRoutes;
  bool mTracks;
};

using TransferProgress_t = thr::PhasedProgress_t<thr::TransferPhase_t>;
// Track key to the path of the file the track was read from.
using TrackFileMap_t = std::map<gdb::TrackId_t, std::wstring>;

// The file-transfer interface of a device. Paths may be absolute or relative to the
// device's root.
class DeviceXferIntf_t {
 public:
  virtual ~DeviceXferIntf_t();
  // The absolute form of a path on the device.
  virtual std::wstring AbsolutePath(const std::wstring& path) const = 0;
  // The device-relative form of an absolute path on the device (other paths unchanged).
  virtual std::wstring RelativePath(const std::wstring& path) const = 0;
  virtual bool FileExists(const std::wstring& path) const = 0;
};

class Device_t : public glo::ThreadSafeRefCounter_t {
 public:
  ~Device_t() override;

  virtual std::wstring DisplayName() const = 0;
  virtual Capabilities_t Capabilities() const = 0;
  // The device's identity; unset for devices that have none.
  virtual glo::Optional_t<win::UniqueDeviceId_t> UniqueDeviceId() const;
  // The device's path among the devices found, and the path of the device that carries
  // this one (a card's unit); empty when there is none.
  virtual std::wstring DevicePath() const;
  virtual std::wstring ParentDevicePath() const;
  // The file-transfer interface; null for a device without files.
  virtual DeviceXferIntf_t* GetFileXferIntf();

  // Receives the device's items of the given kinds into the database.
  virtual void ReceiveDatabase(gdb::Database_t& database, const XferTypes_t& types, const thr::CancelRequested_t& cancel,
                               TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox);
  // Reads one file of the device, at the absolute path, into the collections database.
  virtual void ReceiveDatabase(gfi::Database_t& database, const XferTypes_t& types, const thr::CancelRequested_t& cancel,
                               TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                               const std::wstring& path);
  // Adds the tracks of the device's FIT activity files and records each track's file.
  // Only devices with the fitness-history capability have it.
  virtual void ReceiveFitnessDatabase(gdb::Database_t& database, TrackFileMap_t& trackFiles, const XferTypes_t& types,
                                      const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                      tui::MessageBoxIntf_t& messageBox);
};

std::wstring ParentDevicePath(const Device_t& device);

// The devices found by a search, in the order found.
class SmartDevices_t : public std::vector<glo::SmartPtr_t<Device_t>> {
 public:
  // The index of another listed device whose device path equals the parent device path of
  // the device at the index; unset when there is none (or the device has no parent).
  glo::Optional_t<std::size_t> ParentDevice(std::size_t index) const;
};

}  // namespace gdx
