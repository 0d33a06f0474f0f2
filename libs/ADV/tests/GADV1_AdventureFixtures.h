// Adventure metadata files written by the tests themselves, for the binding tests and the
// fuzz seeds. Decimals carry seven digits after the point and times are UTC with "Z", the
// forms the writer uses, so that a file read and written again can be compared as text.
// Header-only.
#pragma once

#include <string>

namespace gadv1_fixtures {

inline const std::string kNamespace = "http://www.talvex.com/xmlschemas/TalvexAdventure/v1";

// Elements of a namespace nobody registers, for the Extensions elements.
inline std::string Foreign(const std::string& name) {
  return "<x:" + name + " xmlns:x=\"urn:example:adventure-extra\"><x:Value>1</x:Value></x:" + name + ">";
}

// A whole adventure; `prefix` ("" or "a") is written on every element.
inline std::string FullAdventure(const std::string& prefix = "", bool extensions = true) {
  const std::string p = prefix.empty() ? "" : prefix + ":";
  auto leaf = [&](const std::string& name, const std::string& text) {
    return "<" + p + name + ">" + text + "</" + p + name + ">";
  };
  auto ext = [&](const std::string& name) { return extensions ? leaf("Extensions", Foreign(name)) : std::string(); };
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + p + "Adventure xmlns" +
                  (prefix.empty() ? "" : ":" + prefix) + "=\"" + kNamespace + "\">";
  x += leaf("GlobalId", "7D3C2B1A-0000-4000-8000-00000000ABCD") + leaf("ServerId", "srv-42") +
       leaf("Name", "Über den Grat");
  x += "<" + p + "Item>" + leaf("DataType", "Track") + leaf("Location", "data.gdb#track1") + ext("I") + "</" + p + "Item>";
  x += "<" + p + "Item>" + leaf("DataType", "Photo") + leaf("Location", "Photos/a b.jpg") + "</" + p + "Item>";
  x += leaf("Author", "hiker@example.com") + leaf("AuthorDisplayName", "Hiker") +
       leaf("Description", "Two days &amp; one night &lt;really&gt;");
  x += "<" + p + "StartPosition>" + leaf("Lat", "45.5000000") + leaf("Lon", "-122.2500000") + ext("S") + "</" + p +
       "StartPosition>";
  x += leaf("Activity", "Hiking") + leaf("Distance", "12345") + leaf("Duration", "3600.5000000") +
       leaf("Ascent", "812.2500000") + leaf("Descent", "790.0000000") + leaf("Difficulty", "3") +
       leaf("Rating", "4.5000000") + leaf("NumRatings", "17") + leaf("MainTrackId", "track1");
  x += "<" + p + "Tags>" + leaf("Tag", "alpine") + leaf("Tag", "hut") + "</" + p + "Tags>";
  x += leaf("DeviceName", "Trailmaster 500");
  x += "<" + p + "WaypointOrder><" + p + "Waypoints WptType=\"summit\">" + leaf("ID", "w1") +
       leaf("DistanceFromOrigin", "0") + "</" + p + "Waypoints><" + p + "Waypoints>" + leaf("ID", "w2") +
       leaf("DistanceFromOrigin", "6100") + ext("W") + "</" + p + "Waypoints></" + p + "WaypointOrder>";
  x += "<" + p + "CoverPhoto>" + leaf("ID", "p1") + leaf("FileName", "Photos/cover.jpg") + "</" + p + "CoverPhoto>";
  x += "<" + p + "Comment>" + leaf("Reviewer", "Ann") + leaf("TimeStamp", "2014-05-01T08:30:00Z") +
       leaf("Title", "Nice") + leaf("Text", "Great views") + leaf("URL", "https://example.com/c/1") + "</" + p +
       "Comment>";
  x += "<" + p + "Comment>" + leaf("Text", "Second") + "</" + p + "Comment>";
  x += leaf("DatePosted", "2014-05-02T10:00:00Z") + ext("A");
  return x + "</" + p + "Adventure>\n";
}

// The least adventure the schema accepts.
inline std::string MinimalAdventure() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Adventure xmlns=\"" + kNamespace +
         "\"><GlobalId>g</GlobalId><Name>n</Name><Description/><Activity>a</Activity>"
         "<Difficulty>1</Difficulty><MainTrackId>t</MainTrackId></Adventure>\n";
}

}  // namespace gadv1_fixtures
