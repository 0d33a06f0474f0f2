#include "impl/GDX_TalvexDeviceFileImpl.h"

#include <typeinfo>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "FND_AtomicFile.h"
#include "GLO_Exception.h"
#include "GLO_Uri.h"
#include "GLO_WString.h"
#include "XML_Exception.h"
#include "XML_IStream.h"
#include "XML_OStream.h"
#include "impl/GDX_MSTORIdentifiers.h"
#include "impl/GDX_MSTORKeywords.h"

namespace gdx {
namespace gdx_talvexdevicefileimpl {

bool NoCase(const std::wstring& a, const std::wstring& b) { return glo::WNoCaseEqualTo_t()(a, b); }

// Whether a file's TransferDirection lets it take part in a transfer of the direction.
bool DirectionAccepts(const std::wstring& transferDirection, XferDirection_t direction) {
  if (direction == Send) return NoCase(transferDirection, gcInputToUnit) || NoCase(transferDirection, gcInputOutput);
  if (direction == Receive) {
    return NoCase(transferDirection, gcOutputFromUnit) || NoCase(transferDirection, gcInputOutput);
  }
  return false;
}

// Percent-escapes undone; a text with characters outside ASCII is taken as written.
std::wstring Decoded(const std::wstring& text) {
  for (wchar_t c : text) {
    if (static_cast<uint32_t>(c) > 0x7F) return text;
  }
  return glo::DecodeUri(text);
}

// One leading and one trailing "/" removed.
std::wstring Trimmed(std::wstring text) {
  if (!text.empty() && text.front() == L'/') text.erase(0, 1);
  if (!text.empty() && text.back() == L'/') text.pop_back();
  return text;
}

std::wstring Text(const xml::Optional_t<xml::String_t>& value) {
  return value.IsKnown() ? value.Value().Value() : std::wstring();
}

// The source file that the assertions of a reader name.
const char* ReaderSource(int version) {
  return version == 1 ? "libs/GDX/impl/GDX_TalvexDeviceFilev1" : "libs/GDX/impl/GDX_TalvexDeviceFilev2";
}

// Whether some file of the data type, in the direction, has the format (its identifier,
// empty when absent, compared without regard to case).
bool DoesSupportFileFormat(const mstor::DataType_t& dataType, XferDirection_t direction, const std::wstring& format) {
  for (const mstor::File_t& file : dataType.File) {
    if (DirectionAccepts(file.TransferDirection.Value(), direction) &&
        NoCase(file.Format.IdentifierText(), format)) {
      return true;
    }
  }
  return false;
}

// What the data type's files that have no identifier or one of the identifiers let the
// unit do: take such files (canReceive) or produce them (canSend).
struct FileTests_t {
  bool canReceive = false;
  bool canSend = false;
};

FileTests_t TestFiles(const mstor::DataType_t& dataType, const std::vector<std::wstring>& identifiers) {
  FileTests_t tests;
  for (const mstor::File_t& file : dataType.File) {
    bool qualifies = !file.Format.Identifier.IsKnown();
    for (const std::wstring& identifier : identifiers) {
      qualifies = qualifies || file.Format.Identifier.Value().Value() == identifier;
    }
    if (!qualifies) continue;
    const std::wstring& direction = file.TransferDirection.Value();
    tests.canReceive = tests.canReceive || NoCase(direction, gcInputToUnit) || NoCase(direction, gcInputOutput);
    tests.canSend = tests.canSend || NoCase(direction, gcOutputFromUnit) || NoCase(direction, gcInputOutput);
  }
  return tests;
}

}  // namespace gdx_talvexdevicefileimpl

namespace tdfi = gdx_talvexdevicefileimpl;

template <int Version>
TalvexDeviceFileImpl_t<Version>::TalvexDeviceFileImpl_t(const std::wstring& path) : mPath(path) {}

template <int Version>
TalvexDeviceFileImpl_t<Version>::TalvexDeviceFileImpl_t(const xml::Document_t& document, const std::wstring& path)
    : xml::Document_t(document), mPath(path) {}

template <int Version>
TalvexDeviceFileImpl_t<Version>::~TalvexDeviceFileImpl_t() = default;

template <int Version>
const typename TalvexDeviceFileImpl_t<Version>::Device_t& TalvexDeviceFileImpl_t<Version>::Device() const {
  return Root().template Make<Device_t>();
}

template <int Version>
void TalvexDeviceFileImpl_t<Version>::ReadWith(const xml::NamespaceMap_t& namespaces) {
  xml::IFileStream_t stream(mPath, namespaces);
  Read(stream);
}

template <int Version>
void TalvexDeviceFileImpl_t<Version>::CheckRoot() const {
  if (dynamic_cast<const Device_t*>(Root().Get()) == nullptr) {
    throw glo::CommunicationsError_t(tdfi::ReaderSource(Version), static_cast<uint16_t>(__LINE__),
                                     L"Unsupported Schema");
  }
}

template <int Version>
void TalvexDeviceFileImpl_t<Version>::RequireMassStorageMode(uint16_t line) const {
  if (!Device().MassStorageMode.IsKnown()) ::base::except::Assert_t(tdfi::ReaderSource(Version), line);
}

template <int Version>
const xml::Vector_t<mstor::DataType_t>& TalvexDeviceFileImpl_t<Version>::DataTypes() const {
  static const xml::Vector_t<mstor::DataType_t> none;
  return Device().MassStorageMode.IsKnown() ? Device().MassStorageMode.Value().DataType : none;
}

template <int Version>
template <class Visit>
void TalvexDeviceFileImpl_t<Version>::ForEachFile(const std::wstring& dataType, XferDirection_t direction,
                                                  Visit visit) const {
  for (const mstor::DataType_t& type : DataTypes()) {
    if (!tdfi::NoCase(type.Name.Value(), dataType)) continue;
    for (const mstor::File_t& file : type.File) {
      if (tdfi::DirectionAccepts(file.TransferDirection.Value(), direction)) visit(file);
    }
  }
}

// ---- Model, data types and capabilities ----

template <int Version>
const Capabilities_t& TalvexDeviceFileImpl_t<Version>::Capabilities(const KnownIdentifiers_t& known) const {
  if (!mCapabilities.empty()) return mCapabilities;
  using C = Capability_t;
  Capabilities_t& set = mCapabilities;
  set.insert(C::MapInstallation);
  set.insert(C::UnitId);
  if constexpr (Version == 1) set.insert(C::SendUpdates);
  const Device_t& device = Device();
  if (device.MassStorageMode.IsKnown()) {
    const mstor::MassStorageMode_t& mass = device.MassStorageMode.Value();
    if constexpr (Version == 2) {
      const std::wstring own = PartNumber();
      for (const mstor::UpdateFile_t& update : mass.UpdateFile) {
        if (update.PartNumber.Value() == own) set.insert(C::SendUpdates);
      }
    }
    set.insert(C::ProductInventory);
    static const std::vector<std::wstring> kNone;
    for (const mstor::DataType_t& type : mass.DataType) {
      const std::wstring& name = type.Name.Value();
      // The row of a keyword applies when the name is the keyword, the row is for this
      // reader, and the caller's map knows the keyword; its file tests use the map's list.
      const std::vector<std::wstring>* ids = nullptr;
      auto row = [&](const wchar_t* keyword, bool v2Only = false) {
        if (v2Only && Version != 2) return false;
        if (!tdfi::NoCase(name, keyword)) return false;
        const auto entry = known.find(keyword);
        if (entry == known.end()) return false;
        ids = &entry->second;
        return true;
      };
      auto tests = [&] { return tdfi::TestFiles(type, ids != nullptr ? *ids : kNone); };
      if (row(gcGPSData)) {
        const tdfi::FileTests_t t = tests();
        if (t.canReceive) set.insert({C::SendWaypoints, C::SendRoutes, C::SendTracks});
        if (t.canSend) set.insert({C::ReceiveWaypoints, C::ReceiveRoutes, C::ReceiveTracks});
        set.insert(C::LinkedPhotos);
      } else if (row(gcFitnessData) || row(gcFITLocations) || row(gcFITActivities)) {
        if (tests().canSend) set.insert(C::ReceiveFitnessData);
      } else if (row(gcSonarRecordings, true)) {
        if (tests().canSend) set.insert(C::ReceiveSonarRecordings);
      } else if (row(gcUserDataSync)) {
        set.insert({C::UserDataSync, C::SendWaypoints, C::SendRoutes, C::SendTracks, C::ReceiveWaypoints,
                    C::ReceiveRoutes, C::ReceiveTracks});
      } else if (row(gcLinkedPhotos)) {
        set.insert(C::LinkedPhotos);
      } else if (row(gcGeotaggedPhotos)) {
        const tdfi::FileTests_t t = tests();
        if (t.canReceive) set.insert(C::SendGeotaggedPhotos);
        if (t.canSend) set.insert(C::ReceiveGeotaggedPhotos);
      } else if (row(gcNMaps, true)) {
        if (tests().canReceive) set.insert(C::SendNMaps);
      } else if (row(gcCustomPOI)) {
        if (tests().canReceive) set.insert(C::SendCustomPoi);
      } else if (row(gcSupplementalMaps)) {
        const tdfi::FileTests_t t = tests();
        if (t.canReceive) {
          if (tdfi::DoesSupportFileFormat(type, Send, gcIMG)) set.insert({C::SendMaps, C::SendCompressedMaps});
          if (tdfi::DoesSupportFileFormat(type, Send, gcIMGFormat1)) set.insert(C::SendMaps);
          if (tdfi::DoesSupportFileFormat(type, Send, gcIMGFormat2)) set.insert({C::SendMaps, C::SendCompressedMaps});
        }
        if (t.canSend) set.insert(C::ReceiveMaps);
      } else if (row(gcPreinstalledMaps)) {
        if (tests().canReceive) set.insert(C::SendPreinstalledMaps);
      } else if (row(gcPreinstalledLaneAssist) || row(gcPreinstalledLaneAssistFull, true) ||
                 row(gcPreinstalledLaneAssistPortrait, true) || row(gcPreinstalledLaneAssistPortraitMedium, true) ||
                 row(gcPreinstalledLaneAssistPortraitFull, true) || row(gcPreinstalledLaneAssistTemplatePortrait, true)) {
        if (tests().canReceive) set.insert(C::SendPreinstalledLaneAssist);
      } else if (row(gcLaneAssist)) {
        const tdfi::FileTests_t t = tests();
        if (t.canReceive) set.insert(C::SendLaneAssist);
        if (t.canSend) set.insert(C::ReceiveLaneAssist);
      } else if (Version == 2 && tdfi::NoCase(name, gcASR)) {
        // The one keyword that needs no entry in the caller's map.
        set.insert(C::Asr);
      } else if (row(gcKmlOverlays)) {
        const tdfi::FileTests_t t = tests();
        if (t.canReceive) set.insert(C::SendKmlOverlays);
        if (t.canSend) set.insert(C::ReceiveKmlOverlays);
      } else if (row(gcJnxOverlays)) {
        const tdfi::FileTests_t t = tests();
        if (t.canReceive) set.insert(C::SendJnxOverlays);
        if (t.canSend) set.insert(C::ReceiveJnxOverlays);
      } else if (row(gcGeocacheVisitsTxt)) {
        if (tests().canSend) set.insert(C::ReceiveGeocacheVisits);
      } else if (row(gcAdventureLogs)) {
        if (tests().canSend) set.insert(C::ReceiveAdventureLogs);
      } else if (row(gcNamedTrails, true)) {
        set.insert(C::SendNamedTrails);
      } else if (row(gcPointAddressing, true)) {
        set.insert(C::SendPointAddressing);
      }
    }
  }
  if (set.count(C::SendGeotaggedPhotos) != 0 || set.count(C::ReceiveGeotaggedPhotos) != 0) {
    set.erase(C::LinkedPhotos);
  }
  return set;
}

template <int Version>
uint16_t TalvexDeviceFileImpl_t<Version>::CurrentVersion(const std::wstring& partNumber) const {
  const Device_t& device = Device();
  if (device.MassStorageMode.IsKnown()) {
    for (const mstor::UpdateFile_t& update : device.MassStorageMode.Value().UpdateFile) {
      if (update.PartNumber.Value() == partNumber) return update.Version.Number();
    }
    return 0;
  }
  return PartNumber() == partNumber ? ModelVersion() : 0;
}

template <int Version>
glo::Optional_t<std::wstring> TalvexDeviceFileImpl_t<Version>::DisplayName() const {
  const Device_t& device = Device();
  if (!device.DisplayName.IsKnown()) return {};
  return device.DisplayName.Value().Value();
}

template <int Version>
void TalvexDeviceFileImpl_t<Version>::Rename(const std::wstring& name) {
  Device_t copy(Device());
  copy.DisplayName = xml::Optional_t<xml::String_t>(xml::String_t(name));
  Write(copy);
}

template <int Version>
void TalvexDeviceFileImpl_t<Version>::Write(const Device_t& device) const {
  xml::OStringStream_t bytes;
  device.Write(bytes);
  std::string error;
  if (!fnd::WriteFileAtomically(base::string::ToUtf8(mPath), bytes.Str(), &error)) {
    throw xml::Exception_t(tdfi::ReaderSource(Version), static_cast<uint16_t>(__LINE__),
                           base::string::FromUtf8(error));
  }
}

template <int Version>
std::wstring TalvexDeviceFileImpl_t<Version>::ModelDescription() const {
  return Device().Model.Description.Value();
}

template <int Version>
uint16_t TalvexDeviceFileImpl_t<Version>::ModelVersion() const {
  return Device().Model.SoftwareVersion.Value();
}

template <int Version>
std::wstring TalvexDeviceFileImpl_t<Version>::PartNumber() const {
  return Device().Model.PartNumber.Value();
}

template <int Version>
uint32_t TalvexDeviceFileImpl_t<Version>::UnitId() const {
  return Device().Id.Value();
}

template <int Version>
ioa::ProductInventory_t TalvexDeviceFileImpl_t<Version>::ProductInventory() const {
  RequireMassStorageMode(__LINE__);
  ioa::ProductInventory_t inventory;
  for (const mstor::UpdateFile_t& update : Device().MassStorageMode.Value().UpdateFile) {
    const std::wstring& partNumber = update.PartNumber.Value();
    inventory.Regions().emplace_back(0, update.Version.Number(), std::vector<ioa::RegionInfo_t::InventoryType_t>(),
                                     partNumber, partNumber, tdfi::Text(update.Description));
  }
  return inventory;
}

template <int Version>
bool TalvexDeviceFileImpl_t<Version>::SupportsFileFormat(const std::wstring& dataType, XferDirection_t direction,
                                                         const std::wstring& format) const {
  for (const std::wstring& identifier : XferIdentifiers(dataType, direction)) {
    if (identifier == format) return true;
  }
  return false;
}

namespace gdx_talvexdevicefileimpl {

template <class T, class Device>
glo::Optional_t<T> FirstExtension(const Device& device) {
  if (!device.Extensions.IsKnown()) return {};
  const T* found = device.Extensions.Value().template Find<T>();
  if (found == nullptr) return {};
  return *found;
}

}  // namespace gdx_talvexdevicefileimpl

template <int Version>
glo::Optional_t<mstorcm1::CustomMapsExtension_t> TalvexDeviceFileImpl_t<Version>::CustomMapsExtension() const {
  return tdfi::FirstExtension<mstorcm1::CustomMapsExtension_t>(Device());
}

template <int Version>
glo::Optional_t<mstordl1::LimitExtension_t> TalvexDeviceFileImpl_t<Version>::DeviceLimitsExtension() const {
  return tdfi::FirstExtension<mstordl1::LimitExtension_t>(Device());
}

template <int Version>
glo::Optional_t<mstordx2::DeviceExtension_t> TalvexDeviceFileImpl_t<Version>::DeviceExtension() const {
  return tdfi::FirstExtension<mstordx2::DeviceExtension_t>(Device());
}

template <int Version>
const xml::Document_t& TalvexDeviceFileImpl_t<Version>::XmlDeviceDocument() const {
  return *this;
}

// ---- Locations, part numbers and update files ----
//
// A description without MassStorageMode declares no data types (DataTypes): the location
// and identifier queries then find no file and answer empty, as for a data type the unit
// does not declare. The device code asks them of every described unit (map lists,
// readable places, overlay formats), so a bare description must not end the program.

template <int Version>
std::vector<std::wstring> TalvexDeviceFileImpl_t<Version>::LocationForXfer(const std::wstring& dataType,
                                                                           const std::wstring& identifier,
                                                                           const std::wstring& defaultPath,
                                                                           const std::wstring& defaultBaseName,
                                                                           XferDirection_t direction) const {
  std::vector<std::wstring> paths;
  ForEachFile(dataType, direction, [&](const mstor::File_t& file) {
    if (!tdfi::NoCase(file.Format.IdentifierText(), identifier)) return;
    const mstor::Location_t& location = file.Location;
    std::wstring path = defaultPath;
    if (location.Path.IsKnown()) {
      path = tdfi::Decoded(location.Path.Value().Value());
      if constexpr (Version == 2) path = tdfi::Trimmed(path);
    }
    const std::wstring base = location.BaseName.IsKnown() ? location.BaseName.Value().Value() : defaultBaseName;
    paths.push_back(path + L"/" + base + L"." + location.FileExtension.Value());
  });
  return paths;
}

template <int Version>
std::vector<std::wstring> TalvexDeviceFileImpl_t<Version>::LocationForXfer(const std::wstring& dataType,
                                                                           const std::wstring& identifier,
                                                                           const std::wstring& defaultPath,
                                                                           XferDirection_t direction) const {
  std::vector<std::wstring> paths;
  ForEachFile(dataType, direction, [&](const mstor::File_t& file) {
    if (!tdfi::NoCase(file.Format.IdentifierText(), identifier)) return;
    const mstor::Location_t& location = file.Location;
    const std::wstring path =
        location.Path.IsKnown() ? tdfi::Trimmed(tdfi::Decoded(location.Path.Value().Value())) : defaultPath;
    const std::wstring base = location.BaseName.IsKnown() ? location.BaseName.Value().Value() : L"*";
    paths.push_back(path + L"/" + base + L"." + location.FileExtension.Value());
  });
  return paths;
}

template <int Version>
std::vector<std::wstring> TalvexDeviceFileImpl_t<Version>::LocationForXfer(
    const std::wstring& dataType, const std::vector<std::wstring>& identifiers, const std::wstring& defaultPath,
    const std::wstring& defaultBaseName, XferDirection_t direction) const {
  for (const std::wstring& identifier : identifiers) {
    std::vector<std::wstring> paths = LocationForXfer(dataType, identifier, defaultPath, defaultBaseName, direction);
    if (!paths.empty()) return paths;
  }
  return {};
}

template <int Version>
glo::Optional_t<std::wstring> TalvexDeviceFileImpl_t<Version>::ExternalLocationForXfer(
    const std::wstring& dataType, const glo::Optional_t<std::wstring>& identifier, XferDirection_t direction) const {
  if constexpr (Version == 1) {
    return {};
  } else {
    glo::Optional_t<std::wstring> found;
    ForEachFile(dataType, direction, [&](const mstor::File_t& file) {
      if (found.IsKnown()) return;
      if (identifier.IsKnown() && !tdfi::NoCase(file.Format.IdentifierText(), identifier.Value())) return;
      if (!file.Location.Extensions.IsKnown()) return;
      const auto* extension = file.Location.Extensions.Value().template Find<dtlx1::DataTypeLocationExtension_t>();
      if (extension != nullptr) found = tdfi::Decoded(extension->ExternalPath.Value());
    });
    return found;
  }
}

template <int Version>
std::set<std::wstring> TalvexDeviceFileImpl_t<Version>::AllLocationsForReceiving() const {
  std::set<std::wstring> patterns;
  for (const mstor::DataType_t& type : DataTypes()) {
    for (const mstor::File_t& file : type.File) {
      if (!tdfi::DirectionAccepts(file.TransferDirection.Value(), Receive)) continue;
      const mstor::Location_t& location = file.Location;
      const std::wstring path =
          location.Path.IsKnown() ? tdfi::Trimmed(tdfi::Decoded(location.Path.Value().Value())) : std::wstring();
      const std::wstring base = location.BaseName.IsKnown() ? location.BaseName.Value().Value() : L"*";
      patterns.insert(path + L"/" + base + L"." + location.FileExtension.Value());
    }
  }
  return patterns;
}

template <int Version>
std::vector<std::wstring> TalvexDeviceFileImpl_t<Version>::AllFilesForIdentifier(const std::wstring& identifier,
                                                                                  const std::wstring& defaultPath) const {
  if constexpr (Version == 1) {
    return {};
  } else {
    std::vector<std::wstring> paths;
    for (const mstor::DataType_t& type : DataTypes()) {
      for (const mstor::File_t& file : type.File) {
        const mstor::Location_t& location = file.Location;
        if (!tdfi::NoCase(file.Format.IdentifierText(), identifier)) continue;
        if (!location.BaseName.IsKnown() || location.BaseName.Value().Value().empty()) continue;
        const std::wstring path =
            location.Path.IsKnown() ? tdfi::Trimmed(tdfi::Decoded(location.Path.Value().Value())) : defaultPath;
        paths.push_back(path + L"/" + location.BaseName.Value().Value() + L"." + location.FileExtension.Value());
      }
    }
    return paths;
  }
}

template <int Version>
std::vector<std::wstring> TalvexDeviceFileImpl_t<Version>::XferIdentifiers(const std::wstring& dataType,
                                                                           XferDirection_t direction) const {
  std::vector<std::wstring> identifiers;
  ForEachFile(dataType, direction, [&](const mstor::File_t& file) {
    if (file.Format.Identifier.IsKnown()) identifiers.push_back(file.Format.Identifier.Value().Value());
  });
  return identifiers;
}

template <int Version>
std::wstring TalvexDeviceFileImpl_t<Version>::LocationForUpdate(const std::wstring& partNumber,
                                                                const std::wstring& defaultPath,
                                                                const std::wstring& defaultFileName) const {
  const Device_t& device = Device();
  if (!device.MassStorageMode.IsKnown()) return defaultPath + L"/" + defaultFileName;
  for (const mstor::UpdateFile_t& update : device.MassStorageMode.Value().UpdateFile) {
    if (update.PartNumber.Value() != partNumber) continue;
    std::wstring path = defaultPath;
    if (update.Path.IsKnown()) {
      path = tdfi::Decoded(update.Path.Value().Value());
      if constexpr (Version == 2) path = tdfi::Trimmed(path);
    }
    const std::wstring name = update.FileName.IsKnown() ? update.FileName.Value().Value() : defaultFileName;
    return path + L"/" + name;
  }
  return std::wstring();
}

template <int Version>
glo::Optional_t<std::wstring> TalvexDeviceFileImpl_t<Version>::LocationForPartNumber(
    const std::wstring& partNumber) const {
  const Device_t& device = Device();
  if (!device.MassStorageMode.IsKnown()) return {};
  for (const mstor::UpdateFile_t& update : device.MassStorageMode.Value().UpdateFile) {
    if (!tdfi::NoCase(update.PartNumber.Value(), partNumber)) continue;
    if (!update.Path.IsKnown() || !update.FileName.IsKnown()) continue;
    return update.Path.Value().Value() + L"/" + update.FileName.Value().Value();
  }
  return {};
}

template <int Version>
glo::Optional_t<std::wstring> TalvexDeviceFileImpl_t<Version>::PartNumberForLocation(const std::wstring& folder,
                                                                                     const std::wstring& fileName) const {
  const Device_t& device = Device();
  if (!device.MassStorageMode.IsKnown()) return {};
  for (const mstor::UpdateFile_t& update : device.MassStorageMode.Value().UpdateFile) {
    if (!update.Path.IsKnown() || !update.FileName.IsKnown()) continue;
    if (tdfi::NoCase(tdfi::Trimmed(update.Path.Value().Value()), folder) &&
        tdfi::NoCase(update.FileName.Value().Value(), fileName)) {
      return update.PartNumber.Value();
    }
  }
  return {};
}

template <int Version>
glo::Optional_t<std::wstring> TalvexDeviceFileImpl_t<Version>::PathForUpdateFilename(const std::wstring& fileName) const {
  const Device_t& device = Device();
  if (!device.MassStorageMode.IsKnown()) return {};
  for (const mstor::UpdateFile_t& update : device.MassStorageMode.Value().UpdateFile) {
    if (!update.Path.IsKnown() || !update.FileName.IsKnown()) continue;
    if (tdfi::NoCase(update.FileName.Value().Value(), fileName)) return update.Path.Value().Value();
  }
  return {};
}

template <int Version>
glo::Optional_t<std::wstring> TalvexDeviceFileImpl_t<Version>::PartNumberForUpdateFilename(
    const std::wstring& fileName) const {
  const Device_t& device = Device();
  if (!device.MassStorageMode.IsKnown()) return {};
  for (const mstor::UpdateFile_t& update : device.MassStorageMode.Value().UpdateFile) {
    if (update.FileName.IsKnown() && tdfi::NoCase(update.FileName.Value().Value(), fileName)) {
      return update.PartNumber.Value();
    }
  }
  return {};
}

template <int Version>
std::vector<std::wstring> TalvexDeviceFileImpl_t<Version>::UpdateFilePartNumbers() const {
  const Device_t& device = Device();
  std::vector<std::wstring> partNumbers;
  if (!device.MassStorageMode.IsKnown()) return partNumbers;
  for (const mstor::UpdateFile_t& update : device.MassStorageMode.Value().UpdateFile) {
    partNumbers.push_back(update.PartNumber.Value());
  }
  return partNumbers;
}

template <int Version>
glo::Optional_t<std::wstring> TalvexDeviceFileImpl_t<Version>::PathForDataType(const std::wstring& dataType,
                                                                               const std::wstring& nameFragment) const {
  const Device_t& device = Device();
  if (!device.MassStorageMode.IsKnown()) return {};
  for (const mstor::DataType_t& type : device.MassStorageMode.Value().DataType) {
    std::wstring name = type.Name.Value();
    if (!nameFragment.empty()) {
      const size_t at = name.find(nameFragment);
      if (at != std::wstring::npos) name.erase(at, nameFragment.size());
    }
    if (type.File.empty() || !type.File.front().Location.Path.IsKnown()) continue;
    if (tdfi::NoCase(name, dataType)) return type.File.front().Location.Path.Value().Value();
  }
  return {};
}

template class TalvexDeviceFileImpl_t<1>;
template class TalvexDeviceFileImpl_t<2>;

}  // namespace gdx
