// A project: the edited video. An ordered list of clips with the transitions between them,
// the music playlist, the gauges dock and the titles, the name of the gauge template the
// gauges came from and the identifiers of the uploaded copies on the video sites.
//
// Every project lives in a folder of its own, "<GUID>.localized" inside the projects
// folder, holding "project.plist" (the description), "widget_dock.cwk" (the project's own
// gauges, only while they differ from the template), "titles.jsn", "thumb.png" and
// ".localized/en.strings" (the folder's shown name).
//
// Used on the main thread; the export asks clipAtTime() from its own queue.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AV_Time.h"
#include "CG_Geometry.h"
#include "FND_PropertyList.h"
#include "HUD_TitlesManager.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectError.h"
#include "PROJECT_ProjectInfoIntf.h"

namespace av {
class Asset_t;
struct AssetTrack_t;
struct AudioMix_t;
class MutableComposition_t;
class MutableCompositionTrack_t;
struct VideoComposition_t;
}  // namespace av
namespace cg {
class Image_t;
}
namespace gdb {
class Track_t;
}
namespace hud {
class WidgetDock_t;
class GraphPointsFactoryIntf_t;
}  // namespace hud
class MusicInfo;
class RawMovieInfo;
struct ProjectComposition_t;

// Posted (object: the project) after the titles moved with an edit of movie time.
inline constexpr char cTitleTimesChangedNotification[] = "TitleTimesChanged";

class ProjectInfo : public ProjectInfoIntf_t, public std::enable_shared_from_this<ProjectInfo> {
 public:
  using Clips_t = std::vector<std::shared_ptr<ClipInfo>>;
  using RawMovieInfos_t = std::map<std::wstring, std::shared_ptr<RawMovieInfo>>;

  // Use the init... functions; the constructor only sets the defaults.
  ProjectInfo();
  ~ProjectInfo() override;
  ProjectInfo(const ProjectInfo&) = delete;
  ProjectInfo& operator=(const ProjectInfo&) = delete;

  // ---- Creating and opening ----
  // A new, unsaved project without clips in a new folder; the caller names it.
  static std::shared_ptr<ProjectInfo> init();
  // A new, unsaved project in a new folder with one clip per record, in order; named after
  // the first record that has a name. Nothing is written until serialize().
  static std::shared_ptr<ProjectInfo> initWithRawMovieInfos(const std::vector<std::shared_ptr<RawMovieInfo>>& records);
  // The project described by the "project.plist" file; null when the file is no project
  // (unreadable, no property list, no name). Without loadMedia nothing heavy is loaded:
  // no clip movie, no gauges dock, no titles.
  static std::shared_ptr<ProjectInfo> initWithInfoFile(const std::wstring& infoPath, bool loadMedia = true);
  // The same from the file's bytes, as read from `infoPath`.
  static std::shared_ptr<ProjectInfo> initWithInfoBytes(const std::string& bytes, const std::wstring& infoPath,
                                                        bool loadMedia);

  // ---- Saving (synchronous; failures are logged) ----
  // Writes "project.plist" (replacing it in one step) and the folder's shown name.
  void serialize();
  // The description as it is written to "project.plist".
  fnd::PlistDictionary_t serializableDictionary();
  // Writes the gauges dock to "widget_dock.cwk" when there is one.
  void serializeWidgetDock();
  // Writes the titles to "titles.jsn".
  void serializeTitles();

  // ---- Properties ----
  std::wstring name() const { return mName; }
  void setName(const std::wstring& name) { mName = name; }
  std::wstring infoPath() const { return mInfoPath; }
  void setInfoPath(const std::wstring& path) { mInfoPath = path; }
  // The project folder, ending with "/".
  std::wstring rootPath() const override { return mRootPath; }
  void setRootPath(const std::wstring& path) { mRootPath = path; }
  Clips_t& clips() { return mClips; }
  // Stores the list as it is.
  void setClips(Clips_t clips) { mClips = std::move(clips); }
  // The music playlist, played one entry after the other from the start of the movie.
  const std::vector<std::shared_ptr<MusicInfo>>& musicInfos() const { return mMusicInfos; }
  void setMusicInfos(std::vector<std::shared_ptr<MusicInfo>> infos) { mMusicInfos = std::move(infos); }
  std::vector<unsigned>& musicTrackIndexes() { return mMusicTrackIndexes; }
  const std::optional<std::wstring>& templateFilename() const { return mTemplateFilename; }
  void setTemplateFilename(const std::optional<std::wstring>& name) { mTemplateFilename = name; }
  const std::optional<std::wstring>& youTubeId() const { return mYouTubeId; }
  const std::optional<std::wstring>& youkuId() const { return mYoukuId; }
  const std::optional<std::wstring>& facebookId() const { return mFacebookId; }
  const std::optional<std::wstring>& vimeoId() const { return mVimeoId; }
  void setYouTubeId(const std::optional<std::wstring>& id) { mYouTubeId = id; }
  void setYoukuId(const std::optional<std::wstring>& id) { mYoukuId = id; }
  void setFacebookId(const std::optional<std::wstring>& id) { mFacebookId = id; }
  void setVimeoId(const std::optional<std::wstring>& id) { mVimeoId = id; }
  bool didSetActivityStart() const { return mDidSetActivityStart; }
  void setDidSetActivityStart(bool set) { mDidSetActivityStart = set; }
  bool buildingMovieInProgress() const { return mBuildingMovieInProgress; }
  void setBuildingMovieInProgress(bool building) { mBuildingMovieInProgress = building; }
  cg::Size_t frameSize() const { return mFrameSize; }

  // ---- Gauges dock and titles ----
  std::shared_ptr<hud::WidgetDock_t>& widgetDock() { return mWidgetDock; }
  std::shared_ptr<hud::WidgetDock_t>& titlesDock() { return mTitlesDock; }
  hud::TitlesManager_t& titlesManager() { return mTitlesManager; }
  std::wstring projectWidgetDockUrl() const;
  std::wstring projectTitlesUrl() const;
  // The project's own dock file when there is one, else the template (by default the
  // built-in default one), else an empty dock; never leaves the dock null.
  void loadWidgetDock();
  // Reads "titles.jsn" (when there) and puts the titles into the titles dock.
  void loadTitles();
  // Makes the dock (shared, not copied) the gauges dock, clearing its selection.
  void setWidgetDock(const std::shared_ptr<hud::WidgetDock_t>& dock, const std::optional<std::wstring>& filename);
  // The project's gauges were saved as that template: the project follows it from now on.
  void widgetDockSavedToTemplateFilename(const std::optional<std::wstring>& filename);
  // True while the project has no dock file of its own.
  bool widgetDockIsTemplate() const;
  bool isUsingTemplate(const std::optional<std::wstring>& filename) const;
  // Deletes "widget_dock.cwk" (a missing file is no error).
  void removeProjectWidgetDockFiles();
  // Copies of the docks for the export, selection cleared: the gauges only when the
  // project track has points and the dock has a gauge; the titles when there is a dock.
  void copyGaugesDock(std::unique_ptr<hud::WidgetDock_t>& gaugesDock, std::unique_ptr<hud::WidgetDock_t>& titlesDock);
  std::unique_ptr<hud::WidgetDock_t> copyGaugesDock();
  std::unique_ptr<hud::WidgetDock_t> copyTitlesDock();

  // ---- Thumbnail ----
  // The cached thumbnail, else "thumb.png" when 400 pixels high, else one made from the
  // first clip (and written to "thumb.png"), else the empty-video picture. Never null.
  std::shared_ptr<const cg::Image_t> thumbnail();
  std::wstring thumbURL() const;
  // Forgets the thumbnail and deletes "thumb.png".
  void flushThumbnail();

  // ---- Caches and change upkeep ----
  // Waits (running the run loop, at most 9 s) while a composition is being built, then
  // drops the composition, the clips' places in the movie and the music track positions.
  void flushMovie();
  // Called by flushMovie() after it dropped its own state: the composition engine drops
  // its composition here.
  void setMovieFlushHandler(std::function<void()> handler) { mMovieFlushHandler = std::move(handler); }
  // Deletes the project tracks and the per-clip telemetry caches.
  void flushTrack();
  // Every change of the clip list ends with this: drops the caches, recomputes the frame
  // size, forgets the site identifiers and the clips' places, and tells the observers.
  void clipsChanged();
  // The uploaded copies no longer show the edited project.
  void clipsChangedNonTimeRelated();
  // The frame size is that of the first tallest clip; every clip gets it as output size.
  void updateFrameSize();
  // Observers of the clip list: called with true before and false after a change.
  uint64_t addClipsObserver(std::function<void(bool before)> observer);
  void removeClipsObserver(uint64_t id);

  // ---- Queries ----
  bool didLoadClipMovies() const;
  bool anyClipsHaveGps() const;
  bool anyClipsHaveFit() const;
  const gdb::Track_t* track() const { return mTrack.get(); }

  // ---- The clip list ----
  // Appends a copy of the clip, linked to its neighbours by default transitions.
  void addClip(const std::shared_ptr<ClipInfo>& clip);
  // Inserts a copy at the position (clamped to the list) and gives it.
  std::shared_ptr<ClipInfo> insertClip(const std::shared_ptr<ClipInfo>& clip, size_t index);
  // Copies of the clips in list order at the positions in ascending order, each position
  // counted in the list as it is after the previous insertions. Nothing happens (logged)
  // when the counts differ.
  void insertClips(const Clips_t& clips, const std::set<size_t>& indexes);
  // Nothing happens for a clip that is not in the list.
  void removeClip(const std::shared_ptr<ClipInfo>& clip);
  // Removes the clips at the positions; the clips left either side of every removed run
  // are joined by one default transition.
  void removeClipsAtIndexes(const std::set<size_t>& indexes);
  // A copy right after the clip, with its own preview file name; null when the clip is
  // not in the list.
  std::shared_ptr<ClipInfo> duplicateClip(const std::shared_ptr<ClipInfo>& clip);
  // A new clip of this project made from the clip's stored form, sharing the project's
  // records.
  std::shared_ptr<ClipInfo> clipInfoFromClipInfo(const std::shared_ptr<ClipInfo>& clip);
  // Record file path -> record, over the current clips.
  RawMovieInfos_t availableRawMovieInfos() const;
  // The record was renamed: every clip of the same record file takes the name.
  void rawMovieInfoRenamed(const std::shared_ptr<RawMovieInfo>& record);

  // ---- Transitions upkeep ----
  // Gives every clip its transitions from the stored array (n + 1 entries for n clips),
  // or default ones without an array. An array of another length leaves the clips
  // without transitions (logged).
  void initTransitionsWithSerializedInfoArray(const fnd::PlistArray_t* array);
  void prevClip(std::shared_ptr<ClipInfo>& prev, std::shared_ptr<ClipInfo>& next, size_t index) const;
  // Joins the neighbours of the clip at the position by one new default transition.
  void updateTransitionsWhenRemovingClipAtIndex(size_t index);
  // Links the clip at the position to its neighbours by two new default transitions.
  void updateTransitionsWhenAddingClip(const std::shared_ptr<ClipInfo>& clip, size_t index);

  // ---- The project movie ----
  // The composition of the clips in list order and then the music, built on first demand
  // and kept until flushMovie(); null when the build failed (movieError() says why). The
  // composition is built aside and published whole, so other threads that hold it (or ask
  // currentMovie()) never see it half made.
  std::shared_ptr<const av::MutableComposition_t> movie();
  // The composition last published, without building one; safe from any thread.
  std::shared_ptr<const av::MutableComposition_t> currentMovie() const;
  const std::optional<ProjectError_t>& movieError() const { return mMovieError; }
  // A new video composition for the render size over the clips' instructions; null when
  // the composition has no video track. When the instructions end before the composition,
  // the composition's tail is removed.
  std::unique_ptr<av::VideoComposition_t> videoCompositionForRenderSize(cg::Size_t renderSize);
  // One frame of the slowest video track that gives a rate, else of the movie's frame rate,
  // else the camera default for the frame size.
  av::Time_t videoCompositionFrameDuration();
  // A new audio mix of the clips' volumes and the music's; null without clips. Does not
  // build the composition (without one there are no music volumes).
  std::unique_ptr<av::AudioMix_t> audioMix();
  cg::Size_t largestClipNaturalSize() const { return mFrameSize; }
  double highestVideoBitRateForResolution(cg::Size_t resolution, double frameRate);
  // Bytes: the clips' shares and the music's.
  double estimatedFileSizeForResolution(cg::Size_t resolution, double frameRate);
  double estimatedDiskSpaceRequiredForResolution(cg::Size_t resolution, double frameRate);

  // ---- Music ----
  void addMusicInfo(const std::shared_ptr<MusicInfo>& music);
  void loadMusicInfos(const std::vector<std::shared_ptr<MusicInfo>>& infos);
  // Takes the entry out of the playlist. True when its file may be deleted: the saved
  // project names the file for no other entry, and the file lies inside the project folder.
  bool removeMusicInfo(const std::shared_ptr<MusicInfo>& music);
  // Drops the composition; the next build puts the music in again.
  void removeAllMusicTracks();
  // Fills the music tracks of the composition from the playlist.
  void reloadMusicTrack();
  // Puts one entry's audio tracks into the music slots: each continues its slot where the
  // slot's music ends, up to the movie's end. False after an error (logged).
  bool addMusicTracks(const av::Asset_t& asset, const std::vector<const av::AssetTrack_t*>& tracks, av::Time_t time);
  // The composition's audio track at the position; null without a composition or past the
  // tracks.
  const av::MutableCompositionTrack_t* musicTrack(unsigned position) const;
  std::vector<const av::MutableCompositionTrack_t*> musicTracks() const;
  // The entry that plays at the movie time by the playlist's own times, or null.
  std::shared_ptr<MusicInfo> musicInfoAtTime(av::Time_t time) const;
  // The sum of the lengths of the entries before the position.
  av::Time_t startTimeOfMusicAtIndex(size_t index) const;

  // ---- Time queries ----
  // The clips whose place in the movie holds the time (end excluded), in order; the last
  // clip alone at exactly its end.
  Clips_t clipsAtTime(av::Time_t time);
  // The clip to show at the time: in an overlap the first clip until half of it, then
  // the second; with a priority clip among several, that one.
  std::shared_ptr<ClipInfo> clipAtTime(av::Time_t time, const std::shared_ptr<ClipInfo>& priorityClip = nullptr);
  // Position plus one; INT64_MAX for a clip that is not in the list.
  int64_t oneBasedIndexOfClip(const std::shared_ptr<ClipInfo>& clip) const override;
  // The clip's start in footage time: the earlier clips at normal speed less their real
  // transitions.
  av::Time_t originalStartTimeOfClip(const std::shared_ptr<ClipInfo>& clip);
  // The offset into the clip's own footage at the movie time.
  av::Time_t originalOffset(av::Time_t time, const std::shared_ptr<ClipInfo>& clip);
  void validateClipTimeRangesIfNeeded() override;
  void invalidateClipTimeRanges() override;

  // ---- Movie-time edits: the titles follow, are saved and announced ----
  void timeAdded(av::Time_t time, av::Time_t duration);
  void timeRemoved(av::Time_t time, av::Time_t duration);
  void timeMoved(av::Time_t fromTime, av::Time_t toTime, av::Time_t duration);
  void timeScaled(av::Time_t time, av::Time_t fromDuration, av::Time_t toDuration);

 private:
  void makeNewFolder();
  void titlesTimesChanged();
  std::shared_ptr<ClipInfo> insertClipWithoutUpkeep(const std::shared_ptr<ClipInfo>& clip, size_t index);
  std::optional<size_t> indexOfClip(const std::shared_ptr<ClipInfo>& clip) const;

  std::wstring mName;
  std::wstring mInfoPath;
  std::wstring mRootPath;
  Clips_t mClips;
  std::unique_ptr<gdb::Track_t> mTrack;
  std::unique_ptr<gdb::Track_t> mBackgroundTrack;
  std::vector<std::shared_ptr<hud::GraphPointsFactoryIntf_t>> mGraphFactories;
  std::shared_ptr<const cg::Image_t> mThumbnail;
  cg::Size_t mFrameSize;
  std::vector<std::shared_ptr<MusicInfo>> mMusicInfos;
  std::vector<unsigned> mMusicTrackIndexes;
  std::shared_ptr<hud::WidgetDock_t> mWidgetDock;
  std::shared_ptr<hud::WidgetDock_t> mTitlesDock;
  std::optional<std::wstring> mTemplateFilename;
  hud::TitlesManager_t mTitlesManager;
  std::map<uint32_t, std::shared_ptr<gdb::Track_t>> mClipIndicesToStatsTracks;
  std::map<uint32_t, std::shared_ptr<hud::GraphPointsFactoryIntf_t>> mClipIndicesToGraphFactories;
  std::map<uint32_t, int32_t> mClipIndicesToStatsTrackIndexOffsets;
  bool mDidSetActivityStart = false;
  bool mBuildingMovieInProgress = false;
  std::optional<std::wstring> mYouTubeId;
  std::optional<std::wstring> mYoukuId;
  std::optional<std::wstring> mFacebookId;
  std::optional<std::wstring> mVimeoId;
  std::function<void()> mMovieFlushHandler;
  // The published composition; replaced whole under the lock.
  mutable std::mutex mMovieMutex;
  std::shared_ptr<ProjectComposition_t> mMovie;
  // The composition while it is built (main thread only).
  std::shared_ptr<ProjectComposition_t> mBuildingMovie;
  std::optional<ProjectError_t> mMovieError;
  std::map<uint64_t, std::function<void(bool)>> mClipsObservers;
  uint64_t mNextClipsObserver = 1;
};
