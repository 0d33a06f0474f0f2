// The small values an adventure is described by: the metadata the user edits (restored
// whole by one undo step of a metadata change), a review, the adventure's state on the
// service and the progress of a transfer with the service.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GDB_TrackId.h"
#include "GDB_WaypointId.h"
#include "GLO_Optional.h"
#include "GLO_Time.h"

namespace adv {

// What the user edits of an adventure. The setters store what they are given; limits are
// applied by the validation helpers before anything goes to the service.
class AdventureMetadata_t {
 public:
  AdventureMetadata_t() = default;

  gdb::TrackId_t const& MainTrackId() const { return mMainTrackId; }
  void MainTrackId(gdb::TrackId_t const& id) { mMainTrackId = id; }
  glo::Optional_t<gdb::WaypointId_t> const& CoverPhotoId() const { return mCoverPhotoId; }
  void CoverPhotoId(glo::Optional_t<gdb::WaypointId_t> const& id) { mCoverPhotoId = id; }
  std::wstring const& Description() const { return mDescription; }
  void Description(std::wstring const& text) { mDescription = text; }
  std::wstring const& Title() const { return mTitle; }
  void Title(std::wstring const& title) { mTitle = title; }
  std::wstring const& Type() const { return mType; }
  void Type(std::wstring const& type) { mType = type; }
  std::vector<std::wstring> const& Tags() const { return mTags; }
  void Tags(std::vector<std::wstring> const& tags) {
    if (&tags != &mTags) mTags = tags;
  }
  // 1 to 5; other values are kept as given.
  std::uint32_t Difficulty() const { return mDifficulty; }
  void Difficulty(std::uint32_t difficulty) { mDifficulty = difficulty; }

 private:
  gdb::TrackId_t mMainTrackId;
  glo::Optional_t<gdb::WaypointId_t> mCoverPhotoId;
  std::wstring mDescription;
  std::wstring mTitle;
  std::wstring mType;
  std::vector<std::wstring> mTags;
  std::uint32_t mDifficulty = 1;
};

// One review of an adventure.
class Comment_t {
 public:
  Comment_t() = default;
  Comment_t(std::wstring reviewer, glo::Optional_t<glo::Time_t> const& timeStamp, std::wstring title,
            std::wstring text, std::wstring url)
      : mReviewer(std::move(reviewer)),
        mTimeStamp(timeStamp),
        mTitle(std::move(title)),
        mText(std::move(text)),
        mUrl(std::move(url)) {}

  std::wstring const& Reviewer() const { return mReviewer; }
  void Reviewer(std::wstring const& text) { mReviewer = text; }
  glo::Optional_t<glo::Time_t> const& TimeStamp() const { return mTimeStamp; }
  void TimeStamp(glo::Optional_t<glo::Time_t> const& time) { mTimeStamp = time; }
  std::wstring const& Title() const { return mTitle; }
  void Title(std::wstring const& text) { mTitle = text; }
  // The review's full text, which the comment list shows.
  std::wstring const& Text() const { return mText; }
  void Text(std::wstring const& text) { mText = text; }
  std::wstring const& Url() const { return mUrl; }
  void Url(std::wstring const& text) { mUrl = text; }

  // Every text equal code unit by code unit, and the time stamps both unset or equal.
  bool Equals(Comment_t const& other) const;

 private:
  std::wstring mReviewer;
  glo::Optional_t<glo::Time_t> mTimeStamp;
  std::wstring mTitle;
  std::wstring mText;
  std::wstring mUrl;
};

// The adventure's state on the service: 0 draft, 1 active, 2 archived.
using ServerState_t = std::int32_t;
inline constexpr ServerState_t gcServerStateDraft = 0;
inline constexpr ServerState_t gcServerStateActive = 1;
inline constexpr ServerState_t gcServerStateArchived = 2;

// Progress of a transfer between an adventure and the service; stored and copied only.
struct TransferProgress_t {
  std::int32_t mValue = 0;
  std::wstring mText1;
  std::wstring mText2;
};

}  // namespace adv
