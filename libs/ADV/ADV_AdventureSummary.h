// One adventure found by a search of the adventure service, with the preview track that
// is downloaded for it into the preview-track cache.
#pragma once

#include <cstdint>
#include <string>

#include "GDB_Track.h"
#include "GEO_Box.h"
#include "GEO_Position.h"
#include "GLO_NonCopyable.h"
#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"
#include "GLO_Time.h"

namespace adv {

class AdventureSummary_t : public glo::NonCopyable_t, public glo::ThreadSafeRefCounter_t {
 public:
  AdventureSummary_t(std::string serverId, std::wstring title, std::wstring description, std::wstring type,
                     std::uint32_t difficulty, std::uint32_t length,
                     glo::Optional_t<glo::TimeSpan_t> const& duration, geo::Box_t const& boundingBox,
                     geo::Position_t const& startPosition, std::wstring owner, std::wstring authorDisplayName,
                     glo::Optional_t<float> const& rating, std::uint32_t ratingCount,
                     glo::Optional_t<glo::Time_t> const& publishDate, std::wstring webPreviewUrl,
                     std::wstring baseUrl, std::wstring coverArt);
  explicit AdventureSummary_t(std::string const& serverId);
  ~AdventureSummary_t() override;

  gdb::Track_t const& PreviewTrack() const { return mPreviewTrack; }
  std::string const& ServerId() const { return mServerId; }
  std::wstring const& Title() const { return mTitle; }
  std::wstring const& Description() const { return mDescription; }
  std::wstring const& Type() const { return mType; }
  std::uint32_t Difficulty() const { return mDifficulty; }
  std::uint32_t Length() const { return mLength; }
  glo::Optional_t<glo::TimeSpan_t> const& Duration() const { return mDuration; }
  geo::Box_t const& BoundingBox() const { return mBoundingBox; }
  geo::Position_t const& StartPosition() const { return mStartPosition; }
  std::wstring const& Owner() const { return mOwner; }
  std::wstring const& AuthorDisplayName() const { return mAuthorDisplayName; }
  glo::Optional_t<float> const& Rating() const { return mRating; }
  std::uint32_t RatingCount() const { return mRatingCount; }
  glo::Optional_t<glo::Time_t> const& PublishDate() const { return mPublishDate; }
  std::wstring const& WebPreviewUrl() const { return mWebPreviewUrl; }
  std::wstring const& BaseUrl() const { return mBaseUrl; }
  std::wstring const& CoverArt() const { return mCoverArt; }

  // The display name, or the owner when it is empty.
  std::wstring Author() const;
  // "<cache>/AdventurePreviewTracks/<server id>.gdb"; the id is escaped so that it names
  // one plain file of that folder. Makes the folder.
  std::wstring PreviewTrackFilePath() const;
  // The base URL, "/" unless it already ends in one, then "previewTrack.gdb".
  std::wstring PreviewTrackUrl() const;
  // Takes the first track of the cached file; without a file, or one without tracks, the
  // preview track stays as it was. Read failures are ignored.
  void SetPreviewTrackFromFile();
  std::wstring TypeImageName() const;
  std::wstring TypeSmallImageName() const;
  bool HasCoverArtImage() const { return !mBaseUrl.empty() && !mCoverArt.empty(); }
  std::wstring CoverArtImageUrl() const;
  // Equal server ids, byte for byte; nothing else is compared.
  bool Equals(AdventureSummary_t const& other) const { return mServerId == other.mServerId; }

 private:
  gdb::Track_t mPreviewTrack;
  std::string mServerId;
  std::wstring mTitle;
  std::wstring mDescription;
  std::wstring mType;
  std::uint32_t mDifficulty = 1;
  std::uint32_t mLength = 0;
  glo::Optional_t<glo::TimeSpan_t> mDuration;
  geo::Box_t mBoundingBox;
  geo::Position_t mStartPosition;
  std::wstring mOwner;
  std::wstring mAuthorDisplayName;
  glo::Optional_t<float> mRating;
  std::uint32_t mRatingCount = 0;
  glo::Optional_t<glo::Time_t> mPublishDate;
  std::wstring mWebPreviewUrl;
  std::wstring mBaseUrl;
  std::wstring mCoverArt;
};

}  // namespace adv
