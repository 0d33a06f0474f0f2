/*
 * Runs one movie export from checking the destination to moving the finished files into place.
 * writeFiles resets the state, creates the folder and checks the disk; startWriting makes the
 * Run_t that carries the export, starts the GPX track and calls writeMp4Movie, which pairs reader
 * outputs with writer inputs by index and lets the writer call pullLoop for each. The loops share
 * one serial queue, move samples from reader to writer and draw gauges and titles on video frames;
 * endLoop closes the inputs and finishes the writer. Success, failure and cancel meet in finish,
 * which acts once per run. Progress reaches the page through the main run loop.
 */
#include "CW_ExportViewController.h"

#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <future>
#include <system_error>

#include "AK_Error.h"
#include "AV_AssetReader.h"
#include "AV_AssetWriter.h"
#include "AV_AudioMix.h"
#include "AV_MutableComposition.h"
#include "AV_OverlayBlend.h"
#include "AV_SampleBuffer.h"
#include "AV_VideoComposition.h"
#include "BASE_Exception.h"
#include "BASE_Geometry.h"
#include "BASE_String.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "CG_Context.h"
#include "CW_ExportDebugLog.h"
#include "CW_ExportViewControllerRun.h"
#include "FND_SerialQueue.h"
#include "DEV_MountTable.h"
#include "FND_RunLoop.h"
#include "FND_UserDefaults.h"
#include "GDB_Name.h"
#include "GDB_Track.h"
#include "GDB_TrackId.h"
#include "GRAPHICS_Factory.h"
#include "GRAPHICS_KeptParts.h"
#include "GRAPHICS_Renderer.h"
#include "HUD_OverlaySequence.h"
#include "HUD_WidgetDock.h"
#include "KAV_ClipTrackInfo.h"
#include "KAV_MediaDescriptions.h"
#include "KAV_OverlayExportSettings.h"
#include "KAV_TrackUtilities.h"
#include "MEASUREMENT_Units.h"
#include "PROJECT_AppMovies.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_ProjectOverlayDataSource.h"
#include "WIN_FileOps.h"
#include "WIN_Folders.h"
#include "WIN_SizeText.h"
#include "WIN_SystemInfo.h"
#include "BASE_Number.h"

namespace cw_export_view_controller {

namespace fs = std::filesystem;

constexpr char kTable[] = "Clipwright";
// Bytes per megabyte as shown to the user, 1024 * 1024: an estimate of 524288000 bytes reads
// "500.00".
constexpr double kMegabyte = 1048576.0;
// The largest file a FAT32 volume holds, 4 GiB less one byte. The test uses >, so an estimate of
// exactly this size still passes.
constexpr double kFatFileSizeLimit = 4294967295.0;
// The video frames appended before the heaps' free pages are handed back again, twice.
constexpr int64_t kTrimAfterFrames = 30;
// Compared for equality with the count of appended video frames, so each of the two trims happens
// at most once in a run; a movie of 100 frames gets the first alone.
constexpr int64_t kTrimAgainAfterFrames = 150;

std::wstring Text(const std::string& key) {
  return base::string::FromUtf8(base::string::Resource(kTable, key, __FILE__, __LINE__));
}

std::shared_ptr<const ak::Error_t> ExportError(long code, const std::wstring& description,
                                               const std::wstring& reason = {}) {
  auto error = std::make_shared<ak::Error_t>();
  error->domain = base::string::FromUtf8(cExportErrorDomain);
  error->code = code;
  error->localizedDescription = description;
  error->localizedFailureReason = reason;
  return error;
}

// The media layer's error (and its causes) as the user interface's error.
std::shared_ptr<const ak::Error_t> ErrorFromAv(const av::Error_t& error) {
  auto result = std::make_shared<ak::Error_t>();
  result->domain = base::string::FromUtf8(error.domain);
  result->code = error.code;
  result->localizedDescription = error.localizedDescription;
  result->localizedFailureReason = error.localizedFailureReason;
  // The causes are converted recursively, so the report can still name the error at the bottom of
  // the chain. The recovery suggestion is not carried over; writeFiles copies that one itself for
  // a movie error.
  if (error.underlyingError) result->underlyingError = ErrorFromAv(*error.underlyingError);
  return result;
}

std::shared_ptr<const ak::Error_t> ErrorFromAv(const std::optional<av::Error_t>& error) {
  return error ? ErrorFromAv(*error) : nullptr;
}

// These codes go into the debug log. Media types other than video and audio give an empty text,
// which the log leaves out of its document.
std::string MediaTypeCode(av::MediaType_t type) {
  switch (type) {
    case av::MediaType_t::video:
      return "vide";
    case av::MediaType_t::audio:
      return "soun";
    default:
      return "";
  }
}

std::vector<int32_t> TrackIDs(const av::MutableComposition_t& movie, av::MediaType_t type) {
  std::vector<int32_t> ids;
  for (const av::MutableCompositionTrack_t* track : movie.tracksWithMediaType(type)) ids.push_back(track->trackID());
  return ids;
}

// The file system type and the name of the volume that holds the path, from a mount table.
struct VolumeInfo_t {
  std::string type;
  std::string description;
};

std::optional<VolumeInfo_t> VolumeOfPath(const std::string& path, const std::string& mountTable) {
  std::vector<dev::MountEntry_t> entries;
  if (!dev::ReadMountTable(mountTable, entries)) return std::nullopt;
  std::error_code failed;
  // weakly_canonical resolves links in the part of the path that exists and accepts a tail that
  // does not. Without it, a link in the home folder to a memory card would be taken for the home
  // volume.
  const fs::path real = fs::weakly_canonical(fs::path(path), failed);
  if (failed) return std::nullopt;
  const std::string text = real.string();
  const dev::MountEntry_t* best = nullptr;
  for (const dev::MountEntry_t& entry : entries) {
    const std::string& mount = entry.mountPoint;
    // A mount point holds the path when it equals it or is followed by a slash in it, so
    // "/media/card" does not claim "/media/card2/Trip". The longest match wins: for
    // "/media/card/Trip" with "/", "/media" and "/media/card" mounted it is the last. Of equal
    // mount points, >= takes the later entry, which is mounted over the earlier one.
    const bool holds = mount == "/" || text == mount ||
                       (text.size() > mount.size() && text.compare(0, mount.size(), mount) == 0 && text[mount.size()] == '/');
    if (holds && (best == nullptr || mount.size() >= best->mountPoint.size())) best = &entry;
  }
  if (best == nullptr) return std::nullopt;
  VolumeInfo_t info;
  // FAT volumes go by the platform's name for them.
  info.type = best->fileSystemType == "vfat" ? "msdos" : best->fileSystemType;
  info.description = best->source;
  return info;
}

std::string Format2(double value) { return base::number::FormatC("%.2f", value); }

// Replaces a file or folder by another; the destination is removed first.
void ReplaceWith(const fs::path& from, const fs::path& to) {
  std::error_code ignored;
  // A missing source returns before anything is deleted, so a run that made no such item leaves
  // the one from an earlier export alone.
  if (!fs::exists(from, ignored)) return;
  fs::remove_all(to, ignored);
  // A rename works within one file system only; the temporary folder lies inside the export folder
  // for that reason. On success it also clears the error code, so a leftover failure from
  // remove_all is not reported.
  fs::rename(from, to, ignored);
  if (ignored) win::Log("Export: could not move " + from.string() + " to " + to.string() + ": " + ignored.message());
}

kav::AssetReaderInfo_t DescribeReader(const av::AssetReader_t& reader) {
  kav::AssetReaderInfo_t info;
  info.asset = &reader.asset();
  if (auto error = reader.error()) info.error = error->Text();
  for (const auto& output : reader.outputs()) {
    if (auto* video = dynamic_cast<const av::AssetReaderVideoCompositionOutput_t*>(output.get())) {
      kav::AssetReaderVideoCompositionOutputInfo_t described;
      described.mediaType = "vide";
      described.videoComposition = video->videoComposition();
      info.outputs.emplace_back(described);
    } else if (auto* audio = dynamic_cast<const av::AssetReaderAudioMixOutput_t*>(output.get())) {
      kav::AssetReaderAudioMixOutputInfo_t described;
      described.mediaType = "soun";
      described.audioMix = audio->audioMix();
      info.outputs.emplace_back(described);
    }
  }
  info.timeRange = reader.timeRange();
  info.status = static_cast<int64_t>(reader.status());
  return info;
}

kav::AssetWriterInfo_t DescribeWriter(const av::AssetWriter_t& writer) {
  kav::AssetWriterInfo_t info;
  info.availableMediaTypes = writer.availableMediaTypes();
  if (auto error = writer.error()) info.error = error->Text();
  for (const auto& input : writer.inputs()) {
    kav::AssetWriterInputInfo_t described;
    described.mediaType = MediaTypeCode(input->mediaType());
    // Audio inputs have no video settings and keep the default size.
    if (input->videoSettings()) described.naturalSize = cg::Size_t{input->videoSettings()->width, input->videoSettings()->height};
    info.inputs.push_back(std::move(described));
  }
  info.movieTimeScale = writer.movieTimeScale();
  info.outputFileType = writer.outputFileType();
  info.outputPath = writer.outputPath();
  info.shouldOptimizeForNetworkUse = writer.shouldOptimizeForNetworkUse();
  info.status = static_cast<int64_t>(writer.status());
  return info;
}

// True for a clip that contributes no trackpoints to the project's track, whether it has no track
// information, no track or a track with no points left after trimming.
bool TrimmedTrackEmpty(ClipInfo& clip) {
  const auto& info = clip.trimmedTrackInfo();
  return info == nullptr || info->mTrack == nullptr || info->mTrack->PointCount() == 0;
}

// A track time offset in milliseconds, floor(1000 * seconds). An offset below zero (a
// trackpoint after the end of a clip whose track starts only after the clip has ended) or
// beyond the 32 bits of the index field has no value there: the entry then carries no
// offset, as entries where the movie has no track do.
glo::Optional_t<uint32_t> TrackTimeOffsetMilliseconds(double seconds) {
  const double milliseconds = std::floor(1000 * seconds);
  // Written as a negated range test so that a NaN is rejected too. 1.2345 s gives 1234, while
  // -0.0004 s floors to -1 and gives no value. The check must precede the cast, as converting a
  // double outside the target's range is undefined.
  if (!(milliseconds >= 0 && milliseconds <= static_cast<double>(UINT32_MAX))) return glo::Optional_t<uint32_t>();
  return glo::Optional_t<uint32_t>(static_cast<uint32_t>(milliseconds));
}

}  // namespace cw_export_view_controller

using namespace cw_export_view_controller;

ExportViewController::ExportViewController(std::shared_ptr<ProjectInfo> project) : mProject(std::move(project)) {
  fnd::RunLoop_t::Main();
  // One serial queue serves the video and the audio loop, so their passes take turns rather than
  // running side by side.
  mExportWorkQueue = std::make_unique<fnd::SerialQueue_t>(cExportErrorDomain);
}

ExportViewController::~ExportViewController() {
  *mAlive = false;
  if (mHost && mHost->termination()) mHost->termination()->removeApplicationTerminateDelegate(this);
  {
    // Blocks posted by postProgress and setProgressTitle share the progress view and can run after
    // this object is gone. With the sinks emptied under the view's lock, such a late block finds
    // nothing to call.
    std::lock_guard<std::mutex> guard(mProgressView->lock);
    mProgressView->sink = nullptr;
    mProgressView->titleSink = nullptr;
  }
  for (auto& [queue, abandoned] : mAbandonedQueues) {
    // A pass still blocked inside the platform cannot be waited for: its queue is left
    // to the end of the process.
    if (abandoned->activePasses.load() > 0) {
      win::Log("Export: a stalled export's work queue is still blocked; it is left behind.");
      (void)queue.release();
    }
  }
  mAbandonedQueues.clear();
  // The local copy keeps the run alive while the queue is taken down. Reader and writer are
  // cancelled first, so a loop still at work on the queue meets a status other than reading and
  // ends instead of working through the rest of the movie.
  std::shared_ptr<Run_t> run = mRun;
  if (run) {
    if (run->reader) run->reader->cancelReading();
    if (run->writer) run->writer->cancelWriting();
  }
  mExportWorkQueue.reset();
  if (run) {
    // The GPX task writes into the temporary folder, so it has to end before the folder is
    // removed. A finished run is skipped because finish has already removed the folder.
    if (run->gpxTask.valid()) run->gpxTask.wait();
    std::lock_guard<std::mutex> guard(run->lock);
    if (!run->finished && !run->temporaryFolder.empty()) {
      std::error_code ignored;
      fs::remove_all(run->temporaryFolder, ignored);
    }
  }
}

std::shared_ptr<ExportDebugLog> ExportViewController::exportDebugLog() const {
  std::lock_guard<std::mutex> guard(mLock);
  return mExportDebugLog;
}

std::string ExportViewController::progressTitle() const {
  std::lock_guard<std::mutex> guard(mProgressView->lock);
  return mProgressView->title;
}

double ExportViewController::progressValue() const {
  std::lock_guard<std::mutex> guard(mProgressView->lock);
  return mProgressView->value;
}

void ExportViewController::setUserInitiatedCancel(bool cancel) {
  // The flag is polled: pullLoop tests it before each sample and the overlay image export receives
  // it. The log gets the value as well, so that a report can tell a cancel from a failure.
  mUserInitiatedCancel = cancel;
  if (auto log = exportDebugLog()) log->setUserCanceledExport(cancel);
}

std::string ExportViewController::movieFileNameWithBaseName(const std::string& baseName) { return baseName + ".mp4"; }

std::string ExportViewController::movieFileType() { return av::gcFileTypeQuickTimeMovie; }

bool ExportViewController::exportOverlaysEnabled() {
  return fnd::UserDefaults_t::Standard().BoolForKey(cExportOverlaysDefaultsKey);
}

av::AudioOutputSettings_t ExportViewController::audioOutputSettings() {
  av::AudioOutputSettings_t settings;
  // The channel count and the layout tag both say stereo and have to be changed together.
  settings.formatID = av::gcAudioFormatMPEG4AAC;
  settings.numberOfChannels = 2;
  settings.sampleRate = 44100.0;
  settings.channelLayoutTag = av::gcAudioChannelLayoutTagStereo;
  settings.encoderBitRate = 192000;
  return settings;
}

// ---------------------------------------------------------------------------------------
// Preparation

void ExportViewController::writeFiles() {
  // Results of an earlier export are wiped before anything can fail, because the early exits below
  // call finish, which reads the cancel flag's companions and reports to the same handler.
  mUserInitiatedCancel = false;
  mExportHangDetected = false;
  mAnalyticsExportFailReason.clear();
  mExportError = nullptr;
  mWasExportSuccessful = false;
  mIsDestinationDiskWarningIgnored = false;
  mIsExporting = true;
  mProject->flushMovie();

  const std::wstring logFolder = mDebugLogFolder.empty() ? win::AppDataPath(L"Clipwright") : mDebugLogFolder;
  auto log = ExportDebugLog::initForProject(mProject, logFolder);
  // The observer is attached before the first step is set, otherwise it would miss "Starting
  // Export Setup".
  if (mStepObserver) log->setStepObserverForTesting(mStepObserver);
  {
    // The log and mFinished change under one lock, so a thread taking the lock does not find the
    // new log with the old export's finished flag.
    std::lock_guard<std::mutex> guard(mLock);
    mExportDebugLog = log;
    mFinished = false;
  }
  log->setExportStep(export_step::cStartingExportSetup);
  log->setIsYouTubeExport(false);

  std::string folder = mDestinationURL;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // The stripping of slashes above matters here: the filename of "/media/card/Trip/" is empty,
  // while "/media/card/Trip" gives "Trip" and with it "Trip.gpx" and "Trip.mp4" inside the folder.
  mBaseName = fs::path(folder).filename().string();
  mGpxUrl = (fs::path(folder) / (mBaseName + ".gpx")).string();
  mExportedMovieUrl = (fs::path(folder) / movieFileNameWithBaseName(mBaseName)).string();
  // The movie of an earlier export to the folder stays until this one has ended well:
  // the writer gives the new movie its name only then.

  log->setExportStep(export_step::cCreatingExportDirectory);
  mExportFolder = folder;
  try {
    std::error_code absent;
    // Asked before the folder is created, since afterwards it exists in either case and nothing
    // could tell whether this export made it.
    mCreatedDestinationFolder = !fs::exists(folder, absent);
    win::CreateDirectory(folder);
  } catch (const win::FileError_t& error) {
    win::Log(L"File error on export: " + base::string::FromUtf8(error.what()));
    // No run exists yet, so finish gets null: it skips the clean-up of a run, records the error in
    // the log and calls the finish handler. The catch-all below gives the same error, so another
    // kind of exception does not escape to the caller either.
    finish(nullptr, ExportError(cExportErrorFailedCreateDirectory, Text("export_of_movie_failed"),
                                base::string::FromUtf8(base::string::Resource(kTable, "couldnt_create_directory_param",
                                                                              __FILE__, __LINE__, folder))));
    return;
  } catch (...) {
    finish(nullptr, ExportError(cExportErrorFailedCreateDirectory, Text("export_of_movie_failed"),
                                base::string::FromUtf8(base::string::Resource(kTable, "couldnt_create_directory_param",
                                                                              __FILE__, __LINE__, folder))));
    return;
  }

  log->setExportStep(export_step::cBuildingAsset);
  mMovieToExport = mProject->movie();
  const auto& movieError = mProject->movieError();
  // A movie is exported only if it exists, built without an error and has a length. The branches
  // below sort out the rest in order: a build error is reported as such even when a movie is there
  // too, then an empty movie, then none at all.
  if (mMovieToExport && !movieError && av::GetSeconds(mMovieToExport->duration()) != 0) {
    log->setExportMovie(mMovieToExport);
    std::shared_ptr<const ak::Error_t> warning;
    if (verifyDestinationDiskWithError(&warning)) {
      startWriting();
    } else if (mWarningHandler && warning) {
      // A disk warning is not an error: the handler asks the user and calls back with the answer,
      // so writeFiles can return with the export still undecided. Nothing but the destination
      // folder has been created at this point.
      mWarningHandler(*warning, [this](bool proceed) {
        if (proceed) {
          mIsDestinationDiskWarningIgnored = true;
          startWriting();
        } else {
          // Declined: nothing is written, the page stays on its settings.
          mIsExporting = false;
          removePartialOutput();
        }
      });
    } else {
      mIsExporting = false;
    }
  } else if (movieError) {
    auto error = std::make_shared<ak::Error_t>();
    error->domain = base::string::FromUtf8(movieError->domain);
    error->code = movieError->code;
    error->localizedDescription = movieError->localizedDescription;
    error->localizedFailureReason = movieError->localizedFailureReason;
    error->localizedRecoverySuggestion = movieError->localizedRecoverySuggestion;
    finish(nullptr, error);
  } else if (mMovieToExport) {
    log->setExportMovie(mMovieToExport);
    finish(nullptr, ExportError(cExportErrorZeroDurationComposition,
                                Text("an_unexpected_error_occurred_while_building_the_video_composition_to_export"),
                                Text("the_video_composition_to_export_is_empty")));
  } else {
    finish(nullptr, ExportError(cExportErrorFailedCreateComposition,
                                Text("an_unexpected_error_occurred_while_building_the_video_composition_to_export"),
                                Text("failed_to_create_a_video_composition_to_export")));
  }
}

bool ExportViewController::verifyDestinationDiskWithError(std::shared_ptr<const ak::Error_t>* error) {
  // The space test comes first and a failure there skips the second test, so at most one warning
  // is made. The debug log then holds no file system information either, as the volume test is
  // what records it.
  return verifyDestinationDiskSpaceWithError(error) && verifyDestinationVolumeTypeWithError(error);
}

bool ExportViewController::verifyDestinationDiskSpaceWithError(std::shared_ptr<const ak::Error_t>* error) {
  const double need = mEstimates ? mEstimates(true)
                                 : mProject->estimatedDiskSpaceRequiredForResolution(exportResolution(), selectedFrameRate());
  double free = 0;
  try {
    free = static_cast<double>(mFreeSpaceReader ? mFreeSpaceReader(mDestinationURL) : win::GetFreeDiskSpace(mDestinationURL));
  } catch (const base::file::Exception_t& failure) {
    win::Log("File error on export verifyDestinationDiskSpace: " + std::string(failure.what()));
    // Unreadable free space counts as none, so the user is warned rather than left to run into a
    // full disk. An estimate of 0 still passes, because need > 0 is required.
    free = 0;
  } catch (...) {
    win::Log("Exception on export verifyDestinationDiskSpace");
    free = 0;
  }
  if (need > 0 && need > free) {
    if (error != nullptr) {
      const std::string* folder = &mDestinationURL;
      const std::string volume = win::PathVolume(folder).value_or(mDestinationURL);
      auto made = std::make_shared<ak::Error_t>();
      made->domain = base::string::FromUtf8(cExportErrorDomain);
      made->code = cExportErrorDestinationDiskTooSmall;
      made->localizedDescription = base::string::FromUtf8(base::string::Resource(
          kTable, "the_destination_volume_param_may_not_have_enough_free_space", __FILE__, __LINE__, volume));
      made->localizedFailureReason = base::string::FromUtf8(base::string::Resource(
          kTable,
          "the_estimated_space_required_for_export_is_0f_mb_the_destination_location_has_0f_mb_of_free_space_do_you_"
          "want_to_continue_with_the_export_anyway",
          __FILE__, __LINE__, Format2(need / kMegabyte), Format2(free / kMegabyte)));
      made->localizedRecoveryOptions = {Text("cancel"), Text("continue")};
      *error = made;
    }
    return false;
  }
  return true;
}

bool ExportViewController::verifyDestinationVolumeTypeWithError(std::shared_ptr<const ak::Error_t>* error) {
  const double size =
      mEstimates ? mEstimates(false) : mProject->estimatedFileSizeForResolution(exportResolution(), selectedFrameRate());
  const auto volume = VolumeOfPath(mDestinationURL, mMountTablePath);
  if (!volume) {
    win::Log("WARNING verifyDestinationVolumeTypeWithError: failed to get system attributes.");
    // A volume that cannot be determined does not hold up the export; the size limit is simply not
    // checked.
    return true;
  }
  if (auto log = exportDebugLog()) {
    fnd::PlistDictionary_t info;
    info["description"] = fnd::PlistValue_t::String(volume->description);
    info["type"] = fnd::PlistValue_t::String(volume->type);
    log->setFileSystemInfo(info);
  }
  // Both conditions are needed: an estimate of 5000000000 bytes stops on a "vfat" mount, which
  // VolumeOfPath reports as "msdos", but passes on "ext4". The estimate here is that of the movie
  // file, not the larger question of disk space asked above.
  if (size > kFatFileSizeLimit && volume->type == "msdos") {
    if (error != nullptr) {
      const std::string* folder = &mDestinationURL;
      const std::string name = win::PathVolume(folder).value_or(volume->description);
      auto made = std::make_shared<ak::Error_t>();
      made->domain = base::string::FromUtf8(cExportErrorDomain);
      made->code = cExportErrorDestinationDiskTooSmall;
      made->localizedDescription = base::string::FromUtf8(
          base::string::Resource(kTable, "the_destination_volume_type", __FILE__, __LINE__, name, volume->type));
      made->localizedFailureReason = base::string::FromUtf8(base::string::Resource(
          kTable, "the_destination_volume_file_size_limit", __FILE__, __LINE__,
          base::string::StringWithWString(win::FileSizeString(static_cast<uint64_t>(size), win::eFileSizeSystem))));
      made->localizedRecoveryOptions = {Text("cancel"), Text("continue")};
      *error = made;
    }
    return false;
  }
  return true;
}

void ExportViewController::startWriting() {
  auto run = std::make_shared<Run_t>();
  // The run takes the log made by writeFiles; without one, writeMp4Movie would look it up or make
  // a new one.
  run->log = exportDebugLog();
  run->frameObserver = mFrameObserver;
  mRun = run;
  // Everything beside the movie is written into a temporary folder inside the export
  // folder first and moved to its names when the export has ended well.
  std::string pattern = (fs::path(mDestinationURL) / ("." + mBaseName + ".export-XXXXXX")).string();
  // mkdtemp replaces the X's in the string itself, so pattern holds the real folder name
  // afterwards. If it fails, temporaryFolder stays empty: the GPX track and the overlay images are
  // then skipped while the movie is still written.
  if (::mkdtemp(pattern.data()) != nullptr) run->temporaryFolder = pattern;
  if (mProject->track() != nullptr && mProject->track()->PointCount() > 0 && !run->temporaryFolder.empty()) {
    writeGpxTrack();
  }
  {
    std::lock_guard<std::mutex> guard(mProgressView->lock);
    mProgressView->value = -1;  // indeterminate
  }
  if (mViews) {
    mViews->setProgress(-1);
    switchToView(ExportPageViewsIntf_t::View_t::progress);
  }
  if (mHost && mProject) {
    std::shared_ptr<const av::VideoComposition_t> videoComposition = mProject->videoCompositionForRenderSize(exportResolution());
    std::shared_ptr<const av::AudioMix_t> audioMix = mProject->audioMix();
    mHost->exportWillStart(mProject->name(), mMovieToExport, videoComposition, audioMix);
  }
  writeMp4Movie(mExportedMovieUrl, mMovieToExport, true);
}

void ExportViewController::writeGpxTrack() {
  // A private copy, because the time index and movie path are added to it and the task reads it on
  // another thread while the project's own track must stay as it is.
  auto copy = std::make_shared<gdb::Track_t>(*mProject->track());
  addMovieTimeIndexToTrack(*copy);
  copy->MoviePath(base::string::FromUtf8(movieFileNameWithBaseName(mBaseName)));
  const std::string path = (fs::path(mRun->temporaryFolder) / (mBaseName + ".gpx")).string();
  const gdb::TrackId_t id(gdb::Name_t(base::string::FromUtf8(mBaseName)), gdb::TrackType_t::Type_t{0});
  mRun->gpxTemporaryPath = path;
  // Written at the same time as the movie; its failure never stops or fails the movie.
  mRun->gpxTask = std::async(std::launch::async, [id, copy, path] {
                    try {
                      // Exceptions become false here, so a std::exception does not resurface when
                      // finish asks the shared future for the result.
                      return kav::WriteGpxTrack(id, *copy, base::string::FromUtf8(path));
                    } catch (const std::exception& error) {
                      win::Log("Export: the GPX track was not written: " + std::string(error.what()));
                      return false;
                    }
                  }).share();
}

// Builds the table that ties movie times to track times. i counts the clips passed, j the segments
// opened, and movieTime is the summed trimmed duration of the clips closed so far. Each segment of
// the project's track belongs to the next clip that has trackpoints; clips without any are placed
// between segments with entries that carry no offset.
void ExportViewController::addMovieTimeIndexToTrack(gdb::Track_t& track) {
  const gdb::Track_t* projectTrack = mProject->track();
  if (projectTrack == nullptr || projectTrack->PointCount() == 0) return;
  auto& clips = mProject->clips();
  std::size_t i = 0;
  uint32_t j = 0;
  av::Time_t movieTime = av::gcTimeZero;
  // Places a run of clips without trackpoints, each with one entry at its start and one at its
  // end. It stops at the first clip that has a track, which leaves i on the clip of the next
  // segment and movieTime at that clip's start.
  auto placeEmptyClips = [&](uint32_t segment) {
    while (i < clips.size() && TrimmedTrackEmpty(*clips[i])) {
      track.AddMovieTimeIndex(app::ConvertToMilliseconds(movieTime), glo::Optional_t<uint32_t>(), segment);
      movieTime = movieTime + clips[i]->trimmedDuration();
      track.AddMovieTimeIndex(app::ConvertToMilliseconds(movieTime), glo::Optional_t<uint32_t>(), segment);
      ++i;
    }
  };
  std::vector<const gdb::Trackpoint_t*> points;
  // Pointers to the points allow access by index, which closeSegment needs to look backwards.
  for (const gdb::Trackpoint_t& point : *projectTrack) points.push_back(&point);
  long segmentStart = 0;
  // Closes segment j - 1 at the trackpoint before f; `last` asks for the end of the track.
  auto closeSegment = [&](std::size_t f, bool last) {
    long pointIndex = static_cast<long>(f) - 1;
    while (pointIndex >= 0 && !points[static_cast<std::size_t>(pointIndex)]->Time.IsKnown()) --pointIndex;
    uint32_t entryTime = 0;
    if (pointIndex >= 0) {
      entryTime = mProject->scaledMovieTimeInMillisecondsFromTrackpointIndex(f - 1);
      const double seconds = static_cast<double>(points[static_cast<std::size_t>(pointIndex)]->Time.Value().Seconds() -
                                                 segmentStart) +
                             mProject->trackpointOffsetAtIndex(f - 1);
      track.AddMovieTimeIndex(entryTime, TrackTimeOffsetMilliseconds(seconds), j - 1);
    }
    // i was raised when the segment was opened, so i - 1 is the clip being closed. This must
    // happen before placeEmptyClips, which moves i on.
    if (i > 0 && i - 1 < clips.size()) movieTime = movieTime + clips[i - 1]->trimmedDuration();
    const uint32_t end = app::ConvertToMilliseconds(movieTime);
    // The end entry is left out if it would repeat the time just written. At the end of the track
    // the comparison is with the last entry of the table, elsewhere with the segment's last
    // trackpoint.
    const bool add = last ? (track.MovieTimeIndex().empty() || end != track.MovieTimeIndex().back().MovieTime)
                          : end > entryTime;
    if (add) track.AddMovieTimeIndex(end, glo::Optional_t<uint32_t>(), j - 1);
    if (i < clips.size()) placeEmptyClips(j - 1);
  };
  placeEmptyClips(0);
  // Example: clip A of 10 s has no track; clip B of 20 s shows its trackpoints from 12 s to 28 s
  // of the movie. placeEmptyClips gives 0 and 10000 without offset, opening the segment gives
  // 10000 without offset and 12000 with one, closing it gives 28000 with an offset and 30000
  // without.
  for (std::size_t f = 0; f < points.size(); ++f) {
    if (!points[f]->NewSegment && f != 0) continue;
    if (j > 0) closeSegment(f, false);
    const uint32_t g = mProject->scaledMovieTimeInMillisecondsFromTrackpointIndex(f);
    // The clip starts before its first trackpoint, so the gap gets an entry without offset;
    // otherwise the track would seem to begin with the clip.
    if (app::ConvertToMilliseconds(movieTime) < g) {
      track.AddMovieTimeIndex(app::ConvertToMilliseconds(movieTime), glo::Optional_t<uint32_t>(), j);
    }
    track.AddMovieTimeIndex(g, TrackTimeOffsetMilliseconds(mProject->trackpointOffsetAtIndex(f)), j);
    // Offsets at the segment's end are counted from this second. A first point without a time
    // makes the start 0.
    segmentStart = points[f]->Time.IsKnown() ? points[f]->Time.Value().Seconds() : 0;
    ++j;
    ++i;
  }
  if (j > 0) closeSegment(points.size(), true);
  if (i < clips.size()) placeEmptyClips(j > 0 ? j - 1 : 0);
}

// ---------------------------------------------------------------------------------------
// Writing

void ExportViewController::writeMp4Movie(const std::string& url, std::shared_ptr<const av::MutableComposition_t> movie,
                                         bool addOverlay) {
  std::shared_ptr<Run_t> run = mRun;
  // startWriting normally supplies the run. A direct call finds none, or one already finished, and
  // gets a fresh run, since finish ignores a run that has ended.
  if (!run || run->finished) {
    run = std::make_shared<Run_t>();
    run->frameObserver = mFrameObserver;
    mRun = run;
  }
  if (!run->log) {
    run->log = exportDebugLog();
    if (!run->log) {
      run->log = std::make_shared<ExportDebugLog>();
      if (mStepObserver) run->log->setStepObserverForTesting(mStepObserver);
      std::lock_guard<std::mutex> guard(mLock);
      mExportDebugLog = run->log;
      mFinished = false;
    }
  }
  ExportDebugLog& log = *run->log;
  run->movie = movie;
  if (addOverlay) {
    // The loops set new graph data and values on the docks for each frame from the work queue.
    // Working on copies keeps this away from the project's own docks.
    run->gaugesDock = mProject->copyGaugesDock();
    run->titlesDock = mProject->copyTitlesDock();
  }
  if (!movie) {
    finish(run, ExportError(cExportErrorMovieNil, Text("export_of_movie_failed"), Text("export_video_invalid")));
    return;
  }
  const std::vector<int32_t> videoIDs = TrackIDs(*movie, av::MediaType_t::video);
  if (videoIDs.empty()) {
    finish(run, ExportError(cExportErrorNoVideoTracks, Text("export_of_movie_failed"), Text("export_video_invalid")));
    return;
  }

  // Each step is recorded before its work starts, so a failure or a hang is reported under the
  // step that caused it.
  log.setExportStep(export_step::cBuildingAssetReader);
  run->reader = std::make_shared<av::AssetReader_t>(*movie);
  {
    const av::AssetReader_t* reader = run->reader.get();
    // The describer captures a plain pointer: a shared one would keep the reader alive for as long
    // as the log. The log holds the reader itself weakly and calls this only while it still
    // exists.
    log.setAssetReader(run->reader, [reader] { return DescribeReader(*reader); });
  }
  if (av::GetSeconds(movie->duration()) != 0) run->reader->setTimeRange(av::TimeRange_t::Make(av::gcTimeZero, movie->duration()));

  log.setExportStep(export_step::cBuildingAssetWriter);
  av::Error_t made;
  std::unique_ptr<av::AssetWriter_t> writer = av::AssetWriter_t::Make(url, movieFileType(), &made);
  if (!writer) {
    finish(run, ErrorFromAv(made));
    return;
  }
  run->writer = std::move(writer);
  run->writer->setShouldOptimizeForNetworkUse(true);
  {
    const av::AssetWriter_t* described = run->writer.get();
    log.setAssetWriter(run->writer, [described] { return DescribeWriter(*described); });
  }

  log.setExportStep(export_step::cBuildingVideoReaderOutput);
  // Frames are read in the encoder's 4:2:0 form: the gauges are drawn apart and blended into
  // them where they lie, so no frame goes to RGB and back for them.
  auto videoOutput =
      std::make_shared<av::AssetReaderVideoCompositionOutput_t>(videoIDs, av::gcPixelFormat420YpCbCr8Planar);
  if (std::unique_ptr<av::VideoComposition_t> composition = mProject->videoCompositionForRenderSize(exportResolution())) {
    // At 30 frames per second this is about 33333333 ticks of a nanosecond. The fine scale also
    // suits rates that are no whole number, such as 29.97.
    composition->frameDuration = av::Time_t::MakeWithSeconds(1.0 / selectedFrameRate(), 1000000000);
    videoOutput->setVideoComposition(*composition);
  }
  run->reader->addOutput(videoOutput);
  // The run's list must follow the order in which inputs are added to the writer: pullLoop uses
  // one index for both. Video is 0 in each, audio 1 when the movie has sound.
  run->outputs.push_back(videoOutput);

  log.setExportStep(export_step::cBuildingVideoWriterInput);
  av::VideoOutputSettings_t videoSettings;
  videoSettings.codec = av::gcVideoCodecH264;
  videoSettings.width = exportResolution().width;
  videoSettings.height = exportResolution().height;
  if (!win::OsVersionIsMountainLionOrGreater()) {
    const double bitRate = mVideoBitRate ? mVideoBitRate()
                                         : mProject->highestVideoBitRateForResolution(exportResolution(), selectedFrameRate());
    if (bitRate > 0) {
      videoSettings.averageBitRate = bitRate;
    } else {
      const std::string message = base::number::FormatC(
          "Invalid bitrate of %f for project. Using default video output compression settings.", bitRate);
      win::Log(message);
      auto warning = ExportError(cExportErrorInvalidBitrateVideoSettings, L"Export Warning.",
                                 base::string::FromUtf8(message));
      // The export goes on without a set bit rate. As finish records an error only if the log has
      // none, this warning stays the logged error even if a real failure follows, while the finish
      // handler still gets the later one.
      log.setExportError(warning);
    }
  }
  try {
    run->writer->addInput(av::AssetWriterInput_t::MakeVideo(videoSettings));
  } catch (const std::exception& error) {
    finish(run, ExportError(cExportErrorAppendBufferFailed, Text("export_of_movie_failed"),
                            base::string::FromUtf8(error.what())));
    return;
  }

  const std::vector<int32_t> audioIDs = TrackIDs(*movie, av::MediaType_t::audio);
  if (!audioIDs.empty()) {
    log.setExportStep(export_step::cBuildingAudioReaderOutput);
    auto audioOutput = std::make_shared<av::AssetReaderAudioMixOutput_t>(audioIDs);
    // Without a mix from the project the output keeps its default and the tracks are still read.
    if (std::unique_ptr<av::AudioMix_t> mix = mProject->audioMix()) audioOutput->setAudioMix(*mix);
    run->reader->addOutput(audioOutput);
    run->outputs.push_back(audioOutput);
    log.setExportStep(export_step::cBuildingAudioWriterInput);
    run->writer->addInput(av::AssetWriterInput_t::MakeAudio(audioOutputSettings()));
  }
  run->totalDuration = av::GetSeconds(movie->duration());
  setAssetWriterCommonKeyMetadata(*run);

  log.setExportStep(export_step::cStartingAssetReader);
  // The set-up freed what its probes and first-picture search decoded with (FFmpeg's
  // picture pools among it) into this thread's heap, where nothing of the export reuses
  // it: the frame source's decoder threads take their pools from heaps of their own.
  // Handing those free pages back before the frame loops start keeps them out of the
  // export's peak.
  ::malloc_trim(0);
  if (!run->reader->startReading()) {
    finish(run, ErrorFromAv(run->reader->error()));
    return;
  }
  log.setExportStep(export_step::cStartingAssetWriter);
  if (!run->writer->startWriting()) {
    // finish cancels the writer of a failed run but, unless the run was abandoned, leaves the
    // reader alone, so the reader just started has to be stopped here.
    run->reader->cancelReading();
    finish(run, ErrorFromAv(run->writer->error()));
    return;
  }
  // The session starts at zero like the reader's time range, so sample times carry over to the
  // file unshifted.
  run->writer->startSessionAtSourceTime(av::gcTimeZero);
  log.setExportStep(export_step::cSetupComplete);
  requestMediaDataForInputsWithTotalDuration(run, run->totalDuration);
}

void ExportViewController::setAssetWriterCommonKeyMetadata(Run_t& run) {
  // The writer's present items are read and extended, so metadata it already holds is kept. This
  // runs before startWriting.
  std::vector<av::MetadataItem_t> items = run.writer->metadata();
  const base::system::AppMetaData_t app;
  auto item = [](const char* key, std::wstring value) {
    av::MetadataItem_t made;
    made.keySpace = av::gcMetadataKeySpaceCommon;
    made.key = key;
    made.stringValue = std::move(value);
    return made;
  };
  items.push_back(item(av::gcMetadataCommonKeyTitle, mProject->name()));
  items.push_back(item(av::gcMetadataCommonKeyPublisher, L"Talvex"));
  // The system the movie was made on, then the product and its version.
  items.push_back(item(av::gcMetadataCommonKeySoftware, L"Linux " + app.ProductName() + L" " + app.FormattedVersion()));
  run.writer->setMetadata(std::move(items));
}

void ExportViewController::requestMediaDataForInputsWithTotalDuration(const std::shared_ptr<Run_t>& run,
                                                                     double totalDuration) {
  // pullLoop uses one index for outputs and inputs, so unequal counts would read past the end of a
  // list. Tests reach this branch with the injected failure "counts".
  if (run->writer->inputs().size() != run->outputs.size() || mInjectedFailure == "counts") {
    run->reader->cancelReading();
    run->writer->cancelWriting();
    finish(run, ExportError(cExportErrorReaderWriterInputOutputCounts, Text("export_of_movie_failed")));
    return;
  }
  run->totalDuration = totalDuration;
  setProgressTitle("exporting_video_to_mp4");
  // One share per input, sized before the first request, because the loops write to their own
  // element without growing the list.
  run->progress.assign(run->writer->inputs().size(), 0.0);
  // Each loop keeps this pointer, so the run stays on the queue it started on whatever the member
  // points to later.
  fnd::SerialQueue_t* queue = mExportWorkQueue.get();
  // The writer keeps the loops: they hold the run weakly, the controller holds it.
  std::weak_ptr<Run_t> weak = run;
  for (std::size_t i = 0; i < run->writer->inputs().size(); ++i) {
    run->writer->inputs()[i]->requestMediaDataWhenReadyOnQueue(
        [queue](std::function<void()> work) { queue->post(std::move(work)); },
        [this, weak, i] {
          if (std::shared_ptr<Run_t> current = weak.lock()) pullLoop(current, i);
        });
  }
}

// One pass of the loop for one output. The writer calls it when the input can take data; it feeds
// samples until the input is full and returns, and the next call continues where the reader
// stands. Leaving the for loop by break means this output gives nothing more and leads to endLoop;
// the returns inside it do not.
void ExportViewController::pullLoop(const std::shared_ptr<Run_t>& run, std::size_t index) {
  {
    std::lock_guard<std::mutex> guard(run->lock);
    if (run->finished) return;
  }
  ++run->activePasses;
  // The destructor lowers the count on each way out, early returns and exceptions included. The
  // controller's destructor relies on the count to tell whether an abandoned queue is still
  // blocked.
  struct Pass_t {
    Run_t& run;
    ~Pass_t() { --run.activePasses; }
  } pass{*run};
  ExportDebugLog& log = *run->log;
  av::AssetReader_t& reader = *run->reader;
  av::AssetWriter_t& writer = *run->writer;
  av::AssetReaderOutput_t& output = *run->outputs[index];
  av::AssetWriterInput_t& input = *writer.inputs()[index];
  const bool isVideo = output.mediaType() == av::MediaType_t::video;
  log.setLastReaderOutputMediaType(MediaTypeCode(output.mediaType()));
  if (!input.isReadyForMoreMediaData()) return;
  for (;;) {
    // A cancel takes effect here: cancelReading ends the reading status, the test below breaks out
    // and endLoop finishes the run. The status test avoids cancelling a reader that has already
    // completed or failed.
    if (mUserInitiatedCancel.load() && reader.status() == av::AssetReaderStatus_t::reading) reader.cancelReading();
    log.setExportStep(export_step::cReadingNextBuffer);
    if (reader.status() != av::AssetReaderStatus_t::reading) break;
    av::SampleBufferPtr_t sample = output.copyNextSampleBuffer();
    if (!sample) break;
    const av::Time_t time = sample->presentationTime;
    // An invalid duration counts as zero, so the estimated next time equals the sample's own and
    // stays usable.
    const av::Time_t duration = sample->duration.IsValid() ? sample->duration : av::gcTimeZero;
    const av::Time_t next = time + duration;
    log.setExportStep(export_step::cWritingBuffer);
    if (isVideo) {
      log.setLastVideoFrameTime(time);
      log.setNextEstimatedVideoFrameTime(next);
    } else {
      log.setLastAudioFrameTime(time);
      log.setNextEstimatedAudioFrameTime(next);
    }
    // With a total of 60 s, video at 30 s and audio at 15 s give 0.5 and 0.25, an overall 0.375
    // and a bar at 37.5. A total of 0 gives 0 instead of a division by zero.
    run->progress[index] = run->totalDuration > 0 ? av::GetSeconds(time) / run->totalDuration : 0;
    double sum = 0;
    for (double part : run->progress) sum += part;
    const double overall = sum / static_cast<double>(run->progress.size());
    postProgress(overall);
    // The overlay is drawn into the sample itself, so it has to be done before the sample goes to
    // the writer.
    if (isVideo) prepareOverlay(*run, *sample);
    if (run->abandoned.load()) {
      // Woken after a stall: the page has gone on without this run.
      finish(run, nullptr);
      return;
    }
    // For tests: with ten frames appended, the eleventh video frame fails without reaching the
    // writer.
    const bool injected = isVideo && mInjectedFailure == "append" && run->framesAppended == 10;
    if (injected || !input.appendSampleBuffer(sample)) {
      if (run->abandoned.load()) {
        finish(run, nullptr);
        return;
      }
      std::shared_ptr<const ak::Error_t> error = injected ? nullptr : ErrorFromAv(writer.error());
      // An injected failure has no writer error, and a writer may give none; both then get this
      // general one, so finish does not mistake the failure for a success or a cancel.
      if (!error) error = ExportError(cExportErrorAppendBufferFailed, Text("export_of_movie_failed"));
      reader.cancelReading();
      writer.cancelWriting();
      finish(run, error);
      return;
    }
    if (isVideo) ++run->framesAppended;
    // A second of frames in, the decoders, the encoder and the first gauges have made what
    // they keep and freed what they made only to start (the frame source's probe of the
    // clip among it); a few seconds in, more of the start's memory is free in the threads'
    // heaps. Those free pages go back twice, not every frame: each hand-back costs page
    // faults where the memory is used again.
    if (isVideo && (run->framesAppended == kTrimAfterFrames || run->framesAppended == kTrimAgainAfterFrames)) {
      ::malloc_trim(0);
    }
    // The input is full. Nothing needs saving, as position and progress live in the reader and the
    // run.
    if (!input.isReadyForMoreMediaData()) return;
  }
  endLoop(run, index);
}

// Runs when an output has no more samples. If the reader is still reading for the other output,
// just this input is closed and the switch falls to its default; the end of the run is left to the
// loop that finds the reader completed, failed or cancelled.
void ExportViewController::endLoop(const std::shared_ptr<Run_t>& run, std::size_t index) {
  ExportDebugLog& log = *run->log;
  av::AssetReader_t& reader = *run->reader;
  av::AssetWriter_t& writer = *run->writer;
  log.setExportStep(export_step::cReadingCompleteFailedOrCanceled);
  if (writer.status() != av::AssetWriterStatus_t::cancelled) writer.inputs()[index]->markAsFinished();
  switch (reader.status()) {
    case av::AssetReaderStatus_t::completed: {
      // The images are written before the movie is finished, so a cancel during this long step can
      // still discard the movie.
      if (exportOverlaysEnabled()) outputPNGSequence(*run);
      if (mUserInitiatedCancel.load()) {
        // Cancelled during the image sequence: the run ends as a cancel.
        writer.cancelWriting();
        finish(run, nullptr);
        break;
      }
      log.setExportStep(export_step::cFinishWriting);
      std::weak_ptr<Run_t> weak = run;
      writer.finishWriting([this, weak] {
        std::shared_ptr<Run_t> done = weak.lock();
        if (!done) return;
        if (done->writer->status() == av::AssetWriterStatus_t::completed) {
          finish(done, nullptr);
        } else {
          std::shared_ptr<const ak::Error_t> error = ErrorFromAv(done->writer->error());
          // A user's cancel is reported without an error, even if the writer names one as a result
          // of being stopped.
          finish(done, mUserInitiatedCancel.load() ? nullptr : error);
        }
      });
      break;
    }
    case av::AssetReaderStatus_t::failed:
      writer.cancelWriting();
      finish(run, ErrorFromAv(reader.error()));
      break;
    case av::AssetReaderStatus_t::cancelled:
      if (writer.status() != av::AssetWriterStatus_t::cancelled) writer.cancelWriting();
      // A reader cancelled for another reason gets no finish here: the append failure in pullLoop
      // cancels it and then calls finish with the actual error.
      if (mUserInitiatedCancel.load()) finish(run, nullptr);
      break;
    default:
      break;
  }
}

void ExportViewController::prepareOverlay(Run_t& run, av::SampleBuffer_t& frame) {
  const av::Time_t time = frame.presentationTime;
  std::shared_ptr<ClipInfo> clip = mProject->clipAtTime(time, nullptr);
  if (run.gaugesDock) run.gaugesDock->GraphData(mProject->graphFactoryForClip(clip), measurement::Units());
  // Asked for every frame, even when nothing is drawn.
  base::memory::chk_unique_ptr<hud::ValueDataMap_t> values = mProject->getValueDataMapAtTime(&time);
  if (run.frameObserver) run.frameObserver(av::GetSeconds(time));
  // The observer can block long enough for the run to be given up, so this is tested again before
  // the docks are changed and drawn.
  if (run.abandoned.load()) return;
  if (run.gaugesDock) run.gaugesDock->ValueDataMap(*values);
  if (run.titlesDock) run.titlesDock->ValueDataMap(*values);
  if (mDockObserver) mDockObserver(av::GetSeconds(time), run.gaugesDock.get(), run.titlesDock.get());
  if (run.gaugesDock || run.titlesDock) {
    // The frame is written either way; a frame that cannot be drawn goes undrawn.
    drawOverlayOnBuffer(run, frame, clip != nullptr && clip->showAllOverlays());
  }
}

bool ExportViewController::drawOverlayOnBuffer(av::SampleBuffer_t& frame, bool drawGaugesDock) {
  std::shared_ptr<Run_t> run = mRun;
  // For callers outside the loop: draws with the docks of the current run and returns false when
  // there is none.
  return run ? drawOverlayOnBuffer(*run, frame, drawGaugesDock) : false;
}

bool ExportViewController::drawOverlayOnBuffer(Run_t& run, av::SampleBuffer_t& frame, bool drawGaugesDock) {
  auto drawDocks = [&](graphics::RenderIntf_t& renderer, const base::graphics::Rect_t& rect) {
    // Gauges first, so that titles lie on top where the two overlap.
    if (drawGaugesDock && run.gaugesDock) run.gaugesDock->Draw(renderer, rect);
    if (run.titlesDock) run.titlesDock->Draw(renderer, rect);
  };
  try {
    if (frame.yuv) {
      // Frames in the 4:2:0 form have no image to draw on: the docks go to the run's overlay,
      // which is then blended in. The overlay, its tiles and the kept parts live in the run so
      // that one frame can reuse the drawing of the last.
      return av::DrawOverlay(frame, run.overlay, run.overlayTiles, [&](cg::Context_t& context) {
        const base::graphics::Rect_t rect(0, 0, context.Width(), context.Height());
        // Our drawing space is already y-down with its origin at the top-left: no flip.
        graphics::Renderer_t renderer(&context, rect.Size());
        // The overlay is drawn into afresh at every frame: a gauge whose drawing begins as
        // at the last frame gets the tiles that beginning drew copied back.
        graphics::KeptPartsRenderer_t kept(renderer, run.overlay, run.overlayTiles, run.keptParts);
        drawDocks(kept, rect);
      });
    }
    cg::Image_t& image = frame.image;
    // A frame without pixels is reported as not drawn instead of being handed to a context.
    if (image.Empty() || image.Data() == nullptr) return false;
    cg::Context_t context(image);
    const base::graphics::Rect_t rect(0, 0, context.Width(), context.Height());
    graphics::Renderer_t renderer(&context, rect.Size());
    drawDocks(renderer, rect);
  } catch (const std::exception& error) {
    win::Log("Export: a frame's overlay could not be drawn: " + std::string(error.what()));
    return false;
  }
  return true;
}

void ExportViewController::outputPNGSequence(Run_t& run) {
  setProgressTitle("exporting_overlay");
  // Without the temporary folder there is nowhere to collect the images, and the movie is finished
  // without them.
  if (run.temporaryFolder.empty()) return;
  const kav::OverlayExportSettings_t settings(base::string::FromUtf8(run.temporaryFolder),
                                              av::GetSeconds(run.movie->duration()), selectedFrameRate(),
                                              base::graphics::Size_t(exportResolution().width, exportResolution().height));
  ProjectOverlayDataSource_t dataSource(mProject);
  const graphics::Factory_t factory;
  hud::OverlaySequence_t sequence(settings, dataSource);
  try {
    // The bar starts over for this phase, since the fractions here count images. The cancel flag
    // is passed along so that the sequence can stop on its own; an exception is merely logged and
    // does not fail the movie.
    sequence.Export(factory, mUserInitiatedCancel, [this](double fraction) {
      postProgress(fraction);
    });
  } catch (const std::exception& error) {
    win::Log("Export: the overlay images were not written: " + std::string(error.what()));
  }
}

void ExportViewController::postProgress(double fraction) {
  // The bar shows the fraction times 100 and turns determinate.
  fnd::RunLoop_t::Main().Post([view = mProgressView, fraction] {
    std::function<void(double)> sink;
    {
      std::lock_guard<std::mutex> guard(view->lock);
      view->value = fraction * 100.0;
      // The sink is copied under the lock and called outside it, so it may call progressValue(),
      // which takes the same lock. The block captures the shared view and not this object, which
      // may be gone when it runs.
      sink = view->sink;
    }
    if (sink) sink(fraction * 100.0);
  });
}

void ExportViewController::setProgressTitle(const std::string& key) {
  {
    std::lock_guard<std::mutex> guard(mProgressView->lock);
    // The title is stored at once, so progressTitle() is right immediately; the page hears of it
    // later on the main run loop.
    mProgressView->title = key;
  }
  fnd::RunLoop_t::Main().Post([view = mProgressView, key] {
    std::function<void(const std::string&)> sink;
    {
      std::lock_guard<std::mutex> guard(view->lock);
      sink = view->titleSink;
    }
    if (sink) sink(key);
  });
}

void ExportViewController::finish(const std::shared_ptr<Run_t>& run, std::shared_ptr<const ak::Error_t> error) {
  if (run) {
    {
      std::lock_guard<std::mutex> guard(run->lock);
      // The first call decides how a run ends. Later ones, such as the writer's completion block
      // after a cancel, return here and do not call the handler a second time.
      if (run->finished) return;
      run->finished = true;
    }
    // The page has moved on and may be running another export, so neither its flags nor its
    // handler are touched, and no file is moved to its final name.
    if (run->abandoned.load()) {
      // A stalled run that woke: only its own temporary files go.
      if (run->reader) run->reader->cancelReading();
      if (run->writer) run->writer->cancelWriting();
      if (run->gpxTask.valid()) run->gpxTask.wait();
      std::error_code ignored;
      if (!run->temporaryFolder.empty()) fs::remove_all(run->temporaryFolder, ignored);
      return;
    }
    // A missing error alone does not make a success: a cancelled run also arrives with none, so
    // the flag and the writer's status are checked too.
    const bool good = !error && !mUserInitiatedCancel.load() && run->writer &&
                      run->writer->status() == av::AssetWriterStatus_t::completed;
    // Waited for on success and failure alike, because the task may still be writing into the
    // folder that is moved from and removed below.
    if (run->gpxTask.valid()) run->gpxTask.wait();
    if (good) {
      const fs::path folder = fs::path(run->temporaryFolder);
      // get() returns false when the track was not written, and a GPX file from an earlier export
      // then stays in place.
      if (!run->gpxTemporaryPath.empty() && run->gpxTask.get()) ReplaceWith(run->gpxTemporaryPath, mGpxUrl);
      ReplaceWith(folder / "PNG sequence", fs::path(mDestinationURL) / "PNG sequence");
    } else if (run->writer && run->writer->status() != av::AssetWriterStatus_t::completed) {
      run->writer->cancelWriting();
    }
    if (!run->temporaryFolder.empty()) {
      std::error_code ignored;
      // Comes after the moves, so on success it removes just what was left behind, and on failure
      // the whole of the run's side files.
      fs::remove_all(run->temporaryFolder, ignored);
    }
  }
  if (error) {
    // The first error is kept, as later ones are often consequences of it.
    if (auto log = exportDebugLog(); log && !log->exportError()) log->setExportError(error);
  }
  {
    std::lock_guard<std::mutex> guard(mLock);
    mFinished = true;
  }
  mIsExporting = false;
  // Called last, after the flags are settled, so the handler sees the export as over and may start
  // another. It runs on the thread that called finish. A user's cancel and a success both pass
  // null.
  if (mExportFinishedHandler) mExportFinishedHandler(std::move(error));
}
