/*
 * Keeps one process-wide pointer for each of three controllers and passes changed clip records on
 * to the action manager. The program sets the pointers at start-up and callers fetch them when
 * needed; null means none is installed. Nothing here owns a controller, so whoever installs one
 * must clear its pointer before destroying it.
 */
#include "PROJECT_AppDelegate.h"

#include <atomic>

#include "WIN_SystemInfo.h"

namespace project_app_delegate {

// Atomic because controllers may be fetched on other threads, such as the FIT transfer's; this
// protects the pointer, not the object's lifetime.
std::atomic<app::ActionManagerIntf_t*> gActionManager{nullptr};
std::atomic<app::FitMatchSheetControllerIntf_t*> gFitMatchSheetController{nullptr};
std::atomic<app::ImportControllerIntf_t*> gImportController{nullptr};

}  // namespace project_app_delegate

namespace app {

ActionManagerIntf_t::~ActionManagerIntf_t() = default;
FitMatchSheetControllerIntf_t::~FitMatchSheetControllerIntf_t() = default;
ImportControllerIntf_t::~ImportControllerIntf_t() = default;

ActionManagerIntf_t* ActionManager() { return project_app_delegate::gActionManager.load(); }
void SetActionManager(ActionManagerIntf_t* manager) { project_app_delegate::gActionManager.store(manager); }
FitMatchSheetControllerIntf_t* FitMatchSheetController() {
  return project_app_delegate::gFitMatchSheetController.load();
}
void SetFitMatchSheetController(FitMatchSheetControllerIntf_t* controller) {
  project_app_delegate::gFitMatchSheetController.store(controller);
}

ImportControllerIntf_t* ImportController() { return project_app_delegate::gImportController.load(); }
void SetImportController(ImportControllerIntf_t* controller) {
  project_app_delegate::gImportController.store(controller);
}

void ReportRawMovieInfoUpdate(const std::shared_ptr<RawMovieInfo>& info) {
  // Loaded once, so the test and the call see the same manager.
  if (ActionManagerIntf_t* manager = ActionManager()) {
    manager->didUpdateRawMovieInfo(info);
  } else {
    win::Log(L"WARNING: no action manager: a changed clip record was not saved");
  }
}

}  // namespace app
