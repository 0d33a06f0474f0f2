// Finding and loading the records of imported clips and of projects under a records
// folder, and the movie file extensions the editor takes.
#pragma once

#include <memory>
#include <string>
#include <vector>

class ProjectInfo;
class RawMovieInfo;

namespace app {

// One record found under a records folder: a clip or a project, exactly one of them set.
struct MovieRecord_t {
  std::shared_ptr<RawMovieInfo> clip;
  std::shared_ptr<ProjectInfo> project;
};

// Every record under the folder, clips and projects mixed, in the order of a depth-first
// walk (hidden files and folders skipped): each file whose extension is exactly "plist" and
// whose "Type" is "RawMovie" or "Project". A missing folder gives an empty list.
std::vector<MovieRecord_t> MovieInfosAtPath(const std::wstring& folder);
// The record of one property-list file: a clip for "Type" "RawMovie", a project (its media
// not opened) for "Project", else neither.
MovieRecord_t CreateMovieInfo(const std::wstring& path);
// The same from the record file's bytes, read from `path`.
MovieRecord_t CreateMovieInfoFromBytes(const std::string& bytes, const std::wstring& path);
// The clips, and the projects, of MovieInfosAtPath, in its order.
std::vector<std::shared_ptr<RawMovieInfo>> RawMovieInfosAtPath(const std::wstring& folder);
std::vector<std::shared_ptr<ProjectInfo>> ProjectInfosAtPath(const std::wstring& folder);

// Deletes the folder that holds the record file, with everything in it. False for an
// empty path, a parent that is not a folder, and a failed deletion.
bool RemoveMovieInfo(const std::wstring& recordPath);

// "MP4" and "mp4", compared exactly by the callers.
std::vector<std::wstring> AppAllowedMovieFileExtensions();
// "mp3", "m4a" and "mp4", the music files the music panel takes.
std::vector<std::wstring> AppAllowedMusicFileExtensions();

}  // namespace app
