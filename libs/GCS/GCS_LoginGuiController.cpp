#include "GCS_LoginGuiController.h"

#include <utility>

#include "WIN_SystemInfo.h"

namespace gcs_loginguicontroller {

gcs::LoginGuiControllerFactory_t& Factory() {
  static gcs::LoginGuiControllerFactory_t factory;
  return factory;
}

// The window of a program without a user interface: the user cannot be asked, so every
// request to show something is logged and the login waits until it is cancelled.
class LoggedWindow_t : public gcs::LoginGuiControllerIntf_t {
 public:
  void ShowAuthWindow() override { win::Log("No login window in this program: the login form is not shown."); }
  void CredentialsInvalid(std::wstring const& message) override {
    win::Log(L"No login window in this program: " + message);
  }
  void ShowDisplayNameWindow() override {
    win::Log("No login window in this program: the display-name form is not shown.");
  }
  void DisplayNameInvalid(std::wstring const& message) override {
    win::Log(L"No login window in this program: " + message);
  }
  void ShowHarborlogAuthWindow() override {
    win::Log("No login window in this program: the Harborlog login form is not shown.");
  }
  void CloseWindow() override {}
};

}  // namespace gcs_loginguicontroller

namespace gcs {

LoginGuiControllerIntf_t::~LoginGuiControllerIntf_t() = default;
LoginGuiControllerCallbackIntf_t::~LoginGuiControllerCallbackIntf_t() = default;

void SetLoginGuiControllerFactory(LoginGuiControllerFactory_t factory) {
  gcs_loginguicontroller::Factory() = std::move(factory);
}

glo::AutoPtr<LoginGuiControllerIntf_t> CreateLoginGuiController(LoginGuiControllerCallbackIntf_t& callback) {
  LoginGuiControllerIntf_t* made = nullptr;
  if (gcs_loginguicontroller::Factory()) made = gcs_loginguicontroller::Factory()(callback);
  if (!made) made = new gcs_loginguicontroller::LoggedWindow_t();
  return glo::AutoPtr<LoginGuiControllerIntf_t>(made);
}

}  // namespace gcs
