// Seeds of the sign-in target: the token tests' answers, the records their granted answers
// make, and addresses of the sign-in tests' kinds (the redirect with code and state, with an
// error, with another state, and other pages).
#include "FUZZ_Seeds.h"
#include "OAUTH_TokenSamples.h"
#include "OAUTH_Tokens.h"

namespace tlx::fuzz {

Seeds_t OAuthTokenAnswerSeeds() {
  Seeds_t seeds;
  int index = 0;
  for (const auto& sample : oauth_test::TokenAnswerCases()) {
    const std::string number = std::to_string(index++);
    seeds.emplace_back("answer-" + number, WithOptions(0, BytesOf(sample.body)));
    const oauth::TokenAnswer_t answer = oauth::ParseTokenAnswer(sample.body, oauth_test::kSampleNow);
    if (answer.tokens) seeds.emplace_back("record-" + number, WithOptions(1, BytesOf(oauth::WriteRecord(*answer.tokens))));
  }
  const char* addresses[] = {
      "http://results.example.invalid/oauth/done?code=abc&state=S1",
      "http://results.example.invalid/oauth/done#code=f&state=S1",
      "http://results.example.invalid/oauth/done?error=access_denied&error_description=no&state=S1",
      "http://results.example.invalid/oauth/done?code=abc&state=S2",
      "https://site.example/oauth/authorize?redirect_uri=http%3A%2F%2Fresults.example.invalid%2Foauth%2Fdone",
  };
  for (const char* address : addresses) {
    seeds.emplace_back("address-" + std::to_string(index++), WithOptions(2, BytesOf(address)));
  }
  return seeds;
}

}  // namespace tlx::fuzz
