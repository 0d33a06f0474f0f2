// The controllers of the application that the project model reports to: the action
// manager, which records undo steps and saves changed records, the FIT match sheet,
// which links a matching FIT file to a clip record, and the import page's controller,
// which follows the ticks of the camera movies offered for import. The program installs them at start-up
// (tests install fakes); while none is installed a report is only logged.
#pragma once

#include <memory>
#include <string>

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
};

class FitMatchSheetControllerIntf_t {
 public:
  virtual ~FitMatchSheetControllerIntf_t();
  // Looks for a FIT file whose activity matches the record's track and links it.
  virtual void matchRawMovieInfo(const std::shared_ptr<RawMovieInfo>& info) = 0;
};

class ImportControllerIntf_t {
 public:
  virtual ~ImportControllerIntf_t();
  // The user ticked or unticked a movie: re-read the ticks and update the page's buttons
  // and labels.
  virtual void updateForSelectionChange() = 0;
};

// The installed controllers (null when none); the installer keeps them alive.
ActionManagerIntf_t* ActionManager();
void SetActionManager(ActionManagerIntf_t* manager);
FitMatchSheetControllerIntf_t* FitMatchSheetController();
void SetFitMatchSheetController(FitMatchSheetControllerIntf_t* controller);
ImportControllerIntf_t* ImportController();
void SetImportController(ImportControllerIntf_t* controller);

// Reports a changed record to the action manager, or logs that none is installed.
void ReportRawMovieInfoUpdate(const std::shared_ptr<RawMovieInfo>& info);

}  // namespace app
