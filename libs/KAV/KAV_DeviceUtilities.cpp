/*
 * Recognises a camera volume by files at fixed paths below its root. The two public tests
 * complement each other in the sandbox: the first needs a readable volume and looks into its XML
 * description, the second needs an unreadable one and checks only that a marker file exists.
 */
#include "KAV_DeviceUtilities.h"

#include <unistd.h>

#include <variant>

#include "WIN_FileOps.h"
#include "WIN_Folders.h"
#include "XML_XmlParser.h"

namespace kav_device_utilities {

std::string Joined(const std::string& folder, const char* relative) {
  // Avoids a doubled slash: "/Volumes/CAM" and "/Volumes/CAM/" give the same path.
  if (!folder.empty() && folder.back() == '/') return folder + relative;
  return folder + "/" + relative;
}

}  // namespace kav_device_utilities

namespace app {

bool IsVolumeReadable(const std::string& volumePath) { return win::IsFilePathAccessible(volumePath, R_OK); }

bool IsTalvexDeviceWithVideoSupport(const std::string& volumePath, VolumeReadableTest_t isReadable) {
  // Outside the sandbox the short circuit skips isReadable altogether.
  if (win::IsAppSandboxed() && !isReadable(volumePath)) return false;
  if (volumePath == "/net") return false;
  const std::string description = kav_device_utilities::Joined(volumePath, kTalvexDeviceDescriptionPath);
  if (!win::FileExists(description)) return false;
  const std::wstring namePath = L"Device/MassStorageMode/DataType/Name";
  xml::XmlParser parser(description, {namePath});
  parser.parse();
  const std::vector<xml::XmlParser::Item_t>* names = parser.itemsAtPath(namePath);
  // Null means the parser has no item list for the path, which counts as no video support.
  if (names == nullptr) return false;
  for (const xml::XmlParser::Item_t& name : *names) {
    // An item is a variant; alternatives other than text are passed over, and one matching name
    // among several is enough.
    const std::wstring* text = std::get_if<std::wstring>(&name);
    if (text != nullptr && *text == L"Videos") return true;
  }
  return false;
}

bool IsTalvexDeviceWithVideoSupportNotAccessible(const std::string& volumePath, VolumeReadableTest_t isReadable) {
  if (volumePath == "/net") return false;
  if (!win::IsAppSandboxed()) return false;
  if (isReadable(volumePath)) return false;
  return win::FileExists(kav_device_utilities::Joined(volumePath, kTalvexDeviceMarkerPath));
}

}  // namespace app
