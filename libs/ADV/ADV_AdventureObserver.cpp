// The adventure following its own database: the main track, the cover photo, the
// waypoint order and the derived figures are kept up to date, every notification is
// passed on to the adventure's observers, and undo and redo play the adventure's two
// journals back.
#include <algorithm>
#include <cmath>

#include "ADV_Adventure.h"
#include "ADV_Utilities.h"
#include "ADV_WaypointOrder.h"
#include "BASE_Exception.h"
#include "GDB_Broadcaster.h"
#include "GDB_Database.h"
#include "GDB_Track.h"
#include "GDB_Waypoint.h"
#include "GEO_Circle.h"
#include "GEO_Semidiff.h"
#include "WIN_Guid.h"

namespace adv {

namespace advobserver {

// 1000 km on the equator, in semicircles.
constexpr std::uint32_t gcLocationSearchRadius = 107173187;

// Drops the fraction, so 12.9 becomes 12, and turns zero or a negative distance into 0 before the
// cast to an unsigned type.
std::uint64_t Whole(double metres) { return metres <= 0.0 ? 0 : static_cast<std::uint64_t>(metres); }

}  // namespace advobserver

// ---- Undo and redo ----

void Adventure_t::Undo() {
  // An empty journal or switched-off journaling makes this a no-op, so callers need not check
  // first.
  if (mUndoJournal.empty() || !mJournalingEnabled) return;
  mInPlayback = true;
  // Recording must point at the redo journal before playback starts: what the playback changes is
  // then recorded there, which is what Redo later plays back.
  mDatabase->record_to(&mRedoJournal);
  try {
    mDatabase->playback_from(mUndoJournal);
  } catch (...) {
    // Recording returns to the undo journal on the failing path too. Otherwise the user's next
    // edits would be recorded as redo steps and could not be undone.
    mDatabase->record_to(&mUndoJournal);
    mInPlayback = false;
    throw;
  }
  mDatabase->record_to(&mUndoJournal);
  mInPlayback = false;
}

void Adventure_t::Redo() {
  if (mRedoJournal.empty() || !mJournalingEnabled) return;
  mInPlayback = true;
  // Redone changes are recorded as undo steps again. This is also the journal used for ordinary
  // edits, so unlike Undo neither exit has to switch it back.
  mDatabase->record_to(&mUndoJournal);
  try {
    mDatabase->playback_from(mRedoJournal);
  } catch (...) {
    mInPlayback = false;
    throw;
  }
  mInPlayback = false;
}

// Switching off detaches the database from both journals by passing null, and makes Undo and Redo
// return at once. The journals' contents are not touched here, and switching on resumes recording
// into the undo journal.
void Adventure_t::JournalingEnabled(bool on) {
  mJournalingEnabled = on;
  mDatabase->record_to(on ? &mUndoJournal : nullptr);
}

void Adventure_t::StartTransaction() { mDatabase->StartTransaction(); }

void Adventure_t::TransactionComplete() { mDatabase->transaction_complete(); }

// ---- Distances ----

std::uint64_t Adventure_t::FindDistanceIntoTrack(gdb::Waypoint_t const& waypoint, gdb::Track_t const& track) {
  // A time match is preferred because a track may pass the same place more than once. 0 stands for
  // "no result", so a time match less than one metre from the start, say 0.6 m cut to 0, is also
  // measured again by location.
  std::uint64_t const byTime = FindDistanceIntoTrackByTime(waypoint, track);
  return byTime != 0 ? byTime : FindDistanceIntoTrackByLocation(waypoint.Position(), track);
}

std::uint64_t Adventure_t::FindDistanceIntoTrackByTime(gdb::Waypoint_t const& waypoint, gdb::Track_t const& track) {
  // Without a creation time there is nothing to match; the 0 sends FindDistanceIntoTrack on to the
  // search by location.
  if (!waypoint.CreationTime().IsKnown()) return 0;
  auto const point = track.ClosestPoint(waypoint.Position(), waypoint.CreationTime().Value());
  if (point == track.end()) return 0;
  return advobserver::Whole(track.Stats(track.begin(), point).Distance);
}

std::uint64_t Adventure_t::FindDistanceIntoTrackByLocation(geo::Position_t const& position,
                                                           gdb::Track_t const& track) {
  // The search is limited to a circle around the position. 2^31 semicircles are 180 degrees, so
  // the radius is about 8.98 degrees, the 1000 km named above.
  geo::Circle_t const circle(position, geo::Semidiff_t(advobserver::gcLocationSearchRadius));
  auto const point = track.ClosestPoint(circle);
  return advobserver::Whole(track.Stats(track.begin(), point).Distance);
}

std::uint64_t Adventure_t::FindDistanceIntoMainTrack(gdb::Waypoint_t const& waypoint) const {
  auto const found = mDatabase->trk_find(mMetadata.MainTrackId());
  // A missing main track gives 0, the same value as a waypoint at the very start, so callers can't
  // tell the two apart. Waypoints inserted before there is a main track therefore get order 0.
  if (found == mDatabase->trk_end()) return 0;
  return FindDistanceIntoTrack(waypoint, found->second);
}

glo::Optional_t<double> Adventure_t::FindDistanceIntoMainTrackByTime(glo::TimeSpan_t const& offset) const {
  auto const found = mDatabase->trk_find(mMetadata.MainTrackId());
  // Unlike FindDistanceIntoMainTrack, this one requires the main track to be in the database;
  // check for it before calling.
  BASE_ASSERT(found != mDatabase->trk_end());
  gdb::Track_t const& track = found->second;
  auto const point = track.PointAtOrGreaterThanTimeOffset(offset);
  // An offset that no point reaches gives an unset result, which keeps 0.0 free as a real distance
  // at the start. The distance is not cut to whole metres here.
  if (point == track.end()) return glo::Optional_t<double>();
  return glo::Optional_t<double>(track.Stats(track.begin(), point).Distance);
}

glo::Optional_t<glo::TimeSpan_t> Adventure_t::FindTimeIntoMainTrackByDistance(double distance) const {
  auto const found = mDatabase->trk_find(mMetadata.MainTrackId());
  BASE_ASSERT(found != mDatabase->trk_end());
  // The track answers in plain seconds, or unset when it has no answer; only a known value is
  // wrapped into a time span.
  glo::Optional_t<double> const seconds = found->second.FindTimeIntoTrackByDistance(distance);
  if (!seconds.IsKnown()) return glo::Optional_t<glo::TimeSpan_t>();
  return glo::Optional_t<glo::TimeSpan_t>(glo::TimeSpan_t(seconds.Value()));
}

// ---- Other operations ----

bool Adventure_t::Equals(Adventure_t const& other) const {
  // Service ids decide only when both sides have one: two local copies with different mId but the
  // same service id are equal. If either side has none, the local ids are compared instead.
  if (!mServerId.empty() && !other.mServerId.empty()) return mServerId == other.mServerId;
  return mId == other.mId;
}

bool Adventure_t::CanPlay() const {
  // State 5 rules out playing whatever the track holds. Otherwise the adventure must be complete
  // and its main track present with at least two points, the fewest that give a stretch to move
  // along.
  if (mPublishedState == 5 || !IsComplete()) return false;
  auto const found = mDatabase->trk_find(mMetadata.MainTrackId());
  return found != mDatabase->trk_end() && found->second.PointCount() >= 2;
}

void Adventure_t::Duplicate() {
  // This object itself becomes the duplicate; no second one is made. The new id has to come before
  // InitializePaths, which derives the folders from it. The title "Tour" becomes "Tour1", and
  // duplicating again gives "Tour11".
  mId = win::CreateGUID();
  Title(Title() + L"1");
  // With the service id emptied, Equals falls back to mId, so the duplicate no longer equals the
  // adventure it came from.
  ServerId(std::string());
  ServerState(glo::Optional_t<adv::ServerState_t>());
  if (mPublishedState != 1) {
    mPublishedState = 1;
    mBroadcaster.MetadataUpdated(*this, MetadataType_t::PublishedState);
  }
  InitializePaths(MapsteadAdventureBundlePath(mId));
  mDirty = true;
}

void Adventure_t::ServerTransferProgress(glo::Optional_t<TransferProgress_t> const& progress) {
  // Observers are told on each call, even if the value is the same, and also when an unset value
  // ends the display of progress.
  mServerTransferProgress = progress;
  mBroadcaster.MetadataUpdated(*this, MetadataType_t::ServerTransferProgress);
}

std::wstring Adventure_t::CoverArtImageUrl() const { return adv::CoverArtImageUrl(mBaseUrl, mCoverArt); }

bool Adventure_t::NamesMainTrack(gdb::TrackId_t const& key) const {
  // Only the names are compared, not the track types, whereas lookups in the database use the
  // whole id.
  return key.Name().Str() == mMetadata.MainTrackId().Name().Str();
}

void Adventure_t::AdoptCoverPhotoFrom(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint) {
  // A cover already set is never replaced here, so the first suitable photo waypoint wins. Type 14
  // is the photo type. As wpt_update calls this too, a photo waypoint that receives its image
  // later can still become the cover.
  if (mMetadata.CoverPhotoId().IsKnown() || key.Type().Type() != 14 || !waypoint.HasPhoto()) return;
  mMetadata.CoverPhotoId(key);
  mBroadcaster.MetadataUpdated(*this, MetadataType_t::CoverPhoto);
}

// ---- Observer callbacks: plain forwarding ----

void Adventure_t::visit_clear() { mBroadcaster.visit_clear(); }
// These callbacks leave the adventure's own state alone: main track, cover and order depend on
// tracks and waypoints only. The dirty flag is set once per transaction, in transaction_complete.
void Adventure_t::visit_insert(std::int64_t const& key, gdb::GeocacheVisit_t const& visit) {
  mBroadcaster.visit_insert(key, visit);
}
void Adventure_t::visit_update(std::int64_t const& key, gdb::GeocacheVisit_t const& visit) {
  mBroadcaster.visit_update(key, visit);
}
void Adventure_t::visit_erase(std::int64_t const& key, gdb::GeocacheVisit_t const& visit) {
  mBroadcaster.visit_erase(key, visit);
}
void Adventure_t::govl_clear() { mBroadcaster.govl_clear(); }
void Adventure_t::govl_erase(gdb::KmlGroundOverlayId_t const& key) { mBroadcaster.govl_erase(key); }
void Adventure_t::govl_update(gdb::KmlGroundOverlayId_t const& key, gdb::KmlGroundOverlay_t const& overlay) {
  mBroadcaster.govl_update(key, overlay);
}
void Adventure_t::kovl_change_key(gdb::KmlOverlayDataId_t const& oldKey, gdb::KmlOverlayDataId_t const& newKey) {
  mBroadcaster.kovl_change_key(oldKey, newKey);
}
void Adventure_t::kovl_clear() { mBroadcaster.kovl_clear(); }
void Adventure_t::kovl_erase(gdb::KmlOverlayDataId_t const& key) { mBroadcaster.kovl_erase(key); }
void Adventure_t::kovl_insert(gdb::KmlOverlayDataId_t const& key, gdb::KmlOverlayData_t const& overlay,
                              gdb::KmlGroundOverlayMap_t const& grounds) {
  mBroadcaster.kovl_insert(key, overlay, grounds);
}
void Adventure_t::kovl_update(gdb::KmlOverlayDataId_t const& key, gdb::KmlOverlayData_t const& overlay) {
  mBroadcaster.kovl_update(key, overlay);
}
void Adventure_t::jovl_change_key(gdb::JnxOverlayDataId_t const& oldKey, gdb::JnxOverlayDataId_t const& newKey) {
  mBroadcaster.jovl_change_key(oldKey, newKey);
}
void Adventure_t::jovl_clear() { mBroadcaster.jovl_clear(); }
void Adventure_t::jovl_erase(gdb::JnxOverlayDataId_t const& key) { mBroadcaster.jovl_erase(key); }
void Adventure_t::jovl_insert(gdb::JnxOverlayDataId_t const& key, gdb::JnxOverlayData_t const& overlay) {
  mBroadcaster.jovl_insert(key, overlay);
}
void Adventure_t::jovl_update(gdb::JnxOverlayDataId_t const& key, gdb::JnxOverlayData_t const& overlay) {
  mBroadcaster.jovl_update(key, overlay);
}
void Adventure_t::rte_change_key(gdb::RouteId_t const& oldKey, gdb::RouteId_t const& newKey) {
  mBroadcaster.rte_change_key(oldKey, newKey);
}
void Adventure_t::rte_clear() { mBroadcaster.rte_clear(); }
void Adventure_t::rte_erase(gdb::RouteId_t const& key) { mBroadcaster.rte_erase(key); }
void Adventure_t::rte_insert(gdb::RouteId_t const& key, gdb::Route_t const& route) {
  mBroadcaster.rte_insert(key, route);
}
void Adventure_t::rte_update(gdb::RouteId_t const& key, gdb::Route_t const& route) {
  mBroadcaster.rte_update(key, route);
}

// ---- Tracks ----

void Adventure_t::trk_change_key(gdb::TrackId_t const& oldKey, gdb::TrackId_t const& newKey) {
  // The main track's id must follow the rename, or later lookups by it would find nothing. It is
  // changed before the event is passed on, so observers already read the new id.
  if (NamesMainTrack(oldKey)) {
    mMetadata.MainTrackId(newKey);
    mBroadcaster.MetadataUpdated(*this, MetadataType_t::MainTrack);
  }
  mBroadcaster.trk_change_key(oldKey, newKey);
}

// The main track id is left as it is and now finds nothing; that is how the next trk_insert knows
// to adopt its track.
void Adventure_t::trk_clear() { mBroadcaster.trk_clear(); }

void Adventure_t::trk_erase(gdb::TrackId_t const& key) {
  // The first track in the database takes over as main track. The erased key is not skipped, so
  // the database must have dropped it before this call. With no track left the old id stays until
  // trk_insert replaces it.
  if (NamesMainTrack(key) && mDatabase->trk_begin() != mDatabase->trk_end()) {
    mMetadata.MainTrackId(mDatabase->trk_begin()->first);
    mBroadcaster.MetadataUpdated(*this, MetadataType_t::MainTrack);
  }
  mBroadcaster.trk_erase(key);
}

void Adventure_t::trk_insert(gdb::TrackId_t const& key, gdb::Track_t const& track) {
  // A track becomes the main one only if the current id finds nothing. If main track A was erased
  // and B took over, inserting A again leaves B in place.
  if (mDatabase->trk_find(mMetadata.MainTrackId()) == mDatabase->trk_end()) {
    mMetadata.MainTrackId(key);
    mBroadcaster.MetadataUpdated(*this, MetadataType_t::MainTrack);
  }
  // This test comes after the adoption above, so a track that has just become the main one gets
  // its figures calculated too.
  if (NamesMainTrack(key)) CalculateTrackProperties();
  mBroadcaster.trk_insert(key, track);
}

void Adventure_t::trk_update(gdb::TrackId_t const& key, gdb::Track_t const& track) {
  if (NamesMainTrack(key)) {
    CalculateTrackProperties();
    // The whole order is measured again against the changed track, from the database's
    // waypoints: entries of waypoints no longer in the database go, and every waypoint
    // of the database gets its entry.
    *mWaypointOrder = CalculateWaypointOrder(track);
    mBroadcaster.MetadataUpdated(*this, MetadataType_t::WaypointOrder);
  }
  mBroadcaster.trk_update(key, track);
}

// ---- Waypoints ----

void Adventure_t::wpt_change_key(gdb::WaypointId_t const& oldKey, gdb::WaypointId_t const& newKey) {
  auto& byId = mWaypointOrder->get<WaypointOrderByIdTag_t>();
  auto const found = byId.find(oldKey);
  if (found != byId.end()) {
    // The order value is read before the erase, which invalidates the iterator. A rename moves
    // nothing, so the distance is kept: an entry of 1200 under the old id becomes 1200 under the
    // new one.
    std::uint32_t const order = found->mOrder;
    byId.erase(found);
    mWaypointOrder->insert(WaypointOrderItem_t{order, newKey});
    mBroadcaster.MetadataUpdated(*this, MetadataType_t::WaypointOrder);
  }
  // The cover is matched by name alone, but the new id is taken over whole, type included.
  if (mMetadata.CoverPhotoId().IsKnown() && mMetadata.CoverPhotoId().Value().Name().Str() == oldKey.Name().Str()) {
    mMetadata.CoverPhotoId(newKey);
    mBroadcaster.MetadataUpdated(*this, MetadataType_t::CoverPhoto);
  }
  mBroadcaster.wpt_change_key(oldKey, newKey);
}

void Adventure_t::wpt_clear() {
  // The order is announced only if it had entries, while the cover photo is announced even if none
  // was set.
  if (!mWaypointOrder->empty()) {
    mWaypointOrder->clear();
    mBroadcaster.MetadataUpdated(*this, MetadataType_t::WaypointOrder);
  }
  mMetadata.CoverPhotoId(glo::Optional_t<gdb::WaypointId_t>());
  mBroadcaster.MetadataUpdated(*this, MetadataType_t::CoverPhoto);
  mBroadcaster.wpt_clear();
}

void Adventure_t::wpt_erase(gdb::WaypointId_t const& key) {
  auto& byId = mWaypointOrder->get<WaypointOrderByIdTag_t>();
  auto const found = byId.find(key);
  if (found != byId.end()) {
    byId.erase(found);
    mBroadcaster.MetadataUpdated(*this, MetadataType_t::WaypointOrder);
  }
  if (mMetadata.CoverPhotoId().IsKnown() && mMetadata.CoverPhotoId().Value().Name().Str() == key.Name().Str()) {
    // Stays unset if no other photo waypoint is found, which leaves the adventure without a cover.
    // The scan does not skip the erased key, so it relies on the database no longer holding that
    // waypoint.
    glo::Optional_t<gdb::WaypointId_t> cover;
    for (auto waypoint = mDatabase->wpt_begin(); waypoint != mDatabase->wpt_end(); ++waypoint) {
      if (waypoint->first.Type().Type() == 14 && waypoint->second.HasPhoto()) {
        cover = waypoint->first;
        break;
      }
    }
    mMetadata.CoverPhotoId(cover);
    mBroadcaster.MetadataUpdated(*this, MetadataType_t::CoverPhoto);
  }
  mBroadcaster.wpt_erase(key);
}

void Adventure_t::wpt_insert(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint) {
  // Waypoints of other types get no order entry here and cannot become the cover by being
  // inserted; they are only passed on.
  if (key.Type().IsUser()) {
    auto& byId = mWaypointOrder->get<WaypointOrderByIdTag_t>();
    auto const old = byId.find(key);
    // An entry left under this key goes first, so the key ends up with one entry that holds the
    // new distance.
    if (old != byId.end()) byId.erase(old);
    // The sort value is the distance along the main track in whole metres: 1532.8 m is stored as
    // 1532.
    mWaypointOrder->insert(
        WaypointOrderItem_t{static_cast<std::uint32_t>(FindDistanceIntoMainTrack(waypoint)), key});
    mBroadcaster.MetadataUpdated(*this, MetadataType_t::WaypointOrder);
    AdoptCoverPhotoFrom(key, waypoint);
  }
  mBroadcaster.wpt_insert(key, waypoint);
}

void Adventure_t::wpt_update(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint) {
  auto& byId = mWaypointOrder->get<WaypointOrderByIdTag_t>();
  auto const found = byId.find(key);
  if (found != byId.end()) {
    // Copied by value because the erase destroys the entry that holds it. Only waypoints already
    // in the order are measured again; an update adds no entry.
    gdb::WaypointId_t const stored = found->mWptId;
    byId.erase(found);
    mWaypointOrder->insert(
        WaypointOrderItem_t{static_cast<std::uint32_t>(FindDistanceIntoMainTrack(waypoint)), stored});
    mBroadcaster.MetadataUpdated(*this, MetadataType_t::WaypointOrder);
  }
  // Runs for waypoints without an order entry as well, in contrast to wpt_insert, where the user
  // type is required.
  AdoptCoverPhotoFrom(key, waypoint);
  mBroadcaster.wpt_update(key, waypoint);
}

// ---- Transactions ----

void Adventure_t::start_transaction() {
  mBroadcaster.start_transaction();
  // Recorded redo steps fit only the state they were recorded against, which new changes are about
  // to leave.
  ClearRedoJournal();
}

void Adventure_t::transaction_complete(gdb::TableChanges_t const& changes) {
  // The figures are recalculated before anyone is told, so observers that read them in
  // DatabaseUpdated get values matching the finished transaction.
  CalculateDatabaseProperties();
  mDirty = true;
  mBroadcaster.DatabaseUpdated(*this);
  mBroadcaster.transaction_complete(changes);
}

void Adventure_t::bulk_erase(std::set<gdb::WaypointId_t> const& waypoints, std::set<gdb::RouteId_t> const& routes,
                             std::set<gdb::TrackId_t> const& tracks,
                             std::set<gdb::KmlOverlayDataId_t> const& kmlOverlays,
                             std::set<gdb::JnxOverlayDataId_t> const& jnxOverlays,
                             std::set<gdb::KmlGroundOverlayId_t> const& groundOverlays) {
  // Each waypoint takes the single-erase path so that its order entry goes and the cover is chosen
  // anew if needed. Observers thus hear of every waypoint twice, once in wpt_erase and again in
  // the bulk event, and must tolerate keys they have already dropped.
  for (gdb::WaypointId_t const& key : waypoints) wpt_erase(key);
  mBroadcaster.bulk_erase(waypoints, routes, tracks, kmlOverlays, jnxOverlays, groundOverlays);
}

}  // namespace adv
