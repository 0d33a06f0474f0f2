#include "CW_FitMatchSheetController.h"

#include <chrono>
#include <exception>
#include <thread>

#include "BASE_Utf.h"
#include "FND_PropertyList.h"
#include "FND_RunLoop.h"
#include "FND_UserDefaults.h"
#include "GLO_Optional.h"
#include "KAV_FitFilesManager.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_AppRecords.h"
#include "PROJECT_RawMovieInfo.h"
#include "TY_IndeterminateProgressSheetController.h"
#include "WIN_ResourceString.h"
#include "WIN_SystemInfo.h"

namespace cw_fit_match_sheet {

void LogFailure(const std::wstring& what, const std::exception* error) {
  win::Log(L"WARNING: " + what + (error ? L": " + base::string::FromUtf8(error->what()) : std::wstring()));
}

}  // namespace cw_fit_match_sheet

FitMatchSheetController::FitMatchSheetController()
    : FitMatchSheetController(std::make_unique<TYIndeterminateProgressSheetController>(
          win::ResourceString(L"Clipwright", L"matching_your_video_and_gps_data", __FILE__, __LINE__))) {}

FitMatchSheetController::FitMatchSheetController(std::unique_ptr<IndeterminateProgressSheetIntf_t> sheet)
    : mProgressSheetController(std::move(sheet)) {}

FitMatchSheetController::~FitMatchSheetController() = default;

kav::FitFilesManager_t* FitMatchSheetController::fitFilesManager() const {
  std::lock_guard<std::mutex> guard(mManagerLock);
  return mFitFilesManager.get();
}

kav::FitFilesManager_t& FitMatchSheetController::Manager() {
  std::lock_guard<std::mutex> guard(mManagerLock);
  if (!mFitFilesManager) mFitFilesManager = std::make_unique<kav::FitFilesManager_t>(app::AppFITPath());
  return *mFitFilesManager;
}

void FitMatchSheetController::startupModalForWindow(ak::Window_t* window) {
  fnd::UserDefaults_t& defaults = fnd::UserDefaults_t::Standard();
  if (defaults.IntegerForKey(cFitMetaAppVersionKey) > cFitMetaAppVersion - 1) {
    try {
      Manager();
    } catch (const std::exception& e) {
      cw_fit_match_sheet::LogFailure(L"the FIT folder's index could not be made", &e);
    }
    return;
  }
  if (mProgressSheetController) mProgressSheetController->beginSheetForWindow(window);
  mIsMatchingAllRawMovies = true;
  std::thread([this] { matchAllRawMovies(); }).detach();
  // Launching waits here, the main thread does not: queued main-thread work and events
  // are handled while the match runs.
  fnd::RunLoop_t& loop = fnd::RunLoop_t::Main();
  while (mIsMatchingAllRawMovies.load()) {
    loop.RunUntil(fnd::RunLoopClock_t::now() + std::chrono::milliseconds(100));
  }
  if (mProgressSheetController) mProgressSheetController->endSheet();
  defaults.SetObject(fnd::PlistValue_t::Integer(cFitMetaAppVersion), cFitMetaAppVersionKey);
}

void FitMatchSheetController::matchAllRawMovies() {
  mIsMatchingAllRawMovies = true;
  // The thread of the full match must end by clearing the flag, whatever the manager or a
  // record throws, or the start-up would wait for good.
  try {
    kav::FitFilesManager_t& manager = Manager();
    for (const std::shared_ptr<RawMovieInfo>& clip : app::RawMovieInfosAtPath(app::AppRawMovieInfosPath())) {
      try {
        const gdb::Track_t* track = clip->track();
        if (!track || track->empty()) continue;
        const glo::Optional_t<std::wstring> fit = manager.FitFilePathForTrack(*track);
        if (!fit.IsKnown()) continue;
        clip->setKavoFitFileUrl(fit.Value());
        app::ReportRawMovieInfoUpdate(clip);
      } catch (const std::exception& e) {
        cw_fit_match_sheet::LogFailure(L"the clip " + clip->infoPath() + L" could not be matched", &e);
      }
    }
  } catch (const std::exception& e) {
    cw_fit_match_sheet::LogFailure(L"the match of the clip library with the FIT folder stopped", &e);
  } catch (...) {
    cw_fit_match_sheet::LogFailure(L"the match of the clip library with the FIT folder stopped", nullptr);
  }
  mIsMatchingAllRawMovies = false;
}

void FitMatchSheetController::matchRawMovieInfo(const std::shared_ptr<RawMovieInfo>& clip) {
  if (!clip) return;
  const gdb::Track_t* track = clip->track();
  if (!track || track->empty()) return;
  // The FIT file is an addition to the clip: a FIT folder whose index cannot be made (a full
  // disk, a folder that cannot be written) leaves the clip without one, and the linking of its
  // log or its import goes on. The next match tries to make the index again.
  try {
    const glo::Optional_t<std::wstring> fit = Manager().FitFilePathForTrack(*track);
    if (fit.IsKnown()) clip->setKavoFitFileUrl(fit.Value());
  } catch (const std::exception& e) {
    cw_fit_match_sheet::LogFailure(L"the clip " + clip->infoPath() + L" could not be matched with the FIT folder", &e);
  }
}

void FitMatchSheetController::addMetadataForFitFileAtPath(const std::wstring& path) {
  Manager().AddMetadataForFitFileAtPath(path);
}
