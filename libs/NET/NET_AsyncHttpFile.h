// One asynchronous HTTP request on the run loop of the thread that makes it. The transfer
// runs inside the transport's event-driven interface, driven by that run loop (its sockets
// are watched as run-loop sources, its time-outs are run-loop timers), so the client hears
// of the request only on that thread, never from inside the transfer library.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "GLO_Optional.h"
#include "GLO_SmartPtr.h"

namespace net {

class HttpConnection_t;

// The request verbs by their numbers.
enum class HttpCommand_t : int {
  Head = 0,
  Get = 1,
  Post = 2,
  Put = 3,
  Delete = 4,
  Trace = 5,
  Options = 6,
  Connect = 7,
};

// The status line of an answer: its code and the text after it.
struct HttpStatus_t {
  int code = 0;
  std::wstring text;
};

// What an asynchronous request reports, always on the thread that made the request.
class AsyncHttpClientIntf_t {
 public:
  virtual ~AsyncHttpClientIntf_t();
  // The final answer's status line and headers have arrived; the content length when the
  // answer names one.
  virtual void ResponseAvailable(HttpStatus_t const& status, glo::Optional_t<unsigned long long> const& contentLength) = 0;
  // Body bytes of an answer with status 200, in order.
  virtual void DataAvailable(unsigned char const* bytes, long count) = 0;
  // The transfer ended; ok is true exactly when the status was 200.
  virtual void DownloadComplete(bool ok) = 0;
  virtual void AuthenticationFailed() = 0;
  virtual void ConnectionFailed() = 0;
  virtual void ConnectionTimedOut() = 0;
  virtual void RequestCancelled() = 0;
};

// Own a request through glo::SmartPtr_t: while it reports, the request keeps itself alive,
// and once its callback finds that nobody else holds it any more it stops the transfer and
// reports nothing further.
class AsyncHttpFile_t : public glo::RefCounter_t {
 public:
  using HeaderMap_t = std::map<std::wstring, std::wstring>;

  // A request on the connection's server reporting to `client`, which must outlive the
  // request's reports. The connection time-out bounds the wait from SendRequest until
  // the answer's body (or its end) begins to arrive, 10000 ms when 0; on expiry the
  // transfer stops and the client hears ConnectionTimedOut. The second duration is kept
  // for the caller and not used here.
  AsyncHttpFile_t(HttpConnection_t const& connection, AsyncHttpClientIntf_t& client, unsigned connectionTimeoutMs,
                  unsigned secondDurationMs);
  ~AsyncHttpFile_t() override;
  AsyncHttpFile_t(const AsyncHttpFile_t&) = delete;
  AsyncHttpFile_t& operator=(const AsyncHttpFile_t&) = delete;

  // Sets the address and verb. An absolute address (one that CrackUrl splits) is used as
  // it stands, any other is taken relative to the connection's server; characters that
  // may not stand in an address are percent-escaped (UTF-8). Throws InvalidFileUrl_t for
  // an address that is then no http or https URL.
  void OpenURL(std::wstring const& address, HttpCommand_t verb);
  // The header fields sent with the request.
  void RequestHeaders(HeaderMap_t const& headers);
  // HTTP basic authentication with the user and password, sent with the request itself
  // (not after a challenge). Credentials never travel in clear text: an opened address
  // that is not https throws InvalidFileUrl_t, as does calling this before OpenURL.
  void AddAuthentication(std::wstring const& user, std::wstring const& password);
  // The request body and its "Content-Type"; "Content-Length" is the byte count.
  void RequestBody(std::wstring const& contentType, unsigned char const* bytes, int count);
  // The final answer's header fields, names upper-cased; empty before the answer came.
  HeaderMap_t ResponseHeaders() const;
  // Starts the transfer and the connection timer. A transfer error before any body byte
  // reached the client starts the transfer again, up to 7 times, before ConnectionFailed;
  // a 407 answer (a proxy asking for credentials, which the program has none of) reports
  // AuthenticationFailed. At the end the client hears DownloadComplete. Throws
  // InvalidFileUrl_t when no address was opened.
  void SendRequest();
  // Stops the transfer and the timer, and calls the client's RequestCancelled.
  void CancelRequest();

  unsigned ConnectionTimeout() const;
  unsigned SecondDuration() const;

 private:
  struct Impl_t;
  friend struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
};

}  // namespace net
