/*
 * Builds the API's addresses and JSON bodies and turns its answers back into plain values, without
 * touching the network. The address builders take a copy of the base address through BaseUrl and
 * run the caller's values through Encode. The readers first go through Parse, which bounds size
 * and nesting, and then fetch fields through Member and Text, which check a value's kind before
 * using it. The base address is the one piece of shared state and is guarded by its own lock.
 */
#include "youtube/NETWORK_YouTubeAnswers.h"

#include <curl/curl.h>
#include <json/json.h>

#include <memory>
#include <mutex>

#include "BASE_Utf.h"

namespace network::youtube {

namespace network_youtube_answers {

// The text may be read or written only while the lock is held; SetBaseUrl and BaseUrl both hold it
// for their whole body.
struct BaseUrl_t {
  std::mutex lock;
  std::string url = cDefaultBaseUrl;
};

// A function-local static is built on first use, and the language makes that first use safe from
// several threads at once.
BaseUrl_t& Base() {
  static BaseUrl_t base;
  return base;
}

// Percent-encodes a query value (everything but ASCII letters, digits and "-._~").
std::string Encode(const std::string& value) {
  char* escaped = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
  if (!escaped) return std::string();
  std::string result(escaped);
  // The buffer was allocated by libcurl, so it must go back through curl_free, and only after the
  // copy above is made.
  curl_free(escaped);
  return result;
}

bool Parse(const std::string& text, Json::Value& root) {
  if (text.size() > cMaxAnswerBytes) return false;
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  // Nesting deeper than this makes the reader throw, which the catch below turns into an ordinary
  // refusal.
  builder["stackLimit"] = 64;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  try {
    return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
  } catch (const std::exception&) {  // the reader throws beyond its nesting limit
    return false;
  }
}

const Json::Value* Member(const Json::Value& object, const char* key) {
  // JsonCpp's find is meant for objects only, so arrays, texts and numbers are turned away here
  // and read as having no such member.
  if (!object.isObject()) return nullptr;
  return object.find(key, key + std::char_traits<char>::length(key));
}

std::string Text(const Json::Value& object, const char* key) {
  const Json::Value* value = Member(object, key);
  return value && value->isString() ? value->asString() : std::string();
}

}  // namespace network_youtube_answers

namespace nya = network_youtube_answers;

void SetBaseUrl(const std::string& baseUrl) {
  std::lock_guard<std::mutex> guard(nya::Base().lock);
  nya::Base().url = baseUrl.empty() ? std::string(cDefaultBaseUrl) : baseUrl;
}

std::string BaseUrl() {
  // The copy is made while the lock is held; a reference would let the caller read the text during
  // a concurrent SetBaseUrl.
  std::lock_guard<std::mutex> guard(nya::Base().lock);
  return nya::Base().url;
}

std::string CategoryListUrl(const std::string& parts, const std::string& hl, const std::string& regionCode,
                            const std::string& pageToken) {
  // A comma in a list is encoded too: "snippet,status" becomes "snippet%2Cstatus".
  std::string url = BaseUrl() + "/youtube/v3/videoCategories?part=" + nya::Encode(parts) + "&hl=" + nya::Encode(hl);
  if (!regionCode.empty()) url += "&regionCode=" + nya::Encode(regionCode);
  if (!pageToken.empty()) url += "&pageToken=" + nya::Encode(pageToken);
  return url;
}

std::string VideoInsertUrl(const std::string& parts) {
  return BaseUrl() + "/upload/youtube/v3/videos?uploadType=resumable&part=" + nya::Encode(parts);
}

std::string VideoBody(const Video_t& video) {
  using base::string::ToUtf8;
  Json::Value root(Json::objectValue);
  Json::Value& snippet = root["snippet"];
  snippet["title"] = ToUtf8(video.title);
  if (video.description) snippet["description"] = ToUtf8(*video.description);
  if (video.tags) {
    Json::Value& tags = snippet["tags"];
    // Set to an array before the loop, so that a present but empty list is written as [] and not
    // as null.
    tags = Json::Value(Json::arrayValue);
    for (const std::wstring& tag : *video.tags) tags.append(ToUtf8(tag));
  }
  if (video.categoryId) snippet["categoryId"] = *video.categoryId;
  root["status"]["privacyStatus"] = video.privacyStatus;
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, root);
}

std::optional<CategoryPage_t> ParseCategoryList(const std::string& answer) {
  Json::Value root;
  if (!nya::Parse(answer, root) || !root.isObject()) return std::nullopt;
  CategoryPage_t page;
  page.nextPageToken = nya::Text(root, "nextPageToken");
  const Json::Value* items = nya::Member(root, "items");
  // An answer without "items" counts as an empty page and still carries its page token.
  if (!items) return page;
  if (!items->isArray()) return std::nullopt;
  for (const Json::Value& item : *items) {
    const Json::Value* id = nya::Member(item, "id");
    if (!id || !id->isString()) continue;
    Category_t category;
    category.id = id->asString();
    if (const Json::Value* snippet = nya::Member(item, "snippet")) {
      category.title = base::string::FromUtf8(nya::Text(*snippet, "title"));
    }
    page.items.push_back(std::move(category));
  }
  return page;
}

std::string ParseVideoId(const std::string& answer) {
  Json::Value root;
  if (!nya::Parse(answer, root)) return std::string();
  return nya::Text(root, "id");
}

std::optional<uint64_t> ParseReceivedBytes(const std::string& range, uint64_t size) {
  if (range.empty()) return 0;
  constexpr std::string_view kPrefix = "bytes=0-";
  if (range.rfind(kPrefix, 0) != 0) return std::nullopt;
  const std::string last = range.substr(kPrefix.size());
  // Nineteen digits are at most 9999999999999999999, which fits in 64 bits, so the stoull below
  // can neither overflow nor meet a non-digit.
  if (last.empty() || last.size() > 19 || last.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const uint64_t value = std::stoull(last);
  // The last byte's index must lie inside the file. With size 1000, "bytes=0-499" gives 500 and
  // "bytes=0-999" gives 1000, while "bytes=0-1000" is refused.
  if (value >= size) return std::nullopt;
  return value + 1;
}

std::string ParseErrorText(const std::string& answer) {
  Json::Value root;
  if (!nya::Parse(answer, root)) return std::string();
  const Json::Value* error = nya::Member(root, "error");
  if (!error) return std::string();
  if (error->isString()) return error->asString();
  return nya::Text(*error, "message");
}

}  // namespace network::youtube
