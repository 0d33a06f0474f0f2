// The workspace folders of the files that geodata items keep beside the record file (the
// JNX files of raster-tile overlays, the files and images of KML overlays, the photos of
// waypoints, recorded sonar files), the paths built from item keys inside them, the repair
// of a photo path once the photo lies in the photo folder, and the copying of overlay
// files into another folder with the items' paths updated.
//
// Item names become file and folder names here. A name is always reduced to one plain
// component (separators and NUL become "_", a name that would read as "." or ".." or is
// empty gets a leading "_"), so no key can point a path outside its folder. Files copied
// below a new folder stay below it: a target that would leave it (a ".." in the part of
// the old path kept, or a link among its folders) is not written.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "GDB_JnxOverlayData.h"
#include "GDB_KmlGroundOverlay.h"
#include "GDB_KmlOverlayData.h"
#include "GLO_Optional.h"

namespace gdb {

class JnxOverlayDataId_t;

inline constexpr wchar_t gcJnxOverlaysFolder[] = L"JnxFiles";
inline constexpr wchar_t gcKmlOverlaysFolder[] = L"KmlOverlays";
inline constexpr wchar_t gcGeotaggedPhotosFolder[] = L"GeotaggedPhotos";
inline constexpr wchar_t gcRecordedSonarFolder[] = L"SonarRecordings";

// The workspace (win::AppWorkspace, which ends in "/") followed by the folder name and
// "/". Each path is built on its first call and kept for the life of the process: a later
// change of the workspace does not move it.
std::wstring const& JnxFilesPath();
std::wstring const& GeoTaggedPhotosFilePath();
std::wstring const& SonarRecordingsFolderPath();
std::wstring const& KmlFilesPath();

// The key's name as one plain path component (see the top of this file).
std::wstring PlainFileName(std::wstring const& name);

// NormalizePath(prefix + folder + "/" + name + extension), the name made plain.
std::wstring JnxFilePath(JnxOverlayDataId_t const& key, std::wstring const& prefix, std::wstring const& folder,
                         std::wstring const& extension);
// NormalizePath(prefix + folder + "/" + name + "/"), the name made plain.
std::wstring KmlOverlayPath(KmlOverlayDataId_t const& key, std::wstring const& prefix, std::wstring const& folder);
// The overlay's folder path up to the first occurrence of the key's name followed by "/";
// the folder path unchanged when that does not occur.
std::wstring KmlOverlayFolderPath(KmlOverlayDataId_t const& key, KmlOverlayData_t const& overlay);

// The photo folder followed by the file name of the path, when a file exists there;
// unknown for an empty path, a path without a file name, or no file.
glo::Optional_t<std::wstring> AdjustGeotaggedPhotoPath(std::wstring const& path);

// Copies the overlay's file from source to destination (folders made, an existing file
// replaced). (true, the overlay with its JNX file path set to destination) when copied,
// else (false, an empty overlay).
std::pair<bool, JnxOverlayData_t> MoveJnx(JnxOverlayData_t const& overlay, std::wstring const& source,
                                          std::wstring const& destination);

using GroundOverlayMap_t = std::map<KmlGroundOverlayId_t, KmlGroundOverlay_t>;

// Copies the files and images of the overlay's ground overlays into the new folder (a file
// below the old folder keeps its sub-folder, any other lands directly in the new folder)
// and gives the overlay and ground overlays with their paths updated. (false, an empty
// overlay, no ground overlays) when the overlay already lies in the new folder. A copy
// that fails, or whose target would leave the new folder, leaves that path as it was.
std::tuple<bool, KmlOverlayData_t, GroundOverlayMap_t> MoveKmlOverlay(KmlOverlayData_t const& overlay,
                                                                      GroundOverlayMap_t const& groundOverlays,
                                                                      std::wstring const& oldFolder,
                                                                      std::wstring const& newFolder);

}  // namespace gdb
