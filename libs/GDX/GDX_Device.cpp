/*
 * Supplies the default behaviour of a device, a reference-counting device list, the matching of
 * devices by path, and the set arithmetic on transfer types. A default either gives a neutral
 * answer such as false, null or an empty list, throws an error naming the device, or asserts
 * because the operation may be used only on classes that override it. To find a parent, the lists
 * take the parent path a device reports and look for another listed device standing at that path.
 * The cache path of a device is built from its unique id.
 */
#include "GDX_Device.h"

#include "BASE_Exception.h"
#include "GDB_Database.h"
#include "GDB_SideFileFolders.h"
#include "GDX_DeviceKinds.h"
#include "GDX_DeviceServices.h"
#include "GDX_TalvexXmlDevice.h"
#include "WIN_FileCopy.h"
#include "WIN_Folders.h"
#include "GDX_Exception.h"
#include "GLO_Time.h"
#include "IOA_ProductInventory.h"

namespace gdx {

Device_t::~Device_t() = default;

int Device_t::ModelType() const { return 0; }

// There is no default list of locations: reaching this body is a broken precondition, so a caller
// must know that the device's class overrides it. The same holds for the other bodies here that
// only assert.
std::vector<std::wstring> Device_t::MapLocations() const { BASE_ASSERT(false); }

std::vector<std::wstring> Device_t::BaseMapLocations() const { BASE_ASSERT(false); }

// One of the map transfer capabilities is enough, so a device that takes only compressed maps also
// qualifies. The answer follows from Capabilities(), and the message box is not used by this
// default.
bool Device_t::SupportsMapXfer(tui::MessageBoxIntf_t&) const {
  const Capabilities_t capabilities = Capabilities();
  for (Capability_t capability : MapXferCapabilities()) {
    if (capabilities.count(capability) != 0) return true;
  }
  return false;
}

bool Device_t::DisableMapTransfer() const { return false; }

void Device_t::BuildMapImage(gdb::Database_t&, const thr::CancelRequested_t&, TransferProgress_t&,
                             tui::MessageBoxIntf_t&, win::SmartTempFile_t&) const {
  BASE_ASSERT(false);
}

void Device_t::SendMapImage(win::SmartTempFile_t&, gdb::Database_t&, const std::wstring&,
                            const thr::CancelRequested_t&, TransferProgress_t&, tui::MessageBoxIntf_t&) const {
  BASE_ASSERT(false);
}

void Device_t::SendAdditionalFiles(const std::set<uint32_t>&, const thr::CancelRequested_t&, TransferProgress_t&,
                                   tui::MessageBoxIntf_t&) const {
  BASE_ASSERT(false);
}

void Device_t::ReceiveSupplementalMaps(gdb::Database_t&, const thr::CancelRequested_t&, TransferProgress_t&,
                                       tui::MessageBoxIntf_t&) const {
  BASE_ASSERT(false);
}

MapNames_t Device_t::ReceiveMapNames() const { return {}; }

MapNames_t Device_t::ReceiveSystemMapNames() const { return {}; }

// Only the total is written; the file collection is left as the caller passed it.
void Device_t::AdditionalFilesInfo(const std::set<uint32_t>&, AdditionalFiles_t&, uint64_t& totalSize) const {
  totalSize = 0;
}

// Unlike the asserting defaults, this is an ordinary failure that a caller may catch and show,
// which is why the message carries the display name. The other three database transfers behave
// alike, and the gfi forms also name the path.
void Device_t::SendDatabase(gdb::Database_t&, const XferTypes_t&, const thr::CancelRequested_t&, TransferProgress_t&,
                            tui::MessageBoxIntf_t&) {
  BASE_THROW(CommunicationsError_t, L"The device " + DisplayName() + L" cannot receive items.");
}

void Device_t::SendDatabase(gfi::Database_t&, const XferTypes_t&, const thr::CancelRequested_t&, TransferProgress_t&,
                            tui::MessageBoxIntf_t&, const std::wstring& path) {
  BASE_THROW(CommunicationsError_t, L"The device " + DisplayName() + L" cannot receive the file " + path + L".");
}

void Device_t::ReceiveDatabase(gdb::Database_t&, const XferTypes_t&, const thr::CancelRequested_t&, TransferProgress_t&,
                               tui::MessageBoxIntf_t&) {
  BASE_THROW(CommunicationsError_t, L"The device " + DisplayName() + L" cannot send its items.");
}

void Device_t::ReceiveDatabase(gfi::Database_t&, const XferTypes_t&, const thr::CancelRequested_t&, TransferProgress_t&,
                               tui::MessageBoxIntf_t&, const std::wstring& path) {
  BASE_THROW(CommunicationsError_t, L"The device " + DisplayName() + L" cannot send the file " + path + L".");
}

// Forwards to the longer form with a local track file map that is dropped on return, so a caller
// who needs the track files must use the longer form. A class that overrides the longer form
// serves this one too.
void Device_t::ReceiveFitnessDatabase(gdb::Database_t& database, const XferTypes_t& types,
                                      const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                      tui::MessageBoxIntf_t& messageBox) {
  TrackFileMap_t trackFiles;
  ReceiveFitnessDatabase(database, trackFiles, types, cancel, progress, messageBox);
}

void Device_t::ReceiveFitnessDatabase(gdb::Database_t&, TrackFileMap_t&, const XferTypes_t&,
                                      const thr::CancelRequested_t&, TransferProgress_t&, tui::MessageBoxIntf_t&) {
  // Called only for devices that say they keep a fitness history, which override it.
  BASE_ASSERT(false);
}

// The device services choose the folder from the device and a subfolder name. The locations for
// geotagged photos, KML overlays and JNX files are found the same way, each with its own subfolder
// name.
std::wstring Device_t::ReceiveLinkedPhotoLocation() const {
  return DeviceServices().CacheDataFolder(*this, L"LinkedPhotos/");
}

void Device_t::ReceiveLinkedPhotos(gdb::Database_t&, const thr::CancelRequested_t&, TransferProgress_t&,
                                   tui::MessageBoxIntf_t&, const std::wstring&) {
  BASE_ASSERT(false);
}

std::wstring Device_t::ReceiveGeoTaggedPhotoLocation() const {
  return DeviceServices().CacheDataFolder(*this, L"GeotaggedPhotos");
}

void Device_t::ReceiveGeotaggedPhoto(gdb::Database_t&, const thr::CancelRequested_t&, TransferProgress_t&,
                                     tui::MessageBoxIntf_t&, const std::wstring&, const std::wstring&) {
  BASE_ASSERT(false);
}

void Device_t::ReceiveKmlOverlay(gdb::Database_t&, const thr::CancelRequested_t&, TransferProgress_t&,
                                 tui::MessageBoxIntf_t&, const std::wstring&, const std::wstring&) {
  BASE_ASSERT(false);
}

void Device_t::ReceiveSonarRecording(gdb::Database_t&, const thr::CancelRequested_t&, TransferProgress_t&,
                                     tui::MessageBoxIntf_t&, const std::wstring&, const std::wstring&) {
  BASE_ASSERT(false);
}

std::wstring Device_t::ReceiveKmlOverlayLocation() const {
  return DeviceServices().CacheDataFolder(*this, L"KmlOverlays");
}

void Device_t::ReceiveJnxOverlay(gdb::Database_t&, const thr::CancelRequested_t&, TransferProgress_t&,
                                 tui::MessageBoxIntf_t&, const std::wstring&, const std::wstring&) {
  BASE_ASSERT(false);
}

void Device_t::ReceiveMapJnxOverlay(gdb::Database_t&, const thr::CancelRequested_t&, const std::wstring&) {
  BASE_ASSERT(false);
}

std::wstring Device_t::ReceiveJnxOverlayLocation() const {
  return DeviceServices().CacheDataFolder(*this, L"JnxFiles");
}

// The plain return type leaves no way to say that the id is unknown, so this asserts, whereas
// UniqueDeviceId can return an empty optional.
uint32_t Device_t::ReceiveUnitId() const { BASE_ASSERT(false); }

glo::Time_t Device_t::ReceiveTime() const { BASE_ASSERT(false); }

void Device_t::Rename(const std::wstring&) { BASE_ASSERT(false); }

uint64_t Device_t::ReceiveMapSpace() const { BASE_ASSERT(false); }

ioa::ProductInventory_t Device_t::ReceiveProductInventory() const { BASE_ASSERT(false); }

void Device_t::SendLinkedPhotos(gdb::Database_t&, const thr::CancelRequested_t&, TransferProgress_t&,
                                tui::MessageBoxIntf_t&) {
  BASE_ASSERT(false);
}

void Device_t::SendKmlOverlay(gdb::Database_t&, const thr::CancelRequested_t&, TransferProgress_t&,
                              tui::MessageBoxIntf_t&, const std::wstring&) {
  BASE_ASSERT(false);
}

void Device_t::SendJnxOverlay(gdb::Database_t&, const thr::CancelRequested_t&, TransferProgress_t&,
                              tui::MessageBoxIntf_t&, const std::wstring&) {
  BASE_ASSERT(false);
}

void Device_t::SendGeotaggedPhoto(gdb::Database_t&, const thr::CancelRequested_t&, TransferProgress_t&,
                                  tui::MessageBoxIntf_t&, const std::wstring&) {
  BASE_ASSERT(false);
}

void Device_t::SendAdventure(adv::Adventure_t&, const std::wstring&, const thr::CancelRequested_t&,
                             TransferProgress_t&, tui::MessageBoxIntf_t&) {
  BASE_ASSERT(false);
}

void Device_t::SendUpdates(const std::vector<std::wstring>&, const thr::CancelRequested_t&, TransferProgress_t&,
                           tui::MessageBoxIntf_t&) {
  BASE_ASSERT(false);
}

// An empty list means that no JNX format is supported.
std::vector<int> Device_t::SupportedJnxFileFormats() const { return {}; }

// These four answers go together with the getters below. A class that overrides one of a pair must
// override the other as well, or a caller that asks first will be given a null pointer or run into
// an assertion.
bool Device_t::SupportsFileIntf() const { return false; }

bool Device_t::SupportsAsyncFileIntf() const { return false; }

bool Device_t::SupportsFileLocationIntf() const { return false; }

bool Device_t::SupportsHideableIntf() const { return false; }

// The pointer getters report a missing interface as null, so their result has to be tested or the
// matching question asked beforehand.
DeviceXferIntf_t* Device_t::GetFileXferIntf() { return nullptr; }

AsyncFileXferIntf_t* Device_t::GetAsyncFileXferIntf() { return nullptr; }

FileLocationIntf_t* Device_t::GetFileLocationIntf() { return nullptr; }

// With no id known, DeviceCacheDataPath cannot name a folder and asserts, so a device that uses
// that cache path has to override this.
glo::Optional_t<win::UniqueDeviceId_t> Device_t::UniqueDeviceId() const { return {}; }

// A reference cannot be null, so SupportsHideableIntf must be asked before this is called.
HideableIntf_t& Device_t::GetHideableIntf() { BASE_ASSERT(false); }

// An empty path means that the device has no known place; HasExactDevicePath never matches it.
std::wstring Device_t::DevicePath() const { return std::wstring(); }

// An empty parent path ends the parent search at once with no result.
std::wstring Device_t::ParentDevicePath() const { return std::wstring(); }

// The set is built on the first call and shared afterwards, so the returned reference stays valid
// until the process shuts down.
const Capabilities_t& MapXferCapabilities() {
  static const Capabilities_t capabilities{Capability_t::SendMaps, Capability_t::SendCompressedMaps};
  return capabilities;
}

std::wstring ParentDevicePath(const Device_t& device) { return device.ParentDevicePath(); }

Devices_t::~Devices_t() { Clear(); }

// Each entry holds one reference of its own, taken before the pointer is stored. Null is ignored,
// and a device added twice is listed twice with two references, which erase and Clear give back
// entry by entry.
void Devices_t::push_back(Device_t* device) {
  if (device == nullptr) return;
  device->AddRef();
  mDevices.push_back(device);
}

// Returns the index at which a loop goes on: erasing 1 from three devices returns 1, where the
// former third device now stands. Erasing the last entry returns the new size, and an index out of
// range removes nothing and returns the size, so both end such a loop.
std::size_t Devices_t::erase(std::size_t index) {
  if (index >= mDevices.size()) return mDevices.size();
  Device_t* device = mDevices[index];
  // The entry leaves the list before its reference is given up, since that may destroy the device;
  // the list then never holds a pointer to a destroyed one.
  mDevices.erase(mDevices.begin() + static_cast<std::ptrdiff_t>(index));
  device->RemoveRef();
  return index;
}

void Devices_t::Clear() {
  List_t devices;
  // The list is emptied by the swap before any reference is given up, so code that runs while a
  // device is destroyed sees an empty list. Calling this on an empty list does nothing.
  devices.swap(mDevices);
  for (Device_t* device : devices) device->RemoveRef();
}

namespace gdx_device {

// The parent rule over any list: the first other listed device standing at the parent path
// of the device at the index.
template <class List, class Get>
glo::Optional_t<std::size_t> ParentIndex(const List& list, std::size_t index, Get get) {
  // An index out of range and a null entry both give no parent instead of an error.
  if (index >= list.size() || get(list[index]) == nullptr) return {};
  const std::wstring parent = ParentDevicePath(*get(list[index]));
  if (parent.empty()) return {};
  for (std::size_t i = 0; i < list.size(); ++i) {
    // The device itself is passed over so that it cannot become its own parent, and null entries
    // fail the path test. If the device at index 2 names a parent path at which the devices at 0
    // and 1 both stand, the result is 0.
    if (i != index && HasExactDevicePath(get(list[i]), parent)) return i;
  }
  return {};
}

}  // namespace gdx_device

// Both lists share one search; the small function passed in only turns a list element into a plain
// pointer, as this list stores plain pointers and the other smart ones.
glo::Optional_t<std::size_t> Devices_t::ParentDevice(std::size_t index) const {
  return gdx_device::ParentIndex(mDevices, index, [](Device_t* device) { return device; });
}

glo::Optional_t<std::size_t> SmartDevices_t::ParentDevice(std::size_t index) const {
  return gdx_device::ParentIndex(*this, index, [](const glo::SmartPtr_t<Device_t>& device) { return device.Get(); });
}

bool HasExactDevicePath(const Device_t* device, const std::wstring& path) {
  // The test for an empty path matters because the default DevicePath is empty: without it, an
  // empty path would match every device that reports no place.
  if (device == nullptr || path.empty()) return false;
  // A device of this class is compared by its MTP key alone; its DevicePath is not consulted.
  if (const auto* mtp = dynamic_cast<const TalvexMtpDevice_t*>(device)) return mtp->MtpDeviceKey() == path;
  // A described unit stands at its volume prefix (TalvexXmlDevice_t::DevicePath); the
  // other classes at the device path they give.
  return device->DevicePath() == path;
}

std::wstring DeviceCacheDataPath(const Device_t& device, const std::wstring& subfolder) {
  const glo::Optional_t<win::UniqueDeviceId_t> id = device.UniqueDeviceId();
  std::wstring key;
  // A numeric unit id goes before a textual one, which is used only when the number is unknown.
  if (id.IsKnown() && id.Value().UnitId().IsKnown()) {
    key = std::to_wstring(id.Value().UnitId().Value());
  } else if (id.IsKnown() && id.Value().TextUnitId().IsKnown()) {
    key = id.Value().TextUnitId().Value();
  }
  // Fails when neither id is known or the text id is empty. Without a key, different devices would
  // end up sharing the same folder.
  BASE_ASSERT(!key.empty());
  // A card id is read from the card itself: it names one folder of the cache, whatever it holds.
  std::wstring path = win::ApplicationCachePath(L"DeviceCache") + L"/" + gdb::PlainFileName(key) + L"/";
  // The subfolder "JnxFiles" adds "JnxFiles/" after the device's own folder; an empty one adds
  // nothing, which avoids a second slash at the end.
  if (!subfolder.empty()) path += subfolder + L"/";
  return win::NormalizePath(path);
}

XferTypes_t::XferTypes_t(bool maps, bool waypoints, bool proxWaypoints, bool routes, bool tracks) {
  Maps(maps);
  Waypoints(waypoints);
  ProxWaypoints(proxWaypoints);
  Routes(routes);
  Tracks(tracks);
}

XferTypes_t::XferTypes_t(bool all) { All(all); }

// Turns on the types of which the database holds something at this moment; the set does not follow
// later changes to the database.
XferTypes_t::XferTypes_t(const gdb::Database_t& database) {
  Maps(!database.map_counts().empty());
  Waypoints(!database.wpt_UserEmpty());
  ProxWaypoints(!database.prx_empty());
  Routes(database.rte_begin() != database.rte_end());
  Tracks(database.trk_begin() != database.trk_end());
}

void XferTypes_t::All(bool on) {
  // The types are listed by hand, so a new type has to be added here before All covers it.
  for (Type_t type : {eMaps, eWaypoints, eProxWaypoints, eRoutes, eTracks}) Set(type, on);
}

// Gives the types present in both sets: maps and routes with routes and tracks leave routes. The
// arguments stay unchanged, here and in the two functions below.
XferTypes_t XferTypes_t::Intersection(const XferTypes_t& a, const XferTypes_t& b) {
  XferTypes_t result;
  for (int32_t type : a) {
    if (b.count(type) != 0) result.insert(type);
  }
  return result;
}

// Starts from a copy of the first set, and a type present in both appears once: maps and routes
// with routes and tracks give all three.
XferTypes_t XferTypes_t::Union(const XferTypes_t& a, const XferTypes_t& b) {
  XferTypes_t result = a;
  result.insert(b.begin(), b.end());
  return result;
}

// The order of the arguments matters: maps and routes less routes and tracks leave maps, while the
// reverse leaves tracks.
XferTypes_t XferTypes_t::Difference(const XferTypes_t& a, const XferTypes_t& b) {
  XferTypes_t result;
  for (int32_t type : a) {
    if (b.count(type) == 0) result.insert(type);
  }
  return result;
}

}  // namespace gdx
