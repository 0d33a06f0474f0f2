// An adventure: a shareable trip. One geodata database of its own (tracks, waypoints,
// photos, routes, overlays) with the metadata the user edits, what the online service
// tells about it, and a folder on disk ("<id>.adb/") that holds the database file
// "data.gdb", the metadata file "metadata.adv" and the copied photos.
//
// Setters compare before they store and announce a change through the adventure's
// broadcaster only when the value differs. Shared as glo::SmartPtr_t<Adventure_t>.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ADV_AdventureMetadata.h"
#include "ADV_Broadcaster.h"
#include "ADV_Constants.h"
#include "GDB_Observer.h"
#include "GDB_TrackId.h"
#include "GEO_Box.h"
#include "GEO_Position.h"
#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"
#include "GLO_Time.h"
#include "JNL_Journal.h"
#include "JNL_Superjournal.h"
#include "JNL_UndoJournal.h"

namespace location {
class ThreadSafeHeightsProviderIntf_t;
}  // namespace location

namespace map {
class MapCache_t;
}  // namespace map

namespace tdb {
class Product_t;
}  // namespace tdb

namespace thr {
class CancelRequested_t;
}  // namespace thr

namespace gdb {
class Database_t;
class Route_t;
class Track_t;
class Waypoint_t;
}  // namespace gdb

namespace adv {

class AdventureRecipe_t;
class AdventureSummary_t;
class WaypointOrder_t;

// Where the adventure stands in its life with the service: 0 opened from a folder or
// file, 1 a new local adventure, 4 known only from a search result, 5 never written and
// never played.
using PublishedState_t = std::int32_t;

class Adventure_t : private gdb::StdObserver_t,
                    public journal::SuperjournalDbIntf_t,
                    public glo::ThreadSafeRefCounter_t {
 public:
  static constexpr double gcMaxDurationSeconds = adv::gcMaxDurationSeconds;

  // Known from a search result, before it is downloaded.
  explicit Adventure_t(AdventureSummary_t const& summary);
  // A new adventure around one track, in the folder of its id; dirty, nothing written.
  Adventure_t(gdb::TrackId_t const& trackId, gdb::Track_t const& track, std::wstring deviceName, std::string id);
  // Opens the adventure of a folder, or a lone metadata file (database and folder empty).
  // Fails with FailedRead_t.
  explicit Adventure_t(std::wstring const& path);
  // A new adventure from a recipe: writes its files first, then takes the content.
  Adventure_t(AdventureRecipe_t const& recipe, std::string const& id);
  // Copies everything but the observers, the transfer progress and the download count;
  // the copy points at the same folder.
  Adventure_t(Adventure_t const& other);
  // An empty adventure for bulk import, with the photo cache shared two levels up.
  Adventure_t(std::string const& id, std::wstring const& folder);
  Adventure_t& operator=(Adventure_t const&) = delete;
  ~Adventure_t() override;

  // ---- Persistence ----

  // The metadata file, then the database file; clears the dirty flag. FailedWrite_t.
  void Write() const;
  void WriteAdvFile() const;
  void WriteAdvFile(std::wstring const& path) const;
  void WriteAdvFile(std::wstring const& path, WaypointOrder_t const& order) const;
  // The database file, written beside and renamed over the old one. FailedWrite_t.
  void WriteDatabaseFile() const;
  // FailedRead_t.
  void ReadDatabaseFile();
  void ReadAdvFile(std::wstring const& path) { ReadAdvFileImpl(path); }
  // Writes the adventure, then zips its folder with the files at the archive's top level.
  void WriteArchive(std::wstring const& path) const;
  bool Dirty() const { return mDirty; }
  void Dirty(bool dirty) const { mDirty = dirty; }

  // ---- Metadata setters (announced with their change code) ----

  void Description(std::wstring const& text);
  void Title(std::wstring const& title);
  void Type(std::wstring const& type);
  void Tags(std::vector<std::wstring> const& tags);
  void Difficulty(unsigned int difficulty);
  void CoverPhotoId(glo::Optional_t<gdb::WaypointId_t> const& id);
  void MainTrackId(gdb::TrackId_t const& id);
  // Takes the whole value; announces `type` without comparing.
  void Metadata(AdventureMetadata_t const& metadata, MetadataType_t const& type);
  // Maps a localised activity name (any letter case) to its canonical name.
  void SetTypeForLocalizedString(std::wstring const& text);

  // ---- Service property setters ----

  // Stored upper-cased.
  void AuthorId(std::wstring const& id);
  void WebPreviewUrl(std::wstring const& url);
  void BrandedIconUrl(std::wstring const& url);
  void BrandedLinkUrl(std::wstring const& url);
  void DeviceName(std::wstring const& name);
  void AuthorDisplayName(std::wstring const& name);
  void Comments(std::vector<Comment_t> const& comments);
  void OverallRating(glo::Optional_t<float> const& rating);
  void RatingsCount(unsigned int count);
  void UserRating(glo::Optional_t<float> const& rating);
  void ServerState(glo::Optional_t<ServerState_t> const& state);
  // Announces ServerId, then PublishedState when the adventure became or stopped being
  // published.
  void ServerId(std::string const& id);
  void PublishedState(PublishedState_t state);
  void IsDeleted(bool deleted);
  // The service's address of the published files, its posting date and the name of the
  // cover photo it holds; stored as they are, without an announcement.
  void BaseUrl(std::wstring const& url) { mBaseUrl = url; }
  void DatePosted(glo::Optional_t<glo::Time_t> const& date) { mDatePosted = date; }
  void CoverArt(std::wstring const& name) { mCoverArt = name; }
  void DeviceUserDataFiles(std::vector<std::pair<std::wstring, std::wstring>> const& files) {
    mDeviceUserDataFiles = files;
  }

  void Attach(adv::Observer_t& observer) { mBroadcaster.Attach(&observer); }
  void Detach(adv::Observer_t& observer) { mBroadcaster.Detach(&observer); }
  Broadcaster_t const& Broadcaster() const { return mBroadcaster; }

  // ---- Queries ----

  gdb::Database_t& Database() const { return *mDatabase; }
  AdventureMetadata_t const& Metadata() const { return mMetadata; }
  std::wstring const& RootFolderPath() const { return mRootFolderPath; }
  std::wstring const& PhotosFolderPath() const { return mPhotosFolderPath; }
  std::wstring const& AdvFilePath() const { return mAdvFilePath; }
  std::wstring const& DatabaseFilePath() const { return mDatabaseFilePath; }
  std::wstring const& PublishFolderPath() const { return mPublishFolderPath; }
  // The metadata title, or the localised default title while it is empty.
  std::wstring Title() const;
  bool TitleIsDefault() const { return mMetadata.Title().empty(); }
  std::wstring const& Author() const { return mAuthorDisplayName.empty() ? mAuthorId : mAuthorDisplayName; }
  bool IsPublished() const { return !mServerId.empty(); }
  std::wstring Synopsis() const;
  std::wstring TypeImageName() const;
  std::wstring TypeSmallImageName() const;
  bool IsComplete() const;
  bool HasPhotos() const;
  bool HasRoutes() const;
  bool HasLargeTracks() const;
  bool HasSkyviewImage() const;
  // "Image Name: <key>\nProvider: <provider>\n" for each JNX overlay, in key order.
  std::vector<std::wstring> SkyviewImageDetails() const;
  // One line for each KML overlay whose images break the device's limits (more than 100
  // images, more than 1024 x 1024 pixels, not JPEG, more than 3 MiB), in key order.
  std::vector<std::wstring> GetCustomMapWarnings() const;
  std::wstring Str() const;

  std::string const& Id() const { return mId; }
  std::string const& ServerId() const { return mServerId; }
  std::wstring const& DeviceName() const { return mDeviceName; }
  std::wstring const& AuthorId() const { return mAuthorId; }
  std::wstring const& AuthorDisplayName() const { return mAuthorDisplayName; }
  std::vector<Comment_t> const& Comments() const { return mComments; }
  glo::Optional_t<float> const& OverallRating() const { return mOverallRating; }
  unsigned int RatingsCount() const { return mRatingsCount; }
  glo::Optional_t<float> const& UserRating() const { return mUserRating; }
  glo::Optional_t<unsigned int> const& DownloadCount() const { return mDownloadCount; }
  void DownloadCount(glo::Optional_t<unsigned int> const& count) { mDownloadCount = count; }
  glo::Optional_t<ServerState_t> const& ServerState() const { return mServerState; }
  glo::Optional_t<TransferProgress_t> const& ServerTransferProgress() const { return mServerTransferProgress; }
  glo::Optional_t<glo::Time_t> const& DatePosted() const { return mDatePosted; }
  std::wstring const& WebPreviewUrl() const { return mWebPreviewUrl; }
  std::wstring const& BrandedIconUrl() const { return mBrandedIconUrl; }
  std::wstring const& BrandedLinkUrl() const { return mBrandedLinkUrl; }
  std::wstring const& BaseUrl() const { return mBaseUrl; }
  std::wstring const& CoverArt() const { return mCoverArt; }
  std::uint32_t Distance() const { return mDistance; }
  glo::Optional_t<glo::TimeSpan_t> const& Duration() const { return mDuration; }
  glo::Optional_t<double> const& Ascent() const { return mAscent; }
  glo::Optional_t<double> const& Descent() const { return mDescent; }
  glo::Optional_t<double> const& MaxElevation() const { return mMaxElevation; }
  geo::Box_t const& Extents() const { return mExtents; }
  geo::Position_t const& StartPosition() const { return mStartPosition; }
  std::uint32_t Score() const { return mScore; }
  std::vector<std::pair<std::wstring, std::wstring>> const& DeviceUserDataFiles() const {
    return mDeviceUserDataFiles;
  }
  PublishedState_t PublishedState() const { return mPublishedState; }
  bool IsDeleted() const { return mIsDeleted; }
  WaypointOrder_t const& WaypointOrder() const { return *mWaypointOrder; }
  bool Equals(Adventure_t const& other) const;
  // True when the adventure is not of state 5, is complete and its main track has at
  // least two points.
  bool CanPlay() const;
  // Turns the adventure in place into a new unpublished one: new id and folder, the title
  // followed by "1", no server id.
  void Duplicate();
  void ServerTransferProgress(glo::Optional_t<TransferProgress_t> const& progress);
  std::wstring CoverArtImageUrl() const;

  // ---- Content editing (changes stay in the open transaction for the caller) ----

  gdb::WaypointId_t AddWaypoint(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint);
  // Copies the photo into the photos folder under a unique name of at most 45 bytes; a
  // photo that cannot be copied is referred to where it is.
  gdb::WaypointId_t AddPhoto(std::wstring const& name, geo::Position_t const& position, std::wstring const& path,
                             std::wstring const& description);
  gdb::WaypointId_t AddAnnotation(std::wstring const& name, geo::Position_t const& position,
                                  std::wstring const& description);
  gdb::WaypointId_t AddVideo(gdb::Waypoint_t const& waypoint, std::wstring const& name);
  gdb::WaypointId_t AddVideo(std::wstring const& name, geo::Position_t const& position, std::wstring const& path,
                             std::wstring const& description);
  void RemoveWaypoint(gdb::WaypointId_t const& key);
  void RenameWaypoint(gdb::WaypointId_t const& oldKey, gdb::WaypointId_t const& newKey);
  // The routes through a waypoint that moved are calculated anew, up to the first aborted
  // calculation.
  void UpdateWaypoint(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint);
  void RemovePhoto(std::wstring const& name);
  void RemoveAnnotation(std::wstring const& name);
  void RemoveVideo(std::wstring const& name);
  // A taken new name raises gdb::KeyExists_t.
  void RenamePhoto(std::wstring const& oldName, std::wstring const& newName);
  void RenameAnnotation(std::wstring const& oldName, std::wstring const& newName);
  void RenameVideo(std::wstring const& oldName, std::wstring const& newName);
  void UpdatePhoto(std::wstring const& name, std::wstring const& path, std::wstring const& description);
  void UpdateAnnotation(std::wstring const& name, std::wstring const& description);
  void UpdateVideo(std::wstring const& name, std::wstring const& path, std::wstring const& description);

  void AddTrack(gdb::TrackId_t const& key, gdb::Track_t const& track);
  // CannotRemoveMainTrack_t for the main track.
  void RemoveTrack(gdb::TrackId_t const& key);
  void RenameTrack(gdb::TrackId_t const& oldKey, gdb::TrackId_t const& newKey);
  void UpdateTrack(gdb::TrackId_t const& key, gdb::Track_t const& track);
  bool HasMainTrack() const;
  // True when there is a main track, or when the only track of the database became it.
  bool EnsureHasMainTrack();

  // The via points come from `source`; a missing one raises gdb::KeyNotFound_t and adds
  // nothing.
  void AddRoute(gdb::RouteId_t const& key, gdb::Route_t const& route, gdb::Database_t const& source);
  // The same, with the key named automatically when needed and made unique; `key` is set to
  // the key used.
  void AddRoute(gdb::RouteId_t& key, gdb::Route_t const& route, gdb::Database_t const& source);
  void RemoveRoute(gdb::RouteId_t const& key);
  void RenameRoute(gdb::RouteId_t const& oldKey, gdb::RouteId_t& newKey);
  // A via point in neither database raises gdb::KeyNotFound_t before anything changes.
  void UpdateRoute(gdb::RouteId_t& key, gdb::Route_t const& route, gdb::Database_t const& source);

  // KML overlays: an added overlay's files are copied into the adventure's "KmlOverlays"
  // folder (not when it had to take a unique key). Missing overlays are logged.
  void AddKmlOverlayData(gdb::KmlOverlayDataId_t const& key, gdb::KmlOverlayData_t const& overlay,
                         gdb::KmlGroundOverlayMap_t const& groundOverlays);
  void RemoveKmlOverlayData(gdb::KmlOverlayDataId_t const& key);
  void RenameKmlOverlayData(gdb::KmlOverlayDataId_t const& oldKey, gdb::KmlOverlayDataId_t const& newKey);
  void UpdateKmlOverlayData(gdb::KmlOverlayDataId_t const& key, gdb::KmlOverlayData_t const& overlay);
  // JNX overlays, the same with the "JnxFiles" folder.
  void AddJnxOverlayData(gdb::JnxOverlayDataId_t const& key, gdb::JnxOverlayData_t const& overlay);
  void RemoveJnxOverlayData(gdb::JnxOverlayDataId_t const& key);
  void RenameJnxOverlayData(gdb::JnxOverlayDataId_t const& oldKey, gdb::JnxOverlayDataId_t const& newKey);
  void UpdateJnxOverlayData(gdb::JnxOverlayDataId_t const& key, gdb::JnxOverlayData_t const& overlay);

  // Erases the items in one database change.
  bool Remove(std::set<gdb::WaypointId_t> const& waypoints, std::set<gdb::RouteId_t> const& routes,
              std::set<gdb::TrackId_t> const& tracks, std::set<gdb::KmlOverlayDataId_t> const& kmlOverlays,
              std::set<gdb::JnxOverlayDataId_t> const& jnxOverlays);
  // Brings another database in, copying its photos; marks the adventure dirty.
  void Merge(gdb::Database_t& source);

  void CalculateProperties();
  WaypointOrder_t CalculateWaypointOrder(gdb::Track_t const& track) const;
  std::uint32_t OrderForWaypoint(gdb::WaypointId_t const& key) const;
  void AddUserDataFilePath(std::pair<std::wstring, std::wstring> const& file) { mDeviceUserDataFiles.push_back(file); }
  bool RemoveUserDataFilePath(std::wstring const& path);

  // ---- Publishing and the way back ----
  // The publishing steps write into the publish folder ("<folder>/Publish/") and leave
  // the database alone; a caller runs CreatePublishFolder first and CreatePublishMetadata
  // last. Every cancel test that fires raises glo::Terminate_t and keeps the files already
  // written.

  // Empties the publish folder (made anew with its "WebPreview" subfolder).
  void CreatePublishFolder() const;
  void RemovePublishFolder() const;
  // "adventure.gpx": a copy of the database with routes turned into tracks (heights asked
  // of `heights` with this thread's id), tracks thinned to 40000 points, links cleaned and
  // commercial-site geocaches turned into plain waypoints. The waypoint order measured
  // against the last track thinned, else the adventure's own.
  WaypointOrder_t CreateGpxFile(location::ThreadSafeHeightsProviderIntf_t& heights,
                                thr::CancelRequested_t const& cancel) const;
  // "previewTrack.gdb": the main track thinned to 1000 points; nothing without a main
  // track. FailedWrite_t when the file cannot be written.
  void CreatePreviewTrack(thr::CancelRequested_t const& cancel) const;
  // One "<overlay name>.kmz" per KML overlay a device can show (at most 100 JPEG images of
  // at most 1048576 pixels and 3 MiB each); others give no file and no message.
  void CreatePublishKmls(thr::CancelRequested_t const& cancel) const;
  // Each photo at most 1200 pixels on its longer side and a 200 x 200 web preview in
  // "WebPreview", both with the photo's Exif data. A photo that cannot be read is skipped;
  // one that cannot be drawn raises ResampleException_t and stops the rest.
  void ResamplePhotos(thr::CancelRequested_t const& cancel) const;
  // "metadata.adv" listing the publish folder's files as device user-data files; the
  // adventure's own list of those files is as it was afterwards.
  void CreatePublishMetadata(WaypointOrder_t const& order, thr::CancelRequested_t const& cancel);
  // Merges the adventure folder's "adventure.gpx" (photos pointed into the photos folder,
  // video thumbnails downloaded); any failure ends it silently.
  void UpdateDatabaseFromGpxFile();
  // Merges every KMZ file of the adventure folder; failures pass to the caller.
  void UpdateDatabaseFromKmzFiles();
  // Writes the photo waypoints' positions into their photos; failures are ignored.
  void GeotagPhotos() const;
  // The main track's altitudes from the product's elevation model, as one undoable track
  // update; points without a height keep theirs. True when every point got one. Without a
  // main track base::except::Assert_t, before anything changes.
  bool AddElevationToMainTrack(tdb::Product_t const& product, map::MapCache_t& cache);

  // ---- Undo and redo over the adventure's two journals ----

  void Undo() override;
  void Redo() override;
  bool IsUndoEmpty() const { return mUndoJournal.empty(); }
  bool IsRedoEmpty() const { return mRedoJournal.empty(); }
  void ClearUndoJournal() override { mUndoJournal.clear(); }
  // Does nothing while a journal plays back.
  void ClearRedoJournal() override {
    if (!mInPlayback) mRedoJournal.clear();
  }
  journal::Journal_t& UndoJournal() override { return mUndoJournal; }
  journal::Journal_t& RedoJournal() override { return mRedoJournal; }
  void JournalingEnabled(bool on);
  bool JournalingEnabled() const { return mJournalingEnabled; }
  void StartTransaction();
  void TransactionComplete();
  void RollbackTransaction() { mUndoJournal.rollback(); }

  // ---- Distances along tracks ----

  // By the waypoint's time, else by its position; whole metres from the track start.
  static std::uint64_t FindDistanceIntoTrack(gdb::Waypoint_t const& waypoint, gdb::Track_t const& track);
  static std::uint64_t FindDistanceIntoTrackByTime(gdb::Waypoint_t const& waypoint, gdb::Track_t const& track);
  static std::uint64_t FindDistanceIntoTrackByLocation(geo::Position_t const& position, gdb::Track_t const& track);
  // 0 when the main track is missing.
  std::uint64_t FindDistanceIntoMainTrack(gdb::Waypoint_t const& waypoint) const;
  // Metres along the main track up to its first point at least `offset` after the track's
  // start; unset past its end. Without a main track base::except::Assert_t.
  glo::Optional_t<double> FindDistanceIntoMainTrackByTime(glo::TimeSpan_t const& offset) const;
  // Time from the main track's start at which it has covered `distance` metres; unset past
  // its end or without times. Without a main track base::except::Assert_t.
  glo::Optional_t<glo::TimeSpan_t> FindTimeIntoMainTrackByDistance(double distance) const;

 private:
  // The common start of the constructors that do not copy.
  explicit Adventure_t(PublishedState_t state);
  void InitializePaths(std::wstring const& path);
  void ReadAdvFileImpl(std::wstring const& path);
  // Records the old metadata and announces the change.
  void MetadataChanged(AdventureMetadata_t const& old, MetadataType_t type);
  void CalculateTrackProperties();
  void CalculateDatabaseProperties();
  // The stored waypoint of that name, whatever its kind; end when none.
  bool FindWaypointByName(std::wstring const& name, gdb::WaypointId_t& key) const;
  gdb::WaypointId_t InsertUnique(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint);
  // Copies the photo into the photos folder; the target path, or the source on failure.
  std::wstring CopyPhoto(std::wstring const& source, bool unique) const;
  bool NamesMainTrack(gdb::TrackId_t const& key) const;
  // Copies the overlays' files into the adventure's folders.
  void MoveKmlOverlayFiles();
  void MoveJnxOverlayFiles();
  void AdoptCoverPhotoFrom(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint);

  // The observer side over the adventure's own database.
  void visit_clear() override;
  void visit_insert(std::int64_t const& key, gdb::GeocacheVisit_t const& visit) override;
  void visit_update(std::int64_t const& key, gdb::GeocacheVisit_t const& visit) override;
  void visit_erase(std::int64_t const& key, gdb::GeocacheVisit_t const& visit) override;
  void govl_clear() override;
  void govl_erase(gdb::KmlGroundOverlayId_t const& key) override;
  void govl_update(gdb::KmlGroundOverlayId_t const& key, gdb::KmlGroundOverlay_t const& overlay) override;
  void kovl_change_key(gdb::KmlOverlayDataId_t const& oldKey, gdb::KmlOverlayDataId_t const& newKey) override;
  void kovl_clear() override;
  void kovl_erase(gdb::KmlOverlayDataId_t const& key) override;
  void kovl_insert(gdb::KmlOverlayDataId_t const& key, gdb::KmlOverlayData_t const& overlay,
                   gdb::KmlGroundOverlayMap_t const& grounds) override;
  void kovl_update(gdb::KmlOverlayDataId_t const& key, gdb::KmlOverlayData_t const& overlay) override;
  void jovl_change_key(gdb::JnxOverlayDataId_t const& oldKey, gdb::JnxOverlayDataId_t const& newKey) override;
  void jovl_clear() override;
  void jovl_erase(gdb::JnxOverlayDataId_t const& key) override;
  void jovl_insert(gdb::JnxOverlayDataId_t const& key, gdb::JnxOverlayData_t const& overlay) override;
  void jovl_update(gdb::JnxOverlayDataId_t const& key, gdb::JnxOverlayData_t const& overlay) override;
  void rte_change_key(gdb::RouteId_t const& oldKey, gdb::RouteId_t const& newKey) override;
  void rte_clear() override;
  void rte_erase(gdb::RouteId_t const& key) override;
  void rte_insert(gdb::RouteId_t const& key, gdb::Route_t const& route) override;
  void rte_update(gdb::RouteId_t const& key, gdb::Route_t const& route) override;
  void trk_change_key(gdb::TrackId_t const& oldKey, gdb::TrackId_t const& newKey) override;
  void trk_clear() override;
  void trk_erase(gdb::TrackId_t const& key) override;
  void trk_insert(gdb::TrackId_t const& key, gdb::Track_t const& track) override;
  void trk_update(gdb::TrackId_t const& key, gdb::Track_t const& track) override;
  void wpt_change_key(gdb::WaypointId_t const& oldKey, gdb::WaypointId_t const& newKey) override;
  void wpt_clear() override;
  void wpt_erase(gdb::WaypointId_t const& key) override;
  void wpt_insert(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint) override;
  void wpt_update(gdb::WaypointId_t const& key, gdb::Waypoint_t const& waypoint) override;
  void start_transaction() override;
  void transaction_complete(gdb::TableChanges_t const& changes) override;
  void bulk_erase(std::set<gdb::WaypointId_t> const& waypoints, std::set<gdb::RouteId_t> const& routes,
                  std::set<gdb::TrackId_t> const& tracks, std::set<gdb::KmlOverlayDataId_t> const& kmlOverlays,
                  std::set<gdb::JnxOverlayDataId_t> const& jnxOverlays,
                  std::set<gdb::KmlGroundOverlayId_t> const& groundOverlays) override;

  std::unique_ptr<gdb::Database_t> mDatabase;
  AdventureMetadata_t mMetadata;
  PublishedState_t mPublishedState = 0;
  glo::Optional_t<TransferProgress_t> mServerTransferProgress;
  glo::Optional_t<ServerState_t> mServerState;
  std::wstring mWebPreviewUrl;
  glo::Optional_t<glo::Time_t> mDatePosted;
  std::wstring mBrandedIconUrl;
  std::wstring mBrandedLinkUrl;
  std::unique_ptr<WaypointOrder_t> mWaypointOrder;
  std::wstring mBaseUrl;
  std::wstring mCoverArt;
  std::uint32_t mDistance = 0;
  glo::Optional_t<glo::TimeSpan_t> mDuration;
  glo::Optional_t<double> mAscent;
  glo::Optional_t<double> mDescent;
  glo::Optional_t<double> mMaxElevation;
  geo::Box_t mExtents;
  geo::Position_t mStartPosition;
  std::uint32_t mScore = 0;
  std::wstring mDeviceName;
  std::wstring mAuthorId;
  std::wstring mAuthorDisplayName;
  std::vector<Comment_t> mComments;
  glo::Optional_t<float> mOverallRating;
  unsigned int mRatingsCount = 0;
  glo::Optional_t<float> mUserRating;
  glo::Optional_t<unsigned int> mDownloadCount;
  Broadcaster_t mBroadcaster;
  bool mIsDeleted = false;
  std::string mId;
  std::vector<std::pair<std::wstring, std::wstring>> mDeviceUserDataFiles;
  std::string mServerId;
  std::wstring mRootFolderPath;
  std::wstring mPhotosFolderPath;
  std::wstring mAdvFilePath;
  std::wstring mDatabaseFilePath;
  std::wstring mPublishFolderPath;
  journal::UndoJournal_t mUndoJournal;
  journal::Journal_t mRedoJournal;
  bool mInPlayback = false;
  mutable bool mDirty = false;
  bool mJournalingEnabled = true;
};

}  // namespace adv
