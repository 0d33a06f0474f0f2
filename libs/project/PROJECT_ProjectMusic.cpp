// The project's music playlist and the music tracks of its composition.
#include <filesystem>

#include "AV_Asset.h"
#include "AV_MutableComposition.h"
#include "BASE_FsPath.h"
#include "BASE_String.h"
#include "FND_PropertyList.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_MusicInfo.h"
#include "PROJECT_ProjectComposition.h"
#include "PROJECT_ProjectInfo.h"
#include "WIN_SystemInfo.h"

namespace project_project_music {

constexpr int32_t kComparisonTimescale = 1000000000;

// Brings times of different timescales to one precision, so that lengths are compared and
// subtracted after the same rounding: 900/600 and 66150/44100 both become 1500000000/1000000000.
av::Time_t Comparable(av::Time_t time) {
  return av::ConvertScale(time, kComparisonTimescale, av::RoundingMethod_t::quickTime);
}

std::string Narrow(const std::wstring& text) { return base::string::StringWithWString(text); }
std::wstring Wide(const std::string& text) { return base::string::WStringWithNSString(text); }

// The path made absolute against the folder and cleaned of "." and "..".
std::filesystem::path FullPath(const std::string& path, const std::wstring& folder) {
  std::filesystem::path p(path);
  if (!p.is_absolute()) p = base::file::FsPath(folder) / p;
  // The cleaning works on the text alone and does not touch the disk, so it also works for files
  // that no longer exist: "Music/../a.mp3" in "/p/" becomes "/p/a.mp3".
  return p.lexically_normal();
}

// The path names a file somewhere below the folder.
bool IsInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
  const std::filesystem::path relative = path.lexically_relative(folder);
  if (relative.empty() || relative == ".") return false;
  // A first step of ".." means the path leaves the folder: "/q/x" seen from "/p" is "../q/x".
  // Whole path elements are compared, so a name that merely begins with two dots still counts as
  // inside.
  return *relative.begin() != "..";
}

}  // namespace project_project_music

namespace ppmu = project_project_music;

// Changes the playlist alone. The music gets into a composition when movie() next builds one.
void ProjectInfo::addMusicInfo(const std::shared_ptr<MusicInfo>& music) {
  std::vector<std::shared_ptr<MusicInfo>> infos = mMusicInfos;
  infos.push_back(music);
  mMusicInfos = std::move(infos);
}

void ProjectInfo::loadMusicInfos(const std::vector<std::shared_ptr<MusicInfo>>& infos) { mMusicInfos = infos; }

// Takes every entry of this music out of the playlist and tells whether its file may be deleted.
// The answer comes from the project.plist on disk, not from the list in memory, and is false when
// that file cannot be read as a dictionary.
bool ProjectInfo::removeMusicInfo(const std::shared_ptr<MusicInfo>& music) {
  // Done before the null check, so the movie is dropped even when the call removes nothing.
  removeAllMusicTracks();
  std::vector<std::shared_ptr<MusicInfo>> kept;
  for (const auto& entry : mMusicInfos) {
    if (entry != music) kept.push_back(entry);
  }
  mMusicInfos = std::move(kept);
  if (!music) return false;

  std::optional<fnd::PlistValue_t> saved = fnd::ReadPropertyListFile(ppmu::Narrow(app::JoinPath(mRootPath, L"project.plist")));
  const fnd::PlistDictionary_t* d = saved ? saved->GetDictionary() : nullptr;
  if (!d) return false;
  // Saved paths may be absolute or relative to the project folder: both are compared as
  // the full paths they stand for.
  const std::filesystem::path removed = ppmu::FullPath(ppmu::Narrow(music->trackURL()), mRootPath);
  // Counts the saved entries that name the removed file. The entry being removed may still be
  // saved, so one match leaves the file deletable, while two mean that another entry uses it too.
  size_t count = 0;
  if (auto it = d->find("MusicTracks"); it != d->end() && it->second.GetArray()) {
    for (const fnd::PlistValue_t& entry : *it->second.GetArray()) {
      const fnd::PlistDictionary_t* item = entry.GetDictionary();
      if (!item) continue;
      auto path = item->find("TrackPath");
      // An empty path is skipped because FullPath() would turn it into the project folder itself.
      if (path == item->end() || !path->second.GetString() || path->second.GetString()->empty()) continue;
      if (ppmu::FullPath(*path->second.GetString(), mRootPath) == removed) ++count;
    }
  }
  // Only a copy inside the project folder is the project's to delete.
  return count < 2 && ppmu::IsInside(removed, ppmu::FullPath(".", mRootPath));
}

// The music tracks live inside the composition, so the whole movie is dropped, and the clips are
// laid out again as well at the next build.
void ProjectInfo::removeAllMusicTracks() { flushMovie(); }

// Lays the playlist into the movie under construction, each music after the one before. Outside a
// build, or when the clips have no length, it just forgets the old track positions.
void ProjectInfo::reloadMusicTrack() {
  mMusicTrackIndexes.clear();
  const std::shared_ptr<ProjectComposition_t> movie = mBuildingMovie;
  if (!movie || av::Compare(movie->composition.duration(), av::gcTimeZero) <= 0) return;
  for (const std::shared_ptr<MusicInfo>& music : mMusicInfos) {
    std::optional<std::vector<const av::AssetTrack_t*>> tracks = music->tracks();
    if (!tracks) continue;
    // A failure ends the whole playlist, since later music would otherwise move up into the place
    // of the missing piece.
    if (!addMusicTracks(*music->asset(), *tracks, av::gcTimeZero)) break;
  }
}

// Puts the nth track of the asset on the nth music track of the movie, behind what already lies
// there, and cuts it at the movie's end. In a 100 s movie, music of 60 s and 70 s fills 0 to 60 s
// and then 60 to 100 s. False means that a track could not be added or filled.
bool ProjectInfo::addMusicTracks(const av::Asset_t& asset, const std::vector<const av::AssetTrack_t*>& tracks,
                                 av::Time_t /*time*/) {
  if (!mBuildingMovie) return false;
  av::MutableComposition_t& composition = mBuildingMovie->composition;
  for (size_t e = 0; e < tracks.size(); ++e) {
    const av::AssetTrack_t& source = *tracks[e];
    const av::MutableCompositionTrack_t* existing =
        e < mMusicTrackIndexes.size() ? musicTrack(mMusicTrackIndexes[e]) : nullptr;
    // Measured before the insertion, so that the check at the end of the loop can see whether the
    // music made the movie longer.
    const av::Time_t movieEnd = ppmu::Comparable(composition.duration());
    if (existing) {
      // musicTrack() gives a const pointer; the track is looked up again by its ID to get one that
      // can be changed.
      av::MutableCompositionTrack_t* slot = composition.trackWithTrackID(existing->trackID());
      const av::Time_t used = ppmu::Comparable(slot->timeRange().duration);
      // Already filled to the end. This counts as success, and the remaining tracks of the asset
      // are not looked at.
      if (av::Compare(used, movieEnd) >= 0) return true;
      const av::Time_t length = ppmu::Comparable(source.timeRange.duration);
      av::TimeRange_t piece = source.timeRange;
      if (av::Compare(av::Add(used, length), movieEnd) > 0) {
        piece = av::TimeRange_t::Make(av::gcTimeZero, av::Subtract(movieEnd, used));
      }
      try {
        slot->insertTimeRange(piece, asset, source, used);
      } catch (const av::MediaError_t& error) {
        win::Log(L"insertSegmentOfTrack for music track failed.  Insertion time: " +
                 std::to_wstring(av::GetSeconds(used)) + L"; InsertTimeRange: " +
                 std::to_wstring(av::GetSeconds(piece.start)) + L", " + std::to_wstring(av::GetSeconds(piece.duration)) +
                 L"; Error: " + error.Message());
        return false;
      }
    } else {
      av::MutableCompositionTrack_t* slot = composition.addMutableTrackWithMediaType(av::MediaType_t::audio);
      if (!slot) {
        win::Log(L"An error occurred adding a mutable music track to project movie. ");
        return false;
      }
      // What is kept is the position among the audio tracks, not a pointer, so it still fits after
      // the composition is copied for trimming. It relies on a new track being the last of the
      // audio tracks.
      mMusicTrackIndexes.push_back(
          static_cast<unsigned>(composition.tracksWithMediaType(av::MediaType_t::audio).size() - 1));
      const av::TimeRange_t piece = av::Compare(movieEnd, ppmu::Comparable(source.timeRange.duration)) > 0
                                        ? source.timeRange
                                        : av::TimeRange_t::Make(av::gcTimeZero, composition.duration());
      try {
        slot->insertTimeRange(piece, asset, source, av::gcTimeZero);
      } catch (const av::MediaError_t& error) {
        win::Log(L"An error occurred appending music tracks to project movie.  " + error.Message() + L" ");
        // The position and the empty track are taken back together, so that mMusicTrackIndexes
        // does not point at a track without music.
        mMusicTrackIndexes.pop_back();
        composition.removeTrack(slot);
        return false;
      }
    }
    // The clips decide the length of the movie: whatever the insertion added beyond the earlier
    // end is cut off again.
    if (av::Compare(composition.duration(), movieEnd) > 0) {
      const av::TimeRange_t tail = av::TimeRange_t::Make(movieEnd, av::Subtract(composition.duration(), movieEnd));
      composition.removeTimeRange(tail);
      win::Log(L"WARNING -[ProjectInfo addMusicTracks:atTime:] music track was greater than other tracks. Trimming " +
               std::to_wstring(av::GetSeconds(tail.duration)) + L" seconds from movie.");
    }
  }
  return true;
}

// During a build this looks in the movie being built, otherwise in the published one. The pointer
// owns nothing and is valid only as long as that movie lives; a position past the audio tracks
// gives null.
const av::MutableCompositionTrack_t* ProjectInfo::musicTrack(unsigned position) const {
  const std::shared_ptr<ProjectComposition_t> movie = mBuildingMovie ? mBuildingMovie : [this] {
    std::lock_guard<std::mutex> lock(mMovieMutex);
    return mMovie;
  }();
  if (!movie) return nullptr;
  const auto audio = movie->composition.tracksWithMediaType(av::MediaType_t::audio);
  return position < audio.size() ? audio[position] : nullptr;
}

std::vector<const av::MutableCompositionTrack_t*> ProjectInfo::musicTracks() const {
  std::vector<const av::MutableCompositionTrack_t*> tracks;
  for (unsigned position : mMusicTrackIndexes) {
    if (const av::MutableCompositionTrack_t* track = musicTrack(position)) tracks.push_back(track);
  }
  return tracks;
}

// Walks the playlist by full music lengths. A start belongs to its music and an end to the next:
// with 60 s and 70 s, the time 60 s gives the second and 130 s gives null.
std::shared_ptr<MusicInfo> ProjectInfo::musicInfoAtTime(av::Time_t time) const {
  av::Time_t start = av::gcTimeZero;
  for (const std::shared_ptr<MusicInfo>& music : mMusicInfos) {
    const av::Time_t end = av::Add(start, music->trackDuration());
    if (av::Compare(start, time) <= 0 && av::Compare(end, time) > 0) return music;
    start = end;
  }
  return nullptr;
}

// An index past the end gives the total length: for music of 60 s and 70 s, index 1 gives 60 s and
// index 5 gives 130 s.
av::Time_t ProjectInfo::startTimeOfMusicAtIndex(size_t index) const {
  av::Time_t start = av::gcTimeZero;
  for (size_t i = 0; i < index && i < mMusicInfos.size(); ++i) start = av::Add(start, mMusicInfos[i]->trackDuration());
  return start;
}
