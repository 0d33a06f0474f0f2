// The names and relative paths that the device library's files share: where a unit keeps
// its maps and its description file, the card id file of a memory card, the cache folder
// of linked photos and the registry root of stored devices.
#pragma once

namespace gdx {

inline constexpr const wchar_t* gcSupplementalMapsRelativePath = L"Talvex/tmapsupp.IMG";
inline constexpr const wchar_t* gcSupplementalMapsPath = L"Talvex";
inline constexpr const wchar_t* gcSupplementalMapsAltPath = L"Map";
inline constexpr const wchar_t* gcSupplementalMapsAlt2Path = L".System";
inline constexpr const wchar_t* gcSupplementalMapsBaseName = L"tmapsupp";
inline constexpr const wchar_t* gcSupplementalMapsFileExtension = L"IMG";
inline constexpr const wchar_t* gcTalvexDeviceXmlRelativePath = L"Talvex/TalvexDevice.xml";
inline constexpr const wchar_t* gcPreinstalledMapsRelativePath = L"Talvex/tmapprom.IMG";
inline constexpr const wchar_t* gcBuiltinMapsRelativePath = L"Talvex/tmapbltn.IMG";
inline constexpr const wchar_t* gcBuiltinMapsPath = L"Talvex";
inline constexpr const wchar_t* gcBuiltinMapsBaseName = L"tmapbltn";
inline constexpr const wchar_t* gcLinkedPhotosCacheName = L"LinkedPhotos/";
inline constexpr const wchar_t* gcCardIdFileRelativePath = L"Id.txt";
inline constexpr const wchar_t* gcDevicesRegistryRootKey = L"Devices";
inline constexpr const wchar_t* gcTalvexDeviceFileName = L"TalvexDevice.XML";

}  // namespace gdx
