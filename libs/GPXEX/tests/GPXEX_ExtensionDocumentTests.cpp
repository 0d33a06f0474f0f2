// The extension documents of an item: documents supplied with a write are handed to the
// item of their name once, in insertion order, and the rest go with the document; the
// item's extensions element is assembled from copies; the extension lookup passes over
// elements without a namespace; the display colours and the document's encoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMUserDataHandler.hpp>

#include "GDB_RouteId.h"
#include "GDB_TrackId.h"
#include "GDB_WaypointId.h"
#include "XML_Lib.h"
#include "impl/GPXEX_Bindings.h"
#include "impl/GPXEX_DisplayColors.h"
#include "impl/GPXEX_Document11.h"
#include "impl/GPXEX_ExtensionDocuments.h"
#include "impl/GPXEX_FindExtension.h"
#include "impl/GPXEX_Utilities.h"

namespace gpxex_extensiondocumenttests {

// Counts the documents released with release(), as the GPX document releases the supplied
// documents it still holds.
class ReleaseCounter_t : public xercesc::DOMUserDataHandler {
 public:
  int released = 0;
  void handle(DOMOperationType operation, const XMLCh*, void*, const xercesc::DOMNode*, xercesc::DOMNode*) override {
    // Xerces calls the handler for copying, importing and renaming as well, so the other
    // operations must be filtered out.
    if (operation == NODE_DELETED) ++released;
  }
};

// A trip-metadata document as the trip collections supply it, bound to "tmd".
xercesc::DOMDocument* TripDocument(const std::wstring& tripName, ReleaseCounter_t* counter = nullptr) {
  const tmdx1::TripMetaDataExtension_t trip(tripName);
  // release() hands the document over to the caller as a raw pointer, so whoever receives it has
  // to own it.
  xercesc::DOMDocument* document =
      tmdx1::TripMetaData(trip, gpxex::OneNamespace(L"tmd", gpxex::gcTmdx1Namespace), 0).release();
  // The counter is both the data and the handler. The document keeps a plain pointer to it, so the
  // counter must live longer than the document.
  if (counter != nullptr) document->setUserData(u"counter", counter, counter);
  return document;
}

// "prefix:name(TripName)" of each element of the extensions.
std::vector<std::wstring> Content(const gpx11::extensionsType& extensions) {
  std::vector<std::wstring> content;
  for (const xercesc::DOMElement& element : extensions.any()) {
    // Checked for each element, since the text built below shows the prefix but not the namespace
    // it stands for.
    EXPECT_EQ(xml::XercesToWide(element.getNamespaceURI()), xml::XercesToWide(gpxex::gcTmdx1Namespace));
    // The first child element is dereferenced unchecked, so this helper suits only elements that
    // have one, as the trip documents do with their name.
    content.push_back(xml::XercesToWide(element.getPrefix()) + L":" + xml::XercesToWide(element.getLocalName()) +
                      L"(" + xml::XercesToWide(element.getFirstElementChild()->getTextContent()) + L")");
  }
  return content;
}

class GpxExtensionDocuments : public ::testing::Test {
 protected:
  // As a fixture member it is set up before the test body and taken down after the body's local
  // documents are gone.
  xml::Lib_t mLib;
};

TEST_F(GpxExtensionDocuments, SuppliedDocumentsGoToTheItemOfTheirNameOnce) {
  // Declared before the maps and the GPX document, so it is still there when the last supplied
  // document is released.
  ReleaseCounter_t counter;
  gpxex::SuppliedRouteDocuments_t routes;
  // "Trip" and "trip" are two entries with the same key for the lookup: neither the case nor the
  // second argument of the route id keeps them apart. "Other" is placed between them to show that
  // only matching entries are taken.
  routes.emplace(gdb::RouteId_t(gdb::Name_t(L"Trip")), TripDocument(L"first"));
  routes.emplace(gdb::RouteId_t(gdb::Name_t(L"Other")), TripDocument(L"never written", &counter));
  routes.emplace(gdb::RouteId_t(gdb::Name_t(L"trip"), true), TripDocument(L"second"));
  gpxex::SuppliedWaypointDocuments_t waypoints;
  // Filed as type 14 and looked up further down with the default type.
  waypoints.emplace(gdb::WaypointId_t(gdb::Name_t(L"A"), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(14))),
                    TripDocument(L"waypoint"));
  gpxex::SuppliedTrackDocuments_t tracks;
  tracks.emplace(gdb::TrackId_t(gdb::Name_t(L"Log"), gdb::TrackType_t::Type_t(0)), TripDocument(L"left", &counter));
  {
    // The inner block ends the document's life before the final count, so the release of what it
    // still holds can be observed.
    gpxex::Document11_t document(waypoints, routes, tracks, gpxex::eWriteBothExtensions);

    gpxex::ExtensionDocuments_t list;
    document.TakeSuppliedDocuments(gdb::RouteId_t(gdb::Name_t(L"TRIP")), list);
    // A second request finds the same two entries, but their pointers are empty by now, so the
    // list stays at two and holds no null entry.
    document.TakeSuppliedDocuments(gdb::RouteId_t(gdb::Name_t(L"Trip")), list);
    ASSERT_EQ(list.size(), 2u);
    gpx11::extensionsType extensions;
    gpxex::BuildExtensionsSequence(list, extensions);
    EXPECT_EQ(Content(extensions), (std::vector<std::wstring>{L"tmd:TripMetaData(first)", L"tmd:TripMetaData(second)"}));

    // Every entry stays; the taken ones hold empty pointers.
    const gpxex::SuppliedRouteDocuments_t& held = document.SuppliedRouteDocuments();
    ASSERT_EQ(held.size(), 3u);
    // Key() gives the name in upper case, so both spellings compare equal to "TRIP". These two
    // must be empty, and "Other" must still hold its document.
    for (const auto& [key, pointer] : held) EXPECT_EQ(pointer == nullptr, key.Name().Key() == L"TRIP");

    // A waypoint key finds the document filed under its name whatever the kinds.
    gpxex::ExtensionDocuments_t waypointList;
    document.TakeSuppliedDocuments(gdb::WaypointId_t(gdb::Name_t(L"a")), waypointList);
    EXPECT_EQ(waypointList.size(), 1u);
    EXPECT_EQ(document.SuppliedWaypointDocuments().begin()->second, nullptr);
    // Just the two documents that no item asks for carry the counter, so 0 means the GPX document
    // hasn't let go of either while it lives.
    EXPECT_EQ(counter.released, 0);
  }
  // The documents no item took go with the GPX document.
  EXPECT_EQ(counter.released, 2);
}

TEST_F(GpxExtensionDocuments, AssemblingReplacesTheContentWithCopies) {
  gpxex::ExtensionDocuments_t list;
  list.push_back(glo::AutoPtr<xercesc::DOMDocument>(TripDocument(L"old")));
  gpx11::extensionsType extensions;
  gpxex::BuildExtensionsSequence(list, extensions);
  // Destroys the source of the first assembly while the extensions are still in use, which works
  // only because they hold a copy.
  list.clear();
  list.push_back(glo::AutoPtr<xercesc::DOMDocument>(TripDocument(L"new 1")));
  list.push_back(glo::AutoPtr<xercesc::DOMDocument>(TripDocument(L"new 2")));
  // The extensions still contain "old" at this point. The final check expects only "new 1" and
  // "new 2", so a second assembly replaces the content instead of adding to it.
  gpxex::BuildExtensionsSequence(list, extensions);
  // The copies live in the extensions' own document; the list's documents stay as they were.
  for (const xercesc::DOMElement& element : extensions.any()) {
    EXPECT_EQ(element.getOwnerDocument(), &extensions.dom_document());
  }
  // A root element that had been moved instead of copied would be missing from its source document
  // here.
  EXPECT_NE(list[0]->getDocumentElement(), nullptr);
  // The sources are gone before the content is read, so a reference back into them would show up.
  list.clear();
  EXPECT_EQ(Content(extensions), (std::vector<std::wstring>{L"tmd:TripMetaData(new 1)", L"tmd:TripMetaData(new 2)"}));
}

TEST(GpxExtensionDocumentsDeathTest, AssemblingAnEmptyListIsAFailedAssertion) {
  // The threadsafe style starts the test program anew for the child process instead of going on
  // from a fork of the running one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement makes its own Xerces library object, as this plain test has no fixture to
  // provide it, and it runs in the child only.
  EXPECT_DEATH(
      {
        const xml::Lib_t lib;
        gpxex::ExtensionDocuments_t list;
        gpx11::extensionsType extensions;
        gpxex::BuildExtensionsSequence(list, extensions);
      },
      "");
}

TEST_F(GpxExtensionDocuments, LookupPassesOverElementsWithoutNamespace) {
  gpx11::extensionsType extensions;
  xercesc::DOMDocument& dom = extensions.dom_document();
  const xml::XercesString_t ns = gpxex::gcGpxTrkx1Namespace;
  const auto withHeartRate = [&](xercesc::DOMElement* element, const char16_t* hr) {
    // The child takes the namespace of its parent, so in the first two elements it has none
    // either.
    xercesc::DOMElement* child = dom.createElementNS(element->getNamespaceURI(), u"hr");
    child->setTextContent(hr);
    element->appendChild(child);
    return element;
  };
  // An element made with createElement has neither a namespace nor a local name in Xerces: both
  // come back as null, and the lookup has to cope with that. The next one has a local name but a
  // null namespace.
  extensions.any().push_back(withHeartRate(dom.createElement(u"TrackPointExtension"), u"1"));
  extensions.any().push_back(withHeartRate(dom.createElementNS(nullptr, u"TrackPointExtension"), u"2"));
  // The one real match comes last, so the lookup must pass over both elements before it instead of
  // giving up at the first.
  extensions.any().push_back(withHeartRate(dom.createElementNS(ns.c_str(), u"TrackPointExtension"), u"3"));
  const glo::AutoPtr<trkx1::TrackPointExtension_t> found = gpxex::FindExtension<trkx1::TrackPointExtension_t>(
      extensions.any(), gpxex::gcGpxTrkx1Namespace, gpxex::gcGpxxTrkPtExtName);
  ASSERT_NE(found.get(), nullptr);
  // The three heart rates differ, so the 3 tells which element was found and not just that one
  // was.
  EXPECT_EQ(*found->hr(), 3);
  // The same local name under another namespace gives a null pointer, so both parts have to match.
  EXPECT_EQ(gpxex::FindExtension<trkx1::TrackPointExtension_t>(extensions.any(), gpxex::gcGpxx3Namespace,
                                                               gpxex::gcGpxxTrkPtExtName)
                .get(),
            nullptr);
}

TEST(GpxDisplayColors, NamesAndColoursFindEachOther) {
  const gpxex::DisplayColorTable_t& table = gpxex::DisplayColorTable();
  EXPECT_EQ(table.size(), 17u);
  // Equal addresses: each call returns the same table, so iterators from one call may be compared
  // with end() from another, as the loop below does.
  EXPECT_EQ(&table, &gpxex::DisplayColorTable());
  const struct {
    int color;
    const wchar_t* name;
  } pairs[] = {{1, L"Black"}, {8, L"LightGray"}, {14, L"Magenta"}, {17, L"Transparent"}};
  for (const auto& pair : pairs) {
    // Asserted before the entry is read, because dereferencing end() would be undefined.
    ASSERT_NE(table.FindByFirst(gdb::Color_t(pair.color)), table.end()) << pair.color;
    EXPECT_EQ(table.FindByFirst(gdb::Color_t(pair.color))->second, pair.name);
    ASSERT_NE(table.FindBySecond(pair.name), table.end()) << pair.color;
    EXPECT_EQ(table.FindBySecond(pair.name)->first, gdb::Color_t(pair.color));
  }
  // Names are matched exactly: another case or a trailing blank finds nothing.
  EXPECT_EQ(table.FindBySecond(L"magenta"), table.end());
  EXPECT_EQ(table.FindBySecond(L"Magenta "), table.end());
  // 0 and 18 lie just outside the 17 colours, numbered 1 to 17. A track with colour 0 therefore
  // has no name to write.
  EXPECT_EQ(table.FindByFirst(gdb::Color_t(0)), table.end());
  EXPECT_EQ(table.FindByFirst(gdb::Color_t(18)), table.end());
}

TEST_F(GpxExtensionDocuments, EveryConstructorGivesUtf8Encoding) {
  glo::AutoPtr<gpx11::gpxType> tree(new gpx11::gpxType(L"test"));
  // Takes the tree over from the pointer it is given, which is why tree is empty at the end of the
  // test.
  const gpxex::Document11_t fromTree(tree);
  const gpxex::Document11_t forWriting(gpxex::eWriteV1ExtensionsOnly);
  const gpxex::Document11_t withSupplied({}, {}, {}, gpxex::eWriteV3ExtensionsOnly);
  for (const gpxex::Document11_t* document : {&fromTree, &forWriting, &withSupplied}) {
    EXPECT_EQ(document->Encoding(), 0x08000100u);
  }
  // No mode is passed along with a tree, so the document falls back to writing both versions.
  EXPECT_EQ(fromTree.Mode(), gpxex::eWriteBothExtensions);
  EXPECT_EQ(tree.get(), nullptr);
}

}  // namespace gpxex_extensiondocumenttests
