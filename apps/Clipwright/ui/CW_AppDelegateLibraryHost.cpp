// The application delegate as the clip library page's host: the projects that use a clip,
// the clip strip of the edit page, and the clip information dialog.
#include "CW_AppDelegate.h"
#include "CW_ClipInfoWindowController.h"
#include "CW_EditClipsViewController.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "WIN_SystemInfo.h"

AppDelegate::ProjectInfos_t AppDelegate::getAllProjectInfos() {
  if (mGallery) return mGallery->getAllProjectInfos();
  // Before the gallery is made only the selected project is known.
  ProjectInfos_t projects;
  if (const std::shared_ptr<ProjectInfo> selected = selectedProjectInfo()) projects.push_back(selected);
  return projects;
}

void AppDelegate::getDependentMovieProjectInfos(ProjectInfos_t& projects, ClipInfos_t& clips,
                                                const RawMovieInfo& info) {
  projects.clear();
  clips.clear();
  if (!mGallery) return;
  mGallery->getDependentMovieProjectInfos(projects, clips, info.infoPath());
}

void AppDelegate::removeClipAtIndexFromProjectInfo(size_t index) {
  if (!isInEditMode()) {
    win::Log(L"WARNING: AppDelegate::removeClipAtIndexFromProjectInfo: no project is being edited.");
    return;
  }
  EditClipsViewController::sharedController().removeClipAtIndexFromProjectInfo(index);
}

std::shared_ptr<ProjectInfo> AppDelegate::clipStripProjectInfo() {
  return EditClipsViewController::sharedController().projectInfo();
}

void AppDelegate::reloadClipStrip() { EditClipsViewController::sharedController().reloadData(); }

void AppDelegate::showInfoForRawMovie(const std::shared_ptr<RawMovieInfo>& info) {
  std::unique_ptr<GetInfoDialogWindowController> controller = GetInfoDialogWindowController::initWithRawMovie(info);
  if (!controller) return;
  mClipInfoWindow = std::move(controller);
  mClipInfoWindow->showWindow(mainWindow());
}
