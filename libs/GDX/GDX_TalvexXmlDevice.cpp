/*
 * Presents a unit that describes itself in a description file as a device: it looks up where data
 * lives on the unit and moves maps, photos, overlays, user data and activities to and from it.
 * Answers about the unit come from mDescriptionFile, and files move through mTransfer; methods
 * that need one of them assert that it is set. Callers mainly see absolute paths, which are turned
 * back into relative ones for the transfer. User data passes through a temporary file whose format
 * follows the path's extension. User-data and activity transfers turn known errors into a message
 * followed by glo::ExitThread_t.
 */
#include "GDX_TalvexXmlDevice.h"

#include <functional>

#include "BASE_Exception.h"
#include "BASE_String.h"
#include "FIL_File.h"
#include "GDB_Broadcaster.h"
#include "GDB_Database.h"
#include "GDB_Observer.h"
#include "GDX_DeviceConstants.h"
#include "GDX_DeviceFiles.h"
#include "GDX_DeviceServices.h"
#include "GDX_DeviceXferIntf.h"
#include "GDX_Exception.h"
#include "GFI_Database.h"
#include "GLO_Blackbox.h"
#include "GLO_Exception.h"
#include "GLO_Time.h"
#include "GLO_XmlTransformer.h"
#include "THR_Cancel.h"
#include "THR_Progress.h"
#include "TUI_MessageBox.h"
#include "WIN_DebugServer.h"
#include "WIN_FileCopy.h"
#include "WIN_FileOps.h"
#include "WIN_ResourceString.h"
#include "WIN_TempFile.h"
#include "XML_Exception.h"
#include "impl/GDX_AsciiCase.h"
#include "impl/GDX_DeviceSlots.h"
#include "impl/GDX_FileXferUtilities.h"
#include "impl/GDX_TalvexDeviceFileIntf.h"
#include "impl/GPXEX_Exception.h"

namespace gdx {

// Tells the device which tracks the file being read inserts; without a callback it does
// nothing.
class TalvexXmlDevice_t::TrackObserver_t : public gdb::StdObserver_t {
 public:
  // The callback is tested on every insert, so the observer can stay attached while no file is
  // being mapped, as happens when ReceiveFitnessDatabase reads courses.
  void trk_insert(const gdb::TrackId_t& key, const gdb::Track_t&) override {
    if (mCallback) mCallback(gdb::TrackId_t(key));
  }
  std::function<void(const gdb::TrackId_t&)> mCallback;
};

// The observer is made once with the device and reused by activity receives; only its callback
// changes from file to file.
TalvexXmlDevice_t::TalvexXmlDevice_t() : mTrackObserver(std::make_unique<TrackObserver_t>()) {}

// A copy takes over only the model type and the base map candidates. The description file and the
// transfer are not taken from the other device, so they must be set on the copy before methods
// that assert on them are called. It gets its own observer, because a shared one would report one
// device's tracks to the other's callback.
TalvexXmlDevice_t::TalvexXmlDevice_t(const TalvexXmlDevice_t& other)
    : Device_t(),
      mModelType(other.mModelType),
      mBaseMaps(other.mBaseMaps),
      mTrackObserver(std::make_unique<TrackObserver_t>()) {}

// Defaulted here and not in the header because destroying the unique_ptr to TrackObserver_t needs
// the complete type, which is defined only in this source file.
TalvexXmlDevice_t::~TalvexXmlDevice_t() = default;

std::wstring TalvexXmlDevice_t::ModelDescription() const {
  // Without a description file this answers an empty string, whereas PartNumber and ReceiveUnitId
  // assert in that state.
  return mDescriptionFile.Get() ? mDescriptionFile->ModelDescription() : std::wstring();
}

namespace gdx_talvex_xml_device {

using detail::LowerAscii;
using detail::UpperAscii;

// Folder (with its "/"), name and extension of a path.
struct Parts_t {
  std::wstring folder, name, extension;
};
// Only "/" separates folders, and the dot is searched in the file part alone, so a dot in a folder
// name is no extension. "GPX/day.one.gpx" gives "GPX/", "day.one" and ".gpx"; "a.b/c" gives
// "a.b/", "c" and an empty extension. The extension keeps its dot and its letter case, so callers
// lower it before comparing.
Parts_t Split(const std::wstring& path) {
  Parts_t parts;
  const std::size_t slash = path.find_last_of(L'/');
  parts.folder = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1);
  const std::wstring file = slash == std::wstring::npos ? path : path.substr(slash + 1);
  const std::size_t dot = file.find_last_of(L'.');
  parts.name = dot == std::wstring::npos ? file : file.substr(0, dot);
  parts.extension = dot == std::wstring::npos ? std::wstring() : file.substr(dot);
  return parts;
}

// The default folder and name of the location queries.
const wchar_t* const kDefaultPath = L"Talvex";
const wchar_t* const kDefaultName = L"Temp";
// The folders where photos go when the description names no linked-photo place.
const wchar_t* const kPhotoFolders[] = {L"Pictures/", L"Talvex/JPEG/", L"JPEG/", L"DCIM/"};
// Progress phases: one file, finished.
constexpr int kPhaseFile = 13;
constexpr int kPhaseDone = 16;
// A warning with an OK button.
constexpr unsigned int kWarning = 48;
// The largest file the unit's file systems hold.
constexpr uint64_t kFileSizeLimit = 0x100000000ull;

std::wstring Text(const wchar_t* key) { return win::ResourceString(L"gdx", key, __FILE__, __LINE__); }
std::wstring Text(const wchar_t* key, const std::wstring& text0) {
  return win::ResourceString(L"gdx", key, __FILE__, __LINE__, text0);
}

// A request with none of the three lets the senders and receivers of user data return before they
// touch the unit.
bool AnyUserData(const XferTypes_t& types) { return types.Waypoints() || types.Routes() || types.Tracks(); }

// An unknown text and a known empty one both come out as an empty string, so the caller can't tell
// them apart.
std::wstring Known(const glo::Optional_t<std::wstring>& text) { return text.IsKnown() ? text.Value() : std::wstring(); }

// Tells the user and ends the operation: glo::ExitThread_t, also when telling fails.
[[noreturn]] void TellAndExit(tui::MessageBoxIntf_t& messageBox, const std::wstring& text) {
  // A failure of the message box is swallowed so that the caller sees the same glo::ExitThread_t
  // whether or not the user could be told.
  try {
    messageBox.Ask(text, kWarning);
  } catch (...) {
  }
  throw glo::ExitThread_t();
}

// The user-data operations' one way of telling an error: runs the body and turns a
// missing file and a communication error into a message and glo::ExitThread_t; with
// `xslt`, a failed style sheet too.
void Reporting(tui::MessageBoxIntf_t& messageBox, bool xslt, const std::function<void()>& body) {
  try {
    body();
  } catch (const glo::XsltException_t&) {
    // A rethrow from a handler leaves the whole try statement, so the handlers below don't get to
    // see this exception; it goes straight to the caller.
    if (!xslt) throw;
    TellAndExit(messageBox, Text(L"IDS_GDX_XSLT_ERROR"));
  } catch (const FileNotFound_t&) {
    TellAndExit(messageBox, Text(L"IDS_GDX_132"));
  } catch (const CommunicationsError_t& error) {
    TellAndExit(messageBox, Text(L"IDS_GDX_133") + error.Message());
  } catch (const glo::CommunicationsError_t&) {
    TellAndExit(messageBox, Text(L"IDS_GDX_133"));
  }
}

// A receive: errors told as above; a cancel (glo::Terminate_t) and the end of an
// operation that told the user (glo::ExitThread_t) close the database's open transaction,
// so that what was read stays, before they go on to the caller.
void Receiving(tui::MessageBoxIntf_t& messageBox, gdb::Database_t& database, const std::function<void()>& body) {
  try {
    // Style sheet errors are not told on a receive: with false they pass through Reporting
    // unchanged.
    Reporting(messageBox, false, body);
  } catch (const glo::Terminate_t&) {
    database.transaction_complete();
    throw;
  } catch (const glo::ExitThread_t&) {
    database.transaction_complete();
    throw;
  }
}

// Stamps the database's tracks with the unit's model description and part number.
void StampTracks(const TalvexXmlDevice_t& device, gdb::Database_t& database, const thr::CancelRequested_t& cancel) {
  AddDeviceInfoToTracksInDb(database, cancel, glo::Optional_t<std::wstring>(device.ModelDescription()),
                            glo::Optional_t<std::wstring>(device.PartNumber()));
}

// Attaches the observer to the database while it lives, the callback cleared at the end.
class Attached_t {
 public:
  // Both the database and the observer are held by reference and must outlive this object.
  // Attaching in the constructor and detaching in the destructor keeps the two paired when a read
  // in between throws.
  Attached_t(gdb::Database_t& database, gdb::StdObserver_t& observer, std::function<void()> clear)
      : mDatabase(database), mObserver(observer), mClear(std::move(clear)) {
    mDatabase.Broadcaster().Attach(&mObserver);
  }
  ~Attached_t() {
    // The callback goes first, so nothing that it captured by reference can still be reached
    // through the observer once the receive has ended.
    mClear();
    mDatabase.Broadcaster().Detach(&mObserver);
  }
  Attached_t(const Attached_t&) = delete;
  Attached_t& operator=(const Attached_t&) = delete;

 private:
  gdb::Database_t& mDatabase;
  gdb::StdObserver_t& mObserver;
  std::function<void()> mClear;
};

}  // namespace gdx_talvex_xml_device

std::wstring TalvexXmlDevice_t::DisplayName() const {
  // The name is worked out once and then kept; an empty mDisplayName means that it has not been
  // worked out yet. Later calls return the kept name without asking the description file.
  if (!mDisplayName.empty()) return mDisplayName;
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  const glo::Optional_t<std::wstring> name = mDescriptionFile->DisplayName();
  std::wstring& cache = const_cast<std::wstring&>(mDisplayName);
  if (name.IsKnown() && !name.Value().empty()) {
    cache = name.Value();
  } else {
    // A unit without a name of its own is told apart by its unit id. Model "Model A" with id 123
    // gives "Model A (", the localized label, a space, then "123)".
    cache = mDescriptionFile->ModelDescription() + L" (" + win::ResourceString(L"xfr", L"IDS_XFR_UNITID") + L" " +
            std::to_wstring(mDescriptionFile->UnitId()) + L")";
  }
  return cache;
}

bool TalvexXmlDevice_t::SupportsFileIntf() const { return true; }

bool TalvexXmlDevice_t::SupportsFileLocationIntf() const { return true; }

std::vector<int> TalvexXmlDevice_t::SupportedJnxFileFormats() const {
  std::vector<int> versions;
  // With no description file the answer is an empty list, not an assertion.
  if (!mDescriptionFile.Get()) return versions;
  // The result holds the version numbers from the table, in table order, whose format the
  // description accepts for sending to the unit.
  for (const auto& [version, format] : JnxVersionTable()) {
    if (mDescriptionFile->SupportsFileFormat(gcJnxOverlays, Send, format)) versions.push_back(version);
  }
  return versions;
}

std::vector<std::wstring> TalvexXmlDevice_t::BaseMapLocations() const {
  namespace tx = gdx_talvex_xml_device;
  BASE_ASSERT(mTransfer != nullptr);
  // The candidate paths are collected once and kept in mBaseMaps, also for MapLocations. If no
  // location is found the set stays empty, and the next call asks the description again.
  if (mBaseMaps.empty()) {
    for (const wchar_t* format : {gcIMG, gcIMGFormat1, gcIMGFormat2}) {
      const std::wstring location = LocationForXfer(gcBaseMaps, format, L"Talvex", L"Temp", Send);
      // Entries are the volume prefix as it stands plus the upper-cased relative path. With the
      // prefix "E:/", a file "Talvex/base.img" is kept as "E:/TALVEX/BASE.IMG". MapLocations must
      // build the same form to find an entry here.
      if (!location.empty()) mBaseMaps.insert(VolumePrefix() + tx::UpperAscii(mTransfer->RelativePath(location)));
    }
  }
  std::vector<std::wstring> found;
  for (const std::wstring& location : mBaseMaps) {
    // Existence is tested on every call and not cached, so a base map that appears or disappears
    // between calls is noticed.
    if (mTransfer->FileExists(mTransfer->RelativePath(location))) found.push_back(location);
  }
  return found;
}

std::vector<std::wstring> TalvexXmlDevice_t::MapLocations() const {
  namespace tx = gdx_talvex_xml_device;
  BASE_ASSERT(mTransfer != nullptr);
  std::set<std::wstring> patterns;
  for (const wchar_t* dataType : {gcBuiltinMaps, gcPreinstalledMaps, gcSupplementalMaps}) {
    for (const wchar_t* format : {gcIMG, gcIMGFormat1, gcIMGFormat2}) {
      const std::wstring location = LocationForXfer(dataType, format, L"Talvex", L"Temp", Send);
      if (!location.empty()) {
        patterns.insert(tx::Split(tx::UpperAscii(mTransfer->RelativePath(location))).folder + L"*.IMG");
      }
    }
  }
  // The volume's own path keeps its letters: only the part on the unit is upper-cased.
  const std::wstring prefix;
  patterns.insert(prefix + L"TALVEX/*.IMG");
  patterns.insert(prefix + L"MAP/*.IMG");
  // Called for its side effect: it fills mBaseMaps, which the loop below uses to leave out base
  // maps. The returned list is not needed.
  BaseMapLocations();
  std::vector<std::wstring> found;
  for (const std::wstring& pattern : patterns) mTransfer->FindFiles(pattern, found);
  std::vector<std::wstring> maps;
  for (const std::wstring& file : found) {
    const std::wstring absolute = mTransfer->AbsolutePath(file);
    // Only the lookup key is upper-cased. The path that goes into the result keeps the letters
    // that the search returned.
    if (mBaseMaps.count(VolumePrefix() + tx::UpperAscii(mTransfer->RelativePath(absolute))) == 0) {
      maps.push_back(absolute);
    }
  }
  return maps;
}

std::set<std::wstring> TalvexXmlDevice_t::AllLocationsForReceiving() const {
  std::set<std::wstring> locations;
  if (!mDescriptionFile.Get() || !mTransfer) return locations;
  for (const std::wstring& place : mDescriptionFile->AllLocationsForReceiving()) {
    // Normalized so that IsReadableFilePath can compare these places with a path that went through
    // the same function.
    locations.insert(win::NormalizePath(mTransfer->AbsolutePath(place)));
  }
  return locations;
}

bool TalvexXmlDevice_t::IsReadableFilePath(const std::wstring& path) const {
  namespace tx = gdx_talvex_xml_device;
  const std::set<std::wstring> locations = AllLocationsForReceiving();
  // Empty also when the description file or the transfer is not set, so nothing counts as readable
  // then.
  if (locations.empty()) return false;
  const std::wstring prefix = VolumePrefix();
  // rfind with position 0 tests whether the path begins with the prefix. A path relative to the
  // unit gets the prefix in front and an absolute one is left as it is, so both forms are
  // accepted.
  const std::wstring full = win::NormalizePath(path.rfind(prefix, 0) == 0 ? path : prefix + path);
  const tx::Parts_t file = tx::Split(full);
  for (const std::wstring& location : locations) {
    const tx::Parts_t place = tx::Split(location);
    if (tx::LowerAscii(place.extension) != tx::LowerAscii(file.extension)) continue;
    if (place.name == L"*") {
      // The folder test follows ".." in the path: "GPX/../../x.gpx" is not below "GPX/".
      if (win::IsPathWithinFolder(full, place.folder)) return true;
    } else if (full == location) {
      return true;
    }
  }
  return false;
}

bool TalvexXmlDevice_t::HasUnreadFile() const {
  // A unit with the UserDataSync capability is reported as having no unread file, whatever files
  // lie on it.
  if (!mTransfer || Capabilities().count(Capability_t::UserDataSync) != 0) return false;
  // The two directions are seen from the computer: the Send location is the file that the unit
  // takes in, and the Receive location is the one that the unit writes.
  const std::wstring input = mTransfer->RelativePath(LocationForXfer(gcGPSData, gcGPX, L"Talvex", L"Temp", Send));
  if (input.empty() || !mTransfer->FileExists(input)) return false;
  const std::wstring output = mTransfer->RelativePath(LocationForXfer(gcGPSData, gcGPX, L"Talvex", L"Temp", Receive));
  if (output.empty() || !mTransfer->FileExists(output)) return true;
  // The input counts as unread while the unit's own file is older. Input from 10:00 and output
  // from 09:00 gives true; equal times give false. A missing output, handled above, also means
  // unread.
  return mTransfer->ModificationDate(output) < mTransfer->ModificationDate(input);
}

int TalvexXmlDevice_t::ModelType() const { return static_cast<int>(mModelType); }

Capabilities_t TalvexXmlDevice_t::Capabilities() const {
  // No description file means no capabilities, which callers such as HasUnreadFile can test
  // without a check of their own.
  if (!mDescriptionFile.Get()) return {};
  return mDescriptionFile->Capabilities(gdx::KnownIdentifiers());
}

uint32_t TalvexXmlDevice_t::ReceiveUnitId() const {
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  return mDescriptionFile->UnitId();
}

// The device keeps ownership, and the pointer is null while no transfer is set.
DeviceXferIntf_t* TalvexXmlDevice_t::GetFileXferIntf() { return mTransfer.get(); }

FileLocationIntf_t* TalvexXmlDevice_t::GetFileLocationIntf() { return mLocations.get(); }

// The absolute form of the empty relative path is the root of the volume. Without a transfer there
// is no prefix and the result is empty.
std::wstring TalvexXmlDevice_t::VolumePrefix() const { return mTransfer ? mTransfer->AbsolutePath(L"") : std::wstring(); }

std::wstring TalvexXmlDevice_t::DevicePath() const { return VolumePrefix(); }

std::wstring TalvexXmlDevice_t::LocationForXfer(const std::wstring& dataType, const std::wstring& fileType,
                                                const std::wstring& defaultFolder, const std::wstring& defaultName,
                                                XferDirection_t direction) const {
  if (!mDescriptionFile.Get()) return {};
  const std::vector<std::wstring> locations =
      mDescriptionFile->LocationForXfer(dataType, fileType, defaultFolder, defaultName, direction);
  // Only the first place named by the description is used. An empty result stands for "no such
  // location", and callers test for it before they use the path.
  if (locations.empty() || locations.front().empty()) return {};
  // Without a transfer the path can't be made absolute and is returned as the description gives
  // it.
  return mTransfer ? mTransfer->AbsolutePath(locations.front()) : locations.front();
}

std::wstring TalvexXmlDevice_t::XmlFilePath() const { BASE_ASSERT(false); }

bool TalvexXmlDevice_t::EnsureFileIsMarkedUnread(const std::wstring&) const { BASE_ASSERT(false); }

void TalvexXmlDevice_t::GetDeviceModelType() {
  // Both names come from the description file, and DisplayName asserts on it while no name is
  // kept, so this must run after that file is set. ModelType answers with the value stored here.
  mModelType = DeviceServices().DeviceModelType(DisplayName(), ModelDescription());
}

// ---- The unit's files ----

DeviceXferIntf_t& TalvexXmlDevice_t::Transfer() const {
  // The checked way to the transfer: methods that can't work without one go through here, while
  // those with a sensible answer for a missing one test mTransfer themselves.
  BASE_ASSERT(mTransfer != nullptr);
  return *mTransfer;
}

std::vector<std::wstring> TalvexXmlDevice_t::LocationsForXfer(const std::wstring& dataType, const std::wstring& format,
                                                              const std::wstring& defaultFolder,
                                                              const std::wstring& defaultName, int direction) const {
  std::vector<std::wstring> found;
  // Unlike LocationForXfer, this asks mLocations and returns all the places found, not just the
  // first. Without mLocations the list is empty.
  if (!mLocations) return found;
  mLocations->LocationsForXfer(dataType, format, defaultFolder, defaultName, static_cast<XferDirection_t>(direction),
                               found);
  for (std::wstring& path : found) path = Transfer().AbsolutePath(path);
  return found;
}

std::vector<std::wstring> TalvexXmlDevice_t::LocationsForXfer(const std::wstring& dataType,
                                                              const std::vector<std::wstring>& formats,
                                                              const std::wstring& defaultFolder,
                                                              const std::wstring& defaultName, int direction) const {
  std::vector<std::wstring> found;
  for (const std::wstring& format : formats) {
    // Results keep the order of the formats, so a caller can put its preferred format first. A
    // path that two formats share appears twice.
    const std::vector<std::wstring> some = LocationsForXfer(dataType, format, defaultFolder, defaultName, direction);
    found.insert(found.end(), some.begin(), some.end());
  }
  return found;
}

glo::Time_t TalvexXmlDevice_t::FileCreationDate(const std::wstring& path) const { return Transfer().CreationDate(path); }

void TalvexXmlDevice_t::ReceiveFile(const std::wstring& path, const std::wstring& localPath,
                                    TransferProgress_t& progress, const thr::CancelRequested_t& cancel) const {
  // The unit side takes a relative path and the local side is passed as given. SendFile,
  // RemoveFile and CreateDirectory convert their unit path in the same way.
  Transfer().ReceiveFile(Transfer().RelativePath(path), localPath, progress, cancel);
}

void TalvexXmlDevice_t::SendFile(fil::File_t& file, const std::wstring& path, TransferProgress_t& progress,
                                 const thr::CancelRequested_t& cancel) const {
  Transfer().SendFile(file, Transfer().RelativePath(path), progress, cancel);
}

std::wstring TalvexXmlDevice_t::LocationForPartNumber(const std::wstring& partNumber) const {
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  // A part number that the description doesn't know gives an empty string here, not an unknown
  // Optional_t.
  return gdx_talvex_xml_device::Known(mDescriptionFile->LocationForPartNumber(partNumber));
}

void TalvexXmlDevice_t::RemoveFile(const std::wstring& path) const { Transfer().RemoveFile(Transfer().RelativePath(path)); }

void TalvexXmlDevice_t::CreateDirectory(const std::wstring& path) const {
  Transfer().CreateDirectory(Transfer().RelativePath(path));
}

uint64_t TalvexXmlDevice_t::BytesAvailable(const std::wstring& path) const { return Transfer().FreeSpace(path); }

// ---- Answers of the description file ----

std::wstring TalvexXmlDevice_t::PartNumber() const {
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  return mDescriptionFile->PartNumber();
}

uint16_t TalvexXmlDevice_t::ModelVersion() const {
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  return mDescriptionFile->ModelVersion();
}

uint16_t TalvexXmlDevice_t::CurrentVersion(const std::wstring& identifier) const {
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  return mDescriptionFile->CurrentVersion(identifier);
}

const xml::Document_t& TalvexXmlDevice_t::XmlDeviceDocument() const {
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  return mDescriptionFile->XmlDeviceDocument();
}

glo::Optional_t<mstorcm1::CustomMapsExtension_t> TalvexXmlDevice_t::CustomMapsExtension() const {
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  return mDescriptionFile->CustomMapsExtension();
}

glo::Optional_t<mstordl1::LimitExtension_t> TalvexXmlDevice_t::DeviceLimitsExtension() const {
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  return mDescriptionFile->DeviceLimitsExtension();
}

glo::Optional_t<mstordx2::DeviceExtension_t> TalvexXmlDevice_t::DeviceExtension() const {
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  return mDescriptionFile->DeviceExtension();
}

glo::Optional_t<std::wstring> TalvexXmlDevice_t::PathForUpdateFilename(const std::wstring& name) const {
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  // The path is handed on exactly as the description gives it, without the volume prefix. The same
  // goes for PathForDataType and ExternalLocationForXfer, whereas LocationForUpdate and
  // AllFilesForIdentifier return absolute paths.
  return mDescriptionFile->PathForUpdateFilename(name);
}

glo::Optional_t<std::wstring> TalvexXmlDevice_t::PartNumberForUpdateFilename(const std::wstring& name) const {
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  return mDescriptionFile->PartNumberForUpdateFilename(name);
}

glo::Optional_t<std::wstring> TalvexXmlDevice_t::PathForDataType(const std::wstring& dataType,
                                                                 const std::wstring& name) const {
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  return mDescriptionFile->PathForDataType(dataType, name);
}

std::vector<std::wstring> TalvexXmlDevice_t::UpdateFilePartNumbers() const {
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  return mDescriptionFile->UpdateFilePartNumbers();
}

glo::Optional_t<std::wstring> TalvexXmlDevice_t::PartNumberForLocation(const std::wstring& folder,
                                                                       const std::wstring& name) const {
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  return mDescriptionFile->PartNumberForLocation(folder, name);
}

glo::Optional_t<std::wstring> TalvexXmlDevice_t::ExternalLocationForXfer(const std::wstring& dataType,
                                                                         const glo::Optional_t<std::wstring>& identifier,
                                                                         XferDirection_t direction) const {
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  return mDescriptionFile->ExternalLocationForXfer(dataType, identifier, direction);
}

std::wstring TalvexXmlDevice_t::LocationForUpdate(const std::wstring& partNumber, const std::wstring& defaultPath,
                                                  const std::wstring& defaultFileName) const {
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  return Transfer().AbsolutePath(mDescriptionFile->LocationForUpdate(partNumber, defaultPath, defaultFileName));
}

std::vector<std::wstring> TalvexXmlDevice_t::AllFilesForIdentifier(const std::vector<std::wstring>& identifiers,
                                                                   const std::wstring& defaultFolder) const {
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  std::vector<std::wstring> files;
  for (const std::wstring& identifier : identifiers) {
    // Files are appended identifier by identifier in the order given, and nothing removes
    // duplicates.
    for (const std::wstring& file : mDescriptionFile->AllFilesForIdentifier(identifier, defaultFolder)) {
      files.push_back(Transfer().AbsolutePath(file));
    }
  }
  return files;
}

// ---- Maps, photos, overlays, adventures ----

void TalvexXmlDevice_t::Rename(const std::wstring& name) {
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  mDescriptionFile->Rename(name);
}

uint64_t TalvexXmlDevice_t::ReceiveMapSpace() const {
  namespace tx = gdx_talvex_xml_device;
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  const std::vector<std::wstring> locations = mDescriptionFile->LocationForXfer(
      gcSupplementalMaps, std::vector<std::wstring>{gcIMGFormat2, gcIMGFormat1, gcIMG}, tx::kDefaultPath,
      tx::kDefaultName, Send);
  // The free space is asked for a place, so a unit that names none for supplemental maps can't be
  // answered. That is an error and not a size of zero, which would read as a full unit.
  if (locations.empty()) BASE_THROW(glo::CommunicationsError_t, std::wstring());
  return Transfer().FreeSpace(locations.front());
}

ioa::ProductInventory_t TalvexXmlDevice_t::ReceiveProductInventory() const {
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  return mDescriptionFile->ProductInventory();
}

void TalvexXmlDevice_t::ReceiveLinkedPhotos(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                            TransferProgress_t& progress, tui::MessageBoxIntf_t&,
                                            const std::wstring&) {
  utilities::ReceiveLinkedPhotos(Transfer(), database, cancel, progress, ReceiveLinkedPhotoLocation());
}

void TalvexXmlDevice_t::SendLinkedPhotos(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                         TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) {
  namespace tx = gdx_talvex_xml_device;
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  // Only the folder of the first place is used; the file name in it is a placeholder for the
  // query.
  const std::vector<std::wstring> places =
      mDescriptionFile->LocationForXfer(gcLinkedPhotos, gcJPG, tx::kDefaultPath, L"temp", Send);
  std::wstring folder;
  if (!places.empty()) {
    folder = tx::Split(places.front()).folder;
  } else {
    // The first folder that exists on the unit wins, so the order of the list is the order of
    // preference. With both "JPEG/" and "DCIM/" present and the two before them absent, photos go
    // to "JPEG/".
    for (const wchar_t* candidate : tx::kPhotoFolders) {
      if (Transfer().DirectoryExists(candidate)) {
        folder = candidate;
        break;
      }
    }
  }
  // With no folder to send to, the photos are skipped without an error or a message.
  if (folder.empty()) return;
  utilities::SendLinkedPhotos(Transfer(), database, folder, cancel, progress, messageBox);
}

void TalvexXmlDevice_t::ReceiveGeotaggedPhoto(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                              TransferProgress_t& progress, tui::MessageBoxIntf_t&,
                                              const std::wstring& path, const std::wstring& folder) {
  slots::ReceiveGeotaggedPhoto(Transfer(), database, cancel, progress, path, folder);
}

void TalvexXmlDevice_t::ReceiveKmlOverlay(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                          TransferProgress_t& progress, tui::MessageBoxIntf_t&,
                                          const std::wstring& path, const std::wstring& folder) {
  slots::ReceiveKmlOverlay(Transfer(), database, cancel, progress, path, folder);
}

void TalvexXmlDevice_t::ReceiveJnxOverlay(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                          TransferProgress_t& progress, tui::MessageBoxIntf_t&,
                                          const std::wstring& path, const std::wstring& folder) {
  slots::ReceiveJnxOverlay(Transfer(), database, cancel, progress, path, folder, true);
}

void TalvexXmlDevice_t::ReceiveMapJnxOverlay(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                             const std::wstring& path) {
  slots::ReceiveMapJnxOverlay(Transfer(), database, cancel, path);
}

void TalvexXmlDevice_t::SendKmlOverlay(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                       TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                                       const std::wstring& path) {
  slots::SendKmlOverlay(Transfer(), database, cancel, progress, messageBox, path);
}

void TalvexXmlDevice_t::SendJnxOverlay(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                       TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                                       const std::wstring& path) {
  slots::SendJnxOverlay(Transfer(), database, cancel, progress, messageBox, path);
}

void TalvexXmlDevice_t::SendGeotaggedPhoto(gdb::Database_t& database, const thr::CancelRequested_t& cancel,
                                           TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                                           const std::wstring& path) {
  slots::SendGeotaggedPhoto(Transfer(), database, cancel, progress, messageBox, path);
}

void TalvexXmlDevice_t::SendAdventure(adv::Adventure_t& adventure, const std::wstring& path,
                                      const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                      tui::MessageBoxIntf_t& messageBox) {
  slots::SendAdventure(Transfer(), adventure, path, cancel, progress, messageBox);
}

// Null while no asynchronous transfer is set; the device keeps ownership.
AsyncFileXferIntf_t* TalvexXmlDevice_t::GetAsyncFileXferIntf() { return mAsyncTransfer.get(); }

// ---- User data ----

void TalvexXmlDevice_t::SendDatabase(gdb::Database_t& database, const XferTypes_t& types,
                                     const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                     tui::MessageBoxIntf_t& messageBox) {
  namespace tx = gdx_talvex_xml_device;
  if (!tx::AnyUserData(types)) return;
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  // ADM wins whenever the unit takes it.
  for (const wchar_t* format : {gcADM, gcGPX}) {
    // The first supported format settles the matter: the loop returns after it even if it has no
    // location, so GPX is tried only on units that don't take ADM.
    if (!mDescriptionFile->SupportsFileFormat(gcGPSData, Send, format)) continue;
    const std::wstring path = LocationForXfer(gcGPSData, format, tx::kDefaultPath, tx::kDefaultName, Send);
    if (!path.empty()) SendDatabaseFile(database, types, cancel, progress, messageBox, path);
    return;
  }
  // Thrown outside Reporting, so it reaches the caller as an exception and the user is shown no
  // message from here.
  BASE_THROW(glo::CommunicationsError_t, L"Device does not support any known file formats");
}

void TalvexXmlDevice_t::SendDatabaseFile(gdb::Database_t& database, const XferTypes_t& types,
                                         const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                         tui::MessageBoxIntf_t& messageBox, const std::wstring& path) const {
  if (!gdx_talvex_xml_device::AnyUserData(types)) {
    // The finished phase is reported although nothing was sent, so that progress still comes to
    // its end.
    progress.Phase(gdx_talvex_xml_device::kPhaseDone, 0);
    return;
  }
  SendUserDataFile(database, nullptr, types, cancel, progress, messageBox, path);
}

void TalvexXmlDevice_t::SendDatabase(gfi::Database_t& database, const XferTypes_t& types,
                                     const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                     tui::MessageBoxIntf_t& messageBox, const std::wstring& path) {
  // The geodata and the collections belong to the same database: a GPX file is written from the
  // collections, an ADM file from the geodata.
  SendUserDataFile(database.GeoDatabase(), &database, types, cancel, progress, messageBox, path);
}

void TalvexXmlDevice_t::SendUserDataFile(const gdb::Database_t& geodata, const gfi::Database_t* collections,
                                         const XferTypes_t& types, const thr::CancelRequested_t& cancel,
                                         TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                                         const std::wstring& path) const {
  namespace tx = gdx_talvex_xml_device;
  tx::Reporting(messageBox, true, [&] {
    const std::wstring relative = Transfer().RelativePath(path);
    // Measured before the file is written, because the ADM writer is given this figure; the size
    // check below uses the same one.
    const uint64_t free = Transfer().FreeSpace(relative);
    // The whole file is built locally first, so a failure while writing or a cancel leaves the
    // unit's present file untouched.
    win::SmartTempFile_t temporary(L"usr", 0);
    const std::wstring extension = tx::LowerAscii(tx::Split(path).extension);
    if (extension == L".gpx") {
      BASE_ASSERT(mDescriptionFile.Get() != nullptr);
      const int mode = GpxExtensionMode(*mDescriptionFile);
      if (collections != nullptr) {
        // The types are not passed on here: a GPX file from collections is written from the whole
        // database, while the plain geodata below is narrowed by them.
        WriteGpxFile(*collections, mode, temporary.Path(), cancel);
      } else {
        WriteGpxFile(geodata, XferTypes_t(types), mode, temporary.Path(), cancel);
      }
    } else if (extension == L".adm") {
      WriteAdmFile(messageBox, cancel, geodata, XferTypes_t(types), DisplayName(),
                   glo::Optional_t<unsigned long long>(free), temporary.Path());
    } else {
      if (collections != nullptr) {
        glo::Blackbox().Add("SendDatabase failed due to unknown path extension. Extension: " +
                            base::string::StringWithWString(tx::Split(path).extension));
      }
      BASE_ASSERT(false);
    }
    // A cancel at this point ends the send before anything is copied; the finished phase is not
    // reported then.
    if (cancel()) return;
    // Declared after the temporary file and therefore destroyed before it, so this object no
    // longer uses the file when the temporary one comes to its end.
    fil::File_t file(temporary.Path(), fil::FileIntf_t::eOpenForRead);
    const uint64_t size = win::FileSize(temporary.Path());
    // The limit itself is already too large: 4294967295 bytes pass and 4294967296 are refused. The
    // exception is not one that Reporting handles, so it goes on to the caller.
    if (size >= tx::kFileSizeLimit) {
      BASE_THROW(base::except::OutOfRange_t, L"The file for " + path + L" is too large for the device.");
    }
    // A file that exactly fills the free space is still sent. The glo::ExitThread_t thrown here
    // ends the operation before the copy starts.
    if (size > free) tx::TellAndExit(messageBox, tx::Text(L"IDS_GDX_48", DisplayName()));
    // The cast loses nothing, since the check above has limited the size to what 32 bits hold.
    progress.Phase(tx::kPhaseFile, static_cast<unsigned int>(size));
    Transfer().SendFile(file, relative, progress, cancel);
    EnsureFileIsMarkedUnread(path);
    if (cancel()) {
      // The cancel is asked again because it may have come during the copy, which could leave an
      // incomplete file. A failed removal must not replace the cancel with an error message, so it
      // is swallowed.
      try {
        Transfer().RemoveFile(relative);
      } catch (...) {
        // What the cancelled copy left is removed where that works.
      }
    }
    progress.Phase(tx::kPhaseDone, 0);
  });
}

void TalvexXmlDevice_t::ReceiveDatabase(gdb::Database_t& database, const XferTypes_t& types,
                                        const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                        tui::MessageBoxIntf_t& messageBox) {
  namespace tx = gdx_talvex_xml_device;
  if (!tx::AnyUserData(types)) return;
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  // Receive support is asked separately from send support, since a unit may write a format that it
  // doesn't take in.
  const bool adm = mDescriptionFile->SupportsFileFormat(gcGPSData, Receive, gcADM);
  const bool gpx = mDescriptionFile->SupportsFileFormat(gcGPSData, Receive, gcGPX);
  const std::wstring gpxPath =
      Transfer().RelativePath(LocationForXfer(gcGPSData, gcGPX, tx::kDefaultPath, tx::kDefaultName, Receive));
  const std::wstring admPath =
      Transfer().RelativePath(LocationForXfer(gcGPSData, gcADM, tx::kDefaultPath, tx::kDefaultName, Receive));
  // An empty path means that the description names no place, and it is ruled out before the unit
  // is asked.
  auto exists = [&](const std::wstring& relative) { return !relative.empty() && Transfer().FileExists(relative, cancel); };
  std::wstring chosen;
  if (adm && gpx) {
    // With both formats supported the newer file is read. GPX from 12:00 and ADM from 12:05 reads
    // the ADM file; both from 12:00 reads the GPX file. Dates are compared only when both files
    // exist. If just one exists it is taken, and if none does, chosen stays empty.
    if (exists(admPath)) {
      // Equal times read the GPX file.
      chosen = exists(gpxPath) && !(Transfer().ModificationDate(gpxPath) < Transfer().ModificationDate(admPath))
                   ? gpxPath
                   : admPath;
    } else if (exists(gpxPath)) {
      chosen = gpxPath;
    }
  } else if (gpx) {
    chosen = gpxPath;
  } else if (adm) {
    chosen = admPath;
  } else {
    BASE_THROW(glo::CommunicationsError_t, L"Device does not support any known file formats");
  }
  // A unit that has no user-data file yet is no error: the database is left as it is and no
  // message appears.
  if (!exists(chosen)) return;
  ReceiveDatabaseFile(database, types, cancel, progress, messageBox, Transfer().AbsolutePath(chosen));
}

void TalvexXmlDevice_t::ReceiveDatabaseFile(gdb::Database_t& database, const XferTypes_t& types,
                                            const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                            tui::MessageBoxIntf_t& messageBox, const std::wstring& path) const {
  if (!gdx_talvex_xml_device::AnyUserData(types)) return;
  ReceiveUserDataFile(database, nullptr, types, cancel, progress, messageBox, path);
}

void TalvexXmlDevice_t::ReceiveDatabase(gfi::Database_t& database, const XferTypes_t& types,
                                        const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                        tui::MessageBoxIntf_t& messageBox, const std::wstring& path) {
  ReceiveUserDataFile(database.GeoDatabase(), &database, types, cancel, progress, messageBox, path);
}

void TalvexXmlDevice_t::ReceiveUserDataFile(gdb::Database_t& geodata, gfi::Database_t* collections,
                                            const XferTypes_t& types, const thr::CancelRequested_t& cancel,
                                            TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox,
                                            const std::wstring& path) const {
  namespace tx = gdx_talvex_xml_device;
  tx::Receiving(messageBox, geodata, [&] {
    win::SmartTempFile_t temporary(L"usr", 0);
    // The file is copied and then parsed from the copy, so the unit is not needed while the
    // database is being filled.
    Transfer().ReceiveFile(Transfer().RelativePath(path), temporary.Path(), progress, cancel);
    const std::wstring extension = tx::LowerAscii(tx::Split(path).extension);
    if (extension == L".gpx") {
      try {
        if (collections != nullptr) {
          ReadGpxFile(progress, temporary.Path(), XferTypes_t(types), *collections, cancel);
          // Only the collections are read together with this step; it works on the geodata that
          // belongs to them and so must follow the read.
          slots::PhotoWaypointsToPlain(geodata);
        } else {
          ReadGpxFile(progress, temporary.Path(), XferTypes_t(types), geodata, cancel);
        }
      } catch (const gpxex::InvalidGpxFile_t& error) {
        // LogInvalidGpxFile ends by throwing, so an invalid file never reaches the stamping or the
        // finished phase below. Its exception passes through Reporting, and the user gets a
        // message.
        LogInvalidGpxFile(path, error.Message());
      } catch (const xml::Exception_t& error) {
        LogInvalidGpxFile(path, error.Message());
      }
    } else if (extension == L".adm") {
      // ADM data goes into the geodata even when collections were given. A file with another
      // extension is copied but adds nothing to the database.
      ReadAdmFile(messageBox, progress, cancel, temporary.Path(), XferTypes_t(types), geodata);
    }
    // A cancel becomes glo::Terminate_t so that Receiving completes the open transaction and keeps
    // what was read; a plain return would skip that step.
    if (cancel()) BASE_THROW(glo::Terminate_t);
    if (collections != nullptr) tx::StampTracks(*this, geodata, cancel);
    progress.Phase(tx::kPhaseDone, 0);
  });
}

void TalvexXmlDevice_t::LogInvalidGpxFile(const std::wstring& path, const std::wstring& error) const {
  win::DebugServer_t log(L"GPXErrorLog", win::DefaultDebugToOn());
  // The log gets the path on the unit, not that of the temporary copy, which would mean nothing to
  // a reader later.
  log.PrintStr((L"Parsing File: " + path + L" on " + DisplayName() + L"\n" + error + L"\n").c_str());
  // The parser's text stays in the log. The message shown to the user is the general communication
  // one, because this exception has its own handler in Reporting that adds no detail.
  BASE_THROW(glo::CommunicationsError_t, std::wstring());
}

// ---- Activities ----

void TalvexXmlDevice_t::ReceiveFitnessDatabase(gdb::Database_t& database, const XferTypes_t& types,
                                               const thr::CancelRequested_t& cancel, TransferProgress_t& progress,
                                               tui::MessageBoxIntf_t& messageBox) {
  // For callers that don't need to know which file a track came from: the map is filled and
  // dropped.
  TrackFileMap_t discarded;
  ReceiveFitnessDatabase(database, discarded, types, cancel, progress, messageBox);
}

void TalvexXmlDevice_t::ReceiveFitnessDatabase(gdb::Database_t& database, TrackFileMap_t& trackFiles,
                                               const XferTypes_t& types, const thr::CancelRequested_t& cancel,
                                               TransferProgress_t& progress, tui::MessageBoxIntf_t& messageBox) {
  namespace tx = gdx_talvex_xml_device;
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  auto query = [&](const wchar_t* dataType, const wchar_t* format, const wchar_t* folder, const wchar_t* name) {
    return mDescriptionFile->LocationForXfer(dataType, format, folder, name, Receive);
  };
  auto stopOnCancel = [&] {
    // The lambdas and loops below call this between files, so a cancel takes effect at the next
    // file at the latest, and Receiving then keeps the tracks already read.
    if (cancel()) BASE_THROW(glo::Terminate_t);
  };
  // The unit files that match the patterns, in the order found.
  auto matching = [&](const std::vector<std::wstring>& patterns) {
    std::vector<std::wstring> found;
    for (const std::wstring& pattern : patterns) {
      stopOnCancel();
      Transfer().FindFiles(pattern, found);
    }
    return found;
  };
  tx::Receiving(messageBox, database, [&] {
    // The folder and name are only defaults for the query. "*" as a name gives a pattern that is
    // searched on the unit, while the locations entry names a single file that is tested directly.
    const std::vector<std::wstring> actx = query(gcFitnessData, gcACTX, L"Talvex", L"*");
    const std::vector<std::wstring> locations = query(gcFITLocations, gcFIT, L"Talvex/Locations", L"Locations");
    const std::vector<std::wstring> activities = query(gcFITActivities, gcFIT, L"Talvex/Activities", L"*");
    const std::vector<std::wstring> courses = query(gcFITCourses, gcFIT, L"Talvex/Courses", L"*");
    if (types.Waypoints()) {
      for (const std::wstring& location : locations) {
        stopOnCancel();
        // A unit that has saved no location yet has no such file.
        if (!Transfer().FileExists(Transfer().RelativePath(Transfer().AbsolutePath(location)))) continue;
        ReceiveFitLocation(progress, Transfer().AbsolutePath(location), database, cancel);
      }
    }
    // Courses count as tracks here, so a request without tracks ends after the waypoints, with
    // nothing attached or stamped.
    if (!types.Tracks()) return;
    // Lives until the end of the body. If a read throws, its destructor clears the callback, which
    // otherwise would keep a reference to the caller's trackFiles.
    const tx::Attached_t attached(database, *mTrackObserver, [this] { mTrackObserver->mCallback = nullptr; });
    // Reads each file with the callback that maps its new tracks to it.
    auto readEach = [&](const std::vector<std::wstring>& files, bool mapped,
                        const std::function<void(const std::wstring&)>& read) {
      for (const std::wstring& file : files) {
        stopOnCancel();
        const std::wstring absolute = Transfer().AbsolutePath(file);
        if (mapped) {
          // The path is captured by value and the map by reference. emplace leaves an existing key
          // alone, so the first file to give a track stays its source, which is why the order of
          // the reads below matters.
          mTrackObserver->mCallback = [&trackFiles, absolute](const gdb::TrackId_t& key) {
            trackFiles.emplace(key, absolute);
          };
        }
        read(absolute);
        // Cleared after each file so that later inserts are not credited to it.
        mTrackObserver->mCallback = nullptr;
      }
    };
    // ACTX files first: a track key that both give keeps the ACTX file.
    if (!actx.empty()) {
      readEach(matching(actx), true,
               [&](const std::wstring& path) { ReceiveActxFile(progress, path, types, database, cancel); });
    }
    if (!activities.empty()) {
      readEach(matching(activities), true,
               [&](const std::wstring& path) { ReceiveFitActivities(progress, path, database, cancel); });
    }
    if (!courses.empty()) {
      // Not mapped: course tracks go into the database but get no entry in trackFiles.
      readEach(matching(courses), false,
               [&](const std::wstring& path) { ReceiveFitCourses(progress, path, database, cancel); });
    }
    // Runs after all the reads, so that tracks from ACTX files, activities and courses are all in
    // the database when they are stamped.
    tx::StampTracks(*this, database, cancel);
  });
}

void TalvexXmlDevice_t::ReceiveActxFile(TransferProgress_t& progress, const std::wstring& path, XferTypes_t types,
                                        gdb::Database_t& database, const thr::CancelRequested_t& cancel) const {
  // The reader opens the same path that was just passed to the transfer, so the file has to be
  // fetched before it is read. The three FIT methods below keep the same order.
  Transfer().ReceiveFileIfNeeded(path, progress, cancel);
  ReadActxFile(progress, path, types, database, cancel);
}

void TalvexXmlDevice_t::ReceiveFitActivities(TransferProgress_t& progress, const std::wstring& path,
                                             gdb::Database_t& database, const thr::CancelRequested_t& cancel) const {
  Transfer().ReceiveFileIfNeeded(path, progress, cancel);
  ReadFitActivities(cancel, progress, path, database);
}

void TalvexXmlDevice_t::ReceiveFitCourses(TransferProgress_t& progress, const std::wstring& path,
                                          gdb::Database_t& database, const thr::CancelRequested_t& cancel) const {
  Transfer().ReceiveFileIfNeeded(path, progress, cancel);
  ReadFitCourses(cancel, progress, path, database);
}

void TalvexXmlDevice_t::ReceiveFitLocation(TransferProgress_t& progress, const std::wstring& path,
                                           gdb::Database_t& database, const thr::CancelRequested_t& cancel) const {
  Transfer().ReceiveFileIfNeeded(path, progress, cancel);
  // Waypoints come from this file alone; no track mapping is active, since the observer is
  // attached only after the locations have been read.
  ReadFitLocations(cancel, progress, path, database);
}

}  // namespace gdx
