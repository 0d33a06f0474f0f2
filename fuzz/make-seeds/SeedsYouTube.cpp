// Seeds of the YouTube answer target: the client tests' category lists, insert and error
// answers and Range values (for a 2000-byte upload), and Google token answers with and
// without the account's address, as the sign-in tests make them.
#include "FUZZ_Seeds.h"
#include "NETWORK_YouTubeAnswerCases.h"
#include "OAUTH_TokenSamples.h"

namespace tlx::fuzz {

Seeds_t YouTubeAnswersSeeds() {
  namespace cases = network_youtube_cases;
  Seeds_t seeds;
  auto add = [&seeds](const std::string& name, uint8_t kind, const std::string& text) {
    seeds.emplace_back(name + "-" + std::to_string(seeds.size()), WithOptions(kind, BytesOf(text)));
  };
  for (const std::string& answer : cases::CategoryListAnswers()) add("categories", 0, answer);
  for (const std::string& answer : cases::InsertAndErrorAnswers()) add("insert", 1, answer);
  for (const auto& c : cases::RangeCases()) {
    std::string sized(6, '\0');
    sized += static_cast<char>(2000 >> 8);
    sized += static_cast<char>(2000 & 0xff);
    add("range", 2, sized + c.header);
  }
  add("token", 3, oauth_test::GoogleTokenAnswer(R"({"email":"rider@example.com"})"));
  add("token", 3, oauth_test::GoogleTokenAnswer(R"({"sub":"42"})"));
  add("token", 3, R"({"access_token":"t","id_token":"a.%%%.c"})");
  return seeds;
}

}  // namespace tlx::fuzz
