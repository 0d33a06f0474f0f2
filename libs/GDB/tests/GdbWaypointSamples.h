// Sample waypoints shared by the geodata tests and the fuzz seeds.
#pragma once

#include <memory>
#include <string>

#include "GDB_AdventureMetadata.h"
#include "GDB_RouteTrail.h"
#include "GDB_Waypoint.h"

namespace gdbtest {

// Destination ids of a map feature (valid, no shaping point).
inline gdb::MapIds_t DestinationIds() {
  return gdb::MapIds_t(0x1234, 7, 0xA1B2C3D4u, 0x01020304u, 0x0A0B0C0Du,
                       gdb::ExtFeatureId_t(gdb::ExtFeatureId_t::Bytes_t{0x05, 1, 2, 3, 4, 5, 6, 7}));
}
// Ids of a route shaping point (valid, extended id starting with 0x0D).
inline gdb::MapIds_t ShapingIds() {
  return gdb::MapIds_t(0x22, 3, 77u, 0xFFFFFFFFu, 99u, gdb::ExtFeatureId_t(gdb::ExtFeatureId_t::Bytes_t{0x0D, 9, 9, 9, 9, 9, 9, 9}));
}

// A waypoint with every stored field set (no thumbnail picture, no geocache logs).
inline gdb::Waypoint_t FullWaypoint() {
  gdb::Waypoint_t w(geo::Position_t(123456789, -98765432), L"Gipfel \u00e9\r\nline two", 25.5, gdb::DisplayMode_t(2),
                    gdb::Symbol_t(150));
  w.Temperature(-3.25);
  w.CreationTime(glo::Time_t(1500000000L));
  w.ModificationTime(glo::Time_t(1600000000L));
  w.City(L"Graz");
  w.State(L"Steiermark");
  w.Elevation(1234.5);
  w.Depth(2.0);
  w.StreetAddress(L"Hauptplatz 1\nStock 2");
  w.Links(gdb::Links_t({L"https://example.org/a", L"file:///x"}));
  w.CategoryBits(0x8005);
  w.ContactInfos({gdb::ContactInfo_t(L"+43 316 1", std::wstring(L"office")),
                  gdb::ContactInfo_t(L"+43 664 2", glo::Optional_t<std::wstring>())});
  w.Country(L"\u00d6sterreich");
  w.PostalCode(L"8010");
  gdb::GeocacheData_t cache;
  cache.Name(L"Cache");
  cache.PlacedBy(L"Owner");
  cache.AddShortDescription({L"short", false});
  cache.AddLongDescription({L"<b>long</b>", true});
  w.GeocacheData(cache);
  w.Samples(12);
  w.ExpirationTime(glo::Time_t(1700000000L));
  w.DestinationMapIds(DestinationIds());
  w.ShapingMapIds(ShapingIds());
  w.PhotoPath(L"/photos/IMG_1.JPG");
  w.VideoPath(L"/videos/clip.mp4");
  w.ExtraText(std::wstring(L"extra"));
  w.UserCategories({L"Huts", L"\u2713 done"});
  w.Extensions().AddOrReplaceExtension(std::make_shared<gdb::RouteTrail_t>(L"Trail", 7, 9), 3);
  // The setters above stamped the times: put the chosen ones back.
  w.CreationTime(glo::Time_t(1500000000L));
  w.ModificationTime(glo::Time_t(1600000000L));
  return w;
}

}  // namespace gdbtest
