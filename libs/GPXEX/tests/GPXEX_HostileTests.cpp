// GPX files from outside never make the reader fetch anything (external entities, a
// document type naming a remote DTD, a schema location on a loopback server that the test
// runs), and entity bombs, in text or in an attribute, are refused without the memory
// they claim.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <string>

#include "GPXEX_Samples.h"
#include "GPXEX_TestSupport.h"
#include "impl/GPXEX_Bindings.h"
#include "impl/GPXEX_Document11.h"
#include "impl/GPXEX_DocumentFactory.h"
#include "impl/GPXEX_Exception.h"
#include "TLX_LoopbackServer.h"

namespace gpxex_hostiletests {

using tlx::test::LoopbackServer_t;

long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Entities that nest ten deep, each ten times the one before: `top` expands to 10^levels
// copies of a 10-character text.
std::string Bomb(int levels) {
  std::string subset = "<!ENTITY e0 \"0123456789\">\n";
  for (int i = 1; i <= levels; ++i) {
    subset += "<!ENTITY e" + std::to_string(i) + " \"";
    for (int j = 0; j < 10; ++j) subset += "&e" + std::to_string(i - 1) + ";";
    subset += "\">\n";
  }
  return subset;
}

class GpxHostile : public ::testing::Test {
 protected:
  void SetUp() override { gpxtest::UseProgramResources(); }

  std::wstring Write(const std::string& content) {
    const std::string path = mFolder.File("hostile" + std::to_string(mCount++) + ".gpx");
    gpxtest::WriteFile(path, content);
    return base::string::FromUtf8(path);
  }

  // Both readers; either may refuse the file, but a document they return holds no text
  // from outside it.
  void ReadBoth(const std::wstring& path) {
    for (int reader = 0; reader < 2; ++reader) {
      try {
        glo::AutoPtr<gpxex::DocumentIntf_t> document(
            reader == 0 ? gpxex::ReadDocument(path).release() : gpxex::ReadDocument11(path).release());
        const auto* gpx = dynamic_cast<const gpxex::Document11_t*>(document.get());
        ASSERT_NE(gpx, nullptr);
        for (const gpx11::wptType& wpt : gpx->Tree()->wpt()) {
          if (wpt.desc()) {
            EXPECT_EQ(wpt.desc()->find(L"FETCHED"), std::wstring::npos);
            EXPECT_EQ(wpt.desc()->find(L"SECRET"), std::wstring::npos);
          }
        }
      } catch (const gpxex::InvalidGpxFile_t&) {
      }
    }
  }

  gpxtest::Folder_t mFolder;
  int mCount = 0;
};

TEST_F(GpxHostile, NothingIsFetched) {
  LoopbackServer_t server;
  const std::string secret = mFolder.File("secret.txt");
  gpxtest::WriteFile(secret, "SECRET");
  const std::string full = gpxtest::FullGpx11("&remote;&local;");
  const std::string body = full.substr(full.find("<gpx "));
  // External entities, remote and local.
  ReadBoth(Write("<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [\n<!ENTITY remote SYSTEM \"" + server.Url("x") +
                 "\">\n<!ENTITY local SYSTEM \"file://" + secret + "\">\n]>\n" + body));
  // A document type naming a remote DTD, and one with a parameter entity from the server.
  const std::string plain = gpxtest::FullGpx11();
  const std::string plainBody = plain.substr(plain.find("<gpx "));
  ReadBoth(Write("<?xml version=\"1.0\"?>\n<!DOCTYPE gpx SYSTEM \"" + server.Url("gpx.dtd") + "\">\n" + plainBody));
  ReadBoth(Write("<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [<!ENTITY % p SYSTEM \"" + server.Url("p.dtd") +
                 "\"> %p;]>\n" + plainBody));
  // Schema locations on the server, for GPX itself and for an extension namespace.
  std::string located = plain;
  located.replace(located.find("version=\"1.1\""), 13,
                  "version=\"1.1\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                  "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 " + server.Url("gpx.xsd") + " " +
                      gpxtest::kMaker + "GpxExtensions/v3 " + server.Url("gpxx.xsd") + "\"");
  const std::wstring locatedPath = Write(located);
  ReadBoth(locatedPath);
  // That file is valid: it reads, with the program's own schemas.
  EXPECT_NO_THROW(gpxex::ReadDocument11(locatedPath));
  EXPECT_EQ(server.Requests(), 0);
}

TEST_F(GpxHostile, EntityBombsAreRefused) {
  const long before = PeakKilobytes();
  const std::string full = gpxtest::FullGpx11();
  const std::string body = full.substr(full.find("<gpx "));
  // 10^8 copies of ten characters: a gigabyte of text, in an element and in an attribute.
  std::string inText = body;
  inText.replace(inText.find("<name>Peak</name>"), 17, "<name>&e8;</name>");
  std::string inAttribute = body;
  inAttribute.replace(inAttribute.find("creator=\"test\""), 14, "creator=\"&e8;\"");
  for (const std::string& document : {inText, inAttribute}) {
    const std::wstring path = Write("<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [\n" + Bomb(8) + "]>\n" + document);
    EXPECT_THROW(gpxex::ReadDocument(path), gpxex::InvalidGpxFile_t);
    EXPECT_THROW(gpxex::ReadDocument11(path), gpxex::InvalidGpxFile_t);
  }
  // Far below what the expansions claim.
  EXPECT_LT(PeakKilobytes() - before, 256L * 1024);
}

}  // namespace gpxex_hostiletests
