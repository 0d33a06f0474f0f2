// One entry of a project's music playlist: a sound file, how loud it plays, and what the
// file tells of itself (length, title, artist). Stored in the project file as a dictionary
// with "TrackPath" (absolute, or relative to the project folder) and "Volume".
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AV_Time.h"
#include "FND_PropertyList.h"

namespace av {
class Asset_t;
struct AssetTrack_t;
}  // namespace av

class MusicInfo {
 public:
  // Null without a non-empty "TrackPath"; a relative path is taken inside `rootPath` (the
  // project folder). A missing "Volume" reads as 0. With `loadMusic` the file is opened now
  // for its name, artist and length; without, only when they are first asked for.
  static std::shared_ptr<MusicInfo> initWithDictionary(const fnd::PlistDictionary_t& dictionary,
                                                       const std::wstring& rootPath, bool loadMusic = true);
  // A new track (volume 1) for the file at the path relative to the project folder (for a
  // file the import put there, its name); the file is opened now.
  static std::shared_ptr<MusicInfo> initWithMusicFilePath(const std::wstring& relativePath,
                                                          const std::wstring& projectFolder);
  // An entry for the file at the full path.
  static std::shared_ptr<MusicInfo> initWithPath(const std::wstring& path, double volume = 1.0);

  // The stored dictionary: "TrackPath" as stored and "Volume", nothing else.
  fnd::PlistDictionary_t serializableInfo() const;
  // "TrackPath" as stored.
  const std::wstring& storedPath() const { return mStoredPath; }
  // The file's full path.
  const std::wstring& trackURL() const { return mTrackURL; }
  double volume() const { return mVolume; }
  void setVolume(double volume) { mVolume = volume; }

  // The file, opened on first demand; null when it cannot be opened.
  std::shared_ptr<const av::Asset_t> asset();
  // The file's audio tracks in file order; nullopt when the file cannot be opened (logged
  // when the file is there).
  std::optional<std::vector<const av::AssetTrack_t*>> tracks();
  // The length of the first audio track's time range, the file's length when that is zero;
  // zero without an audio track or when the file cannot be opened.
  av::Time_t trackDuration();
  // The file's title, else its name without the extension.
  std::wstring trackName();
  // The file's artist, else the empty text.
  std::wstring artistName();

 private:
  void commonInit(const std::wstring& trackURL, bool loadMusic);
  void load();

  std::wstring mStoredPath;
  std::wstring mTrackURL;
  double mVolume = 1.0;
  bool mOpened = false;
  bool mLoaded = false;
  std::shared_ptr<const av::Asset_t> mAsset;
  std::wstring mTrackName;
  std::wstring mArtistName;
  av::Time_t mTrackDuration = av::gcTimeZero;
};
