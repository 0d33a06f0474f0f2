/*
 * Resolves a playlist entry to a full path and reads the sound file's title, artist and length on
 * demand. The factories set the stored path and pass the full one to commonInit; the getters for
 * length, title and artist go through load(), which in turn uses asset(). Two flags make the
 * opening and the reading happen at most once per object, so a failed opening is remembered too.
 * Saving uses the stored path, so a relative entry stays relative.
 */
#include "PROJECT_MusicInfo.h"

#include <filesystem>

#include "AV_Asset.h"
#include "BASE_FsPath.h"
#include "BASE_String.h"
#include "KAV_AssetAdditions.h"
#include "WIN_SystemInfo.h"

namespace project_music_info {

std::wstring Wide(const std::string& text) { return base::string::WStringWithNSString(text); }
std::string Narrow(const std::wstring& text) { return base::string::StringWithWString(text); }

// A null asset gives the empty text, which lets load() call this without checking whether the file
// opened.
std::wstring MetadataText(const av::Asset_t* asset, const char* key) {
  if (!asset) return {};
  return kav::StringValueForTrackMetadataKey(*asset, key, av::gcMetadataKeySpaceCommon, {});
}

}  // namespace project_music_info

namespace pmi = project_music_info;

std::shared_ptr<MusicInfo> MusicInfo::initWithDictionary(const fnd::PlistDictionary_t& dictionary,
                                                         const std::wstring& rootPath, bool loadMusic) {
  auto path = dictionary.find("TrackPath");
  if (path == dictionary.end() || !path->second.GetString() || path->second.GetString()->empty()) return nullptr;
  auto music = std::make_shared<MusicInfo>();
  music->mStoredPath = pmi::Wide(*path->second.GetString());
  const std::filesystem::path stored(*path->second.GetString());
  // An absolute path is used as stored. A relative one is joined to the root and normalized:
  // "../a.mp3" under "/p/x" becomes "/p/a.mp3".
  music->commonInit(stored.is_absolute()
                        ? music->mStoredPath
                        : base::file::WidePath((base::file::FsPath(rootPath) / stored).lexically_normal()),
                    loadMusic);
  // This must follow commonInit, which sets the volume to 1; before it, an entry without "Volume"
  // would end up at 1 instead of 0.
  music->mVolume = 0;
  if (auto volume = dictionary.find("Volume"); volume != dictionary.end()) {
    if (const double* real = volume->second.GetReal()) music->mVolume = *real;
    // A property list may hold a whole volume as an integer, so a stored 1 is read as 1.0.
    if (const int64_t* integer = volume->second.GetInteger()) music->mVolume = static_cast<double>(*integer);
  }
  return music;
}

std::shared_ptr<MusicInfo> MusicInfo::initWithMusicFilePath(const std::wstring& relativePath,
                                                           const std::wstring& projectFolder) {
  if (relativePath.empty()) return nullptr;
  auto music = std::make_shared<MusicInfo>();
  music->mStoredPath = relativePath;
  music->commonInit(
      base::file::WidePath((base::file::FsPath(projectFolder) / base::file::FsPath(relativePath)).lexically_normal()), true);
  return music;
}

std::shared_ptr<MusicInfo> MusicInfo::initWithPath(const std::wstring& path, double volume) {
  fnd::PlistDictionary_t d;
  d["TrackPath"] = fnd::PlistValue_t::String(pmi::Narrow(path));
  d["Volume"] = fnd::PlistValue_t::Real(volume);
  // The path goes through the dictionary reader, so an empty one gives null here as well. The root
  // only matters for a path that is not absolute.
  return initWithDictionary(d, L"/");
}

void MusicInfo::commonInit(const std::wstring& trackURL, bool loadMusic) {
  mTrackURL = trackURL;
  mVolume = 1.0;
  if (loadMusic) load();
}

void MusicInfo::load() {
  if (mLoaded) return;
  // Set before the work, so later getters do not repeat it even when the file could not be opened.
  mLoaded = true;
  const std::shared_ptr<const av::Asset_t> file = asset();
  mTrackName = pmi::MetadataText(file.get(), av::gcMetadataCommonKeyTitle);
  // "/p/My Song.mp3" without a title is shown as "My Song". This also works without an opened
  // file, as only the path is needed.
  if (mTrackName.empty()) mTrackName = base::file::WidePath(base::file::FsPath(mTrackURL).stem());
  mArtistName = pmi::MetadataText(file.get(), av::gcMetadataCommonKeyArtist);
  mTrackDuration = av::gcTimeZero;
  if (!file) return;
  const std::vector<const av::AssetTrack_t*> sound = file->tracksWithMediaType(av::MediaType_t::audio);
  if (sound.empty()) return;
  mTrackDuration = sound.front()->timeRange.duration;
  if (av::Compare(mTrackDuration, av::gcTimeZero) == 0) mTrackDuration = file->duration();
}

fnd::PlistDictionary_t MusicInfo::serializableInfo() const {
  fnd::PlistDictionary_t d;
  d["TrackPath"] = fnd::PlistValue_t::String(pmi::Narrow(mStoredPath));
  d["Volume"] = fnd::PlistValue_t::Real(mVolume);
  return d;
}

std::shared_ptr<const av::Asset_t> MusicInfo::asset() {
  if (!mOpened) {
    // Marks the attempt, not its success: after a failure later calls return null without trying
    // again or logging twice.
    mOpened = true;
    try {
      mAsset = std::make_shared<av::Asset_t>(pmi::Narrow(mTrackURL));
    } catch (const av::MediaError_t&) {
      mAsset.reset();
      // The error code overload keeps the existence check from throwing; if the check itself
      // fails, nothing is logged.
      std::error_code ignored;
      if (std::filesystem::exists(base::file::FsPath(mTrackURL), ignored)) {
        win::Log(L"Error creating music movie from: " + mTrackURL);
      }
    }
  }
  return mAsset;
}

std::optional<std::vector<const av::AssetTrack_t*>> MusicInfo::tracks() {
  // A missing file gives nullopt, whereas a file that opens but has no sound gives an empty list.
  std::shared_ptr<const av::Asset_t> file = asset();
  if (!file) return std::nullopt;
  return file->tracksWithMediaType(av::MediaType_t::audio);
}

av::Time_t MusicInfo::trackDuration() {
  load();
  return mTrackDuration;
}

std::wstring MusicInfo::trackName() {
  load();
  return mTrackName;
}

std::wstring MusicInfo::artistName() {
  load();
  return mArtistName;
}
