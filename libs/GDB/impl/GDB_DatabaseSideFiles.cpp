// The side files that the stored items of the geodata database name.
#include "GDB_DatabaseTables.h"
#include "GDB_GeocacheData.h"
#include "GDB_Thumbnail.h"

namespace gdb {

namespace gdb_database_side_files {

// Returns a reference, so the case without geocache data needs a string that outlives the call;
// the static one serves for that.
std::string const& LogsGuidOf(Waypoint_t const& waypoint) {
  static std::string const none;
  return waypoint.GeocacheData().IsKnown() ? waypoint.GeocacheData().Value().LogsGuid() : none;
}

}  // namespace gdb_database_side_files

std::uint32_t SideFileNames_t::Holders(Counts_t const& counts, std::string const& guid) {
  if (guid.empty()) return 0;
  auto const found = counts.find(guid);
  return found == counts.end() ? 0 : found->second;
}

// A guid seen for the first time starts at 0 and becomes 1. Items without a guid are not counted.
void SideFileNames_t::Add(Counts_t& counts, std::string const& guid) {
  if (!guid.empty()) ++counts[guid];
}

// An entry is dropped when its count reaches 0, so each guid in the map has at least one holder.
// Unknown guids are ignored, which keeps the unsigned count from wrapping.
void SideFileNames_t::Remove(Counts_t& counts, std::string const& guid) {
  if (guid.empty()) return;
  auto const found = counts.find(guid);
  if (found == counts.end()) return;
  if (--found->second == 0) counts.erase(found);
}

void SideFileNames_t::Add(Track_t const& track) { Add(mSegments, track.SegmentsGuid()); }

void SideFileNames_t::Remove(Track_t const& track) { Remove(mSegments, track.SegmentsGuid()); }

void SideFileNames_t::Add(Waypoint_t const& waypoint) {
  Add(mThumbnails, waypoint.Thumbnail().Guid());
  Add(mLogs, gdb_database_side_files::LogsGuidOf(waypoint));
}

void SideFileNames_t::Remove(Waypoint_t const& waypoint) {
  Remove(mThumbnails, waypoint.Thumbnail().Guid());
  Remove(mLogs, gdb_database_side_files::LogsGuidOf(waypoint));
}

// Moves one holder from the old guid to the new one; other tracks that name the old guid keep
// their count.
void SideFileNames_t::SegmentsRenamed(std::string const& before, std::string const& after) {
  if (before == after) return;
  Remove(mSegments, before);
  Add(mSegments, after);
}

// Tells whether a holder other than the replaced track names the same segments guid. With a count
// of 2 and a replaced track that has this guid, 2 > 1 is true; with a count of 1 it is false. An
// empty guid has 0 holders and is never shared.
bool SideFileNames_t::Shares(Track_t const& track, Track_t const* replaced) const {
  std::string const& guid = track.SegmentsGuid();
  std::uint32_t const released = replaced != nullptr && replaced->SegmentsGuid() == guid ? 1 : 0;
  return Holders(mSegments, guid) > released;
}

// Thumbnail and logs are judged separately, because the replaced waypoint may hold one guid and
// not the other. Sharing either is enough.
bool SideFileNames_t::Shares(Waypoint_t const& waypoint, Waypoint_t const* replaced) const {
  using gdb_database_side_files::LogsGuidOf;
  std::string const& thumbnail = waypoint.Thumbnail().Guid();
  std::string const& logs = LogsGuidOf(waypoint);
  std::uint32_t const thumbnailReleased = replaced != nullptr && replaced->Thumbnail().Guid() == thumbnail ? 1 : 0;
  std::uint32_t const logsReleased = replaced != nullptr && LogsGuidOf(*replaced) == logs ? 1 : 0;
  return Holders(mThumbnails, thumbnail) > thumbnailReleased || Holders(mLogs, logs) > logsReleased;
}

bool Database_t::SegmentsFileIsUsed(std::string const& guid) const { return mTables->sideFileNames.NamesSegments(guid); }

bool Database_t::ThumbnailFileIsUsed(std::string const& guid) const {
  return mTables->sideFileNames.NamesThumbnail(guid);
}

bool Database_t::LogsFileIsUsed(std::string const& guid) const { return mTables->sideFileNames.NamesLogs(guid); }

}  // namespace gdb
