/*
 * Collects music files from chosen paths and brings them into a project folder, one after the
 * other, by conversion to M4A or by plain copy. MusicUrlsAtUrls expands folders into supported
 * files; MusicImport_t::run then picks a free name for each source, asks MusicNeedsConversion
 * which way to take, and reports through hooks. run works on the calling thread and blocks during
 * an export, while cancel may come from another thread. The two share the mCancelled flag and the
 * mSession pointer, the latter guarded by mLock.
 */
#include "CW_MusicImport.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <system_error>

#include "AV_Asset.h"
#include "AV_AssetExportSession.h"
#include "AV_AssetWriter.h"
#include "AV_AudioMix.h"
#include "BASE_FsPath.h"
#include "BASE_String.h"
#include "BASE_Utf.h"
#include "PROJECT_AppRecords.h"
#include "FND_AtomicFile.h"
#include "PROJECT_AppFileCopy.h"
#include "WIN_DebugServer.h"
#include "WIN_SystemInfo.h"

namespace cw_music_import {

namespace fs = std::filesystem;

std::string Narrow(const std::wstring& text) { return base::string::StringWithWString(text); }
std::wstring Wide(const std::string& text) { return base::string::FromUtf8(text); }

// Gives the extension without its dot, so "Song.MP3" yields "mp3" and a name without an extension
// yields the empty text.
std::wstring LowerExtension(const fs::path& path) {
  std::string ext = path.extension().string();
  if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return Wide(ext);
}

bool IsHidden(const fs::path& path) {
  const std::string name = path.filename().string();
  return !name.empty() && name.front() == '.';
}

// The first free of "<base><suffix><ext>" in the folder: the name itself, then " 2", " 3",
// ... before the extension; empty when none up to 9999 is free.
std::string UniqueName(const fs::path& folder, const std::string& name) {
  std::error_code ignored;
  // exists follows links and reports false for one whose target is gone; the is_symlink test makes
  // such a link count as taken as well.
  if (!fs::exists(folder / name, ignored) && !fs::is_symlink(folder / name, ignored)) return name;
  const fs::path asPath(name);
  const std::string stem = asPath.stem().string();
  const std::string ext = asPath.extension().string();
  for (int number = 2; number < 10000; ++number) {
    // The number goes between stem and extension: if "song.m4a" is taken, "song 2.m4a" is tried
    // next.
    const std::string candidate = stem + " " + std::to_string(number) + ext;
    if (!fs::exists(folder / candidate, ignored) && !fs::is_symlink(folder / candidate, ignored)) return candidate;
  }
  return std::string();
}

// The source's title, artist, album and cover picture as items in the iTunes key space.
std::vector<av::MetadataItem_t> ITunesItems(const av::Asset_t& asset) {
  std::vector<av::MetadataItem_t> items;
  for (const av::MetadataItem_t& item : asset.commonMetadata()) {
    const char* key = nullptr;
    if (item.key == av::gcMetadataCommonKeyTitle) key = av::gcMetadataiTunesKeySongName;
    if (item.key == av::gcMetadataCommonKeyArtist) key = av::gcMetadataiTunesKeyArtist;
    if (item.key == av::gcMetadataCommonKeyAlbumName) key = av::gcMetadataiTunesKeyAlbum;
    if (item.key == av::gcMetadataCommonKeyArtwork) key = av::gcMetadataiTunesKeyCoverArt;
    // Items with any other common key are left out; the four kept ones change only key space and
    // key, and the rest of each item is copied as it is.
    if (key == nullptr) continue;
    av::MetadataItem_t copy = item;
    copy.keySpace = av::gcMetadataKeySpaceiTunes;
    copy.key = key;
    items.push_back(std::move(copy));
  }
  return items;
}

}  // namespace cw_music_import

namespace cwmi = cw_music_import;

namespace cw {

// The comparison is exact after lowering the path's extension, so entries of the allowed list
// match only if they are lower case and have no dot.
bool IsMusicUrlSupported(const std::wstring& path) {
  const std::wstring ext = cwmi::LowerExtension(base::file::FsPath(path));
  const std::vector<std::wstring> allowed = app::AppAllowedMusicFileExtensions();
  return std::find(allowed.begin(), allowed.end(), ext) != allowed.end();
}

// Keeps the order of the given paths and puts a folder's files, searched recursively, in the
// folder's place. Duplicates stay. Hidden names are skipped only inside folders; a hidden file
// passed directly is judged by its extension alone.
std::vector<std::wstring> MusicUrlsAtUrls(const std::vector<std::wstring>& paths) {
  std::vector<std::wstring> found;
  for (const std::wstring& path : paths) {
    std::error_code error;
    const std::filesystem::path p = base::file::FsPath(path);
    const bool folder = std::filesystem::is_directory(p, error);
    if (error) {
      win::Log(L"Error retreiving resource value for music: " + cwmi::Wide(error.message()));
      continue;
    }
    if (folder) {
      std::vector<std::wstring> contents;
      for (auto it = std::filesystem::directory_iterator(p, error); !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (!cwmi::IsHidden(it->path())) contents.push_back(base::file::WidePath(it->path()));
      }
      // An error partway through the listing drops the whole folder, including the names already
      // read, and goes on with the next path.
      if (error) {
        win::Log(L"Error retreiving resource value for music: " + cwmi::Wide(error.message()));
        continue;
      }
      // Directory iteration has no defined order; sorting makes the resulting track order
      // repeatable.
      std::sort(contents.begin(), contents.end());
      for (std::wstring& inside : MusicUrlsAtUrls(contents)) found.push_back(std::move(inside));
    } else if (IsMusicUrlSupported(path)) {
      found.push_back(path);
    }
  }
  return found;
}

std::wstring MusicDestinationName(const std::wstring& source, const std::wstring& folder) {
  std::string name = base::file::FsPath(source).filename().string();
  // The name is made unique after ".m4a" is appended, so that a second "song.mp3" never
  // takes the file an earlier track plays.
  if (cwmi::LowerExtension(base::file::FsPath(source)) == L"mp3") name += ".m4a";
  // For "song.mp3" the name tried first is "song.mp3.m4a"; if that is taken, the next is "song.mp3
  // 2.m4a". An empty result means that no free name was found.
  return cwmi::Wide(cwmi::UniqueName(base::file::FsPath(folder), name));
}

// An mp3 is decided by its extension, without being opened. For other files the first sound track
// decides: AAC is copied, another known format is converted, and a file with no sound track or an
// unknown format (0) is copied.
bool MusicNeedsConversion(const std::wstring& source) {
  if (cwmi::LowerExtension(base::file::FsPath(source)) == L"mp3") return true;
  try {
    const av::Asset_t asset(cwmi::Narrow(source));
    const std::vector<const av::AssetTrack_t*> sound = asset.tracksWithMediaType(av::MediaType_t::audio);
    if (sound.empty() || sound.front()->mediaSubType == 0) return false;
    return sound.front()->mediaSubType != av::gcAudioSubTypeMPEG4AAC;
  } catch (const av::MediaError_t&) {
    return false;  // no sound this layer reads: copied as it is
  }
}

void MusicImport_t::cancel() {
  // Setting the flag and looking at the session under one lock leaves no gap: either the session
  // is already registered and is cancelled here, or convertToM4a sees the flag before registering
  // it.
  std::lock_guard<std::mutex> guard(mLock);
  mCancelled.store(true);
  if (mSession != nullptr) mSession->cancelExport();
}

// Runs the asynchronous export to its end before returning, and returns true only for a completed
// one. A cancelled export also gives false, so run looks at mCancelled to tell it from a failure.
bool MusicImport_t::convertToM4a(const std::wstring& source, const std::wstring& destination) {
  std::shared_ptr<const av::Asset_t> asset;
  try {
    asset = std::make_shared<const av::Asset_t>(cwmi::Narrow(source));
  } catch (const av::MediaError_t&) {
    return false;
  }
  const std::vector<const av::AssetTrack_t*> sound = asset->tracksWithMediaType(av::MediaType_t::audio);
  if (sound.empty()) {
    win::Log(L"Import music failed.  No music tracks were found!");
    return false;
  }
  const av::AssetTrack_t& track = *sound.front();
  av::TimeRange_t range = track.timeRange;
  // A track that reports no duration would give an empty export range, so the length of the whole
  // asset is used instead.
  if (av::Compare(range.duration, av::gcTimeZero) == 0) range = av::TimeRange_t::Make(av::gcTimeZero, asset->duration());

  std::unique_ptr<av::AssetExportSession_t> session = av::AssetExportSession_t::Make(asset, av::gcAssetExportPresetAppleM4A);
  if (session == nullptr) {
    win::Log(L"Import music failed.  Failed to create AVAssestExportSession");
    return false;
  }
  // A fade-in from silence over the first tenth of a second of the sound.
  auto ramp = std::make_shared<av::AudioMixInputParameters_t>(track.trackID);
  // The ramp starts at range.start rather than at zero, so it still covers the first sound
  // exported when the track begins later in the file.
  ramp->setVolumeRampFromStartVolume(0.0f, 1.0f, av::TimeRange_t::Make(range.start, av::Time_t::Make(1, 10)));
  av::AudioMix_t mix;
  mix.inputParameters.push_back(ramp);
  session->setOutputURL(cwmi::Narrow(destination));
  session->setOutputFileType(av::gcFileTypeAppleM4A);
  session->setTimeRange(range);
  session->setAudioMix(mix);
  // Starts from the session's own metadata and appends to it, because setMetadata is given the
  // complete list.
  std::vector<av::MetadataItem_t> items = session->metadata();
  for (av::MetadataItem_t& item : cwmi::ITunesItems(*asset)) items.push_back(std::move(item));
  if (!items.empty()) session->setMetadata(std::move(items));

  {
    std::lock_guard<std::mutex> guard(mLock);
    // A cancel that arrived during the preparation ends here, before an export is started.
    if (mCancelled.load()) return false;
    mSession = session.get();
  }
  std::mutex doneLock;
  std::condition_variable doneChanged;
  bool done = false;
  // The callback uses locals of this function by reference, so the function must not return before
  // done is set. That is why a cancel below only asks the session to stop and the wait goes on.
  session->exportAsynchronously([&] {
    std::lock_guard<std::mutex> guard(doneLock);
    done = true;
    // Notifying while the lock is held keeps the waiting thread from returning and destroying the
    // condition variable during this call.
    doneChanged.notify_all();
  });
  {
    std::unique_lock<std::mutex> guard(doneLock);
    // Waits in slices, so that a cancel that came in before the session was known stops it.
    while (!doneChanged.wait_for(guard, std::chrono::milliseconds(500), [&] { return done; })) {
      if (mCancelled.load()) session->cancelExport();
    }
  }
  const av::AssetExportSessionStatus_t status = session->status();
  if (status == av::AssetExportSessionStatus_t::failed) {
    const std::optional<av::Error_t> error = session->error();
    win::Log("AVAssetExportSessionStatusFailed: " + (error ? error->Text() : std::string()));
  } else if (status != av::AssetExportSessionStatus_t::completed && status != av::AssetExportSessionStatus_t::cancelled) {
    win::Log("Export Session Status: " + std::to_string(static_cast<long>(status)) + ".  Error: (null)");
  }
  {
    std::lock_guard<std::mutex> guard(mLock);
    // Cleared under the lock before the session is destroyed on return, so cancel cannot reach a
    // dead object.
    mSession = nullptr;
  }
  return status == av::AssetExportSessionStatus_t::completed;
}

// Copies through an AtomicFileWriter_t in blocks of up to 1 MiB. Commit runs only after the source
// was read to its end and every write succeeded; any failure after the source is opened, including
// one in Open or Commit, leads to Abort.
bool MusicImport_t::copyMusicFile(const std::wstring& source, const std::wstring& destination, std::string& error) {
  const int in = ::open(cwmi::Narrow(source).c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    error = std::generic_category().message(errno);
    return false;
  }
  fnd::AtomicFileWriter_t out(cwmi::Narrow(destination));
  bool ok = out.Open(&error);
  std::string buffer(1 << 20, '\0');
  while (ok) {
    const ssize_t got = ::read(in, buffer.data(), buffer.size());
    // A read interrupted by a signal has failed for no lasting reason and is repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = std::generic_category().message(errno);
      ok = false;
      break;
    }
    if (got == 0) break;
    // A read may return fewer bytes than the buffer holds, so only the part just filled is
    // written.
    if (!out.Write(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
      error = "The file could not be written.";
      ok = false;
    }
  }
  ::close(in);
  if (ok) ok = out.Commit(&error);
  if (!ok) out.Abort();
  return ok;
}

// Stops at the first source that cannot be stored; tracks added before it stay in the outcome and
// in the folder. An unreadable source counts neither as added nor as failed.
MusicImport_t::Outcome_t MusicImport_t::run(const std::vector<std::wstring>& sources, const std::wstring& projectFolder,
                                            const Hooks_t& hooks) {
  Outcome_t outcome;
  // Clears a cancel left from an earlier run, so that the object can be used again.
  mCancelled.store(false);
  const std::size_t n = sources.size();
  for (std::size_t k = 1; k <= n; ++k) {
    if (mCancelled.load()) {
      outcome.cancelled = true;
      break;
    }
    const std::wstring& source = sources[k - 1];
    if (hooks.progress) hooks.progress(k, n);
    if (win::DefaultDebugToOn()) app::LogCommonKeysOfMovieAtUrl(source);
    if (::access(cwmi::Narrow(source).c_str(), R_OK) != 0) continue;  // skipped without a message

    // Chosen only now, after the earlier tracks are stored, so two sources named "song.m4a" from
    // different folders become "song.m4a" and "song 2.m4a".
    const std::wstring name = MusicDestinationName(source, projectFolder);
    const std::wstring destination =
        name.empty() ? std::wstring() : base::file::WidePath(base::file::FsPath(projectFolder) / base::file::FsPath(name));
    const std::wstring sourceName = base::file::WidePath(base::file::FsPath(source).filename());
    bool stored = false;
    if (destination.empty()) {
      win::Log(L"Failed to copy music file: " + sourceName + L" to " + projectFolder + L".  No free file name.");
    } else if (MusicNeedsConversion(source)) {
      stored = convertToM4a(source, destination);
      if (!stored && mCancelled.load()) continue;  // the next round stops the run
      if (!stored) win::Log(L"Failed to convert music file: " + sourceName + L" to " + destination + L".");
    } else {
      std::string error;
      stored = copyMusicFile(source, destination, error);
      if (!stored) win::Log(L"Failed to copy music file: " + sourceName + L" to " + destination + L".  " + cwmi::Wide(error));
    }
    if (!stored) {
      outcome.failed = true;
      if (hooks.failed) hooks.failed(source);
      break;
    }
    // Called once the file is in place, with its name inside the project folder rather than a full
    // path.
    if (hooks.trackAdded) hooks.trackAdded(name);
    outcome.added.push_back(name);
  }
  // Catches a cancel during the last source, after which no further round would notice it. A
  // failure takes precedence, so failed and cancelled are not both set.
  if (!outcome.failed && mCancelled.load()) outcome.cancelled = true;
  return outcome;
}

}  // namespace cw
