// What the designer's working surface (the live preview, the element panels) asks of the
// application delegate. The program installs its delegate at start-up; until then a
// stand-in answers, which writes the error messages it is given to the standard error.
#pragma once

#include <list>
#include <memory>
#include <optional>
#include <string>

class RenderView;

namespace hud {
class Component_t;
class EditableWidget_t;
}  // namespace hud

namespace app {

// The elements table, as far as the element panels and the application delegate use it.
class ElementsTableIntf_t {
 public:
  virtual ~ElementsTableIntf_t();
  // Removes the element selected in the table from the gauge.
  virtual void deleteSelectedComponent() = 0;
  // Rebuilds the rows from the gauge (none: no rows) and selects the stored row.
  virtual void updateElementsTableWithWidget(hud::EditableWidget_t* /*gauge*/) {}
  // Selects the row of the interval element.
  virtual void selectIntervalComponent() {}
  // The row selected after a rebuild (-1: none).
  virtual int selectedRow() const { return -1; }
  virtual void setSelectedRow(int /*row*/) {}
  // The number of rows of the table and its row selected now (-1: none).
  virtual int numberOfRows() const { return 0; }
  virtual int tableSelectedRow() const { return -1; }
  // Selects the row, keeping the rows selected already.
  virtual void selectRowExtendingSelection(int /*row*/) {}
  // The four moves of the selected element in the root group's order.
  virtual void moveSelectedElementUp() {}
  virtual void moveSelectedElementDown() {}
  virtual void moveSelectedElementToTop() {}
  virtual void moveSelectedElementToBottom() {}
  // The preview's mouse selection changed: the components newly selected there.
  virtual void selectComponents(const std::list<std::shared_ptr<hud::Component_t>>* /*components*/) {}
  // The preview moved the selected components.
  virtual void syncSelectedComponent() {}
};

class AppDelegateIntf_t {
 public:
  virtual ~AppDelegateIntf_t();
  // Shows the text in the main window's error popover.
  virtual void displayErrorMessage(const std::string& message) = 0;
  virtual void closeErrorPopover() = 0;
  // True while a file is being opened.
  virtual bool isLoadFileInProgress() const = 0;
  // Store the colour of the preview's background, accent or second accent well as the
  // default of that well.
  virtual void updateBackgroundColorWellDefault() = 0;
  virtual void updateAccentColorWellDefault() = 0;
  virtual void updateAccent2ColorWellDefault() = 0;
  // The live preview of the main window; null before the window is built.
  virtual RenderView* renderView() = 0;
  // The elements table; null when the window has none.
  virtual ElementsTableIntf_t* elementsTableViewController() = 0;
  // With unsaved changes asks whether to save them; true when the user cancelled.
  virtual bool promptToSaveChanges() { return false; }
  // Opens the file (UTF-8 path) in place of the current one.
  virtual void openFileUrl(const std::optional<std::string>& /*path*/) {}
  // The open gauge's file (UTF-8 path); none before one is opened or saved.
  virtual std::optional<std::string> currentFileUrl() const { return std::nullopt; }
  // Opens the image file (UTF-8 path) in the chosen graphics editor.
  virtual void openGraphicsEditorWithFileUrl(const std::string& /*path*/) {}
  // Adds one more interval marking to the gauge, rebuilds the elements list and selects
  // the interval element.
  virtual void createIntervalsElement() {}
};

// The installed delegate, or the stand-in when none is installed.
AppDelegateIntf_t& AppDelegate();
// Installs the delegate (not owned; nullptr goes back to the stand-in).
void SetAppDelegate(AppDelegateIntf_t* delegate);

}  // namespace app
