// The track table of the geodata database.
#include <cmath>
#include <optional>

#include "BASE_Exception.h"
#include "GDB_DatabaseActions.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_CircleQueryBox.h"
#include "GDB_DatabaseTables.h"
#include "GDB_Filter.h"
#include "GDB_KeysInBox.h"
#include "GEO_Circle.h"
#include "GEO_Line.h"
#include "GEO_Vector.h"
#include "GLO_WString.h"
#include "WIN_Encoding.h"

namespace gdb {

namespace gdb_database_tracks {

constexpr double gcMetersPerSemicircle = 0.009330691929342794;

// The same position given twice makes a box of that one point, which LineMeets uses for blocks of
// a single position.
geo::Box_t PairBox(geo::Position_t const& a, geo::Position_t const& b) {
  geo::Box_t box(a, b);
  box.Minimize();
  return box;
}

// Whether a segment between consecutive positions of the track line meets the box. A
// block of a single position (a track of one point) counts as a segment of no length.
bool LineMeets(TrackLine_t const& line, geo::Box_t const& box) {
  for (TrackLineSegment_t const& segment : line) {
    for (TrackLinePointBlock_t const& block : segment) {
      // Passes over a whole block at the cost of one comparison when its box misses.
      if (!block.Box.Overlaps(box)) continue;
      geo::Polyline_t const& positions = block.Positions;
      // The loop below starts at 1 and would never look at a lone position.
      if (positions.size() == 1 && PairBox(positions[0], positions[0]).Overlaps(box)) return true;
      for (std::size_t i = 1; i < positions.size(); ++i) {
        // What is tested is the rectangle around the two positions, so a diagonal counts as soon
        // as that rectangle overlaps the box, even where the line itself runs beside it.
        if (PairBox(positions[i - 1], positions[i]).Overlaps(box)) return true;
      }
    }
  }
  return false;
}

// The needle must already be in upper case, since just the haystack is converted here. An empty
// needle is found in every text.
bool Contains(std::wstring const& haystack, std::wstring const& upperNeedle) {
  return glo::toupperstr(haystack, win::SystemEncoding()).find(upperNeedle) != std::wstring::npos;
}

}  // namespace gdb_database_tracks

// The common body of both trk_insert overloads. A taken key throws before the transaction starts,
// so a refused insert leaves no trace in the table or the undo record.
template <class Track>
trk_iterator Database_t::InsertTrack(TrackId_t const& key, Track&& track) {
  DatabaseTables_t& t = *mTables;
  if (t.tracks.count(key) != 0) throw KeyExists_t(key, gcDatabaseSource, 2410);
  StartTransaction();
  TableChanges(tables::tracks);
  TrackId_t stored = key;
  // The flag marks a read-only track; an inserted one is stored without it, whatever the caller's
  // key says.
  stored.Flag(false);
  std::optional<Track_t> copy;
  // Only the copy it may make is used: the track itself is moved or copied in below.
  WithOwnSideFiles(t.sideFileNames, track, static_cast<Track_t const*>(nullptr), copy);
  Record(TrkInsert_t(*this, stored));
  // A track of its own is moved in when the caller gives it up; otherwise it is copied.
  auto inserted = copy ? t.tracks.emplace(stored, std::move(*copy))
                       : t.tracks.emplace(stored, std::forward<Track>(track));
  if (!inserted.second) base::except::Assert_t(gcDatabaseSource, 2420);
  // Names are counted from the stored track, because the argument may have been moved from and a
  // copy may have got side files of its own.
  t.sideFileNames.Add(inserted.first->second);
  t.broadcaster.trk_insert(inserted.first->first, inserted.first->second);
  return MakeIterator<trk_iterator, TrackTable_t>(inserted.first);
}

trk_iterator Database_t::trk_insert(TrackId_t const& key, Track_t const& track) { return InsertTrack(key, track); }

// The caller's track is left unmoved when it shares a side file with a stored one, as a detached
// copy goes in instead.
trk_iterator Database_t::trk_insert(TrackId_t const& key, Track_t&& track) {
  return InsertTrack(key, std::move(track));
}

// An ordinary track is replaced under its key. A read-only one stays, and the new content is
// stored under a fresh key, so the returned iterator can point to another key than the one passed
// in.
trk_iterator Database_t::trk_update(TrackId_t const& key, Track_t const& track) {
  DatabaseTables_t& t = *mTables;
  auto found = t.tracks.find(key);
  if (found == t.tracks.end()) throw KeyNotFound_t(key.String(), gcDatabaseSource, 2479);
  StartTransaction();
  TableChanges(tables::tracks);
  // A copy, because erasing the entry further down would take the key with it.
  TrackId_t const storedKey = found->first;
  if (storedKey.Flag()) {
    TrackId_t newKey = storedKey;
    trk_unique_key(newKey);
    newKey.Flag(false);
    // The read-only track stays beside the new one.
    std::optional<Track_t> copy;
    Track_t const& own = WithOwnSideFiles(t.sideFileNames, track, static_cast<Track_t const*>(nullptr), copy);
    Record(TrkInsert_t(*this, newKey));
    auto inserted = t.tracks.insert({newKey, own});
    if (!inserted.second) base::except::Assert_t(gcDatabaseSource, 2495);
    t.sideFileNames.Add(inserted.first->second);
    // Observers get the new key before the update that refers to it.
    t.broadcaster.trk_change_key(storedKey, newKey);
    t.broadcaster.trk_update(newKey, inserted.first->second);
    return MakeIterator<trk_iterator, TrackTable_t>(inserted.first);
  }
  std::optional<Track_t> copy;
  // Sharing files with the track being replaced is allowed, since the new content takes over from
  // it; sharing with another stored track forces a detached copy.
  Track_t const& own = WithOwnSideFiles(t.sideFileNames, track, &found->second, copy);
  // The undo action is given the old content, so it has to be made before that is overwritten.
  Record(TrkUpdate_t(*this, storedKey, found->second));
  // The old names are released here and the new ones added after the change. A file that both
  // versions name goes from 1 to 0 and back to 1, so its count comes out unchanged.
  t.sideFileNames.Remove(found->second);
  // Stats() brings stale statistics up to date before the boxes are compared.
  if (found->second.Stats().Box.Equals(own.Stats().Box)) {
    const_cast<Track_t&>(found->second) = own;
  } else {
    // The index files a track by its box, so a changed box needs a new entry.
    t.tracks.erase(found);
    found = t.tracks.insert({storedKey, own}).first;
  }
  t.sideFileNames.Add(found->second);
  t.broadcaster.trk_update(found->first, found->second);
  return MakeIterator<trk_iterator, TrackTable_t>(found);
}

// Renames a track, or copies it when it is read-only. An identical spelling returns at once
// without a transaction; another spelling of the same name is allowed for an ordinary track; a
// different name must be free.
void Database_t::trk_change_key(TrackId_t const& oldKey, TrackId_t const& newKey) {
  DatabaseTables_t& t = *mTables;
  if (oldKey.Name().Equals(newKey.Name())) {
    if (oldKey.Name().Str() == newKey.Name().Str()) return;
  } else if (t.tracks.count(newKey) != 0) {
    throw KeyExists_t(newKey, gcDatabaseSource, 2021);
  }
  auto found = t.tracks.find(oldKey);
  if (found == t.tracks.end()) throw KeyNotFound_t(oldKey.String(), gcDatabaseSource, 2035);
  // A read-only track stays and gets a copy under the new name: another spelling of its
  // own name would be the same name as the track that stays.
  if (found->first.Flag() && oldKey.Name().Equals(newKey.Name())) throw KeyExists_t(newKey, gcDatabaseSource, 2040);
  StartTransaction();
  TableChanges(tables::tracks);
  TrackId_t newStored(newKey.Name(), newKey.Type().Type());
  TrackId_t const storedKey = found->first;
  // Copied before the entry is erased, as the new entry is made from it.
  Track_t track = found->second;
  if (storedKey.Flag()) {
    // The read-only track stays: the new one is a copy with side files of its own.
    if (t.sideFileNames.Shares(track, nullptr)) track.Duplicate();
    // Names are added in this branch alone, because here a second track comes to hold side files.
    // In a plain rename the same track goes on holding the same files and the counts stay right.
    t.sideFileNames.Add(track);
    Record(TrkInsert_t(*this, newStored));
  } else {
    Record(TrkChangeKey_t(*this, storedKey, newStored));
    // The old entry goes first: a new spelling of the same name counts as the same key, and the
    // insert below would be refused.
    t.tracks.erase(found);
  }
  if (!t.tracks.insert({newStored, track}).second) base::except::Assert_t(gcDatabaseSource, 2060);
  t.broadcaster.trk_change_key(storedKey, newStored);
}

// Does the erase without notifying or recording undo; trk_erase adds both.
std::size_t Database_t::PerformTrackErase(TrackId_t& key) {
  StartTransaction();
  TableChanges(tables::tracks);
  auto const found = mTables->tracks.find(key);
  // The names must be released while the track is still in the table to be read.
  if (found != mTables->tracks.end()) mTables->sideFileNames.Remove(found->second);
  return mTables->tracks.erase(key);
}

// An unknown or read-only track gives 0, with no transaction started and nobody notified.
std::size_t Database_t::trk_erase(TrackId_t const& key) {
  DatabaseTables_t& t = *mTables;
  auto found = t.tracks.find(key);
  if (found == t.tracks.end() || found->first.Flag()) return 0;
  TrackId_t stored = found->first;
  // The undo action needs the content after the table has dropped it.
  Track_t const track = found->second;
  std::size_t const erased = PerformTrackErase(stored);
  if (erased != 0) {
    NotifyThenRecord([&] { t.broadcaster.trk_erase(key); }, [&] { Record(TrkErase_t(*this, stored, track)); });
  }
  return erased;
}

// Looks through all tracks and compares the path as it stands, without normalising it.
bool Database_t::SonarFileIsUsed(std::wstring const& path) const {
  for (auto const& entry : mTables->tracks) {
    auto const sonar = entry.second.SonarFileName();
    if (sonar.IsKnown() && sonar.Value() == path) return true;
  }
  return false;
}

}  // namespace gdb

namespace gdb {

// The index supplies tracks whose box meets the query, and the function decides on the actual
// line. The filter is asked first, which spares excluded tracks the walk over their points.
std::set<TrackId_t> Database_t::trk_find(geo::Box_t const& box, FilterIntf_t const& filter) const {
  using namespace gdb_database_tracks;
  return KeysInBox(mTables->tracks, box, [&](TrackId_t const& key, Track_t const& track) {
    if (!filter.HasTrack(key)) return false;
    if (LineMeets(track.TrackLine(), box)) return true;
    // A track can also match through its starting line alone, when none of its points come near
    // the box.
    auto const& start = track.StartingLine();
    return start.IsKnown() && PairBox(start.Value().first, start.Value().second).Overlaps(box);
  });
}

// Narrows by the box around the circle, then measures in metres. A track matches when a position
// lies inside the circle or a stretch between two positions passes through it.
std::set<TrackId_t> Database_t::trk_find(geo::Circle_t const& circle, FilterIntf_t const& filter) const {
  using namespace gdb_database_tracks;
  geo::Box_t const query = CircleQueryBox(circle);
  double const radius = circle.Radius.Value() * gcMetersPerSemicircle;
  return KeysInBox(mTables->tracks, query, [&](TrackId_t const& key, Track_t const& track) {
    if (!filter.HasTrack(key)) return false;
    for (TrackLineSegment_t const& segment : track.TrackLine()) {
      for (TrackLinePointBlock_t const& block : segment) {
        if (!block.Box.Overlaps(query)) continue;
        geo::Polyline_t const& positions = block.Positions;
        for (std::size_t i = 0; i < positions.size(); ++i) {
          if (geo::Vector_t(geo::Line_t(positions[i], circle.Center)).Distance() < radius) return true;
          // The last position of a block has no stretch after it and counts as a point only.
          if (i + 1 == positions.size()) continue;
          double cross = 0.0;
          geo::Position_t foot;
          geo::Line_t::Relation_t relation = geo::Line_t::Before;
          geo::Line_t(positions[i], positions[i + 1]).Project(circle.Center, cross, foot, relation);
          // The cross distance has a sign and holds for the endless line, so it counts only when
          // the foot falls between the two positions. Otherwise the nearest spot is an end, which
          // the point test covers. With a radius of 50 m, two ends 100 m from the centre and a
          // line passing at 30 m, the points fail and this test matches.
          if (relation == geo::Line_t::On && std::abs(cross) <= radius) return true;
        }
      }
    }
    return false;
  });
}

// Looks in names, descriptions and links, ignoring case. An unknown area means the whole world,
// and an empty text returns every track found in the area.
std::set<TrackId_t> Database_t::trk_search_for(std::wstring const& text,
                                               glo::Optional_t<geo::Box_t> const& area) const {
  using gdb_database_tracks::Contains;
  // Converted once here, as Contains expects an upper-case needle.
  std::wstring const needle = glo::toupperstr(text, win::SystemEncoding());
  geo::Box_t const world(geo::Position_t(geo::gcMaxLat, geo::gcMaxLon), geo::Position_t(geo::gcMinLat, geo::gcMinLon));
  std::set<TrackId_t> found;
  for (TrackId_t const& key : trk_find(area.IsKnown() ? area.Value() : world, Filter_t())) {
    auto entry = mTables->tracks.find(key);
    if (entry == mTables->tracks.end()) continue;
    Track_t const& track = entry->second;
    bool hit = text.empty() || Contains(entry->first.Name().Str(), needle) || Contains(track.Description(), needle);
    // The links are read only while nothing has matched, and the loop stops at the first hit.
    for (std::size_t i = 0; !hit && i < track.Links().Links().size(); ++i) hit = Contains(track.Links().Links()[i], needle);
    if (hit) found.insert(entry->first);
  }
  return found;
}

}  // namespace gdb
