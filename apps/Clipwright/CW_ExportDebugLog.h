// The flight recorder of one movie export.
//
// While an export runs, its preparation and its engine keep telling the log where they are:
// the current step, the movie, the reader and the writer, the last media times handled, the
// destination's file system, whether the user cancelled, and the first error. Nothing is
// written while all goes well. When a failure is worth reporting, the log writes what it
// knows, with the project's property list and its clip records, to "exportDebugLog.plist"
// in the application's data folder and hands that file to the error report. The stall
// detector reads the step and the media times back to explain a hung export.
//
// Each property is read and written as one value under the log's lock, from the main
// thread and from the export's work queue alike.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "AV_Time.h"
#include "FND_PropertyList.h"
#include "KAV_MediaDescriptions.h"

namespace ak {
struct Error_t;
}
namespace av {
class MutableComposition_t;
}
class ProjectInfo;

// The steps of an export, in the order an export passes them. They are never shown to the
// user; the stall detector recognises the two per-sample steps among them.
namespace export_step {
inline constexpr char cStartingExportSetup[] = "Starting Export Setup";
inline constexpr char cCreatingExportDirectory[] = "Creating Export Directory";
inline constexpr char cBuildingAsset[] = "Building Asset";
inline constexpr char cBuildingAssetReader[] = "Building Asset Reader";
inline constexpr char cBuildingAssetWriter[] = "Building Asset Writer";
inline constexpr char cBuildingVideoReaderOutput[] = "Building Video Reader Output";
inline constexpr char cBuildingVideoWriterInput[] = "Building Video Writer Input";
inline constexpr char cBuildingAudioReaderOutput[] = "Building Audio Reader Output";
inline constexpr char cBuildingAudioWriterInput[] = "Building Audio Writer Input";
inline constexpr char cStartingAssetReader[] = "Starting Asset Reader";
inline constexpr char cStartingAssetWriter[] = "Starting Asset Writer";
inline constexpr char cSetupComplete[] = "Setup Complete.  Starting Export";  // two blanks
inline constexpr char cReadingNextBuffer[] = "Reading Next Buffer";
inline constexpr char cWritingBuffer[] = "Writing Buffer";
inline constexpr char cReadingCompleteFailedOrCanceled[] = "Reading Complete, Failed, or Canceled";
inline constexpr char cFinishWriting[] = "Finish Writing";
}  // namespace export_step

class ExportDebugLog {
 public:
  // The file's name in the log's folder.
  static constexpr char cLogFileName[] = "exportDebugLog.plist";

  // Describes the export's reader or writer as it is when the file is written.
  using ReaderDescriber_t = std::function<kav::AssetReaderInfo_t()>;
  using WriterDescriber_t = std::function<kav::AssetWriterInfo_t()>;

  // A new log for one export of the project, written into the folder (the application's
  // data folder, base::system::AppDataPath()). The file of an earlier export in that folder
  // is deleted at once.
  static std::shared_ptr<ExportDebugLog> initForProject(std::shared_ptr<ProjectInfo> project,
                                                        const std::wstring& folderPath);

  ExportDebugLog();
  ~ExportDebugLog();
  ExportDebugLog(const ExportDebugLog&) = delete;
  ExportDebugLog& operator=(const ExportDebugLog&) = delete;

  // Every object property empty, both flags false, the four media times zero.
  void clear();

  // ---- Properties ----
  // The document the last writeToFile() built (empty before).
  fnd::PlistDictionary_t exportDebugPlist() const;
  // The log file's full path (UTF-8); empty until initForProject().
  std::string logPath() const;
  std::shared_ptr<ProjectInfo> projectInfo() const;
  // One of the step texts of export_step; empty while none is set.
  std::string exportStep() const;
  void setExportStep(const std::string& step);
  // Called with every step as it is set (from the thread that sets it), for tests that
  // follow the order of the steps.
  void setStepObserverForTesting(std::function<void(const std::string& step)> observer);
  std::shared_ptr<const av::MutableComposition_t> exportMovie() const;
  void setExportMovie(std::shared_ptr<const av::MutableComposition_t> movie);
  // The export's first error; a warning counts.
  std::shared_ptr<const ak::Error_t> exportError() const;
  void setExportError(std::shared_ptr<const ak::Error_t> error);
  bool isYouTubeExport() const;
  void setIsYouTubeExport(bool isYouTubeExport);
  // The reader and the writer are held weakly: the log describes one only while its owner
  // still holds it (the describer is called with the owner held, so it may reach the
  // object through a plain pointer). Nothing when it is gone or was never set.
  void setAssetReader(std::weak_ptr<const void> reader, ReaderDescriber_t describe);
  void setAssetWriter(std::weak_ptr<const void> writer, WriterDescriber_t describe);
  std::optional<kav::AssetReaderInfo_t> assetReader() const;
  std::optional<kav::AssetWriterInfo_t> assetWriter() const;
  // The media type ("vide", "soun") of the reader output whose loop ran last; empty when none.
  std::string lastReaderOutputMediaType() const;
  void setLastReaderOutputMediaType(const std::string& mediaType);
  // Presentation times of the last audio and video samples read, and those times plus
  // the samples' durations.
  av::Time_t lastAudioFrameTime() const;
  void setLastAudioFrameTime(av::Time_t time);
  av::Time_t lastVideoFrameTime() const;
  void setLastVideoFrameTime(av::Time_t time);
  av::Time_t nextEstimatedAudioFrameTime() const;
  void setNextEstimatedAudioFrameTime(av::Time_t time);
  av::Time_t nextEstimatedVideoFrameTime() const;
  void setNextEstimatedVideoFrameTime(av::Time_t time);
  bool userCanceledExport() const;
  void setUserCanceledExport(bool canceled);
  // {"description": the file system's description, "type": its type} of the destination.
  fnd::PlistDictionary_t fileSystemInfo() const;
  void setFileSystemInfo(fnd::PlistDictionary_t info);

  // ---- The file and the report ----
  // Builds the document from what the log holds and writes it in one step to logPath(); a
  // failed write is logged with the document.
  void writeToFile();
  // The error's information, its domain and code, as a property list can hold them; empty
  // without an error.
  fnd::PlistDictionary_t exportErrorAsDictionary() const;
  // Writes the file and opens the error report with it attached.
  void sendErrorReport();
  // Runs the error report with the values on the main thread, without waiting for it. The
  // attachments are file paths (UTF-8).
  static void sendErrorReportWithTitle(const std::wstring& title, const std::wstring& errorDescription,
                                       const std::wstring& additionalInfo,
                                       const std::vector<std::string>& filesToAttach);

 private:
  void clearLocked();

  mutable std::mutex mMutex;
  fnd::PlistDictionary_t mExportDebugPlist;
  std::string mLogPath;
  std::shared_ptr<ProjectInfo> mProjectInfo;
  std::string mExportStep;
  std::function<void(const std::string&)> mStepObserver;
  std::shared_ptr<const av::MutableComposition_t> mExportMovie;
  std::shared_ptr<const ak::Error_t> mExportError;
  bool mIsYouTubeExport = false;
  std::weak_ptr<const void> mAssetReader;
  ReaderDescriber_t mDescribeReader;
  std::weak_ptr<const void> mAssetWriter;
  WriterDescriber_t mDescribeWriter;
  std::string mLastReaderOutputMediaType;
  av::Time_t mLastAudioFrameTime = av::gcTimeZero;
  av::Time_t mLastVideoFrameTime = av::gcTimeZero;
  av::Time_t mNextEstimatedAudioFrameTime = av::gcTimeZero;
  av::Time_t mNextEstimatedVideoFrameTime = av::gcTimeZero;
  bool mUserCanceledExport = false;
  fnd::PlistDictionary_t mFileSystemInfo;
};
