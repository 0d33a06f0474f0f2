// The export page: preparing an export for a caller, the choices of size and frame rate, the
// estimates, the start, and the end of every export (cancel, stall detection, errors, the
// error report, the usage counters, the removal of partial output and the quit's answers).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

#include "AK_Alert.h"
#include "AK_Error.h"
#include "AK_Workspace.h"
#include "AV_AssetReader.h"
#include "AV_AssetWriter.h"
#include "AV_MutableComposition.h"
#include "BASE_String.h"
#include "BASE_System.h"
#include "BASE_Utf.h"
#include "CW_ExportDebugLog.h"
#include "CW_ExportViewController.h"
#include "CW_ExportViewControllerRun.h"
#include "CW_MovieSavePanels.h"
#include "FND_RunLoop.h"
#include "FND_SerialQueue.h"
#include "GLO_Time.h"
#include "KAV_VideoInfo.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectError.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "USG_AnalyticsCollector.h"
#include "WIN_SizeText.h"
#include "WIN_SystemInfo.h"
#include "BASE_Number.h"

ExportUploadPageIntf_t::~ExportUploadPageIntf_t() = default;
ExportViewControllerInterface::~ExportViewControllerInterface() = default;
ExportPageViewsIntf_t::~ExportPageViewsIntf_t() = default;
ExportPageHostIntf_t::~ExportPageHostIntf_t() = default;
ExportUploadNavDelegate::~ExportUploadNavDelegate() = default;

namespace cw_export_view_controller_page {

namespace fs = std::filesystem;
using View_t = ExportPageViewsIntf_t::View_t;
using Title_t = ExportPageViewsIntf_t::Title_t;

constexpr char kPageTable[] = "Clipwright";
// Bytes per second of the upload-time estimate.
constexpr uint64_t kUploadBytesPerSecond = 102400;

std::wstring PageText(const std::string& key) {
  return base::string::FromUtf8(base::string::Resource(kPageTable, key, __FILE__, __LINE__));
}
std::wstring PageText(const std::string& key, const std::wstring& value) {
  return base::string::FromUtf8(base::string::Resource(kPageTable, key, __FILE__, __LINE__, base::string::ToUtf8(value)));
}
void RecordUsage(const std::wstring& name) { usg::AnalyticsCollector().RecordUsageData(name); }
void RecordUsage(const std::wstring& name, const std::wstring& value) { usg::AnalyticsCollector().RecordUsageData(name, value); }

// Compares domain and code together, because a code has a meaning only inside its domain. A null
// error matches nothing, so callers can pass an absent underlying error straight in.
bool IsError(const ak::Error_t* error, const char* domain, long code) {
  return error != nullptr && error->code == code && error->domain == base::string::FromUtf8(domain);
}

// A restriction's value when it is a number.
std::optional<uint64_t> RestrictionValue(const MovieRestrictions_t& restrictions, const char* key) {
  // An absent key and a value that is not a number both give nullopt, which callers read as no
  // limit. That differs from a limit of 0, which updateSupplementaryInfoLabel treats specially.
  auto found = restrictions.find(key);
  if (found == restrictions.end()) return std::nullopt;
  if (const int64_t* value = found->second.GetInteger()) return static_cast<uint64_t>(*value);
  // Reals lose their fraction, so 2.9 becomes 2, and zero or less becomes 0 because a negative
  // real cannot be converted to an unsigned type.
  if (const double* value = found->second.GetReal()) return *value <= 0 ? 0 : static_cast<uint64_t>(*value);
  return std::nullopt;
}

// Appends a blank unless the text already ends in one.
std::wstring WithTrailingBlank(std::wstring text) {
  if (text.empty() || text.back() != L' ') text += L' ';
  return text;
}

// Up to 15 significant digits without trailing zeros, so 12.5 stays "12.5" in the stall message
// instead of being rounded to two decimals.
std::wstring FullSecondsText(double seconds) {
  return base::string::FromUtf8(base::number::FormatC("%.15g", seconds));
}

// Returns the error as non-const so that the caller can still fill in its texts and underlying
// error before it is shared as const.
std::shared_ptr<ak::Error_t> MakePageError(long code) {
  auto error = std::make_shared<ak::Error_t>();
  error->domain = base::string::FromUtf8(cExportErrorDomain);
  error->code = code;
  return error;
}

}  // namespace cw_export_view_controller_page

using namespace cw_export_view_controller_page;

// ---------------------------------------------------------------------------------------
// Creation

ExportViewController::ExportViewController(ExportPageHostIntf_t* host) : mHost(host) {
  fnd::RunLoop_t::Main();
  // The queue that carries the export work. abandonRun swaps in a new one when a pass on it is
  // stuck, so code must go through the member and not keep a pointer to the queue.
  mExportWorkQueue = std::make_unique<fnd::SerialQueue_t>(cExportErrorDomain);
  initPage();
}

void ExportViewController::initPage() {
  // Registering here is what brings applicationCanTerminate and readyForApplicationTerminate into
  // the quit. Both the host and its termination object may be null, and then the page takes no
  // part in it.
  if (mHost && mHost->termination()) mHost->termination()->addApplicationTerminateDelegate(this);
}

void ExportViewController::setViews(std::unique_ptr<ExportPageViewsIntf_t> views) {
  mViews = std::move(views);
  // Callbacks that can outlive the page hold this weak token next to the raw this pointer. When
  // the lock fails the page is gone and no member may be touched.
  std::weak_ptr<bool> alive = mAlive;
  // A destination warning is a sheet with "cancel" and "continue".
  mWarningHandler = [this, alive](const ak::Error_t& warning, std::function<void(bool)> answer) {
    // With no sheet to ask in, the answer is false, the same as pressing cancel, so an export
    // never continues past a warning that nobody saw.
    if (!alive.lock() || !mViews) return answer(false);
    mViews->showErrorSheet(warning, [alive, answer](long code) {
      if (alive.lock()) answer(code == ak::kAlertSecondButtonReturn);
    });
  };
  // Both sinks are replaced under the progress view's own lock, so code that takes the same lock
  // cannot see one of them half assigned.
  std::lock_guard<std::mutex> guard(mProgressView->lock);
  mProgressView->sink = [this, alive](double value) {
    if (alive.lock() && mViews) mViews->setProgress(value);
  };
  // The title arrives as a resource key and is turned into display text here, so the sender needs
  // no access to the page's text table.
  mProgressView->titleSink = [this, alive](const std::string& key) {
    if (alive.lock() && mViews) mViews->setTitle(ExportPageViewsIntf_t::Title_t::progressTitle, PageText(key));
  };
}

QWidget* ExportViewController::view() const { return mViews ? mViews->view() : nullptr; }

// Two sources compete for the size. A positive mSelectedResolution is a chosen height, and the
// width follows from the aspect ratio: 720 at 16:9 gives 1280 x 720. Zero means that a caller's
// explicit size from setExportResolution applies.
cg::Size_t ExportViewController::exportResolution() const {
  if (mSelectedResolution <= 0) return mExportResolution;
  // A movie less high than the lowest choice keeps its own size.
  if (mSelectedResolution == kResolutionTags[3] && mMovieSize.height > 0 && mMovieSize.height < kResolutionTags[3]) {
    // Prevents upscaling: with a lowest choice of 480, a 640 x 360 movie is exported as 640 x 360
    // and not stretched to about 853 x 480.
    return mMovieSize;
  }
  const double height = static_cast<double>(mSelectedResolution);
  return cg::Size_t{mAspectRatio * height, height};
}

void ExportViewController::setExportResolution(cg::Size_t size) {
  mExportResolution = size;
  // Clearing the selected height is what makes the explicit size win. updateResolutionMatrix
  // selects a height again, so a size set before prepareExportForProject is overridden by it.
  mSelectedResolution = 0;
}

double ExportViewController::selectedFrameRate() const {
  // Works like the resolution: a positive tag from the choices goes first and is mapped to its
  // exact rate, and tag 0 lets the rate from setSelectedFrameRate through.
  return mSelectedFrameRateTag > 0 ? frameRateForTag(mSelectedFrameRateTag) : mSelectedFrameRate;
}

void ExportViewController::setSelectedFrameRate(double rate) {
  mSelectedFrameRate = rate;
  mSelectedFrameRateTag = 0;
}

// ---------------------------------------------------------------------------------------
// The callers' operations

void ExportViewController::exportProject(const std::shared_ptr<ProjectInfo>& project, ExportProjectHandler_t handler) {
  std::weak_ptr<bool> alive = mAlive;
  // This call only prepares and shows the page. The lambda is kept as mPrepareExportHandler and
  // runs once the user has clicked export and picked a folder. It ignores its path argument, since
  // the movie path is still empty without a folder.
  prepareExportForProject(project, std::string(), nullptr, MovieRestrictions_t(),
                          [this, alive, handler](const std::string&) {
                            if (alive.lock()) startExportWithUploadServiceName(std::wstring(), handler);
                          });
}

void ExportViewController::prepareExportForProject(const std::shared_ptr<ProjectInfo>& project,
                                                   const std::string& folderUrl,
                                                   ExportUploadPageIntf_t* uploadViewController,
                                                   const MovieRestrictions_t& movieRestrictions,
                                                   PrepareExportHandler_t handler) {
  // The whole request is stored first, because the view set-up at the end of this method already
  // reads the upload controller, the restrictions and the duration flag.
  mDisplayEstimatedUploadDuration = uploadViewController != nullptr;
  mDestinationURL = folderUrl;
  mPrepareExportHandler = std::move(handler);
  mUploadViewController = uploadViewController;
  mMovieRestrictions = movieRestrictions;

  // A saved project is exported from a copy loaded from its file, so the one open in the
  // editor never changes.
  std::shared_ptr<ProjectInfo> exported = project;
  if (project) {
    const std::string infoPath = base::string::ToUtf8(project->infoPath());
    std::error_code failed;
    if (!infoPath.empty() && fs::is_regular_file(infoPath, failed)) {
      // If the saved file cannot be loaded, the export falls back to the caller's own project
      // object instead of failing here.
      if (auto loaded = ProjectInfo::initWithInfoFile(project->infoPath(), true)) exported = loaded;
    }
  }
  mProject = exported;

  // Cleared first so that a path from an earlier request cannot survive when this request names no
  // folder.
  mExportedMovieUrl.clear();
  if (!folderUrl.empty()) {
    // Trailing slashes must go because filename() of a path such as "/tmp/Trip/" is empty. Cut to
    // "/tmp/Trip" it yields "Trip", which becomes the base name of the movie inside that folder.
    std::string folder = folderUrl;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    mExportedMovieUrl = (fs::path(folder) / movieFileNameWithBaseName(fs::path(folder).filename().string())).string();
  }
  showExportView(uploadViewController ? uploadViewController->serviceName() : std::wstring());
  prepareExportSettingsView();
}

// Runs once when the page is prepared and again when the export starts. An empty service name
// means a plain file export, and only then does the page put itself on top of the host; for an
// upload it changes titles and leaves the placement alone.
void ExportViewController::showExportView(const std::wstring& serviceName) {
  if (!mViews) return;
  if (!serviceName.empty()) {
    mViews->setTitle(Title_t::startButton, PageText("continue"));
    mViews->setTitle(Title_t::exportTitle, PageText("export_video_to_param", serviceName));
    mViews->setTitle(Title_t::progressTitle, PageText("step_12_preparing_video_for_param", serviceName));
  } else {
    mViews->setTitle(Title_t::startButton, PageText("export"));
    mViews->setTitle(Title_t::exportTitle, PageText("export_video_to_mp4"));
    mViews->setTitle(Title_t::progressTitle, PageText("export_video_to_mp4"));
    if (mHost) mHost->setTopView(mViews->view(), PageText("movie_export"));
  }
}

void ExportViewController::prepareExportSettingsView() {
  if (mViews) {
    switchToView(View_t::settings);
    mViews->setProgressCancelEnabled(true);
    if (mProject) {
      mViews->setThumbnail(mProject->thumbnail());
      mViews->setVideoName(mProject->name());
    }
  }
  // The order matters: initMovie sets the aspect ratio that the resolution tool tips need,
  // updateMatrices picks the size and rate, and the estimate in the info label is computed from
  // those picks.
  initMovie();
  updateMatrices();
  updateSupplementaryInfoLabel();
}

void ExportViewController::initMovie() {
  mMovieSize = mProject ? mProject->largestClipNaturalSize() : cg::Size_t{0, 0};
  // Both sides must be positive, which avoids a division by zero. For a project without a usable
  // size the previous ratio stays in force.
  if (mMovieSize.height > 0 && mMovieSize.width > 0) mAspectRatio = mMovieSize.width / mMovieSize.height;
}

void ExportViewController::setProjectInfo(const std::shared_ptr<ProjectInfo>& project) {
  // A change of project during an export is dropped, because the running export and its error
  // texts still read mProject.
  if (mIsExporting.load()) return;
  mProject = project;
}

// ---------------------------------------------------------------------------------------
// The choices

void ExportViewController::updateMatrices() {
  // The cells and selections are computed even without views, so that exportResolution and
  // selectedFrameRate give valid answers for an export without a page.
  updateResolutionMatrix();
  updateFrameRateMatrix();
  if (mViews) {
    mViews->setResolutionCells(mResolutionCells);
    mViews->setFrameRateCells(mFrameRateCells);
    mViews->equalizeCellWidths();
  }
}

// Rebuilds the choices from the largest clip's height. Heights above it are disabled, an exact
// match is chosen, otherwise the first smaller one. With choices of 1080, 960, 720 and 480, a
// height of 800 disables the first two and chooses 720.
void ExportViewController::updateResolutionMatrix() {
  mResolutionCells.clear();
  static const char* const kTitles[4] = {"hd_1080p", "hd_960p", "hd_720p", "480p"};
  for (int i = 0; i < 4; ++i) {
    ExportPageViewsIntf_t::Cell_t cell;
    cell.tag = kResolutionTags[i];
    cell.title = PageText(kTitles[i]);
    char tip[64];
    // The width is cut to a whole number: 480 at 16:9 is 853.33 and reads "853 x 480".
    std::snprintf(tip, sizeof tip, "%ld x %ld", static_cast<long>(static_cast<double>(cell.tag) * mAspectRatio), cell.tag);
    cell.toolTip = base::string::FromUtf8(tip);
    mResolutionCells.push_back(cell);
  }
  // Rounded because the natural size is a floating-point value; 719.6 would otherwise miss the
  // exact match with 720.
  const long height = std::lround(mProject ? mProject->largestClipNaturalSize().height : 0.0);
  long chosen = 0;
  // Enabling is part of choosing, since the last-resort choice below may already have been
  // disabled for being higher than the movie.
  auto choose = [&](ExportPageViewsIntf_t::Cell_t& cell) {
    cell.enabled = true;
    cell.on = true;
    chosen = cell.tag;
  };
  if (height != 0) {
    for (auto& cell : mResolutionCells) {
      if (cell.tag > height) {
        cell.enabled = false;
      } else if (cell.tag == height) {
        choose(cell);
      }
    }
    if (chosen == 0) {
      // Stops at the first smaller cell, which is the largest one that fits only while the tags
      // run from high to low. Keep that order in kResolutionTags.
      for (auto& cell : mResolutionCells) {
        if (cell.tag < height) {
          choose(cell);
          break;
        }
      }
    }
  }
  // Reached when the height is unknown or lies below every choice. The last cell is then selected,
  // so mSelectedResolution is never left at zero here.
  if (chosen == 0) choose(mResolutionCells.back());
  mSelectedResolution = chosen;
}

void ExportViewController::updateFrameRateMatrix() {
  mFrameRateCells.clear();
  // The sorted set removes duplicate rates and gives the slowest clip at its beginning and the
  // fastest at its end, which the rules below rely on.
  std::set<double> rates;
  if (mProject) {
    for (const auto& clip : mProject->clips()) {
      if (clip && clip->rawMovieInfo()) rates.insert(clip->rawMovieInfo()->playbackFrameRate());
    }
  }
  const bool ntsc = kav::IsNtscFrameRate(rates);
  const long* tags = ntsc ? kNtscTags : kPalTags;
  const double fastest = rates.empty() ? 0.0 : *rates.rbegin();
  for (int i = 0; i < 2; ++i) {
    ExportPageViewsIntf_t::Cell_t cell;
    cell.tag = tags[i];
    cell.title = base::string::FromUtf8(
        base::string::Resource(kPageTable, "fps_replacement", __FILE__, __LINE__, std::to_string(cell.tag)));
    const bool last = i == 1;
    // A rate above the fastest clip stays available if the clips are faster than the next choice
    // down. With tags 60 and 30, clips at 48 keep 60 enabled, while clips at 25 leave only 30.
    // Testing last before tags[i + 1] also keeps the index inside the two-element table.
    cell.enabled = frameRateForTag(cell.tag) <= fastest || last || fastest > frameRateForTag(tags[i + 1]);
    mFrameRateCells.push_back(cell);
  }
  const double slowest = rates.empty() ? 10000.0 : *rates.begin();
  int selected = -1;
  // Keeps the last cell whose tag is not below the slowest clip. With tags 60 and 30, a slowest
  // clip of 24 selects 30 and one of 50 selects 60; at 120 neither qualifies and the first cell is
  // taken. The nominal tag is compared, so 29.97 still counts as fitting 30.
  for (int i = 0; i < 2; ++i) {
    if (static_cast<double>(mFrameRateCells[static_cast<std::size_t>(i)].tag) >= slowest) selected = i;
  }
  if (selected < 0) selected = 0;
  mFrameRateCells[static_cast<std::size_t>(selected)].on = true;
  mSelectedFrameRateTag = mFrameRateCells[static_cast<std::size_t>(selected)].tag;
}

// Tags are whole numbers for display and lookup. The NTSC ones stand for fractional rates, so 60
// means about 59.94 and 30 about 29.97, while 50 and 25 are exact.
double ExportViewController::frameRateForTag(long tag) {
  switch (tag) {
    case 60:
      return 60000.0 / 1001;
    case 30:
      return 30000.0 / 1001;
    case 50:
      return 50;
    case 25:
      return 25;
    default:
      break;
  }
  // An unknown tag is logged and treated as 30, so the caller still gets a usable positive rate.
  win::Log("WARNING: unknown tag passed into frameRateForTag: " + std::to_string(tag));
  return 30000.0 / 1001;
}

std::wstring ExportViewController::exportResolutionIdentifier() const {
  return std::to_wstring(std::lround(exportResolution().height));
}

std::wstring ExportViewController::exportUsageInfo() const {
  const std::size_t clips = mProject ? mProject->clips().size() : 0;
  const std::size_t music = mProject ? mProject->musicInfos().size() : 0;
  // Gives height, clip count and music count, for example "720|3|1" for three clips and one piece
  // of music. Without a project both counts are 0.
  return exportResolutionIdentifier() + L"|" + std::to_wstring(clips) + L"|" + std::to_wstring(music);
}

// Integer division, so part of a second is dropped: 10485760 bytes give 102 seconds, not 102.4.
uint64_t ExportViewController::durationForUploadOfByteSize(uint64_t bytes) { return bytes / kUploadBytesPerSecond; }

// Rebuilds all lines from the current choices, so it has to run after every change of resolution
// or frame rate. The flag in each entry is true for a limit that the export exceeds and false for
// plain information.
void ExportViewController::updateSupplementaryInfoLabel() {
  mSupplementaryInfo.clear();
  double estimate = 0;
  // An installed mEstimates replaces the project's own estimate entirely.
  if (mEstimates) {
    estimate = mEstimates(false);
  } else if (mProject) {
    estimate = mProject->estimatedFileSizeForResolution(exportResolution(), selectedFrameRate());
  }
  // The comparison also turns a negative or not-a-number estimate into 0 before the conversion to
  // an unsigned type.
  const uint64_t size = estimate > 0 ? static_cast<uint64_t>(std::llround(estimate)) : 0;
  const std::wstring sizeText =
      win::FileSizeString(size, mUploadViewController ? win::eFileSize1024 : win::eFileSizeSystem);
  mSupplementaryInfo.push_back({WithTrailingBlank(PageText("video_export_estimated_file_size")) + sizeText, false});
  if (mDisplayEstimatedUploadDuration) {
    const glo::TimeSpan_t span(static_cast<double>(durationForUploadOfByteSize(size)));
    mSupplementaryInfo.push_back({WithTrailingBlank(PageText("upload_speed_estimate")) + span.DurationWithRounding(true), false});
  }
  mSupplementaryInfo.push_back({PageText("video_export_estimate_reduce_size"), false});
  if (mUploadViewController) {
    const auto resolutionLimit = RestrictionValue(mMovieRestrictions, cMovieResolutionRestriction);
    // A resolution limit of 0 silences the size and duration warnings. The check further down then
    // reports just the resolution, because 0 is below any selected height.
    if (!(resolutionLimit && *resolutionLimit == 0)) {
      if (auto limit = RestrictionValue(mMovieRestrictions, cMovieFileSizeRestriction); limit && size > *limit) {
        mSupplementaryInfo.push_back(
            {mUploadViewController->localizedStringForMovieRestrictionKey(cMovieFileSizeRestriction, *limit), true});
      }
      if (auto limit = RestrictionValue(mMovieRestrictions, cMovieDurationRestriction)) {
        std::shared_ptr<const av::MutableComposition_t> movie = mProject ? mProject->movie() : nullptr;
        const double seconds = movie ? av::GetSeconds(movie->duration()) : 0.0;
        // The limit itself is still allowed: with 900 seconds, a movie of exactly 900 passes and
        // one of 900.1 gets the warning. A project without a movie counts as 0 seconds.
        if (seconds > static_cast<double>(*limit)) {
          mSupplementaryInfo.push_back(
              {mUploadViewController->localizedStringForMovieRestrictionKey(cMovieDurationRestriction, *limit), true});
        }
      }
    }
    if (resolutionLimit && static_cast<long>(*resolutionLimit) < mSelectedResolution) {
      mSupplementaryInfo.push_back(
          {mUploadViewController->localizedStringForMovieRestrictionKey(cMovieResolutionRestriction, *resolutionLimit),
           true});
    }
  }
  if (mViews) mViews->setSupplementaryInfo(mSupplementaryInfo);
}

// ---------------------------------------------------------------------------------------
// The controls

void ExportViewController::exportClicked() {
  mWasExportSuccessful = false;
  if (mViews) mViews->setProgressCancelEnabled(true);
  // A destination given by the caller goes straight to the prepared handler. Otherwise the folder
  // has to be picked first. A plain export that failed or was cancelled clears the destination, so
  // its retry asks again.
  if (!mDestinationURL.empty()) {
    if (mPrepareExportHandler) mPrepareExportHandler(mExportedMovieUrl);
  } else {
    selectFolder();
  }
}

void ExportViewController::selectFolder() {
  if (!mViews) return;
  std::weak_ptr<bool> alive = mAlive;
  mViews->chooseFolder(PageText("choose_a_folder_to_save_to"), PageText("export"), PageText("folder"),
                       app::ProposedMovieFileName(mProject ? mProject->name() : std::wstring()),
                       [this, alive](const std::optional<std::string>& folder) {
                         if (!alive.lock()) return;
                         // No folder means the user closed the chooser. Nothing but the usage
                         // count changes, and the page stays on its settings.
                         if (!folder) {
                           RecordUsage(L"video_file_export_cancelled");
                           return;
                         }
                         mDestinationURL = *folder;
                         if (mPrepareExportHandler) mPrepareExportHandler(mExportedMovieUrl);
                       });
}

void ExportViewController::exportResolutionMatrixClicked(long tag) {
  // A disabled or unknown tag leaves the selection as it was. The second loop derives the marks
  // from the selection again, so a refused click also restores them.
  for (auto& cell : mResolutionCells) {
    if (cell.tag == tag && cell.enabled) mSelectedResolution = tag;
  }
  for (auto& cell : mResolutionCells) cell.on = cell.tag == mSelectedResolution;
  updateSupplementaryInfoLabel();
}

void ExportViewController::exportFrameRateMatrixClicked(long tag) {
  for (auto& cell : mFrameRateCells) {
    // Setting a tag here also ends the effect of an explicit rate from setSelectedFrameRate, since
    // selectedFrameRate prefers a positive tag.
    if (cell.tag == tag && cell.enabled) mSelectedFrameRateTag = tag;
  }
  for (auto& cell : mFrameRateCells) cell.on = cell.tag == mSelectedFrameRateTag;
  updateSupplementaryInfoLabel();
}

void ExportViewController::finishAltButtonClicked() {
  // One button has two meanings, matching the titles set in endOnMainThread: after a success it
  // reveals the destination, after a failure it is the retry that returns to the settings.
  if (mWasExportSuccessful) {
    ak::ActivateFileViewerSelectingUrls({base::string::FromUtf8(mDestinationURL)});
  } else {
    switchToView(View_t::settings);
  }
}

void ExportViewController::doneClicked() {
  if (mHost) mHost->setAppIsModal(false);
  if (mExportProjectHandler) {
    // endOnMainThread hands a success to the handler but not a failure, so this click is what
    // delivers mExportError to the caller; after a plain success the handler is called a second
    // time. The local copy keeps the function alive if the call replaces the member.
    ExportProjectHandler_t handler = mExportProjectHandler;
    handler(mExportedMovieUrl, mExportError);
  } else if (mHost) {
    mHost->popPage();
  }
}

void ExportViewController::switchToView(View_t view) {
  if (mViews) mViews->switchToView(view);
  // The app counts as modal in every view but the settings, so the progress and finish views both
  // hold it modal until doneClicked or a return to the settings.
  if (mHost) mHost->setAppIsModal(view != View_t::settings);
}

ExportPageViewsIntf_t::View_t ExportViewController::currentView() const {
  // Without views the answer is never progress, which progressCancelButtonClicked uses to decide
  // whether an export still needs ending.
  return mViews ? mViews->currentView() : View_t::other;
}

void ExportViewController::updateProgressBar(double value) {
  if (mViews) mViews->setProgress(value);
}

// ---------------------------------------------------------------------------------------
// The start

void ExportViewController::startExportWithUploadServiceName(const std::wstring& serviceName,
                                                            ExportProjectHandler_t handler) {
  // Fails before any export state changes: mIsExporting stays as it was and no generation is used
  // up. The caller is told at once through its handler as well as through the sheet.
  if (!mProject) {
    auto error = MakePageError(cExportErrorMissingProject);
    error->localizedDescription = PageText("export_of_movie_failed");
    displayExportError(error);
    if (handler) handler(std::string(), error);
    return;
  }
  mIsExporting = true;
  // An earlier consent to quit does not carry over to this export, so applicationCanTerminate will
  // ask again.
  mIsWaitingForAppTerminate = false;
  mExportProjectHandler = handler;
  // Numbers the exports so that late ends can be told apart. If export 1 stalls and is given up
  // and export 2 starts, an end from run 1 still carries 1, the counter says 2, and it is ignored.
  const uint64_t generation = ++mExportGeneration;
  std::weak_ptr<bool> alive = mAlive;
  mExportFinishedHandler = [this, alive, serviceName, handler, generation](std::shared_ptr<const ak::Error_t> error) {
    // An end that belongs to an earlier export, or that arrives after the page is gone,
    // changes nothing.
    if (!alive.lock() || mExportGeneration.load() != generation) return;
    exportFinishedWithError(std::move(error), serviceName, handler);
  };
  showExportView(serviceName);
  // Comes last because the run reports through mExportFinishedHandler and the generation, which
  // must be in place before any work starts.
  writeFiles();
}

// ---------------------------------------------------------------------------------------
// The end of an export

void ExportViewController::exportFinishedWithError(std::shared_ptr<const ak::Error_t> error,
                                                   const std::wstring& serviceName, ExportProjectHandler_t handler) {
  // Taken again here because a new export may start between this call and the posted end;
  // endOnMainThread compares the number once more.
  const uint64_t generation = mExportGeneration.load();
  mIsExporting = false;
  {
    // mLock guards the stored error, since this method may run away from the main thread;
    // everything that touches the views is posted to it instead.
    std::lock_guard<std::mutex> guard(mLock);
    mExportError = error;
  }
  // The first error recorded in the log is kept. A later, more general error from the same export
  // does not replace it.
  if (auto log = exportDebugLog(); log && error && !log->exportError()) log->setExportError(error);
  std::weak_ptr<bool> alive = mAlive;
  fnd::RunLoop_t::Main().Post([this, alive, error, serviceName, handler, generation] {
    if (alive.lock()) endOnMainThread(error, serviceName, handler, generation);
  });
}

void ExportViewController::endOnMainThread(std::shared_ptr<const ak::Error_t> error, std::wstring serviceName,
                                           ExportProjectHandler_t handler, uint64_t generation) {
  if (generation != mExportGeneration.load()) return;
  // A cancelled run ends with a null error too, so the absence of an error alone does not mean
  // success; the cancel flag has to be checked with it.
  if (!error && !mUserInitiatedCancel.load()) {
    mWasExportSuccessful = true;
    if (mHost) mHost->setAppIsModal(false);
    if (handler) handler(mExportedMovieUrl, nullptr);
    // After a plain export the finish view appears. For an upload the page stays as it is, and the
    // handler just called carries on with the finished movie.
    if (serviceName.empty()) {
      if (mViews) {
        mViews->setTitle(Title_t::finishAltButton, PageText("show_in_finder"));
        mViews->setTitle(Title_t::finishTitle, PageText("video_exported"));
      }
      switchToView(View_t::finish);
    }
    RecordUsage(L"video_file_export_success", exportUsageInfo());
  } else {
    const bool cancelled = mUserInitiatedCancel.load();
    // The sheet and the usage text use the translated error, while sendErrorReport judges the one
    // held in the log.
    std::shared_ptr<const ak::Error_t> translated = translateError(error);
    mAnalyticsExportFailReason = analyticsFailText(translated.get());
    displayExportError(translated);
    if (cancelled && mExportHangDetected.load()) RecordUsage(L"video_file_export_cancelhang", mAnalyticsExportFailReason);
    removePartialOutput();
    // Clearing the folder makes the next click on export ask for one. An upload keeps its folder,
    // because its path came from the caller.
    if (serviceName.empty()) mDestinationURL.clear();
    if (cancelled) {
      switchToView(View_t::settings);
    } else {
      // Must come before the log is dropped below, since the report is built from that log.
      sendErrorReport();
      if (mViews) {
        mViews->setTitle(Title_t::finishTitle, serviceName.empty()
                                                   ? PageText("the_movie_export_has_been_aborted")
                                                   : PageText("preparing_video_for_param_has_failed", serviceName));
        mViews->setTitle(Title_t::finishAltButton, PageText("retry"));
      }
      switchToView(View_t::finish);
      RecordUsage(L"video_file_export_failure", mAnalyticsExportFailReason);
    }
    // The guard lives until the end of this branch, so it covers the reset of the log and is
    // released before the quit is answered.
    std::lock_guard<std::mutex> guard(mLock);
    mExportDebugLog = nullptr;
  }
  // The quit is answered last, after the partial output has been removed. Clearing the flag first
  // ensures that the fallback posted by readyForApplicationTerminate does not answer a second
  // time.
  if (mQuitWaitsForCleanup) {
    mQuitWaitsForCleanup = false;
    if (mHost && mHost->termination()) mHost->termination()->delegateReadyForApplicationTerminate(this);
  }
}

void ExportViewController::removePartialOutput() {
  // The movie, its GPX file and the overlay images stay under temporary names until an
  // export ends well, and the run removes them when it does not; what is left here is the
  // export folder itself when this export made it (an upload's temporary folder always).
  if (mExportFolder.empty()) return;
  // A folder that existed before a plain export is left alone, because it may hold the user's
  // other files.
  if (mCreatedDestinationFolder || isExportForUpload()) {
    std::error_code ignored;
    // The error_code overload reports a failure instead of throwing, so a folder that cannot be
    // removed is logged and the end of the export carries on.
    fs::remove_all(mExportFolder, ignored);
    if (ignored) win::Log("Export: the export folder could not be removed: " + ignored.message());
  }
  // Resetting both values makes a second call return early, which matters because the end of an
  // export and the quit path can both call this.
  mCreatedDestinationFolder = false;
  mExportFolder.clear();
}

// Turns general framework errors into more telling ones. An unknown AVFoundation error gives way
// to its underlying error, or to a corrupt-project error for two OSStatus codes. Running out of
// memory over a failed allocation becomes an export error. Anything else, null included, passes
// through unchanged.
std::shared_ptr<const ak::Error_t> ExportViewController::translateError(const std::shared_ptr<const ak::Error_t>& error) {
  if (!error) return error;
  const ak::Error_t* under = error->underlyingError.get();
  if (IsError(error.get(), cAVFoundationErrorDomain, cAVErrorUnknown)) {
    if (!under) return error;
    if (IsError(under, cOSStatusErrorDomain, cOSStatusUnknown12417) || IsError(under, cOSStatusErrorDomain, cOSStatusUnknown12917)) {
      auto made = MakePageError(cExportErrorCorruptProject);
      made->localizedDescription = PageText("export_of_movie_failed");
      made->localizedFailureReason = PageText("project_corruption_error");
      made->localizedRecoverySuggestion = PageText("export_project_corrupt_recovery_suggestion");
      // The cause is carried along so that the specific system error is not lost behind the page's
      // own domain.
      made->underlyingError = error->underlyingError;
      return made;
    }
    return error->underlyingError;
  }
  if (IsError(error.get(), cAVFoundationErrorDomain, cAVErrorOutOfMemory) &&
      IsError(under, cOSStatusErrorDomain, cOSStatusAllocationFailed)) {
    auto made = MakePageError(cExportErrorReinterpretAllocationFailure);
    made->localizedDescription = PageText("export_of_movie_failed");
    made->localizedFailureReason = PageText("export_allocation_failed_failure_reason");
    // Advice that came with the original error is preferred; the general text fills in only when
    // there is none.
    made->localizedRecoverySuggestion = !error->localizedRecoverySuggestion.empty() ? error->localizedRecoverySuggestion
                                                                                   : PageText("try_again_later");
    made->underlyingError = error->underlyingError;
    return made;
  }
  return error;
}

// Describes where a stalled export stood, using the debug log: the last medium read, the step it
// was in and the next frame time, which leads to the clip. It must run while the log still exists,
// so before endOnMainThread drops it.
std::shared_ptr<const ak::Error_t> ExportViewController::exportHungError() const {
  std::shared_ptr<ExportDebugLog> log = exportDebugLog();
  const bool audio = log && log->lastReaderOutputMediaType() == "soun";
  const std::wstring media = PageText(audio ? "audio" : "video");
  // Without a log the medium falls back to video and the time to zero, so the message then points
  // at whatever clip the project has at its start.
  const av::Time_t time =
      !log ? av::gcTimeZero : (audio ? log->nextEstimatedAudioFrameTime() : log->nextEstimatedVideoFrameTime());
  const std::string step = log ? log->exportStep() : std::string();
  std::wstring operation;
  if (step == export_step::cReadingNextBuffer) {
    operation = PageText("read");
  } else if (step == export_step::cWritingBuffer) {
    operation = PageText("write");
  } else {
    operation = base::string::FromUtf8(step);
  }
  std::shared_ptr<ClipInfo> clip = mProject ? mProject->clipAtTime(time, nullptr) : nullptr;
  // Clips are counted from 1 for the user; 0 means that no clip was found at that time.
  const int64_t number = clip && mProject ? mProject->oneBasedIndexOfClip(clip) : 0;
  const std::wstring name = clip && clip->rawMovieInfo() ? clip->rawMovieInfo()->name() : std::wstring();
  auto error = MakePageError(cExportErrorCancelHang);
  error->localizedDescription = base::string::FromUtf8(
      base::string::Resource(kPageTable, "an_unexpected_error_occurred_while_trying_to_process_clip_d_param", __FILE__,
                             __LINE__, std::to_string(number), base::string::ToUtf8(name)));
  error->localizedFailureReason = base::string::FromUtf8(base::string::Resource(
      kPageTable, "the_export_process_stopped_responding_param_param_02f_seconds", __FILE__, __LINE__,
      base::string::ToUtf8(operation), base::string::ToUtf8(media), base::string::ToUtf8(FullSecondsText(av::GetSeconds(time)))));
  error->localizedRecoverySuggestion = PageText(
      "set_the_audio_of_the_offending_clip_to_zero_trim_the_offending_portion_of_the_clip_from_the_video_or_remove_"
      "the_entire_clip_from_the_video_if_the_problem_persists");
  return error;
}

void ExportViewController::displayExportError(const std::shared_ptr<const ak::Error_t>& error) {
  // A cancel the user asked for ends silently. A cancel that ran into a stall is shown, which is
  // why the hang flag has to be set before the finish handler is called.
  if (!error || (mUserInitiatedCancel.load() && !mExportHangDetected.load())) return;
  // Works on a copy, because the shared error is const and a missing description may need filling
  // in.
  ak::Error_t shown = *error;
  if (shown.localizedDescription.empty()) shown.localizedDescription = PageText("unknown_error_occurred_during_movie_exporting");
  if (mViews) {
    mViews->showErrorSheet(shown, [](long) {});
  } else {
    win::Log(L"Export error: " + ak::ErrorDescription(shown));
  }
}

bool ExportViewController::errorReportIsDue(const ak::Error_t* e, bool warningIgnored,
                                            const std::string& fileSystemType) {
  // Some rules look at the error itself and others at its underlying error, so the two cannot be
  // swapped. An error that matches none of the exceptions, and also a null one, counts as due.
  const ak::Error_t* u = e ? e->underlyingError.get() : nullptr;
  if (IsError(e, cExportErrorDomain, cExportErrorFailedCreateDirectory)) return false;
  // Code 28 is excused on any file system but 27 only on "msdos", and both only when
  // warningIgnored is set.
  if (u && u->domain == base::string::FromUtf8(cPOSIXErrorDomain) && warningIgnored &&
      (u->code == 28 || (u->code == 27 && fileSystemType == "msdos"))) {
    return false;
  }
  if (isIgnorableAVFoundationError(u)) return false;
  if (isIgnorableProjectError(e)) return false;
  if (IsError(e, cURLErrorDomain, -3000)) return false;
  if (IsError(u, cOSStatusErrorDomain, cOSStatusUnknown12417) || IsError(u, cOSStatusErrorDomain, cOSStatusUnknown12917)) {
    return false;
  }
  return true;
}

// Applies the same codes as errorReportIsDue, but to the given error itself instead of its
// underlying one, and takes the file system type from the log. Without a log or a type, code 27 is
// not ignorable.
bool ExportViewController::isIgnorablePosixError(const ak::Error_t* error) const {
  if (!error || error->domain != base::string::FromUtf8(cPOSIXErrorDomain) || !mIsDestinationDiskWarningIgnored) {
    return false;
  }
  std::string type;
  if (auto log = exportDebugLog()) {
    const fnd::PlistDictionary_t info = log->fileSystemInfo();
    auto found = info.find("type");
    if (found != info.end() && found->second.GetString()) type = *found->second.GetString();
  }
  return error->code == 28 || (error->code == 27 && type == "msdos");
}

bool ExportViewController::isIgnorableAVFoundationError(const ak::Error_t* error) {
  return IsError(error, cAVFoundationErrorDomain, cAVErrorOutOfMemory);
}

bool ExportViewController::isIgnorableProjectError(const ak::Error_t* error) {
  return error != nullptr && error->domain == base::string::FromUtf8(cProjectErrorDomain);
}

// Returns whether a report was handed over. It needs the debug log and stays silent after a
// cancel, even one that ended as a stall.
bool ExportViewController::sendErrorReport() {
  std::shared_ptr<ExportDebugLog> log = exportDebugLog();
  if (!log || mUserInitiatedCancel.load()) return false;
  std::shared_ptr<const ak::Error_t> e = log->exportError();
  std::string type;
  const fnd::PlistDictionary_t info = log->fileSystemInfo();
  if (auto found = info.find("type"); found != info.end() && found->second.GetString()) type = *found->second.GetString();
  if (!errorReportIsDue(e.get(), mIsDestinationDiskWarningIgnored, type)) return false;
  // An installed mReportSender takes the place of the log's own sending; the two are never both
  // used.
  if (mReportSender) {
    mReportSender(*log);
  } else {
    log->sendErrorReport();
  }
  return true;
}

std::wstring ExportViewController::analyticsFailText(const ak::Error_t* error) {
  // A null error gives "(null)" and code 0, so the text has the same shape for every end.
  return L"Export error. domain:" + (error ? error->domain : std::wstring(L"(null)")) +
         L" code:" + std::to_wstring(error ? error->code : 0);
}

// ---------------------------------------------------------------------------------------
// Cancel and stall detection

void ExportViewController::runMainLoopFor(double seconds) {
  // Waits while the main loop keeps working, so posted tasks run inside this call, endOnMainThread
  // among them. Callers must expect views, flags and the current run to have changed when it
  // returns.
  fnd::RunLoop_t::Main().RunUntil(fnd::RunLoopClock_t::now() +
                                  std::chrono::duration_cast<fnd::RunLoopClock_t::duration>(
                                      std::chrono::duration<double>(seconds)));
}

void ExportViewController::progressCancelButtonClicked(QAbstractButton* sender) {
  (void)sender;
  // The flag goes first, so an end that arrives during the waits below is already treated as a
  // cancel.
  setUserInitiatedCancel(true);
  mIsExporting = false;
  // Stops a second click from entering this method again while the nested main loop handles
  // events.
  if (mViews) mViews->setProgressCancelEnabled(false);
  RecordUsage(L"video_file_export_cancelled");

  // A local reference keeps the run alive through the waits, even if mRun is changed by a task
  // that runs in them.
  std::shared_ptr<Run_t> run = mRun;
  auto running = [&run] {
    if (!run) return false;
    std::lock_guard<std::mutex> guard(run->lock);
    return !run->finished;
  };
  if (running()) {
    // The cancel is queued behind the pass in progress, so it cannot act in the middle of that
    // pass. If the pass is blocked, this task does not get its turn and the reader stays in its
    // reading state, which is what the wait below detects.
    mExportWorkQueue->post([this, run] {
      if (run->reader && run->reader->status() == av::AssetReaderStatus_t::reading) run->reader->cancelReading();
      if (run->writer && run->writer->status() == av::AssetWriterStatus_t::writing) run->writer->cancelWriting();
      // A cancelled writer asks its inputs for nothing more: when the frame loops were waiting
      // for it (the encoder is behind), no loop comes back to end the run, so it ends here as a
      // cancel and its temporary files go. A run the page has given up as stalled ends when
      // its blocked pass wakes.
      if (!run->abandoned.load()) finish(run, nullptr);
    });
  }
  auto reading = [&run, &running] {
    return running() && run->reader && run->reader->status() == av::AssetReaderStatus_t::reading;
  };
  // Gives the run at most 20 turns of 0.1 seconds, about 2 seconds, and leaves early once the
  // reader has stopped.
  for (int i = 0; i < 20 && reading(); ++i) runMainLoopFor(0.1);
  if (reading()) {
    // The run is marked as abandoned before anything is reported, so the cancel task still waiting
    // on its queue skips finish when the blocked pass wakes.
    abandonRun();
    std::shared_ptr<const ak::Error_t> hung = exportHungError();
    // Set before the finish handler is called, because the end shows the error and counts the hang
    // on the strength of this flag.
    mExportHangDetected = true;
    std::shared_ptr<ExportDebugLog> log = exportDebugLog();
    if (log) log->setExportError(hung);
    if (mExportFinishedHandler) mExportFinishedHandler(log ? log->exportError() : hung);
    return;
  }
  // One more turn lets an end that is already posted run. If the progress view is still showing
  // afterwards, no end has arrived, and the null error ends the export as a plain cancel.
  runMainLoopFor(0.1);
  if (currentView() == View_t::progress && mExportFinishedHandler) mExportFinishedHandler(nullptr);
}

void ExportViewController::abandonRun() {
  std::shared_ptr<Run_t> run = mRun;
  if (!run) return;
  run->abandoned = true;
  // The blocked pass keeps its queue; the next export runs on a fresh one.
  mAbandonedQueues.emplace_back(std::move(mExportWorkQueue), run);
  mExportWorkQueue = std::make_unique<fnd::SerialQueue_t>(cExportErrorDomain);
  // Queues whose blocked pass has left since can end now.
  for (auto it = mAbandonedQueues.begin(); it != mAbandonedQueues.end();) {
    // The run given up just now is skipped, and older ones go once their pass count is zero. erase
    // returns the next element, so the iterator is advanced only in the other branch.
    if (it->second != run && it->second->activePasses.load() == 0) {
      it = mAbandonedQueues.erase(it);
    } else {
      ++it;
    }
  }
}

// ---------------------------------------------------------------------------------------
// The quit

bool ExportViewController::applicationCanTerminate() {
  // Called again after the user agrees: the first call shows the question and refuses, the first
  // button sets mIsWaitingForAppTerminate and requests the quit anew, and the second call passes
  // here. Without views no question can be shown and a running export refuses the quit.
  if (!mIsExporting.load() || mIsWaitingForAppTerminate) return true;
  const std::string app = base::string::ToUtf8(base::system::AppMetaData_t().ProductName());
  ak::Error_t question;
  question.localizedDescription = base::string::FromUtf8(base::string::Resource(
      kPageTable, isExportForUpload() ? "close_during_upload_dialog_message" : "close_during_export_dialog_message",
      __FILE__, __LINE__, app));
  question.localizedRecoveryOptions = {
      base::string::FromUtf8(base::string::Resource("crl", "quit_appname", __FILE__, __LINE__, app)), PageText("cancel")};
  if (mViews) {
    std::weak_ptr<bool> alive = mAlive;
    mViews->showErrorSheet(question, [this, alive](long answer) {
      if (!alive.lock() || answer != 1000) return;  // the first button
      mIsWaitingForAppTerminate = true;
      if (mHost) mHost->requestQuit();
    });
  }
  return false;
}

bool ExportViewController::readyForApplicationTerminate() {
  // Once the user has agreed to quit, the export is cancelled as its cancel button does and
  // the quit waits until the partial output is gone (or the stalled run is abandoned).
  if (!mIsExporting.load()) return true;
  // Set before the cancel is posted, since endOnMainThread reads it to know that a quit is waiting
  // for its answer.
  mQuitWaitsForCleanup = true;
  std::weak_ptr<bool> alive = mAlive;
  // Posted and not called directly, because the cancel can run the main loop for about 2 seconds;
  // this method first returns false, and the real answer follows through
  // delegateReadyForApplicationTerminate.
  fnd::RunLoop_t::Main().Post([this, alive] {
    if (!alive.lock()) return;
    progressCancelButtonClicked(nullptr);
    // An end path posted by the cancel runs first; without one (nothing was running yet)
    // the page reports here.
    fnd::RunLoop_t::Main().Post([this, alive] {
      if (!alive.lock() || !mQuitWaitsForCleanup) return;
      removePartialOutput();
      mQuitWaitsForCleanup = false;
      if (mHost && mHost->termination()) mHost->termination()->delegateReadyForApplicationTerminate(this);
    });
  });
  return false;
}
