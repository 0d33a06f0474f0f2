// Answers of the YouTube data API as the client's tests use them, shared with the fuzz seeds.
// Header-only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace network_youtube_cases {

// Category list answers: readable ones first, then the refused.
inline const std::vector<std::string>& CategoryListAnswers() {
  static const std::vector<std::string> answers = {
      R"({"nextPageToken":"p2","items":[{"id":"1","snippet":{"title":"Film"}},{"id":7},)"
      R"({"id":"x","snippet":{"title":"Caf\u00e9"}},{"id":"2"}]})",
      R"({"items":[{"id":"17","snippet":{"title":"Sports"}}]})",
      "{}",
      "",
      "[]",
      R"({"items":{}})",
      R"({"items":)",
  };
  return answers;
}

// Final answers of an insert and failed requests' answers.
inline const std::vector<std::string>& InsertAndErrorAnswers() {
  static const std::vector<std::string> answers = {
      R"({"kind":"youtube#video","id":"dQw4"})",
      R"({"id":12})",
      "12 34",
      R"({"error":{"code":401,"message":"Unauthorized"}})",
      R"({"error":"unauthorized"})",
      R"({"error":{"code":500}})",
      "<html>",
  };
  return answers;
}

struct RangeCase_t {
  const char* header;
  std::optional<uint64_t> held;  // of a 2000-byte upload
};

inline const std::vector<RangeCase_t>& RangeCases() {
  static const std::vector<RangeCase_t> cases = {
      {"bytes=0-999", 1000},        {"", 0},
      {"bytes=0-0", 1},             {"bytes=0-1999", 2000},
      {"bytes=0-2000", std::nullopt},  // beyond the file
      {"bytes=5-999", std::nullopt}, {"bytes=0-", std::nullopt},
      {"bytes=0-1x", std::nullopt},  {"bytes=0-99999999999999999999", std::nullopt},
  };
  return cases;
}

}  // namespace network_youtube_cases
