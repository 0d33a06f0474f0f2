/*
 * Registers a maker that turns each sign-in request into a sheet around its own OAuth window
 * controller. The request's settings are applied when the sheet is made; the window opens only on
 * begin, which passes the caller's completion on.
 */
#include "CW_SignInSheets.h"

#include <memory>
#include <utility>

#include "CW_SignInSheet.h"
#include "OAUTH_SignInWindowController.h"

namespace cw_sign_in_sheets {

// One sign-in over the client's window controller.
class Sheet_t : public SignInSheetIntf_t {
 public:
  explicit Sheet_t(const SignInSheetRequest_t& request)
      : mController(std::make_shared<oauth::SignInWindowController_t>(request.auth, request.authorizationPage,
                                                                       request.keychainItemName)) {
    mController->SetClientIdSettingName(request.clientIdSettingName);
    // An empty title means the request wants no such check box, and the controller's check box
    // settings stay untouched.
    if (!request.keepSignInTitle.empty()) {
      mController->SetShowsKeepSignInCheckBox(true);
      mController->SetKeepSignInCheckBoxTitle(request.keepSignInTitle);
    }
  }
  void begin(QWidget* window, SignInSheetCompletion_t completion) override {
    mController->BeginSheet(window, std::move(completion));
  }

 private:
  std::shared_ptr<oauth::SignInWindowController_t> mController;
};

}  // namespace cw_sign_in_sheets

namespace cw {

void InstallSignInSheets() {
  SetSignInSheetMaker([](const SignInSheetRequest_t& request) -> std::shared_ptr<SignInSheetIntf_t> {
    return std::make_shared<cw_sign_in_sheets::Sheet_t>(request);
  });
}

}  // namespace cw
