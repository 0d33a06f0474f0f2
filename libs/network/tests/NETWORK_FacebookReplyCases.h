// Graph API answers used by the Facebook request helpers' tests and as seeds of the reply
// fuzz target: upload replies, permission lists, names and the verified flag.
#pragma once

#include <string>
#include <vector>

namespace network_facebook_cases {

// The id is the expected output for failing replies too, where it is empty; the label goes into
// the message of a failed check.
struct IdCase_t {
  const char* what;
  std::wstring reply;
  bool ok;
  std::wstring id;
};

inline std::vector<IdCase_t> IdCases() {
  return {
      {"text id", LR"({"id":"123"})", true, L"123"},
      {"number id", LR"({"id":123})", false, L""},
      {"error object", LR"({"error":{"message":"bad","code":190}})", false, L""},
      {"empty", L"", false, L""},
      {"not JSON", L"upload accepted", false, L""},
      {"id with other members", LR"({"success":true,"id":"9876543210"})", true, L"9876543210"},
      {"id in an array", LR"([{"id":"1"}])", false, L""},
      {"wide id", LR"({"id":"\u00e9\ud83d\ude00"})", true, L"\u00e9\U0001F600"},
  };
}

// There is one expected flag, so a reply that cannot be read and a permission that was declined
// look the same: not granted.
struct PermissionCase_t {
  const char* what;
  std::wstring reply;
  bool granted;
};

// The first publish_actions entry whose status is a text decides, and later ones do not count.
// With the statuses 1, granted, declined, the number is passed over and granted wins; with
// declined before granted the answer is no. List entries that are not objects are skipped, but
// data itself must be a list.
inline std::vector<PermissionCase_t> PermissionCases() {
  return {
      {"granted", LR"({"data":[{"permission":"publish_actions","status":"granted"}]})", true},
      {"declined", LR"({"data":[{"permission":"publish_actions","status":"declined"}]})", false},
      {"first with a text status decides",
       LR"({"data":[{"permission":"publish_actions","status":1},{"permission":"publish_actions","status":"granted"},)"
       LR"({"permission":"publish_actions","status":"declined"}]})",
       true},
      {"first of two decides",
       LR"({"data":[{"permission":"publish_actions","status":"declined"},)"
       LR"({"permission":"publish_actions","status":"granted"}]})",
       false},
      {"only a status that is no text", LR"({"data":[{"permission":"publish_actions","status":true}]})", false},
      {"other permissions only", LR"({"data":[{"permission":"public_profile","status":"granted"}]})", false},
      {"entries that are no objects", LR"({"data":[1,"x",null,{"permission":"publish_actions","status":"granted"}]})",
       true},
      {"data not a list", LR"({"data":{"permission":"publish_actions","status":"granted"}})", false},
      {"no data", LR"({"permissions":[]})", false},
      {"error object", LR"({"error":{"message":"expired"}})", false},
      {"empty", L"", false},
  };
}

// Has no success flag: an empty name is the expected result of a reply that cannot be used.
struct NameCase_t {
  const char* what;
  std::wstring reply;
  std::wstring name;
};

// The lower-case letters "error" anywhere in the reply rule it out, even within a name such as
// Terror. The search minds case, so ERROR X is read as an ordinary name.
inline std::vector<NameCase_t> NameCases() {
  return {
      {"name", LR"({"name":"Ann Lee","id":"1"})", L"Ann Lee"},
      {"error inside the name", LR"({"name":"Terror"})", L""},
      {"capitalised ERROR is parsed", LR"({"name":"ERROR X"})", L"ERROR X"},
      {"name not a text", LR"({"name":["Ann"]})", L""},
      {"umlauts", LR"({"name":"J\u00fcrg M\u00fcller"})", L"J\u00fcrg M\u00fcller"},
      {"not JSON", L"<html>", L""},
  };
}

// False covers both an account that is not verified and a reply that does not say so.
struct VerifiedCase_t {
  const char* what;
  std::wstring reply;
  bool verified;
};

// Nothing but the JSON boolean true counts as verified; the text "true" and the number 1 do not.
// An error member overrides a flag that is true.
inline std::vector<VerifiedCase_t> VerifiedCases() {
  return {
      {"true", LR"({"verified":true,"id":"1"})", true},
      {"false", LR"({"verified":false})", false},
      {"text true", LR"({"verified":"true"})", false},
      {"number", LR"({"verified":1})", false},
      {"error", LR"({"verified":true,"error":{}})", false},
      {"missing", LR"({"id":"1"})", false},
  };
}

}  // namespace network_facebook_cases
