// A camera description file ("Talvex/TalvexDevice.xml") on a volume: the reader's captures
// at the data-type paths and the camera test. Nothing thrown; a camera's description names
// the data type "Videos".
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "KAV_DeviceUtilities.h"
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
  scratch.Clear();
  return 0;
}
