#include "DW_AppDelegateIntf.h"

#include <iostream>

namespace app {

ElementsTableIntf_t::~ElementsTableIntf_t() = default;
AppDelegateIntf_t::~AppDelegateIntf_t() = default;

namespace dw_app_delegate_intf {

// Stands in for the delegate before the program installs its own: there is no window to
// show an error in, so the message goes to the standard error; the colour defaults are
// the delegate's to store and are not kept.
class StandInDelegate_t : public AppDelegateIntf_t {
 public:
  void displayErrorMessage(const std::string& message) override { std::cerr << "Dialwright: " << message << '\n'; }
  void closeErrorPopover() override {}
  bool isLoadFileInProgress() const override { return false; }
  void updateBackgroundColorWellDefault() override {}
  void updateAccentColorWellDefault() override {}
  void updateAccent2ColorWellDefault() override {}
  RenderView* renderView() override { return nullptr; }
  ElementsTableIntf_t* elementsTableViewController() override { return nullptr; }
};

AppDelegateIntf_t* gInstalled = nullptr;

}  // namespace dw_app_delegate_intf

AppDelegateIntf_t& AppDelegate() {
  static dw_app_delegate_intf::StandInDelegate_t standIn;
  return dw_app_delegate_intf::gInstalled ? *dw_app_delegate_intf::gInstalled : standIn;
}

void SetAppDelegate(AppDelegateIntf_t* delegate) { dw_app_delegate_intf::gInstalled = delegate; }

}  // namespace app
