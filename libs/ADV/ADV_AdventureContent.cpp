// Editing the content of an adventure: waypoints, photos, videos, annotations, tracks,
// routes, merging whole databases, the main track and the figures derived from it. Every
// change goes through the adventure's database, which journals and announces it; the
// caller completes the transaction.
#include <algorithm>
#include <cmath>
#include <memory>

#include "ADV_Actions.h"
#include "ADV_Adventure.h"
#include "ADV_Exceptions.h"
#include "ADV_WaypointOrder.h"
#include "ART_Router.h"
#include "BASE_Exception.h"
#include "GDB_Database.h"
#include "GDB_DatabaseExceptions.h"
#include "GDB_DatabaseMerge.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_JnxOverlayDataId.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_MoveOverlays.h"
#include "GDB_Registry.h"
#include "GDB_Route.h"
#include "GDB_RouteId.h"
#include "GDB_SideFileFolders.h"
#include "GDB_Track.h"
#include "GDB_Waypoint.h"
#include "GDB_WaypointType.h"
#include "GLO_WString.h"
#include "MPL_MapFactory.h"
#include "WIN_FileCopy.h"
#include "WIN_FileOps.h"
#include "WIN_SystemInfo.h"
#include "XIF_Geotag.h"

namespace adv {

namespace advcontent {

// Builds a lookup or storage key from a bare name and a type number. In this file 14 goes with
// photos, 15 with annotations and 16 with videos, while 0 is used when only the name matters, as
// in FindWaypointByName.
gdb::WaypointId_t Key(std::wstring const& name, int type) {
  return gdb::WaypointId_t(gdb::Name_t(name), gdb::WaypointType_t(gdb::WaypointType_t::Type_t(type)));
}

// Only '/' counts as a separator: "a/b/c.jpg" gives "c.jpg", a path without one comes back whole,
// and a path ending in '/' gives an empty name.
std::wstring FileNameOf(std::wstring const& path) {
  std::size_t const slash = path.find_last_of(L'/');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Folds only the letters A to Z, independent of the locale: "Map.IMG" equals "map.img", but
// accented letters that differ in case stay different. Strings of unequal length are rejected
// first, so the loop can index both with one counter.
bool AsciiNoCaseEqual(std::wstring const& a, std::wstring const& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    wchar_t x = a[i];
    wchar_t y = b[i];
    if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x - L'A' + L'a');
    if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y - L'A' + L'a');
    if (x != y) return false;
  }
  return true;
}

// Stores a route whose legs the worker has calculated under its own key (the waypoints it
// names are the adventure's already).
void StoreCalculatedRoute(gdb::Database_t& database, gdb::RouteId_t const& key, gdb::Route_t& route) {
  // The route goes straight into the database, without the via point checks of
  // Adventure_t::UpdateRoute, and the autoname step is left out so that the route stays under the
  // key the calculation was started for.
  database.rte_update_noAutoname(key, route);
}

}  // namespace advcontent

// ---- Helpers ----

bool Adventure_t::FindWaypointByName(std::wstring const& name, gdb::WaypointId_t& key) const {
  // The 0 is a placeholder type, as the search goes by name. On success the caller gets the stored
  // key with its real type and flag, which RenameByName needs; on failure `key` is left untouched.
  auto const found = mDatabase->wpt_find(advcontent::Key(name, 0));
  if (found == mDatabase->wpt_end()) return false;
  key = found->first;
  return true;
}

// Inserts under the wanted key if it is free, else under a numbered one, such as "WP1" for a taken
// "WP". The returned key is the one really used, so callers must go on with it and not with the
// key they passed.
gdb::WaypointId_t Adventure_t::InsertUnique(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint) {
  gdb::WaypointId_t used = key;
  if (mDatabase->wpt_find(used) != mDatabase->wpt_end()) mDatabase->wpt_unique_key(used);
  mDatabase->wpt_insert(used, waypoint);
  return used;
}

// Returns the path the waypoint should store. With `unique` false the copy takes the source's own
// file name, even if the photos folder already has such a file; UpdatePhoto relies on this to
// replace a photo in place, while AddPhoto passes true.
std::wstring Adventure_t::CopyPhoto(std::wstring const& source, bool unique) const {
  std::wstring name = advcontent::FileNameOf(source);
  try {
    win::EnsureValidPath(mPhotosFolderPath);
    if (unique) {
      name = win::UniqueFileName(name, mPhotosFolderPath + name,
                                 glo::Optional_t<unsigned int>(static_cast<unsigned int>(gcMaxFileNameByteLength)));
    }
    std::wstring const target = mPhotosFolderPath + name;
    // A copy that reports failure and one that throws end the same way: control falls through to
    // the return of `source`, so adding a photo never fails because of its file.
    if (win::CopyFile(source, target)) return target;
  } catch (...) {
    // The waypoint then refers to the photo where it is.
  }
  return source;
}

// ---- Waypoints ----

gdb::WaypointId_t Adventure_t::AddWaypoint(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint) {
  // The order of these tests decides the kind. A waypoint with both a video path and a photo
  // becomes a video and keeps its whole content. Photos and annotations are instead rebuilt from
  // name, position and description (and photo path), so their other fields, such as the symbol,
  // are not carried over. A video or photo is recognised by its content whatever type the key has;
  // an annotation only by type 15 in the key.
  if (!waypoint.VideoPath().empty()) return AddVideo(waypoint, key.Name().Str());
  if (waypoint.HasPhoto()) {
    return AddPhoto(key.Name().Str(), waypoint.Position(), waypoint.PhotoPath(), waypoint.Description());
  }
  if (key.Type().Type() == 15) return AddAnnotation(key.Name().Str(), waypoint.Position(), waypoint.Description());
  return InsertUnique(key, waypoint);
}

gdb::WaypointId_t Adventure_t::AddPhoto(std::wstring const& name, geo::Position_t const& position,
                                        std::wstring const& path, std::wstring const& description) {
  gdb::Waypoint_t waypoint(position, description, glo::Optional_t<double>(), gdb::DisplayMode_t(1),
                           gdb::Symbol_t(141));
  waypoint.Symbol(gdb::Symbol_t(48));
  waypoint.UpdateTimeStamp();
  // Copying comes before the fields are filled in, because both the image and the capture time are
  // taken from the path that the waypoint will finally refer to.
  std::wstring const photo = CopyPhoto(path, true);
  waypoint.ResetPhotoImage(photo);
  // When the photo was taken; without a capture time the time stamp below sets now.
  waypoint.CreationTime(xif::GetPhotoCreationTime(photo));
  waypoint.DisplayMode(gdb::DisplayMode_t(3));
  waypoint.UpdateTimeStamp();
  return InsertUnique(advcontent::Key(name, 14), waypoint);
}

gdb::WaypointId_t Adventure_t::AddAnnotation(std::wstring const& name, geo::Position_t const& position,
                                             std::wstring const& description) {
  gdb::Waypoint_t waypoint(position, description, glo::Optional_t<double>(), gdb::DisplayMode_t(1),
                           gdb::Symbol_t(44));
  waypoint.UpdateTimeStamp();
  return InsertUnique(advcontent::Key(name, 15), waypoint);
}

// Keeps the given waypoint as it is and changes only the type in its key, so a plain key with a
// video path ends up as type 16.
gdb::WaypointId_t Adventure_t::AddVideo(gdb::Waypoint_t const& waypoint, std::wstring const& name) {
  return InsertUnique(advcontent::Key(name, 16), waypoint);
}

gdb::WaypointId_t Adventure_t::AddVideo(std::wstring const& name, geo::Position_t const& position,
                                        std::wstring const& path, std::wstring const& description) {
  gdb::Waypoint_t waypoint(position, description, glo::Optional_t<double>(), gdb::DisplayMode_t(1),
                           gdb::Symbol_t(141));
  // The path is stored as given; unlike a photo, a video file is not copied into the adventure's
  // folder.
  waypoint.VideoPath(path);
  return InsertUnique(advcontent::Key(name, 16), waypoint);
}

void Adventure_t::RemoveWaypoint(gdb::WaypointId_t const& key) {
  if (mDatabase->wpt_find(key) == mDatabase->wpt_end()) {
    win::Log(L"Error: Attempted to remove nonexistant waypoint");
    return;
  }
  mDatabase->wpt_erase(key);
}

void Adventure_t::RenameWaypoint(gdb::WaypointId_t const& oldKey, gdb::WaypointId_t const& newKey) {
  if (mDatabase->wpt_find(oldKey) == mDatabase->wpt_end()) {
    win::Log(L"Error: Attempted to rename nonexistant waypoint");
    return;
  }
  // A taken new name is swallowed and the waypoint keeps its old key. The caller gets no sign of
  // it, whereas RenamePhoto, RenameAnnotation and RenameVideo raise gdb::KeyExists_t in that case.
  try {
    mDatabase->wpt_change_key(oldKey, newKey);
  } catch (gdb::KeyExists_t const&) {
  }
}

void Adventure_t::UpdateWaypoint(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint) {
  auto const found = mDatabase->wpt_find(key);
  if (found == mDatabase->wpt_end()) {
    win::Log(L"Error: Attempted to update nonexistant waypoint");
    return;
  }
  // The stored key and the old position are taken before the update, since afterwards the entry
  // holds the new position and the comparison would find no move.
  gdb::WaypointId_t const stored = found->first;
  // An exact comparison: the smallest change in latitude or longitude counts as a move, while a
  // new description or symbol alone leaves the routes uncalculated.
  bool const moved = found->second.Position().Lat() != waypoint.Position().Lat() ||
                     found->second.Position().Lon() != waypoint.Position().Lon();
  mDatabase->wpt_update(stored, waypoint, true);
  if (!moved) return;
  // The routes through a moved waypoint are calculated anew; an aborted calculation
  // leaves the remaining routes as they are.
  mpl::MapFactory_t const factory = mpl::MapFactory();
  // The route keys are held in a set of their own, because the loop updates routes in the database
  // while it goes through them.
  std::set<gdb::RouteId_t> const routes = mDatabase->rte_find(stored);
  for (gdb::RouteId_t routeKey : routes) {
    auto const current = mDatabase->rte_find(routeKey);
    // Each route is looked up afresh, since earlier rounds have changed the database; one that is
    // no longer there is passed over.
    if (current == mDatabase->rte_end()) continue;
    // The router works on a copy, so an aborted calculation leaves the stored route unchanged.
    gdb::Route_t route = current->second;
    try {
      // The legs over the roads follow once the worker's result has arrived.
      art::StoredRouteRouter_t router(route, routeKey, factory, *mDatabase, advcontent::StoreCalculatedRoute);
      router.regenerate();
    } catch (art::RouteAborted_t const&) {
      return;
    }
    // The adventure's own database serves as the source here, so no waypoints are brought in; the
    // call only stores the recalculated route.
    UpdateRoute(routeKey, route, *mDatabase);
  }
}

// The lookup goes by name alone and the type of the waypoint found is not tested, so callers must
// pass the name of a photo. The same holds for the annotation and video versions and for the
// rename and update methods that work by name.
void Adventure_t::RemovePhoto(std::wstring const& name) {
  gdb::WaypointId_t key;
  if (!FindWaypointByName(name, key)) {
    win::Log(L"Error: Attempted to remove nonexistant photo waypoint");
    return;
  }
  mDatabase->wpt_erase(key);
}

void Adventure_t::RemoveAnnotation(std::wstring const& name) {
  gdb::WaypointId_t key;
  if (!FindWaypointByName(name, key)) {
    win::Log(L"Error: Attempted to remove nonexistant annotation waypoint");
    return;
  }
  mDatabase->wpt_erase(key);
}

void Adventure_t::RemoveVideo(std::wstring const& name) {
  gdb::WaypointId_t key;
  if (!FindWaypointByName(name, key)) {
    win::Log(L"Error: Attempted to remove nonexistant video waypoint");
    return;
  }
  mDatabase->wpt_erase(key);
}

namespace advcontent {

// Only the name changes; type and flag come from the stored key, so a photo stays a photo. The
// test for a taken name also finds the waypoint itself, so renaming "Lake" to "Lake" raises
// gdb::KeyExists_t. The autoname step is left out, which keeps the name the user chose.
void RenameByName(gdb::Database_t& database, gdb::WaypointId_t const& oldKey, std::wstring const& newName) {
  gdb::WaypointId_t const newKey(gdb::Name_t(newName), oldKey.Type(), oldKey.Flag());
  if (database.wpt_find(newKey) != database.wpt_end()) throw gdb::KeyExists_t(newKey, __FILE__, static_cast<uint16_t>(__LINE__));
  database.wpt_change_key_noAutoname(oldKey, newKey);
}

}  // namespace advcontent

void Adventure_t::RenamePhoto(std::wstring const& oldName, std::wstring const& newName) {
  gdb::WaypointId_t key;
  if (!FindWaypointByName(oldName, key)) {
    win::Log(L"Error: Attempted to rename nonexistant photo waypoint");
    return;
  }
  advcontent::RenameByName(*mDatabase, key, newName);
}

void Adventure_t::RenameAnnotation(std::wstring const& oldName, std::wstring const& newName) {
  gdb::WaypointId_t key;
  if (!FindWaypointByName(oldName, key)) {
    win::Log(L"Error: Attempted to rename nonexistant annotation waypoint");
    return;
  }
  advcontent::RenameByName(*mDatabase, key, newName);
}

void Adventure_t::RenameVideo(std::wstring const& oldName, std::wstring const& newName) {
  gdb::WaypointId_t key;
  if (!FindWaypointByName(oldName, key)) {
    win::Log(L"Error: Attempted to rename nonexistant video waypoint");
    return;
  }
  advcontent::RenameByName(*mDatabase, key, newName);
}

void Adventure_t::UpdatePhoto(std::wstring const& name, std::wstring const& path, std::wstring const& description) {
  gdb::WaypointId_t key;
  if (!FindWaypointByName(name, key)) {
    win::Log(L"Error: Attempted to update nonexistant photo waypoint");
    return;
  }
  // A copy is edited and then written back through wpt_update, so that the change passes through
  // the database and its journal instead of altering the stored entry directly.
  gdb::Waypoint_t waypoint = mDatabase->wpt_find(key)->second;
  // The waypoint's own earlier photo of that name is replaced; a file that another
  // waypoint uses is not: the copy then gets a unique name.
  std::wstring const target = mPhotosFolderPath + advcontent::FileNameOf(path);
  bool usedByOther = false;
  // Looks for a waypoint of another name whose photo is exactly the file about to be written. If
  // "Lake" is updated with "x/a.jpg" while "Hut" already shows "a.jpg" in the photos folder, the
  // copy gets a unique name and the picture of "Hut" stays.
  for (auto other = mDatabase->wpt_begin(); other != mDatabase->wpt_end() && !usedByOther; ++other) {
    usedByOther = other->first.Name().Str() != key.Name().Str() && other->second.PhotoPath() == target;
  }
  // If `path` already is the target and no other waypoint uses it, both outcomes of the copy
  // return that same path, so updating only the description keeps the photo reference.
  std::wstring const photo = CopyPhoto(path, usedByOther);
  waypoint.ResetPhotoImage(photo);
  waypoint.CreationTime(xif::GetPhotoCreationTime(photo));
  waypoint.Description(description);
  mDatabase->wpt_update(key, waypoint, true);
}

void Adventure_t::UpdateAnnotation(std::wstring const& name, std::wstring const& description) {
  gdb::WaypointId_t key;
  if (!FindWaypointByName(name, key)) {
    win::Log(L"Error: Attempted to update nonexistant annotation waypoint");
    return;
  }
  gdb::Waypoint_t waypoint = mDatabase->wpt_find(key)->second;
  waypoint.Description(description);
  mDatabase->wpt_update(key, waypoint, true);
}

void Adventure_t::UpdateVideo(std::wstring const& name, std::wstring const& path, std::wstring const& description) {
  gdb::WaypointId_t key;
  if (!FindWaypointByName(name, key)) {
    win::Log(L"Error: Attempted to update nonexistant video waypoint");
    return;
  }
  gdb::Waypoint_t waypoint = mDatabase->wpt_find(key)->second;
  waypoint.Description(description);
  waypoint.VideoPath(path);
  mDatabase->wpt_update(key, waypoint, true);
}

// ---- Tracks and the main track ----

void Adventure_t::AddTrack(gdb::TrackId_t const& key, gdb::Track_t const& track) {
  // The caller's track is left alone: Duplicate acts on a local copy, which is then moved into the
  // database.
  gdb::Track_t copy(track);
  copy.Duplicate();
  gdb::TrackId_t used = key;
  if (mDatabase->trk_find(used) != mDatabase->trk_end()) mDatabase->trk_unique_key(used);
  mDatabase->trk_insert(used, std::move(copy));
}

void Adventure_t::RemoveTrack(gdb::TrackId_t const& key) {
  // This test comes before the lookup, so asking to remove the main track raises an exception
  // instead of a log entry. A caller must first make another track the main one.
  if (NamesMainTrack(key)) BASE_THROW(CannotRemoveMainTrack_t, std::wstring());
  if (mDatabase->trk_find(key) == mDatabase->trk_end()) {
    win::Log(L"Error: Attempted to remove nonexistant track");
    return;
  }
  mDatabase->trk_erase(key);
}

void Adventure_t::RenameTrack(gdb::TrackId_t const& oldKey, gdb::TrackId_t const& newKey) {
  if (mDatabase->trk_find(oldKey) == mDatabase->trk_end()) {
    win::Log(L"Error: Attempted to rename nonexistant track");
    return;
  }
  try {
    mDatabase->trk_change_key(oldKey, newKey);
  } catch (gdb::KeyExists_t const&) {
    return;
  }
  // Must follow the key change: MainTrackId looks the new key up in the database and would only
  // log an error if the track were still under its old name. When the new name was taken, the
  // early return above leaves the metadata as it was.
  if (NamesMainTrack(oldKey)) MainTrackId(newKey);
}

void Adventure_t::UpdateTrack(gdb::TrackId_t const& key, gdb::Track_t const& track) {
  if (mDatabase->trk_find(key) == mDatabase->trk_end()) {
    win::Log(L"Error: Attempted to update nonexistant track");
    return;
  }
  mDatabase->trk_update(key, track);
}

bool Adventure_t::HasMainTrack() const {
  // Asks the database and not just the metadata, because the metadata may name a track that the
  // database does not hold.
  return mDatabase->trk_find(mMetadata.MainTrackId()) != mDatabase->trk_end();
}

bool Adventure_t::EnsureHasMainTrack() {
  if (HasMainTrack()) return true;
  auto first = mDatabase->trk_begin();
  if (first == mDatabase->trk_end()) return false;
  auto second = first;
  // With no track there is nothing to choose, and with two or more the choice is the user's, so
  // both give false. Only a single track is adopted.
  if (++second != mDatabase->trk_end()) return false;
  MainTrackId(first->first);
  return true;
}

void Adventure_t::MainTrackId(gdb::TrackId_t const& id) {
  // Setting the current main track again does nothing at all: no journal entry, no recalculation
  // and no announcement.
  if (NamesMainTrack(id)) return;
  auto const track = mDatabase->trk_find(id);
  if (track == mDatabase->trk_end()) {
    win::Log(L"Error: Attempted to make nonexistant track " + id.Name().Str() + L" the main track");
    return;
  }
  // The old metadata is copied before the change, because the journal entry below needs it to be
  // able to restore the former main track.
  AdventureMetadata_t const old = mMetadata;
  mMetadata.MainTrackId(track->first);
  mDatabase->StartTransaction();
  // The pointer is null when nothing is to be recorded; the main track then changes without an
  // undo entry. The transaction opened above stays open for the caller to complete.
  if (journal::Journal_t* journal = mDatabase->RecordJournal()) {
    journal->push(MetadataChanged_t(mId, old, MetadataType_t::MainTrack));
  }
  CalculateTrackProperties();
  *mWaypointOrder = CalculateWaypointOrder(track->second);
  // Announced last, so that observers already see the new distance, duration and waypoint order
  // when they are called.
  mBroadcaster.MetadataUpdated(*this, MetadataType_t::MainTrack);
}

void Adventure_t::CalculateTrackProperties() {
  // The figures are cleared before the lookup, so a missing or empty main track leaves the
  // distance at 0 and the duration, climb, descent and highest point unset instead of showing
  // those of an earlier track.
  mDistance = 0;
  mDuration = glo::Optional_t<glo::TimeSpan_t>();
  mAscent = glo::Optional_t<double>();
  mDescent = glo::Optional_t<double>();
  mMaxElevation = glo::Optional_t<double>();
  auto const found = mDatabase->trk_find(mMetadata.MainTrackId());
  if (found == mDatabase->trk_end() || found->second.begin() == found->second.end()) return;
  gdb::Track_t const& track = found->second;
  mStartPosition = track.begin()->Position;
  // The statistics are cached in the track and computed only when stale; the values read below
  // depend on them.
  if (!track.SummaryValid()) track.RecalcStats();
  // Rounds to the nearest whole metre: 1234.4 gives 1234 and 1234.5 gives 1235.
  mDistance = static_cast<std::uint32_t>(std::lround(track.Distance()));
  mDuration = track.TotalElapsedTime();
  // Longer durations are cut to the limit, and an unknown duration stays unknown.
  if (mDuration.IsKnown() && mDuration.Value().Seconds() > gcMaxDurationSeconds) {
    mDuration = glo::TimeSpan_t(gcMaxDurationSeconds);
  }
  mAscent = track.Ascent();
  mDescent = track.Descent();
  mMaxElevation = track.Stats().MaxAltitude;
}

void Adventure_t::CalculateProperties() {
  CalculateTrackProperties();
  CalculateDatabaseProperties();
}

// Measures every waypoint of the database against the given track, which need not be the main one,
// and files it under its distance in whole metres. Waypoints at 1200, 0 and 350 metres get the
// orders 1200, 0 and 350, so an order value is a distance and not a running number.
WaypointOrder_t Adventure_t::CalculateWaypointOrder(gdb::Track_t const& track) const {
  WaypointOrder_t order;
  for (auto waypoint = mDatabase->wpt_begin(); waypoint != mDatabase->wpt_end(); ++waypoint) {
    order.insert(
        WaypointOrderItem_t{static_cast<std::uint32_t>(FindDistanceIntoTrack(waypoint->second, track)), waypoint->first});
  }
  return order;
}

std::uint32_t Adventure_t::OrderForWaypoint(gdb::WaypointId_t const& key) const {
  auto const& byId = mWaypointOrder->get<WaypointOrderByIdTag_t>();
  auto const found = byId.find(key);
  // 0 also is the order of a waypoint at the very start of the track, so the result alone does not
  // tell an unknown waypoint from that one.
  return found == byId.end() ? 0 : found->mOrder;
}

bool Adventure_t::RemoveUserDataFilePath(std::wstring const& path) {
  std::wstring const normalised = win::NormalizePath(path);
  for (auto file = mDeviceUserDataFiles.begin(); file != mDeviceUserDataFiles.end(); ++file) {
    // Only the second string of the pair is compared, against the normalised path; the stored side
    // is taken as it is. The first match is removed and the method returns at once, as erasing
    // invalidates the iterator.
    if (advcontent::AsciiNoCaseEqual(file->second, normalised)) {
      mDeviceUserDataFiles.erase(file);
      return true;
    }
  }
  return false;
}

// ---- Routes ----

namespace advcontent {

// A database built as the adventure's own, holding the route's via points from `source`.
// A via point missing there raises gdb::KeyNotFound_t; two different waypoints under one
// key gdb::KeyExists_t.
std::unique_ptr<gdb::Database_t> ScratchWithViaPoints(gdb::Route_t const& route, gdb::Database_t const& source) {
  // Name and waypoint name length come from the registry, so that names are treated in the scratch
  // database as they are in the adventure's own.
  auto scratch = std::make_unique<gdb::Database_t>(gdb::Registry().DatabaseName(),
                                                   gdb::Registry().DatabaseWaypointNameLength());
  for (gdb::Route_t::Segment_t const& segment : route.Segments()) {
    gdb::WaypointId_t const& via = segment.via.WaypointId();
    auto const found = source.wpt_find(via);
    if (found == source.wpt_end()) throw gdb::KeyNotFound_t(via.Name().Str(), __FILE__, static_cast<uint16_t>(__LINE__));
    // A route may pass a waypoint more than once. For A, B, A the second A is found here, proves
    // equal and is not inserted again.
    auto const there = scratch->wpt_find(found->first);
    if (there == scratch->wpt_end()) {
      scratch->wpt_insert(found->first, found->second);
    } else if (!there->second.Equals(found->second)) {
      throw gdb::KeyExists_t(found->first, __FILE__, static_cast<uint16_t>(__LINE__));
    }
  }
  return scratch;
}

// The scratch database still holds its one route after the merge.
void AssertOneRoute(gdb::Database_t const& scratch) {
  auto route = scratch.rte_begin();
  BASE_ASSERT(route != scratch.rte_end());
  ++route;
  BASE_ASSERT(route == scratch.rte_end());
}

}  // namespace advcontent

void Adventure_t::AddRoute(gdb::RouteId_t& key, gdb::Route_t const& route, gdb::Database_t const& source) {
  // Built outside the try block, so a missing or contradictory via point reaches the caller before
  // the adventure or `key` has changed; the handler below deals only with clashes during the
  // insertion and the merge.
  std::unique_ptr<gdb::Database_t> const scratch = advcontent::ScratchWithViaPoints(route, source);
  try {
    // All renaming is done on this copy. `key` is set only after the merge has succeeded, so the
    // handler still starts from the name the caller asked for.
    gdb::RouteId_t named = key;
    scratch->rte_insert(named, route);
    // The merge would store a route whose name is taken under a numbered name of its own;
    // choosing the free name first lets the key tell the name used.
    if (mDatabase->rte_find(named) != mDatabase->rte_end()) {
      // The route is taken out and put back under a name that is free in the adventure, not merely
      // in the scratch database. The second insertion leaves out the autoname step, which could
      // change the name just chosen.
      scratch->rte_erase(named);
      mDatabase->rte_unique_key(named);
      scratch->rte_insert_noAutoname(named, route);
    }
    Merge(*scratch);
    advcontent::AssertOneRoute(*scratch);
    // Merge works on its own copy of its source, so the scratch database still has the route under
    // the name chosen above.
    key = scratch->rte_begin()->first;
  } catch (gdb::KeyExists_t const&) {
    mDatabase->rte_unique_key(key);
    mDatabase->rte_insert_noAutoname(key, route);
  }
}

void Adventure_t::AddRoute(gdb::RouteId_t const& key, gdb::Route_t const& route, gdb::Database_t const& source) {
  std::unique_ptr<gdb::Database_t> const scratchOwner = advcontent::ScratchWithViaPoints(route, source);
  gdb::Database_t& scratch = *scratchOwner;
  try {
    // The name is used exactly as given. If it is taken, the merge picks another one and the
    // caller is not told; the overload with a changeable key is for callers who need to know.
    scratch.rte_insert_noAutoname(key, route);
    Merge(scratch);
    advcontent::AssertOneRoute(scratch);
  } catch (gdb::KeyExists_t const&) {
    gdb::RouteId_t unique = key;
    mDatabase->rte_unique_key(unique);
    mDatabase->rte_insert_noAutoname(unique, route);
  }
}

void Adventure_t::RemoveRoute(gdb::RouteId_t const& key) {
  if (mDatabase->rte_find(key) == mDatabase->rte_end()) {
    win::Log(L"Error: Attempted to remove nonexistant route");
    return;
  }
  mDatabase->rte_erase(key);
}

void Adventure_t::RenameRoute(gdb::RouteId_t const& oldKey, gdb::RouteId_t& newKey) {
  if (mDatabase->rte_find(oldKey) == mDatabase->rte_end()) {
    win::Log(L"Error: Attempted to rename nonexistant route");
    return;
  }
  try {
    mDatabase->rte_change_key(oldKey, newKey);
  } catch (gdb::KeyExists_t const&) {
  }
}

void Adventure_t::UpdateRoute(gdb::RouteId_t& key, gdb::Route_t const& route, gdb::Database_t const& source) {
  if (mDatabase->rte_find(key) == mDatabase->rte_end()) {
    win::Log(L"Error: Attempted to update nonexistant route");
    return;
  }
  // Missing via points are first collected and only inserted once all have been checked. For a
  // route A, B, C with B found only in `source`, B is added; if C is in neither database, the
  // exception comes before B is inserted. A waypoint the adventure already has keeps its own
  // version, even if the one in `source` differs.
  std::vector<gdb::WaypointId_t> missing;
  for (gdb::Route_t::Segment_t const& segment : route.Segments()) {
    gdb::WaypointId_t const& via = segment.via.WaypointId();
    if (mDatabase->wpt_find(via) != mDatabase->wpt_end()) continue;
    if (source.wpt_find(via) == source.wpt_end()) throw gdb::KeyNotFound_t(via.Name().Str(), __FILE__, static_cast<uint16_t>(__LINE__));
    missing.push_back(via);
  }
  for (gdb::WaypointId_t const& via : missing) {
    auto const found = source.wpt_find(via);
    mDatabase->wpt_insert(found->first, found->second);
  }
  // Comes last because the route refers to its via points by key, and these must be in the
  // database by then.
  mDatabase->rte_update(key, route);
}

// ---- Overlays ----

void Adventure_t::MoveKmlOverlayFiles() {
  gdb::MoveKovl(*mDatabase, win::NormalizePath(mRootFolderPath + L"/" + gdb::gcKmlOverlaysFolder));
}

void Adventure_t::MoveJnxOverlayFiles() {
  // The raster file goes into the folder itself: the destination ends with its "/".
  gdb::MoveJovl(*mDatabase, win::NormalizePath(mRootFolderPath + L"/" + gdb::gcJnxOverlaysFolder) + L"/");
}

void Adventure_t::AddKmlOverlayData(gdb::KmlOverlayDataId_t const& key, gdb::KmlOverlayData_t const& overlay,
                                    gdb::KmlGroundOverlayMap_t const& groundOverlays) {
  if (mDatabase->kovl_find(key) == mDatabase->kovl_end()) {
    mDatabase->kovl_insert(key, overlay, groundOverlays);
    // The move goes through the adventure's database and not through a key, so the overlay has to
    // be inserted first.
    MoveKmlOverlayFiles();
    return;
  }
  gdb::KmlOverlayDataId_t unique = key;
  mDatabase->kovl_unique_key(unique);
  mDatabase->kovl_insert(unique, overlay, groundOverlays);
}

void Adventure_t::RemoveKmlOverlayData(gdb::KmlOverlayDataId_t const& key) {
  if (mDatabase->kovl_find(key) == mDatabase->kovl_end()) {
    win::Log(L"Error: Attempted to remove nonexistant kml overlay");
    return;
  }
  mDatabase->kovl_erase(key);
}

void Adventure_t::RenameKmlOverlayData(gdb::KmlOverlayDataId_t const& oldKey, gdb::KmlOverlayDataId_t const& newKey) {
  if (mDatabase->kovl_find(oldKey) == mDatabase->kovl_end()) {
    win::Log(L"Error: Attempted to rename nonexistant kml overlay");
    return;
  }
  // As with waypoints, a taken new name leaves the overlay under its old key without telling the
  // caller.
  try {
    mDatabase->kovl_change_key(oldKey, newKey);
  } catch (gdb::KeyExists_t const&) {
  }
}

void Adventure_t::UpdateKmlOverlayData(gdb::KmlOverlayDataId_t const& key, gdb::KmlOverlayData_t const& overlay) {
  if (mDatabase->kovl_find(key) == mDatabase->kovl_end()) {
    win::Log(L"Error: Attempted to update nonexistant kml overlay");
    return;
  }
  mDatabase->kovl_update(key, overlay, true);
}

void Adventure_t::AddJnxOverlayData(gdb::JnxOverlayDataId_t const& key, gdb::JnxOverlayData_t const& overlay) {
  if (mDatabase->jovl_find(key) == mDatabase->jovl_end()) {
    mDatabase->jovl_insert(key, overlay);
    MoveJnxOverlayFiles();
    return;
  }
  gdb::JnxOverlayDataId_t unique = key;
  mDatabase->jovl_unique_key(unique);
  mDatabase->jovl_insert(unique, overlay);
}

void Adventure_t::RemoveJnxOverlayData(gdb::JnxOverlayDataId_t const& key) {
  if (mDatabase->jovl_find(key) == mDatabase->jovl_end()) {
    win::Log(L"Error: Attempted to remove nonexistant Skyview imagery");
    return;
  }
  // Journaled, so the raster file stays for an undo.
  mDatabase->jovl_erase(key, true);
}

void Adventure_t::RenameJnxOverlayData(gdb::JnxOverlayDataId_t const& oldKey, gdb::JnxOverlayDataId_t const& newKey) {
  if (mDatabase->jovl_find(oldKey) == mDatabase->jovl_end()) {
    win::Log(L"Error: Attempted to rename nonexistant Skyview imagery");
    return;
  }
  try {
    mDatabase->jovl_change_key(oldKey, newKey);
  } catch (gdb::KeyExists_t const&) {
  }
}

void Adventure_t::UpdateJnxOverlayData(gdb::JnxOverlayDataId_t const& key, gdb::JnxOverlayData_t const& overlay) {
  if (mDatabase->jovl_find(key) == mDatabase->jovl_end()) {
    win::Log(L"Error: Attempted to update nonexistant Skyview imagery");
    return;
  }
  mDatabase->jovl_update(key, overlay, true);
}

// ---- Several items and whole databases ----

bool Adventure_t::Remove(std::set<gdb::WaypointId_t> const& waypoints, std::set<gdb::RouteId_t> const& routes,
                         std::set<gdb::TrackId_t> const& tracks, std::set<gdb::KmlOverlayDataId_t> const& kmlOverlays,
                         std::set<gdb::JnxOverlayDataId_t> const& jnxOverlays) {
  // Passes the sets on as they are: the log entries for missing items and the main track test of
  // the single remove methods are not made here.
  return mDatabase->bulk_erase(waypoints, routes, tracks, kmlOverlays, jnxOverlays);
}

void Adventure_t::Merge(gdb::Database_t& source) {
  // Photo paths and waypoint names are adjusted below to fit the adventure; doing so on a copy
  // leaves the caller's database unchanged, which AddRoute counts on.
  gdb::Database_t copy(source);
  std::vector<std::pair<gdb::WaypointId_t, gdb::WaypointId_t>> renamed;
  // A list apart from the copy, because the loop below updates the copy's waypoints while it goes
  // through them.
  std::vector<std::pair<gdb::WaypointId_t, gdb::Waypoint_t>> items;
  for (auto waypoint = copy.wpt_begin(); waypoint != copy.wpt_end(); ++waypoint) {
    items.emplace_back(waypoint->first, waypoint->second);
  }
  // Adds the waypoints before the general merge, so that photos get copied and videos and
  // annotations get their types. Suppose the adventure has a different "WP" and the import holds
  // "WP" and "WP1": the imported "WP" is stored as "WP1", the imported "WP1" then meets that one
  // and takes a further free name, and both pairs are noted for renaming in the copy.
  for (auto const& [key, waypoint] : items) {
    auto const existing = mDatabase->wpt_find(key);
    // A waypoint that is already there with nearly the same content is not added a second time.
    // Without this test, importing the same data twice would leave numbered doubles of each
    // waypoint.
    if (existing != mDatabase->wpt_end() && existing->second.FuzzyEquals(waypoint)) continue;
    gdb::WaypointId_t const used = AddWaypoint(key, waypoint);
    if (used.Type().Type() == 14) {
      auto const added = mDatabase->wpt_find(used);
      // The stored photo waypoint refers to the file in the photos folder, while the copy still
      // has the old path. Bringing them into line keeps the merge from taking them for two
      // different waypoints.
      if (added != mDatabase->wpt_end()) copy.wpt_update(key, added->second, false);
    }
    if (used.Name().Str() != key.Name().Str()) renamed.emplace_back(key, used);
  }
  // A waypoint's new name may be the old name of one added after it (an imported "WP"
  // became "WP1" while the import also holds a "WP1"): renaming the later ones first frees
  // those names. A name still taken in the copy is left to the merge, which settles
  // clashes itself.
  for (auto pair = renamed.rbegin(); pair != renamed.rend(); ++pair) {
    try {
      // Gives the copy's waypoint the name it was stored under, so that the merge meets the
      // waypoint just added and not the adventure's different one of the old name.
      copy.wpt_change_key(pair->first, pair->second);
    } catch (gdb::KeyExists_t const&) {
    }
  }
  gdb::MergeDatabase(copy, *mDatabase, false);
  // The overlays' files can be moved only now, as the move reads the adventure's database and the
  // merge has just put the overlays there.
  MoveJnxOverlayFiles();
  MoveKmlOverlayFiles();
  mDirty = true;
}

}  // namespace adv
