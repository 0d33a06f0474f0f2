#include "OAUTH_Tokens.h"

#include <json/json.h>

#include <cmath>
#include <limits>
#include <memory>

#include "BASE_Utf.h"
#include "NET_UriParam.h"

namespace oauth {
namespace oauth_tokens {

// Lifetimes beyond ten years are read as ten years.
constexpr std::int64_t kMaxLifetime = 10ll * 365 * 24 * 3600;

bool ParseJson(const std::string& text, Json::Value& value) {
  Json::CharReaderBuilder builder;
  builder["collectComments"] = false;
  builder["stackLimit"] = 64;
  builder["rejectDupKeys"] = false;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  try {
    return reader->parse(text.data(), text.data() + text.size(), &value, &errors);
  } catch (const std::exception&) {  // the reader throws beyond its nesting limit
    return false;
  }
}

std::string Text(const Json::Value& object, const char* key) {
  const Json::Value& value = object[key];
  return value.isString() ? value.asString() : std::string();
}

// A whole number of seconds from a number or a numeric text; nothing otherwise.
std::optional<std::int64_t> Seconds(const Json::Value& value) {
  double seconds = 0;
  if (value.isNumeric()) {
    seconds = value.asDouble();
  } else if (value.isString()) {
    const std::string text = value.asString();
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return {};
    seconds = static_cast<double>(std::stoll(text));
  } else {
    return {};
  }
  if (!std::isfinite(seconds) || seconds < 0) return {};
  if (seconds > static_cast<double>(kMaxLifetime)) return kMaxLifetime;
  return static_cast<std::int64_t>(seconds);
}

std::int64_t Expiry(std::int64_t now, std::int64_t lifetime) {
  if (now < 0 || now > std::numeric_limits<std::int64_t>::max() - lifetime) return 0;
  return now + lifetime;
}

// An account's e-mail address: a text of valid UTF-8, since it names who is signed in and must
// read back the same from the kept record; anything else reads as none.
std::string EmailText(const Json::Value& object, const char* key) {
  std::string email = Text(object, key);
  std::wstring wide;
  if (!base::string::TryFromUtf8(email, wide)) email.clear();
  return email;
}

// Standard or URL-safe Base64 without padding checks; nothing for a text holding other
// characters.
std::optional<std::string> DecodeBase64Url(const std::string& text) {
  std::string out;
  unsigned int bits = 0;
  int count = 0;
  for (const char c : text) {
    int value = -1;
    if (c >= 'A' && c <= 'Z') value = c - 'A';
    else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
    else if (c >= '0' && c <= '9') value = c - '0' + 52;
    else if (c == '-' || c == '+') value = 62;
    else if (c == '_' || c == '/') value = 63;
    else if (c == '=') break;
    else return std::nullopt;
    bits = (bits << 6) | static_cast<unsigned int>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xff);
    }
  }
  return out;
}

// The account's e-mail address from an OpenID identity token ("<header>.<claims>.<signature>",
// each Base64url): the claims' "email". The token comes straight from the token endpoint
// over a verified TLS connection, which vouches for it without checking its signature.
std::string IdTokenEmail(const std::string& idToken) {
  if (idToken.size() > kMaxTokenTextBytes) return std::string();
  const std::size_t first = idToken.find('.');
  if (first == std::string::npos) return std::string();
  const std::size_t second = idToken.find('.', first + 1);
  if (second == std::string::npos) return std::string();
  const std::optional<std::string> claims = DecodeBase64Url(idToken.substr(first + 1, second - first - 1));
  Json::Value root;
  if (!claims || !ParseJson(*claims, root) || !root.isObject()) return std::string();
  return EmailText(root, "email");
}

TokenAnswer_t FromJson(const Json::Value& root, std::int64_t now) {
  TokenAnswer_t answer;
  if (!root.isObject()) {
    answer.error = "unreadable_answer";
    return answer;
  }
  const std::string error = Text(root, "error");
  const std::string accessToken = Text(root, "access_token");
  if (!error.empty() || accessToken.empty()) {
    answer.error = error.empty() ? "no_access_token" : error;
    answer.errorDescription = Text(root, "error_description");
    return answer;
  }
  Tokens_t tokens;
  tokens.accessToken = accessToken;
  tokens.refreshToken = Text(root, "refresh_token");
  tokens.tokenType = Text(root, "token_type");
  tokens.email = EmailText(root, "email");
  if (tokens.email.empty()) tokens.email = IdTokenEmail(Text(root, "id_token"));
  const Json::Value& scope = root["scope"];
  if (scope.isString()) {
    tokens.scope = scope.asString();
  } else if (scope.isArray()) {
    for (const Json::Value& item : scope) {
      if (!item.isString()) continue;
      if (!tokens.scope.empty()) tokens.scope += ' ';
      tokens.scope += item.asString();
    }
  }
  if (auto lifetime = Seconds(root["expires_in"])) tokens.expiresAt = Expiry(now, *lifetime);
  answer.tokens = tokens;
  return answer;
}

TokenAnswer_t FromForm(const std::string& body, std::int64_t now) {
  std::map<std::string, std::string> pairs;
  std::size_t start = 0;
  while (start <= body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    const std::string piece = body.substr(start, end - start);
    const std::size_t equals = piece.find('=');
    if (equals != std::string::npos && equals > 0) {
      pairs.emplace(net::UriDecodeParam(piece.substr(0, equals)), net::UriDecodeParam(piece.substr(equals + 1)));
    }
    start = end + 1;
  }
  TokenAnswer_t answer;
  if (pairs.count("error") || pairs["access_token"].empty()) {
    answer.error = pairs["error"].empty() ? "no_access_token" : pairs["error"];
    answer.errorDescription = pairs["error_description"];
    return answer;
  }
  Tokens_t tokens;
  tokens.accessToken = pairs["access_token"];
  tokens.refreshToken = pairs["refresh_token"];
  tokens.tokenType = pairs["token_type"];
  tokens.scope = pairs["scope"];
  const std::string& expires = !pairs["expires_in"].empty() ? pairs["expires_in"] : pairs["expires"];
  if (auto lifetime = Seconds(Json::Value(expires))) tokens.expiresAt = Expiry(now, *lifetime);
  answer.tokens = tokens;
  return answer;
}

}  // namespace oauth_tokens

TokenAnswer_t ParseTokenAnswer(const std::string& body, std::int64_t now) {
  TokenAnswer_t answer;
  if (body.size() > kMaxTokenTextBytes) {
    answer.error = "answer_too_large";
    return answer;
  }
  const std::size_t first = body.find_first_not_of(" \t\r\n");
  if (first != std::string::npos && (body[first] == '{' || body[first] == '[')) {
    Json::Value root;
    if (!oauth_tokens::ParseJson(body, root)) {
      answer.error = "unreadable_answer";
      return answer;
    }
    return oauth_tokens::FromJson(root, now);
  }
  return oauth_tokens::FromForm(body, now);
}

std::string WriteRecord(const Tokens_t& tokens) {
  Json::Value root(Json::objectValue);
  root["access_token"] = tokens.accessToken;
  if (!tokens.refreshToken.empty()) root["refresh_token"] = tokens.refreshToken;
  if (!tokens.tokenType.empty()) root["token_type"] = tokens.tokenType;
  if (!tokens.scope.empty()) root["scope"] = tokens.scope;
  if (!tokens.email.empty()) root["email"] = tokens.email;
  if (tokens.expiresAt != 0) root["expires_at"] = Json::Int64(tokens.expiresAt);
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, root);
}

std::optional<Tokens_t> ReadRecord(const std::string& record) {
  if (record.size() > kMaxTokenTextBytes) return {};
  Json::Value root;
  if (!oauth_tokens::ParseJson(record, root) || !root.isObject()) return {};
  Tokens_t tokens;
  tokens.accessToken = oauth_tokens::Text(root, "access_token");
  if (tokens.accessToken.empty()) return {};
  tokens.refreshToken = oauth_tokens::Text(root, "refresh_token");
  tokens.tokenType = oauth_tokens::Text(root, "token_type");
  tokens.scope = oauth_tokens::Text(root, "scope");
  tokens.email = oauth_tokens::Text(root, "email");
  const Json::Value& expiry = root["expires_at"];
  if (expiry.isInt64()) tokens.expiresAt = expiry.asInt64();
  return tokens;
}

std::map<std::string, std::string> TokenResponseParameters(const Tokens_t& tokens) {
  std::map<std::string, std::string> parameters;
  const std::pair<const char*, const std::string*> fields[] = {
      {"access_token", &tokens.accessToken}, {"refresh_token", &tokens.refreshToken},
      {"token_type", &tokens.tokenType},     {"scope", &tokens.scope},
      {"email", &tokens.email}};
  for (const auto& [key, value] : fields) {
    if (!value->empty()) parameters[key] = *value;
  }
  return parameters;
}

}  // namespace oauth
