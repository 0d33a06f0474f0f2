// Splitting a URL into host, folder, file and query, and reading a query into its pairs.
#pragma once

#include <map>
#include <string>

namespace net {

// Splits an absolute URL. False, with the outputs untouched, when the text does not parse
// as an absolute URL, or when a URL that is not a file URL has no host. Otherwise: the
// host (an IPv6 address without its brackets); the decoded path cut at its last "/" into
// `folder` (up to and including that "/") and `file` (the rest, percent-escaped as a URL
// component, "?", "=", "&" and "+" included); a path without "/" goes whole into `folder`
// with an empty `file`; `query` is the query without "?" (as it stands, not decoded). The
// scheme and port are not returned.
bool CrackUrl(std::wstring const& url, std::wstring& host, std::wstring& folder, std::wstring& file);
bool CrackUrl(std::wstring const& url, std::wstring& host, std::wstring& folder, std::wstring& file,
              std::wstring& query);

// The pairs of a query: cut at each "&" (a final line feed is ignored), each piece split at
// its first "="; a piece without "=" is a name with an empty value; when a name comes
// twice, the first value is kept. Values are not decoded. A piece that begins with "="
// throws net::Exception_t.
std::map<std::wstring, std::wstring> ParseQuery(std::wstring const& query);

// The text as UTF-8 with every byte for which `kept` answers false written as "%XY"
// (upper-case hexadecimal digits).
std::wstring PercentEscape(std::wstring const& text, bool (*kept)(unsigned char));

}  // namespace net
