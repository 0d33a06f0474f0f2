// A camera description file ("Talvex/TalvexDevice.xml") on a volume: the reader's captures
// at the data-type paths, the camera test, and the connected camera's reading of it (its
// data-type walk, its folders and the files it lists). Nothing thrown; a camera's
// description names the data type "Videos"; no folder the camera names leads off the volume.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "CW_Device.h"
#include "KAV_DeviceUtilities.h"
#include "BASE_Utf.h"
#include "TLX_FuzzSupport.h"
#include "XML_Lib.h"
#include "XML_XmlParser.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const xml::Lib_t lease;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  tlx::fuzz::Scratch_t const& scratch = tlx::fuzz::Scratch_t::Get();
  const std::string volume = scratch.Path().string();
  std::filesystem::create_directories(scratch / "Talvex");
  tlx::fuzz::WriteFile(scratch / "Talvex" / "TalvexDevice.xml", data, size);
  const std::wstring typePath = L"Device/MassStorageMode/DataType";
  const std::wstring namePath = typePath + L"/Name";
  xml::XmlParser types(volume + "/Talvex/TalvexDevice.xml", {typePath});
  types.parse();
  xml::XmlParser names(volume + "/Talvex/TalvexDevice.xml", {namePath});
  names.parse();
  bool videos = false;
  if (const std::vector<xml::XmlParser::Item_t>* items = names.itemsAtPath(namePath)) {
    for (const xml::XmlParser::Item_t& item : *items) {
      const std::wstring* text = std::get_if<std::wstring>(&item);
      videos = videos || (text != nullptr && *text == L"Videos");
    }
  }
  if (const std::vector<xml::XmlParser::Item_t>* items = types.itemsAtPath(typePath)) {
    tlx::fuzz::Check(!items->empty(), "a captured path has items");
  }
  tlx::fuzz::Check(app::IsTalvexDeviceWithVideoSupport(volume) == videos, "a camera names the data type Videos");

  // The camera's own reading: folders stay on the volume, listed files lie in it, and the
  // walk over the data types never leaves a folder without reason.
  std::filesystem::create_directories(scratch / "DCIM");
  tlx::fuzz::WriteFile(scratch / "DCIM" / "CLIP.MP4", data, 0);
  Device device(volume);
  for (const std::optional<std::wstring>* folder : {&device.gpxFilesPath(), &device.movieFilesPath(), &device.fitFilesPath()}) {
    if (!*folder) continue;
    tlx::fuzz::Check(!(*folder)->empty() && (*folder)->front() != L'/', "a camera folder is relative");
    for (const std::filesystem::path& part : std::filesystem::path(base::string::ToUtf8(**folder))) {
      tlx::fuzz::Check(part != "..", "a camera folder does not climb");
    }
  }
  for (const std::vector<std::string>& files : {device.movieFiles(), device.fitFiles()}) {
    for (const std::string& file : files) tlx::fuzz::Check(file.rfind(volume + "/", 0) == 0, "a listed file lies on the volume");
  }
  const std::optional<std::string> log = device.gpxFileForMovieFile(volume + "/DCIM/CLIP.MP4", nullptr);
  tlx::fuzz::Check(!log || log->rfind(volume + "/", 0) == 0, "a movie's log lies on the volume");
  scratch.Clear();
  return 0;
}
