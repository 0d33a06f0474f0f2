// Token endpoint answers with what they grant, shared by the token tests and the fuzz seeds.
// Header-only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace oauth_test {

// Fixed time passed to the parser as the present, so expected expiries are exact sums.
inline constexpr std::int64_t kSampleNow = 1'800'000'000;

struct TokenAnswerCase_t {
  const char* body;
  bool granted;
  const char* accessToken;  // or the error when not granted
  const char* scope;
  // An absolute time, not a lifetime: `expires_in` 3600 becomes 1800003600. An absent or negative
  // lifetime gives 0, and 1e300 is capped at ten years of 365 days.
  std::int64_t expiresAt;
};

// A lifetime may be a quoted number, scope entries that are no strings are dropped, a form-encoded
// body is percent-decoded, and an error wins over a token beside it. The list is built once, on
// the first call.
inline const std::vector<TokenAnswerCase_t>& TokenAnswerCases() {
  static const std::vector<TokenAnswerCase_t> cases = {
      {R"({"access_token":"tok","token_type":"bearer","scope":"public upload edit","user":{"name":"A"}})", true,
       "tok", "public upload edit", 0},
      {R"({"access_token":"tok","expires_in":3600,"refresh_token":"r"})", true, "tok", "", kSampleNow + 3600},
      {R"({"access_token":"tok","expires_in":"60","scope":["a","b",3]})", true, "tok", "a b", kSampleNow + 60},
      {R"({"access_token":"tok","expires_in":-5})", true, "tok", "", 0},
      {R"({"access_token":"tok","expires_in":1e300})", true, "tok", "", kSampleNow + 10ll * 365 * 24 * 3600},
      {"access_token=a%2Bb&expires=5183999", true, "a+b", "", kSampleNow + 5183999},
      {R"({"error":"invalid_grant","error_description":"code expired"})", false, "invalid_grant", "", 0},
      {R"({"access_token":"tok","error":"x"})", false, "x", "", 0},
      {R"({"access_token":""})", false, "no_access_token", "", 0},
      {R"({"access_token":7})", false, "no_access_token", "", 0},
      {R"(["access_token"])", false, "unreadable_answer", "", 0},
      {R"({"access_token":"tok")", false, "unreadable_answer", "", 0},
      {"", false, "no_access_token", "", 0},
      {"error=access_denied", false, "access_denied", "", 0},
  };
  return cases;
}

// Base64url without padding, as identity tokens carry their parts.
inline std::string Base64Url(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  unsigned int bits = 0;
  int count = 0;
  for (const unsigned char c : bytes) {
    bits = (bits << 8) | c;
    count += 8;
    while (count >= 6) {
      count -= 6;
      out += kDigits[(bits >> count) & 63];
    }
  }
  // Two or four bits can be left over; zeros fill them up to a last digit. For "A" (01000001) the
  // loop emits 010000, a Q, and the remaining 01 becomes 010000, a second Q.
  if (count > 0) out += kDigits[(bits << (6 - count)) & 63];
  return out;
}

// A Google token answer whose identity token carries `claims` (a JSON text).
inline std::string GoogleTokenAnswer(const std::string& claims) {
  // Encoding the claims lets them hold quotes, raw bytes or text that is no JSON without breaking
  // the outer answer, as the result needs no escaping there.
  const std::string idToken = Base64Url(R"({"alg":"RS256"})") + "." + Base64Url(claims) + ".c2ln";
  return R"({"access_token":"ya29.tok","expires_in":3599,"refresh_token":"1//r","scope":)"
         R"("https://www.googleapis.com/auth/youtube openid https://www.googleapis.com/auth/userinfo.email",)"
         R"("token_type":"Bearer","id_token":")" + idToken + "\"}";
}

}  // namespace oauth_test
