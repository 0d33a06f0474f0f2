// Seeds of the video-link target: the links of the video-site tests.
#include "BASE_Utf.h"
#include "FUZZ_Seeds.h"
#include "VID_YouTubeLinkCases.h"

namespace tlx::fuzz {

Seeds_t VidVideoLinkSeeds() {
  Seeds_t seeds;
  int n = 0;
  for (auto const& c : vid_youtube_link_cases::kLinkCases) {
    seeds.emplace_back("link-" + std::to_string(n++), BytesOf(base::string::ToUtf8(c.url)));
  }
  seeds.emplace_back("nameless-pair", BytesOf(base::string::ToUtf8(vid_youtube_link_cases::kNamelessPairLink)));
  return seeds;
}

}  // namespace tlx::fuzz
