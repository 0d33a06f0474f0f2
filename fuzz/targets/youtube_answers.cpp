// What the YouTube upload reads from outside (first byte: category list, insert or error
// answer, status query "Range" value with the upload's size in the next eight bytes, token
// answer with the account's e-mail address). Whatever it holds, nothing throws; a category
// list gives items with ids; a Range is taken only when it fits the upload; a token answer
// that names an account keeps it through the keychain record.
#include <cstddef>
#include <cstdint>
#include <string>

#include "OAUTH_Tokens.h"
#include "TLX_FuzzSupport.h"
#include "youtube/NETWORK_YouTubeAnswers.h"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  namespace yt = network::youtube;
  using tlx::fuzz::Check;
  if (size == 0) return 0;
  const uint8_t kind = data[0] % 4;
  std::string text(reinterpret_cast<char const*>(data) + 1, size - 1);

  switch (kind) {
    case 0: {
      if (const auto page = yt::ParseCategoryList(text)) {
        Check(text.size() <= yt::cMaxAnswerBytes, "a readable list is within the limit");
        for (const yt::Category_t& category : page->items) {
          Check(text.find("\"id\"") != std::string::npos || category.id.empty(), "an item's id came from the answer");
        }
      }
      break;
    }
    case 1: {
      const std::string id = yt::ParseVideoId(text);
      Check(id.empty() || text.find("id") != std::string::npos, "an id only from an answer naming one");
      const std::string error = yt::ParseErrorText(text);
      Check(error.empty() || text.find("error") != std::string::npos, "an error text only from an error answer");
      break;
    }
    case 2: {
      uint64_t uploadSize = 0;
      for (size_t i = 0; i < 8 && i < text.size(); ++i) uploadSize = (uploadSize << 8) | static_cast<uint8_t>(text[i]);
      const std::string range = text.size() > 8 ? text.substr(8) : std::string();
      if (const auto held = yt::ParseReceivedBytes(range, uploadSize)) {
        Check(*held <= uploadSize, "the server never holds more than the file");
        Check(range.empty() == (*held == 0), "nothing held only without a Range");
      }
      break;
    }
    default: {
      const oauth::TokenAnswer_t answer = oauth::ParseTokenAnswer(text, 1'800'000'000);
      if (answer.tokens) {
        Check(!answer.tokens->accessToken.empty(), "a granted answer holds a token");
        const auto record = oauth::ReadRecord(oauth::WriteRecord(*answer.tokens));
        Check(record.has_value() && record->email == answer.tokens->email, "the account survives the record");
      }
      break;
    }
  }
  return 0;
}
