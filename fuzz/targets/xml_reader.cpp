// An XML document from outside, parsed from memory three ways: well-formedness only,
// validated against a small schema of our own test data (namespace
// "urn:talvex:test:library"), and through the typed-root path of the input stream with
// that schema. The schema comes from the XML layer's test data below $TLX_SOURCE_DIR;
// without it the validating reads fail early, which still exercises the error path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "BASE_Exception.h"
#include "FND_Bundle.h"
#include "XML_DomElement.h"
#include "XML_IStream.h"
#include "XML_Lib.h"
#include "XML_Reader.h"
#include "XML_WildcardPtr.h"

namespace xml_reader {

xml::NamespaceMap_t const& LibrarySchema() {
  static const xml::NamespaceMap_t map = [] {
    xml::NamespaceMap_t m;
    m[u"urn:talvex:test:library"].schema = {L"xmltest", L"schemas/library.xsd"};
    return m;
  }();
  return map;
}

}  // namespace xml_reader

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // One lease for the whole run, so the parser library is not set up again per input.
  static const xml::Lib_t lease;
  if (char const* source = std::getenv("TLX_SOURCE_DIR"); source != nullptr && *source != '\0') {
    fnd::Bundle_t::ResetMainForTesting(std::string(source) + "/libs/XML/tests/data");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  const std::string text(reinterpret_cast<char const*>(data), size);
  const xml::NamespaceMap_t empty;
  for (xml::NamespaceMap_t const* map : {&empty, &xml_reader::LibrarySchema()}) {
    try {
      xml::IStringStream_t stream(text, *map);
      xml::Reader_t reader(stream.InputSource(), *map);
      (void)reader.Node();
      (void)reader.Encoding();
    } catch (base::except::Exception_t const&) {
    }
  }
  try {
    xml::IStringStream_t stream(text, xml_reader::LibrarySchema());
    glo::Optional_t<unsigned> encoding;
    (void)stream.Wildcard(encoding);
  } catch (base::except::Exception_t const&) {
  }
  return 0;
}
