/*
 * Builds a project from movie records or a saved property list, writes it back, and looks after
 * its gauges dock, titles, thumbnail and caches. Opening passes from file to bytes to dictionary;
 * there the clips are put in place first, because the frame size and the transitions are worked
 * out from them. Changes to the clip list end in clipsChanged, which drops what was derived from
 * the old list and then tells the observers. The built movie and the telemetry are each reset
 * under a mutex of their own, while titles may be loaded late, on first need.
 */
#include "PROJECT_ProjectInfo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <sstream>

#include "AV_Asset.h"
#include "BASE_FileManager.h"
#include "BASE_String.h"
#include "CG_Image.h"
#include "CG_ImageCodec.h"
#include "FND_RegularFile.h"
#include "FND_RunLoop.h"
#include "GDB_Track.h"
#include "GDB_TrackTelemetry.h"
#include "HUD_GraphicsFactory.h"
#include "HUD_WidgetDock.h"
#include "HUD_WidgetDockFile.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_AppMovies.h"
#include "PROJECT_MovieInfo.h"
#include "PROJECT_MusicInfo.h"
#include "PROJECT_ProjectComposition.h"
#include "PROJECT_ProjectTelemetry.h"
#include "PROJECT_RawMovieInfo.h"
#include "PROJECT_TransitionInfo.h"
#include "WIN_Guid.h"
#include "WIN_SystemInfo.h"

namespace project_project_info {

// Serves both as the height asked for when a thumbnail is made and as the least height at which a
// stored one is accepted.
constexpr int cThumbnailHeight = 400;

std::wstring Wide(const std::string& text) { return base::string::WStringWithNSString(text); }
std::string Narrow(const std::wstring& text) { return base::string::StringWithWString(text); }
std::string SystemPath(const std::wstring& path) { return base::file::platform::SystemPath(path); }

bool IsPlainFile(const std::wstring& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a regular file counts; a folder, a pipe or a missing
  // path does not.
  return ::stat(SystemPath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A present, non-empty string.
std::optional<std::wstring> NonEmptyString(const fnd::PlistDictionary_t& d, const char* key) {
  auto it = d.find(key);
  if (it == d.end()) return std::nullopt;
  const std::string* text = it->second.GetString();
  if (!text || text->empty()) return std::nullopt;
  return Wide(*text);
}

// A number that is true: a boolean true, or an integer or real other than zero (a file
// written by another program may hold the flag as the number 1).
bool IsTrueNumber(const fnd::PlistValue_t& value) {
  if (const bool* flag = value.GetBoolean()) return *flag;
  if (const int64_t* integer = value.GetInteger()) return *integer != 0;
  // NaN compares unequal to zero, so without the second test it would count as true.
  if (const double* real = value.GetReal()) return *real != 0 && !std::isnan(*real);
  return false;
}

void PutString(fnd::PlistDictionary_t& d, const char* key, const std::optional<std::wstring>& value) {
  // A missing value writes no key at all, which NonEmptyString reads back as missing.
  if (value) d[key] = fnd::PlistValue_t::String(Narrow(*value));
}

}  // namespace project_project_info

namespace ppi = project_project_info;

ProjectInfo::ProjectInfo() = default;
ProjectInfo::~ProjectInfo() = default;

// ---- Creating and opening ----

std::shared_ptr<ProjectInfo> ProjectInfo::init() { return initWithRawMovieInfos({}); }

// The folder is named by a fresh GUID, so projects with equal names do not share one. The
// project's own name reaches the folder later, through UpdateFolderDisplayName in serialize.
void ProjectInfo::makeNewFolder() {
  const std::wstring folder = app::AppProjectInfosPath() + ppi::Wide(win::CreateGUID()) + L".localized/";
  // The projects folder exists from start-up; a failure shows at the first save.
  ::mkdir(ppi::SystemPath(folder).c_str(), 0755);
  mInfoPath = folder + L"project.plist";
  mRootPath = folder;
}

std::shared_ptr<ProjectInfo> ProjectInfo::initWithRawMovieInfos(
    const std::vector<std::shared_ptr<RawMovieInfo>>& records) {
  // The project must be owned by a shared_ptr before the first clip is made, because the clips are
  // handed that pointer.
  auto project = std::make_shared<ProjectInfo>();
  project->mTitlesDock = std::make_shared<hud::WidgetDock_t>();
  project->makeNewFolder();
  project->mTitlesLoaded = true;  // a new folder holds no titles file
  Clips_t clips;
  for (const auto& record : records) {
    if (!record) continue;
    // The project is named after the first record that has a name, even if no clip can be made
    // from that record.
    if (project->mName.empty()) project->mName = record->name();
    if (auto clip = ClipInfo::initWithRawMovieInfo(record, project)) clips.push_back(clip);
  }
  // The list is set in one go once the clips are built; the frame size and the transitions below
  // both work on it.
  project->mClips = std::move(clips);
  project->mYouTubeId.reset();
  project->mFrameSize = cg::Size_t{};
  project->updateFrameSize();
  project->mMusicInfos.clear();
  project->mMusicTrackIndexes.clear();
  project->loadWidgetDock();
  // No stored array means a default transition at each join and at both ends.
  project->initTransitionsWithSerializedInfoArray(nullptr);
  return project;
}

std::shared_ptr<ProjectInfo> ProjectInfo::initWithInfoFile(const std::wstring& infoPath, bool loadMedia) {
  // Only a regular file: a named pipe there is refused instead of waited on.
  std::string bytes;
  if (!fnd::ReadRegularFile(ppi::SystemPath(infoPath), bytes)) return nullptr;
  return initWithInfoBytes(bytes, infoPath, loadMedia);
}

std::shared_ptr<ProjectInfo> ProjectInfo::initWithInfoBytes(const std::string& bytes, const std::wstring& infoPath,
                                                            bool loadMedia) {
  const std::optional<fnd::PlistValue_t> root = fnd::ParsePropertyList(bytes);
  // Text that does not parse, or whose root is not a dictionary, gives null rather than an empty
  // project.
  if (!root || !root->GetDictionary()) return nullptr;
  return initWithInfoDictionary(*root->GetDictionary(), infoPath, loadMedia);
}

std::shared_ptr<ProjectInfo> ProjectInfo::initWithInfoDictionary(const fnd::PlistDictionary_t& d,
                                                                 const std::wstring& infoPath, bool loadMedia) {
  using fnd::PlistValue_t;
  auto project = std::make_shared<ProjectInfo>();
  project->mTitlesDock = std::make_shared<hud::WidgetDock_t>();
  project->mInfoPath = app::StandardizePath(infoPath);
  // The root folder has to be known before the music entries, the gauges dock and the titles,
  // which are all found through it.
  project->mRootPath = app::DeletingLastPathComponent(project->mInfoPath);
  const std::optional<std::wstring> name = ppi::NonEmptyString(d, cMovieNameKey);
  // The name is the one key a project cannot do without. Other keys that are missing or of the
  // wrong type are passed over.
  if (!name) return nullptr;
  project->mName = *name;
  project->mYouTubeId = ppi::NonEmptyString(d, "YouTubeId");
  project->mYoukuId = ppi::NonEmptyString(d, "YoukuId");
  project->mFacebookId = ppi::NonEmptyString(d, "FacebookId");
  project->mVimeoId = ppi::NonEmptyString(d, "VimeoId");

  // Holds the records of the clips read so far by info path, so that a later clip of the same
  // movie can be given the record already loaded.
  ClipInfo::RawMovieInfoCache_t cache;
  Clips_t clips;
  // Positions of the stored clips left out, so that the stored transitions of the others
  // still find their clips.
  std::vector<size_t> skippedClips;
  if (auto it = d.find("Clips"); it != d.end() && it->second.GetArray()) {
    const fnd::PlistArray_t& entries = *it->second.GetArray();
    for (size_t position = 0; position < entries.size(); ++position) {
      const fnd::PlistDictionary_t* clipDictionary = entries[position].GetDictionary();
      auto clip = clipDictionary ? ClipInfo::initWithDictionary(*clipDictionary, project, loadMedia, cache) : nullptr;
      if (!clip) {
        // This is the position in the stored array, not in the shorter list being built, because
        // the stored transitions are counted by it.
        skippedClips.push_back(position);
        continue;
      }
      clips.push_back(clip);
      if (auto record = clip->rawMovieInfo()) cache[record->infoPath()] = record;
    }
  }
  project->mClips = std::move(clips);
  project->mFrameSize = cg::Size_t{};
  project->updateFrameSize();

  project->mMusicInfos.clear();
  project->mMusicTrackIndexes.clear();
  if (auto it = d.find("MusicTracks"); it != d.end() && it->second.GetArray()) {
    for (const PlistValue_t& entry : *it->second.GetArray()) {
      const fnd::PlistDictionary_t* music = entry.GetDictionary();
      if (!music) continue;
      // A music entry that cannot be read is left out without failing the project; unlike clips,
      // no other stored list is counted against it.
      if (auto entry = MusicInfo::initWithDictionary(*music, project->mRootPath, loadMedia)) {
        project->mMusicInfos.push_back(std::move(entry));
      }
    }
  }
  // This must be read before loadWidgetDock, which puts the default template's name in its place
  // when it finds none.
  if (auto it = d.find("TemplateFilename"); it != d.end() && it->second.GetString()) {
    project->mTemplateFilename = ppi::Wide(*it->second.GetString());
  }
  if (auto it = d.find("DidSetActivityStartTime"); it != d.end()) {
    project->mDidSetActivityStart = ppi::IsTrueNumber(it->second);
  }
  // Without media the gauges dock stays null and the titles stay unread. ensureTitlesLoaded
  // fetches the titles when they are first needed.
  if (loadMedia) {
    project->loadWidgetDock();
    project->loadTitles();
  }
  // Null, for a missing key, asks for default transitions. An empty array is different: its length
  // does not match, so the clips get none from it.
  const fnd::PlistArray_t* transitions = nullptr;
  if (auto it = d.find("Transitions"); it != d.end()) {
    transitions = it->second.GetArray();
    // A value that is no array counts as an array of the wrong length.
    static const fnd::PlistArray_t kNone;
    if (!transitions) transitions = &kNone;
  }
  project->initTransitionsWithSerializedInfoArray(transitions, skippedClips);
  return project;
}

// ---- Saving ----

fnd::PlistDictionary_t ProjectInfo::serializableDictionary() {
  using fnd::PlistValue_t;
  fnd::PlistDictionary_t d;
  if (!mName.empty()) d[cMovieNameKey] = PlistValue_t::String(ppi::Narrow(mName));
  d[cMovieTypeKey] = PlistValue_t::String(cMovieTypeProject);
  ppi::PutString(d, "YouTubeId", mYouTubeId);
  ppi::PutString(d, "YoukuId", mYoukuId);
  ppi::PutString(d, "FacebookId", mFacebookId);
  ppi::PutString(d, "VimeoId", mVimeoId);
  fnd::PlistArray_t clips;
  fnd::PlistArray_t transitions;
  for (size_t i = 0; i < mClips.size(); ++i) {
    const auto& clip = mClips[i];
    clips.push_back(PlistValue_t::Dictionary(clip->serializableInfo()));
    // Neighbours share a transition, so writing each clip's outgoing one is enough, plus the
    // incoming one of the first clip. Three clips give four entries, the n + 1 that
    // initTransitionsWithSerializedInfoArray checks for.
    if (i == 0 && clip->transitionIn()) {
      transitions.push_back(PlistValue_t::Dictionary(clip->transitionIn()->serializableInfo()));
    }
    if (clip->transitionOut()) {
      transitions.push_back(PlistValue_t::Dictionary(clip->transitionOut()->serializableInfo()));
    }
  }
  d["Clips"] = PlistValue_t::Array(std::move(clips));
  d["Transitions"] = PlistValue_t::Array(std::move(transitions));
  fnd::PlistArray_t music;
  for (const auto& entry : mMusicInfos) music.push_back(PlistValue_t::Dictionary(entry->serializableInfo()));
  d["MusicTracks"] = PlistValue_t::Array(std::move(music));
  ppi::PutString(d, "TemplateFilename", mTemplateFilename);
  d["DidSetActivityStartTime"] = PlistValue_t::Boolean(mDidSetActivityStart);
  return d;
}

bool ProjectInfo::serialize() {
  const fnd::PlistValue_t root = fnd::PlistValue_t::Dictionary(serializableDictionary());
  std::string error;
  // A failed write is logged and reported to the caller, and the folder keeps its former display
  // name.
  if (!fnd::WritePropertyListFile(ppi::SystemPath(mInfoPath), root, fnd::PlistFormat_t::kXml, &error)) {
    win::Log(L"WARNING: the project \"" + mName + L"\" could not be saved to " + mInfoPath + L": " +
             ppi::Wide(error));
    return false;
  }
  app::UpdateFolderDisplayName(mRootPath, mName);
  return true;
}

void ProjectInfo::serializeWidgetDock() {
  // A project opened without media may have no dock; returning here leaves the saved dock file as
  // it is.
  if (!mWidgetDock) return;
  if (!mWidgetDock->Serialize(projectWidgetDockUrl(), false)) {
    win::Log(L"WARNING: the gauges of the project \"" + mName + L"\" could not be saved");
  }
}

void ProjectInfo::serializeTitles() {
  // Titles not yet read are loaded first. Otherwise a project opened without media would write an
  // empty set over its saved titles.
  ensureTitlesLoaded();
  mTitlesManager.Serialize(projectTitlesUrl());
}

// ---- Gauges dock and titles ----

std::wstring ProjectInfo::projectWidgetDockUrl() const { return app::JoinPath(mRootPath, L"widget_dock.cwk"); }
std::wstring ProjectInfo::projectTitlesUrl() const { return app::JoinPath(mRootPath, L"titles.jsn"); }

void ProjectInfo::loadWidgetDock() {
  std::wostringstream errors;
  std::wstring source;
  const std::wstring own = projectWidgetDockUrl();
  // The project's own dock file wins over the template name, even when one is set. The template is
  // used only while no such file exists.
  if (ppi::IsPlainFile(own)) {
    mWidgetDock = hud::MakeWidgetDock(own, errors);
    source = own;
  } else {
    // The default is stored, not just used, so the next save records which template the dock came
    // from.
    if (!mTemplateFilename) mTemplateFilename = hud::cDefaultTemplateFilename;
    std::unique_ptr<hud::WidgetDock_t> dock = hud::FindAndMakeWidgetDock(*mTemplateFilename, errors);
    mWidgetDock = dock ? std::shared_ptr<hud::WidgetDock_t>(std::move(dock)) : std::make_shared<hud::WidgetDock_t>();
    source = *mTemplateFilename;
  }
  // Whatever failed above, the dock is not null from here on; at worst it is empty.
  if (!mWidgetDock) mWidgetDock = std::make_shared<hud::WidgetDock_t>();
  const std::wstring text = errors.str();
  // Errors in a dock file are logged under the name of the file they came from, but do not stop
  // the project from opening.
  if (!text.empty()) {
    win::Log(L"Clipwright overlay template file '" + source + L"' contained some errors:\n" + text);
  }
}

void ProjectInfo::loadTitles() {
  // Set before the file is looked for, so that a project without a titles file counts as loaded
  // and is not checked again on each use.
  mTitlesLoaded = true;
  const std::wstring path = projectTitlesUrl();
  if (!ppi::IsPlainFile(path)) return;
  // Replaces the manager as a whole, so title changes held in memory would be lost if this ran
  // after them.
  mTitlesManager = hud::TitlesManager_t(path);
  if (mTitlesDock) mTitlesManager.AddCurrentTitlesToWidgetDock(*mTitlesDock);
}

void ProjectInfo::ensureTitlesLoaded() {
  if (!mTitlesLoaded) loadTitles();
}

void ProjectInfo::setWidgetDock(const std::shared_ptr<hud::WidgetDock_t>& dock,
                                const std::optional<std::wstring>& filename) {
  mWidgetDock = dock;
  // The dock may be null here; otherwise it comes in with no widget selected.
  if (mWidgetDock) mWidgetDock->DeselectAll();
  mTemplateFilename = filename;
}

void ProjectInfo::widgetDockSavedToTemplateFilename(const std::optional<std::wstring>& filename) {
  // The project's own file has to go, as loadWidgetDock would prefer it to the template and
  // widgetDockIsTemplate would go on returning false.
  removeProjectWidgetDockFiles();
  mTemplateFilename = filename;
}

bool ProjectInfo::widgetDockIsTemplate() const { return !ppi::IsPlainFile(projectWidgetDockUrl()); }

bool ProjectInfo::isUsingTemplate(const std::optional<std::wstring>& filename) const {
  // Two missing names compare equal, so asking with no name is true when none is set and the
  // project has no dock file of its own.
  return mTemplateFilename == filename && widgetDockIsTemplate();
}

// The result of unlink is ignored: having no such file is the wanted state anyway.
void ProjectInfo::removeProjectWidgetDockFiles() { ::unlink(ppi::SystemPath(projectWidgetDockUrl()).c_str()); }

void ProjectInfo::copyGaugesDock(std::unique_ptr<hud::WidgetDock_t>& gaugesDock,
                                 std::unique_ptr<hud::WidgetDock_t>& titlesDock) {
  const gdb::Track_t* projectTrack = publishedTrack();
  // Gauges need track data to show, so without a track or widgets the first output is left as the
  // caller passed it. Titles do not depend on the track and are copied regardless.
  if (projectTrack && !projectTrack->empty() && mWidgetDock && !mWidgetDock->Widgets().empty()) {
    gaugesDock = std::make_unique<hud::WidgetDock_t>(*mWidgetDock);
    gaugesDock->DeselectAll();
  }
  if (mTitlesDock) {
    titlesDock = std::make_unique<hud::WidgetDock_t>(*mTitlesDock);
    titlesDock->DeselectAll();
  }
}

std::unique_ptr<hud::WidgetDock_t> ProjectInfo::copyGaugesDock() {
  const gdb::Track_t* projectTrack = publishedTrack();
  if (!projectTrack || projectTrack->empty() || !mWidgetDock || mWidgetDock->Widgets().empty()) return nullptr;
  auto copy = std::make_unique<hud::WidgetDock_t>(*mWidgetDock);
  copy->DeselectAll();
  const std::vector<base::location::Polyline_t> lines = gdb::LocationPolylines(*projectTrack);
  // This overload also gives the copy the track's polylines, which the one with two outputs leaves
  // to its caller.
  copy->Track(hud::Polylines_t(lines.begin(), lines.end()));
  return copy;
}

std::unique_ptr<hud::WidgetDock_t> ProjectInfo::copyTitlesDock() {
  if (!mTitlesDock) return nullptr;
  auto copy = std::make_unique<hud::WidgetDock_t>(*mTitlesDock);
  copy->DeselectAll();
  return copy;
}

// ---- Thumbnail ----

std::wstring ProjectInfo::thumbURL() const {
  return app::JoinPath(app::DeletingLastPathComponent(mInfoPath), L"thumb.png");
}

void ProjectInfo::flushThumbnail() {
  // Both the image in memory and the file must go: with the file left behind, thumbnail would read
  // the old picture back in.
  mThumbnail.reset();
  ::unlink(ppi::SystemPath(thumbURL()).c_str());
}

// Tries the image in memory, then the stored file, then a frame of the first clip, and last a
// placeholder. Whichever is found is kept until flushThumbnail.
std::shared_ptr<const cg::Image_t> ProjectInfo::thumbnail() {
  if (mThumbnail) return mThumbnail;
  const std::wstring path = thumbURL();
  std::string bytes;
  // Read only as a regular file, so a named pipe put there after the check cannot block.
  if (ppi::IsPlainFile(path) && fnd::ReadRegularFile(ppi::SystemPath(path), bytes)) {
    try {
      auto image = std::make_shared<cg::Image_t>(
          cg::DecodePNG(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
      // A stored image lower than 400 pixels is passed over and made again from the clip.
      if (image->Height() >= ppi::cThumbnailHeight) mThumbnail = std::move(image);
    } catch (const std::exception&) {
      // A damaged thumbnail is made again.
    }
  }
  if (!mThumbnail && !mClips.empty()) {
    const std::shared_ptr<ClipInfo>& clip = mClips.front();
    const std::shared_ptr<RawMovieInfo> record = clip->rawMovieInfo();
    const av::Time_t trimmed = clip->trimmedDuration();
    av::Time_t at = clip->startTime();
    if (trimmed.timescale > 0) {
      // The frame is taken a tenth of the way into the trimmed clip. A duration of 6000 at
      // timescale 600, which is 10 s, adds 600 units, or 1 s, to the start. The cast drops any
      // fraction of a unit.
      at = av::Add(at, av::Time_t::Make(static_cast<int64_t>(static_cast<double>(trimmed.value) * 0.1), trimmed.timescale));
    } else {
      win::Log(L"ProjectInfo.thumbnail:  The following clipInfo did not had a trimmedDuration.timescale value of 0, "
               L"so just grabbing a clip image at clip startTime: " +
               (record ? record->name() : std::wstring()));
    }
    // Without a movie record there is no picture to take, and the placeholder below is used.
    if (record) {
      const std::shared_ptr<av::Asset_t> movie = record->movie();
      mThumbnail = app::CreateCachedThumbnailForMovie(movie.get(), at, path, ppi::cThumbnailHeight,
                                                      record->movieRotated());
    }
  }
  if (!mThumbnail) mThumbnail = app::EmptyVideoImage();
  return mThumbnail;
}

// ---- Caches and change upkeep ----

void ProjectInfo::flushMovie() {
  // Waits for a running build, for at most 90 turns of up to 100 ms, about 9 s, and then goes on
  // regardless. Running the loop instead of sleeping lets work queued on this thread proceed
  // meanwhile.
  for (int i = 0; i < 90 && mBuildingMovieInProgress; ++i) {
    fnd::RunLoop_t::Current().RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(100));
  }
  {
    std::lock_guard<std::mutex> lock(mMovieMutex);
    mMovie.reset();
  }
  // Called after the lock is released, so the handler may itself use code that takes the movie
  // mutex.
  if (mMovieFlushHandler) mMovieFlushHandler();
  // The clips' time ranges and the music track indexes are dropped along with the movie they were
  // used with.
  invalidateClipTimeRanges();
  mMusicTrackIndexes.clear();
}

void ProjectInfo::flushTrack() {
  // Declared outside the locked block so that they are destroyed after the mutex is released.
  // Freeing a large build under the lock would hold up other threads waiting for the telemetry.
  std::shared_ptr<const ProjectTelemetry_t> dropped;
  std::shared_ptr<const ProjectTelemetry_t> handedOut;
  {
    std::lock_guard<std::mutex> lock(mTelemetryMutex);
    dropped = std::move(mTelemetry);
    handedOut = std::move(mHandedOut);
    mTelemetry.reset();
    mHandedOut.reset();
    // The number grows with each flush, so a generation noted before a flush no longer matches
    // after it.
    ++mTelemetryGeneration;
  }
  // The last reference (when no reader holds the build) goes here, outside the lock.
}

void ProjectInfo::clipsChanged() {
  // The observers come last, so that they find the frame size updated and the old thumbnail,
  // telemetry and time ranges already dropped.
  flushThumbnail();
  flushTrack();
  updateFrameSize();
  clipsChangedNonTimeRelated();
  invalidateClipTimeRanges();
  // Observers may add or remove observers while they are told.
  const auto observers = mClipsObservers;
  // Everyone is told true before anyone is told false: A(true), B(true), A(false), B(false). As
  // the copy is used, an observer removed during the first pass is still called in the second, and
  // one added waits for the next change.
  for (const auto& [id, observer] : observers) observer(true);
  for (const auto& [id, observer] : observers) observer(false);
}

void ProjectInfo::clipsChangedNonTimeRelated() {
  // With the ids cleared, the next save leaves their keys out.
  mYouTubeId.reset();
  mYoukuId.reset();
  mFacebookId.reset();
  mVimeoId.reset();
}

void ProjectInfo::updateFrameSize() {
  cg::Size_t size{};
  for (const auto& clip : mClips) {
    // The tallest clip sets the size for the project. The strict comparison keeps the first of
    // equal height: 1920 x 1080 followed by 1440 x 1080 stays 1920 x 1080. Without clips the size
    // is zero.
    if (clip->frameSize().height > size.height) size = clip->frameSize();
  }
  // A second pass is needed because the final size is known only after every clip has been looked
  // at.
  for (const auto& clip : mClips) clip->setOutputFrameSize(size);
  mFrameSize = size;
}

uint64_t ProjectInfo::addClipsObserver(std::function<void(bool)> observer) {
  // Ids come from a counter and are not handed out again after a removal, so an old id cannot
  // remove a newer observer.
  const uint64_t id = mNextClipsObserver++;
  mClipsObservers[id] = std::move(observer);
  return id;
}

void ProjectInfo::removeClipsObserver(uint64_t id) { mClipsObservers.erase(id); }

// ---- Queries ----

bool ProjectInfo::didLoadClipMovies() const {
  for (const auto& clip : mClips) {
    if (!clip->didInitWithMovie()) return false;
  }
  // A project without clips counts as loaded.
  return true;
}

bool ProjectInfo::anyClipsHaveGps() const {
  for (const auto& clip : mClips) {
    auto record = clip->rawMovieInfo();
    // One clip with a track that is not empty is enough; clips without a record or track are
    // passed over.
    if (record && record->track() && !record->track()->empty()) return true;
  }
  return false;
}

bool ProjectInfo::anyClipsHaveFit() const {
  for (const auto& clip : mClips) {
    auto record = clip->rawMovieInfo();
    // The same test as anyClipsHaveGps, made on the record's separate fitTrack.
    if (record && record->fitTrack() && !record->fitTrack()->empty()) return true;
  }
  return false;
}
