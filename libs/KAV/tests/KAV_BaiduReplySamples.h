// Replies of the conversion service with what the worker makes of them, for batch 2 of a
// job whose texts were "before": shared by the worker's tests and the fuzz seeds.
#pragma once

#include <string>
#include <vector>

namespace kav_baidu_test {

// One reply with its complete outcome: ok is what the parser returns, lats and lons are the job's
// texts afterwards, and log is the exact text on stderr. A row with ok false keeps "before" in
// both texts, even if one of the two values was readable.
struct ReplySample_t {
  const char* name;
  std::string reply;
  bool ok;
  const wchar_t* lats;
  const wchar_t* lons;
  std::string log;
};

inline std::vector<ReplySample_t> ReplySamples() {
  // Shared by the rows whose status is fine but whose result is absent, is no array or holds
  // something other than an object.
  const std::string invalidResponse = "Log: ParsingJsonResponse Got invalid response for Batch: 2\n";
  // The rows fix these rules. The status must be an integer or a boolean, where false counts as 0
  // and true as 1; a refusal is logged only if it has a message. Coordinates must be written as
  // reals: 40 is refused, while 1.0 is accepted and comes out as "1". Values keep 14 significant
  // digits, so 116.123456789012345 becomes 116.12345678901. An empty result succeeds and clears
  // both texts.
  return {
      {"one-position", R"({"status":0,"result":[{"x":116.40387,"y":39.91503}]})", true, L"39.91503", L"116.40387", ""},
      {"two-positions", R"({"status":0,"result":[{"x":1.5,"y":2.5},{"x":3.25,"y":-4e-05}]})", true, L"2.5,-4e-05",
       L"1.5,3.25", ""},
      {"fourteen-digits", R"({"status":0,"result":[{"x":116.123456789012345,"y":1.0}]})", true, L"1",
       L"116.12345678901", ""},
      {"empty-result", R"({"status":0,"result":[]})", true, L"", L"", ""},
      {"integral-latitude", R"({"status":0,"result":[{"x":1.5,"y":40}]})", false, L"before", L"before",
       "Log: ParsingJsonResponse Got invalid LAT data for Batch: 2\n"},
      {"integral-longitude", R"({"status":0,"result":[{"x":116,"y":40.5}]})", false, L"before", L"before",
       "Log: ParsingJsonResponse Got invalid LON data for Batch: 2\n"},
      {"refused-with-message", R"({"status":1,"message":"bad"})", false, L"before", L"before",
       "Log: ParsingJsonResponse Convert failed for BatchId: 2 ErrorCode=1 Message= bad\n"},
      {"refused-without-message", R"({"status":1})", false, L"before", L"before", ""},
      {"status-true", R"({"status":true,"message":"m"})", false, L"before", L"before",
       "Log: ParsingJsonResponse Convert failed for BatchId: 2 ErrorCode=1 Message= m\n"},
      {"status-false-is-zero", R"({"status":false,"result":[]})", true, L"", L"", ""},
      {"status-text", R"({"status":"0","result":[]})", false, L"before", L"before", ""},
      {"status-real", R"({"status":0.0,"result":[]})", false, L"before", L"before", ""},
      {"no-status", R"({"result":[]})", false, L"before", L"before", ""},
      {"no-json", "<html>busy</html>", false, L"before", L"before", ""},
      {"result-no-array", R"({"status":0,"result":{"x":1.5}})", false, L"before", L"before", invalidResponse},
      {"no-result", R"({"status":0})", false, L"before", L"before", invalidResponse},
      {"element-no-object", R"({"status":0,"result":[1.5]})", false, L"before", L"before", invalidResponse},
      {"reply-no-object", "[1,2]", false, L"before", L"before", ""},
      // Deeper than the JSON reader goes: refused, not thrown.
      {"deep-nesting", std::string(5000, '['), false, L"before", L"before", ""},
  };
}

}  // namespace kav_baidu_test
