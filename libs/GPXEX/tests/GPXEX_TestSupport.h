// Helpers of the GPX layer's tests: files in a private folder, the program's resources
// (resources/ of the source tree), and xmllint as a second, independent validator.
#pragma once

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "FND_Bundle.h"
#include "TLX_Spawn.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"

namespace gpxtest {

inline std::string SchemaDir() { return tlx::test::SourceDir() + "/resources/schemas"; }

inline void UseProgramResources() { fnd::Bundle_t::ResetMainForTesting(tlx::test::SourceDir() + "/resources"); }

class Folder_t : public tlx::test::TempFolder_t {
 public:
  Folder_t() : TempFolder_t("gpxtest.") {}
  std::string File(const std::string& name) const { return (Path() / name).string(); }
  std::wstring WFile(const std::string& name) const { return base::string::FromUtf8(File(name)); }
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// xmllint's verdict (exit status 0 = valid) of the file against the schema, without
// network access; its messages go to `messages`.
inline bool XmllintValid(const std::string& schema, const std::string& file, std::string* messages = nullptr) {
  std::string output;
  tlx::test::SpawnOptions_t options;
  options.output = &output;
  options.mergeErrors = true;
  const int status = tlx::test::Spawn({"xmllint", "--noout", "--nonet", "--schema", schema, file}, options);
  if (messages) *messages = output;
  return status == 0;
}

// A schema that imports the GPX 1.1 schema and every extension schema of the program, so
// that xmllint checks a whole GPX file with its extensions (written into `folder`).
inline std::string AllSchemas(const Folder_t& folder) {
  struct Import_t {
    const char* ns;
    const char* path;
  };
  const std::string m = "http://www.talvex.com/xmlschemas/";
  const std::vector<std::pair<std::string, std::string>> imports = {
      {"http://www.topografix.com/GPX/1/1", "GPX11/GPXv11.xsd"},
      {m + "GpxExtensions/v3", "GPXX3/GpxExtensionsv3.xsd"},
      {m + "GpxExtensions/v2", "GPXX2/GpxExtensionsv2.xsd"},
      {m + "WaypointExtension/v1", "WPTX1/WaypointExtensionv1.xsd"},
      {m + "TrackPointExtension/v1", "TRKX1/TrackPointExtensionv1.xsd"},
      {m + "TripExtensions/v1", "TRPX1/TripExtensionsv1.xsd"},
      {m + "ViaPointTransportationModeExtensions/v1", "VPTMX1/ViaPointTransportationModeExtensionsv1.xsd"},
      {m + "TrackStatsExtension/v1", "GPXTRKX/TrackStatsExtension.xsd"},
      {m + "VideoExtension/v1", "VIDX1/VideoExtensionv1.xsd"},
      {m + "TrackMovieOffsetExtension/v1", "TMOX1/TrackMovieOffsetExtensionv1.xsd"},
      {m + "CreationTimeExtension/v1", "CTX/CreationTimeExtensionv1.xsd"},
      {m + "PressureExtension/v1", "PRSX1/PressureExtensionv1.xsd"},
      {m + "AccelerationExtension/v1", "ACCX1/AccelerationExtensionv1.xsd"},
      {m + "PowerExtension/v1", "PWRX1/PowerExtensionv1.xsd"},
      {m + "TripMetaDataExtensions/v1", "TMDX1/TripMetaDataExtensionsv1.xsd"},
  };
  std::string text =
      "<?xml version=\"1.0\"?>\n<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
      "targetNamespace=\"urn:talvex:test:all\">\n";
  for (const auto& [ns, path] : imports) {
    text += "<xsd:import namespace=\"" + ns + "\" schemaLocation=\"file://" + SchemaDir() + "/" + path + "\"/>\n";
  }
  text += "</xsd:schema>\n";
  const std::string path = folder.File("all.xsd");
  WriteFile(path, text);
  return path;
}

}  // namespace gpxtest
