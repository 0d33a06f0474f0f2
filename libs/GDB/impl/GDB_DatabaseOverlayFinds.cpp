// Area queries and text searches over the KML and raster-tile overlay tables, and the
// insert of a new KML overlay with its creation time.
#include "BASE_Exception.h"
#include "GDB_DatabaseTables.h"
#include "GDB_KeysInBox.h"
#include "GLO_Time.h"
#include "GLO_WString.h"
#include "WIN_Encoding.h"

namespace gdb {

namespace gdb_database_overlay_finds {

// The text widened character by character, as the keys of ground overlays and tiles
// are ASCII.
std::wstring WidenAscii(std::string const& text) {
  std::wstring wide;
  wide.reserve(text.size());
  for (unsigned char c : text) wide.push_back(c < 0x80 ? static_cast<wchar_t>(c) : L'?');
  return wide;
}

bool ContainsUpper(std::wstring const& haystack, std::wstring const& upperNeedle) {
  return glo::toupperstr(haystack, win::SystemEncoding()).find(upperNeedle) != std::wstring::npos;
}

// The ground overlay's box; empty when its lat/lon box is missing or incomplete, as a
// KML file may leave it out.
geo::Box_t GroundBox(KmlGroundOverlay_t const& ground) {
  try {
    return ground.BoundingBox();
  } catch (base::except::OutOfRange_t const&) {
    return geo::Box_t();
  }
}

geo::Box_t AreaOrWorld(glo::Optional_t<geo::Box_t> const& area) {
  if (area.IsKnown()) return area.Value();
  return geo::Box_t(geo::Position_t(geo::gcMaxLat, geo::gcMaxLon), geo::Position_t(geo::gcMinLat, geo::gcMinLon));
}

}  // namespace gdb_database_overlay_finds

kovl_iterator Database_t::kovl_insert_new(KmlOverlayDataId_t const& key, KmlOverlayData_t& overlay,
                                          GroundOverlays_t const& groundOverlays) {
  overlay.AddedTime(glo::Optional_t<glo::Time_t>(glo::Time_t()));
  return kovl_insert(key, overlay, groundOverlays);
}

std::set<KmlOverlayDataId_t> Database_t::kovl_find(geo::Box_t const& box) const {
  using gdb_database_overlay_finds::GroundBox;
  GroundOverlays_t const& grounds = mTables->groundOverlays;
  auto const keep = [&](KmlOverlayDataId_t const&, KmlOverlayData_t const& overlay) {
    // The overlay's index box is the union of its images; only an image that meets the
    // area makes the overlay show there.
    for (KmlGroundOverlayId_t const& groundKey : overlay.GroundOverlays()) {
      auto ground = grounds.find(groundKey);
      if (ground != grounds.end() && GroundBox(ground->second).Overlaps(box)) return true;
    }
    return false;
  };
  auto const keys = KeysInBox(mTables->kmlOverlays, box, keep);
  return std::set<KmlOverlayDataId_t>(keys.begin(), keys.end());
}

std::set<JnxOverlayDataId_t> Database_t::jovl_find(geo::Box_t const& box) const {
  auto const keys = KeysInBox(mTables->jnxOverlays, box,
                              [](JnxOverlayDataId_t const&, JnxOverlayData_t const&) { return true; });
  return std::set<JnxOverlayDataId_t>(keys.begin(), keys.end());
}

std::set<KmlOverlayDataId_t> Database_t::kovl_search_for(std::wstring const& text,
                                                         glo::Optional_t<geo::Box_t> const& area) const {
  using namespace gdb_database_overlay_finds;
  std::wstring const needle = glo::toupperstr(text, win::SystemEncoding());
  std::set<KmlOverlayDataId_t> found;
  for (KmlOverlayDataId_t const& key : kovl_find(AreaOrWorld(area))) {
    auto entry = mTables->kmlOverlays.find(key);
    if (entry == mTables->kmlOverlays.end()) continue;
    bool hit = text.empty() || ContainsUpper(entry->first.Name().Str(), needle);
    for (auto ground = entry->second.GroundOverlays().begin(); !hit && ground != entry->second.GroundOverlays().end();
         ++ground) {
      hit = mTables->groundOverlays.count(*ground) != 0 && ContainsUpper(WidenAscii(ground->Str()), needle);
    }
    if (hit) found.insert(entry->first);
  }
  return found;
}

std::set<JnxOverlayDataId_t> Database_t::jovl_search_for(std::wstring const& text,
                                                         glo::Optional_t<geo::Box_t> const& area) const {
  using namespace gdb_database_overlay_finds;
  std::wstring const needle = glo::toupperstr(text, win::SystemEncoding());
  std::set<JnxOverlayDataId_t> found;
  for (JnxOverlayDataId_t const& key : jovl_find(AreaOrWorld(area))) {
    auto entry = mTables->jnxOverlays.find(key);
    if (entry == mTables->jnxOverlays.end()) continue;
    bool hit = text.empty() || ContainsUpper(entry->first.Name().Str(), needle);
    for (auto tile = entry->second.TileKeys().begin(); !hit && tile != entry->second.TileKeys().end(); ++tile) {
      hit = mTables->jnxTiles.count(*tile) != 0 && ContainsUpper(WidenAscii(tile->Key()), needle);
    }
    if (hit) found.insert(entry->first);
  }
  return found;
}

}  // namespace gdb
