// Seeds of the XML readers: documents of the XML layer's test schema (the cases its
// reader tests compare with xmllint), in UTF-8 and UTF-16 with a byte-order mark, and a
// few shapes the sniffer must walk past before the root element.
#include <string>

#include "FUZZ_Seeds.h"

namespace seeds_xml {

using tlx::fuzz::SeedBytes_t;

const std::string kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

std::string Library(char const* attributes, char const* body) {
  return kHead + "<Library xmlns='urn:talvex:test:library'" + attributes + ">" + body + "</Library>\n";
}

// The text (ASCII apart from character references) as UTF-16 with a byte-order mark,
// its declaration naming that encoding.
SeedBytes_t Utf16(std::string text, bool bigEndian) {
  const std::string from = "encoding=\"UTF-8\"";
  const auto at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), "encoding=\"UTF-16\"");
  SeedBytes_t bytes = bigEndian ? SeedBytes_t{0xFE, 0xFF} : SeedBytes_t{0xFF, 0xFE};
  for (unsigned char c : text) {
    if (bigEndian) bytes.push_back(0);
    bytes.push_back(c);
    if (!bigEndian) bytes.push_back(0);
  }
  return bytes;
}

tlx::fuzz::Seeds_t Documents() {
  using tlx::fuzz::BytesOf;
  tlx::fuzz::Seeds_t seeds;
  const std::string full = Library(
      " version='2'",
      "<Name>n &amp; &#xE9;</Name><Founded>2001-02-03T04:05:06Z</Founded>"
      "<Book isbn='123-1234567890' available='true'><Title>t</Title><Pages>10</Pages>"
      "<Price>9.5</Price></Book><Book isbn='123-0000000000'><Title><![CDATA[u<>]]></Title></Book>"
      "<Extensions><r:Rating xmlns:r='urn:talvex:test:rating' stars='3'/></Extensions>");
  seeds.emplace_back("library-full.xml", BytesOf(full));
  seeds.emplace_back("library-minimal.xml", BytesOf(Library(" version='1'", "<Name>n</Name>")));
  seeds.emplace_back("library-wrong-order.xml",
                     BytesOf(Library(" version='1'", "<Founded>2001-02-03T04:05:06Z</Founded><Name>n</Name>")));
  seeds.emplace_back("library-bad-boolean.xml",
                     BytesOf(Library(" version='1'",
                                     "<Name>n</Name><Book isbn='123-1234567890' available='yes'>"
                                     "<Title>t</Title></Book>")));
  seeds.emplace_back("library-lax-extension.xml",
                     BytesOf(Library(" version='1'", "<Name>n</Name><Extensions><o:X xmlns:o='urn:other'/>"
                                                     "</Extensions>")));
  seeds.emplace_back("not-well-formed.xml", BytesOf(Library(" version='1'", "<Name>n</Nam>")));
  seeds.emplace_back("library-utf16le.xml", Utf16(full, false));
  seeds.emplace_back("library-utf16be.xml", Utf16(full, true));
  seeds.emplace_back("internal-dtd.xml",
                     BytesOf("<?xml version='1.0'?>\n<!DOCTYPE a [<!ENTITY e 'x'><!ENTITY f '&e;&e;'>"
                             "<!ATTLIST a b CDATA 'd'>]>\n<a>&f;</a>\n"));
  seeds.emplace_back("prefixed-root.xml",
                     BytesOf("<?xml version='1.0' encoding='ISO-8859-1'?>\n<!-- c -->\n<?pi x?>\n"
                             "<p:root xmlns:p='urn:x' xmlns='urn:y'><child/></p:root>"));
  return seeds;
}

}  // namespace seeds_xml

namespace tlx::fuzz {

Seeds_t XmlReaderSeeds() { return seeds_xml::Documents(); }
Seeds_t XmlSniffSeeds() { return seeds_xml::Documents(); }

}  // namespace tlx::fuzz
