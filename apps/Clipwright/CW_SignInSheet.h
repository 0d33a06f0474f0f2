// The sign-in sheet as the upload services ask for it: a service hands over its
// authentication object, the provider's authorisation page and the keychain item of the
// kept sign-in, and receives the outcome. The sheet itself (a web view over the main
// window) lives in the program's toolkit layer, which installs its maker here at start-up;
// the services stay free of the web engine. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "OAUTH_Error.h"

class QWidget;
namespace ak {
struct Error_t;
}
namespace oauth {
class Authentication_t;
}

struct SignInSheetRequest_t {
  std::shared_ptr<oauth::Authentication_t> auth;
  std::string authorizationPage;  // the provider's authorisation page
  std::string keychainItemName;   // where a kept sign-in goes ("Kavo: Vimeo")
  std::wstring clientIdSettingName;  // the setting named when the client id is empty
  std::wstring keepSignInTitle;      // the title of the "keep me signed in" check box, when set
};

// The outcome: the signed-in authentication, or the error of the sign-in client's domain.
using SignInSheetCompletion_t =
    std::function<void(std::shared_ptr<oauth::Authentication_t> auth, std::optional<oauth::Error_t> error)>;

class SignInSheetIntf_t {
 public:
  virtual ~SignInSheetIntf_t();
  // Shows the sign-in as a sheet over `window`; the completion runs once, on the main
  // thread, after the sheet has ended.
  virtual void begin(QWidget* window, SignInSheetCompletion_t completion) = 0;
};

using SignInSheetMaker_t = std::function<std::shared_ptr<SignInSheetIntf_t>(const SignInSheetRequest_t& request)>;

// Installs the maker of sign-in sheets (an empty function takes it away again).
void SetSignInSheetMaker(SignInSheetMaker_t maker);
// The installed maker; empty when the program shows no sign-in sheets.
const SignInSheetMaker_t& SignInSheetMaker();

// Begins `sheet` over `window` and keeps it in `holder` until its completion has returned
// (a sheet is not let go from inside its own call). The completion runs only while `alive`
// lives; `holder` must live as long as `alive` does.
void BeginSignInSheet(std::shared_ptr<SignInSheetIntf_t>& holder, std::shared_ptr<SignInSheetIntf_t> sheet,
                      QWidget* window, std::weak_ptr<bool> alive, SignInSheetCompletion_t completion);

// The sign-in client's error as the upload pages report it.
std::shared_ptr<ak::Error_t> SignInPageError(const oauth::Error_t& error);
