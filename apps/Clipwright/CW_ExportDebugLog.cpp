/*
 * Gathers what is known about one export under a single mutex, turns it into a property list when
 * a failure is reported, and hands the written file to the error report. Setters store values
 * while the export runs; writeToFile copies them in one locked block, then builds and writes the
 * document without the lock. sendErrorReport runs writeToFile first, then composes the title and
 * texts and posts the report to the main run loop. The mutex is not recursive, so code that holds
 * it must not call the locking getters or setters; clearLocked exists for callers that already
 * hold it.
 */
#include "CW_ExportDebugLog.h"

#include <errno.h>
#include <unistd.h>

#include <cstring>
#include <type_traits>
#include <utility>
#include <variant>

#include "AK_Error.h"
#include "AV_Error.h"
#include "AV_MutableComposition.h"
#include "BASE_FileManager.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "FND_RunLoop.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "TY_ErrorReportController.h"
#include "WIN_ResourceString.h"

namespace cw_export_debug_log {

using fnd::PlistValue_t;

std::string Narrow(const std::wstring& text) { return base::string::ToUtf8(text); }
std::wstring Wide(const std::string& text) { return base::string::FromUtf8(text); }

// What a format's "%@" prints for an absent object.
constexpr wchar_t cNull[] = L"(null)";

// Decides which media times reach the document. A time of exactly zero counts as not set, so an
// export whose last sample read began at 0 is written the same way as one that read none.
bool IsAfterZero(av::Time_t time) { return av::Compare(time, av::gcTimeZero) > 0; }

// The project's part of the document: its file's path and contents, and its clip records.
void AddProject(const std::shared_ptr<ProjectInfo>& project, fnd::PlistDictionary_t& document) {
  // A null project and a project without a path both give an empty path here: a warning is logged
  // and the two projectPlist keys stay out. The clip records further down are still added for a
  // project that merely has no path.
  const std::wstring infoPath = project ? project->infoPath() : std::wstring();
  if (infoPath.empty()) {
    base::system::Log(0, "WARNING %s: self.projectInfo.infoPath.path is nil.", "-[ExportDebugLog writeToFile]");
  } else {
    document["projectPlistPath"] = PlistValue_t::String(Narrow(infoPath));
    // The file as it lies on disk goes in, not the project's state in memory. If it cannot be
    // read, or its root is not a dictionary, projectPlistPath alone remains and still tells where
    // it was looked for.
    std::optional<PlistValue_t> file = fnd::ReadPropertyListFile(base::file::platform::SystemPath(infoPath));
    if (file && file->GetDictionary()) document["projectPlist"] = std::move(*file);
  }
  if (!project) return;
  fnd::PlistArray_t records;
  for (const std::shared_ptr<ClipInfo>& clip : project->clips()) {
    // Null clips, clips without a record and records that give an empty dictionary are skipped, so
    // an array index need not be the clip's position: when the second of three clips has no
    // record, the third clip's record lands at index 1.
    const std::shared_ptr<RawMovieInfo> record = clip ? clip->rawMovieInfo() : nullptr;
    if (!record) continue;
    fnd::PlistDictionary_t dictionary = record->rawMovieAsDictionary();
    if (!dictionary.empty()) records.push_back(PlistValue_t::Dictionary(std::move(dictionary)));
  }
  if (!records.empty()) document["RawMovies"] = PlistValue_t::Array(std::move(records));
}

// The error's information with its domain and code, as a property list can hold them.
fnd::PlistDictionary_t ErrorAsDictionary(const ak::Error_t* error) {
  // Keys are written in two rounds and the later one wins: the user information goes in first, so
  // an entry there under, say, the localized description key is replaced by the error's own text
  // when that is not empty. An empty text or a code of 0 writes nothing in the second round.
  fnd::PlistDictionary_t dictionary;
  if (!error) return dictionary;
  // The further information first; values a property list cannot hold become their text.
  for (const auto& [key, value] : error->userInfo) {
    // std::visit needs the same return type from each alternative. The else branch returns the
    // value itself, so an alternative added to the variant later must either be a PlistValue_t or
    // get its own conversion here, or this stops compiling.
    dictionary[key] = std::visit(
        [](const auto& v) {
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, ak::ErrorInfoObject_t>) {
            return PlistValue_t::String(v.description);
          } else {
            return v;
          }
        },
        value);
  }
  // Then the error's own texts under their keys, and the error underneath as its text.
  if (!error->localizedDescription.empty()) {
    dictionary[ak::cLocalizedDescriptionKey] = PlistValue_t::String(Narrow(error->localizedDescription));
  }
  if (!error->localizedFailureReason.empty()) {
    dictionary[ak::cLocalizedFailureReasonErrorKey] =
        PlistValue_t::String(Narrow(error->localizedFailureReason));
  }
  if (!error->localizedRecoverySuggestion.empty()) {
    dictionary[ak::cLocalizedRecoverySuggestionErrorKey] =
        PlistValue_t::String(Narrow(error->localizedRecoverySuggestion));
  }
  if (!error->localizedRecoveryOptions.empty()) {
    fnd::PlistArray_t options;
    for (const std::wstring& option : error->localizedRecoveryOptions) {
      options.push_back(PlistValue_t::String(Narrow(option)));
    }
    dictionary[ak::cLocalizedRecoveryOptionsErrorKey] = PlistValue_t::Array(std::move(options));
  }
  if (error->underlyingError) {
    // The cause is flattened into one text instead of a nested dictionary, so the depth of the
    // file does not grow with the chain of causes.
    dictionary[ak::cUnderlyingErrorKey] =
        PlistValue_t::String(Narrow(ak::ErrorDescription(*error->underlyingError)));
  }
  if (!error->domain.empty()) dictionary["domain"] = PlistValue_t::String(Narrow(error->domain));
  if (error->code != 0) dictionary["code"] = PlistValue_t::Integer(error->code);
  return dictionary;
}

}  // namespace cw_export_debug_log


std::shared_ptr<ExportDebugLog> ExportDebugLog::initForProject(std::shared_ptr<ProjectInfo> project,
                                                               const std::wstring& folderPath) {
  auto log = std::make_shared<ExportDebugLog>();
  std::lock_guard<std::mutex> lock(log->mMutex);
  // Clearing has to come first: it empties mLogPath and mProjectInfo, which the lines below then
  // fill. The lock is held because clearLocked expects it.
  log->clearLocked();
  log->mLogPath = base::file::platform::SystemPath(app::JoinPath(folderPath, cw_export_debug_log::Wide(cLogFileName)));
  // ENOENT is the normal case of no earlier failure and passes silently. Any other failure is
  // logged and the log is still returned, since an export can run without its old file being gone.
  if (!log->mLogPath.empty() && ::unlink(log->mLogPath.c_str()) != 0 && errno != ENOENT) {
    base::system::Log(0, "WARNING %s: cannot delete the earlier export's log '%s': %s", __func__,
                      log->mLogPath.c_str(), std::strerror(errno));
  }
  log->mProjectInfo = std::move(project);
  return log;
}

ExportDebugLog::ExportDebugLog() = default;
ExportDebugLog::~ExportDebugLog() = default;

void ExportDebugLog::clear() {
  std::lock_guard<std::mutex> lock(mMutex);
  clearLocked();
}

// The caller holds mMutex. The step observer is deliberately absent from this list of resets, so
// it survives a clear. With the log path emptied, a later writeToFile writes no file and logs the
// document instead.
void ExportDebugLog::clearLocked() {
  mExportDebugPlist.clear();
  mLogPath.clear();
  mProjectInfo.reset();
  mExportStep.clear();
  mExportMovie.reset();
  mExportError.reset();
  mIsYouTubeExport = false;
  mAssetReader.reset();
  mDescribeReader = nullptr;
  mAssetWriter.reset();
  mDescribeWriter = nullptr;
  mLastReaderOutputMediaType.clear();
  mLastAudioFrameTime = av::gcTimeZero;
  mLastVideoFrameTime = av::gcTimeZero;
  mNextEstimatedAudioFrameTime = av::gcTimeZero;
  mNextEstimatedVideoFrameTime = av::gcTimeZero;
  mUserCanceledExport = false;
  mFileSystemInfo.clear();
}

// ---- Properties: one value at a time under the lock ----

#define CW_EXPORT_DEBUG_LOG_PROPERTY(Type, getter, setter, member) \
  Type ExportDebugLog::getter() const {                            \
    std::lock_guard<std::mutex> lock(mMutex);                      \
    return member;                                                 \
  }                                                                \
  void ExportDebugLog::setter(Type value) {                        \
    std::lock_guard<std::mutex> lock(mMutex);                      \
    member = std::move(value);                                     \
  }

// Each line expands to a getter that returns a copy and a setter that moves its argument in, both
// under the lock, so callers get no reference into the log. Two getters called in a row may see
// different moments of a running export, which is why writeToFile takes its own snapshot instead
// of using them one by one.
CW_EXPORT_DEBUG_LOG_PROPERTY(std::shared_ptr<const av::MutableComposition_t>, exportMovie, setExportMovie, mExportMovie)
CW_EXPORT_DEBUG_LOG_PROPERTY(std::shared_ptr<const ak::Error_t>, exportError, setExportError, mExportError)
CW_EXPORT_DEBUG_LOG_PROPERTY(bool, isYouTubeExport, setIsYouTubeExport, mIsYouTubeExport)
CW_EXPORT_DEBUG_LOG_PROPERTY(av::Time_t, lastAudioFrameTime, setLastAudioFrameTime, mLastAudioFrameTime)
CW_EXPORT_DEBUG_LOG_PROPERTY(av::Time_t, lastVideoFrameTime, setLastVideoFrameTime, mLastVideoFrameTime)
CW_EXPORT_DEBUG_LOG_PROPERTY(av::Time_t, nextEstimatedAudioFrameTime, setNextEstimatedAudioFrameTime,
                             mNextEstimatedAudioFrameTime)
CW_EXPORT_DEBUG_LOG_PROPERTY(av::Time_t, nextEstimatedVideoFrameTime, setNextEstimatedVideoFrameTime,
                             mNextEstimatedVideoFrameTime)
CW_EXPORT_DEBUG_LOG_PROPERTY(bool, userCanceledExport, setUserCanceledExport, mUserCanceledExport)
CW_EXPORT_DEBUG_LOG_PROPERTY(fnd::PlistDictionary_t, fileSystemInfo, setFileSystemInfo, mFileSystemInfo)

#undef CW_EXPORT_DEBUG_LOG_PROPERTY

fnd::PlistDictionary_t ExportDebugLog::exportDebugPlist() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mExportDebugPlist;
}

std::string ExportDebugLog::logPath() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mLogPath;
}

std::shared_ptr<ProjectInfo> ExportDebugLog::projectInfo() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mProjectInfo;
}

std::string ExportDebugLog::exportStep() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mExportStep;
}

void ExportDebugLog::setExportStep(const std::string& step) {
  std::function<void(const std::string&)> observer;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mExportStep = step;
    // The observer is copied under the lock and called after it is released, so it may call back
    // into the log, for example exportStep(), without locking the mutex twice on one thread.
    observer = mStepObserver;
  }
  if (observer) observer(step);
}

void ExportDebugLog::setStepObserverForTesting(std::function<void(const std::string& step)> observer) {
  std::lock_guard<std::mutex> lock(mMutex);
  mStepObserver = std::move(observer);
}

std::string ExportDebugLog::lastReaderOutputMediaType() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mLastReaderOutputMediaType;
}

void ExportDebugLog::setLastReaderOutputMediaType(const std::string& mediaType) {
  std::lock_guard<std::mutex> lock(mMutex);
  mLastReaderOutputMediaType = mediaType;
}

void ExportDebugLog::setAssetReader(std::weak_ptr<const void> reader, ReaderDescriber_t describe) {
  std::lock_guard<std::mutex> lock(mMutex);
  // The object and its describer are replaced under one lock, so a getter on another thread cannot
  // pair a new reader with the describer of the previous one.
  mAssetReader = std::move(reader);
  mDescribeReader = std::move(describe);
}

void ExportDebugLog::setAssetWriter(std::weak_ptr<const void> writer, WriterDescriber_t describe) {
  std::lock_guard<std::mutex> lock(mMutex);
  mAssetWriter = std::move(writer);
  mDescribeWriter = std::move(describe);
}

std::optional<kav::AssetReaderInfo_t> ExportDebugLog::assetReader() const {
  std::shared_ptr<const void> held;
  ReaderDescriber_t describe;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    // lock() turns the weak reference into a strong one, and held keeps it until describe() has
    // returned. Without that, the owner could drop the reader midway and leave the describer's
    // plain pointer dangling. An expired reference gives null and ends in nullopt.
    held = mAssetReader.lock();
    describe = mDescribeReader;
  }
  // Described outside the lock: the reader may take its own locks meanwhile.
  if (!held || !describe) return std::nullopt;
  return describe();
}

std::optional<kav::AssetWriterInfo_t> ExportDebugLog::assetWriter() const {
  std::shared_ptr<const void> held;
  WriterDescriber_t describe;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    held = mAssetWriter.lock();
    describe = mDescribeWriter;
  }
  if (!held || !describe) return std::nullopt;
  return describe();
}

// ---- The file ----

fnd::PlistDictionary_t ExportDebugLog::exportErrorAsDictionary() const {
  // The shared pointer returned by exportError() is a temporary that lives to the end of this full
  // expression, so the error stays valid for the whole call even if another thread replaces it
  // meanwhile.
  return cw_export_debug_log::ErrorAsDictionary(exportError().get());
}

void ExportDebugLog::writeToFile() {
  using fnd::PlistValue_t;
  // One consistent look at the properties; the document is built outside the lock.
  std::string logPath;
  std::shared_ptr<ProjectInfo> project;
  std::string step;
  std::shared_ptr<const av::MutableComposition_t> movie;
  std::shared_ptr<const ak::Error_t> error;
  bool isYouTube = false;
  std::string mediaType;
  // Each time travels with the key it gets in the document, so the loop below can test and write
  // the four alike.
  std::pair<const char*, av::Time_t> times[4];
  bool canceled = false;
  fnd::PlistDictionary_t fileSystem;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    logPath = mLogPath;
    project = mProjectInfo;
    step = mExportStep;
    movie = mExportMovie;
    error = mExportError;
    isYouTube = mIsYouTubeExport;
    mediaType = mLastReaderOutputMediaType;
    times[0] = {"lastAudioFrameTime", mLastAudioFrameTime};
    times[1] = {"lastVideoFrameTime", mLastVideoFrameTime};
    times[2] = {"nextEstimatedAudioFrameTime", mNextEstimatedAudioFrameTime};
    times[3] = {"nextEstimatedVideoFrameTime", mNextEstimatedVideoFrameTime};
    canceled = mUserCanceledExport;
    fileSystem = mFileSystemInfo;
  }

  fnd::PlistDictionary_t document;
  cw_export_debug_log::AddProject(project, document);
  document["appVersion"] = PlistValue_t::String(cw_export_debug_log::Narrow(base::system::AppMetaData().FormattedVersion()));
  if (!step.empty()) document["exportStep"] = PlistValue_t::String(step);
  if (movie) document["exportMovie"] = PlistValue_t::Dictionary(kav::DictionaryWithAVAsset(movie.get()));
  if (error) document["exportError"] = PlistValue_t::Dictionary(cw_export_debug_log::ErrorAsDictionary(error.get()));
  document["isYouTubeExport"] = PlistValue_t::Boolean(isYouTube);
  // assetReader() and assetWriter() lock the mutex themselves and would deadlock inside the block
  // above. They describe the objects as they are now, which can be slightly later than the
  // snapshot of the other values.
  if (const std::optional<kav::AssetReaderInfo_t> reader = assetReader()) {
    fnd::PlistDictionary_t described = kav::DictionaryWithAVAssetReader(&*reader);
    if (!described.empty()) document["assetReader"] = PlistValue_t::Dictionary(std::move(described));
  }
  if (const std::optional<kav::AssetWriterInfo_t> writer = assetWriter()) {
    fnd::PlistDictionary_t described = kav::DictionaryWithAVAssetWriter(&*writer);
    if (!described.empty()) document["assetWriter"] = PlistValue_t::Dictionary(std::move(described));
  }
  if (!mediaType.empty()) document["lastReaderOutputMediaType"] = PlistValue_t::String(mediaType);
  for (const auto& [key, time] : times) {
    // With a last video time of 12 s and no audio read, lastVideoFrameTime is written and
    // lastAudioFrameTime is left out.
    if (cw_export_debug_log::IsAfterZero(time)) document[key] = PlistValue_t::Dictionary(kav::DictionaryWithCMTime(time));
  }
  document["userCanceledExport"] = PlistValue_t::Boolean(canceled);
  if (!fileSystem.empty()) document["fileSystemInfo"] = PlistValue_t::Dictionary(std::move(fileSystem));

  std::string reason;
  // An empty path short-circuits the test, so no write is tried and reason stays empty; the
  // message then says "no log path". The document is copied into the call because it is still
  // needed for the message and for the member below.
  if (logPath.empty() ||
      !fnd::WritePropertyListFile(logPath, PlistValue_t::Dictionary(document), fnd::PlistFormat_t::kXml, &reason)) {
    base::system::Log(0, "failed to write exportDebugPlist file.  plist: %s (%s)",
                      kav::DescriptionText(PlistValue_t::Dictionary(document)).c_str(),
                      logPath.empty() ? "no log path" : reason.c_str());
  }
  // The document is kept whether or not the write worked, so exportDebugPlist() shows what was
  // attempted. The move comes last because everything above still reads it.
  std::lock_guard<std::mutex> lock(mMutex);
  mExportDebugPlist = std::move(document);
}

// ---- The report ----

void ExportDebugLog::sendErrorReport() {
  writeToFile();
  const std::string path = logPath();
  if (path.empty()) return;  // no file to attach

  const std::shared_ptr<const ak::Error_t> error = exportError();
  const std::string step = exportStep();
  const std::wstring stepText = step.empty() ? std::wstring(cw_export_debug_log::cNull) : cw_export_debug_log::Wide(step);

  const std::wstring description = win::ResourceString(L"Clipwright", L"export_of_movie_failed", __FILE__, __LINE__);
  const std::wstring additionalInfo = L"\n\tExportError: " +
                                      (error ? ak::ErrorDescription(*error) : std::wstring(cw_export_debug_log::cNull)) +
                                      L"\n\tExportStep: " + stepText;
  // This title stands when there is no error or the error has no domain: the step "Writing Buffer"
  // gives "Export failed on step: Writing Buffer. ", and a missing step prints as "(null)".
  std::wstring title = L"Export failed on step: " + stepText + L". ";
  if (error && !error->domain.empty()) {
    // The media layer's catch-all error carries the real cause underneath: name that one.
    const bool catchAll = error->underlyingError && error->domain == cw_export_debug_log::Wide(av::gcErrorDomain) &&
                          error->code == av::gcErrorUnknown;
    // A catch-all error over a cause with domain D and code 5 gives "Export failed -- D (5)". A
    // catch-all without a cause names itself, since there is nothing better to show. The full
    // description in additionalInfo still starts from the outer error.
    const ak::Error_t& reported = catchAll ? *error->underlyingError : *error;
    title = L"Export failed -- " + reported.domain + L" (" + std::to_wstring(reported.code) + L")";
  }
  sendErrorReportWithTitle(title, description, additionalInfo, {path});
}

void ExportDebugLog::sendErrorReportWithTitle(const std::wstring& title, const std::wstring& errorDescription,
                                              const std::wstring& additionalInfo,
                                              const std::vector<std::string>& filesToAttach) {
  // The block runs later, after this call has returned, so it captures copies; the parameters are
  // references that may be gone by then.
  fnd::RunLoop_t::Main().Post([title, errorDescription, additionalInfo, filesToAttach] {
    TYErrorReportController::reportWithTitle(title, errorDescription, additionalInfo, filesToAttach);
  });
}
