// A KML file from outside read as the program reads ground overlays: both style sheets,
// the validating parse and the network links, which are answered only by a stand-in
// download that fails. The overlays it gives are converted to database overlays and back,
// and written as a KML document again, which must succeed: the program's own output has to
// validate against the program's own schema. The schemas and style sheets are the
// program's resources below $TLX_SOURCE_DIR.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "FND_Bundle.h"
#include "KML_Document.h"
#include "KML_Exception.h"
#include "KML_Reader.h"
#include "TLX_FuzzSupport.h"
#include "WIN_Workspace.h"
#include "XML_Lib.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static const xml::Lib_t lease;
  if (char const* source = std::getenv("TLX_SOURCE_DIR"); source != nullptr && *source != '\0') {
    fnd::Bundle_t::ResetMainForTesting(std::string(source) + "/resources");
  }
  // Links are allowed, so that every link reaches the stand-in download.
  kml::SetNetworkLinkPermission([](const std::wstring&, const std::wstring&) { return true; });
  kml::SetDownloader([](const std::wstring&, const std::wstring&) {
    BASE_THROW(kml::Exception_t, L"No network while fuzzing");
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  using tlx::fuzz::Scratch_t;
  Scratch_t const& scratch = Scratch_t::Get();
  scratch.Clear();
  win::SetAppWorkspace(base::string::FromUtf8((scratch / "workspace").string()) + L"/");
  const auto input = scratch / "in.kml";
  tlx::fuzz::WriteFile(input, data, size);
  const std::wstring path = base::string::FromUtf8(input.string());
  glo::AutoPtr<kml::DocumentIntf_t> document;
  try {
    glo::AutoPtr<kml::DocumentIntf_t> read = kml::ReadDocument(path, base::string::FromUtf8(scratch.Path().string()) + L"/");
    document = read;
  } catch (const base::except::Exception_t&) {
    return 0;
  }
  if (document.get() == nullptr) return 0;
  std::vector<gdb::KmlGroundOverlay_t> overlays;
  std::set<std::wstring> images;
  try {
    document->BuildKmlGroundOverlay(overlays, images, path, L"KmlOverlays/in");
  } catch (const base::except::Exception_t&) {
    // A box that cannot be placed on the earth.
    return 0;
  }
  kml::GroundOverlayMap_t map;
  for (std::size_t i = 0; i < overlays.size(); ++i) map.emplace(gdb::KmlGroundOverlayId_t(std::to_string(i)), overlays[i]);
  kml::Document2x_t written;
  try {
    written.GetKmlGroundOverlay(L"in", map);
  } catch (const gdb::InvalidOverlay_t&) {
    // An icon without link.
    return 0;
  }
  const auto output = scratch / "out.kml";
  written.FilePath(base::string::FromUtf8(output.string()));
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  try {
    written.Write(out);
  } catch (const base::except::Exception_t& error) {
    std::fprintf(stderr, "%s\n", error.what());
    tlx::fuzz::Check(false, "the program's own KML output reads back");
  }
  return 0;
}
