// Bytes taken as a unit's description file that does not parse: the part number salvaged
// from its raw text (trimmed, without the tags' brackets, empty for a file too short to
// hold the four tags), and the placeholder device over the scratch volume (only software
// updates, its update and map places on the volume).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "BASE_String.h"
#include "GDX_DeviceXfer.h"
#include "GDX_InvalidXmlDevice.h"
#include "TLX_FuzzSupport.h"

namespace gdx_invalid_description_fuzz {

class Placeholder_t : public gdx::InvalidXmlDevice_t {
 public:
  Placeholder_t(const std::wstring& root, const std::wstring& partNumber) : InvalidXmlDevice_t(L"Unit", partNumber) {
    SetFileXferIntf(std::make_unique<gdx::DeviceXfer_t>(root, L"Unit"));
  }
};

}  // namespace gdx_invalid_description_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  tlx::fuzz::Scratch_t const& scratch = tlx::fuzz::Scratch_t::Get();
  const std::filesystem::path file = scratch / "UNIT" / "Talvex" / "TalvexDevice.xml";
  std::filesystem::create_directories(file.parent_path());
  tlx::fuzz::WriteFile(file.string(), data, size);
  const std::wstring part = gdx::PartNumberFromInvalidXml(base::string::WStringWithNSString(file.string()));
  if (size < 52) tlx::fuzz::Check(part.empty(), "a file shorter than the four tags gives nothing");
  tlx::fuzz::Check(part.find(L'<') == std::wstring::npos || part.find(L"</PartNumber>") == std::wstring::npos,
                   "the closing tag is not part of the number");
  tlx::fuzz::Check(part.empty() || (part.front() != L' ' && part.back() != L' ' && part.back() != L'\n'),
                   "the number is trimmed");
  const std::wstring root = base::string::WStringWithNSString((scratch / "UNIT").string()) + L"/";
  gdx_invalid_description_fuzz::Placeholder_t unit(root, part);
  tlx::fuzz::Check(unit.Capabilities() == gdx::Capabilities_t{gdx::Capability_t::SendUpdates}, "only updates");
  tlx::fuzz::Check(unit.LocationForUpdate() == root + L"Talvex/TUPDATE.TCD", "no .System folder: the Talvex place");
  tlx::fuzz::Check(unit.MapLocations().empty(), "no maps on the volume");
  scratch.Clear();
  return 0;
}
