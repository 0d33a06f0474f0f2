// Seeds of the text codecs: Base64 (bare and framed), escaped URIs and query parameters,
// each the encoder's output for a few sample texts and bytes.
#include <string>
#include <vector>

#include "BASE_Utf.h"
#include "FUZZ_Seeds.h"
#include "GLO_Base64.h"
#include "GLO_Uri.h"
#include "NET_UriParam.h"

namespace seeds_codecs {

// The two URI seed functions below encode these same texts, and a text's position becomes the
// number in its seed name, so reordering them renames seeds. Between them they bring spaces,
// separators such as ? & = and #, a literal percent sign, an accented letter and characters
// outside Latin script to the encoders.
const std::vector<std::wstring> kTexts = {
    L"file:///home/u/Tracks/Ride 1.gpx",
    L"http://example.invalid/a b?c=d&e=\u00e9#f",
    L"plain-text_~.",
    L"\u6771\u4eac 100%",
};

}  // namespace seeds_codecs

namespace tlx::fuzz {

Seeds_t GloBase64Seeds() {
  Seeds_t seeds;
  std::vector<uint8_t> bytes;
  // The cast keeps the low eight bits: i = 0 gives 7, i = 1 gives 60 and i = 5 gives 272, stored
  // as 16.
  for (int i = 0; i < 100; ++i) bytes.push_back(static_cast<uint8_t>(i * 53 + 7));
  // Lengths 1, 2 and 3 cover the three possible remainders of Base64's three-byte groups.
  for (std::size_t length : {1, 2, 3, 100}) {
    const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<long>(length));
    std::string raw;
    glo::Base64EncodeRaw(part, raw, length == 100);
    seeds.emplace_back("raw-" + std::to_string(length), BytesOf(raw));
    std::string framed;
    glo::Base64Encode(part, framed, length == 1 ? "" : "track.gpx.gz");
    seeds.emplace_back("framed-" + std::to_string(length), BytesOf(framed));
  }
  return seeds;
}

Seeds_t GloUriSeeds() {
  Seeds_t seeds;
  int n = 0;
  for (std::wstring const& text : seeds_codecs::kTexts) {
    seeds.emplace_back("uri-" + std::to_string(n++), BytesOf(base::string::ToUtf8(glo::EncodeUri(text))));
  }
  return seeds;
}

Seeds_t NetUriParamSeeds() {
  Seeds_t seeds;
  int n = 0;
  for (std::wstring const& text : seeds_codecs::kTexts) {
    seeds.emplace_back("param-" + std::to_string(n++), BytesOf(base::string::ToUtf8(net::UriEncodeParam(text))));
  }
  return seeds;
}

}  // namespace tlx::fuzz
