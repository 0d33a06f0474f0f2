/*
 * Holds the replaceable maker of sign-in sheets, runs a sheet whose lifetime is tied to the
 * caller's holder, and converts sign-in errors.
 */
#include "CW_SignInSheet.h"

#include "AK_Error.h"
#include "FND_RunLoop.h"

namespace cw_sign_in_sheet {

SignInSheetMaker_t& Maker() {
  static SignInSheetMaker_t maker;
  return maker;
}

}  // namespace cw_sign_in_sheet

SignInSheetIntf_t::~SignInSheetIntf_t() = default;

void SetSignInSheetMaker(SignInSheetMaker_t maker) { cw_sign_in_sheet::Maker() = std::move(maker); }

const SignInSheetMaker_t& SignInSheetMaker() { return cw_sign_in_sheet::Maker(); }

void BeginSignInSheet(std::shared_ptr<SignInSheetIntf_t>& holder, std::shared_ptr<SignInSheetIntf_t> sheet,
                      QWidget* window, std::weak_ptr<bool> alive, SignInSheetCompletion_t completion) {
  // Drops the holder's reference to any earlier sheet; a null sheet leaves it empty and the
  // completion is never called.
  holder = std::move(sheet);
  if (!holder) return;
  holder->begin(window, [&holder, alive, completion = std::move(completion)](
                            std::shared_ptr<oauth::Authentication_t> auth, std::optional<oauth::Error_t> error) {
    // The holder is captured by reference, so it may be touched only while the caller's token
    // lives.
    if (alive.expired()) return;
    // Posted because this callback belongs to the sheet being released; if the completion puts a
    // new sheet in the holder, the comparison keeps it.
    fnd::RunLoop_t::Current().Post([&holder, alive, ended = holder] {
      if (!alive.expired() && holder == ended) holder.reset();
    });
    completion(std::move(auth), std::move(error));
  });
}

std::shared_ptr<ak::Error_t> SignInPageError(const oauth::Error_t& error) {
  auto failure = std::make_shared<ak::Error_t>();
  failure->domain = error.domain;
  failure->code = error.code;
  failure->localizedDescription = error.description;
  failure->localizedFailureReason = error.failureReason;
  return failure;
}
