/*
 * Turns reports of changed projects, clip records, titles and gauges into undo steps and saved
 * files. A report with undo texts first pushes the affected paths to the undo manager and then
 * calls the plain report, which writes the object. A report with a time-out only sets a timer
 * under its token, and the timer later makes the report with undo texts. Undo and redo first run
 * whatever is still waiting, so that their step list is complete.
 */
#include "PROJECT_ProjectActionManager.h"

#include <sys/stat.h>

#include <chrono>

#include "BASE_FileManager.h"
#include "FND_RunLoop.h"
#include "PROJECT_ProjectInfo.h"
#include "PROJECT_ProjectUndoManager.h"
#include "PROJECT_RawMovieInfo.h"

namespace project_project_action_manager {

bool FileExists(const std::wstring& path) {
  struct stat info {};
  // Only a regular file counts; a folder at the path, or any failure of stat, gives false.
  return ::stat(base::file::platform::SystemPath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace project_project_action_manager

namespace ppam = project_project_action_manager;

ActionManager::ActionManager() : ActionManager(app::UndoSnapshotFolder()) {}

// The two managers share the folder, but steps are pushed only to the first, so the second stays
// empty.
ActionManager::ActionManager(const std::wstring& snapshotFolder)
    : mUndoManager(std::make_shared<app::UndoManager_t>(snapshotFolder)),
      mEmptyUndoManager(std::make_shared<app::UndoManager_t>(snapshotFolder)) {
  // A change still waiting for its time-out has no step yet. Without this call an undo would take
  // back the step before it, and the timer would then save the waiting change on top.
  mUndoManager->SetBeforeUndoRedoHandler([this] { firePendingTimers(); });
}

ActionManager::~ActionManager() {
  // Callers of undoManager() may keep the manager alive longer than this object, so the handler
  // that holds `this` is removed.
  mUndoManager->SetBeforeUndoRedoHandler(nullptr);
  for (auto& [token, pending] : mTimers) {
    // The timers' handlers hold `this` too. Changes still waiting are dropped here, not run; call
    // firePendingTimers() first to keep them.
    if (pending.timer) pending.timer->Invalidate();
  }
}

std::shared_ptr<app::UndoManager_t> ActionManager::undoManager() const {
  return mUndoJournalEnabled ? mUndoManager : mEmptyUndoManager;
}

bool ActionManager::reloading() const {
  app::EditorIntf_t* editor = app::Editor();
  return editor && editor->reloadingEditedProjectInProgress();
}

// ---- Projects ----

void ActionManager::didUpdateProjectInfo(const std::shared_ptr<ProjectInfo>& project) {
  if (!mUndoJournalEnabled || !project) return;
  // Saves without a step, so the next recorded step starts from the file as written here.
  project->serialize();
}

void ActionManager::didUpdateProjectInfo(const std::shared_ptr<ProjectInfo>& project, const std::wstring& undoText,
                                         const std::wstring& redoText) {
  didUpdateProjectInfo(project, static_cast<const Paths_t*>(nullptr), undoText, redoText);
}

void ActionManager::didUpdateProjectInfo(const std::shared_ptr<ProjectInfo>& project, const Paths_t* otherUrls,
                                         const std::wstring& undoText, const std::wstring& redoText) {
  if (!mUndoJournalEnabled || !project) return;
  Paths_t changed{project->infoPath()};
  if (otherUrls) changed.insert(changed.end(), otherUrls->begin(), otherUrls->end());
  // The push must come before the save, because the snapshot is taken from the file on disk; after
  // the save it would hold the new state and undo would change nothing.
  mUndoManager->PushAction(&changed, nullptr, nullptr, undoText, redoText);
  didUpdateProjectInfo(project);
}

void ActionManager::didUpdateProjectInfoFileUrlsAdded(const std::shared_ptr<ProjectInfo>& project,
                                                      const Paths_t* added, const std::wstring& undoText,
                                                      const std::wstring& redoText) {
  if (!mUndoJournalEnabled || !project) return;
  const Paths_t changed{project->infoPath()};
  mUndoManager->PushAction(&changed, added, nullptr, undoText, redoText);
  didUpdateProjectInfo(project);
}

void ActionManager::didUpdateProjectInfoFileUrlsRemoved(const std::shared_ptr<ProjectInfo>& project,
                                                        const Paths_t* removed, const std::wstring& undoText,
                                                        const std::wstring& redoText) {
  if (!mUndoJournalEnabled || !project) return;
  const Paths_t changed{project->infoPath()};
  // The project file counts as changed and the listed files as removed, all in one step, so one
  // undo brings back both.
  mUndoManager->PushAction(&changed, nullptr, removed, undoText, redoText);
  didUpdateProjectInfo(project);
}

void ActionManager::didUpdateProjectInfo(const std::shared_ptr<ProjectInfo>& project, const std::wstring& undoText,
                                         const std::wstring& redoText, double frequencyTimeout,
                                         const std::string& frequencyToken) {
  if (!mUndoJournalEnabled) return;
  // The handler shares ownership of the project and checks the journal again when it runs: a
  // journal switched off in the meantime means neither a step nor a save. A null project is also
  // caught only then.
  setTimerFiredCompletionHandler([this, project, undoText, redoText]() { didUpdateProjectInfo(project, undoText, redoText); },
                                 frequencyTimeout, frequencyToken);
}

// ---- Clip records ----

void ActionManager::didUpdateRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info) {
  if (!mUndoJournalEnabled || !info) return;
  info->serialize();
}

void ActionManager::didUpdateRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info, const std::wstring& undoText,
                                          const std::wstring& redoText) {
  didUpdateRawMovieInfo(info, static_cast<const Paths_t*>(nullptr), undoText, redoText);
}

void ActionManager::didUpdateRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info, const Paths_t* otherUrls,
                                          const std::wstring& undoText, const std::wstring& redoText) {
  if (!mUndoJournalEnabled || !info) return;
  Paths_t changed{info->infoPath()};
  if (otherUrls) changed.insert(changed.end(), otherUrls->begin(), otherUrls->end());
  mUndoManager->PushAction(&changed, nullptr, nullptr, undoText, redoText);
  didUpdateRawMovieInfo(info);
}

void ActionManager::didUpdateRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info, const std::wstring& undoText,
                                          const std::wstring& redoText, double frequencyTimeout,
                                          const std::string& frequencyToken) {
  if (!mUndoJournalEnabled) return;
  setTimerFiredCompletionHandler([this, info, undoText, redoText]() { didUpdateRawMovieInfo(info, undoText, redoText); },
                                 frequencyTimeout, frequencyToken);
}

// ---- Titles ----

void ActionManager::didUpdateTitlesForProject(const std::shared_ptr<ProjectInfo>& project) {
  if (!mUndoJournalEnabled || !project) return;
  project->serializeTitles();
}

void ActionManager::didUpdateTitlesForProject(const std::shared_ptr<ProjectInfo>& project,
                                              const std::wstring& undoText, const std::wstring& redoText) {
  // While the project is being reopened, a report comes from loading and not from an edit, so
  // neither a step nor a save is made. The plain report above has no such check.
  if (!mUndoJournalEnabled || !project || reloading()) return;
  const Paths_t titles{project->projectTitlesUrl()};
  const bool exists = ppam::FileExists(titles.front());
  // A file not yet on disk has nothing to snapshot, so it is recorded as added. The first save of
  // titles is thus an added file, and later ones are changes to it.
  mUndoManager->PushAction(exists ? &titles : nullptr, exists ? nullptr : &titles, nullptr, undoText, redoText);
  didUpdateTitlesForProject(project);
}

void ActionManager::didUpdateTitlesForProject(const std::shared_ptr<ProjectInfo>& project,
                                              const std::wstring& undoText, const std::wstring& redoText,
                                              double frequencyTimeout, const std::string& frequencyToken) {
  // Checked here as well as at the run: a timer set during the reload could fire after its end and
  // record a step nobody made.
  if (!mUndoJournalEnabled || reloading()) return;
  setTimerFiredCompletionHandler(
      [this, project, undoText, redoText]() { didUpdateTitlesForProject(project, undoText, redoText); },
      frequencyTimeout, frequencyToken);
}

// ---- Gauges ----

void ActionManager::didUpdateGaugesForProject(const std::shared_ptr<ProjectInfo>& project) {
  if (!mUndoJournalEnabled || !project) return;
  project->serializeWidgetDock();
}

void ActionManager::didUpdateGaugesForProject(const std::shared_ptr<ProjectInfo>& project,
                                              const std::wstring& undoText, const std::wstring& redoText) {
  if (!mUndoJournalEnabled || !project) return;
  const Paths_t dock{project->projectWidgetDockUrl()};
  // Must be asked before the save below, which would create the file and make a first save look
  // like a change.
  const bool exists = ppam::FileExists(dock.front());
  mUndoManager->PushAction(exists ? &dock : nullptr, exists ? nullptr : &dock, nullptr, undoText, redoText);
  didUpdateGaugesForProject(project);
}

// ---- Merging runs of changes ----

void ActionManager::setTimerFiredCompletionHandler(std::function<void()> handler, double frequencyTimeout,
                                                   const std::string& frequencyToken) {
  // The token alone selects the slot, so reports about different objects need different tokens, or
  // the later one replaces the earlier. Reports at 0, 0.2 and 0.4 seconds with a time-out of 0.5
  // run once, at 0.9, with the last handler's texts.
  PendingTimer_t& slot = mTimers[frequencyToken];
  if (slot.timer) slot.timer->Invalidate();
  // Adding 0.5 before the cut rounds to the nearest millisecond: 0.0006 seconds gives 1.1 and so 1
  // ms.
  const auto delay = std::chrono::milliseconds(static_cast<int64_t>(frequencyTimeout * 1000.0 + 0.5));
  // The copy lets firePendingTimers() run the handler early; it has to be made before the original
  // is moved into the timer.
  slot.handler = handler;
  slot.timer = fnd::RunLoop_t::Current().AddTimer(delay, false, std::move(handler));
}

void ActionManager::firePendingTimers() {
  // Handlers are collected first and run afterwards, since a handler may set a new timer and so
  // change the map during the loop.
  std::vector<std::function<void()>> due;
  for (auto& [token, pending] : mTimers) {
    // A timer that is no longer valid has fired or been stopped, so its handler must not run
    // again.
    if (!pending.timer || !pending.timer->IsValid()) continue;
    pending.timer->Invalidate();
    due.push_back(std::move(pending.handler));
    pending.handler = nullptr;
  }
  // The order is that of the tokens in the map, not the order in which the changes were reported.
  for (const std::function<void()>& handler : due) {
    if (handler) handler();
  }
}
