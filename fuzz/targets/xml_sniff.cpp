// The cheap look at a file before a full read: whether it is XML and the namespace of
// its root element, on a file holding the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "BASE_Exception.h"
#include "BASE_Utf.h"
#include "XML_FileUtilities.h"
#include "XML_Lib.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // One lease for the whole run, so the parser library is not set up again per input.
  static const xml::Lib_t lease;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  tlx::fuzz::Scratch_t const& scratch = tlx::fuzz::Scratch_t::Get();
  const std::string path = (scratch / "sniff.xml").string();
  tlx::fuzz::WriteFile(path, data, size);
  const std::wstring wide = base::string::FromUtf8(path);
  try {
    xml::OptXercesString_t ns;
    const bool isXml = xml::IsXmlFile(wide, ns);
    const xml::OptXercesString_t again = xml::RootNamespace(wide);
    // Both looks read the same bytes: the same namespace, and none for a file that is not XML.
    const bool same = again.IsKnown() == ns.IsKnown() && (!ns.IsKnown() || again.Value() == ns.Value());
    tlx::fuzz::Check(same, "both looks find the same root namespace");
    tlx::fuzz::Check(isXml || !ns.IsKnown(), "no namespace for a file that is not XML");
  } catch (base::except::Exception_t const&) {
  }
  scratch.Clear();
  return 0;
}
