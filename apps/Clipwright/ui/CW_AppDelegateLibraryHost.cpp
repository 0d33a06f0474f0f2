// The application delegate as the clip library page's host: the projects that use a clip,
// the clip strip of the edit page, and the clip information dialog.
#include <algorithm>

#include "CW_AppDelegate.h"
#include "CW_ClipInfoWindowController.h"
#include "CW_EditClipsViewController.h"
#include "PROJECT_AppFolders.h"
#include "PROJECT_AppRecords.h"
#include "PROJECT_ClipInfo.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_RawMovieInfo.h"
#include "WIN_SystemInfo.h"

namespace cw_app_delegate_library_host {

bool SamePath(const std::wstring& a, const std::wstring& b) {
  return !a.empty() && app::StandardizePath(a) == app::StandardizePath(b);
}

}  // namespace cw_app_delegate_library_host

AppDelegate::ProjectInfos_t AppDelegate::getAllProjectInfos() {
  namespace host = cw_app_delegate_library_host;
  if (mWindow && mWindow->pages().gallery) return mWindow->pages().gallery->getAllProjectInfos();
  // No gallery page yet: the projects folder holds what it would show.
  const std::shared_ptr<ProjectInfo> selected = selectedProjectInfo();
  ProjectInfos_t projects;
  for (std::shared_ptr<ProjectInfo>& project : app::ProjectInfosAtPath(app::AppProjectInfosPath())) {
    if (selected && host::SamePath(project->infoPath(), selected->infoPath())) continue;
    projects.push_back(std::move(project));
  }
  if (selected) projects.push_back(selected);
  return projects;
}

void AppDelegate::getDependentMovieProjectInfos(ProjectInfos_t& projects, ClipInfos_t& clips,
                                                const RawMovieInfo& info) {
  namespace host = cw_app_delegate_library_host;
  projects.clear();
  clips.clear();
  const std::wstring record = info.infoPath();
  for (const std::shared_ptr<ProjectInfo>& project : getAllProjectInfos()) {
    for (const std::shared_ptr<ClipInfo>& clip : project->clips()) {
      const std::shared_ptr<RawMovieInfo> used = clip ? clip->rawMovieInfo() : nullptr;
      if (!used || !host::SamePath(used->infoPath(), record)) continue;
      clips.push_back(clip);
      projects.push_back(project);
    }
  }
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
  mClipInfoWindow->showWindow();
}
