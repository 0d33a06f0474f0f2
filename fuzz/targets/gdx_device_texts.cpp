// Texts a device hands the device code. The first byte picks the reader, the rest is the text:
//   0: a model description through CleanupModelDescription: a trimmed piece of the text;
//   1: waypoint links (one a line) through FixReceivedWptLinks over a folder the target
//      builds: a link that changes becomes folder + link and stays inside the folder;
//   2: the map image place a hosting unit's description names (first line: the place of the
//      format, second line: an external place) through LocationForMapXfer on a scratch
//      volume: a path inside the volume, or glo::CommunicationsError_t;
//   3: the raw bytes of a description file that cannot be parsed, through
//      PartNumberFromInvalidXml: a trimmed text no longer than the bytes it may read.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "GDB_Database.h"
#include "GDB_Waypoint.h"
#include "GDX_FakeDeviceServices.h"
#include "GDX_InvalidXmlDevice.h"
#include "GDX_RemovableMedia.h"
#include "GDX_Utilities.h"
#include "TLX_FuzzSupport.h"

namespace gdx_device_texts_fuzz {

namespace fs = std::filesystem;

std::vector<std::wstring> Lines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  std::wstringstream in(text);
  std::wstring line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Whether the path, with links followed, is the folder or lies in it.
bool Inside(const fs::path& folder, const std::wstring& path) {
  std::error_code error;
  const std::string root = fs::weakly_canonical(folder, error).string();
  if (error) return false;
  const std::string target = fs::weakly_canonical(fs::path(base::string::ToUtf8(path)), error).string();
  return !error && (target == root || target.rfind(root + "/", 0) == 0);
}

void Model(const std::wstring& text) {
  const std::wstring model = gdx::CleanupModelDescription(text);
  tlx::fuzz::Check(model.size() <= text.size(), "the model is a piece of the text");
  tlx::fuzz::Check(text.find(model) != std::wstring::npos, "the model stands in the text");
  if (!model.empty()) {
    for (wchar_t end : {model.front(), model.back()}) {
      tlx::fuzz::Check(end != L' ' && end != L'\t' && end != L'\r' && end != L'\n', "the model is trimmed");
    }
  }
}

void Links(const tlx::fuzz::Scratch_t& scratch, const std::wstring& text) {
  const fs::path folder = scratch / "in";
  fs::create_directories(folder / "sub");
  gdx_fake::WriteAll(folder / "a.jpg", "x");
  gdx_fake::WriteAll(folder / "sub" / "b.jpg", "x");
  gdx_fake::WriteAll(scratch / "secret.jpg", "x");
  const std::wstring prefix = base::string::FromUtf8(folder.string()) + L"/";
  const std::vector<std::wstring> links = Lines(text);
  gdb::Database_t database(gdb::Name_t(L"Waypoint"), 10);
  gdb::Waypoint_t waypoint = gdx_fake::Wpt(1);
  waypoint.Links(gdb::Links_t(links));
  database.wpt_insert(gdx_fake::WptKey(L"Received"), waypoint);
  gdx::FixReceivedWptLinks(database, prefix);
  const std::vector<std::wstring>& fixed = database.wpt_find(gdx_fake::WptKey(L"Received"))->second.Links().Links();
  tlx::fuzz::Check(fixed.size() == links.size(), "every link stays");
  for (std::size_t i = 0; i < links.size() && i < fixed.size(); ++i) {
    if (fixed[i] == links[i]) continue;
    tlx::fuzz::Check(fixed[i] == prefix + links[i], "a fixed link is the folder and the link");
    tlx::fuzz::Check(Inside(folder, fixed[i]), "a fixed link stays in the folder");
  }
}

void MapPlace(const tlx::fuzz::Scratch_t& scratch, const std::wstring& text) {
  const fs::path volume = scratch / "card";
  fs::create_directories(volume / "Talvex");
  fs::create_directories(scratch / "outside");
  std::error_code ignored;
  fs::create_directory_symlink(scratch / "outside", volume / "Talvex" / "out", ignored);
  gdx_fake::FakeDeviceServices_t services;
  gdx_fake::FakeMapServices_t maps;
  const std::wstring root = base::string::FromUtf8(volume.string());
  gdx_fake::WriteAll(volume / "Id.txt", std::string("FUZZ\0", 5));
  gdx::RemovableMedia_t medium(root, L"CARD");
  auto* unit = new gdx_fake::FakeDescription_t();
  const std::vector<std::wstring> lines = Lines(text);
  if (!lines.empty()) unit->locations[gdx::gcSupplementalMaps][gdx::gcIMGFormat1] = lines[0];
  if (lines.size() > 1) unit->externalPath = lines[1];
  medium.ParentDeviceFile(glo::SmartPtr_t<const gdx::TalvexDeviceFileIntf_t>(unit));
  gdb::Database_t database(gdb::Name_t(L"Waypoint"), 10);
  for (gdx::XferDirection_t direction : {gdx::Send, gdx::Receive}) {
    try {
      const std::wstring path = medium.LocationForMapXfer(database, direction);
      tlx::fuzz::Check(Inside(volume, path), "the map image stays on the card");
    } catch (const glo::CommunicationsError_t&) {
    }
  }
}

void SalvagedPartNumber(const tlx::fuzz::Scratch_t& scratch, const std::string& bytes) {
  const fs::path file = scratch / "Device.xml";
  gdx_fake::WriteAll(file, bytes);
  const std::wstring part = gdx::PartNumberFromInvalidXml(base::string::FromUtf8(file.string()));
  tlx::fuzz::Check(part.size() <= 2048, "the part number comes from the first 2048 bytes");
  if (!part.empty()) {
    for (wchar_t end : {part.front(), part.back()}) {
      tlx::fuzz::Check(end != L' ' && end != L'\t' && end != L'\r' && end != L'\n', "the part number is trimmed");
    }
  }
}

}  // namespace gdx_device_texts_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  namespace dt = gdx_device_texts_fuzz;
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  tlx::fuzz::Scratch_t const& scratch = tlx::fuzz::Scratch_t::Get();
  if (data[0] % 4 == 3) {  // a file's raw bytes, NULs and all
    dt::SalvagedPartNumber(scratch, bytes);
    scratch.Clear();
    return 0;
  }
  if (bytes.find('\0') != std::string::npos) return 0;  // texts end at their first NUL
  const std::wstring text = base::string::FromUtf8(bytes);
  switch (data[0] % 4) {
    case 0:
      dt::Model(text);
      break;
    case 1:
      dt::Links(scratch, text);
      break;
    default:
      dt::MapPlace(scratch, text);
      break;
  }
  scratch.Clear();
  return 0;
}
