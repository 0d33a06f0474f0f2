// A stand-in for the designer's application delegate in tests: records every message the
// working surface sends it, answers the load-in-progress question as told, and installs
// itself while it lives.
#pragma once

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DW_AppDelegateIntf.h"

namespace dw_test {

class RecordingElementsTable_t : public app::ElementsTableIntf_t {
 public:
  void deleteSelectedComponent() override { ++deletions; }
  void selectComponents(const std::list<std::shared_ptr<hud::Component_t>>* components) override {
    selections.push_back(components ? *components : std::list<std::shared_ptr<hud::Component_t>>());
  }
  void syncSelectedComponent() override { ++syncs; }
  int deletions = 0;
  std::vector<std::list<std::shared_ptr<hud::Component_t>>> selections;
  int syncs = 0;
};

class RecordingDelegate_t : public app::AppDelegateIntf_t {
 public:
  RecordingDelegate_t() { app::SetAppDelegate(this); }
  ~RecordingDelegate_t() override { app::SetAppDelegate(nullptr); }
  RecordingDelegate_t(const RecordingDelegate_t&) = delete;
  RecordingDelegate_t& operator=(const RecordingDelegate_t&) = delete;

  void displayErrorMessage(const std::string& message) override { calls.push_back("displayErrorMessage:" + message); }
  void closeErrorPopover() override { calls.emplace_back("closeErrorPopover"); }
  bool isLoadFileInProgress() const override { return loading; }
  void updateBackgroundColorWellDefault() override { calls.emplace_back("updateBackgroundColorWellDefault"); }
  void updateAccentColorWellDefault() override { calls.emplace_back("updateAccentColorWellDefault"); }
  void updateAccent2ColorWellDefault() override { calls.emplace_back("updateAccent2ColorWellDefault"); }
  RenderView* renderView() override { return preview; }
  bool promptToSaveChanges() override {
    calls.emplace_back("promptToSaveChanges");
    return cancelSave;
  }
  void openFileUrl(const std::optional<std::string>& path) override { calls.push_back("openFileUrl:" + path.value_or("")); }
  void createIntervalsElement() override { calls.emplace_back("createIntervalsElement"); }
  app::ElementsTableIntf_t* elementsTableViewController() override { return tableOverride ? tableOverride : &table; }

  std::vector<std::string> calls;
  bool loading = false;
  // The answer of the save question: true, the user cancelled.
  bool cancelSave = false;
  RenderView* preview = nullptr;
  RecordingElementsTable_t table;
  // The real elements table, when a test has one.
  app::ElementsTableIntf_t* tableOverride = nullptr;
};

}  // namespace dw_test
