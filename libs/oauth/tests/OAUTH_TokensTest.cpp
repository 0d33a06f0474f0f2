#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OAUTH_Tokens.h"

namespace {

using oauth::ParseTokenAnswer;
using oauth::Tokens_t;

constexpr std::int64_t kNow = 1'800'000'000;

TEST(OAuthTokens, TokenAnswersGrantTokensOrTellTheError) {
  struct Case_t {
    const char* body;
    bool granted;
    const char* accessToken;  // or the error when not granted
    const char* scope;
    std::int64_t expiresAt;
  };
  const std::vector<Case_t> cases = {
      {R"({"access_token":"tok","token_type":"bearer","scope":"public upload edit","user":{"name":"A"}})", true,
       "tok", "public upload edit", 0},
      {R"({"access_token":"tok","expires_in":3600,"refresh_token":"r"})", true, "tok", "", kNow + 3600},
      {R"({"access_token":"tok","expires_in":"60","scope":["a","b",3]})", true, "tok", "a b", kNow + 60},
      {R"({"access_token":"tok","expires_in":-5})", true, "tok", "", 0},
      {R"({"access_token":"tok","expires_in":1e300})", true, "tok", "", kNow + 10ll * 365 * 24 * 3600},
      {"access_token=a%2Bb&expires=5183999", true, "a+b", "", kNow + 5183999},
      {R"({"error":"invalid_grant","error_description":"code expired"})", false, "invalid_grant", "", 0},
      {R"({"access_token":"tok","error":"x"})", false, "x", "", 0},
      {R"({"access_token":""})", false, "no_access_token", "", 0},
      {R"({"access_token":7})", false, "no_access_token", "", 0},
      {R"(["access_token"])", false, "unreadable_answer", "", 0},
      {R"({"access_token":"tok")", false, "unreadable_answer", "", 0},
      {"", false, "no_access_token", "", 0},
      {"error=access_denied", false, "access_denied", "", 0},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.body);
    const oauth::TokenAnswer_t answer = ParseTokenAnswer(c.body, kNow);
    ASSERT_EQ(answer.tokens.has_value(), c.granted);
    if (c.granted) {
      EXPECT_EQ(answer.tokens->accessToken, c.accessToken);
      EXPECT_EQ(answer.tokens->scope, c.scope);
      EXPECT_EQ(answer.tokens->expiresAt, c.expiresAt);
    } else {
      EXPECT_EQ(answer.error, c.accessToken);
    }
  }
  EXPECT_EQ(ParseTokenAnswer(R"({"error":"invalid_grant","error_description":"code expired"})", kNow).errorDescription,
            "code expired");
}

TEST(OAuthTokens, OversizedAndDeeplyNestedAnswersAreRefusedUnread) {
  const std::string large = R"({"access_token":")" + std::string(oauth::kMaxTokenTextBytes, 'a') + "\"}";
  EXPECT_FALSE(ParseTokenAnswer(large, kNow).tokens);
  const std::string deep = std::string(10000, '[') + std::string(10000, ']');
  EXPECT_FALSE(ParseTokenAnswer(deep, kNow).tokens);
  EXPECT_FALSE(oauth::ReadRecord(deep));
}

TEST(OAuthTokens, RecordsRoundTripAndDamagedRecordsReadAsNothing) {
  Tokens_t tokens;
  tokens.accessToken = "tok \"quoted\" é";
  tokens.refreshToken = "ref";
  tokens.tokenType = "bearer";
  tokens.scope = "public upload edit";
  tokens.email = "a@b.example";
  tokens.expiresAt = kNow;
  EXPECT_EQ(oauth::ReadRecord(oauth::WriteRecord(tokens)), tokens);
  Tokens_t bare;
  bare.accessToken = "x";
  EXPECT_EQ(oauth::ReadRecord(oauth::WriteRecord(bare)), bare);

  for (const char* damaged : {"", "{", "[]", "{}", R"({"access_token":""})", R"({"access_token":1})", "null"}) {
    SCOPED_TRACE(damaged);
    EXPECT_FALSE(oauth::ReadRecord(damaged));
  }
  // A foreign expiry is ignored, the rest kept.
  const auto odd = oauth::ReadRecord(R"({"access_token":"t","expires_at":"soon","scope":5})");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->expiresAt, 0);
  EXPECT_EQ(odd->scope, "");
}

TEST(OAuthTokens, ResponseParametersHoldTheGrantedScope) {
  Tokens_t tokens;
  tokens.accessToken = "tok";
  EXPECT_EQ(oauth::TokenResponseParameters(tokens).count("scope"), 0u);
  tokens.scope = "public upload";
  EXPECT_EQ(oauth::TokenResponseParameters(tokens).at("scope"), "public upload");
}

}  // namespace
