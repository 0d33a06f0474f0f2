// The clip list of a project: inserting and removing clips with the transitions that join
// them, the clips' places in the movie, the time queries, and the titles that follow edits
// of movie time.
#include <climits>

#include "AV_TimeRange.h"
#include "NOTIFICATION_Center.h"
#include "PROJECT_AppDelegate.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TransitionInfo.h"
#include "WIN_SystemInfo.h"

namespace project_project_clips {

constexpr int cDefaultTransitionType = 0;
constexpr float cDefaultTransitionDuration = 0.5f;

// Either clip may be null: there is no outgoing clip before the first one and no incoming clip
// after the last.
std::shared_ptr<AbstractTransitionInfo> DefaultTransition(const std::shared_ptr<ClipInfo>& out,
                                                          const std::shared_ptr<ClipInfo>& in) {
  return TransitionInfoFactory::sharedFactory().createWithFadeOutClip(out, in, cDefaultTransitionType,
                                                                      cDefaultTransitionDuration);
}

// Sets the transition between two neighbours (either may be none) on both, dropping the
// neighbours' cached pieces of track, which depend on the overlap.
void Join(const std::shared_ptr<ClipInfo>& prev, const std::shared_ptr<ClipInfo>& next) {
  // One object serves both sides. validateClipTimeRangesIfNeeded reads the overlap from the
  // incoming side and originalStartTimeOfClip from the outgoing side, so two separate transitions
  // could make them disagree.
  auto transition = DefaultTransition(prev, next);
  if (prev) {
    prev->setTransitionOut(transition);
    prev->flushTrack();
  }
  if (next) {
    next->setTransitionIn(transition);
    next->flushTrack();
  }
}

}  // namespace project_project_clips

namespace ppc = project_project_clips;

// ---- The clip list ----

std::optional<size_t> ProjectInfo::indexOfClip(const std::shared_ptr<ClipInfo>& clip) const {
  if (!clip) return std::nullopt;
  for (size_t i = 0; i < mClips.size(); ++i) {
    // Clips are compared by identity, not by content, so a clip that was passed to insertClip is
    // not found afterwards; the copy that insertClip returned is.
    if (mClips[i] == clip) return i;
  }
  return std::nullopt;
}

// The list takes a rebuilt copy and leaves the caller's clip out of it. The caller has to run
// clipsChanged afterwards; leaving that out here lets insertClips do it once for a whole batch.
// Null comes back, with the list untouched, when no copy could be made.
std::shared_ptr<ClipInfo> ProjectInfo::insertClipWithoutUpkeep(const std::shared_ptr<ClipInfo>& clip, size_t index) {
  std::shared_ptr<ClipInfo> copy = clipInfoFromClipInfo(clip);
  if (!copy) return nullptr;
  // A position past the end means append: with 3 clips, index 9 becomes 3. The clamped value is
  // also the one the transitions step needs.
  if (index > mClips.size()) index = mClips.size();
  mClips.insert(mClips.begin() + static_cast<std::ptrdiff_t>(index), copy);
  // The copy must already be in the list, because its neighbours are looked up at index - 1 and
  // index + 1.
  updateTransitionsWhenAddingClip(copy, index);
  return copy;
}

void ProjectInfo::addClip(const std::shared_ptr<ClipInfo>& clip) {
  if (insertClipWithoutUpkeep(clip, mClips.size())) clipsChanged();
}

std::shared_ptr<ClipInfo> ProjectInfo::insertClip(const std::shared_ptr<ClipInfo>& clip, size_t index) {
  std::shared_ptr<ClipInfo> copy = insertClipWithoutUpkeep(clip, index);
  if (copy) clipsChanged();
  return copy;
}

// The indexes are positions in the finished list. The set yields them in ascending order, so a
// later insert does not shift an earlier one: X and Y at {0, 2} in A B give X A B, then X A Y B.
void ProjectInfo::insertClips(const Clips_t& clips, const std::set<size_t>& indexes) {
  if (clips.size() != indexes.size()) {
    win::Log(L"WARNING -[ProjectInfo insertClips:atIndexes:] -- clips and indexes counts don't match!!!!");
    return;
  }
  auto index = indexes.begin();
  for (const auto& clip : clips) insertClipWithoutUpkeep(clip, *index++);
  clipsChanged();
}

void ProjectInfo::removeClip(const std::shared_ptr<ClipInfo>& clip) {
  const std::optional<size_t> index = indexOfClip(clip);
  if (!index) return;
  // This comes before the erase, while index - 1 and index + 1 still name the clips on either
  // side. Removing position 1 of A B C joins A to C; after the erase the same lookup would miss C.
  updateTransitionsWhenRemovingClipAtIndex(*index);
  clip->willBeRemovedFromProject();
  mClips.erase(mClips.begin() + static_cast<std::ptrdiff_t>(*index));
  clipsChanged();
}

void ProjectInfo::removeClipsAtIndexes(const std::set<size_t>& indexes) {
  // Positions outside the list are dropped first, so the loops below can index without checks, and
  // a set with no valid position changes nothing and tells no observer.
  std::set<size_t> removed;
  for (size_t index : indexes) {
    if (index < mClips.size()) removed.insert(index);
  }
  if (removed.empty()) return;
  for (size_t index : removed) mClips[index]->willBeRemovedFromProject();
  // Each run of neighbouring positions is joined as a whole: the clips left on either side
  // get one transition that names only clips that stay.
  for (auto it = removed.begin(); it != removed.end();) {
    // With 6 clips and {1, 2, 4} removed, the runs are 1 to 2 and 4 alone: clip 0 is joined to 3,
    // then 3 to 5. Joining around one position at a time would tie clip 0 to clip 2, which is
    // leaving.
    const size_t first = *it;
    size_t last = first;
    while (++it != removed.end() && *it == last + 1) last = *it;
    std::shared_ptr<ClipInfo> prev = first > 0 ? mClips[first - 1] : nullptr;
    std::shared_ptr<ClipInfo> next = last + 1 < mClips.size() ? mClips[last + 1] : nullptr;
    ppc::Join(prev, next);
  }
  // Erasing from the highest position down keeps the lower ones valid: 4, then 2, then 1.
  for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
    mClips.erase(mClips.begin() + static_cast<std::ptrdiff_t>(*it));
  }
  clipsChanged();
}

// The duplicate goes right behind its source. A clip that is not in this project gives null and
// changes nothing.
std::shared_ptr<ClipInfo> ProjectInfo::duplicateClip(const std::shared_ptr<ClipInfo>& clip) {
  const std::optional<size_t> index = indexOfClip(clip);
  if (!index) return nullptr;
  std::shared_ptr<ClipInfo> copy = insertClip(clip, *index + 1);
  if (copy) copy->assignUniquePreviewImageFilename();
  return copy;
}

// Copies by way of the saved form, so the copy starts from what serializableInfo writes. The
// project's present movie records are passed along for the rebuilding. shared_from_this needs the
// project to be owned by a shared_ptr.
std::shared_ptr<ClipInfo> ProjectInfo::clipInfoFromClipInfo(const std::shared_ptr<ClipInfo>& clip) {
  if (!clip) return nullptr;
  return ClipInfo::initWithDictionary(clip->serializableInfo(), shared_from_this(), true, availableRawMovieInfos());
}

ProjectInfo::RawMovieInfos_t ProjectInfo::availableRawMovieInfos() const {
  RawMovieInfos_t records;
  for (const auto& clip : mClips) {
    // The map is keyed by info path, so clips cut from one movie give a single entry, holding the
    // record of the last such clip.
    if (auto record = clip->rawMovieInfo()) records[record->infoPath()] = record;
  }
  return records;
}

void ProjectInfo::rawMovieInfoRenamed(const std::shared_ptr<RawMovieInfo>& record) {
  if (!record) return;
  for (const auto& clip : mClips) {
    auto own = clip->rawMovieInfo();
    // Records are matched by info path rather than by pointer, since two clips may hold separate
    // record objects for the same movie. The name is then set on each clip's own object.
    if (!own || own->infoPath() != record->infoPath()) continue;
    own->setName(record->name());
    clip->flushPreviewImage();
  }
}

// ---- Transitions upkeep ----

void ProjectInfo::initTransitionsWithSerializedInfoArray(const fnd::PlistArray_t* array,
                                                         const std::vector<size_t>& skippedEntries) {
  // A list of n clips needs n + 1 transitions: one before the first clip, one between each pair
  // and one after the last.
  const size_t n = mClips.size();
  // The stored entries by position; a null entry stands for a default transition.
  std::vector<const fnd::PlistValue_t*> entries;
  if (array) {
    for (const fnd::PlistValue_t& entry : *array) entries.push_back(&entry);
    // Entry k is the incoming and entry k + 1 the outgoing transition of stored clip k.
    // For a stored clip that was left out, both go and one default transition joins its
    // neighbours, as when a clip is removed; walking backwards keeps the positions valid.
    if (!skippedEntries.empty() && entries.size() == n + skippedEntries.size() + 1) {
      // Example: stored clips A B C have entries 0 to 3. If B was left out, entry 2 is erased and
      // entry 1 becomes null, which leaves 0, null, 3: the right count for A and C, with a default
      // transition between them.
      for (auto k = skippedEntries.rbegin(); k != skippedEntries.rend(); ++k) {
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(*k) + 1);
        entries[*k] = nullptr;
      }
    }
  }
  if (array && entries.size() != n + 1) {
    // An empty project is saved with an empty transitions array, not with the one entry that n + 1
    // asks for, so a mismatch without clips is normal and is not logged.
    if (n != 0) {
      win::Log(L"WARNING -[ProjectInfo initTransitionsWithSerializedInfoArray:] -- Initializing transitions from a "
               L"dictionary array failed because the transition and clip counts are not correct!!!");
    }
    // No transition has been set yet at this point, so a mismatch leaves the clips as they were
    // built instead of pairing entries with the wrong clips.
    return;
  }
  auto& factory = TransitionInfoFactory::sharedFactory();
  auto make = [&](const std::shared_ptr<ClipInfo>& out, const std::shared_ptr<ClipInfo>& in, size_t entry) {
    // The default is used both when no array was given and for entries set to null above.
    if (!array || !entries[entry]) return ppc::DefaultTransition(out, in);
    const fnd::PlistDictionary_t* stored = entries[entry]->GetDictionary();
    // An entry that is no dictionary gives the stored defaults (kind 0, no duration).
    static const fnd::PlistDictionary_t kEmpty;
    if (auto transition = factory.createWithFadeOutClip(out, in, stored ? stored : &kEmpty)) return transition;
    // An entry of an unknown kind: left empty, the next save would write one transition
    // too few and the project would come back without any of its transitions.
    win::Log(L"WARNING -[ProjectInfo initTransitionsWithSerializedInfoArray:] -- transition " + std::to_wstring(entry) +
             L" is of no known kind; a default one takes its place");
    return ppc::DefaultTransition(out, in);
  };
  // Each pass makes the transition in front of clip i and shares it with the clip before. Three
  // clips use entry 0 before the first, 1 and 2 at the two joins, and 3, made in the last pass,
  // after the end.
  for (size_t i = 0; i < n; ++i) {
    std::shared_ptr<ClipInfo> prev = i > 0 ? mClips[i - 1] : nullptr;
    auto transition = make(prev, mClips[i], i);
    mClips[i]->setTransitionIn(transition);
    if (prev) prev->setTransitionOut(transition);
    if (i + 1 == n) mClips[i]->setTransitionOut(make(mClips[i], nullptr, n));
  }
}

// Gives the clips next to a position, null where there is none. The clip at the position itself is
// not looked at, but it must be in the list, or next would name the wrong clip.
void ProjectInfo::prevClip(std::shared_ptr<ClipInfo>& prev, std::shared_ptr<ClipInfo>& next, size_t index) const {
  prev = index > 0 && index - 1 < mClips.size() ? mClips[index - 1] : nullptr;
  next = index + 1 < mClips.size() ? mClips[index + 1] : nullptr;
}

void ProjectInfo::updateTransitionsWhenRemovingClipAtIndex(size_t index) {
  std::shared_ptr<ClipInfo> prev, next;
  prevClip(prev, next, index);
  ppc::Join(prev, next);
}

// The transition that joined prev and next is replaced by two default ones, so inserting into a
// join discards whatever settings it had.
void ProjectInfo::updateTransitionsWhenAddingClip(const std::shared_ptr<ClipInfo>& clip, size_t index) {
  std::shared_ptr<ClipInfo> prev, next;
  prevClip(prev, next, index);
  auto in = ppc::DefaultTransition(prev, clip);
  auto out = ppc::DefaultTransition(clip, next);
  clip->setTransitionIn(in);
  clip->setTransitionOut(out);
  if (prev) {
    prev->setTransitionOut(in);
    prev->flushTrack();
  }
  if (next) {
    next->setTransitionIn(out);
    next->flushTrack();
  }
}

// ---- Time queries ----

void ProjectInfo::invalidateClipTimeRanges() {
  for (const auto& clip : mClips) clip->setTimeRangeInMovie(av::gcTimeRangeInvalid);
}

void ProjectInfo::validateClipTimeRangesIfNeeded() {
  // One invalid range is enough to recompute the whole list, because a clip's start depends on the
  // durations and overlaps of those before it.
  bool allValid = true;
  for (const auto& clip : mClips) allValid = allValid && clip->isTimeRangeInMovieValid();
  if (allValid) return;
  av::Time_t t = av::gcTimeZero;
  for (const auto& clip : mClips) {
    const auto in = clip->transitionIn();
    // The clip starts while the one before is still fading out. With clips of 10 s and 8 s and a
    // 0.5 s transition, the first covers 0 to 10 and the second 9.5 to 17.5. The first clip's
    // incoming transition has no outgoing clip, so nothing is taken off.
    if (in && in->hasTransition() && in->fadeOutClip()) t = av::Subtract(t, in->durationTime());
    const av::Time_t duration = clip->trimmedDuration();
    // A time that cannot be computed ends the pass, as later starts would build on it. This clip
    // stays invalid, so the next call tries again.
    if (!t.IsValid() || !duration.IsValid()) {
      clip->setTimeRangeInMovie(av::gcTimeRangeInvalid);
      const auto record = clip->rawMovieInfo();
      win::Log(L"WARNING -[ProjectInfo validateClipTimeRangesIfNeeded] failed to calculate timeRangeInMovie for clip " +
               (record ? record->name() : std::wstring()));
      return;
    }
    const av::TimeRange_t range = av::TimeRange_t::Make(t, duration);
    clip->setTimeRangeInMovie(range);
    t = av::GetEnd(range);
  }
}

// Ranges include their start but not their end, so two clips are found only inside an overlap.
// With ranges 0 to 10 and 9.5 to 17.5, time 9.7 finds both and time 10 just the second.
ProjectInfo::Clips_t ProjectInfo::clipsAtTime(av::Time_t time) {
  Clips_t found;
  for (const auto& clip : mClips) {
    const av::TimeRange_t range = clip->timeRangeInMovie();
    if (av::Compare(range.start, time) <= 0 && av::Compare(time, av::GetEnd(range)) < 0) found.push_back(clip);
  }
  // The end of the movie lies in no half-open range; it is given to the last clip so that a
  // playhead at the very end still has one.
  if (found.empty() && !mClips.empty() && av::Compare(time, mClips.back()->endTimeInMovie()) == 0) {
    found.push_back(mClips.back());
  }
  return found;
}

std::shared_ptr<ClipInfo> ProjectInfo::clipAtTime(av::Time_t time, const std::shared_ptr<ClipInfo>& priorityClip) {
  const Clips_t clips = clipsAtTime(time);
  // In an overlap the priority clip is the one accepted answer: if it is not among those found,
  // the result is null rather than a neighbour. Outside an overlap it is ignored.
  if (clips.size() >= 2 && priorityClip) {
    for (const auto& clip : clips) {
      if (clip == priorityClip) return clip;
    }
    return nullptr;
  }
  if (clips.size() == 2) {
    const av::TimeRange_t second = clips[1]->timeRangeInMovie();
    const av::Time_t overlap = av::Subtract(clips[0]->endTimeInMovie(), second.start);
    const av::Time_t offset = av::Subtract(time, second.start);
    // Before half of the overlap the outgoing clip shows; from half on the incoming one.
    return av::Compare(av::Add(offset, offset), overlap) < 0 ? clips[0] : clips[1];
  }
  return clips.empty() ? nullptr : clips.front();
}

int64_t ProjectInfo::oneBasedIndexOfClip(const std::shared_ptr<ClipInfo>& clip) const {
  const std::optional<size_t> index = indexOfClip(clip);
  // A clip outside the list gets the largest value, so it sorts behind the listed ones.
  return index ? static_cast<int64_t>(*index) + 1 : INT64_MAX;
}

// Sums originalTrimmedDuration of the clips before this one, less the overlaps, without using or
// changing the stored ranges. With 10 s and 8 s ahead and two 0.5 s transitions, the third clip
// starts at 17 s.
av::Time_t ProjectInfo::originalStartTimeOfClip(const std::shared_ptr<ClipInfo>& clip) {
  const std::optional<size_t> index = indexOfClip(clip);
  if (!index) {
    win::Log(L"WARNING: ProjectInfo attempting to calculate clip project original start time for unrelated ClipInfo!");
    // Zero is also the true start of the first clip, so the result alone does not tell a caller
    // that the clip was unrelated.
    return av::gcTimeZero;
  }
  av::Time_t start = av::gcTimeZero;
  for (size_t i = 0; i < *index; ++i) {
    start = av::Add(start, mClips[i]->originalTrimmedDuration());
    const auto out = mClips[i]->transitionOut();
    if (out && out->hasTransition() && out->fadeInClip()) start = av::Subtract(start, out->durationTime());
  }
  return start;
}

av::Time_t ProjectInfo::originalOffset(av::Time_t time, const std::shared_ptr<ClipInfo>& clip) {
  if (!clip) return av::gcTimeInvalid;
  // Turns movie time since the clip's start into time at the original speed: 3 s into a clip
  // played at rate 2 gives 6 s. A time before the clip gives a negative offset.
  return av::MultiplyByFloat64(av::Subtract(time, clip->timeRangeInMovie().start), clip->playbackRate());
}

// ---- Movie-time edits ----

void ProjectInfo::titlesTimesChanged() {
  app::ReportTitlesUpdate(shared_from_this());
  notification::DefaultCenter().PostNotification(cTitleTimesChangedNotification,
                                                 std::make_shared<notification::Info_t>(this));
}

void ProjectInfo::timeAdded(av::Time_t time, av::Time_t duration) {
  // The titles must be in memory before they are shifted. Loading them later would replace the
  // manager with the saved titles, and the shift would be lost.
  ensureTitlesLoaded();
  mTitlesManager.AdjustTitleWidgetsForTimeAddedToMovie(av::GetSeconds(time), av::GetSeconds(duration));
  titlesTimesChanged();
}

void ProjectInfo::timeRemoved(av::Time_t time, av::Time_t duration) {
  ensureTitlesLoaded();
  mTitlesManager.AdjustTitleWidgetsForTimeRemovedFromMovie(av::GetSeconds(time), av::GetSeconds(duration));
  titlesTimesChanged();
}

void ProjectInfo::timeMoved(av::Time_t fromTime, av::Time_t toTime, av::Time_t duration) {
  ensureTitlesLoaded();
  const double length = av::GetSeconds(duration);
  // The length is the same at both ends, as a move changes the place of a stretch but not its
  // duration.
  mTitlesManager.AdjustTitleWidgetsForTimeMovedInMovie(av::GetSeconds(fromTime), length, av::GetSeconds(toTime),
                                                       length);
  titlesTimesChanged();
}

void ProjectInfo::timeScaled(av::Time_t time, av::Time_t fromDuration, av::Time_t toDuration) {
  ensureTitlesLoaded();
  const double at = av::GetSeconds(time);
  // Scaling is expressed as a move onto the same start with another length: 4 s at 10 s stretched
  // to 8 s passes 10, 4, 10, 8.
  mTitlesManager.AdjustTitleWidgetsForTimeMovedInMovie(at, av::GetSeconds(fromDuration), at,
                                                       av::GetSeconds(toDuration));
  titlesTimesChanged();
}
