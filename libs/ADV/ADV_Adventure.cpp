/*
 * Keeps one adventure's metadata, its own geodata database and its bundle folder on disk in step.
 * The constructors, apart from the copying one, first delegate to the one that creates the
 * database, because the undo journal is bound to it; they attach the adventure as database
 * observer last, after any loading. Metadata setters ignore an equal value, otherwise store it,
 * push the earlier metadata to the database's journal and notify observers. Service property
 * setters only store and notify. mDirty tells that memory is ahead of the files, and Write clears
 * it.
 */
#include "ADV_Adventure.h"

#include <cmath>
#include <cwctype>

#include "ADV_Actions.h"
#include "ADV_AdventureRecipe.h"
#include "ADV_AdventureSummary.h"
#include "ADV_Exceptions.h"
#include "ADV_Utilities.h"
#include "ADV_WaypointOrder.h"
#include "ART_Router.h"
#include "BASE_Exception.h"
#include "BASE_Path.h"
#include "BASE_Utf.h"
#include "DOC_Document.h"
#include "GDB_Broadcaster.h"
#include "GDB_Database.h"
#include "GDB_DocInfo.h"
#include "GDB_JnxOverlayData.h"
#include "GDB_JnxOverlayDataId.h"
#include "GDB_KmlGroundOverlay.h"
#include "GDB_KmlOverlayData.h"
#include "GDB_Name.h"
#include "GDB_RecordFile.h"
#include "GDB_Registry.h"
#include "GDB_Track.h"
#include "GDB_Waypoint.h"
#include "GDI_CoreGraphicsImage.h"
#include "GDI_Exception.h"
#include "GLO_WString.h"
#include "WIN_Encoding.h"
#include "WIN_FileCopy.h"
#include "WIN_FileOps.h"
#include "WIN_ResourceString.h"
#include "ZIP_ZipFile.h"

namespace adv {

namespace advadventure {

// Works character by character in the current C locale. Author ids pass through here so that ids
// differing only in case compare equal.
std::wstring UpperCase(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
  return text;
}

// Two unknown values are equal, but unknown and a known 0 differ. Value() is read only once both
// are known to be set.
bool SameOptional(glo::Optional_t<float> const& a, glo::Optional_t<float> const& b) {
  if (a.IsKnown() != b.IsKnown()) return false;
  return !a.IsKnown() || a.Value() == b.Value();
}

// A waypoint is identified by name and type together, so the same name with another type is a
// different cover.
bool SameCover(glo::Optional_t<gdb::WaypointId_t> const& a, glo::Optional_t<gdb::WaypointId_t> const& b) {
  if (a.IsKnown() != b.IsKnown()) return false;
  return !a.IsKnown() || (a.Value().Name().Str() == b.Value().Name().Str() && a.Value().Type().Equals(b.Value().Type()));
}

// Independent of the locale, unlike UpperCase: ".JPG" becomes ".jpg" and characters outside A to Z
// stay as they are.
std::wstring AsciiLower(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return text;
}

}  // namespace advadventure

// ---- Construction ----

Adventure_t::Adventure_t(PublishedState_t state)
    : mDatabase(std::make_unique<gdb::Database_t>(gdb::Registry().DatabaseName(),
                                                  gdb::Registry().DatabaseWaypointNameLength())),
      mPublishedState(state),
      mWaypointOrder(std::make_unique<WaypointOrder_t>()),
      mUndoJournal(*mDatabase) {}

// The summary's server id serves as the local id too, and the database stays empty. Values go
// straight into the members rather than through the setters, so nothing is journalled or
// broadcast.
Adventure_t::Adventure_t(AdventureSummary_t const& summary) : Adventure_t(PublishedState_t(4)) {
  mWebPreviewUrl = summary.WebPreviewUrl();
  mDatePosted = summary.PublishDate();
  mBaseUrl = summary.BaseUrl();
  mCoverArt = summary.CoverArt();
  mAuthorDisplayName = summary.AuthorDisplayName();
  mOverallRating = summary.Rating();
  mRatingsCount = summary.RatingCount();
  mId = summary.ServerId();
  mServerId = summary.ServerId();
  mAuthorId = advadventure::UpperCase(summary.Owner());
  mMetadata.Description(summary.Description());
  mMetadata.Title(summary.Title());
  mMetadata.Type(LocalizeType(summary.Type()));
  mMetadata.Difficulty(summary.Difficulty());
  // The bundle folder is derived from mId, which therefore has to be set before this call.
  InitializePaths(MapsteadAdventureBundlePath(mId));
  mDatabase->Broadcaster().Attach(static_cast<gdb::Observer_t*>(this));
}

Adventure_t::Adventure_t(gdb::TrackId_t const& trackId, gdb::Track_t const& track, std::wstring deviceName,
                         std::string id)
    : Adventure_t(PublishedState_t(1)) {
  mDeviceName = std::move(deviceName);
  mId = std::move(id);
  InitializePaths(MapsteadAdventureBundlePath(mId));
  // The track goes in and becomes the main track before the two Calculate calls, because the score
  // is computed for the main track id.
  AddTrack(trackId, track);
  mMetadata.MainTrackId(trackId);
  mDirty = true;
  CalculateTrackProperties();
  CalculateDatabaseProperties();
  mDatabase->Broadcaster().Attach(static_cast<gdb::Observer_t*>(this));
}

// Accepts a bundle folder or a single file. A folder supplies both the metadata file and the
// database; for a single file ReadDatabaseFile is not called and the adventure counts as unsaved
// at once.
Adventure_t::Adventure_t(std::wstring const& path) : Adventure_t(PublishedState_t(0)) {
  if (win::IsDirectory(path)) {
    InitializePaths(path);
    ReadAdvFileImpl(mAdvFilePath);
    ReadDatabaseFile();
  } else {
    mAdvFilePath = path;
    ReadAdvFileImpl(path);
    mDirty = true;
  }
  // Choosing a main track for an adventure that came without one is a change worth saving. It has
  // to happen before the figures below are calculated.
  if (!HasMainTrack() && EnsureHasMainTrack()) mDirty = true;
  CalculateTrackProperties();
  CalculateDatabaseProperties();
  mDatabase->Broadcaster().Attach(static_cast<gdb::Observer_t*>(this));
}

Adventure_t::Adventure_t(AdventureRecipe_t const& recipe, std::string const& id) : Adventure_t(PublishedState_t(1)) {
  mServerState = ServerState_t(gcServerStateDraft);
  mDeviceName = recipe.DeviceName();
  mId = id;
  InitializePaths(MapsteadAdventureBundlePath(mId));
  mMetadata.MainTrackId(recipe.MainTrackId());
  // Writes the bundle while the database is still empty, with the main track id already set. This
  // clears mDirty, which is why it is set again after the copying.
  Write();
  gdb::Database_t const& source = recipe.Database();
  // Tracks come first because the waypoint loop below measures each waypoint's distance along the
  // main track.
  for (auto track = source.trk_begin(); track != source.trk_end(); ++track) AddTrack(track->first, track->second);
  for (auto waypoint = source.wpt_begin(); waypoint != source.wpt_end(); ++waypoint) {
    gdb::WaypointId_t const key = AddWaypoint(waypoint->first, waypoint->second);
    // The first waypoint of type 14 that has a photo becomes the cover, and later ones leave it
    // alone. The check looks at the waypoint as stored in this database, under the id AddWaypoint
    // returned, not at the source.
    if (!mMetadata.CoverPhotoId().IsKnown() && key.Type().Type() == 14) {
      auto const added = mDatabase->wpt_find(key);
      if (added != mDatabase->wpt_end() && added->second.HasPhoto()) CoverPhotoId(key);
    }
    // The order is kept by whole distance units; the cast drops any fraction, so 1234.9 would be
    // filed as 1234.
    mWaypointOrder->insert(
        WaypointOrderItem_t{static_cast<std::uint32_t>(FindDistanceIntoMainTrack(waypoint->second)), waypoint->first});
  }
  for (auto route = source.rte_begin(); route != source.rte_end(); ++route) {
    AddRoute(route->first, route->second, source);
  }
  for (auto overlay = source.kovl_begin(); overlay != source.kovl_end(); ++overlay) {
    // The ground overlays have to be collected from the source database first, since they are
    // handed over together with the overlay they belong to.
    gdb::KmlGroundOverlayMap_t grounds;
    source.GovlsFromKovl(overlay->second, grounds);
    AddKmlOverlayData(overlay->first, overlay->second, grounds);
  }
  for (auto overlay = source.jovl_begin(); overlay != source.jovl_end(); ++overlay) {
    AddJnxOverlayData(overlay->first, overlay->second);
  }
  mDirty = true;
  CalculateTrackProperties();
  CalculateDatabaseProperties();
  mDatabase->Broadcaster().Attach(static_cast<gdb::Observer_t*>(this));
}

// Database and waypoint order are duplicated, so edits of one adventure leave the other alone. The
// undo journal is new and bound to the copied database, and observers of the original are not
// carried over. Id and paths are the same in both, so writing either one writes the same files.
Adventure_t::Adventure_t(Adventure_t const& other)
    : gdb::StdObserver_t(),
      glo::ThreadSafeRefCounter_t(),
      mDatabase(std::make_unique<gdb::Database_t>(*other.mDatabase)),
      mMetadata(other.mMetadata),
      mPublishedState(other.mPublishedState),
      mServerState(other.mServerState),
      mWebPreviewUrl(other.mWebPreviewUrl),
      mDatePosted(other.mDatePosted),
      mBrandedIconUrl(other.mBrandedIconUrl),
      mBrandedLinkUrl(other.mBrandedLinkUrl),
      mWaypointOrder(std::make_unique<WaypointOrder_t>(*other.mWaypointOrder)),
      mBaseUrl(other.mBaseUrl),
      mCoverArt(other.mCoverArt),
      mDistance(other.mDistance),
      mDuration(other.mDuration),
      mAscent(other.mAscent),
      mDescent(other.mDescent),
      mMaxElevation(other.mMaxElevation),
      mExtents(other.mExtents),
      mStartPosition(other.mStartPosition),
      mScore(other.mScore),
      mDeviceName(other.mDeviceName),
      mAuthorId(other.mAuthorId),
      mAuthorDisplayName(other.mAuthorDisplayName),
      mComments(other.mComments),
      mOverallRating(other.mOverallRating),
      mRatingsCount(other.mRatingsCount),
      mUserRating(other.mUserRating),
      mIsDeleted(other.mIsDeleted),
      mId(other.mId),
      mDeviceUserDataFiles(other.mDeviceUserDataFiles),
      mServerId(other.mServerId),
      mRootFolderPath(other.mRootFolderPath),
      mPhotosFolderPath(other.mPhotosFolderPath),
      mAdvFilePath(other.mAdvFilePath),
      mDatabaseFilePath(other.mDatabaseFilePath),
      mPublishFolderPath(other.mPublishFolderPath),
      mUndoJournal(*mDatabase),
      mDirty(other.mDirty),
      mJournalingEnabled(other.mJournalingEnabled) {
  mDatabase->Broadcaster().Attach(static_cast<gdb::Observer_t*>(this));
}

Adventure_t::Adventure_t(std::string const& id, std::wstring const& folder) : Adventure_t(PublishedState_t(1)) {
  mServerState = ServerState_t(gcServerStateDraft);
  mId = id;
  // Changes of an adventure made this way are not meant for the journal; the flag is turned off
  // before anything is added.
  mJournalingEnabled = false;
  InitializePaths(folder);
  // Must follow InitializePaths, which sets the bundle's own Photos folder. With the root
  // "/a/b/c/" the photos are looked for in "/a/photos-cache/", a folder that bundles two levels
  // below "/a" share.
  mPhotosFolderPath = mRootFolderPath + L"../../photos-cache/";
  mDatabase->Broadcaster().Attach(static_cast<gdb::Observer_t*>(this));
}

Adventure_t::~Adventure_t() {
  if (!mDatabase) return;
  // Also runs when a constructor body throws, for example on a failed read, because the delegated
  // constructor had already finished. The observer may then never have been attached, so Detach
  // has to cope with that.
  mDatabase->Broadcaster().Detach(static_cast<gdb::Observer_t*>(this));
  // Calculations whose legs would be written into this database end with it.
  art::ForgetStoredRoutes(*mDatabase);
}

void Adventure_t::InitializePaths(std::wstring const& path) {
  mRootFolderPath = win::NormalizePath(path);
  // The other paths are made by plain appending and rely on this one closing slash: "/x/ride"
  // gives "/x/ride/Photos/" and "/x/ride/data.gdb".
  if (mRootFolderPath.empty() || mRootFolderPath.back() != L'/') mRootFolderPath += L'/';
  mPhotosFolderPath = mRootFolderPath + L"Photos/";
  mAdvFilePath = mRootFolderPath + gcAdventureAdvFilename;
  mDatabaseFilePath = mRootFolderPath + L"data.gdb";
  mPublishFolderPath = mRootFolderPath + L"Publish/";
}

void Adventure_t::CalculateDatabaseProperties() {
  mExtents = mDatabase->Extents();
  // The score depends on the main track as well as on the database, so it has to be recalculated
  // after a change of either.
  mScore = DatabaseScore(*mDatabase, mMetadata.MainTrackId());
}

// ---- Metadata setters ----

void Adventure_t::MetadataChanged(AdventureMetadata_t const& old, MetadataType_t type) {
  // Callers have already stored the new value, so observers notified below read the new state. The
  // transaction is started before the journal is asked for, and without a journal the change takes
  // effect but cannot be undone.
  mDatabase->StartTransaction();
  if (journal::Journal_t* journal = mDatabase->RecordJournal()) journal->push(MetadataChanged_t(mId, old, type));
  mBroadcaster.MetadataUpdated(*this, type);
}

void Adventure_t::Description(std::wstring const& text) {
  if (text == mMetadata.Description()) return;
  // The whole metadata is copied, not just the one field. An undo therefore puts back the complete
  // earlier state, and the type only tells observers what changed. The other metadata setters work
  // alike.
  AdventureMetadata_t const old = mMetadata;
  mMetadata.Description(text);
  MetadataChanged(old, MetadataType_t::Description);
}

void Adventure_t::Title(std::wstring const& title) {
  if (title == mMetadata.Title()) return;
  AdventureMetadata_t const old = mMetadata;
  mMetadata.Title(title);
  MetadataChanged(old, MetadataType_t::Title);
}

void Adventure_t::Type(std::wstring const& type) {
  if (type == mMetadata.Type()) return;
  AdventureMetadata_t const old = mMetadata;
  mMetadata.Type(type);
  MetadataChanged(old, MetadataType_t::Type);
}

void Adventure_t::Tags(std::vector<std::wstring> const& tags) {
  // Order counts: replacing {"a", "b"} by {"b", "a"} is a change.
  if (tags == mMetadata.Tags()) return;
  AdventureMetadata_t const old = mMetadata;
  mMetadata.Tags(tags);
  MetadataChanged(old, MetadataType_t::Tags);
}

void Adventure_t::Difficulty(unsigned int difficulty) {
  if (difficulty == mMetadata.Difficulty()) return;
  AdventureMetadata_t const old = mMetadata;
  mMetadata.Difficulty(difficulty);
  MetadataChanged(old, MetadataType_t::Difficulty);
}

void Adventure_t::CoverPhotoId(glo::Optional_t<gdb::WaypointId_t> const& id) {
  // An unknown id is a valid argument and takes the cover away; passing it when there is no cover
  // does nothing.
  if (advadventure::SameCover(id, mMetadata.CoverPhotoId())) return;
  AdventureMetadata_t const old = mMetadata;
  mMetadata.CoverPhotoId(id);
  MetadataChanged(old, MetadataType_t::CoverPhoto);
}

void Adventure_t::Metadata(AdventureMetadata_t const& metadata, MetadataType_t const& type) {
  // Replaces everything at once and is what MetadataChanged_t::Undo calls. There is no test for
  // equality, so each call notifies and, with a journal, records the replaced state, which is what
  // a redo needs.
  AdventureMetadata_t const old = mMetadata;
  mMetadata = metadata;
  if (old.MainTrackId().Name().Str() != mMetadata.MainTrackId().Name().Str()) {
    // Another main track (an undone or redone main track change): the figures and the
    // waypoint order follow it, as when the main track is chosen.
    CalculateTrackProperties();
    auto const track = mDatabase->trk_find(mMetadata.MainTrackId());
    // If the database does not hold the new main track, the previous waypoint order stays.
    if (track != mDatabase->trk_end()) *mWaypointOrder = CalculateWaypointOrder(track->second);
  }
  mBroadcaster.MetadataUpdated(*this, type);
  mDatabase->StartTransaction();
  if (journal::Journal_t* journal = mDatabase->RecordJournal()) journal->push(MetadataChanged_t(mId, old, type));
}

void Adventure_t::SetTypeForLocalizedString(std::wstring const& text) {
  // Only activities listed here can be matched. A new one has to be added, or its localized text
  // would be stored in place of its constant.
  static wchar_t const* const gcNames[] = {
      gcActivityHiking,     gcActivityRunning,         gcActivityOffRoading,     gcActivityBicycling,
      gcActivityDirtBiking, gcActivityMotorcycling,    gcActivityWalking,        gcActivityRockClimbing,
      gcActivityMountaineering, gcActivityHunting,     gcActivitySkiing,         gcActivitySnowboarding,
      gcActivityMountainBiking, gcActivityGeocaching,  gcActivityGliding,        gcActivityHorsebackRiding,
      gcActivityTrekking,   gcActivityCrossCountrySkiing, gcActivityScenicDrive, gcActivityTouring,
      gcActivityATV};
  glo::WNoCaseEqualTo_t const equal;
  for (wchar_t const* name : gcNames) {
    // Compares the displayed text without regard to case and stores the language-neutral name; the
    // first match wins.
    if (equal(text, LocalizeType(name))) {
      Type(name);
      return;
    }
  }
  // Text that matches no known activity is kept as a type of its own.
  Type(text);
}

// ---- Service property setters ----

void Adventure_t::AuthorId(std::wstring const& id) {
  // Converted before comparing, so setting "ab12" over a stored "AB12" notifies nobody.
  std::wstring const upper = advadventure::UpperCase(id);
  if (upper == mAuthorId) return;
  mAuthorId = upper;
  mBroadcaster.MetadataUpdated(*this, MetadataType_t::Author);
}

void Adventure_t::WebPreviewUrl(std::wstring const& url) {
  if (url == mWebPreviewUrl) return;
  mWebPreviewUrl = url;
  mBroadcaster.MetadataUpdated(*this, MetadataType_t::WebPreviewUrl);
}

void Adventure_t::BrandedIconUrl(std::wstring const& url) {
  if (url == mBrandedIconUrl) return;
  mBrandedIconUrl = url;
  // Icon and link share the Branding type, so an observer has to look at both.
  mBroadcaster.MetadataUpdated(*this, MetadataType_t::Branding);
}

void Adventure_t::BrandedLinkUrl(std::wstring const& url) {
  if (url == mBrandedLinkUrl) return;
  mBrandedLinkUrl = url;
  mBroadcaster.MetadataUpdated(*this, MetadataType_t::Branding);
}

void Adventure_t::DeviceName(std::wstring const& name) {
  if (name == mDeviceName) return;
  mDeviceName = name;
  mBroadcaster.MetadataUpdated(*this, MetadataType_t::DeviceName);
}

void Adventure_t::AuthorDisplayName(std::wstring const& name) {
  if (name == mAuthorDisplayName) return;
  mAuthorDisplayName = name;
  // The same type as for AuthorId, so observers treat id and display name as one author change.
  mBroadcaster.MetadataUpdated(*this, MetadataType_t::Author);
}

void Adventure_t::Comments(std::vector<Comment_t> const& comments) {
  // The size test comes first and ends the loop before it starts, so mComments[i] is never read
  // past its end. The same comments in another order count as changed.
  bool same = comments.size() == mComments.size();
  for (std::size_t i = 0; same && i < comments.size(); ++i) same = comments[i].Equals(mComments[i]);
  if (same) return;
  mComments = comments;
  mBroadcaster.MetadataUpdated(*this, MetadataType_t::Comments);
}

void Adventure_t::OverallRating(glo::Optional_t<float> const& rating) {
  if (advadventure::SameOptional(rating, mOverallRating)) return;
  mOverallRating = rating;
  mBroadcaster.MetadataUpdated(*this, MetadataType_t::OverallRating);
}

void Adventure_t::RatingsCount(unsigned int count) {
  if (count == mRatingsCount) return;
  mRatingsCount = count;
  mBroadcaster.MetadataUpdated(*this, MetadataType_t::RatingsCount);
}

void Adventure_t::UserRating(glo::Optional_t<float> const& rating) {
  // Independent of the overall rating and the ratings count, which are left as they are.
  if (advadventure::SameOptional(rating, mUserRating)) return;
  mUserRating = rating;
  mBroadcaster.MetadataUpdated(*this, MetadataType_t::UserRating);
}

void Adventure_t::ServerState(glo::Optional_t<ServerState_t> const& state) {
  // Equal means both unknown, or both known with the same value; the values are compared only in
  // the second case.
  if (state.IsKnown() == mServerState.IsKnown() && (!state.IsKnown() || state.Value() == mServerState.Value())) {
    return;
  }
  mServerState = state;
  mBroadcaster.MetadataUpdated(*this, MetadataType_t::ServerState);
}

void Adventure_t::ServerId(std::string const& id) {
  if (id == mServerId) return;
  // Has to be worked out before mServerId is overwritten. Going from "" to "A1" sends both
  // notifications, whereas going from "A1" to "B2" sends only ServerId.
  bool const publishedChanged = id.empty() != mServerId.empty();
  mServerId = id;
  mBroadcaster.MetadataUpdated(*this, MetadataType_t::ServerId);
  if (publishedChanged) mBroadcaster.MetadataUpdated(*this, MetadataType_t::PublishedState);
}

void Adventure_t::PublishedState(PublishedState_t state) {
  if (state == mPublishedState) return;
  mPublishedState = state;
  mBroadcaster.MetadataUpdated(*this, MetadataType_t::PublishedState);
}

void Adventure_t::IsDeleted(bool deleted) {
  if (deleted == mIsDeleted) return;
  mIsDeleted = deleted;
  mDatabase->StartTransaction();
  if (journal::Journal_t* journal = mDatabase->RecordJournal()) {
    // The record pushed is named after what happened and undoes the opposite way:
    // DeletedAdventure_t reactivates the adventure and AddedAdventure_t removes it again.
    if (deleted) {
      journal->push(DeletedAdventure_t(mId));
    } else {
      journal->push(AddedAdventure_t(mId));
    }
  }
  // Completes the transaction here, unlike the metadata setters. No metadata notification is sent
  // for this flag.
  mDatabase->transaction_complete();
}

// ---- Queries ----

std::wstring Adventure_t::Title() const {
  if (!mMetadata.Title().empty()) return mMetadata.Title();
  // Looked up once and kept for the life of the process. The default is only returned, never
  // stored, so mMetadata still has an empty title.
  static std::wstring const defaultTitle = win::ResourceString(L"adv", L"IDS_ADV_NEW_ADVENTURE_DEFAULT_NAME");
  return defaultTitle;
}

std::wstring Adventure_t::Synopsis() const { return DatabaseSynopsis(*mDatabase, mMetadata.MainTrackId()); }

std::wstring Adventure_t::TypeImageName() const { return ActivityTypeImageName(mMetadata.Type()); }

std::wstring Adventure_t::TypeSmallImageName() const { return ActivityTypeSmallImageName(mMetadata.Type()); }

bool Adventure_t::IsComplete() const {
  // Tests the stored title rather than Title(), so the default name does not make an adventure
  // complete.
  return !mMetadata.Title().empty() && !mMetadata.Description().empty() && !mMetadata.Type().empty();
}

// 14 is the same waypoint type the recipe constructor looks for when it picks a cover.
bool Adventure_t::HasPhotos() const { return !mDatabase->WaypointsOfType(14).empty(); }

bool Adventure_t::HasRoutes() const { return mDatabase->rte_begin() != mDatabase->rte_end(); }

bool Adventure_t::HasLargeTracks() const {
  for (auto track = mDatabase->trk_begin(); track != mDatabase->trk_end(); ++track) {
    // The limit applies to each track alone: two tracks of 30000 points are not large, nor is one
    // of exactly 40000, but one of 40001 is.
    if (track->second.PointCount() > 40000) return true;
  }
  return false;
}

bool Adventure_t::HasSkyviewImage() const { return mDatabase->jovl_begin() != mDatabase->jovl_end(); }

std::vector<std::wstring> Adventure_t::SkyviewImageDetails() const {
  std::vector<std::wstring> details;
  for (auto overlay = mDatabase->jovl_begin(); overlay != mDatabase->jovl_end(); ++overlay) {
    // The third text of the raster file's supplemental information names the imagery's
    // provider.
    details.push_back(L"Image Name: " + overlay->first.Name().Str() + L"\nProvider: " + overlay->second.Text3() + L"\n");
  }
  return details;
}

std::vector<std::wstring> Adventure_t::GetCustomMapWarnings() const {
  // The limits of a custom map on a device.
  static constexpr std::size_t gcMaxImages = 100;
  // Limits the area, not the sides: 2048 x 512 is exactly 1048576 pixels and passes, while 1025 x
  // 1024 does not.
  static constexpr std::uint64_t gcMaxPixels = 1024 * 1024;
  // 3145728 bytes for each image file; a file of exactly this size still passes.
  static constexpr std::uint64_t gcMaxFileBytes = 3 * 1024 * 1024;
  std::vector<std::wstring> warnings;
  for (auto overlay = mDatabase->kovl_begin(); overlay != mDatabase->kovl_end(); ++overlay) {
    std::wstring line = L"- " + overlay->first.Name().Str() + L": ";
    std::vector<std::wstring> notes;
    if (overlay->second.GroundOverlays().size() > gcMaxImages) {
      notes.push_back(win::ResourceString(L"adv", L"IDS_ADV_WARNING_MAX_IMAGES"));
    }
    gdb::KmlGroundOverlayMap_t grounds;
    mDatabase->GovlsFromKovl(overlay->second, grounds);
    // The flags are collected over all images of the overlay, so each note appears at most once,
    // however many images cause it.
    bool tooManyPixels = false;
    bool wrongType = false;
    bool tooLarge = false;
    for (auto const& ground : grounds) {
      std::wstring path;
      try {
        path = ground.second.ImagePath();
        gdi::CoreGraphicsImage_t const image(path);
        // Both sides are widened to 64 bits before multiplying, so the product of a very large
        // image cannot overflow.
        if (static_cast<std::uint64_t>(image.Width()) * static_cast<std::uint64_t>(image.Height()) > gcMaxPixels) {
          tooManyPixels = true;
        }
      } catch (gdi::InvalidImage_t const&) {
        // An image that cannot be loaded is left out entirely, without the type and size tests,
        // and adds no note.
        continue;
      } catch (gdb::InvalidOverlay_t const&) {
        continue;
      }
      std::wstring const extension = advadventure::AsciiLower(base::file::Path_t(path).Extension());
      // Judged by the extension alone, in any case: "MAP.JPG" passes and "map.png" gets the note.
      if (extension != L".jpg" && extension != L".jpeg") wrongType = true;
      if (win::FileSize(path) > gcMaxFileBytes) tooLarge = true;
    }
    if (tooManyPixels) notes.push_back(win::ResourceString(L"adv", L"IDS_ADV_WARNING_MAX_PIXELS"));
    if (wrongType) notes.push_back(win::ResourceString(L"adv", L"IDS_ADV_WARNING_WRONG_TYPE"));
    if (tooLarge) notes.push_back(win::ResourceString(L"adv", L"IDS_ADV_WARNING_MAX_SIZE"));
    // Overlays within all limits produce no line, so an empty result means there is nothing to
    // warn about. Otherwise the line reads like "- Park: first note, second note".
    if (notes.empty()) continue;
    for (std::size_t i = 0; i < notes.size(); ++i) line += (i ? L", " : L"") + notes[i];
    warnings.push_back(line);
  }
  return warnings;
}

std::wstring Adventure_t::Str() const {
  std::wstring text = L"Title: " + Title() + L"\n";
  text += L"Description: " + mMetadata.Description() + L"\n";
  text += L"MainTrackId: " + mMetadata.MainTrackId().Name().Str() + L"\n";
  text += L"Type: " + mMetadata.Type() + L"\n";
  text += L"Difficulty: " + std::to_wstring(mMetadata.Difficulty()) + L"\n";
  text += L"DeviceName: " + (mDeviceName.empty() ? std::wstring(L"none") : mDeviceName) + L"\n";
  text += L"Author: " + (Author().empty() ? std::wstring(L"none") : Author()) + L"\n";
  std::wstring tags;
  for (std::size_t i = 0; i < mMetadata.Tags().size(); ++i) tags += (i ? L", " : L"") + mMetadata.Tags()[i];
  text += L"Tags: " + (tags.empty() ? std::wstring(L"none") : tags) + L"\n";
  // Without a known date the whole line is left out, whereas a missing device name, author or tag
  // list is shown as "none".
  if (mDatePosted.IsKnown()) {
    text += L"DatePosted: " + mDatePosted.Value().ToStringLocal(glo::Time_t::eShortDate, glo::Time_t::eNoTime) + L"\n";
  }
  return text;
}

// ---- Persistence ----

void Adventure_t::Write() const {
  // Reached in this order, the flag below is cleared only after both files are written; an
  // exception from either leaves mDirty set.
  WriteAdvFile(mAdvFilePath, *mWaypointOrder);
  WriteDatabaseFile();
  mDirty = false;
}

// Writes the metadata and waypoint order only and leaves mDirty alone, since the database may
// still have unsaved changes.
void Adventure_t::WriteAdvFile() const { WriteAdvFile(mAdvFilePath, *mWaypointOrder); }

void Adventure_t::WriteAdvFile(std::wstring const& path) const { WriteAdvFile(path, *mWaypointOrder); }

void Adventure_t::WriteDatabaseFile() const {
  // Callers need to handle only FailedWrite_t: whatever goes wrong in here is turned into it, with
  // the adventure's id and the path. The message is empty when the exception is of neither known
  // type.
  try {
    win::EnsureValidPath(mDatabaseFilePath);
    // The record file writer writes beside the file and renames over it, so a failed
    // write keeps the previous database.
    gdb::SaveRecordFile(*mDatabase, mDatabaseFilePath, gdb::DatabaseInfo());
  } catch (glo::Exception_t const& e) {
    BASE_THROW(FailedWrite_t, mId, mDatabaseFilePath, e.Message());
  } catch (base::except::Exception_t const& e) {
    BASE_THROW(FailedWrite_t, mId, mDatabaseFilePath, e.Message());
  } catch (...) {
    BASE_THROW(FailedWrite_t, mId, mDatabaseFilePath, std::wstring());
  }
}

void Adventure_t::WriteArchive(std::wstring const& path) const {
  // The archive is made from the files on disk, so the current state has to be written first. This
  // also clears mDirty.
  Write();
  win::EnsureValidPath(path);
  zip::ZipFile_t archive(path);
  archive.mIgnoreMissingFiles = true;
  archive.mOverwriteExisting = true;
  std::wstring folder = mRootFolderPath;
  while (folder.size() > 1 && folder.back() == L'/') folder.pop_back();
  // The folder is passed without its closing slash, "/x/ride" for "/x/ride/"; the loop above stops
  // at a lone "/" so that the path never becomes empty.
  archive.AddDirectory(folder, std::wstring(), L"*");
  archive.Zip();
}

void Adventure_t::ReadDatabaseFile() {
  // Tested outside the try block, so this exception leaves directly and is not caught and wrapped
  // again below.
  if (!win::FileExists(mDatabaseFilePath)) BASE_THROW(FailedRead_t, mDatabaseFilePath, std::wstring());
  try {
    doc::Input_t in(mDatabaseFilePath, false);
    // Fills the database the adventure already owns instead of replacing it, so the undo journal
    // bound to it stays valid.
    mDatabase->read(in);
  } catch (glo::Exception_t const& e) {
    BASE_THROW(FailedRead_t, mDatabaseFilePath, e.Message());
  } catch (...) {
    BASE_THROW(FailedRead_t, mDatabaseFilePath, std::wstring());
  }
}

}  // namespace adv
