#include "CW_SignInSheet.h"

namespace cw_sign_in_sheet {

SignInSheetMaker_t& Maker() {
  static SignInSheetMaker_t maker;
  return maker;
}

}  // namespace cw_sign_in_sheet

SignInSheetIntf_t::~SignInSheetIntf_t() = default;

void SetSignInSheetMaker(SignInSheetMaker_t maker) { cw_sign_in_sheet::Maker() = std::move(maker); }

const SignInSheetMaker_t& SignInSheetMaker() { return cw_sign_in_sheet::Maker(); }
