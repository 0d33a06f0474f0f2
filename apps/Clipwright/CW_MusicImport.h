// Adding music files to a project: finding the supported files among the chosen ones,
// copying each into the project folder, or converting it to AAC in an M4A file (with a
// 0.1 s fade-in and the source's title, artist, album and cover picture) when it is not
// AAC already. The run works on the caller's (background) thread; everything that touches
// the project or the window goes through the hooks, which the music panel hands to the main
// thread. A file is written under a temporary name and renamed when complete, and a
// destination name is never one that exists, so no file of the project folder is removed
// or replaced.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace av {
class AssetExportSession_t;
}

namespace cw {

// More files than this ask the user first.
inline constexpr std::size_t cMusicImportConfirmationThreshold = 10;
// The user default that keeps the folder last shown by the music chooser.
inline constexpr char cLastMusicFolderKey[] = "LastMusicFolder";

// The path's lower-cased extension is an accepted one.
bool IsMusicUrlSupported(const std::wstring& path);
// The supported files among the paths, in order, with the folders among them replaced by
// the supported files inside them (hidden entries left out), recursively. An entry whose
// kind cannot be read is logged and left out.
std::vector<std::wstring> MusicUrlsAtUrls(const std::vector<std::wstring>& paths);
// The name the source takes in the folder: its own name, with ".m4a" appended for an MP3
// file, made unique in the folder (" 2", " 3", ... before the extension). Empty when no
// free name is found.
std::wstring MusicDestinationName(const std::wstring& source, const std::wstring& folder);
// True when the source is converted rather than copied: an MP3 file, or a file whose first
// audio track is in a format other than AAC.
bool MusicNeedsConversion(const std::wstring& source);

class MusicImport_t {
 public:
  struct Hooks_t {
    // File k of n is about to be imported (k from 1).
    std::function<void(std::size_t k, std::size_t n)> progress;
    // The file named (relative to the project folder) was put there: make its track and
    // append it to the project's list. Waits until done.
    std::function<void(const std::wstring& name)> trackAdded;
    // The run stopped on a file that could not be converted or copied (its path).
    std::function<void(const std::wstring& source)> failed;
  };

  struct Outcome_t {
    // The names of the files added, in order.
    std::vector<std::wstring> added;
    bool cancelled = false;
    bool failed = false;
  };

  // Imports the files into the folder on the calling thread.
  Outcome_t run(const std::vector<std::wstring>& sources, const std::wstring& projectFolder, const Hooks_t& hooks);
  // From any thread: cancels the conversion under way; the run stops before the next file.
  void cancel();
  bool cancelled() const { return mCancelled.load(); }

  // Converts one file to an M4A file at the destination (Algorithm of the export session);
  // true on success. Nothing is left at the destination on failure or cancel.
  bool convertToM4a(const std::wstring& source, const std::wstring& destination);

 private:
  // Copies the file through a temporary file beside the destination; false on failure,
  // with the error's text.
  static bool copyMusicFile(const std::wstring& source, const std::wstring& destination, std::string& error);

  std::atomic<bool> mCancelled{false};
  std::mutex mLock;
  av::AssetExportSession_t* mSession = nullptr;  // the conversion under way
};

}  // namespace cw
