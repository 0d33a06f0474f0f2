// Names and limits shared by the adventure code: the files and folders of an adventure,
// the device data types it is exchanged under, the known activity types and the byte
// limits of the texts that go to the adventure service.
#pragma once

#include <cstddef>

namespace adv {

inline constexpr wchar_t const* gcAdventureAdvFilename = L"metadata.adv";
inline constexpr wchar_t const* gcAdventureGpxFilename = L"adventure.gpx";
inline constexpr wchar_t const* gcAdventurePreviewTrackGdbFilename = L"previewTrack.gdb";
inline constexpr wchar_t const* gcServerAdvFilename = L"server_metadata.adv";

inline constexpr wchar_t const* gcDeviceDataTypeGpsData = L"GpsData";
inline constexpr wchar_t const* gcDeviceDataTypeCustomMaps = L"CustomMaps";
inline constexpr wchar_t const* gcDeviceDataTypeGeotaggedPhotos = L"GeotaggedPhotos";

inline constexpr wchar_t const* gcActivityAll = L"All Activities";
inline constexpr wchar_t const* gcActivityHiking = L"Hiking";
inline constexpr wchar_t const* gcActivityRunning = L"Running";
inline constexpr wchar_t const* gcActivityOffRoading = L"Off Roading";
inline constexpr wchar_t const* gcActivityBicycling = L"Bicycling";
inline constexpr wchar_t const* gcActivityDirtBiking = L"Dirt Biking";
inline constexpr wchar_t const* gcActivityMotorcycling = L"Motorcycling";
inline constexpr wchar_t const* gcActivityWalking = L"Walking";
inline constexpr wchar_t const* gcActivityRockClimbing = L"Rock Climbing";
inline constexpr wchar_t const* gcActivityMountaineering = L"Mountaineering";
inline constexpr wchar_t const* gcActivityHunting = L"Hunting";
inline constexpr wchar_t const* gcActivitySkiing = L"Skiing";
inline constexpr wchar_t const* gcActivitySnowboarding = L"Snowboarding";
inline constexpr wchar_t const* gcActivityMountainBiking = L"Mountain Biking";
inline constexpr wchar_t const* gcActivityGeocaching = L"Geocaching";
inline constexpr wchar_t const* gcActivityGliding = L"Gliding";
inline constexpr wchar_t const* gcActivityHorsebackRiding = L"Horseback Riding";
inline constexpr wchar_t const* gcActivityTrekking = L"Trekking";
inline constexpr wchar_t const* gcActivityCrossCountrySkiing = L"Cross Country Skiing";
inline constexpr wchar_t const* gcActivityScenicDrive = L"Scenic Drive";
inline constexpr wchar_t const* gcActivityTouring = L"Touring";
inline constexpr wchar_t const* gcActivityATV = L"ATV";

// Largest texts in UTF-8 bytes.
inline constexpr std::size_t gcMaxTitleByteLength = 80;
inline constexpr std::size_t gcMaxTypeByteLength = 45;
inline constexpr std::size_t gcMaxTagByteLength = 45;
inline constexpr std::size_t gcMaxFileNameByteLength = 45;
inline constexpr std::size_t gcMaxCommentByteLength = 1000;
// Largest adventure duration in seconds.
inline constexpr double gcMaxDurationSeconds = 99999999.0;

}  // namespace adv
