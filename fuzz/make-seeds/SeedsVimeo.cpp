// Seeds of the Vimeo reply target: the request helpers' test cases (user information,
// quotas, tickets, "Range" and "Location" values, granted scopes) as UTF-8 text.
#include "BASE_String.h"
#include "FUZZ_Seeds.h"
#include "NETWORK_VimeoReplyCases.h"

namespace tlx::fuzz {

Seeds_t VimeoRepliesSeeds() {
  namespace cases = network_vimeo_cases;
  Seeds_t seeds;
  auto add = [&seeds](const std::string& kind, const std::wstring& text) {
    seeds.emplace_back(kind + "-" + std::to_string(seeds.size()) + ".txt",
                       BytesOf(base::string::StringWithWString(text)));
  };
  for (const auto& c : cases::UserInfoCases()) add("user", c.reply);
  for (const auto& c : cases::QuotaCases()) add("quota", c.reply);
  for (const auto& c : cases::TicketCases()) add("ticket", c.reply);
  for (const auto& [value, bytes] : cases::RangeCases()) add("range", value);
  for (const auto& [value, id] : cases::LocationCases()) add("location", value);
  for (const auto& [scopes, sufficient] : cases::ScopeCases()) add("scope", scopes);
  return seeds;
}

}  // namespace tlx::fuzz
