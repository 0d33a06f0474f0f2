// A project: the edited video. An ordered list of clips with the transitions between them,
// the music playlist, the gauges dock and the titles, the name of the gauge template the
// gauges came from and the identifiers of the uploaded copies on the video sites.
//
// Every project lives in a folder of its own, "<GUID>.localized" inside the projects
// folder, holding "project.plist" (the description), "widget_dock.cwk" (the project's own
// gauges, only while they differ from the template), "titles.jsn", "thumb.png" and
// ".localized/en.strings" (the folder's shown name).
//
// Used on the main thread; the export asks clipAtTime(), graphFactoryForClip() and
// getValueDataMapAtTime() from its own queue. The telemetry (the project and statistics
// tracks, the time index and the per-clip maps) is built aside and published whole under a
// lock, so those readers only ever see one whole build, and what they hold outlives a flush.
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
#include "BASE_ChkPtr.h"
#include "FND_PropertyList.h"
#include "GDB_InterpolatedTrackStats.h"
#include "GLO_Optional.h"
#include "HUD_Manipulation.h"
#include "HUD_TitlesManager.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_MovieInfo.h"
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
namespace hud {
class WidgetDock_t;
class GraphPointsFactoryIntf_t;
}  // namespace hud
class MusicInfo;
class RawMovieInfo;
struct ProjectComposition_t;
struct ProjectTelemetry_t;
struct TelemetryReuse_t;

namespace app {
// Where a clip's statistics track starts, for the clips that share it.
struct StatsTrackOffsetInfo_t {
  // Seconds from the source track's first point to the earliest start of the clips that
  // share it; 0 when the source track or those clips have no start time.
  double rawStartTime = 0;
  // Seconds from the cut statistics track's start to the user's activity start; 0 unless
  // the user set one at or after rawStartTime.
  double trimmedStartTime = 0;
};
}  // namespace app

// Posted (object: the project) after the titles moved with an edit of movie time.
inline constexpr char cTitleTimesChangedNotification[] = "TitleTimesChanged";

class ProjectInfo : public ProjectInfoIntf_t, public MovieInfo, public std::enable_shared_from_this<ProjectInfo> {
 public:
  using Clips_t = std::vector<std::shared_ptr<ClipInfo>>;
  using GraphFactories_t = std::vector<std::shared_ptr<hud::GraphPointsFactoryIntf_t>>;
  using ClipIndices_t = std::set<size_t>;
  using StatsTrackMap_t = std::multimap<std::shared_ptr<gdb::Track_t>, unsigned int>;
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
  // no clip movie, no gauges dock, no titles (until an edit or a save needs them).
  static std::shared_ptr<ProjectInfo> initWithInfoFile(const std::wstring& infoPath, bool loadMedia = true);
  // The same from the file's bytes, as read from `infoPath`.
  static std::shared_ptr<ProjectInfo> initWithInfoBytes(const std::string& bytes, const std::wstring& infoPath,
                                                        bool loadMedia);
  // The same from the file's dictionary, already read.
  static std::shared_ptr<ProjectInfo> initWithInfoDictionary(const fnd::PlistDictionary_t& dictionary,
                                                             const std::wstring& infoPath, bool loadMedia);

  // ---- Saving (synchronous; failures are logged) ----
  // Writes "project.plist" (replacing it in one step) and the folder's shown name.
  // True when the record file was written.
  bool serialize();
  // The description as it is written to "project.plist".
  fnd::PlistDictionary_t serializableDictionary();
  // Writes the gauges dock to "widget_dock.cwk" when there is one.
  void serializeWidgetDock();
  // Writes the titles to "titles.jsn".
  void serializeTitles();

  // ---- Properties ----
  std::wstring name() const override { return mName; }
  void setName(const std::wstring& name) override { mName = name; }
  std::wstring infoPath() const override { return mInfoPath; }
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
  // Empty in a project opened without its media until an edit of its movie time or a save
  // of its titles reads them from "titles.jsn".
  hud::TitlesManager_t& titlesManager() { return mTitlesManager; }
  std::wstring projectWidgetDockUrl() const;
  std::wstring projectTitlesUrl() const;
  // The project's own dock file when there is one, else the template (by default the
  // built-in default one), else an empty dock; never leaves the dock null.
  void loadWidgetDock();
  // Reads "titles.jsn" (when there) and puts the titles into the titles dock.
  void loadTitles();
  // loadTitles() unless the titles were read already, so that an edit or a save starts
  // from the file's titles instead of replacing them with none.
  void ensureTitlesLoaded();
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
  std::shared_ptr<const cg::Image_t> thumbnail() override;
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
  // Drops the project tracks and the per-clip telemetry caches; the next query that needs
  // them builds them again. Readers that hold a track, statistics track or factory keep a
  // live object.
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
  // without transitions (logged). `skippedEntries` are the ascending positions of stored
  // clip entries that gave no clip: when the array fits the stored entries, the two
  // transitions of each of those are replaced by one default transition joining its
  // neighbours, so the other clips keep theirs.
  void initTransitionsWithSerializedInfoArray(const fnd::PlistArray_t* array,
                                              const std::vector<size_t>& skippedEntries = {});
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

  // ---- Telemetry: project, statistics and background tracks, and time mapping ----
  // Builds the telemetry when it was flushed (or never built).
  void buildTracksIfNecessary();
  // The clips' trimmed pieces of track joined in clip order (built on demand; never null).
  // Valid until the next flush on the thread that owns the project.
  const gdb::Track_t* track() override;
  // Every statistics track joined, each beginning a segment (built on demand; never null).
  const gdb::Track_t* backgroundTrack() override;
  // The clip's statistics track; empty when the clip is not in the list or has none.
  std::shared_ptr<gdb::Track_t> statsTrackForClip(const std::shared_ptr<ClipInfo>& clip);
  // The graph points factory over the clip's statistics track; empty likewise.
  std::shared_ptr<hud::GraphPointsFactoryIntf_t> graphFactoryForClip(const std::shared_ptr<ClipInfo>& clip);
  // The factories of the last build, in the order made (kept over a flush; no build).
  std::shared_ptr<const GraphFactories_t> graphFactories() const;
  // The positions of the clips whose statistics track is that very object.
  ClipIndices_t clipIndicesUsingStatsTrack(const std::shared_ptr<gdb::Track_t>& track);
  // Those clips, by ascending position.
  Clips_t clipsUsingStatsTrack(const std::shared_ptr<gdb::Track_t>& track);
  // A new track: the clip's whole source of statistics, its FIT activity, else (no FIT
  // file, none read, an empty one, or a read that failed, which is logged) a copy of its
  // record's own track. Never null.
  std::unique_ptr<gdb::Track_t> rawStatsTrackForClip(const std::shared_ptr<ClipInfo>& clip);
  // Needs didSetActivityStart, and a clip's statistics track with at least one lap.
  bool hasLapsData();
  // The clip's own user activity start, seconds after the raw statistics track's start.
  const glo::Optional_t<double>* rawStatsTrackUserStartTimeForClip(const std::shared_ptr<ClipInfo>& clip) const;
  // The user start when known, else where the clip's statistics track was cut, else 0.
  double rawStatsTrackStartTimeForClip(const std::shared_ptr<ClipInfo>& clip);
  // The activity start inside the clip's cut statistics track; 0 without one.
  double trimmedStatsTrackStartTimeForClip(const std::shared_ptr<ClipInfo>& clip);
  // Gives every clip that shares the statistics track the start (unknown clears it), then
  // flushes the tracks.
  void setRawStartTimeForStatsTrack(const std::shared_ptr<gdb::Track_t>& track,
                                    const glo::Optional_t<double>* startTime);
  // The group's user start after making it consistent; unknown for a null set.
  glo::Optional_t<double> rawStatsTrackStartTimeForClipIndices(const ClipIndices_t* indices);
  // The first user start among the clips (by position) goes to every clip of the set.
  void makeStatsTrackStartTimesForIndicesConsistent(const ClipIndices_t* indices);
  // Widens the two times to the earliest start and latest end of the clips' trimmed tracks.
  void getTrackTimesForClipIndices(const ClipIndices_t* indices, glo::Optional_t<glo::Time_t>* startTime,
                                   glo::Optional_t<glo::Time_t>* endTime);
  // The count of project trackpoints of the clips before the position.
  int trackpointIndexOffsetForClipAtIndex(unsigned long index);
  // The project trackpoints around the movie time, their positions and the fraction of the
  // way between them; both iterators at the project track's end (indices and fraction 0)
  // when no data lies there.
  void trackpointsFromMovieTime(av::Time_t time, gdb::Track_t::const_iterator* prevIter,
                                gdb::Track_t::const_iterator* nextIter, int* prevIndex, int* nextIndex,
                                float* percentage);
  void trackpointsFromMovieTime(av::Time_t time, gdb::Track_t::const_iterator& previous,
                                gdb::Track_t::const_iterator& next, float& percentage) override;
  // The same points of the statistics track of the clip at the time, handed out with it;
  // iterators at its end when they cannot be found.
  void statsTrackpointsFromMovieTime(av::Time_t time, std::shared_ptr<gdb::Track_t>* statsTrack,
                                     gdb::Track_t::const_iterator* previous, gdb::Track_t::const_iterator* next,
                                     float* percentage);
  av::Time_t movieTimeFromTrackpointIndex(uint64_t index) override;
  av::Time_t movieTimeFromTrackpointIndex(uint64_t index, uint64_t nextIndex, float percentage) override;
  // Track seconds by which the project trackpoint misses its clip; 0 without an entry.
  double trackpointOffsetAtIndex(unsigned long index);
  // The time on the original timeline (every clip at its recorded speed).
  av::Time_t originalFrameTime(av::Time_t time, const std::shared_ptr<ClipInfo>& priorityClip);
  // The time on the scaled timeline (every clip at its playback rate); zero past the end.
  av::Time_t scaledTimeForOriginalMovieTime(av::Time_t time) override;
  uint32_t scaledMovieTimeInMillisecondsFromTrackpointIndex(unsigned long index);
  // The statistics sample at the movie time; unknown without data there.
  glo::Optional_t<gdb::InterpolatedTrackStats_t> interpolatedTrackStatsAtTime(const av::Time_t* time);
  // The gauge values at the movie time, with the movie time under kind 33; only that entry
  // when no data lies there.
  base::memory::chk_unique_ptr<hud::ValueDataMap_t> getValueDataMapAtTime(const av::Time_t* time);
  // Hands the values at the time to each dock given.
  void setValueDataMapForGaugesDock(hud::WidgetDock_t* gaugesDock, hud::WidgetDock_t* titlesDock,
                                    const av::Time_t* time);
  // Whether a clip's record is the record file at the path.
  bool usesRawMovieInfoAtUrl(const std::wstring& url) const;
  // None: a composition carries no creation date of its own.
  std::optional<double> movieCreationDate() override;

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
  // ---- Telemetry building (PROJECT_ProjectTelemetry.cpp) ----
  // The published telemetry, built first when there is none; never null.
  std::shared_ptr<const ProjectTelemetry_t> telemetry();
  std::shared_ptr<ProjectTelemetry_t> buildTelemetry();
  // The telemetry, built first when there is none, kept for plain pointers into its tracks.
  std::shared_ptr<const ProjectTelemetry_t> telemetryHandedOut();
  // The project track of the published telemetry without building; null when flushed.
  const gdb::Track_t* publishedTrack() const;
  void buildStatsTrackDataForClipFitPaths(const std::map<std::wstring, ClipIndices_t>& groups,
                                          StatsTrackMap_t* statsTrackMap, ProjectTelemetry_t& state);
  void buildStatsTrackDataForClipTrackDescs(const std::map<std::wstring, ClipIndices_t>& groups,
                                            StatsTrackMap_t* statsTrackMap, ProjectTelemetry_t& state);
  // reuseKey: the group's FIT file or log description, under which the cut is kept so that
  // the next build can take it over when it would make it alike.
  void buildDataForStatsTrack(const gdb::Track_t& track, const ClipIndices_t& clipIndices,
                              StatsTrackMap_t* statsTrackMap, ProjectTelemetry_t& state,
                              const std::wstring* reuseKey = nullptr);
  // The decoded track of the FIT file, kept while the file is unchanged; null when none
  // could be read. An exception from the read reaches the caller.
  std::shared_ptr<const gdb::Track_t> fitTrackAtPath(const std::wstring& path);

  std::wstring mName;
  std::wstring mInfoPath;
  std::wstring mRootPath;
  Clips_t mClips;
  std::shared_ptr<const cg::Image_t> mThumbnail;
  cg::Size_t mFrameSize;
  std::vector<std::shared_ptr<MusicInfo>> mMusicInfos;
  std::vector<unsigned> mMusicTrackIndexes;
  std::shared_ptr<hud::WidgetDock_t> mWidgetDock;
  std::shared_ptr<hud::WidgetDock_t> mTitlesDock;
  std::optional<std::wstring> mTemplateFilename;
  hud::TitlesManager_t mTitlesManager;
  // Whether mTitlesManager holds the project's titles: false for a project opened without
  // its media until its titles are first needed.
  bool mTitlesLoaded = false;
  // The telemetry of the last build, replaced whole under mTelemetryMutex; null after a
  // flush. mTelemetryGeneration counts the flushes, so a build that a flush overtook is
  // not published. The factories of the last build stay over a flush.
  mutable std::mutex mTelemetryMutex;
  std::shared_ptr<const ProjectTelemetry_t> mTelemetry;
  // The build whose tracks were last handed out as plain pointers or iterators, kept until
  // the next flush even when a flush overtook it before it could be published.
  std::shared_ptr<const ProjectTelemetry_t> mHandedOut;
  std::shared_ptr<const GraphFactories_t> mGraphFactories;
  uint64_t mTelemetryGeneration = 0;
  // One build at a time; also guards the decoded FIT tracks.
  std::mutex mTelemetryBuildMutex;
  struct FitTrackCacheEntry_t {
    int64_t size = -1;
    int64_t modified = 0;
    std::shared_ptr<const gdb::Track_t> track;
  };
  std::map<std::wstring, FitTrackCacheEntry_t> mFitTracks;
  // The statistics tracks cut from the decoded activities and the background track of the
  // last builds, taken over by a build that would make them alike (guarded like mFitTracks).
  std::shared_ptr<TelemetryReuse_t> mTelemetryReuse;
  // Taken around the interpolation of every build's tracks, which builds may share.
  std::shared_ptr<std::mutex> mTelemetryReadMutex = std::make_shared<std::mutex>();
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
