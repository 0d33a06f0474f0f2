/*
 * Builds each recipe around a geodata database that it alone owns, so copying a recipe copies the
 * whole database and edits to one copy never reach another. The device name is a cached value
 * derived from that database and the main track id, filled either when the id is set or on the
 * first read. Score and synopsis are worked out afresh on each call and so follow later edits to
 * the database.
 */
#include "ADV_AdventureRecipe.h"

#include "ADV_Utilities.h"
#include "GDB_Database.h"
#include "GDB_Registry.h"
#include "GDB_Track.h"

namespace adv {

namespace adventurerecipe {

std::unique_ptr<gdb::Database_t> NewDatabase() {
  return std::make_unique<gdb::Database_t>(gdb::Registry().DatabaseName(),
                                           gdb::Registry().DatabaseWaypointNameLength());
}

// The device name the track carries in the database; empty when the track is missing or
// names no device.
std::wstring DeviceNameFromTrack(gdb::Database_t const& database, gdb::TrackId_t const& id) {
  // The test against the end has to come first, because the iterator may only be dereferenced when
  // the track was found.
  auto const found = database.trk_find(id);
  if (found == database.trk_end() || !found->second.DeviceName().IsKnown()) return std::wstring();
  return found->second.DeviceName().Value();
}

}  // namespace adventurerecipe

AdventureRecipe_t::AdventureRecipe_t() : mDatabase(adventurerecipe::NewDatabase()) {}

AdventureRecipe_t::AdventureRecipe_t(gdb::TrackId_t const& id)
    : mDatabase(adventurerecipe::NewDatabase()), mMainTrackId(id) {}

AdventureRecipe_t::AdventureRecipe_t(gdb::Database_t const& source, gdb::TrackId_t const& id)
    : mDatabase(std::make_unique<gdb::Database_t>(source)),
      mMainTrackId(id),
      mDeviceName(adventurerecipe::DeviceNameFromTrack(source, id)) {}

AdventureRecipe_t::AdventureRecipe_t(AdventureRecipe_t const& other)
    : glo::RefCounter_t(),
      mDatabase(std::make_unique<gdb::Database_t>(*other.mDatabase)),
      mMainTrackId(other.mMainTrackId),
      mDeviceName(other.mDeviceName) {}

AdventureRecipe_t& AdventureRecipe_t::operator=(AdventureRecipe_t const& other) {
  if (this != &other) {
    // The new copy is complete before the old database is released, so a throw while copying
    // leaves this recipe unchanged. References taken earlier from Database() dangle afterwards.
    mDatabase = std::make_unique<gdb::Database_t>(*other.mDatabase);
    mMainTrackId = other.mMainTrackId;
    mDeviceName = other.mDeviceName;
  }
  return *this;
}

AdventureRecipe_t::~AdventureRecipe_t() = default;

void AdventureRecipe_t::MainTrackId(gdb::TrackId_t const& id) {
  mMainTrackId = id;
  mDeviceName = adventurerecipe::DeviceNameFromTrack(*mDatabase, id);
}

std::wstring const& AdventureRecipe_t::DeviceName() const {
  // An empty result is kept too, so the main track has to be in the database before the first
  // call. A track added later is looked up only when MainTrackId(id) runs again.
  if (!mDeviceName.IsKnown()) mDeviceName = adventurerecipe::DeviceNameFromTrack(*mDatabase, mMainTrackId);
  return mDeviceName.Value();
}

std::uint32_t AdventureRecipe_t::Score() const { return DatabaseScore(*mDatabase, mMainTrackId); }

std::wstring AdventureRecipe_t::Synopsis() const { return DatabaseSynopsis(*mDatabase, mMainTrackId); }

bool AdventureRecipe_t::operator<(AdventureRecipe_t const& other) const {
  std::uint32_t const mine = Score();
  std::uint32_t const theirs = other.Score();
  // Scores 40 and 55 settle the order alone; two recipes at 55 go on to the names.
  if (mine != theirs) return mine < theirs;
  return mMainTrackId.Name().Str() < other.mMainTrackId.Name().Str();
}

}  // namespace adv
