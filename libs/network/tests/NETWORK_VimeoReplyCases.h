// Vimeo answers used by the request helpers' tests and as seeds of the reply fuzz target:
// user information, quotas, tickets and the two header values.
#pragma once

#include <string>
#include <vector>

namespace network_vimeo_cases {

// The expected outputs apply to failing replies as well and assume the start values noted beside
// them.
struct UserInfoCase_t {
  const char* what;
  std::wstring reply;
  bool ok;
  std::wstring name;     // expected name output (starts empty)
  std::wstring picture;  // expected picture output (starts as L"old")
};

// The name decides success, and pictures can only add to it. The largest area wins: of 100, 900
// and 400 the link l is taken, while two areas of 200 keep the first. A link that is no text is
// passed over despite its area of 2500, so 400 beats 100 there. A missing height or a side of
// 2147483648 makes a picture unusable, which leaves the old value. The letters "error" anywhere
// fail the reply, even inside a name.
inline std::vector<UserInfoCase_t> UserInfoCases() {
  return {
      {"name only", LR"({"name":"Ann"})", true, L"Ann", L"old"},
      {"error inside a name", LR"({"name":"Terror"})", false, L"", L"old"},
      {"error reply", LR"({"error":"bad token"})", false, L"", L"old"},
      {"empty reply", L"", false, L"", L"old"},
      {"not JSON", L"<html>", false, L"", L"old"},
      {"name not a text", LR"({"name":5})", false, L"", L"old"},
      {"empty name", LR"({"name":""})", false, L"", L"old"},
      {"root is an array", LR"([{"name":"Ann"}])", false, L"", L"old"},
      {"largest picture wins",
       LR"({"name":"Ann","pictures":[{"link":"s","width":10,"height":10},{"link":"l","width":30,"height":30},)"
       LR"({"link":"m","width":20,"height":20}]})",
       true, L"Ann", L"l"},
      {"equal areas keep the first",
       LR"({"name":"Ann","pictures":[{"link":"a","width":10,"height":20},{"link":"b","width":20,"height":10}]})", true,
       L"Ann", L"a"},
      {"larger picture with a link that is no text is skipped",
       LR"({"name":"Ann","pictures":[{"link":"a","width":10,"height":10},{"link":7,"width":50,"height":50},)"
       LR"({"link":"c","width":20,"height":20}]})",
       true, L"Ann", L"c"},
      {"pictures without sizes", LR"({"name":"Ann","pictures":[{"link":"a","width":10}]})", true, L"Ann", L"old"},
      {"sides beyond 32 bits", LR"({"name":"Ann","pictures":[{"link":"a","width":2147483648,"height":1}]})", true,
       L"Ann", L"old"},
      {"non-ASCII name", L"{\"name\":\"Jos\u00e9 \u6771\"}", true, L"Jos\u00e9 \u6771", L"old"},
      {"pictures not an array", LR"({"name":"Ann","pictures":{"link":"a","width":1,"height":1}})", true, L"Ann",
       L"old"},
  };
}

// A failing reply can still have changed some outputs, so the expected values are given in full
// for each case.
struct QuotaCase_t {
  const char* what;
  std::wstring reply;
  bool ok;
  unsigned long long freeBytes;  // expected outputs (start as 77, true, true)
  bool sd;
  bool hd;
};

// The outputs are written one after another: with sd but no hd, free is already 5 and sd false
// when the read fails, and hd keeps its start value. A missing quota member is noticed earlier, so
// free stays 77. Free must be a whole number of at most 2147483647; one more fails, and -5
// succeeds as 0.
inline std::vector<QuotaCase_t> QuotaCases() {
  return {
      {"whole quota", LR"({"upload_quota":{"space":{"free":1000},"quota":{"sd":true,"hd":false}}})", true, 1000, true,
       false},
      {"free of 0", LR"({"upload_quota":{"space":{"free":0},"quota":{"sd":false,"hd":false}}})", true, 0, false, false},
      {"largest free", LR"({"upload_quota":{"space":{"free":2147483647},"quota":{"sd":true,"hd":true}}})", true,
       2147483647, true, true},
      {"free beyond 32 bits", LR"({"upload_quota":{"space":{"free":2147483648},"quota":{"sd":true,"hd":true}}})",
       false, 77, true, true},
      {"free a fraction", LR"({"upload_quota":{"space":{"free":1.5},"quota":{"sd":true,"hd":true}}})", false, 77, true,
       true},
      {"free a text", LR"({"upload_quota":{"space":{"free":"10"},"quota":{"sd":true,"hd":true}}})", false, 77, true,
       true},
      {"sd without hd", LR"({"upload_quota":{"space":{"free":5},"quota":{"sd":false}}})", false, 5, false, true},
      {"hd not a boolean", LR"({"upload_quota":{"space":{"free":5},"quota":{"sd":true,"hd":"yes"}}})", false, 5, true,
       true},
      {"no quota member", LR"({"upload_quota":{"space":{"free":5}}})", false, 77, true, true},
      {"quota not an object", LR"({"upload_quota":[1]})", false, 77, true, true},
      {"negative free is no space", LR"({"upload_quota":{"space":{"free":-5},"quota":{"sd":true,"hd":true}}})", true,
       0, true, true},
      {"error anywhere", LR"({"upload_quota":{"space":{"free":5},"quota":{"sd":true,"hd":true}},"x":"error"})", false,
       77, true, true},
  };
}

// A filled completeUri does not mean that the ticket is usable; the flag decides that.
struct TicketCase_t {
  const char* what;
  std::wstring reply;
  bool ok;
  std::wstring completeUri;  // expected outputs (start empty)
  std::wstring uploadLink;
};

// complete_uri is read first, and a failure there leaves both outputs empty. If the upload link is
// then missing or empty, the call fails but /c stays in the first output. An error member fails
// the reply before either is written.
inline std::vector<TicketCase_t> TicketCases() {
  return {
      {"whole ticket",
       LR"({"complete_uri":"/users/1/uploads/9","upload_link_secure":"https://up.example/upload?ticket=9"})", true,
       L"/users/1/uploads/9", L"https://up.example/upload?ticket=9"},
      {"empty complete_uri", LR"({"complete_uri":"","upload_link_secure":"https://up"})", false, L"", L""},
      {"empty upload link", LR"({"complete_uri":"/c","upload_link_secure":""})", false, L"/c", L""},
      {"no upload link", LR"({"complete_uri":"/c"})", false, L"/c", L""},
      {"complete_uri not a text", LR"({"complete_uri":1,"upload_link_secure":"https://up"})", false, L"", L""},
      {"error reply", LR"({"complete_uri":"/c","upload_link_secure":"https://up","error":1})", false, L"", L""},
  };
}

// The result is the end of the range, or the bare number when there is no dash. Spaces before it
// are skipped and letters after it end it, so 0-12abc gives 12. The largest 64-bit value still
// fits, and one more gives 0. A result of 0 can therefore mean a real 0, an empty text or a number
// that cannot be read.
inline std::vector<std::pair<std::wstring, unsigned long long>> RangeCases() {
  return {
      {L"bytes=0-1000", 1000},
      {L"bytes=0-0", 0},
      {L"1000", 1000},
      {L"", 0},
      {L"-", 0},
      {L"bytes=0- 42", 42},
      {L"bytes=0-12abc", 12},
      {L"bytes=", 0},
      {L"bytes=0-18446744073709551615", 18446744073709551615ull},
      {L"bytes=0-18446744073709551616", 0},
  };
}

// The id is the last part of the path that is not empty: a slash at the end is ignored, a text
// without slashes is taken whole, and a lone slash gives nothing.
inline std::vector<std::pair<std::wstring, std::wstring>> LocationCases() {
  return {
      {L"/videos/12345", L"12345"}, {L"/videos/123/", L"123"}, {L"/", L""}, {L"", L""}, {L"12", L"12"},
  };
}

// public, upload and edit must all be present as whole words in lower case. Their order, repeated
// spaces and further scopes such as private do not matter, but uploadedit counts as neither of its
// two halves.
inline std::vector<std::pair<std::wstring, bool>> ScopeCases() {
  return {
      {L"edit public upload private", true},
      {L"public upload edit", true},
      {L"  upload   edit public ", true},
      {L"public upload", false},
      {L"Public Upload Edit", false},
      {L"", false},
      {L"public uploadedit", false},
  };
}

}  // namespace network_vimeo_cases
