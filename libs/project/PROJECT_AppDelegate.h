// The controllers of the application that the project model reports to: the action
// manager, which records undo steps and saves changed records, the FIT match sheet,
// which links a matching FIT file to a clip record, the import page's controller, which
// follows the ticks of the camera movies offered for import, and the editor window. The
// program installs them at start-up (tests install fakes); while none is installed a
// report is only logged.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "AV_Time.h"

class ProjectInfo;
class RawMovieInfo;

namespace app {

class ActionManagerIntf_t {
 public:
  virtual ~ActionManagerIntf_t();
  // The record changed: save it.
  virtual void didUpdateRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info) = 0;
  // The record changed by a user's edit: record an undo step with these texts (quick
  // changes with the same token within the time-out merge into one step) and save it.
  virtual void didUpdateRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info, const std::wstring& undoText,
                                     const std::wstring& redoText, double frequencyTimeout,
                                     const std::string& frequencyToken) = 0;
  // The project's titles moved or changed: record an undo step and save them.
  virtual void didUpdateTitlesForProject(const std::shared_ptr<ProjectInfo>& project) = 0;
};

// What the undo of project edits asks of the editor window: where the user is (the edit
// player's time, the clip library's secondary view) and reopening the edited project from
// its files after they were put back.
class EditorIntf_t {
 public:
  virtual ~EditorIntf_t();
  // The edit player's time; zero time when there is no edit player.
  virtual av::Time_t playerCurrentTime() const = 0;
  virtual int32_t librarySecondaryView() const = 0;
  // Reopens the edited project (or, outside edit mode, the clip records) from disk, moves
  // the player to the time and shows the library view.
  virtual void reloadEditedProjectAtTime(av::Time_t time, int32_t librarySecondaryView) = 0;
  // True while such a reload runs.
  virtual bool reloadingEditedProjectInProgress() const = 0;
};

class FitMatchSheetControllerIntf_t {
 public:
  virtual ~FitMatchSheetControllerIntf_t();
  // Looks for a FIT file whose activity matches the record's track and links it.
  virtual void matchRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info) = 0;
  // Adds a FIT file just copied into the FIT folder to the folder's index and writes the
  // index. Called on the camera FIT transfer's thread.
  virtual void addMetadataForFitFileAtPath(const std::wstring& path) = 0;
};

class ImportControllerIntf_t {
 public:
  virtual ~ImportControllerIntf_t();
  // The user ticked or unticked a movie: re-read the ticks and update the page's buttons
  // and labels.
  virtual void updateForSelectionChange() = 0;
};

// The installed controllers (null when none); the installer keeps them alive.
EditorIntf_t* Editor();
void SetEditor(EditorIntf_t* editor);
ActionManagerIntf_t* ActionManager();
void SetActionManager(ActionManagerIntf_t* manager);
FitMatchSheetControllerIntf_t* FitMatchSheetController();
void SetFitMatchSheetController(FitMatchSheetControllerIntf_t* controller);
ImportControllerIntf_t* ImportController();
void SetImportController(ImportControllerIntf_t* controller);

// Reports a changed record to the action manager, or logs that none is installed.
void ReportRawMovieInfoUpdate(const std::shared_ptr<RawMovieInfo>& info);
// Reports moved or changed titles of the project to the action manager, or logs that none
// is installed.
void ReportTitlesUpdate(const std::shared_ptr<ProjectInfo>& project);

}  // namespace app
