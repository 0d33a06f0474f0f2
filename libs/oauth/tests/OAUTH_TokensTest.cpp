/*
 * Feeds fixed answers and records to the token parser, the record reader and writer and the
 * response parameters, and compares the results with values worked out beforehand. The answer
 * table and the Google answer builder come from the shared samples header, and the parser gets the
 * same fixed time throughout. The tests share no changing state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OAUTH_TokenSamples.h"
#include "OAUTH_Tokens.h"

namespace {

using oauth::ParseTokenAnswer;
using oauth::Tokens_t;

constexpr std::int64_t kNow = oauth_test::kSampleNow;

TEST(OAuthTokens, TokenAnswersGrantTokensOrTellTheError) {
  for (const oauth_test::TokenAnswerCase_t& c : oauth_test::TokenAnswerCases()) {
    SCOPED_TRACE(c.body);
    const oauth::TokenAnswer_t answer = ParseTokenAnswer(c.body, kNow);
    // Fatal on a mismatch, because the lines below read through the optional; the remaining cases
    // are then not run.
    ASSERT_EQ(answer.tokens.has_value(), c.granted);
    if (c.granted) {
      EXPECT_EQ(answer.tokens->accessToken, c.accessToken);
      EXPECT_EQ(answer.tokens->scope, c.scope);
      EXPECT_EQ(answer.tokens->expiresAt, c.expiresAt);
    } else {
      // In a refused case the `accessToken` column holds the expected error.
      EXPECT_EQ(answer.error, c.accessToken);
    }
  }
  EXPECT_EQ(ParseTokenAnswer(R"({"error":"invalid_grant","error_description":"code expired"})", kNow).errorDescription,
            "code expired");
}

TEST(OAuthTokens, AGoogleAnswerNamesTheAccountThroughItsIdentityToken) {
  struct Case_t {
    std::string body;
    const char* email;
  };
  const std::vector<Case_t> cases = {
      {oauth_test::GoogleTokenAnswer(R"({"email":"rider@example.com","email_verified":true})"), "rider@example.com"},
      {oauth_test::GoogleTokenAnswer(R"({"email":"r\u00e9@example.com"})"), "r\xC3\xA9@example.com"},
      {oauth_test::GoogleTokenAnswer(R"({"sub":"1"})"), ""},
      {oauth_test::GoogleTokenAnswer(R"({"email":5})"), ""},
      // An address that is no UTF-8 would not read back the same from the kept record.
      {oauth_test::GoogleTokenAnswer("{\"email\":\"ride\xB5r@example.com\"}"), ""},
      {"{\"access_token\":\"t\",\"email\":\"a\xFF@b\"}", ""},
      {oauth_test::GoogleTokenAnswer("not json"), ""},
      {R"({"access_token":"t","id_token":"a.%%%.c"})", ""},
      {R"({"access_token":"t","id_token":"nodots"})", ""},
      {R"({"access_token":"t","id_token":7})", ""},
      // A plain "email" of the answer wins over the identity token's.
      {R"({"access_token":"t","email":"plain@example.com","id_token":"e30.eyJlbWFpbCI6InhAeSJ9.x"})",
       "plain@example.com"},
  };
  for (const Case_t& c : cases) {
    SCOPED_TRACE(c.body);
    const oauth::TokenAnswer_t answer = ParseTokenAnswer(c.body, kNow);
    // A missing or unreadable identity token costs only the e-mail address; the grant itself must
    // still stand.
    ASSERT_TRUE(answer.tokens);
    EXPECT_EQ(answer.tokens->email, c.email);
  }
  EXPECT_EQ(ParseTokenAnswer(R"({"access_token":"t","id_token":"e30.eyJlbWFpbCI6InhAeSJ9.x"})", kNow).tokens->email,
            "x@y");
}

TEST(OAuthTokens, OversizedAndDeeplyNestedAnswersAreRefusedUnread) {
  // The padding alone fills the limit, so the 19 characters of JSON around it push the answer
  // over.
  const std::string large = R"({"access_token":")" + std::string(oauth::kMaxTokenTextBytes, 'a') + "\"}";
  EXPECT_FALSE(ParseTokenAnswer(large, kNow).tokens);
  // Balanced brackets, 10000 levels deep, so the refusal cannot come from a missing end.
  const std::string deep = std::string(10000, '[') + std::string(10000, ']');
  EXPECT_FALSE(ParseTokenAnswer(deep, kNow).tokens);
  EXPECT_FALSE(oauth::ReadRecord(deep));
}

TEST(OAuthTokens, RecordsRoundTripAndDamagedRecordsReadAsNothing) {
  Tokens_t tokens;
  // Quotes and a character outside ASCII show that the writer's escaping is undone by the reader.
  tokens.accessToken = "tok \"quoted\" é";
  tokens.refreshToken = "ref";
  tokens.tokenType = "bearer";
  tokens.scope = "public upload edit";
  tokens.email = "a@b.example";
  tokens.expiresAt = kNow;
  EXPECT_EQ(oauth::ReadRecord(oauth::WriteRecord(tokens)), tokens);
  // Fields left at their defaults must come back equal too, not only filled ones.
  Tokens_t bare;
  bare.accessToken = "x";
  EXPECT_EQ(oauth::ReadRecord(oauth::WriteRecord(bare)), bare);

  for (const char* damaged : {"", "{", "[]", "{}", R"({"access_token":""})", R"({"access_token":1})", "null"}) {
    SCOPED_TRACE(damaged);
    EXPECT_FALSE(oauth::ReadRecord(damaged));
  }
  // A foreign expiry is ignored, the rest kept.
  const auto odd = oauth::ReadRecord(R"({"access_token":"t","expires_at":"soon","scope":5})");
  // Stops here when nothing was read, since the next lines dereference the result.
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->expiresAt, 0);
  EXPECT_EQ(odd->scope, "");
}

TEST(OAuthTokens, ResponseParametersHoldTheGrantedScope) {
  Tokens_t tokens;
  tokens.accessToken = "tok";
  // An empty scope leaves the key out altogether instead of giving it an empty value.
  EXPECT_EQ(oauth::TokenResponseParameters(tokens).count("scope"), 0u);
  tokens.scope = "public upload";
  EXPECT_EQ(oauth::TokenResponseParameters(tokens).at("scope"), "public upload");
}

}  // namespace
