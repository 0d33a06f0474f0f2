#include "NET_Url.h"

#include <curl/curl.h>

#include <memory>

#include "BASE_Utf.h"
#include "NETWORK_Exception.h"

namespace net_url {

struct UrlDeleter_t {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// One part of a parsed URL; false when the URL has no such part.
bool Part(CURLU* url, CURLUPart part, unsigned flags, std::string& value) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK || !text) return false;
  value = text;
  curl_free(text);
  return true;
}

// Keeps what may stand in a path segment without meaning anything there; "?", "=", "&"
// and "+" are escaped like every other byte, so the text can be put anywhere in a URL.
bool KeptInComponent(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '-': case '.': case '_': case '~': case '!': case '$': case '\'': case '(': case ')':
    case '*': case ',': case ';': case ':': case '@':
      return true;
    default:
      return false;
  }
}


}  // namespace net_url

namespace net {

bool CrackUrl(std::wstring const& url, std::wstring& host, std::wstring& folder, std::wstring& file,
              std::wstring& query) {
  const std::string text = base::string::ToUtf8(url);
  // A zero character would end the text early: such an address is none.
  if (text.find('\0') != std::string::npos) return false;
  std::unique_ptr<CURLU, net_url::UrlDeleter_t> parsed(curl_url());
  if (!parsed) return false;
  // Any scheme parses, not only those the transfer library fetches.
  if (curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) return false;
  std::string scheme;
  std::string hostText;
  std::string path;
  std::string queryText;
  net_url::Part(parsed.get(), CURLUPART_SCHEME, 0, scheme);
  const bool hasHost = net_url::Part(parsed.get(), CURLUPART_HOST, 0, hostText) && !hostText.empty();
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!hasHost && scheme != "file") return false;
  // A path whose escapes do not decode (an escaped zero byte) is taken as it stands.
  if (!net_url::Part(parsed.get(), CURLUPART_PATH, CURLU_URLDECODE, path) &&
      !net_url::Part(parsed.get(), CURLUPART_PATH, 0, path)) {
    path.clear();
  }
  net_url::Part(parsed.get(), CURLUPART_QUERY, 0, queryText);
  if (hostText.size() >= 2 && hostText.front() == '[' && hostText.back() == ']') {
    hostText = hostText.substr(1, hostText.size() - 2);
  }

  host = base::string::FromUtf8(hostText);
  const std::wstring widePath = base::string::FromUtf8(path);
  const auto slash = widePath.rfind(L'/');
  if (slash == std::wstring::npos) {
    folder = widePath;
    file.clear();
  } else {
    folder = widePath.substr(0, slash + 1);
    file = PercentEscape(widePath.substr(slash + 1), &net_url::KeptInComponent);
  }
  query = base::string::FromUtf8(queryText);
  return true;
}

bool CrackUrl(std::wstring const& url, std::wstring& host, std::wstring& folder, std::wstring& file) {
  std::wstring query;
  return CrackUrl(url, host, folder, file, query);
}

std::map<std::wstring, std::wstring> ParseQuery(std::wstring const& query) {
  std::wstring text = query;
  if (!text.empty() && text.back() == L'\n') text.pop_back();
  std::map<std::wstring, std::wstring> pairs;
  size_t start = 0;
  while (true) {
    const size_t end = text.find(L'&', start);
    const std::wstring piece = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    const size_t equals = piece.find(L'=');
    if (equals == 0) BASE_THROW(Exception_t, L"Invalid query parameter: " + piece);
    if (equals == std::wstring::npos) {
      pairs.emplace(piece, std::wstring());
    } else {
      pairs.emplace(piece.substr(0, equals), piece.substr(equals + 1));
    }
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  return pairs;
}

std::wstring PercentEscape(std::wstring const& text, bool (*kept)(unsigned char)) {
  static const char digits[] = "0123456789ABCDEF";
  std::wstring escaped;
  for (const unsigned char c : base::string::ToUtf8(text)) {
    if (kept(c)) {
      escaped += static_cast<wchar_t>(c);
    } else {
      escaped += L'%';
      escaped += static_cast<wchar_t>(digits[c >> 4]);
      escaped += static_cast<wchar_t>(digits[c & 15]);
    }
  }
  return escaped;
}

}  // namespace net
