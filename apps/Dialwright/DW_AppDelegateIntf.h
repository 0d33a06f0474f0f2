// What the designer's working surface (the live preview, the element panels) asks of the
// application delegate. The program installs its delegate at start-up; until then a
// stand-in answers, which writes the error messages it is given to the standard error.
#pragma once

#include <string>

class RenderView;

namespace app {

// The elements table, as far as the element panels use it.
class ElementsTableIntf_t {
 public:
  virtual ~ElementsTableIntf_t();
  // Removes the element selected in the table from the gauge.
  virtual void deleteSelectedComponent() = 0;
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
};

// The installed delegate, or the stand-in when none is installed.
AppDelegateIntf_t& AppDelegate();
// Installs the delegate (not owned; nullptr goes back to the stand-in).
void SetAppDelegate(AppDelegateIntf_t* delegate);

}  // namespace app
