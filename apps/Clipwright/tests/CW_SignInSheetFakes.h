// A sign-in sheet for the upload service tests: it does what the test says when it begins.
#pragma once

#include <functional>
#include <utility>

#include "CW_SignInSheet.h"

namespace cw_sign_in_sheet_fakes {

using SheetAction_t = std::function<void(const SignInSheetRequest_t&, SignInSheetCompletion_t)>;

class FakeSheet_t : public SignInSheetIntf_t {
 public:
  FakeSheet_t(SignInSheetRequest_t request, SheetAction_t action)
      : mRequest(std::move(request)), mAction(std::move(action)) {}
  void begin(QWidget*, SignInSheetCompletion_t completion) override { mAction(mRequest, std::move(completion)); }

 private:
  SignInSheetRequest_t mRequest;
  SheetAction_t mAction;
};

}  // namespace cw_sign_in_sheet_fakes
