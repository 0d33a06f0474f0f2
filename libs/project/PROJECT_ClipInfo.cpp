/*
 * Creates clips from a recording or from a saved dictionary, writes them back, and keeps their
 * trimming, playback rate, preview image and cached track data consistent. Start and trimmed
 * duration are stored in played time, that is, source time divided by the playback rate, and the
 * "original" methods multiply the rate back in. Both creators attach the recording's record, let
 * initWithMovie fill in what the movie knows, and then watch the record for changes. Edits to
 * trimming or rate drop the preview and tell the project that its clip ranges are out of date; the
 * ranges are recomputed when next asked for. A generation counter lets a preview drawn in the
 * background notice that the clip changed meanwhile.
 */
#include "PROJECT_ClipInfo.h"

#include <unistd.h>

#include <cmath>
#include <string_view>

#include "AV_Asset.h"
#include "BASE_FileManager.h"
#include "BASE_String.h"
#include "GDB_Track.h"
#include "KAV_AssetAdditions.h"
#include "KAV_ClipTrackInfo.h"
#include "PROJECT_AppDelegate.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_ClipPreviewImage.h"
#include "PROJECT_PlistFields.h"
#include "PROJECT_ProjectInfoIntf.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TransitionInfo.h"
#include "WIN_Guid.h"
#include "WIN_SystemInfo.h"

namespace project_clip_info {

// The common timescale that Normalized gives to stored durations.
constexpr int32_t kNanoseconds = 1000000000;

std::wstring Wide(const std::string& text) { return base::string::WStringWithNSString(text); }

// Value and scale are written as they are, so TimeIn reads back exactly the same time without
// rounding.
fnd::PlistValue_t TimeValue(av::Time_t time) {
  fnd::PlistDictionary_t d;
  d["TimeValue"] = fnd::PlistValue_t::Integer(time.value);
  d["TimeScale"] = fnd::PlistValue_t::Integer(time.timescale);
  return fnd::PlistValue_t::Dictionary(std::move(d));
}

using project_plist_fields::BoolAt;
using project_plist_fields::IntegerAt;
using project_plist_fields::NumberAt;

// {"TimeValue", "TimeScale"} as a time of that value and timescale (a scale that is no
// positive 32-bit number gives an invalid time); nothing when missing.
std::optional<av::Time_t> TimeIn(const fnd::PlistDictionary_t& d, const char* key) {
  auto it = d.find(key);
  if (it == d.end()) return std::nullopt;
  const fnd::PlistDictionary_t* time = it->second.GetDictionary();
  if (!time) return std::nullopt;
  const int64_t value = IntegerAt(*time, "TimeValue").value_or(0);
  const int64_t scale = IntegerAt(*time, "TimeScale").value_or(0);
  // The bound is checked before the cast, which would otherwise cut a larger number down to some
  // unrelated 32-bit scale. A missing scale reads as 0 and also ends here.
  if (scale <= 0 || scale > INT32_MAX) return av::gcTimeInvalid;
  return av::Time_t::Make(value, static_cast<int32_t>(scale));
}

bool IsZero(av::Time_t t) { return av::Compare(t, av::gcTimeZero) == 0; }

// Converts the stored time in place, so merely reading a duration can rewrite the field; that is
// why trimmedDuration and originalDuration are not const. A time of 3000/600 becomes
// 5000000000/1000000000, still 5 s.
av::Time_t Normalized(av::Time_t& stored) {
  if (stored.timescale != kNanoseconds) {
    stored = av::ConvertScale(stored, kNanoseconds, av::RoundingMethod_t::quickTime);
  }
  return stored;
}

}  // namespace project_clip_info

namespace pci = project_clip_info;

ProjectInfoIntf_t::~ProjectInfoIntf_t() = default;
int64_t ProjectInfoIntf_t::oneBasedIndexOfClip(const std::shared_ptr<ClipInfo>&) const { return INT64_MAX; }

ClipInfo::ClipInfo() = default;

ClipInfo::~ClipInfo() {
  // A token of 0 means that no observer was registered, as for a clip whose creation stopped
  // early.
  if (mRawMovieInfo && mTrackRotatedObserver != 0) mRawMovieInfo->removeTrackRotatedObserver(mTrackRotatedObserver);
}

void ClipInfo::observeRecord() {
  // weak_from_this gives nothing useful until a shared_ptr owns the clip, so the creators call
  // this after make_shared and not from the constructor. The weak reference keeps the record from
  // holding the clip alive. The record must already be set.
  std::weak_ptr<ClipInfo> weak = weak_from_this();
  mTrackRotatedObserver = mRawMovieInfo->addTrackRotatedObserver([weak]() {
    if (auto clip = weak.lock()) clip->flushTrack();
  });
}

std::shared_ptr<ClipInfo> ClipInfo::initWithRawMovieInfo(const std::shared_ptr<RawMovieInfo>& record,
                                                         const std::shared_ptr<ProjectInfoIntf_t>& project) {
  if (!record) return nullptr;
  auto clip = std::make_shared<ClipInfo>();
  clip->mProject = project;
  clip->assignUniquePreviewImageFilename();
  clip->mRawMovieInfo = record;
  // A zero start and duration mean "not trimmed yet"; initWithMovie replaces the zero duration
  // with the movie's.
  clip->mStartTime = av::Time_t::Make(0, 600);
  clip->mTrimmedDuration = av::Time_t::Make(0, 600);
  clip->mOriginalDuration = av::gcTimeZero;
  // With these two flags set, initWithMovie replaces the 1.0 defaults below by the movie's
  // preferred rate and volume.
  clip->mUseDefaultRate = true;
  clip->mUseDefaultVolume = true;
  clip->setVolume(1.0);
  clip->mPlaybackRate = 1.0;
  clip->setShowAllOverlays(true);
  clip->initWithMovie();
  clip->observeRecord();
  return clip;
}

// Returns null when the record's name is missing or unusable or the record cannot be read; other
// missing fields fall back to defaults. With loadMovie false the movie is not opened, and the
// times stay as they were stored.
std::shared_ptr<ClipInfo> ClipInfo::initWithDictionary(const fnd::PlistDictionary_t& d,
                                                       const std::shared_ptr<ProjectInfoIntf_t>& project,
                                                       bool loadMovie, const RawMovieInfoCache_t& cache) {
  auto movieId = d.find("MovieId");
  if (movieId == d.end() || !movieId->second.GetString()) return nullptr;
  // The clip folder's name: a plain name inside the clip-record folder.
  const std::wstring id = pci::Wide(*movieId->second.GetString());
  // The name becomes part of a path just below, so anything that could lead out of the record
  // folder is refused: "..", for example, or "a/b".
  if (id.empty() || id == L"." || id == L".." || id.find(L'/') != std::wstring::npos) {
    win::Log(L"WARNING: refused the clip with the record name \"" + id + L"\", which names no clip folder");
    return nullptr;
  }
  auto clip = std::make_shared<ClipInfo>();
  clip->mProject = project;
  const std::wstring recordPath = app::AppRawMovieInfosPath() + id + L"/movie.plist";
  // Records are cached by full path, so clips of the same recording can share one record object.
  // An empty cache entry is treated like a missing one and the file is read.
  if (auto cached = cache.find(recordPath); cached != cache.end() && cached->second) {
    clip->mRawMovieInfo = cached->second;
  } else {
    clip->mRawMovieInfo = RawMovieInfo::initWithInfoFile(recordPath);
  }
  if (!clip->mRawMovieInfo) return nullptr;
  auto previewName = d.find("PreviewFilename");
  const std::wstring preview =
      previewName != d.end() && previewName->second.GetString() ? pci::Wide(*previewName->second.GetString()) : L"";
  if (isPreviewImageFilename(preview)) {
    clip->mPreviewImageFilename = preview;
  } else {
    // Only a name that is present but unacceptable is worth a warning; a missing one is replaced
    // silently.
    if (previewName != d.end()) {
      win::Log(L"WARNING: clip of record " + id + L": the preview file name \"" + preview +
               L"\" is not one the program gives; the clip gets a new one");
    }
    clip->assignUniquePreviewImageFilename();
  }
  clip->mStartTime = pci::TimeIn(d, "Start").value_or(av::gcTimeZero);
  clip->mTrimmedDuration = pci::TimeIn(d, "TrimmedDuration").value_or(av::gcTimeZero);
  if (auto volume = pci::NumberAt(d, "Volume")) {
    clip->mVolume = *volume;
  } else {
    clip->mVolume = 1.0;
    // Marks the 1.0 as a placeholder, which initWithMovie overrides with the movie's own volume.
    // The rate below works the same way.
    clip->mUseDefaultVolume = true;
  }
  if (auto rate = pci::NumberAt(d, "Rate")) {
    clip->mPlaybackRate = *rate;
  } else {
    clip->mPlaybackRate = 1.0;
    clip->mUseDefaultRate = true;
  }
  // Overlays are on unless the dictionary says otherwise, so a missing key leaves its overlay
  // showing.
  clip->setShowAllOverlays(true);
  if (const bool* b = pci::BoolAt(d, "ShowAltitudeOverlay")) clip->mShowAltitudeOverlay = *b;
  if (const bool* b = pci::BoolAt(d, "ShowSpeedOverlay")) clip->mShowSpeedOverlay = *b;
  if (const bool* b = pci::BoolAt(d, "ShowHeartRateOverlay")) clip->mShowHeartRateOverlay = *b;
  if (const bool* b = pci::BoolAt(d, "ShowCadenceOverlay")) clip->mShowCadenceOverlay = *b;
  if (auto start = pci::NumberAt(d, "StatsTrackStartTime")) clip->mRawStatsTrackStartTime.Value(*start);
  if (loadMovie) clip->initWithMovie();
  clip->observeRecord();
  return clip;
}

// The counterpart of initWithDictionary. Zero times are left out, since a missing time reads back
// as zero.
fnd::PlistDictionary_t ClipInfo::serializableInfo() {
  using fnd::PlistValue_t;
  fnd::PlistDictionary_t d;
  d["MovieId"] = PlistValue_t::String(base::string::StringWithWString(mRawMovieInfo ? mRawMovieInfo->uniqueId() : L""));
  if (!mPreviewImageFilename.empty()) {
    d["PreviewFilename"] = PlistValue_t::String(base::string::StringWithWString(mPreviewImageFilename));
  }
  if (mStartTime.value != 0) d["Start"] = pci::TimeValue(mStartTime);
  // Going through trimmedDuration saves the duration in nanoseconds, while the start keeps
  // whatever timescale it has.
  const av::Time_t trimmed = trimmedDuration();
  if (trimmed.value != 0) d["TrimmedDuration"] = pci::TimeValue(trimmed);
  // Volume and rate are always written, so a clip loaded again takes these values and not the
  // default of 1.0.
  d["Volume"] = PlistValue_t::Real(mVolume);
  d["Rate"] = PlistValue_t::Real(mPlaybackRate);
  d["ShowAltitudeOverlay"] = PlistValue_t::Boolean(mShowAltitudeOverlay);
  d["ShowSpeedOverlay"] = PlistValue_t::Boolean(mShowSpeedOverlay);
  d["ShowHeartRateOverlay"] = PlistValue_t::Boolean(mShowHeartRateOverlay);
  d["ShowCadenceOverlay"] = PlistValue_t::Boolean(mShowCadenceOverlay);
  if (mRawStatsTrackStartTime.IsKnown()) d["StatsTrackStartTime"] = PlistValue_t::Real(mRawStatsTrackStartTime.Value());
  return d;
}

void ClipInfo::initWithMovie() {
  // Set before anything can fail: it records that the attempt was made, not that the movie loaded.
  mDidInitWithMovie = true;
  if (!mRawMovieInfo) return;
  const std::shared_ptr<av::Asset_t> movie = mRawMovieInfo->movie();
  if (!movie) {
    win::Log(L"Failed to load movie from \"" + mRawMovieInfo->moviePath() + L"\"");
    return;
  }
  const av::Time_t duration = movie->duration();
  // Zero means no duration was chosen, so the whole movie is taken; a duration from a saved
  // project is kept.
  if (pci::IsZero(mTrimmedDuration)) mTrimmedDuration = duration;
  if (pci::IsZero(mStartTime)) {
    // Zero is the same moment at any scale, so the start can take the duration's timescale without
    // moving.
    mStartTime.timescale = mTrimmedDuration.timescale;
    if (mStartTime.timescale == 0) mStartTime.timescale = duration.timescale;
  }
  if (mUseDefaultVolume) setVolume(static_cast<double>(movie->preferredVolume()));
  if (mUseDefaultRate) mPlaybackRate = static_cast<double>(movie->preferredRate());
  mOriginalDuration = duration;
  const av::AssetTrack_t* video = kav::FirstTrackOfMediaType(*movie, av::MediaType_t::video);
  mFrameSize = video ? video->naturalSize : cg::Size_t{};

  const int64_t version = mRawMovieInfo->rawMovieAppVersion();
  bool shift = false;
  // The search for the first image is skipped only for records with a version above 2399 whose
  // check flag is off. Older records are searched on each call.
  if (!(version > 2399 && !mRawMovieInfo->checkForBadFrame())) {
    const av::Time_t old = mRawMovieInfo->badFramesDuration();
    const av::Time_t first = kav::TimeOfFirstImageForTimeRange(*movie, av::TimeRange_t::Make(av::gcTimeZero, duration));
    if (first.IsValid()) {
      mRawMovieInfo->setBadFramesDuration(first);
      // For an older record, a start lying exactly on the old end of the bad frames was not
      // trimmed by hand. It then follows the newly found first image, even if that lies earlier.
      shift = version <= 2399 && av::Compare(mStartTime, old) == 0 && av::Compare(first, old) != 0;
      mRawMovieInfo->setCheckForBadFrame(false);
      app::ReportRawMovieInfoUpdate(mRawMovieInfo);
    }
  }
  // Nothing more to do when the start already lies at or after the first image, unless it has to
  // follow a corrected one.
  if (!shift && av::Compare(mRawMovieInfo->badFramesDuration(), mStartTime) <= 0) return;
  const av::Time_t bad = mRawMovieInfo->badFramesDuration();
  const av::Time_t delta = av::Subtract(bad, mStartTime);
  mStartTime = bad;
  // Taking the shift off the duration keeps the end in place. A start of 0 with 10 s moves to 0.2
  // s with 9.8 s; a start moving back from 0.1 to 0.05 s gains 0.05 s.
  mTrimmedDuration = av::Subtract(mTrimmedDuration, delta);
  app::ReportRawMovieInfoUpdate(mRawMovieInfo);
}

// ---- Trimming and rate ----

void ClipInfo::invalidateProjectRanges() {
  if (auto owner = project()) owner->invalidateClipTimeRanges();
}

// The fraction is the part to cut off, measured on what is left now and not on the whole movie.
// With start 2 s and duration 10 s, 0.25 cuts 2.5 s and gives 4.5 s and 7.5 s; the end stays at 12
// s.
void ClipInfo::trimLeftAtPercentage(double fraction) {
  // NaN needs its own test, because both comparisons are false for it.
  if (fraction > 1 || fraction < 0 || std::isnan(fraction)) {
    win::Log(L"WARNING: trimLeftAtPercentage passed invalid percentage " + std::to_wstring(fraction));
    return;
  }
  const av::Time_t cut = av::MultiplyByFloat64(trimmedDuration(), fraction);
  mStartTime = av::Add(mStartTime, cut);
  mTrimmedDuration = av::Subtract(mTrimmedDuration, cut);
  flushPreviewImage();
  flushTrack();
  invalidateProjectRanges();
}

void ClipInfo::trimRightAtPercentage(double fraction) {
  if (fraction > 1 || fraction < 0 || std::isnan(fraction)) {
    win::Log(L"WARNING: trimRightAtPercentage passed invalid percentage " + std::to_wstring(fraction));
    return;
  }
  // Here the fraction is the part to keep, unlike in trimLeftAtPercentage: 0.75 of 10 s leaves 7.5
  // s, and the start does not move.
  mTrimmedDuration = av::MultiplyByFloat64(trimmedDuration(), fraction);
  flushPreviewImage();
  flushTrack();
  invalidateProjectRanges();
}

void ClipInfo::clearTrimming() {
  mStartTime = mRawMovieInfo ? mRawMovieInfo->badFramesDuration() : av::gcTimeZero;
  mTrimmedDuration = originalDuration();
  // The full length leaves out the bad frames at the front: a 20 s movie with 0.2 s of them gives
  // 19.8 s, which the division below turns into 9.9 s at rate 2.
  if (mStartTime.value > 0) mTrimmedDuration = av::Subtract(mTrimmedDuration, mStartTime);
  mStartTime = av::MultiplyByFloat64(originalStartTime(), 1.0 / mPlaybackRate);
  mTrimmedDuration = av::MultiplyByFloat64(mTrimmedDuration, 1.0 / mPlaybackRate);
  flushPreviewImage();
  flushTrack();
  invalidateProjectRanges();
}

// Compares source lengths, so changing the rate alone does not count as trimming, nor does leaving
// out the bad frames.
bool ClipInfo::hasTrimming() {
  const av::Time_t bad = mRawMovieInfo ? mRawMovieInfo->badFramesDuration() : av::gcTimeZero;
  return av::Compare(originalTrimmedDuration(), av::Subtract(originalDuration(), bad)) == -1;
}

void ClipInfo::setPlaybackRate(double rate) {
  // Both times are worked out before the rate changes, because the "original" methods use the old
  // one. A start of 4 s at rate 1 becomes 2 s at rate 2, and the same source moment is still
  // selected. The new rate is a divisor and must not be zero.
  const av::Time_t start = av::MultiplyByFloat64(originalStartTime(), 1.0 / rate);
  const av::Time_t trimmed = av::MultiplyByFloat64(originalTrimmedDuration(), 1.0 / rate);
  mStartTime = start;
  mTrimmedDuration = trimmed;
  mPlaybackRate = rate;
  flushPreviewImage();
  invalidateProjectRanges();
}

// ---- Times ----

av::Time_t ClipInfo::trimmedDuration() { return pci::Normalized(mTrimmedDuration); }
av::Time_t ClipInfo::originalDuration() { return pci::Normalized(mOriginalDuration); }
av::Time_t ClipInfo::endTime() { return av::Add(startTime(), trimmedDuration()); }
// From played time back to source time: a stored start of 2 s at rate 2 is second 4 of the
// recording.
av::Time_t ClipInfo::originalStartTime() const { return av::MultiplyByFloat64(mStartTime, mPlaybackRate); }
av::Time_t ClipInfo::originalTrimmedDuration() { return av::MultiplyByFloat64(trimmedDuration(), mPlaybackRate); }
av::Time_t ClipInfo::originalEndTime() { return av::MultiplyByFloat64(endTime(), mPlaybackRate); }

// Lets the project recompute outdated ranges first, so a caller can read this right after an edit.
// A clip without a project returns its last stored range.
av::TimeRange_t ClipInfo::timeRangeInMovie() {
  if (auto owner = project()) owner->validateClipTimeRangesIfNeeded();
  return mTimeRangeInMovie;
}

// Looks only at the stored range and, unlike timeRangeInMovie, does not make the project recompute
// it.
bool ClipInfo::isTimeRangeInMovieValid() const { return !av::Equal(mTimeRangeInMovie, av::gcTimeRangeInvalid); }

av::Time_t ClipInfo::endTimeInMovie() { return av::GetEnd(timeRangeInMovie()); }

// The middle of the overlap with the clip before: a clip starting at 10 s with a 1 s transition
// gives 10.5 s, where postOverlapStartTimeInMovie gives 11 s.
av::Time_t ClipInfo::midOverlapStartTimeInMovie() {
  av::Time_t start = timeRangeInMovie().start;
  if (mTransitionIn && mTransitionIn->hasTransition()) {
    start = av::Add(start, av::MultiplyByFloat64(mTransitionIn->durationTime(), 0.5));
  }
  return start;
}

av::Time_t ClipInfo::postOverlapStartTimeInMovie() {
  av::Time_t start = timeRangeInMovie().start;
  if (mTransitionIn && mTransitionIn->hasTransition()) start = av::Add(start, mTransitionIn->durationTime());
  return start;
}

double ClipInfo::recordedRate() const { return mRawMovieInfo ? mRawMovieInfo->recordedRate() : 1.0; }

// ---- Other state ----

bool ClipInfo::showAllOverlays() const {
  // True as soon as one overlay is on, although setShowAllOverlays switches all four together.
  return mShowAltitudeOverlay || mShowSpeedOverlay || mShowHeartRateOverlay || mShowCadenceOverlay;
}

void ClipInfo::setShowAllOverlays(bool show) {
  mShowAltitudeOverlay = show;
  mShowSpeedOverlay = show;
  mShowHeartRateOverlay = show;
  mShowCadenceOverlay = show;
}

// A null pointer and an unknown value both clear the stored time.
void ClipInfo::setRawStatsTrackStartTime(const glo::Optional_t<double>* time) {
  if (time && time->IsKnown()) {
    mRawStatsTrackStartTime.Value(time->Value());
  } else {
    mRawStatsTrackStartTime.MakeUnknown();
  }
}

bool ClipInfo::isEqual(const ClipInfo* other) {
  if (other == nullptr) return false;
  if (other == this) return true;
  // The cast is needed because trimmedDuration may convert the other clip's stored duration; the
  // length itself is kept.
  ClipInfo& that = const_cast<ClipInfo&>(*other);
  const bool recordsEqual = mRawMovieInfo == that.mRawMovieInfo ||
                            (mRawMovieInfo && mRawMovieInfo->isEqual(that.mRawMovieInfo.get()));
  return recordsEqual && av::Compare(trimmedDuration(), that.trimmedDuration()) == 0 &&
         av::Compare(mStartTime, that.mStartTime) == 0 && std::fabs(mVolume - that.mVolume) < 0.01 &&
         std::fabs(mPlaybackRate - that.mPlaybackRate) < 0.01 &&
         mPreviewImageFilename == that.mPreviewImageFilename;
}

// ---- Preview and track caches ----

void ClipInfo::assignUniquePreviewImageFilename() {
  // The result has to satisfy isPreviewImageFilename, because flushPreviewImage deletes only files
  // with such names.
  mPreviewImageFilename = base::string::WStringWithNSString(win::CreateGUID()) + L".png";
}

// A stored name of any other form could name another file of the project folder (the
// titles, a dock, the project file), which dropping the preview would delete.
bool ClipInfo::isPreviewImageFilename(const std::wstring& name) {
  static constexpr std::wstring_view kExtension = L".png";
  constexpr size_t kGuidLength = 36;
  if (name.size() != kGuidLength + kExtension.size() || name.compare(kGuidLength, std::wstring::npos, kExtension) != 0)
    return false;
  for (size_t i = 0; i < kGuidLength; ++i) {
    const wchar_t c = name[i];
    // Hyphens split the 36 characters into groups of 8, 4, 4, 4 and 12. The other characters must
    // be digits or capital A to F, so lowercase letters are refused.
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? c != L'-' : !((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'))) return false;
  }
  return true;
}

// Draws the image before returning and keeps it. If drawing gives nothing, nothing is kept, and
// the next call tries again.
std::shared_ptr<ClipPreviewImage> ClipInfo::previewImage() {
  if (mPreviewImage) return mPreviewImage;
  if (mPreviewImageFilename.empty()) assignUniquePreviewImageFilename();
  mPreviewImage = ClipPreviewImage::initWithClipInfo(*this);
  return mPreviewImage;
}

void ClipInfo::previewImageAsync(std::function<void(std::shared_ptr<ClipPreviewImage>)> done) {
  if (mPreviewImage) {
    if (done) done(mPreviewImage);
    return;
  }
  // Even an empty callback is listed, because a non-empty list is what shows that a drawing is
  // under way.
  mPreviewWaiters.push_back(std::move(done));
  // One drawing at a time; the later callers wait for it.
  if (mPreviewWaiters.size() == 1) startPreviewImage();
}

void ClipInfo::startPreviewImage() {
  if (mPreviewImageFilename.empty()) assignUniquePreviewImageFilename();
  // Taken when the drawing starts and compared when it ends; flushPreviewImage raises the counter,
  // so a difference means the clip changed in between.
  const uint64_t generation = mPreviewGeneration;
  std::weak_ptr<ClipInfo> weak = weak_from_this();
  ClipPreviewImage::initWithClipInfoAsync(*this, [weak, generation](std::shared_ptr<ClipPreviewImage> item) {
    const std::shared_ptr<ClipInfo> self = weak.lock();
    // The clip may be gone by the time the drawing ends; its waiters went with it and are not
    // called.
    if (!self) return;
    if (generation != self->mPreviewGeneration) {
      // The clip was trimmed or its rate changed while the item was drawn: the item and the
      // file it may have written show the old clip.
      self->flushPreviewImage();
      // The waiters stay listed and get the result of the new drawing, which starts with the
      // generation number as raised by the flush.
      self->startPreviewImage();
      return;
    }
    // previewImage may have made an image in the meantime; that one is kept and handed to the
    // waiters.
    if (!self->mPreviewImage) self->mPreviewImage = item;
    // The list is emptied before the callbacks run, so one that calls previewImageAsync again
    // neither disturbs this loop nor waits for a drawing that has already ended. When drawing
    // failed, the waiters receive null.
    auto waiters = std::move(self->mPreviewWaiters);
    self->mPreviewWaiters.clear();
    for (auto& waiter : waiters) {
      if (waiter) waiter(self->mPreviewImage);
    }
  });
}

void ClipInfo::flushPreviewImage() {
  mPreviewImage.reset();
  // Raised before the early returns below, so a running drawing is discarded even when there is no
  // file to delete.
  ++mPreviewGeneration;
  const std::shared_ptr<ProjectInfoIntf_t> owner = project();
  // Only a file the clip named itself, directly in the project folder.
  if (!owner || !isPreviewImageFilename(mPreviewImageFilename)) return;
  const std::wstring root = owner->rootPath();
  if (root.empty()) return;
  ::unlink(base::file::platform::SystemPath(app::JoinPath(root, mPreviewImageFilename)).c_str());
}

// Also runs through the observer set up in observeRecord, whenever the record reports a change of
// its track's rotation.
void ClipInfo::flushTrack() {
  mTrackInfo.reset();
  flushPreviewImage();
}

// Has to be called while the clip can still reach its project, which both steps ask for.
void ClipInfo::willBeRemovedFromProject() {
  invalidateProjectRanges();
  flushPreviewImage();
}

void ClipInfo::validateTrackTimeOffset() {
  const double movieSeconds = av::GetSeconds(originalDuration());
  if (std::isnan(movieSeconds) || !mRawMovieInfo) return;
  const gdb::Track_t* track = mRawMovieInfo->track();
  // The elapsed time read below is one of the track's statistics, so they are brought up to date
  // first.
  track->RecalcStats();
  if (!track->TotalElapsedTime().IsKnown()) return;
  const double span = track->TotalElapsedTime().Value().Seconds();
  const double offset = mRawMovieInfo->trackTimeOffset().value_or(0.0);
  // An offset outside these limits is set back to 0. With a track of 3600 s and a movie of 60 s,
  // offsets from -60 to 3660 s are kept, while 4000 s is reset.
  if (offset > span + movieSeconds || offset < -movieSeconds) {
    mRawMovieInfo->setTrackTimeOffset(0.0);
    app::ReportRawMovieInfoUpdate(mRawMovieInfo);
  }
}
