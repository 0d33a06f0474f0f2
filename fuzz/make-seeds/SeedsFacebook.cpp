// Seeds of the Facebook reply target: the request helpers' test cases (upload replies,
// permission lists, names, the verified flag) as UTF-8 text.
#include "BASE_String.h"
#include "FUZZ_Seeds.h"
#include "NETWORK_FacebookReplyCases.h"

namespace tlx::fuzz {

Seeds_t FacebookRepliesSeeds() {
  namespace fbcases = network_facebook_cases;
  Seeds_t seeds;
  auto add = [&seeds](const std::string& kind, const std::wstring& text) {
    seeds.emplace_back(kind + "-" + std::to_string(seeds.size()) + ".txt",
                       BytesOf(base::string::StringWithWString(text)));
  };
  for (const auto& c : fbcases::IdCases()) add("id", c.reply);
  for (const auto& c : fbcases::PermissionCases()) add("permissions", c.reply);
  for (const auto& c : fbcases::NameCases()) add("name", c.reply);
  for (const auto& c : fbcases::VerifiedCases()) add("verified", c.reply);
  return seeds;
}

}  // namespace tlx::fuzz
