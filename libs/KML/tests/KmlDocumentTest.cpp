// Reading KML documents into ground overlays, and writing ground overlays as KML.
#include <gtest/gtest.h>

#include <fstream>

#include "GDB_KmlGroundOverlay.h"
#include "KML_Document.h"
#include "KML_Exception.h"
#include "KML_Kmz.h"
#include "KML_Namespaces.h"
#include "KML_Reader.h"
#include "KmlTestSupport.h"
#include "WIN_FileCopy.h"
#include "XML_SchemaList.h"

namespace kml_documenttest {

using namespace kmltest;
using gdb::KmlGroundOverlay_t;

TEST(KmlNamespaces, TheListAndTheKml22Test) {
  const xml::SchemaList_t list = kml::SupportedNamespaces();
  // Each entry becomes a pair of namespace and "library:file", so one comparison covers the
  // content, the number and the order of the entries.
  std::vector<std::pair<std::wstring, std::wstring>> entries;
  for (const xml::SchemaEntry_t& entry : list) {
    entries.emplace_back(xml::XercesToWide(entry.namespaceUri), std::wstring(entry.schema.first) + L":" + entry.schema.second);
  }
  EXPECT_EQ(entries, (std::vector<std::pair<std::wstring, std::wstring>>{
                         {L"http://www.w3.org/2005/Atom", L"kml:ogckml/atom-author-link.xsd"},
                         {L"urn:oasis:names:tc:ciq:xsdschema:xAL:2.0", L"kml:ogckml/xAL.xsd"},
                         {L"http://www.opengis.net/kml/2.2", L"kml:ogckml/ogckml22.xsd"}}));
  EXPECT_EQ(xml::XercesToWide(kml::gckml22Schema), L"http://schemas.opengis.net/kml/2.2.0/ogckml22.xsd");
  EXPECT_TRUE(kml::Verifykml22(xml::OptXercesString_t(xml::XercesString_t(u"http://www.opengis.net/kml/2.2"))));
  EXPECT_FALSE(kml::Verifykml22(xml::OptXercesString_t(xml::XercesString_t(u"http://www.opengis.net/kml/2.2/"))));
  // An older KML namespace fails as well: the test is for version 2.2 itself, not for KML in
  // general.
  EXPECT_FALSE(kml::Verifykml22(xml::OptXercesString_t(xml::XercesString_t(u"http://earth.google.com/kml/2.1"))));
}

TEST(KmlNamespacesDeathTest, AnAbsentNamespaceIsABrokenPrecondition) {
  // In this style the child process runs the test binary anew up to the death statement instead of
  // continuing from a bare fork, which matters when other threads may be running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(kml::Verifykml22(xml::OptXercesString_t()), "");
}

// Reads a file the way a caller does, ReadDocument first and BuildKmlGroundOverlay second, so the
// tests below can compare plain overlay objects.
class KmlDocument : public KmlTest_t {
 protected:
  // The overlays of a file and the images they use.
  std::vector<KmlGroundOverlay_t> Read(const fs::path& file, std::set<std::wstring>* images = nullptr,
                                       std::wstring* name = nullptr) {
    // The file's own folder doubles as the network link folder, so the "files" of a linked
    // document would land beside the fixture.
    glo::AutoPtr<kml::DocumentIntf_t> document = kml::ReadDocument(W(file), W(file.parent_path()) + L"/");
    EXPECT_NE(document.get(), nullptr) << file;
    std::vector<KmlGroundOverlay_t> overlays;
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded
    // above and the null document is left here, before it is dereferenced.
    if (document.get() == nullptr) return overlays;
    std::set<std::wstring> used;
    // The last argument is the folder, named after the file's stem, under which remote images are
    // to be stored: "links.kml" gives "KmlOverlays/links".
    document->BuildKmlGroundOverlay(overlays, used, W(file), L"KmlOverlays/" + W(file.stem()));
    if (images) *images = used;
    if (name) *name = document->Name();
    // Every file read through this helper must be free of warnings, so a document with a network
    // link that fails cannot be tested with it.
    EXPECT_TRUE(document->Warnings().empty());
    return overlays;
  }
};

TEST_F(KmlDocument, EveryVersionReadsIntoTheSameOverlayFields) {
  // One set of expected values serves all three versions, so a field that the upgrade to KML 2.2
  // loses or changes shows up under the version named by the trace.
  for (const char* version : {"v2.0", "v2.1", "v2.2"}) {
    SCOPED_TRACE(version);
    const fs::path file = Fixtures() / version / "full.kml";
    std::set<std::wstring> images;
    const std::vector<KmlGroundOverlay_t> overlays = Read(file, &images);
    // Must be an ASSERT, because the next line takes the first element.
    ASSERT_EQ(overlays.size(), 1u);
    const KmlGroundOverlay_t& o = overlays[0];
    EXPECT_EQ(o.Name().Value(), L"Full & Overlay");
    EXPECT_FALSE(o.Visibility());
    EXPECT_TRUE(o.Open().Value());
    EXPECT_EQ(o.Address().Value(), L"1 Main St");
    EXPECT_EQ(o.PhoneNumber().Value(), L"+41 1");
    EXPECT_EQ(o.Snippet().Value(), L"Short");
    EXPECT_EQ(o.Description().Value(), L"<b>Long</b> text");
    EXPECT_EQ(o.StyleURL().Value(), L"#style1");
    EXPECT_EQ(o.DrawOrder().Value(), 7);
    ASSERT_TRUE(o.Icon().IsKnown());
    const KmlGroundOverlay_t::Icon_t& icon = o.Icon().Value();
    EXPECT_EQ(icon.Href().Value(), L"files/map.png");
    EXPECT_EQ(icon.RefreshMode().Value(), KmlGroundOverlay_t::Icon_t::onInterval);
    EXPECT_FLOAT_EQ(icon.ViewRefreshTime().Value(), 4.0f);
    EXPECT_FLOAT_EQ(icon.ViewBoundScale().Value(), 0.75f);
    EXPECT_EQ(icon.ViewFormat().Value(), L"BBOX=[bboxWest]");
    EXPECT_EQ(icon.HttpQuery().Value(), L"client=x");
    EXPECT_DOUBLE_EQ(o.Altitude().Value(), 12.5);
    EXPECT_EQ(o.AltitudeMode().Value(), KmlGroundOverlay_t::relativeToGround);
    ASSERT_TRUE(o.LatLonBox().IsKnown());
    const KmlGroundOverlay_t::DegreesBox_t& box = o.LatLonBox().Value();
    EXPECT_DOUBLE_EQ(box.North().Value(), 47.5);
    EXPECT_DOUBLE_EQ(box.South().Value(), 47.0);
    EXPECT_DOUBLE_EQ(box.East().Value(), 8.5);
    EXPECT_DOUBLE_EQ(box.West().Value(), 8.0);
    EXPECT_DOUBLE_EQ(box.Rotation().Value(), 10.0);
    // The corners are computed: the rotated box reaches beyond its edges.
    EXPECT_FALSE(box.BoundingBox().IsEmpty());
    EXPECT_DOUBLE_EQ(o.Rotation(), 10.0);
    // The image beside the file joins the set; the overlay keeps no image path of its own.
    EXPECT_EQ(images, (std::set<std::wstring>{W(file.parent_path() / "files" / "map.png")}));
    EXPECT_TRUE(o.StoredImagePath().empty());
    EXPECT_EQ(o.ImagePath(), W(file.parent_path() / "files" / "map.png"));
    EXPECT_EQ(o.FilePath(), W(file));
  }
}


TEST_F(KmlDocument, RootsAndNames) {
  // A lone GroundOverlay root gives that one overlay.
  const std::vector<KmlGroundOverlay_t> lone = Read(Fixtures() / "lone" / "lone.kml");
  ASSERT_EQ(lone.size(), 1u);
  EXPECT_EQ(lone[0].Name().Value(), L"Lone");
  // A root outside the KML 2.2 namespace: no document, no error.
  EXPECT_EQ(kml::ReadDocument(W(Fixtures() / "other" / "other.kml"), W(Own())).get(), nullptr);
  // The first named document, with the characters file names cannot hold removed; else the
  // file's base name; else the default name.
  std::wstring name;
  Read(Fixtures() / "names" / "named.kml", nullptr, &name);
  EXPECT_EQ(name, L"Second");
  Read(Fixtures() / "names" / "a b.kml", nullptr, &name);
  EXPECT_EQ(name, L"a b");
  EXPECT_EQ(kml::Document2x_t(L"", {}, {}).Name(), Text(L"kml", L"IDS_KML_DEFAULT_DOC_NAME"));
  EXPECT_EQ(kml::Document2x_t().Name(), Text(L"kml", L"IDS_KML_DEFAULT_DOC_NAME"));
  // Rules out a lookup that merely hands back the identifier, which the two comparisons above
  // would accept if both sides did so.
  EXPECT_NE(Text(L"kml", L"IDS_KML_DEFAULT_DOC_NAME"), L"IDS_KML_DEFAULT_DOC_NAME");
}

TEST_F(KmlDocument, XmlThatDoesNotParseOrValidateThrowsTheParsersText) {
  // Text that is not well formed is reported by UpgradeDocument, and text that parses but breaks
  // the schema by ReadUpgradedDocument; callers see the same exception type for both.
  for (const char* file : {"broken.kml", "invalid.kml"}) {
    SCOPED_TRACE(file);
    try {
      kml::ReadDocument(W(Fixtures() / "bad" / file), W(Own()));
      ADD_FAILURE() << "no error";
    } catch (const kml::InvalidKmlFile_t& error) {
      // Only the presence of a text is checked, so the parser's wording may change without
      // breaking the test.
      EXPECT_FALSE(error.Message().empty());
    }
  }
}

TEST_F(KmlDocument, LinksToLocalFilesAndUrls) {
  const fs::path file = Fixtures() / "links" / "links.kml";
  std::set<std::wstring> images;
  const std::vector<KmlGroundOverlay_t> overlays = Read(file, &images);
  // A file beside the KML joins the image set; a URL with a host names a downloadable image
  // of the remote folder; a missing file, a URL without host and links that leave the
  // folder yield nothing.
  ASSERT_EQ(overlays.size(), 2u);
  EXPECT_EQ(overlays[0].Name().Value(), L"Local");
  EXPECT_TRUE(overlays[0].StoredImagePath().empty());
  EXPECT_EQ(images, (std::set<std::wstring>{W(file.parent_path() / "a.png")}));
  EXPECT_EQ(overlays[1].Name().Value(), L"Remote");
  // The stored path is the folder given by Read plus the last part of the URL, with the escape
  // "%20" kept as it stands and not turned into a space.
  EXPECT_EQ(overlays[1].StoredImagePath(), L"KmlOverlays/links/b%20c.png");
  EXPECT_TRUE(overlays[1].IsRelative());
  EXPECT_TRUE(overlays[1].IsDownloadable());
  // The image can be fetched but has not been, so it does not count as valid yet; WriteKmzFile
  // would leave it out of an archive.
  EXPECT_FALSE(overlays[1].HasValidImage());
}

// ---- Writing ----

class KmlDocumentWrite : public KmlDocument {
 protected:
  // Builds an overlay that leaves both flags unset and gives the other values the tests look for;
  // an empty image leaves the image path unset.
  static KmlGroundOverlay_t Overlay(const std::wstring& image, const glo::Optional_t<std::wstring>& description) {
    KmlGroundOverlay_t o(glo::Optional_t<std::wstring>(L"Map"), glo::Optional_t<bool>(), glo::Optional_t<bool>(),
                         {}, {}, {}, description, {}, {}, {}, glo::Optional_t<int32_t>(30), {});
    // The link is a decoy: the written href must come from the image path set below, so
    // "ignored.png" should not turn up in the output. The 9 is the time value looked for later.
    o.Icon(glo::Optional_t<KmlGroundOverlay_t::Icon_t>(KmlGroundOverlay_t::Icon_t(
        glo::Optional_t<std::wstring>(L"ignored.png"),
        glo::Optional_t<KmlGroundOverlay_t::Icon_t::RefreshMode_t>(KmlGroundOverlay_t::Icon_t::onExpire),
        glo::Optional_t<float>(9.0f), {}, {}, {})));
    if (!image.empty()) o.ImagePath(image, false, false);
    // North 2, south 1, east 4 and west 3 all differ, so edges swapped in writing or reading would
    // be noticed.
    KmlGroundOverlay_t::DegreesBox_t box(glo::Optional_t<double>(2.0), glo::Optional_t<double>(1.0),
                                         glo::Optional_t<double>(4.0), glo::Optional_t<double>(3.0), {});
    box.UpdatePosition();
    o.LatLonBox(glo::Optional_t<KmlGroundOverlay_t::DegreesBox_t>(box));
    o.Altitude(glo::Optional_t<double>(5.5));
    o.AltitudeMode(glo::Optional_t<KmlGroundOverlay_t::AltitudeMode_t>(KmlGroundOverlay_t::absolute));
    return o;
  }

  // Whether xmllint accepts the file against the program's KML 2.2 schema.
  static bool SchemaValid(const fs::path& file, const fs::path& scratch) {
    // xmllint takes one schema file, so this wrapper does nothing but import the program's KML
    // schema for its namespace.
    const fs::path wrapper = scratch / "wrapper.xsd";
    WriteBytes(wrapper, "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\"><xs:import namespace="
                        "\"http://www.opengis.net/kml/2.2\" schemaLocation=\"" +
                            tlx::test::SourceDir() + "/resources/schemas/ogckml/ogckml22.xsd\"/></xs:schema>");
    // Exit status 0 means the file validates. "--nonet" keeps xmllint from fetching anything, so
    // the result depends on local schemas alone. A machine without xmllint at this path fails the
    // test.
    return tlx::test::Spawn({"/usr/bin/xmllint", "--noout", "--nonet", "--schema", wrapper.string(), file.string()}) == 0;
  }
};

TEST_F(KmlDocumentWrite, WrittenDocumentsValidateAndReadBack) {
  const fs::path images = Own() / "Trail" / "files";
  // The image has to exist on disk, since a link to a missing file would not join the set of used
  // images when the document is read back.
  WriteBytes(images / "map.png", ReadBytes(Fixtures() / "lone" / "map.png"));
  kml::GroundOverlayMap_t map;
  map.emplace(gdb::KmlGroundOverlayId_t("a"), Overlay(W(images / "map.png"), glo::Optional_t<std::wstring>(L"Text")));
  // Differs from the first only in having no description. The checks on back[0] and back[1] count
  // on "a" being written before "b".
  map.emplace(gdb::KmlGroundOverlayId_t("b"), Overlay(W(images / "map.png"), {}));
  const fs::path file = Own() / "Trail" / "doc.kml";
  kml::WriteDocument(W(file), L"Trail", map);
  const std::string text = ReadBytes(file);
  EXPECT_TRUE(SchemaValid(file, Own())) << text;
  // The root is Document itself. getElementsByTagName does not return the element it is called on,
  // so the reader finds this document only through its separate check of the root's name.
  EXPECT_EQ(text.find("<kml"), std::string::npos);
  EXPECT_NE(text.find("<Document"), std::string::npos);
  // Equal positions mean at most one match, and would also hold for none; the check of back[0]'s
  // description further down proves that there is one.
  EXPECT_EQ(text.find("<description>"), text.rfind("<description>")) << "only the first overlay has one";
  // Visibility was never set on these overlays, so this shows that an unset value is written as
  // true.
  EXPECT_NE(text.find("<visibility>true</visibility>"), std::string::npos);
  // The image path up to and including "Trail/" is cut off, leaving the link relative to the
  // folder that holds the document.
  EXPECT_NE(text.find("<href>files/map.png</href>"), std::string::npos);
  EXPECT_NE(text.find("<refreshInterval>9</refreshInterval>"), std::string::npos);

  std::set<std::wstring> used;
  const std::vector<KmlGroundOverlay_t> back = Read(file, &used);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].Description().Value(), L"Text");
  EXPECT_FALSE(back[1].Description().IsKnown());
  EXPECT_EQ(back[0].Icon().Value().Href().Value(), L"files/map.png");
  EXPECT_EQ(back[0].Icon().Value().RefreshMode().Value(), KmlGroundOverlay_t::Icon_t::onExpire);
  // The time value is written as refreshInterval and read from viewRefreshTime.
  EXPECT_FALSE(back[0].Icon().Value().ViewRefreshTime().IsKnown());
  EXPECT_EQ(back[0].DrawOrder().Value(), 30);
  EXPECT_DOUBLE_EQ(back[0].Altitude().Value(), 5.5);
  EXPECT_EQ(back[0].AltitudeMode().Value(), KmlGroundOverlay_t::absolute);
  EXPECT_DOUBLE_EQ(back[0].LatLonBox().Value().North().Value(), 2.0);
  EXPECT_DOUBLE_EQ(back[0].LatLonBox().Value().West().Value(), 3.0);
  EXPECT_EQ(used, (std::set<std::wstring>{W(images / "map.png")}));

  // With another base folder the link is the whole image path.
  kml::WriteDocument(W(file), L"Other", map);
  EXPECT_NE(ReadBytes(file).find("<href>" + (images / "map.png").string() + "</href>"), std::string::npos);
}

TEST_F(KmlDocumentWrite, EmptyDocumentsWriteNothingAndIconsNeedAnImage) {
  const fs::path file = Own() / "kept.kml";
  WriteBytes(file, "caller's content");
  kml::Document2x_t document;
  document.GetKmlGroundOverlay(L"Trail", {});
  document.FilePath(W(file));
  // Append mode keeps the existing content, and anything Write put out would show up after it. The
  // default mode would empty the file and spoil the comparison.
  std::ofstream out(file, std::ios::app);
  document.Write(out);
  // Closing flushes the buffer; without it, text still held by the stream would be missed by the
  // comparison.
  out.close();
  EXPECT_EQ(ReadBytes(file), "caller's content");

  // An icon without link and without image path.
  KmlGroundOverlay_t bare;
  // Setting such an icon may itself throw, which is tolerated here: the error under test is the
  // one from GetKmlGroundOverlay below.
  try {
    bare.Icon(glo::Optional_t<KmlGroundOverlay_t::Icon_t>(KmlGroundOverlay_t::Icon_t()));
  } catch (const gdb::InvalidOverlay_t&) {
  }
  kml::GroundOverlayMap_t map{{gdb::KmlGroundOverlayId_t("x"), bare}};
  // The error comes while the document is being filled, before any Write, and it is the one
  // WriteKmzFile passes on to its caller.
  EXPECT_THROW(document.GetKmlGroundOverlay(L"Trail", map), gdb::InvalidOverlay_t);
}

}  // namespace kml_documenttest
