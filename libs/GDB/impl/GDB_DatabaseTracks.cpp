// The track table of the geodata database.
#include "BASE_Exception.h"
#include "GDB_DatabaseActions.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_DatabaseTables.h"

namespace gdb {

trk_iterator Database_t::trk_insert(TrackId_t const& key, Track_t const& track) {
  DatabaseTables_t& t = *mTables;
  if (t.tracks.count(key) != 0) throw KeyExists_t(key, gcDatabaseSource, 2410);
  StartTransaction();
  TableChanges(tables::tracks);
  TrackId_t stored = key;
  stored.Flag(false);
  Record(TrkInsert_t(*this, stored));
  auto inserted = t.tracks.insert({stored, track});
  if (!inserted.second) base::except::Assert_t(gcDatabaseSource, 2420);
  t.broadcaster.trk_insert(inserted.first->first, track);
  return MakeIterator<trk_iterator, TrackTable_t>(inserted.first);
}

trk_iterator Database_t::trk_update(TrackId_t const& key, Track_t const& track) {
  DatabaseTables_t& t = *mTables;
  auto found = t.tracks.find(key);
  if (found == t.tracks.end()) throw KeyNotFound_t(key.String(), gcDatabaseSource, 2479);
  StartTransaction();
  TableChanges(tables::tracks);
  TrackId_t const storedKey = found->first;
  if (storedKey.Flag()) {
    TrackId_t newKey = storedKey;
    trk_unique_key(newKey);
    newKey.Flag(false);
    Record(TrkInsert_t(*this, newKey));
    auto inserted = t.tracks.insert({newKey, track});
    if (!inserted.second) base::except::Assert_t(gcDatabaseSource, 2495);
    t.broadcaster.trk_change_key(storedKey, newKey);
    t.broadcaster.trk_update(newKey, track);
    return MakeIterator<trk_iterator, TrackTable_t>(inserted.first);
  }
  Record(TrkUpdate_t(*this, storedKey, found->second));
  // Stats() brings stale statistics up to date before the boxes are compared.
  if (found->second.Stats().Box.Equals(track.Stats().Box)) {
    const_cast<Track_t&>(found->second) = track;
  } else {
    t.tracks.erase(found);
    found = t.tracks.insert({storedKey, track}).first;
  }
  t.broadcaster.trk_update(found->first, found->second);
  return MakeIterator<trk_iterator, TrackTable_t>(found);
}

void Database_t::trk_change_key(TrackId_t const& oldKey, TrackId_t const& newKey) {
  DatabaseTables_t& t = *mTables;
  if (oldKey.Name().Equals(newKey.Name())) {
    if (oldKey.Name().Str() == newKey.Name().Str()) return;
  } else if (t.tracks.count(newKey) != 0) {
    throw KeyExists_t(newKey, gcDatabaseSource, 2021);
  }
  auto found = t.tracks.find(oldKey);
  if (found == t.tracks.end()) throw KeyNotFound_t(oldKey.String(), gcDatabaseSource, 2035);
  StartTransaction();
  TableChanges(tables::tracks);
  TrackId_t newStored(newKey.Name(), newKey.Type().Type());
  TrackId_t const storedKey = found->first;
  Track_t const track = found->second;
  if (storedKey.Flag()) {
    Record(TrkInsert_t(*this, newStored));
  } else {
    Record(TrkChangeKey_t(*this, storedKey, newStored));
    t.tracks.erase(found);
  }
  if (!t.tracks.insert({newStored, track}).second) base::except::Assert_t(gcDatabaseSource, 2060);
  t.broadcaster.trk_change_key(storedKey, newStored);
}

std::size_t Database_t::PerformTrackErase(TrackId_t& key) {
  StartTransaction();
  TableChanges(tables::tracks);
  return mTables->tracks.erase(key);
}

std::size_t Database_t::trk_erase(TrackId_t const& key) {
  DatabaseTables_t& t = *mTables;
  auto found = t.tracks.find(key);
  if (found == t.tracks.end() || found->first.Flag()) return 0;
  TrackId_t stored = found->first;
  Track_t const track = found->second;
  std::size_t const erased = PerformTrackErase(stored);
  if (erased != 0) {
    t.broadcaster.trk_erase(key);
    Record(TrkErase_t(*this, stored, track));
  }
  return erased;
}

bool Database_t::SonarFileIsUsed(std::wstring const& path) const {
  for (auto const& entry : mTables->tracks) {
    auto const sonar = entry.second.SonarFileName();
    if (sonar.IsKnown() && sonar.Value() == path) return true;
  }
  return false;
}

}  // namespace gdb
