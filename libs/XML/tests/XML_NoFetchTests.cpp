// Reading and sniffing XML never fetch anything a document or a schema names: a loopback
// HTTP server that the test starts sees no request.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "XML_Exception.h"
#include "XML_FileUtilities.h"
#include "XML_IStream.h"
#include "XML_Reader.h"
#include "XML_SchemaList.h"
#include "XML_TestSupport.h"
#include "TLX_LoopbackServer.h"

namespace xml_nofetchtests {

using tlx::test::LoopbackServer_t;

// Reads the text with the map; the verdict does not matter here, only that nothing is
// fetched and nothing but the layer's errors comes out.
void ReadQuietly(const std::string& path, const xml::NamespaceMap_t& map) {
  // Building the stream and building the reader both stand inside the try, so an error from either
  // ends this call quietly. An exception of another type escapes and fails the calling test.
  try {
    xml::IFileStream_t stream(xmltest::Wide(path), map);
    xml::Reader_t reader(stream.InputSource(), map);
  } catch (const base::except::Exception_t&) {
  }
}

// The counter is first shown to work with one direct connection; from then on it must stay at 1
// while documents and schemas name URLs on that same server.
TEST(XmlNoFetch, LoopbackServerSeesNoRequest) {
  LoopbackServer_t server;
  const xmltest::TempDir_t folder;
  const std::string& dir = folder.Path();

  // The server counts: a direct connection is seen.
  {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Skips the 17 characters of scheme, loopback host and colon ahead of the port; stoi then
    // stops at the first character that is not a digit.
    address.sin_port = htons(static_cast<uint16_t>(std::stoi(server.Url("").substr(17))));
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    (void)!write(s, "GET / HTTP/1.0\r\n\r\n", 18);
    char buffer[256];
    (void)!read(s, buffer, sizeof buffer);
    close(s);
    // The count may lag behind the closed connection, so this polls up to 100 times at 10 ms,
    // about one second, before the assertion decides.
    for (int i = 0; i < 100 && server.Requests() == 0; ++i) usleep(10000);
    ASSERT_EQ(server.Requests(), 1);
  }

  const std::string xsi = " xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'";
  // One document for each way to name something external: a DTD by system and by public
  // identifier, a general and a parameter entity, and schema hints without a namespace, on the
  // root and on a nested element.
  const std::string documents[] = {
      "<!DOCTYPE r SYSTEM '" + server.Url("r.dtd") + "'><r/>",
      "<!DOCTYPE r PUBLIC '-//T//DTD R//EN' '" + server.Url("p.dtd") + "'><r/>",
      "<!DOCTYPE r [<!ENTITY e SYSTEM '" + server.Url("e.txt") + "'>]><r>&e;</r>",
      "<!DOCTYPE r [<!ENTITY % p SYSTEM '" + server.Url("p.ent") + "'> %p;]><r/>",
      "<r" + xsi + " xsi:noNamespaceSchemaLocation='" + server.Url("n.xsd") + "'/>",
      "<Library xmlns='urn:talvex:test:library'" + xsi +
          " xsi:schemaLocation='urn:talvex:test:library " + server.Url("l.xsd") +
          " urn:other " + server.Url("o.xsd") + "' version='1'><Name>n</Name><Extensions>"
          "<o:X xmlns:o='urn:other'/></Extensions></Library>",
      "<Library xmlns='urn:talvex:test:library' version='1'><Name>n</Name><Extensions>"
      "<o:X xmlns:o='urn:other'" + xsi + " xsi:schemaLocation='urn:other " +
          server.Url("o2.xsd") + "'/></Extensions></Library>",
  };

  xmltest::UseTestBundle();
  xml::NamespaceMap_t library;
  // Only the library namespace gets a schema, so the hint for urn:other stays the sole source for
  // that one.
  library[u"urn:talvex:test:library"].schema = {L"xmltest", L"library.xsd"};
  int index = 0;
  for (const std::string& text : documents) {
    const std::string path = dir + "/doc" + std::to_string(index++) + ".xml";
    xmltest::WriteFile(path, "<?xml version='1.0'?>\n" + text);
    // The same file is read without schemas, then validated, then sniffed, because each route sets
    // up its parsing separately.
    ReadQuietly(path, xml::NamespaceMap_t());
    ReadQuietly(path, library);
    xml::OptXercesString_t ns;
    xml::IsXmlFile(xmltest::Wide(path), ns);
    // The count adds up over the loop and 1 is the direct connection above. After one stray
    // request the later documents fail too, so the first failure names the culprit.
    EXPECT_EQ(server.Requests(), 1) << text;
  }

  // Schemas that import and include schemas from the network, loaded as resources.
  const xmltest::TempDir_t bundleFolder;
  const std::string& bundle = bundleFolder.Path();
  xmltest::WriteFile(
      bundle + "/importing.xsd",
      "<?xml version='1.0'?>\n<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' "
      "targetNamespace='urn:importing' xmlns:o='urn:other' elementFormDefault='qualified'>"
      "<xs:import namespace='urn:other' schemaLocation='" + server.Url("imported.xsd") + "'/>"
      "<xs:include schemaLocation='" + server.Url("included.xsd") + "'/>"
      "<xs:element name='i' type='xs:string'/></xs:schema>");
  // The bundle must point at the new folder before the read, since importing.xsd exists only
  // there.
  xmltest::UseTestBundle(bundle);
  xml::NamespaceMap_t importing;
  importing[u"urn:importing"].schema = {L"xmltest", L"importing.xsd"};
  const std::string path = dir + "/importing.xml";
  xmltest::WriteFile(path, "<i xmlns='urn:importing'>x</i>");
  try {
    xml::IFileStream_t stream(xmltest::Wide(path), importing);
    xml::Reader_t reader(stream.InputSource(), importing);
  } catch (const base::except::Exception_t&) {
  }
  // Selects the default bundle again, so the setting made for importing.xsd does not outlast this
  // test.
  xmltest::UseTestBundle();
  EXPECT_EQ(server.Requests(), 1);
}

}  // namespace xml_nofetchtests
