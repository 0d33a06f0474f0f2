/*
 * Holds one search result and derives from it the paths, URLs and image names that belong to it.
 * The preview track takes three steps: PreviewTrackUrl() names the source, PreviewTrackFilePath()
 * names the cache file, and SetPreviewTrackFromFile() loads that file. Nothing here downloads, so
 * the caller has to store the file before asking for the load.
 */
#include "ADV_AdventureSummary.h"

#include "ADV_Constants.h"
#include "ADV_Utilities.h"
#include "DOC_Document.h"
#include "GDB_Database.h"
#include "GDB_Name.h"
#include "GDB_Registry.h"
#include "WIN_FileOps.h"
#include "WIN_Folders.h"

namespace adv {

// The strings are taken by value and moved into place. The preview track is no parameter and stays
// default-built until it is loaded from the cache.
AdventureSummary_t::AdventureSummary_t(std::string serverId, std::wstring title, std::wstring description,
                                       std::wstring type, std::uint32_t difficulty, std::uint32_t length,
                                       glo::Optional_t<glo::TimeSpan_t> const& duration,
                                       geo::Box_t const& boundingBox, geo::Position_t const& startPosition,
                                       std::wstring owner, std::wstring authorDisplayName,
                                       glo::Optional_t<float> const& rating, std::uint32_t ratingCount,
                                       glo::Optional_t<glo::Time_t> const& publishDate,
                                       std::wstring webPreviewUrl, std::wstring baseUrl, std::wstring coverArt)
    : mServerId(std::move(serverId)),
      mTitle(std::move(title)),
      mDescription(std::move(description)),
      mType(std::move(type)),
      mDifficulty(difficulty),
      mLength(length),
      mDuration(duration),
      mBoundingBox(boundingBox),
      mStartPosition(startPosition),
      mOwner(std::move(owner)),
      mAuthorDisplayName(std::move(authorDisplayName)),
      mRating(rating),
      mRatingCount(ratingCount),
      mPublishDate(publishDate),
      mWebPreviewUrl(std::move(webPreviewUrl)),
      mBaseUrl(std::move(baseUrl)),
      mCoverArt(std::move(coverArt)) {}

// Enough for Equals(), which needs only the id; difficulty stays 1, length and rating count 0.
AdventureSummary_t::AdventureSummary_t(std::string const& serverId) : mServerId(serverId) {}

AdventureSummary_t::~AdventureSummary_t() = default;

std::wstring AdventureSummary_t::Author() const { return mAuthorDisplayName.empty() ? mOwner : mAuthorDisplayName; }

std::wstring AdventureSummary_t::PreviewTrackFilePath() const {
  std::wstring const folder = win::ApplicationCachePath(L"AdventurePreviewTracks");
  win::EnsureValidPath(folder);
  // No separator is added here, so the folder path has to end in one already.
  return folder + IdFileName(mServerId) + L".gdb";
}

std::wstring AdventureSummary_t::PreviewTrackUrl() const {
  std::wstring url = mBaseUrl;
  // The empty test guards back(), which is undefined on an empty string. "base/a" and "base/a/"
  // both give "base/a/previewTrack.gdb".
  if (url.empty() || url.back() != L'/') url += L'/';
  return url + gcAdventurePreviewTrackGdbFilename;
}

void AdventureSummary_t::SetPreviewTrackFromFile() {
  std::wstring const path = PreviewTrackFilePath();
  gdb::Database_t database(gdb::Registry().DatabaseName(), gdb::Registry().DatabaseWaypointNameLength());
  if (win::FileExists(path)) {
    try {
      doc::Input_t in(path, false);
      database.read(in);
    } catch (...) {
      // A damaged cache file gives what was read before the damage.
    }
  }
  // A missing file leaves the local database empty, so this one test covers that case as well as a
  // file without tracks.
  if (database.trk_begin() != database.trk_end()) mPreviewTrack = database.trk_begin()->second;
}

std::wstring AdventureSummary_t::TypeImageName() const { return ActivityTypeImageName(mType); }

std::wstring AdventureSummary_t::TypeSmallImageName() const { return ActivityTypeSmallImageName(mType); }

// The adv:: prefix is needed: the bare name would find this member, which takes no arguments.
std::wstring AdventureSummary_t::CoverArtImageUrl() const { return adv::CoverArtImageUrl(mBaseUrl, mCoverArt); }

}  // namespace adv
