#include "NET_AsyncHttpFile.h"

#include <curl/curl.h>
#include <sys/epoll.h>

#include <cctype>
#include <chrono>
#include <vector>

#include "BASE_Utf.h"
#include "FND_RunLoop.h"
#include "NETWORK_TransferDriver.h"
#include "NETWORK_TransferPolicy.h"
#include "NET_HttpExceptions.h"
#include "NET_ServerSession.h"
#include "NET_Url.h"

namespace net_asynchttpfile {

constexpr unsigned cDefaultConnectionTimeoutMs = 10000;
// How often a transfer that failed before its body began is started again.
constexpr int cMaxReopens = 7;
// The largest answer body a request takes in; a longer one ends the transfer unsuccessfully.
constexpr size_t cMaxBodyBytes = size_t{16} << 20;
// A transfer whose answer stops arriving for this long fails, so no request waits for good.
constexpr long cStallSeconds = 60;

// Whether the byte may stand in an address as it is.
bool LegalInUrl(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  static const char kept[] = "-._~:/?#[]@!$&'()*+,;=%";
  for (const char* k = kept; *k; ++k) {
    if (static_cast<unsigned char>(*k) == c) return true;
  }
  return false;
}


std::wstring Upper(std::string const& text) {
  std::wstring wide = base::string::FromUtf8(text);
  for (wchar_t& c : wide) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  return wide;
}

std::string Trim(std::string const& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

struct EasyDeleter_t {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter_t {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace net_asynchttpfile

namespace net {

AsyncHttpClientIntf_t::~AsyncHttpClientIntf_t() = default;

struct AsyncHttpFile_t::Impl_t : network::TransferDriverClient_t {
  enum class Ending_t { None, Complete, Failed, TooLarge };

  Impl_t(AsyncHttpFile_t& file, HttpConnection_t const& connection, AsyncHttpClientIntf_t& client_,
         unsigned timeoutMs, unsigned secondMs)
      : owner(file),
        client(client_),
        connectionTimeoutMs(timeoutMs),
        secondDurationMs(secondMs),
        serverUrl(connection.ServerUrl()),
        trustedCertificates(connection.TrustedCertificates()),
        userAgent(base::string::ToUtf8(connection.UserAgent())),
        driver(network::TransferDriver_t::ForCurrentLoop()),
        loop(fnd::RunLoop_t::CurrentRef()) {}

  ~Impl_t() override { StopTransfer(); }

  // ---- the transfer ----

  void StopTransfer() {
    if (timer) {
      timer->Invalidate();
      timer.reset();
    }
    if (handle && active) driver->Stop(handle.get());
    active = false;
  }

  void ResetAnswer() {
    headers.clear();
    status = HttpStatus_t();
    contentLength = -1;
    headersDelivered = false;
    body.clear();
    bodyTotal = 0;
    bodyStarted = false;
    tooLarge = false;
    ending = Ending_t::None;
    result = CURLE_OK;
  }

  bool Begin() {
    ResetAnswer();
    active = driver->Start(handle.get(), *this);
    return active;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& self = *static_cast<Impl_t*>(user);
    const std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
      // Each answer (a redirect, an interim answer, the final one) starts afresh.
      self.headers.clear();
      const auto space = line.find(' ');
      self.statusLine = space == std::string::npos ? std::string() : net_asynchttpfile::Trim(line.substr(space + 1));
    } else {
      const auto colon = line.find(':');
      if (colon != std::string::npos && colon > 0) {
        self.headers[net_asynchttpfile::Upper(net_asynchttpfile::Trim(line.substr(0, colon)))] =
            base::string::FromUtf8(net_asynchttpfile::Trim(line.substr(colon + 1)));
      }
    }
    return size * count;
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& self = *static_cast<Impl_t*>(user);
    const size_t bytes = size * count;
    if (bytes > net_asynchttpfile::cMaxBodyBytes - self.bodyTotal) {
      self.tooLarge = true;
      return 0;  // ends the transfer at once
    }
    self.bodyTotal += bytes;
    self.bodyStarted = true;
    self.body.append(data, bytes);
    return bytes;
  }

  // Status and headers once the final answer's body begins or the transfer ends.
  void TakeStatus() {
    long code = 0;
    curl_easy_getinfo(handle.get(), CURLINFO_RESPONSE_CODE, &code);
    status.code = static_cast<int>(code);
    const auto space = statusLine.find(' ');
    status.text = base::string::FromUtf8(space == std::string::npos ? std::string() : statusLine.substr(space + 1));
    curl_off_t length = -1;
    curl_easy_getinfo(handle.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    contentLength = length;
  }

  void Finished(int finishedCode) override {
    const CURLcode code = static_cast<CURLcode>(finishedCode);
    result = code;
    if (tooLarge) {
      ending = Ending_t::TooLarge;
    } else {
      ending = code == CURLE_OK ? Ending_t::Complete : Ending_t::Failed;
    }
  }

  bool Pending() const override {
    return (bodyStarted && !headersDelivered) || !body.empty() || ending != Ending_t::None;
  }

  // True while someone besides the running report holds the request.
  bool StillWanted() const { return owner.RefCount() != 1; }

  void Deliver() override {
    // Keep the request alive while its client hears of it (when it is reference counted).
    glo::SmartPtr_t<AsyncHttpFile_t> keep(owner.RefCount() > 0 ? &owner : nullptr);
    const bool counted = keep.Get() != nullptr;
    const auto abandoned = [&] {
      if (counted && !StillWanted()) {
        StopTransfer();
        return true;
      }
      return false;
    };

    if (ending == Ending_t::Failed) {
      // A failure before the body began: start again, a few times.
      StopTransfer();
      if (!bodyDelivered && reopens < net_asynchttpfile::cMaxReopens && result != CURLE_ABORTED_BY_CALLBACK) {
        ++reopens;
        if (Begin()) {
          StartTimer(remainingTimeout());
          return;
        }
      }
      client.ConnectionFailed();
      return;
    }

    if (!headersDelivered && (bodyStarted || ending != Ending_t::None)) {
      StopTimer();
      TakeStatus();
      headersDelivered = true;
      if (status.code == 407) {
        StopTransfer();
        ending = Ending_t::None;
        body.clear();
        client.AuthenticationFailed();
        return;
      }
      glo::Optional_t<unsigned long long> length;
      if (contentLength >= 0) length = static_cast<unsigned long long>(contentLength);
      client.ResponseAvailable(status, length);
      if (abandoned()) return;
    }

    if (!body.empty()) {
      std::string bytes;
      bytes.swap(body);
      if (status.code == 200) {
        bodyDelivered = true;
        client.DataAvailable(reinterpret_cast<unsigned char const*>(bytes.data()), static_cast<long>(bytes.size()));
        if (abandoned()) return;
      }
    }

    if (ending == Ending_t::Complete || ending == Ending_t::TooLarge) {
      const bool ok = ending == Ending_t::Complete && status.code == 200;
      StopTransfer();
      ending = Ending_t::None;
      client.DownloadComplete(ok);
    }
  }

  // ---- the connection timer ----

  unsigned remainingTimeout() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(timerDeadline - fnd::RunLoopClock_t::now());
    return left.count() > 0 ? static_cast<unsigned>(left.count()) : 1u;
  }

  void StartTimer(unsigned milliseconds) {
    if (timer) timer->Invalidate();
    Impl_t* self = this;
    timer = loop->AddTimer(std::chrono::milliseconds(milliseconds), false, [self] { self->TimedOut(); });
  }

  void StopTimer() {
    if (timer) {
      timer->Invalidate();
      timer.reset();
    }
  }

  void TimedOut() {
    glo::SmartPtr_t<AsyncHttpFile_t> keep(owner.RefCount() > 0 ? &owner : nullptr);
    StopTransfer();
    ResetAnswer();
    client.ConnectionTimedOut();
  }

  AsyncHttpFile_t& owner;
  AsyncHttpClientIntf_t& client;
  const unsigned connectionTimeoutMs;
  const unsigned secondDurationMs;
  const std::wstring serverUrl;
  const std::string trustedCertificates;
  const std::string userAgent;
  std::shared_ptr<network::TransferDriver_t> driver;
  std::shared_ptr<fnd::RunLoop_t> loop;

  std::string url;
  HttpCommand_t verb = HttpCommand_t::Get;
  bool opened = false;
  HeaderMap_t requestHeaders;
  bool hasAuthentication = false;
  std::string user;
  std::string password;
  bool hasBody = false;
  std::string contentType;
  std::string requestBody;
  std::unique_ptr<CURL, net_asynchttpfile::EasyDeleter_t> handle;
  std::unique_ptr<curl_slist, net_asynchttpfile::ListDeleter_t> headerList;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  bool active = false;
  int reopens = 0;
  std::shared_ptr<fnd::RunLoopTimer_t> timer;
  fnd::RunLoopTime_t timerDeadline{};

  // The answer under way.
  HeaderMap_t headers;
  std::string statusLine;
  HttpStatus_t status;
  long long contentLength = -1;
  bool headersDelivered = false;
  bool bodyStarted = false;
  bool bodyDelivered = false;
  bool tooLarge = false;
  std::string body;
  size_t bodyTotal = 0;
  Ending_t ending = Ending_t::None;
  CURLcode result = CURLE_OK;
};

AsyncHttpFile_t::AsyncHttpFile_t(HttpConnection_t const& connection, AsyncHttpClientIntf_t& client,
                                 unsigned connectionTimeoutMs, unsigned secondDurationMs)
    : mImpl(std::make_unique<Impl_t>(*this, connection, client, connectionTimeoutMs, secondDurationMs)) {}

AsyncHttpFile_t::~AsyncHttpFile_t() = default;

unsigned AsyncHttpFile_t::ConnectionTimeout() const { return mImpl->connectionTimeoutMs; }
unsigned AsyncHttpFile_t::SecondDuration() const { return mImpl->secondDurationMs; }

void AsyncHttpFile_t::OpenURL(std::wstring const& address, HttpCommand_t verb) {
  const std::wstring escaped = PercentEscape(address, &net_asynchttpfile::LegalInUrl);
  std::wstring host, folder, file;
  std::wstring absolute = escaped;
  if (!CrackUrl(escaped, host, folder, file)) {
    if (mImpl->serverUrl.empty()) BASE_THROW(InvalidFileUrl_t, address);
    absolute = mImpl->serverUrl + (escaped.empty() || escaped.front() != L'/' ? L"/" : L"") + escaped;
  }
  const std::string url = base::string::ToUtf8(absolute);
  if (!network::IsHttpAddress(url)) BASE_THROW(InvalidFileUrl_t, address);
  mImpl->url = url;
  mImpl->verb = verb;
  mImpl->opened = true;
}

void AsyncHttpFile_t::RequestHeaders(HeaderMap_t const& headers) { mImpl->requestHeaders = headers; }

void AsyncHttpFile_t::AddAuthentication(std::wstring const& user, std::wstring const& password) {
  // Basic credentials are only base64 text: they go over TLS or not at all.
  std::string scheme = mImpl->url.substr(0, 8);
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!mImpl->opened || scheme != "https://") {
    BASE_THROW(InvalidFileUrl_t, base::string::FromUtf8(mImpl->url));
  }
  mImpl->hasAuthentication = true;
  mImpl->user = base::string::ToUtf8(user);
  mImpl->password = base::string::ToUtf8(password);
}

void AsyncHttpFile_t::RequestBody(std::wstring const& contentType, unsigned char const* bytes, int count) {
  mImpl->hasBody = true;
  mImpl->contentType = base::string::ToUtf8(contentType);
  mImpl->requestBody.assign(reinterpret_cast<char const*>(bytes), bytes && count > 0 ? static_cast<size_t>(count) : 0);
}

AsyncHttpFile_t::HeaderMap_t AsyncHttpFile_t::ResponseHeaders() const {
  return mImpl->headersDelivered ? mImpl->headers : HeaderMap_t();
}

void AsyncHttpFile_t::SendRequest() {
  Impl_t& impl = *mImpl;
  if (!impl.opened) BASE_THROW(InvalidFileUrl_t, std::wstring());
  impl.StopTransfer();
  impl.handle.reset(curl_easy_init());
  if (!impl.handle) BASE_THROW(HttpCommError_t, L"The transfer could not be set up.");
  CURL* curl = impl.handle.get();
  network::ApplyTransferPolicy(curl, impl.url, network::TlsOptions_t{impl.trustedCertificates}, impl.errorBuffer);
  switch (impl.verb) {
    case HttpCommand_t::Get:
      curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
      break;
    case HttpCommand_t::Head:
      curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
      break;
    default: {
      static const char* const names[] = {"HEAD", "GET", "POST", "PUT", "DELETE", "TRACE", "OPTIONS", "CONNECT"};
      curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, names[static_cast<int>(impl.verb)]);
      break;
    }
  }
  curl_slist* list = nullptr;
  if (impl.hasBody) {
    // The body is sent as it stands; the transfer library copies it and sends its length.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(impl.requestBody.size()));
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, impl.requestBody.c_str());
    const std::string type = "Content-Type: " + impl.contentType;
    if (type.find_first_of("\r\n") == std::string::npos) list = curl_slist_append(list, type.c_str());
  }
  if (impl.hasAuthentication) {
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(curl, CURLOPT_USERNAME, impl.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, impl.password.c_str());
  }
  for (const auto& [name, value] : impl.requestHeaders) {
    const std::string line = base::string::ToUtf8(name) + ": " + base::string::ToUtf8(value);
    // A header value cannot carry a line break into the request.
    if (line.find_first_of("\r\n") != std::string::npos) continue;
    list = curl_slist_append(list, line.c_str());
  }
  impl.headerList.reset(list);
  if (list) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
  if (!impl.userAgent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, impl.userAgent.c_str());
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, net_asynchttpfile::cStallSeconds);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Impl_t::OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &impl);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Impl_t::OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &impl);
  impl.reopens = 0;
  impl.bodyDelivered = false;
  const unsigned timeout =
      impl.connectionTimeoutMs > 0 ? impl.connectionTimeoutMs : net_asynchttpfile::cDefaultConnectionTimeoutMs;
  impl.timerDeadline = fnd::RunLoopClock_t::now() + std::chrono::milliseconds(timeout);
  impl.StartTimer(timeout);
  if (!impl.Begin()) {
    impl.StopTimer();
    BASE_THROW(HttpCommError_t, L"The transfer could not be started.");
  }
}

void AsyncHttpFile_t::CancelRequest() {
  mImpl->StopTransfer();
  mImpl->ResetAnswer();
  mImpl->client.RequestCancelled();
}

}  // namespace net
