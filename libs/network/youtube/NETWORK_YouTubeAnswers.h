// The YouTube data API's addresses, request bodies and answers, apart from any transfer:
// the category list query and the video insert with its resumable upload. The functions
// keep no state apart from the API's base address, a setting (the public address by
// default, a loopback server in tests). JSON travels as UTF-8; every reader takes any text
// and refuses what it cannot read, never throwing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace network::youtube {

// The full YouTube scope, asked for at sign-in.
inline constexpr char cFullScope[] = "https://www.googleapis.com/auth/youtube";
// The default base address of the data API (scheme and host, no trailing slash).
inline constexpr char cDefaultBaseUrl[] = "https://www.googleapis.com";
// The largest answer text any reader takes.
inline constexpr size_t cMaxAnswerBytes = size_t{4} << 20;

// Points the addresses below at another host; an empty text restores the default. Any
// thread may call it.
void SetBaseUrl(const std::string& baseUrl);
std::string BaseUrl();

// One page of the video category list: "<base>/youtube/v3/videoCategories?part=<parts>
// &hl=<hl>" with "&regionCode=<region>" when a region is given and "&pageToken=<token>"
// for a page after the first; every value percent-encoded.
std::string CategoryListUrl(const std::string& parts, const std::string& hl, const std::string& regionCode,
                            const std::string& pageToken = std::string());
// The first request of a resumable video insert:
// "<base>/upload/youtube/v3/videos?uploadType=resumable&part=<parts>".
std::string VideoInsertUrl(const std::string& parts);

// A new video's metadata as the insert sends it.
struct Video_t {
  std::string privacyStatus;  // "public", "unlisted" or "private"
  std::wstring title;
  std::optional<std::wstring> description;       // left out when absent
  std::optional<std::vector<std::wstring>> tags;  // left out when absent
  std::optional<std::string> categoryId;         // left out when absent
};
// {"snippet":{...},"status":{"privacyStatus":...}}: compact, keys in order, UTF-8.
std::string VideoBody(const Video_t& video);

struct Category_t {
  std::string id;
  std::wstring title;
};
struct CategoryPage_t {
  std::vector<Category_t> items;
  std::string nextPageToken;  // empty on the last page
};
// A category list answer: {"items":[{"id":"1","snippet":{"title":"..."}}, ...]}. Items
// without a text id are skipped; a missing title reads as empty. Nothing when the answer
// is no JSON object or its "items" is present but no list.
std::optional<CategoryPage_t> ParseCategoryList(const std::string& answer);

// The created video's "id" from an insert's final answer; empty when the answer names none
// (no JSON, no text id).
std::string ParseVideoId(const std::string& answer);

// The bytes the server holds, from a status query's "Range" header ("bytes=0-<last>"):
// last + 1; 0 for an empty header (nothing arrived yet). Nothing for a header of another
// form, one that does not start at 0, or one beyond `size`.
std::optional<uint64_t> ParseReceivedBytes(const std::string& range, uint64_t size);

// The error text of a failed request's answer: its "error" when that is a text, else the
// "message" of its "error" object; empty when neither.
std::string ParseErrorText(const std::string& answer);

}  // namespace network::youtube
