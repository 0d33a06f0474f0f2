// What the description-file tests share: a private folder, the factory, the schemas of
// the source tree, and xmllint as an independent validator.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "BASE_Utf.h"
#include "FND_Bundle.h"
#include "GDX_DescriptionFixtures.h"
#include "GLO_SmartPtr.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"
#include "impl/GDX_TalvexDeviceFileFactory.h"

namespace gdx_test {

inline std::string SchemaDir() { return tlx::test::SourceDir() + "/resources/schemas"; }

// A schema that imports the description and extension schemas, for xmllint: extension
// elements of these namespaces are then checked too (unknown ones pass, lax).
inline std::string WriteAllSchemas(const tlx::test::TempFolder_t& folder) {
  const std::string maker = gdx_fixtures::kMaker;
  const std::pair<const char*, const char*> schemas[] = {
      {"TalvexDevice/v1", "MSTOR1/TalvexDevicev1.xsd"},
      {"TalvexDevice/v2", "MSTOR2/TalvexDevicev2.xsd"},
      {"TalvexDeviceExtensions/CustomMaps/v1", "MSTORCM1/CustomMapsExtension.xsd"},
      {"TalvexDeviceExtensions/Limits/v1", "MSTORDL1/LimitExtension.xsd"},
      {"TalvexDeviceExtensions/v1", "MSTORDX1/TalvexDeviceExtensionv1.xsd"},
      {"TalvexDeviceExtensions/v2", "MSTORDX2/TalvexDeviceExtensionv2.xsd"},
      {"TalvexDeviceExtensions/DataTypeLocation/v1", "DTLX1/DataTypeLocationExtension1.xsd"},
      {"TalvexAdventure/v1", "GADV1/TalvexAdventurev1.xsd"},
  };
  std::string text =
      "<?xml version='1.0'?>\n<xsd:schema xmlns:xsd='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:tlx:test:all'>\n";
  for (const auto& [path, file] : schemas) {
    text += "<xsd:import namespace='" + maker + path + "' schemaLocation='" + SchemaDir() + "/" + file + "'/>\n";
  }
  folder.MakeTextFile("all.xsd", text + "</xsd:schema>\n");
  return (folder.Path() / "all.xsd").string();
}

// Whether xmllint judges the file valid against the schema (exit status 0).
inline bool XmllintValid(const std::string& schema, const std::string& file) {
  const std::string command = "xmllint --noout --nonet --schema '" + schema + "' '" + file + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

using Reader_t = glo::SmartPtr_t<gdx::TalvexDeviceFileIntf_t>;

inline Reader_t Open(const std::wstring& path) {
  gdx::TalvexDeviceFileFactory_t factory;
  return Reader_t(factory.GetDeviceFile(path).release());
}

}  // namespace gdx_test
