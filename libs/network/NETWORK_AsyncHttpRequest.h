// An asynchronous HTTP request for the video sites' uploads: any method, request headers,
// a body from bytes or from an input stream of known length, the answer's status, headers
// and body, progress of the bytes sent, cancel, and one completion on the run loop of the
// thread that started it (the main thread in the program), which is never blocked.
//
// It runs on the transport's one run-loop driver under the transport's one TLS policy
// (peers and host names always verified). The body stream is made by the caller's factory
// and made again whenever the transfer must send the body anew (a 307 or 308 redirect
// resends it from its first byte), so a file is streamed from disk and never held in
// memory. A body may also come from a run-loop input stream of unknown length (the read
// end of a bound pair another object fills): it is then sent chunked, taken as its bytes
// arrive, and made anew from its factory when it must be sent again. The time-out is an idle interval: the transfer fails when no byte has moved for
// that long, however long the whole transfer takes. Nothing is logged of the address's
// query or of any header value.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "NETWORK_Http.h"  // TlsOptions_t

namespace fnd {
class InputStream_t;
}

namespace network {

struct AsyncHttpResponse_t {
  // The final answer's status; 0 when no answer came.
  long status = 0;
  // The final answer's header fields in order, names as sent.
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The value of the first field of that name (compared without case); empty when none.
  std::string Header(const std::string& name) const;
  bool HasHeader(const std::string& name) const;
};

// Why a request ended without an answer.
enum class AsyncHttpErrorKind_t : int {
  None = 0,
  TimedOut = 1,          // no byte moved for the idle time-out
  ConnectionFailed = 2,  // no connection, TLS refused, connection lost
  BodyFailed = 3,        // the body stream could not be made or read as announced
  TooLarge = 4,          // the answer's body went beyond its limit
  InvalidAddress = 5,    // no http or https address
};

struct AsyncHttpError_t {
  AsyncHttpErrorKind_t kind = AsyncHttpErrorKind_t::None;
  // The transfer library's description (host names at most; never a query or a header).
  std::string description;
};

class AsyncHttpRequest_t : public std::enable_shared_from_this<AsyncHttpRequest_t> {
 public:
  // A new input stream positioned at the body's first byte; null when it cannot be made.
  using BodyStreamFactory_t = std::function<std::unique_ptr<std::istream>()>;
  // A new run-loop input stream at the body's first byte, not yet opened; null when it
  // cannot be made.
  using BodyInputStreamFactory_t = std::function<std::shared_ptr<fnd::InputStream_t>()>;
  // (bytes sent so far, bytes of the whole body)
  using Progress_t = std::function<void(uint64_t, uint64_t)>;
  // The answer, or an error of a kind other than None and an empty answer.
  using Completion_t = std::function<void(const AsyncHttpResponse_t&, const AsyncHttpError_t&)>;

  // The largest answer body taken in.
  static constexpr size_t kMaxAnswerBytes = size_t{16} << 20;

  // method: "GET", "POST", "PUT", "PATCH", "DELETE" (or another token).
  static std::shared_ptr<AsyncHttpRequest_t> Create(std::string method, std::string address,
                                                    TlsOptions_t tls = TlsOptions_t());
  ~AsyncHttpRequest_t();
  AsyncHttpRequest_t(const AsyncHttpRequest_t&) = delete;
  AsyncHttpRequest_t& operator=(const AsyncHttpRequest_t&) = delete;

  // Adds a header field (sent as given; a "Content-Length" given here replaces the
  // transport's own).
  void AddHeader(const std::string& name, const std::string& value);
  void SetBody(std::string bytes);
  void SetBodyStream(BodyStreamFactory_t factory, uint64_t length);
  // A body of unknown length, sent chunked ("Transfer-Encoding: chunked") as the stream
  // gives its bytes; it ends where the stream ends. Progress then reports 0 as the whole.
  void SetBodyInputStream(BodyInputStreamFactory_t factory);
  // Idle time-out in seconds (whole seconds, at least 1); 60 when not set.
  void SetIdleTimeout(double seconds);
  void SetProgress(Progress_t progress);

  // Starts the transfer on the calling thread's run loop. The request keeps itself alive
  // until it completes or is cancelled; the completion runs once, on that loop, outside
  // the transfer library. A second Start is ignored.
  void Start(Completion_t completion);
  // Stops the transfer; nothing is reported after it (neither progress nor completion).
  void Cancel();
  bool Running() const;

 private:
  AsyncHttpRequest_t(std::string method, std::string address, TlsOptions_t tls);
  void PostFailure(AsyncHttpErrorKind_t kind, std::string description);
  struct Impl_t;
  std::unique_ptr<Impl_t> mImpl;
};

// Starts the request and runs the calling thread's run loop until it completes or the
// deadline passes: true, with its answer or error, when it completed; false, with the
// request cancelled, when the deadline came first.
bool StartAndWait(AsyncHttpRequest_t& request, std::chrono::steady_clock::time_point deadline,
                  AsyncHttpResponse_t& answer, AsyncHttpError_t& error);

}  // namespace network
