// Writing geocache waypoints as GPX 1.1: the geocaching "cache" element with its rating and
// position texts, and the OpenCaching element beside it.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include "GDB_GeocacheData.h"
#include "GDB_Waypoint.h"
#include "GPXEX_ExportSupport.h"
#include "XML_Lib.h"
#include "impl/GPXEX_GeocacheWaypoint.h"

namespace gpxex_exportgeocachetests {

using gpxexport::Attribute;
using gpxexport::ChildNames;
using gpxexport::ChildText;

using Names = std::vector<std::string>;

// The expected texts follow from rounding the doubled rating and halving it again: 2.3 gives 4.6,
// then 5, then 2.5, while 1.74 gives 3.48, then 3, then 1.5. The value 2.25 is the tie: 4.5 goes
// up to 5. With -1.3 the doubled -2.6 becomes -3, so the text is -1.5.
TEST(GpxExportGeocache, RatingsGoToTheNearestHalfAwayFromZero) {
  const std::pair<float, const wchar_t*> cases[] = {
      {2.3f, L"2.5"}, {2.2f, L"2"}, {2.25f, L"2.5"}, {1.74f, L"1.5"}, {5.0f, L"5"}, {-1.3f, L"-1.5"},
      {0.2f, L"0"},   {1.0e7f, L"1e+07"},
  };
  for (const auto& [rating, text] : cases) EXPECT_EQ(gpxex::GeocacheRatingText(rating), text) << rating;
}

// A rating read from a file can be any float. Beyond the range of a 32-bit count of halves a
// float is a whole number already and is written as it is; so are NaN and the infinities.
TEST(GpxExportGeocache, RatingsBeyondTheRangeOfHalvesAreWrittenAsTheyAre) {
  const float inf = std::numeric_limits<float>::infinity();
  // Doubling 3.0e9 gives 6.0e9, above 2147483647, the largest signed 32-bit number, so these
  // ratings cannot pass through a count of halves.
  const std::pair<float, const wchar_t*> cases[] = {
      {3.0e9f, L"3e+09"}, {-3.0e9f, L"-3e+09"}, {1.0e30f, L"1e+30"}, {inf, L"inf"}, {-inf, L"-inf"},
      {std::numeric_limits<float>::quiet_NaN(), L"nan"},
  };
  // Texts are compared, not floats, which lets the NaN row be checked although NaN never equals
  // itself.
  for (const auto& [rating, text] : cases) EXPECT_EQ(gpxex::GeocacheRatingText(rating), text) << rating;
}

TEST(GpxExportGeocache, PositionsHaveSixSignificantDigits) {
  geo::Position_t position;
  position.LatDegrees(47.6062095);
  position.LonDegrees(-122.3320708);
  EXPECT_EQ(gpxex::GeocachePositionText(position.Lat()), L"47.6062");
  EXPECT_EQ(gpxex::GeocachePositionText(position.Lon()), L"-122.332");
  EXPECT_EQ(gpxex::GeocachePositionText(0), L"0");
}

// Cache() writes the geocache data through mWaypoint and mKey and returns the root of the document
// kept in mDocument. The returned reference is good until the next Cache() call replaces that
// document or the test ends.
class GpxExportCache : public ::testing::Test {
 protected:
  const xercesc::DOMElement& Cache(const gdb::GeocacheData_t& data) {
    mWaypoint.GeocacheData(data);
    const gdb::reference_pair<gdb::WaypointId_t, gdb::Waypoint_t> pair{mKey, mWaypoint};
    // The local pointer ends with this function; handing the document to the member is what keeps
    // the returned root alive.
    glo::AutoPtr<xercesc::DOMDocument> made = gpxex::GeocacheWaypoint(pair);
    mDocument = made;
    const xercesc::DOMElement& root = *mDocument->getDocumentElement();
    EXPECT_EQ(xml::XercesToWide(root.getNamespaceURI()), xml::XercesToWide(gpxex::gcGpxGc10Namespace));
    EXPECT_EQ(xml::XercesToWide(root.getTagName()), L"groundspeak:cache");
    return root;
  }

  // Declared first and therefore destroyed last, after mDocument: Xerces has to stay initialised
  // as long as a DOM document exists.
  xml::Lib_t mLib;
  gdb::WaypointId_t mKey{gdb::Name_t(L"GC12345"), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(17))};
  gdb::Waypoint_t mWaypoint;
  glo::AutoPtr<xercesc::DOMDocument> mDocument;
};

// Fills nearly all fields, then walks the result by sibling steps. The steps rely on the exact
// child order checked first, so a change to the data or the order means recounting them.
TEST_F(GpxExportCache, FullDataInSchemaOrder) {
  gdb::GeocacheData_t data;
  data.Name(L"Old Mill");
  data.PlacedBy(L"Ann");
  // One owner without an id and one with "42": both must appear, the first with an empty id
  // attribute.
  data.AddOwner({L"", L"Ann"});
  data.AddOwner({L"42", L"Bob"});
  data.Type(L"Traditional Cache");
  data.Container(L"Small");
  data.Difficulty(2.3f);
  data.Terrain(1.74f);
  data.Country(L"Switzerland");
  data.State(L"Bern");
  data.AddShortDescription({L"short", true});
  data.AddLongDescription({L"<p>long</p>", false});
  data.EncodedHints(L"under the stone");
  gdb::GeocacheData_t::Log_t log;
  log.date = L"2020-05-01T00:00:00";
  log.type = L"Found it";
  log.AddFinder({L"", L"Carl"});
  log.AddText({L"TFTC", L""});
  log.AddLogWpt(gpxexport::At(47.6062095, -122.3320708));
  log.id = L"77";
  data.AddLog(log);
  // A default log beside the full one shows what is written when nothing is set.
  data.AddLog(gdb::GeocacheData_t::Log_t());
  data.AddTravelBug({L"", L"TB1", L"TBREF"});
  data.Id(L"1001");
  data.Available(L"True");

  const xercesc::DOMElement& cache = Cache(data);
  // The whole list is compared, so a wrong order, a missing child or an extra one fails. Id and
  // availability are absent here because they are attributes.
  EXPECT_EQ(ChildNames(cache), (Names{"name", "placed_by", "owner", "owner", "type", "container", "difficulty", "terrain",
                                      "country", "state", "short_description", "long_description", "encoded_hints",
                                      "logs", "travelbugs"}));
  EXPECT_EQ(ChildText(cache, u"difficulty"), "2.5");
  EXPECT_EQ(ChildText(cache, u"terrain"), "1.5");
  // Third child: name, placed_by, then the first of the two owners.
  const xercesc::DOMElement* owner = cache.getFirstElementChild()->getNextElementSibling()->getNextElementSibling();
  EXPECT_EQ(Attribute(*owner, u"id"), "");
  EXPECT_EQ(Attribute(*owner->getNextElementSibling(), u"id"), "42");
  // The search can start at the first owner because short_description follows the owners.
  const xercesc::DOMElement* shortDescription = owner;
  while (std::u16string_view(shortDescription->getLocalName()) != u"short_description")
    shortDescription = shortDescription->getNextElementSibling();
  // The bool becomes a capitalised word, "True" or "False".
  EXPECT_EQ(Attribute(*shortDescription, u"html"), "True");
  EXPECT_EQ(Attribute(*shortDescription->getNextElementSibling(), u"html"), "False");

  // Three steps: long_description, encoded_hints, logs.
  const xercesc::DOMElement* logs = shortDescription->getNextElementSibling()->getNextElementSibling()->getNextElementSibling();
  EXPECT_EQ(ChildNames(*logs), (Names{"log", "log"}));
  const xercesc::DOMElement& first = *logs->getFirstElementChild();
  EXPECT_EQ(ChildNames(first), (Names{"date", "type", "finder", "text", "log_wpt"}));
  EXPECT_EQ(Attribute(first, u"id"), "77");
  const xercesc::DOMElement* finder = first.getFirstElementChild()->getNextElementSibling()->getNextElementSibling();
  EXPECT_EQ(Attribute(*finder, u"id"), "");
  EXPECT_EQ(Attribute(*finder->getNextElementSibling(), u"encoded"), "");
  // From finder the next siblings are text and log_wpt; its coordinates have the same six
  // significant digits as GeocachePositionText gives.
  const xercesc::DOMElement* wpt = finder->getNextElementSibling()->getNextElementSibling();
  EXPECT_EQ(Attribute(*wpt, u"lat"), "47.6062");
  EXPECT_EQ(Attribute(*wpt, u"lon"), "-122.332");
  // A log without date, type and id: an empty element.
  EXPECT_TRUE(ChildNames(*first.getNextElementSibling()).empty());
  EXPECT_EQ(Attribute(*first.getNextElementSibling(), u"id"), "<none>");

  // The element after logs is travelbugs. Its bug has an empty first text, which yields no child
  // element, while the other two texts become attributes.
  const xercesc::DOMElement& bug = *logs->getNextElementSibling()->getFirstElementChild();
  EXPECT_TRUE(ChildNames(bug).empty());
  EXPECT_EQ(Attribute(bug, u"id"), "TB1");
  EXPECT_EQ(Attribute(bug, u"ref"), "TBREF");

  EXPECT_EQ(Attribute(cache, u"id"), "1001");
  EXPECT_EQ(Attribute(cache, u"available"), "True");
  // Archived was not set, yet the attribute must be present and empty.
  EXPECT_EQ(Attribute(cache, u"archived"), "");
}

TEST_F(GpxExportCache, EmptyDataKeepsOnlyTheThreeAttributes) {
  const xercesc::DOMElement& cache = Cache(gdb::GeocacheData_t());
  EXPECT_TRUE(ChildNames(cache).empty());
  EXPECT_EQ(Attribute(cache, u"id"), "");
  EXPECT_EQ(Attribute(cache, u"available"), "");
  EXPECT_EQ(Attribute(cache, u"archived"), "");
}

using GpxExportCacheDeathTest = GpxExportCache;

// mWaypoint is used as constructed, without going through Cache(), so it holds no geocache data.
// The empty pattern accepts any message from the dying process.
TEST_F(GpxExportCacheDeathTest, WithoutGeocacheDataIsABrokenPrecondition) {
  const gdb::reference_pair<gdb::WaypointId_t, gdb::Waypoint_t> pair{mKey, mWaypoint};
  EXPECT_DEATH(gpxex::GeocacheWaypoint(pair), "");
}

// With no rating and no tag there is no document at all, only a null pointer. The ratings are set
// as size, terrain, awesomeness but expected as awesomeness, size, terrain, so the output order
// does not depend on the calls.
TEST(GpxExportOpenCaching, RatingsOtherThanUnknownAndTags) {
  const xml::Lib_t lib;
  gdb::GeocacheData_t data;
  EXPECT_EQ(gpxex::OpenCachingElement(data).get(), nullptr);
  data.Size(std::numeric_limits<float>::quiet_NaN());
  data.Terrain(3.5f);
  data.Awesomeness(2.3f);
  data.AddTag(L"forest");
  const glo::AutoPtr<xercesc::DOMDocument> document = gpxex::OpenCachingElement(data);
  ASSERT_NE(document.get(), nullptr);
  const xercesc::DOMElement& root = *document->getDocumentElement();
  EXPECT_EQ(ChildNames(root), (Names{"ratings", "tags"}));
  // A rating that is not a number counts as given.
  EXPECT_EQ(ChildNames(*root.getFirstElementChild()), (Names{"awesomeness", "size", "terrain"}));
  // Unlike the ratings of the cache element, this one is not rounded to halves: 2.3 stays 2.3. NaN
  // is likewise spelt "NaN" here and "nan" there.
  EXPECT_EQ(ChildText(*root.getFirstElementChild(), u"awesomeness"), "2.3");
  EXPECT_EQ(ChildText(*root.getFirstElementChild(), u"size"), "NaN");
  EXPECT_EQ(ChildText(*root.getFirstElementChild(), u"terrain"), "3.5");
  EXPECT_EQ(ChildText(*root.getLastElementChild(), u"tag"), "forest");
}

}  // namespace gpxex_exportgeocachetests
