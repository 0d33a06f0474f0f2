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
  // Null without a non-empty "TrackPath"; a relative path is taken inside `rootPath`.
  static std::shared_ptr<MusicInfo> initWithDictionary(const fnd::PlistDictionary_t& dictionary,
                                                       const std::wstring& rootPath);
  // An entry for the file at the full path.
  static std::shared_ptr<MusicInfo> initWithPath(const std::wstring& path, double volume = 1.0);

  // The stored dictionary with the current volume.
  fnd::PlistDictionary_t serializableInfo() const;
  // "TrackPath" as stored.
  const std::wstring& storedPath() const { return mStoredPath; }
  // The file's full path.
  const std::wstring& trackURL() const { return mTrackURL; }
  double volume() const { return mVolume; }
  void setVolume(double volume) { mVolume = volume; }

  // The file, opened on first demand; null when it cannot be opened.
  std::shared_ptr<const av::Asset_t> asset();
  // The file's audio tracks in file order; nullopt when the file cannot be opened.
  std::optional<std::vector<const av::AssetTrack_t*>> tracks();
  // The file's length; zero when it cannot be opened.
  av::Time_t trackDuration();
  std::wstring name();
  std::wstring artist();

 private:
  fnd::PlistDictionary_t mStored;
  std::wstring mStoredPath;
  std::wstring mTrackURL;
  double mVolume = 1.0;
  bool mOpened = false;
  std::shared_ptr<const av::Asset_t> mAsset;
};
