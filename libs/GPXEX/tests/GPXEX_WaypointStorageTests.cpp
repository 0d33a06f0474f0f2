// Storing read waypoints in the geodata database with the clashes of their names settled,
// the symbol of a "sym" text, and the "href" text of a stored link.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GDB_Database.h"
#include "GDB_Links.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointId.h"
#include "XML_Lib.h"
#include "impl/GPXEX_Document11.h"

namespace gpxex_waypointstoragetests {

// A waypoint at the summit, changed as `change` says: "ele100.9", "ele101.5", "noele",
// "moved", "desc", "sym", "links", or "tagged" (a proximity, which the place test leaves
// out, to tell which waypoint's data an entry holds).
gdb::Waypoint_t Summit(const std::string& change = std::string()) {
  geo::Position_t position;
  position.LatDegrees(47.5);
  position.LonDegrees(change == "moved" ? 8.6 : 8.5);
  gdb::Waypoint_t waypoint(position);
  waypoint.Description(change == "desc" ? L"Summit Cross" : L"Summit cross");
  waypoint.Symbol(gdb::Symbol_t(change == "sym" ? 7 : 6));
  if (change == "ele100.9") {
    waypoint.Elevation(100.9);
  } else if (change == "ele101.5") {
    waypoint.Elevation(101.5);
  } else if (change != "noele") {
    waypoint.Elevation(100.0);
  }
  waypoint.Links(gdb::Links_t(change == "links" ? gdb::Links_t::List_t{L"a.jpg", L"b.jpg"}
                                                : gdb::Links_t::List_t{L"a.jpg"}));
  if (change == "tagged") waypoint.Proximity(10.0);
  // Fixed times, so that equal waypoints made apart compare equal.
  waypoint.CreationTime(glo::Time_t(2014, 6, 1, 10, 0, 0));
  waypoint.ModificationTime(glo::Time_t(2014, 6, 1, 10, 0, 0));
  return waypoint;
}

gdb::WaypointId_t Key(const std::wstring& name, int kind) {
  return gdb::WaypointId_t(gdb::Name_t(name), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(kind)));
}

// "name:kind", with "+p" when the waypoint holds a proximity.
std::string Entry(const gdb::wpt_iterator& it) {
  const std::wstring name = (*it).first.Name().Str();
  return std::string(name.begin(), name.end()) + ":" + std::to_string((*it).first.Type().Type()) +
         ((*it).second.Proximity().IsKnown() ? "+p" : "");
}

std::string Entries(const gdb::Database_t& database) {
  std::string text;
  for (gdb::wpt_iterator it = database.wpt_begin(); it != database.wpt_end(); ++it) {
    if (!text.empty()) text += ' ';
    text += Entry(it);
  }
  return text;
}

class GpxWaypointStorage : public ::testing::Test {
 protected:
  xml::Lib_t mLib;
  gpxex::Document11_t mDocument{gpxex::eWriteBothExtensions};
};

// Kinds: 0 and 14 are user waypoints, 8 to 12 map points (8 a route point), 13 neither.
TEST_F(GpxWaypointStorage, NameClashesAreSettledByKindAndPlace) {
  const struct {
    const char* name;
    int storedKind;  // -1: nothing stored
    std::string stored;
    std::wstring newName;
    int newKind;
    std::string added;
    std::string entries;
    std::string returned;
  } rows[] = {
      {"free name", -1, "", L"Peak", 0, "", "Peak:0", "Peak:0"},
      {"no name: a generated one", -1, "", L"  ", 0, "", "Test001:0", "Test001:0"},
      {"equal user waypoint, other letter case", 0, "", L"PEAK", 0, "", "Peak:0", "Peak:0"},
      {"different user waypoint", 0, "", L"Peak", 14, "moved", "Peak:0 Peak1:14", "Peak1:14"},
      {"user waypoint differing in a proximity only", 0, "", L"Peak", 0, "tagged", "Peak:0 Peak1:0+p", "Peak1:0+p"},
      {"route point at the user waypoint's place", 0, "", L"Peak", 8, "ele100.9", "Peak:0", "Peak:0"},
      {"route point elsewhere", 0, "", L"Peak", 8, "moved", "Peak:0 Peak1:8", "Peak1:8"},
      {"route point 1.5 m higher", 0, "", L"Peak", 8, "ele101.5", "Peak:0 Peak1:8", "Peak1:8"},
      {"route point without elevation", 0, "", L"Peak", 8, "noele", "Peak:0 Peak1:8", "Peak1:8"},
      {"route point with another description case", 0, "", L"Peak", 8, "desc", "Peak:0 Peak1:8", "Peak1:8"},
      {"route point with another symbol", 0, "", L"Peak", 8, "sym", "Peak:0 Peak1:8", "Peak1:8"},
      {"route point with other links", 0, "", L"Peak", 8, "links", "Peak:0 Peak1:8", "Peak1:8"},
      {"user waypoint takes over a route point at its place", 8, "tagged", L"PEAK", 0, "", "PEAK:0+p", "PEAK:0+p"},
      {"photo waypoint takes over a map point at its place", 12, "tagged", L"peak", 14, "", "peak:14+p", "peak:14+p"},
      {"user waypoint elsewhere moves the route point aside", 8, "tagged", L"Peak", 0, "moved", "Peak:0 Peak1:8+p",
       "Peak:0"},
      {"route point over route point at the same place", 8, "", L"Peak", 9, "ele100.9", "Peak:8", "Peak:8"},
      {"route point over route point elsewhere", 8, "", L"Peak", 9, "moved", "Peak:8 Peak1:9", "Peak1:9"},
      {"user waypoint at the place of a kind-13 waypoint", 13, "", L"Peak", 0, "", "Peak:13", "Peak:13"},
      {"user waypoint elsewhere of a kind-13 waypoint", 13, "", L"Peak", 0, "moved", "Peak:13 Peak1:0", "Peak1:0"},
  };
  for (const auto& row : rows) {
    gdb::Database_t database(gdb::Name_t(L"Test"), 20);
    if (row.storedKind >= 0) database.wpt_insert(Key(L"Peak", row.storedKind), Summit(row.stored));
    const gdb::wpt_iterator result =
        mDocument.SaveWaypointToDB(database, {Key(row.newName, row.newKind), Summit(row.added)});
    EXPECT_EQ(Entries(database), row.entries) << row.name;
    EXPECT_EQ(Entry(result), row.returned) << row.name;
  }
}

TEST_F(GpxWaypointStorage, SymbolFromNameComparesWholeNamesIgnoringCase) {
  const struct {
    const wchar_t* text;
    int symbol;
  } rows[] = {{L"Bank", 6}, {L"bank", 6}, {L"BANK", 6}, {L"Bank ", 18}, {L"No such symbol", 18}, {L"", 18}};
  for (const auto& row : rows) {
    EXPECT_EQ(mDocument.SymbolFromName(xml::String_t(std::wstring(row.text))), gdb::Symbol_t(row.symbol))
        << std::wstring(row.text);
  }
}

TEST_F(GpxWaypointStorage, LinksBecomeValidUriReferences) {
  const struct {
    const wchar_t* link;
    const wchar_t* href;  // null: no result
  } rows[] = {
      {L"", nullptr},
      {L"http://example.org/a%20b?x=1#top", L"http://example.org/a%20b?x=1#top"},
      {L"photos/My Photo.jpg", L"photos/My%20Photo.jpg"},
      {L"photos\\pic.jpg", L"photos/pic.jpg"},
      {L"a%20b c", L"a%2520b%20c"},
      {L"Fotos/Gr\u00fc\u00dfe.jpg", L"Fotos/Gr%C3%BC%C3%9Fe.jpg"},
      {L"file:///home/ann/My Clip.mp4", L"file:///home/ann/My%20Clip.mp4"},
      // A file name's own "%" goes out as "%25", which reading decodes back to "%"; a link
      // with a scheme keeps its escapes.
      {L"/photos/50%20off.jpg", L"/photos/50%2520off.jpg"},
      {L"photos/100%.jpg", L"photos/100%25.jpg"},
      {L"file:///home/ann/a%20b.jpg", L"file:///home/ann/a%20b.jpg"},
      {L"mailto:ann@example.org?subject=50%25", L"mailto:ann@example.org?subject=50%25"},
      // One "#" of a file name stays (a valid reference keeps it whole); a second one cannot
      // be part of a fragment, so a link without a scheme then has every "#" escaped.
      {L"photos/Take#2.jpg", L"photos/Take#2.jpg"},
      {L"photos/a#b#c.jpg", L"photos/a%23b%23c.jpg"},
      {L"photos\\a#b #c.jpg", L"photos/a%23b%20%23c.jpg"},
      {L"http://example.org/a#b#c", nullptr},
  };
  for (const auto& row : rows) {
    const glo::Optional_t<xml::String_t> href = mDocument.GetLinkAsUrl(row.link);
    if (row.href == nullptr) {
      EXPECT_FALSE(href.IsKnown()) << std::wstring(row.link);
    } else {
      ASSERT_TRUE(href.IsKnown()) << std::wstring(row.link);
      EXPECT_EQ(href.Value().Value(), row.href) << std::wstring(row.link);
    }
  }
}

}  // namespace gpxex_waypointstoragetests
