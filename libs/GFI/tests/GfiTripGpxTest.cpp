// The trip metadata of trip-day routes: one document per route held by a trip-day list
// (the lowest list id deciding), the trip folder's name filled in for a day without one,
// and a GPX file written with the documents that validates under xmllint against the GPX
// and trip-metadata schemas and whose routes a plain XML reading finds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "GFI_TripGpxExtension.h"
#include "GPXEX_TestSupport.h"
#include "GFI_Identifiers.h"
#include "GfiTripSupport.h"
#include "THR_Cancel.h"
#include "XML_Lib.h"
#include "XML_String.h"
#include "impl/GPXEX_DocumentFactory.h"

namespace gfi::tripgpxtest {

using namespace gfitrip;

// "Name=text;" for each child of the document's root, and the root's namespace first.
std::wstring Fields(xercesc::DOMDocument const& document) {
  // The namespace and local name are compared rather than the prefixed name, so the choice of
  // prefix does not matter here; one test checks the prefix separately.
  xercesc::DOMElement const* root = document.getDocumentElement();
  std::wstring text = xml::XercesToWide(root->getNamespaceURI()) + L"|" + xml::XercesToWide(root->getLocalName()) + L"|";
  // Walks the child elements in document order, passing over text nodes and comments. The order of
  // the fields is thus part of the comparison, and a missing element, such as Date for an undated
  // day, leaves no trace in the text.
  for (auto const* child = root->getFirstElementChild(); child != nullptr; child = child->getNextElementSibling()) {
    text += xml::XercesToWide(child->getLocalName()) + L"=" + xml::XercesToWide(child->getTextContent()) + L";";
  }
  return text;
}

// The document as the XML library writes it, without the XML declaration: every node,
// prefix, namespace declaration and escaped character shows.
std::wstring Serialized(xercesc::DOMDocument const& document) {
  // "LS" asks for an implementation that can load and save documents. The registry keeps ownership
  // of it, so unlike the serializer it is not released here.
  xercesc::DOMImplementation* implementation = xercesc::DOMImplementationRegistry::getDOMImplementation(u"LS");
  xercesc::DOMLSSerializer* serializer = implementation->createLSSerializer();
  // The declaration is written by default and would stand in front of each expected text.
  serializer->getDomConfig()->setParameter(xercesc::XMLUni::fgDOMXMLDeclaration, false);
  // The returned buffer belongs to the caller. It is copied into the wide string before it is
  // released, and the serializer needs its own release too, as neither is freed by going out of
  // scope.
  XMLCh* text = serializer->writeToString(document.getDocumentElement());
  std::wstring result = xml::XercesToWide(text);
  xercesc::XMLString::release(&text);
  serializer->release();
  return result;
}

// Trip tests with a map of finished documents. The map does not free the documents it points to,
// so the fixture releases what a test leaves in it; a test that gives its documents away must
// empty the map first.
class GfiTripGpx : public TripTest {
 protected:
  void TearDown() override {
    // Runs before the base class takes down the store and while mLib, a member, still exists,
    // because a document must not outlive the XML library it was made with.
    for (auto& entry : mExtensions) entry.second->release();
    TripTest::TearDown();
  }

  // A day list with the route "name" (in a new route of one waypoint) as a member.
  int DayWithRoute(std::wstring const& tripName, std::uint32_t number, glo::Optional_t<glo::Time_t> const& date,
                   int parent, gdb::RouteId_t const& route) {
    // The list's own name is built from number, parent and trip name, so that lists in one test do
    // not clash even with equal numbers or empty trip names. The trip name that ends up in the
    // document is the separate second argument.
    const int day = Store().AddList(TripDayList_t(gdb::Name_t(L"Day " + std::to_wstring(number) + L" of " +
                                                               std::to_wstring(parent) + tripName),
                                                  gdb::Name_t(tripName), number, date, 1));
    // A list meant for the top level is left where AddList put it.
    if (parent != gcAllData) Store().MoveListToIndexInFolder(day, parent, -1);
    // Membership in a trip-day list is what makes a route "held"; without this line the route
    // would get no document.
    Store().AddRouteToList(route, day);
    return day;
  }

  // Makes a route of two waypoints named after it, such as "Kept a" and "Kept b". Routes thus
  // share no waypoints, and a test can find the waypoints again by name.
  gdb::RouteId_t Route(std::wstring const& name) {
    const gdb::WaypointId_t a = Wpt(name + L" a", 0, 0);
    const gdb::WaypointId_t b = Wpt(name + L" b", 1, 1);
    gdb::Route_t route;
    route.push_back(gdb::RouteWaypoint_t(a, gdb::Path_t()), gdb::Path_t(), true);
    route.push_back(gdb::RouteWaypoint_t(b, gdb::Path_t()), gdb::Path_t(), true);
    const gdb::RouteId_t key{gdb::Name_t(name)};
    // The key has to stay exactly as given, since the tests look for documents under it.
    Geo().rte_insert_noAutoname(key, route);
    return key;
  }

  std::wstring Document(std::wstring const& route) {
    // The map can hold several entries for one key, so the whole range is taken and a second
    // document for the same route shows up as a failure instead of being passed over.
    auto found = mExtensions.equal_range(gdb::RouteId_t(gdb::Name_t(route)));
    if (found.first == found.second) return L"none";
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns a string.
    EXPECT_EQ(std::distance(found.first, found.second), 1);
    return Fields(*found.first->second);
  }

  // Declared before the map and so destroyed after it.
  xml::Lib_t mLib;
  TripExtensions_t mExtensions;
};

TEST_F(GfiTripGpx, OneDocumentPerHeldRouteWithTheLowestListsData) {
  const std::wstring ns = gcTripMetaDataNamespace;
  // No list holds this route, so it must be missing from the result.
  Route(L"Loose");
  const gdb::RouteId_t shared = Route(L"Shared");
  const gdb::RouteId_t undated = Route(L"Undated");
  const gdb::RouteId_t zero = Route(L"Zero");
  // Two lists hold the route "Shared". This one is added first and has the lower id, so its name,
  // date and number go into the document and the data of "Second" is ignored.
  DayWithRoute(L"First", 3, glo::Time_t(2015, 6, 10, 0, 0, 0), gcAllData, shared);
  DayWithRoute(L"Second", 7, {}, gcAllData, shared);
  DayWithRoute(L"Plain", 2, {}, gcAllData, undated);
  DayWithRoute(L"Zero", 0, {}, gcAllData, zero);
  GetTripExtensions(Geo(), mExtensions);
  // Four routes and four day lists give three documents: "Loose" has none and "Shared" has one for
  // its two lists.
  EXPECT_EQ(mExtensions.size(), 3u);
  EXPECT_EQ(Document(L"Loose"), L"none");
  EXPECT_EQ(Document(L"Shared"), ns + L"|TripMetaData|TripName=First;Date=2015-06-10T00:00:00Z;DayNumber=3;");
  EXPECT_EQ(Document(L"Undated"), ns + L"|TripMetaData|TripName=Plain;DayNumber=2;");
  // Day number 0 is a value like any other and is written, whereas an unknown date leaves its
  // element out.
  EXPECT_EQ(Document(L"Zero"), ns + L"|TripMetaData|TripName=Zero;DayNumber=0;");
  EXPECT_EQ(xml::XercesToWide(mExtensions.begin()->second->getDocumentElement()->getPrefix()), L"tmd");
}

TEST_F(GfiTripGpx, AnEmptyTripNameIsTakenFromTheTripFolderUndoably) {
  const std::wstring ns = gcTripMetaDataNamespace;
  const int trip = CreateTrip(L"Coast", 2, glo::TimeSpan_t(8 * 3600.0), false, {}, nullptr);
  const int hub = Store().AddFolder(Folder_t(gdb::Name_t(L"Bay"), Folder_t::HubFolder));
  Store().MoveFolderToIndexInFolder(hub, trip, -1);
  // Here the list lies in a hub that lies in the trip, which is the nesting in which the trip's
  // name is found.
  const int inHub = DayWithRoute(L"", 1, {}, hub, Route(L"InHub"));
  // This list lies directly in the trip folder and the next one at the top level. Neither has a
  // hub between itself and a trip, and both keep their empty name.
  DayWithRoute(L"", 2, {}, trip, Route(L"InTrip"));
  DayWithRoute(L"", 3, {}, gcAllData, Route(L"AtTop"));
  Store().TransactionComplete();
  // Clears the set-up out of the journal, so that the Undo at the end can take back just the name
  // filled in by GetTripExtensions.
  Store().ClearUndoJournal();
  // Building the documents also changes the store: the name found for the day is written into its
  // list, not just into the document.
  GetTripExtensions(Geo(), mExtensions);
  const std::wstring tripName = Store().GetFolder(trip).Name().Str();
  EXPECT_EQ(Document(L"InHub"), ns + L"|TripMetaData|TripName=" + tripName + L";DayNumber=1;");
  // An empty trip name still gives a TripName element, with no text in it.
  EXPECT_EQ(Document(L"InTrip"), ns + L"|TripMetaData|TripName=;DayNumber=2;");
  EXPECT_EQ(Document(L"AtTop"), ns + L"|TripMetaData|TripName=;DayNumber=3;");
  EXPECT_EQ(Day(inHub).TripName().Str(), tripName);
  Store().Undo();
  EXPECT_EQ(Day(inHub).TripName().Str(), L"");
}

// Every byte of the documents for a table of days: names with characters that need
// escaping and letters beyond ASCII, dated and undated days, day numbers 0 and large, and
// a day that takes its trip folder's name.
TEST_F(GfiTripGpx, TheDocumentsAreWrittenExactly) {
  const std::wstring open =
      L"<tmd:TripMetaData xmlns:tmd=\"http://www.talvex.com/xmlschemas/TripMetaDataExtensions/v1\">";
  const std::wstring close = L"</tmd:TripMetaData>";
  // The folder is added directly, since CreateTrip would set the name into a resource text and the
  // expected document needs exactly this one.
  const int trip = Store().AddFolder(Folder_t(gdb::Name_t(L"Nord & Süd"), Folder_t::TripFolder));
  const int hub = Store().AddFolder(Folder_t(gdb::Name_t(L"Bay"), Folder_t::HubFolder));
  Store().MoveFolderToIndexInFolder(hub, trip, -1);
  // One day with its route, and the complete text expected for its document.
  struct Case_t {
    std::wstring route;
    std::wstring tripName;
    std::uint32_t number;
    glo::Optional_t<glo::Time_t> date;
    int parent;
    std::wstring expected;
  };
  // In element text the ampersand and the angle brackets are escaped while quotes stay as they
  // are. 4294967295 is the largest 32-bit unsigned value and would come out as -1 if it were
  // handled as signed.
  const std::vector<Case_t> cases = {
      {L"Dated", L"Coast", 3, glo::Time_t(2015, 6, 10, 0, 0, 0), gcAllData,
       open + L"<tmd:TripName>Coast</tmd:TripName><tmd:Date>2015-06-10T00:00:00Z</tmd:Date>"
              L"<tmd:DayNumber>3</tmd:DayNumber>" + close},
      {L"Escaped", L"A<B> & \"C\" 'D'", 0, {}, gcAllData,
       open + L"<tmd:TripName>A&lt;B&gt; &amp; \"C\" 'D'</tmd:TripName><tmd:DayNumber>0</tmd:DayNumber>" + close},
      {L"Umlauts", L"Küste 日本", 4294967295u, glo::Time_t(1999, 12, 31, 23, 59, 58), gcAllData,
       open + L"<tmd:TripName>Küste 日本</tmd:TripName><tmd:Date>1999-12-31T23:59:58Z</tmd:Date>"
              L"<tmd:DayNumber>4294967295</tmd:DayNumber>" + close},
      {L"FromFolder", L"", 12, {}, hub,
       open + L"<tmd:TripName>Nord &amp; Süd</tmd:TripName><tmd:DayNumber>12</tmd:DayNumber>" + close},
      {L"EmptyName", L"", 1, {}, gcAllData,
       open + L"<tmd:TripName></tmd:TripName><tmd:DayNumber>1</tmd:DayNumber>" + close},
  };
  // The days are all made before the single call below, so the cases also show that documents of
  // different days do not mix.
  for (Case_t const& c : cases) DayWithRoute(c.tripName, c.number, c.date, c.parent, Route(c.route));
  GetTripExtensions(Geo(), mExtensions);
  ASSERT_EQ(mExtensions.size(), cases.size());
  for (Case_t const& c : cases) {
    auto found = mExtensions.find(gdb::RouteId_t(gdb::Name_t(c.route)));
    // Stops here if the document is missing, because the next line dereferences the iterator.
    ASSERT_NE(found, mExtensions.end()) << c.route;
    EXPECT_EQ(Serialized(*found->second), c.expected) << c.route;
  }
}

// Another geodata database than the store's: only the held routes it has get documents,
// under its own keys (names compare without case).
TEST_F(GfiTripGpx, OnlyTheGivenDatabasesRoutesGetDocuments) {
  const gdb::RouteId_t kept = Route(L"Kept");
  DayWithRoute(L"One", 1, {}, gcAllData, kept);
  // Held by a day but not copied into the other database, so it must not get a document.
  DayWithRoute(L"Two", 2, {}, gcAllData, Route(L"Dropped"));
  gdb::Database_t other(gdb::Name_t(L"Other"), 32);
  // A route refers to its waypoints by key, so the two waypoints are put into the other database
  // before the routes that use them.
  for (wchar_t const* point : {L"Kept a", L"Kept b"}) {
    const gdb::WaypointId_t key{gdb::Name_t(point)};
    other.wpt_insert(key, (*Geo().wpt_find(key)).second);
  }
  // The key differs from the list's "Kept" in case alone and must still be matched.
  other.rte_insert_noAutoname(gdb::RouteId_t(gdb::Name_t(L"KEPT")), (*Geo().rte_find(kept)).second);
  // Present in the given database but held by no list: the opposite case to "Dropped".
  other.rte_insert_noAutoname(gdb::RouteId_t(gdb::Name_t(L"Unheld")), (*Geo().rte_find(kept)).second);
  GetTripExtensions(other, mExtensions);
  ASSERT_EQ(mExtensions.size(), 1u);
  // The document is filed under the database's spelling, not the list's, so that a writer going
  // through that database finds it.
  EXPECT_EQ(mExtensions.begin()->first.Name().Str(), L"KEPT");
  EXPECT_EQ(Fields(*mExtensions.begin()->second),
            std::wstring(gcTripMetaDataNamespace) + L"|TripMetaData|TripName=One;DayNumber=1;");
}

TEST_F(GfiTripGpx, TheWrittenFileValidatesAndReadsBack) {
  const int trip = CreateTrip(L"Coast", 1, glo::TimeSpan_t(8 * 3600.0), false, {}, nullptr);
  const int hub = Store().AddFolder(Folder_t(gdb::Name_t(L"Bay"), Folder_t::HubFolder));
  Store().MoveFolderToIndexInFolder(hub, trip, -1);
  // The day has a trip name of its own, so the folder's name is not used, and its umlaut has to
  // survive the way into the file.
  DayWithRoute(L"Küste", 1, glo::Time_t(2015, 6, 10, 0, 0, 0), hub, Route(L"Day one"));
  // A route without a document; it must still be written to the file, as the last expectation
  // shows.
  Route(L"Other");
  GetTripExtensions(Geo(), mExtensions);
  ASSERT_EQ(mExtensions.size(), 1u);
  gpxtest::UseProgramResources();
  gpxtest::Folder_t folder;
  const std::string path = folder.File("trip.gpx");
  const thr::CancelRequestedFunctor_t cancel;
  gpxex::WriteDocument(base::string::FromUtf8(path), Geo(), cancel, {}, mExtensions, {}, gpxex::eWriteBothExtensions,
                       false, false);
  // Without this, TearDown would release the documents a second time.
  mExtensions.clear();  // the writer took the documents over
  const std::string text = gpxtest::ReadFile(path);
  EXPECT_NE(text.find("TripMetaDataExtensions/v1"), std::string::npos);
  EXPECT_NE(text.find("2015-06-10T00:00:00Z"), std::string::npos);
  std::string messages;
  // The schema check covers the structure of the file, and the validator's messages are printed if
  // it fails.
  EXPECT_TRUE(gpxtest::XmllintValid(gpxtest::AllSchemas(folder), path, &messages)) << messages;

  std::string routes;
  tlx::test::SpawnOptions_t options;
  options.output = &routes;
  // The file is read by a separate script that shares no code with the writer. It prints each
  // route's name and number of waypoints, and Route() gives each route two.
  const int status = tlx::test::Spawn(
      {"/usr/bin/python3", tlx::test::SourceDir() + "/libs/GPXEX/tests/gpx_oracle.py", "--routes", path},
      options);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(routes, "Day one 2\nOther 2\n");
}

}  // namespace gfi::tripgpxtest
