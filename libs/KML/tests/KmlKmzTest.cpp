// Writing KMZ archives of overlay file entries, their names, and the GPX that the user-data
// sheet makes, checked by outside tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <thread>

#include "GDB_KmlOverlayData.h"
#include "GDB_Name.h"
#include "GDB_SideFileFolders.h"
#include "GLO_XmlTransformer.h"
#include "KML_Import.h"
#include "KML_Kmz.h"
#include "KmlTestSupport.h"
#include "ZIP_UnzipFile.h"

namespace kml_kmztest {

using namespace kmltest;
using gdb::KmlGroundOverlay_t;

// Writes overlays to KMZ archives and looks at the result with the importer and with command-line
// tools, so that the writer is not judged by its own code alone. The name given to the writer is
// that of the overlays' base folder: an image below such a folder keeps its relative path in the
// archive, and one from elsewhere goes to the top level. The document doc.kml is written in each
// case, even for an empty map. The last test leaves archives aside and runs the two style sheets
// that turn KML into GPX.
class KmlKmz : public KmlTest_t {
 protected:
  static std::vector<std::string> Entries(const fs::path& archive) {
    int status = 0;
    // With -Z1, unzip prints bare entry names, one to a line, so no table has to be parsed. The
    // names are sorted below, which leaves the order inside the archive untested.
    const std::string listing = tlx::test::SpawnOutput({"/usr/bin/unzip", "-Z1", archive.string()}, &status);
    EXPECT_EQ(status, 0) << listing;
    std::vector<std::string> entries;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty()) entries.push_back(line);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
  }
  static std::string Entry(const fs::path& archive, const std::string& name) {
    // With -p, unzip sends the entry's bytes alone to its output, so pictures can be compared byte
    // for byte.
    return tlx::test::SpawnOutput({"/usr/bin/unzip", "-p", archive.string(), name});
  }
  // An overlay whose image is the given path (not relative, no download).
  static KmlGroundOverlay_t Overlay(const std::wstring& image) {
    KmlGroundOverlay_t o(glo::Optional_t<std::wstring>(L"Map"), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {});
    // This link is only a starting value. The written document takes its link from the image path,
    // as files/gone.png in a later test shows.
    o.Icon(glo::Optional_t<KmlGroundOverlay_t::Icon_t>(KmlGroundOverlay_t::Icon_t(
        glo::Optional_t<std::wstring>(L"map.png"), {}, {}, {}, {}, {})));
    o.ImagePath(image, false, false);
    return o;
  }
};

TEST_F(KmlKmz, AnEntryWrittenAsArchiveReadsBackWithTheSameOverlaysAndImages) {
  gdb::Database_t db = NewDatabase();
  const fs::path folder = Copy("kmz");
  kml::ImportImagery(W(folder / "Trail.kmz"), gdb::gcKmlOverlaysFolder, db, W(folder) + L"/", {});
  const gdb::KmlOverlayDataId_t key{gdb::Name_t(L"Trail")};
  const auto entry = db.kovl_find(key);
  ASSERT_NE(entry, db.kovl_end());
  gdb::GroundOverlays_t grounds;
  db.GovlsFromKovl(entry->second, grounds);

  // The write path has the same shape as an import path: root, then a folder named after the
  // entry, then the archive of that name.
  const std::wstring archive = kml::KmzFileWritePath(key, W(Own() / "out") + L"/");
  EXPECT_EQ(archive, W(Own() / "out" / "Trail" / "Trail.kmz"));
  fs::create_directories(fs::path(U(archive)).parent_path());
  // The image lies in .../Trail/files/map.png. With "Trail" as the base folder, the part after it,
  // files/map.png, becomes the entry name and the link.
  kml::WriteKmzFile(L"Trail", grounds, archive);
  EXPECT_EQ(Entries(U(archive)), (std::vector<std::string>{"doc.kml", "files/map.png"}));
  EXPECT_EQ(Entry(U(archive), "files/map.png"), ReadBytes(Fixtures() / "lone" / "map.png"));

  // Needs a second database, because the first already has an entry named Trail and would refuse
  // the import.
  gdb::Database_t second = NewDatabase();
  const fs::path root = Own() / "again";
  kml::ImportImagery(archive, gdb::gcKmlOverlaysFolder, second, W(root) + L"/", {});
  const auto back = second.kovl_find(key);
  ASSERT_NE(back, second.kovl_end());
  gdb::GroundOverlays_t backGrounds;
  second.GovlsFromKovl(back->second, backGrounds);
  ASSERT_EQ(backGrounds.size(), 1u);
  const KmlGroundOverlay_t& a = grounds.begin()->second;
  const KmlGroundOverlay_t& b = backGrounds.begin()->second;
  EXPECT_EQ(a.Name().Value(), b.Name().Value());
  EXPECT_EQ(a.Visibility(), b.Visibility());
  EXPECT_EQ(a.DrawOrder().Value(), b.DrawOrder().Value());
  // The links are equal although the two images lie in different folders, since each link is
  // relative to its own entry's folder.
  EXPECT_EQ(a.Icon().Value().Href().Value(), b.Icon().Value().Href().Value());
  // The numbers went through text in the document, so the comparison allows for a difference in
  // the last digits.
  EXPECT_DOUBLE_EQ(a.LatLonBox().Value().North().Value(), b.LatLonBox().Value().North().Value());
  EXPECT_DOUBLE_EQ(a.LatLonBox().Value().West().Value(), b.LatLonBox().Value().West().Value());
  EXPECT_EQ(ReadBytes(U(b.ImagePath())), ReadBytes(U(a.ImagePath())));
}

TEST_F(KmlKmz, ImagesOutsideTheBaseFolderGoToTheRootAndMissingOnesAreLeftOut) {
  WriteBytes(Own() / "elsewhere" / "map.png", ReadBytes(Fixtures() / "lone" / "map.png"));
  // The first image exists but has no folder Trail in its path. The second lies below Trail, but
  // its file was never written.
  kml::GroundOverlayMap_t map{{gdb::KmlGroundOverlayId_t("a"), Overlay(W(Own() / "elsewhere" / "map.png"))},
                              {gdb::KmlGroundOverlayId_t("b"), Overlay(W(Own() / "Trail" / "files" / "gone.png"))}};
  const fs::path archive = Own() / "a.kmz";
  kml::WriteKmzFile(L"Trail", map, W(archive));
  EXPECT_EQ(Entries(archive), (std::vector<std::string>{"doc.kml", "map.png"}));
  const std::string document = Entry(archive, "doc.kml");
  // The outside image is stored as map.png, while its link keeps the full path.
  EXPECT_NE(document.find("<href>" + (Own() / "elsewhere" / "map.png").string() + "</href>"), std::string::npos);
  // A missing file is no error: its link is written as usual and only the archive entry is left
  // out.
  EXPECT_NE(document.find("<href>files/gone.png</href>"), std::string::npos);

  map.erase(gdb::KmlGroundOverlayId_t("a"));
  // Writes over the existing archive. The old map.png must be gone, so the archive is replaced and
  // not added to.
  kml::WriteKmzFile(L"Trail", map, W(archive));
  EXPECT_EQ(Entries(archive), (std::vector<std::string>{"doc.kml"}));
}

TEST_F(KmlKmz, EmptyMapsAndOverlaysWithoutImage) {
  const fs::path archive = Own() / "empty.kmz";
  kml::WriteKmzFile(L"Trail", {}, W(archive));
  EXPECT_EQ(Entries(archive), (std::vector<std::string>{"doc.kml"}));
  // Without overlays the document entry is there but has no content at all, not even an empty KML
  // element.
  EXPECT_EQ(Entry(archive, "doc.kml"), "");

  const fs::path never = Own() / "never.kmz";
  kml::GroundOverlayMap_t map{{gdb::KmlGroundOverlayId_t("x"), KmlGroundOverlay_t()}};
  // The default overlay has neither icon nor image path. The exception comes before the archive is
  // created, so no partial file is left on disk.
  EXPECT_THROW(kml::WriteKmzFile(L"Trail", map, W(never)), gdb::InvalidOverlay_t);
  EXPECT_FALSE(fs::exists(never));
}

TEST_F(KmlKmz, ArchivesWrittenAtOnceAreBothWhole) {
  WriteBytes(Own() / "Trail" / "files" / "map.png", ReadBytes(Fixtures() / "lone" / "map.png"));
  kml::GroundOverlayMap_t map;
  for (int i = 0; i < 20; ++i) {
    // Twenty overlays share one image, which makes the document longer and gives the two writers
    // more time to overlap.
    map.emplace(gdb::KmlGroundOverlayId_t(std::string("k").append(std::to_string(i))),
                Overlay(W(Own() / "Trail" / "files" / "map.png")));
  }
  std::string docs[2];
  for (int round = 0; round < 5; ++round) {
    // The threads only read the shared map and write to separate files, so differing or cut
    // documents would point to state shared inside the writer. Several rounds raise the chance of
    // an overlap.
    std::thread first([&] { kml::WriteKmzFile(L"Trail", map, W(Own() / "one.kmz")); });
    std::thread second([&] { kml::WriteKmzFile(L"Trail", map, W(Own() / "two.kmz")); });
    first.join();
    second.join();
    docs[0] = Entry(Own() / "one.kmz", "doc.kml");
    docs[1] = Entry(Own() / "two.kmz", "doc.kml");
    EXPECT_EQ(docs[0], docs[1]);
    EXPECT_NE(docs[0].find("</Document>"), std::string::npos);
  }
}

TEST_F(KmlKmz, ArchiveNames) {
  const gdb::KmlOverlayDataId_t trail{gdb::Name_t(L"Trail")};
  EXPECT_EQ(kml::KmzFileName(trail), L"Trail.kmz");
  EXPECT_EQ(kml::KmzFileWritePath(trail, L"/a/"), L"/a/Trail/Trail.kmz");
  // An entry may be named "..", but its write path must not climb out of the root, as /a/../
  // would.
  EXPECT_EQ(kml::KmzFileWritePath(gdb::KmlOverlayDataId_t(gdb::Name_t(L"..")), L"/a/").find(L"/../"), std::wstring::npos);
}

TEST_F(KmlKmz, TheUserDataSheetWritesGpxThatOutsideToolsAccept) {
  const fs::path folder = Own() / "gpx";
  fs::create_directories(folder);
  // The document is taken out with unzip, so a fault in the project's own unpacking cannot affect
  // this test.
  ASSERT_EQ(tlx::test::Spawn({"/usr/bin/unzip", "-q", (Fixtures() / "userdata" / "Hike.kmz").string(), "doc.kml", "-d",
                              folder.string()}),
            0);
  // The sheets work in sequence: the first brings older documents up to KML 2.2, and the second,
  // which makes the GPX, reads its output.
  glo::TransformXmlFile(W(folder / "doc.kml"), W(folder / "upgraded.kml"), {L"kml", L"KML2xtoKML22.xsl"});
  glo::TransformXmlFile(W(folder / "upgraded.kml"), W(folder / "hike.gpx"), {L"kml", L"KML22toGPX11.xsl"});
  // Checks the result against the GPX 1.1 schema kept in the source tree; --nonet stops xmllint
  // from fetching anything.
  EXPECT_EQ(tlx::test::Spawn({"/usr/bin/xmllint", "--noout", "--nonet", "--schema",
                              tlx::test::SourceDir() + "/resources/schemas/GPX11/GPXv11.xsd", (folder / "hike.gpx").string()}),
            0);
  int status = 0;
  const std::string read =
      tlx::test::SpawnOutput({"/usr/bin/python3", tlx::test::SourceDir() + "/libs/GPXEX/tests/gpx_oracle.py", "--plain",
                              (folder / "hike.gpx").string()},
                             &status);
  EXPECT_EQ(status, 0);
  // Latitude comes before longitude here, while KML coordinates have longitude first. Swapped
  // values would therefore show up as 8.25 47.25.
  EXPECT_EQ(read,
            "wpt Start 47.25 8.25 400.0\nwpt Summit 47.3 8.3 1200.0\n"
            "trkpt 47.25 8.25 400.0\ntrkpt 47.26 8.26 500.0\ntrkpt 47.27 8.27 600.0\n");
}

}  // namespace kml_kmztest
