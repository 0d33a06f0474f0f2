// What the sign-in client reads from outside (first byte, low two bits): 0 a token
// endpoint's answer, 1 a sign-in record read back from the keychain, 2 an address the
// sign-in window is about to load, read against a redirect address. Nothing throws; a
// granted answer holds an access token; a record that reads writes a record that reads
// back to the same tokens; an address is the redirect only at the redirect's own host and
// path, and carries a code only with the state sent.
#include <cstddef>
#include <cstdint>
#include <string>

#include "OAUTH_Authentication.h"
#include "OAUTH_Tokens.h"
#include "TLX_FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size == 0) return 0;
  const int mode = data[0] & 3;
  const std::string text(reinterpret_cast<char const*>(data) + 1, size - 1);
  if (mode == 0) {
    const oauth::TokenAnswer_t answer = oauth::ParseTokenAnswer(text, 1'800'000'000);
    if (answer.tokens) {
      tlx::fuzz::Check(!answer.tokens->accessToken.empty(), "a granted answer holds an access token");
      tlx::fuzz::Check(oauth::ReadRecord(oauth::WriteRecord(*answer.tokens)).has_value(),
                       "granted tokens make a readable record");
    } else {
      tlx::fuzz::Check(!answer.error.empty(), "a refused answer says why");
    }
  } else if (mode == 1) {
    const auto tokens = oauth::ReadRecord(text);
    if (tokens) {
      tlx::fuzz::Check(!tokens->accessToken.empty(), "a record that reads holds an access token");
      const auto again = oauth::ReadRecord(oauth::WriteRecord(*tokens));
      tlx::fuzz::Check(again.has_value(), "a record written back reads");
      tlx::fuzz::Check(!again || oauth::WriteRecord(*again) == oauth::WriteRecord(*tokens),
                       "a record written back reads as the same tokens");
    }
  } else {
    const char redirect[] = "http://results.example.invalid/oauth/done";
    const oauth::Redirect_t read = oauth::ReadRedirect(text, redirect, "S1");
    tlx::fuzz::Check(read.kind == oauth::Redirect_t::kCode || read.code.empty(), "a code only with the state sent");
    if (read.kind != oauth::Redirect_t::kNotRedirect) {
      tlx::fuzz::Check(oauth::ReadRedirect(text, "http://other.example.invalid/oauth/done", "S1").kind ==
                           oauth::Redirect_t::kNotRedirect,
                       "the redirect is told by its host");
    }
  }
  return 0;
}
