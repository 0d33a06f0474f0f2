// The object through which the edit panels, the project and the clip records report a
// change: it records the undo step first (snapshots of the files as last saved), then saves
// the changed object, and merges a quick run of small changes (a slider being dragged,
// text being typed) into one step recorded and saved once, a time-out after the last one.
//
// While the undo journal is off (the log editor's alignment mode) every report does
// nothing at all, and undoManager() is an empty manager. Main thread only; the merge timers
// run on the main thread's run loop.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PROJECT_AppDelegate.h"

namespace fnd {
class RunLoopTimer_t;
}
namespace app {
class UndoManager_t;
}
class ProjectInfo;
class RawMovieInfo;

class ActionManager : public app::ActionManagerIntf_t {
 public:
  using Paths_t = std::vector<std::wstring>;

  // Snapshots in app::UndoSnapshotFolder().
  ActionManager();
  // Snapshots in the given folder (for tests).
  explicit ActionManager(const std::wstring& snapshotFolder);
  ~ActionManager() override;
  ActionManager(const ActionManager&) = delete;
  ActionManager& operator=(const ActionManager&) = delete;

  // The manager of the menu's Undo and Redo: the journal's while it is on, else one that
  // never holds a step.
  std::shared_ptr<app::UndoManager_t> undoManager() const;
  void updateUndoJournalState(bool enabled) { mUndoJournalEnabled = enabled; }
  bool isUndoJournalEnabled() const { return mUndoJournalEnabled; }

  // ---- Projects: "project.plist" recorded as changed (plus the given files), then saved ----
  void didUpdateProjectInfo(const std::shared_ptr<ProjectInfo>& project);
  void didUpdateProjectInfo(const std::shared_ptr<ProjectInfo>& project, const std::wstring& undoText,
                            const std::wstring& redoText);
  void didUpdateProjectInfo(const std::shared_ptr<ProjectInfo>& project, const Paths_t* otherUrls,
                            const std::wstring& undoText, const std::wstring& redoText);
  void didUpdateProjectInfoFileUrlsAdded(const std::shared_ptr<ProjectInfo>& project, const Paths_t* added,
                                         const std::wstring& undoText, const std::wstring& redoText);
  // Report removed files before deleting them, so that their snapshots can be made.
  void didUpdateProjectInfoFileUrlsRemoved(const std::shared_ptr<ProjectInfo>& project, const Paths_t* removed,
                                           const std::wstring& undoText, const std::wstring& redoText);
  void didUpdateProjectInfo(const std::shared_ptr<ProjectInfo>& project, const std::wstring& undoText,
                            const std::wstring& redoText, double frequencyTimeout, const std::string& frequencyToken);

  // ---- Clip records: "movie.plist" recorded, then saved ----
  void didUpdateRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info) override;
  void didUpdateRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info, const std::wstring& undoText,
                             const std::wstring& redoText);
  void didUpdateRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info, const Paths_t* otherUrls,
                             const std::wstring& undoText, const std::wstring& redoText);
  void didUpdateRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info, const std::wstring& undoText,
                             const std::wstring& redoText, double frequencyTimeout,
                             const std::string& frequencyToken) override;

  // ---- Titles: "titles.jsn" recorded (as added while it does not exist), then saved;
  // nothing while the editor reopens the project ----
  void didUpdateTitlesForProject(const std::shared_ptr<ProjectInfo>& project) override;
  void didUpdateTitlesForProject(const std::shared_ptr<ProjectInfo>& project, const std::wstring& undoText,
                                 const std::wstring& redoText);
  void didUpdateTitlesForProject(const std::shared_ptr<ProjectInfo>& project, const std::wstring& undoText,
                                 const std::wstring& redoText, double frequencyTimeout,
                                 const std::string& frequencyToken);

  // ---- Gauges: "widget_dock.cwk" recorded (as added while it does not exist), then saved ----
  void didUpdateGaugesForProject(const std::shared_ptr<ProjectInfo>& project);
  void didUpdateGaugesForProject(const std::shared_ptr<ProjectInfo>& project, const std::wstring& undoText,
                                 const std::wstring& redoText);

  // Runs `handler` `frequencyTimeout` seconds from now unless another handler is set
  // under the same token before then, which replaces it.
  void setTimerFiredCompletionHandler(std::function<void()> handler, double frequencyTimeout,
                                      const std::string& frequencyToken);
  // Runs at once the handlers still waiting for their time-out (each one only once).
  void firePendingTimers();

 private:
  bool reloading() const;

  std::shared_ptr<app::UndoManager_t> mUndoManager;
  std::shared_ptr<app::UndoManager_t> mEmptyUndoManager;
  struct PendingTimer_t {
    std::shared_ptr<fnd::RunLoopTimer_t> timer;
    std::function<void()> handler;
  };
  std::map<std::string, PendingTimer_t> mTimers;
  bool mUndoJournalEnabled = true;
};
