// Helpers of the update library's tests: documents of the two update schemas as text, the
// library's reader, and xmllint with the program's own schemas as an independent oracle.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "GLO_Optional.h"
#include "TLX_TestFolder.h"
#include "TLX_TestPaths.h"
#include "UPD_PcSoftwareUpdate.h"
#include "UPD_ServerSession.h"
#include "UPD_UnitSoftwareUpdate.h"
#include "XML_Exception.h"
#include "XML_IStream.h"
#include "XML_OStream.h"
#include "XML_WildcardPtr.h"

namespace updtest {

inline const char* const kPcNs = "http://www.talvex.com/xmlschemas/PcSoftwareUpdate/v2";
inline const char* const kUnitNs = "http://www.talvex.com/xmlschemas/UnitSoftwareUpdate/v3";

inline std::string PcSchema() { return tlx::test::SourceDir() + "/resources/schemas/UPDPC2/PcSoftwareUpdatev2.xsd"; }
inline std::string UnitSchema() {
  return tlx::test::SourceDir() + "/resources/schemas/UPDUNIT3/UnitSoftwareUpdatev3.xsd";
}

inline xml::NamespaceMap_t PcMap() { return updpc2::Namespaces({L"upd", upd::gcPcSchemaResource}); }
inline xml::NamespaceMap_t UnitMap() { return updunit3::Namespaces({L"upd", upd::gcUnitSchemaResource}); }

// The typed root the library's validating reader makes of the text; null when refused.
inline xml::WildcardPtr_t Read(const std::string& text, const xml::NamespaceMap_t& map) {
  try {
    xml::IStringStream_t stream(text, map);
    glo::Optional_t<unsigned> encoding;
    return stream.Wildcard(encoding);
  } catch (const xml::Exception_t&) {
    return xml::WildcardPtr_t();
  }
}

template <class Document>
std::string Write(const Document& document) {
  xml::OStringStream_t stream;
  document.Write(stream);
  return stream.Str();
}

// Whether xmllint judges the text valid against the schema file.
inline bool XmllintValid(const std::string& schema, const std::string& text) {
  tlx::test::TempFolder_t folder("updtest.");
  const std::string file = folder.Path().string() + "/doc.xml";
  std::ofstream(file, std::ios::binary) << text;
  const std::string command = "xmllint --noout --nonet --schema '" + schema + "' '" + file + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A program update answer: "<Responses>" with the given content.
inline std::string PcResponses(const std::string& content) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Responses xmlns=\"") + kPcNs + "\">" + content +
         "</Responses>";
}
inline std::string UnitResponses(const std::string& content) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Responses xmlns=\"") + kUnitNs + "\">" + content +
         "</Responses>";
}

// One program update: version a.b.c.d of the build type, with a location and size, and
// the change description's content as it stands in the document.
inline std::string PcUpdate(const std::string& version, const std::string& buildType, unsigned size = 1024,
                            const std::string& location = "https://example.invalid/App.deb",
                            const std::string& changeDescription = "&lt;p&gt;New&lt;/p&gt;") {
  std::string parts[4];
  size_t at = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t dot = version.find('.', at);
    parts[i] = version.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
    at = dot == std::string::npos ? version.size() : dot + 1;
  }
  return "<Update><Version><VersionMajor>" + parts[0] + "</VersionMajor><VersionMinor>" + parts[1] +
         "</VersionMinor><BuildMajor>" + parts[2] + "</BuildMajor><BuildMinor>" + parts[3] +
         "</BuildMinor><BuildType>" + buildType + "</BuildType></Version><ChangeDescriptionFile>" + changeDescription +
         "</ChangeDescriptionFile><UpdateFile><Location>" + location + "</Location><Size>" + std::to_string(size) +
         "</Size></UpdateFile></Update>";
}

inline std::string PcResponse(const std::string& partNumber, const std::string& updates) {
  return "<Response><RequestedPartNumber>" + partNumber + "</RequestedPartNumber>" + updates + "</Response>";
}

}  // namespace updtest
