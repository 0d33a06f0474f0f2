#include "GDX_TalvexXmlDevice.h"

#include "BASE_Exception.h"
#include "GDX_DeviceFiles.h"
#include "GDX_DeviceXferIntf.h"
#include "GDX_DeviceServices.h"
#include "GLO_Time.h"
#include "GDX_DeviceConstants.h"
#include "WIN_FileCopy.h"
#include "WIN_ResourceString.h"
#include "impl/GDX_AsciiCase.h"
#include "impl/GDX_TalvexDeviceFileIntf.h"

namespace gdx {

TalvexXmlDevice_t::TalvexXmlDevice_t() = default;

TalvexXmlDevice_t::TalvexXmlDevice_t(const TalvexXmlDevice_t& other)
    : Device_t(), mModelType(other.mModelType), mBaseMaps(other.mBaseMaps) {}

TalvexXmlDevice_t::~TalvexXmlDevice_t() = default;

std::wstring TalvexXmlDevice_t::ModelDescription() const {
  return mDescriptionFile.Get() ? mDescriptionFile->ModelDescription() : std::wstring();
}

namespace gdx_talvex_xml_device {

using detail::LowerAscii;
using detail::UpperAscii;

// Folder (with its "/"), name and extension of a path.
struct Parts_t {
  std::wstring folder, name, extension;
};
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

}  // namespace gdx_talvex_xml_device

std::wstring TalvexXmlDevice_t::DisplayName() const {
  if (!mDisplayName.empty()) return mDisplayName;
  BASE_ASSERT(mDescriptionFile.Get() != nullptr);
  const glo::Optional_t<std::wstring> name = mDescriptionFile->DisplayName();
  std::wstring& cache = const_cast<std::wstring&>(mDisplayName);
  if (name.IsKnown() && !name.Value().empty()) {
    cache = name.Value();
  } else {
    cache = mDescriptionFile->ModelDescription() + L" (" + win::ResourceString(L"xfr", L"IDS_XFR_UNITID") + L" " +
            std::to_wstring(mDescriptionFile->UnitId()) + L")";
  }
  return cache;
}

bool TalvexXmlDevice_t::SupportsFileIntf() const { return true; }

bool TalvexXmlDevice_t::SupportsFileLocationIntf() const { return true; }

std::vector<int> TalvexXmlDevice_t::SupportedJnxFileFormats() const {
  std::vector<int> versions;
  if (!mDescriptionFile.Get()) return versions;
  for (const auto& [version, format] : JnxVersionTable()) {
    if (mDescriptionFile->SupportsFileFormat(gcJnxOverlays, Send, format)) versions.push_back(version);
  }
  return versions;
}

std::vector<std::wstring> TalvexXmlDevice_t::BaseMapLocations() const {
  namespace tx = gdx_talvex_xml_device;
  BASE_ASSERT(mTransfer != nullptr);
  if (mBaseMaps.empty()) {
    for (const wchar_t* format : {gcIMG, gcIMGFormat1, gcIMGFormat2}) {
      const std::wstring location = LocationForXfer(gcBaseMaps, format, L"Talvex", L"Temp", Send);
      if (!location.empty()) mBaseMaps.insert(VolumePrefix() + tx::UpperAscii(mTransfer->RelativePath(location)));
    }
  }
  std::vector<std::wstring> found;
  for (const std::wstring& location : mBaseMaps) {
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
  BaseMapLocations();
  std::vector<std::wstring> found;
  for (const std::wstring& pattern : patterns) mTransfer->FindFiles(pattern, found);
  std::vector<std::wstring> maps;
  for (const std::wstring& file : found) {
    const std::wstring absolute = mTransfer->AbsolutePath(file);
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
    locations.insert(win::NormalizePath(mTransfer->AbsolutePath(place)));
  }
  return locations;
}

bool TalvexXmlDevice_t::IsReadableFilePath(const std::wstring& path) const {
  namespace tx = gdx_talvex_xml_device;
  const std::set<std::wstring> locations = AllLocationsForReceiving();
  if (locations.empty()) return false;
  const std::wstring prefix = VolumePrefix();
  const std::wstring full = win::NormalizePath(path.rfind(prefix, 0) == 0 ? path : prefix + path);
  const tx::Parts_t file = tx::Split(full);
  for (const std::wstring& location : locations) {
    const tx::Parts_t place = tx::Split(location);
    if (tx::LowerAscii(place.extension) != tx::LowerAscii(file.extension)) continue;
    if (place.name == L"*") {
      if (file.folder.rfind(place.folder, 0) == 0) return true;
    } else if (full == location) {
      return true;
    }
  }
  return false;
}

bool TalvexXmlDevice_t::HasUnreadFile() const {
  if (!mTransfer || Capabilities().count(Capability_t::UserDataSync) != 0) return false;
  const std::wstring input = mTransfer->RelativePath(LocationForXfer(gcGPSData, gcGPX, L"Talvex", L"Temp", Send));
  if (input.empty() || !mTransfer->FileExists(input)) return false;
  const std::wstring output = mTransfer->RelativePath(LocationForXfer(gcGPSData, gcGPX, L"Talvex", L"Temp", Receive));
  if (output.empty() || !mTransfer->FileExists(output)) return true;
  return mTransfer->ModificationDate(output) < mTransfer->ModificationDate(input);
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
