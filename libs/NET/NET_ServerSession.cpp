/*
 * Builds server addresses and fetches pictures from that server in one blocking call.
 * HttpConnection_t turns host and port into a URL, with IsLoopbackHost choosing the scheme, and
 * DownloadBinaryFile appends the path to it. The body is gathered in memory by AppendBody and
 * reaches the disk only after the status and the picture signature have been checked.
 */
#include "NET_ServerSession.h"

#include <curl/curl.h>

#include <cstring>
#include <memory>

#include "BASE_Utf.h"
#include "FND_AtomicFile.h"
#include "NETWORK_TransferPolicy.h"
#include "NET_HttpExceptions.h"
#include "WIN_SystemInfo.h"

namespace net_serversession {

// The largest picture a download keeps; a longer answer is cut off and fails.
constexpr size_t cMaxDownloadBytes = size_t{32} << 20;
// Stands in when the connection's time-out is 0 or negative.
constexpr long cDefaultTimeoutMs = 60000;

struct Body_t {
  std::string data;
  bool tooLarge = false;
};

// The stored size never exceeds the bound, so the subtraction cannot wrap. Returning 0 for a block
// that is not empty makes libcurl end the transfer with a write error.
size_t AppendBody(char* data, size_t size, size_t count, void* user) {
  auto& body = *static_cast<Body_t*>(user);
  const size_t bytes = size * count;
  if (bytes > cMaxDownloadBytes - body.data.size()) {
    body.tooLarge = true;
    return 0;
  }
  body.data.append(data, bytes);
  return bytes;
}

// The picture formats a download keeps, by their signatures.
bool IsPicture(const std::string& bytes) {
  // Only the leading bytes are compared, 3 for JPEG and 8 for PNG; the rest of the picture is not
  // examined.
  static const char jpeg[] = "\xFF\xD8\xFF";
  static const char png[] = "\x89PNG\r\n\x1A\n";
  return (bytes.size() >= 3 && bytes.compare(0, 3, jpeg, 3) == 0) ||
         (bytes.size() >= 8 && bytes.compare(0, 8, png, 8) == 0);
}

struct EasyDeleter_t {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

}  // namespace net_serversession

namespace net {

bool IsLoopbackHost(std::wstring const& host) {
  std::wstring lower;
  // Folds ASCII letters only, so the result does not depend on the locale.
  for (const wchar_t c : host) lower += (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
  if (lower == L"localhost" || lower == L"::1" || lower == L"[::1]") return true;
  // 127.x.y.z written as four decimal numbers.
  if (lower.rfind(L"127.", 0) != 0) return false;
  int parts = 0;
  size_t digits = 0;
  for (const wchar_t c : lower) {
    if (c == L'.') {
      if (digits == 0 || digits > 3) return false;
      ++parts;
      digits = 0;
    } else if (c >= L'0' && c <= L'9') {
      ++digits;
    } else {
      return false;
    }
  }
  return parts == 3 && digits > 0 && digits <= 3;
}

HttpConnection_t::HttpConnection_t(std::wstring agentName, std::wstring agentVersion, std::wstring host, int port)
    : mAgentName(std::move(agentName)), mAgentVersion(std::move(agentVersion)), mHost(std::move(host)), mPort(port) {}

// The version alone is never sent: without a name the result is empty, and the download then sets
// no user agent.
std::wstring HttpConnection_t::UserAgent() const {
  if (mAgentName.empty()) return std::wstring();
  return mAgentVersion.empty() ? mAgentName : mAgentName + L"/" + mAgentVersion;
}

std::wstring HttpConnection_t::ServerUrl() const {
  if (mHost.empty()) return std::wstring();
  const bool plain = IsLoopbackHost(mHost);
  std::wstring url = plain ? L"http://" : L"https://";
  url += mHost.find(L':') != std::wstring::npos && mHost.front() != L'[' ? L"[" + mHost + L"]" : mHost;
  const bool ownPort = mPort <= 0 || mPort == 80 || mPort == 443;
  // Port 8443 is written out, while 80 and 443 normally are not, so a remote host with port 80 is
  // reached at https's own port. Loopback with 443 is the exception: plain http would otherwise go
  // to port 80.
  if (!ownPort || (plain && mPort == 443)) url += L":" + std::to_wstring(mPort);
  return url;
}

ServerSession_t::ServerSession_t() = default;

ServerSession_t::ServerSession_t(std::wstring const& agentName, std::wstring const& agentVersion,
                                 std::wstring const& host, int port)
    : mConnection(agentName, agentVersion, host, port) {}

ServerSession_t::~ServerSession_t() = default;

void ServerSession_t::DownloadBinaryFile(std::wstring const& path, std::wstring const& localFile) {
  // The path is appended as it stands, so it must bring its own leading slash.
  const std::wstring address = mConnection.ServerUrl() + path;
  // Always leaves by an exception, so the code after each call to it can rely on the condition
  // that was checked.
  const auto fail = [&address]() {
    win::Log(L"Error downloading file: " + address);
    BASE_THROW(HttpCommError_t, L"Error downloading file: " + address);
  };
  const std::string url = base::string::ToUtf8(address);
  if (mConnection.Host().empty() || !network::IsHttpAddress(url)) fail();

  network::InitTransferLibrary();
  std::unique_ptr<CURL, net_serversession::EasyDeleter_t> curl(curl_easy_init());
  if (!curl) fail();
  char errorBuffer[CURL_ERROR_SIZE];
  network::ApplyTransferPolicy(curl.get(), url, network::TlsOptions_t(), errorBuffer);
  curl_easy_setopt(curl.get(), CURLOPT_HTTPGET, 1L);
  const long timeout = mConnection.Timeout() > 0 ? mConnection.Timeout() : net_serversession::cDefaultTimeoutMs;
  // Bounds the whole transfer, from connecting to the last body byte, so a large picture on a slow
  // line can run into it even while data still flows.
  curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, timeout);
  const std::string agent = base::string::ToUtf8(mConnection.UserAgent());
  if (!agent.empty()) curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, agent.c_str());
  net_serversession::Body_t body;
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &net_serversession::AppendBody);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
  const CURLcode result = curl_easy_perform(curl.get());
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  // An error page sent with status 200 is caught by the signature check. Nothing has been written
  // up to here, so a failure leaves the local file untouched.
  if (result != CURLE_OK || body.tooLarge || status != 200 || body.data.empty() ||
      !net_serversession::IsPicture(body.data)) {
    fail();
  }
  std::string error;
  if (!fnd::WriteFileAtomically(base::string::ToUtf8(localFile), body.data, &error)) {
    win::Log(L"Failed to write download results to file " + localFile);
  }
}

}  // namespace net
