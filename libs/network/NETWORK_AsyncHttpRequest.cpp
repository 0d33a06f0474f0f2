#include "NETWORK_AsyncHttpRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <istream>

#include "FND_RunLoop.h"
#include "FND_Stream.h"
#include "NETWORK_TransferDriver.h"
#include "NETWORK_TransferPolicy.h"

namespace network {

namespace network_async_http_request {

constexpr long kDefaultIdleSeconds = 60;
// Bytes handed to the transfer library per read of the body: large enough that a fast
// link is not held back by the calls, small enough to stay a bounded buffer.
constexpr long kUploadBufferBytes = 512 * 1024;

bool SameNoCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return std::string();
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace network_async_http_request

namespace nahr = network_async_http_request;

std::string AsyncHttpResponse_t::Header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (nahr::SameNoCase(key, name)) return value;
  }
  return std::string();
}

bool AsyncHttpResponse_t::HasHeader(const std::string& name) const {
  return std::any_of(headers.begin(), headers.end(),
                     [&name](const auto& field) { return nahr::SameNoCase(field.first, name); });
}

struct AsyncHttpRequest_t::Impl_t : TransferDriverClient_t, fnd::StreamDelegate_t {
  std::string method;
  std::string address;
  TlsOptions_t tls;
  std::vector<std::pair<std::string, std::string>> headers;

  bool hasBody = false;
  std::string bytes;
  BodyStreamFactory_t factory;
  BodyInputStreamFactory_t inputFactory;
  uint64_t length = 0;
  long idleSeconds = nahr::kDefaultIdleSeconds;
  Progress_t progress;
  Completion_t completion;

  // The transfer.
  CURL* handle = nullptr;
  curl_slist* headerList = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  std::shared_ptr<TransferDriver_t> driver;
  std::shared_ptr<AsyncHttpRequest_t> self;  // the request keeps itself alive while it runs
  bool started = false;
  bool running = false;

  // The body as the transfer reads it: the current stream (or the bytes) and the position.
  std::unique_ptr<std::istream> stream;
  // A run-loop body: its stream, and whether the transfer waits for its next bytes.
  std::shared_ptr<fnd::InputStream_t> inputStream;
  bool paused = false;
  // The chunks handed to the transfer library and not yet wholly sent, and the wire and
  // body bytes of those that were: the library counts the chunks' framing as sent bytes,
  // progress counts body bytes only.
  std::deque<uint64_t> chunks;
  uint64_t chunkWireSent = 0;
  uint64_t chunkBodySent = 0;
  uint64_t position = 0;
  bool bodyFailed = false;

  AsyncHttpResponse_t response;
  bool tooLarge = false;
  uint64_t sent = 0;
  uint64_t reportedSent = 0;
  uint64_t received = 0;
  // The idle time-out: when a byte last moved, and the timer that looks at it.
  fnd::RunLoopClock_t::time_point lastActivity;
  std::shared_ptr<fnd::RunLoopTimer_t> idleTimer;
  bool finished = false;
  CURLcode result = CURLE_OK;

  ~Impl_t() override {
    DropInputStream();
    if (idleTimer) idleTimer->Invalidate();
    if (handle) {
      if (running && driver) driver->Stop(handle);
      curl_easy_cleanup(handle);
    }
    curl_slist_free_all(headerList);
  }

  void DropInputStream() {
    chunks.clear();
    chunkWireSent = 0;
    chunkBodySent = 0;
    paused = false;
    if (!inputStream) return;
    inputStream->SetDelegate(nullptr);
    inputStream->RemoveFromRunLoop();
    inputStream->Close();
    inputStream.reset();
  }

  // The body bytes among `wire` bytes sent of a chunked body: each chunk travels as its
  // size in hex and CR LF, its bytes, and CR LF.
  uint64_t ChunkedBodySent(uint64_t wire) {
    while (!chunks.empty()) {
      const uint64_t size = chunks.front();
      char hex[24];
      const auto header = static_cast<uint64_t>(std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(size))) + 2;
      const uint64_t left = wire > chunkWireSent ? wire - chunkWireSent : 0;
      if (left >= header + size + 2) {
        chunkWireSent += header + size + 2;
        chunkBodySent += size;
        chunks.pop_front();
        continue;
      }
      return chunkBodySent + (left > header ? std::min(left - header, size) : 0);
    }
    return chunkBodySent;
  }

  // A fresh body from its first byte (or from `offset`).
  bool OpenBody(uint64_t offset) {
    position = offset;
    if (inputFactory) {
      // A run-loop stream can only start again from its first byte.
      DropInputStream();
      if (offset != 0) return false;
      inputStream = inputFactory();
      if (!inputStream) return false;
      inputStream->SetDelegate(this);
      inputStream->ScheduleInRunLoop(fnd::RunLoop_t::Current(), fnd::kCommonRunLoopModes);
      inputStream->Open();
      return inputStream->Status() != fnd::StreamStatus_t::Error;
    }
    if (!factory) return offset <= bytes.size();
    stream = factory();
    if (!stream || !*stream) return false;
    if (offset > 0 && !stream->seekg(static_cast<std::streamoff>(offset))) return false;
    return true;
  }

  static size_t ReadBody(char* buffer, size_t size, size_t count, void* user) {
    auto& impl = *static_cast<Impl_t*>(user);
    if (impl.inputFactory) return impl.ReadInputStream(buffer, size * count);
    const uint64_t left = impl.length - std::min(impl.position, impl.length);
    const size_t want = static_cast<size_t>(std::min<uint64_t>(size * count, left));
    if (want == 0) return 0;
    size_t got = 0;
    if (impl.factory) {
      if (!impl.stream && !impl.OpenBody(impl.position)) {
        impl.bodyFailed = true;
        return CURL_READFUNC_ABORT;
      }
      impl.stream->read(buffer, static_cast<std::streamsize>(want));
      got = static_cast<size_t>(impl.stream->gcount());
    } else {
      got = std::min(want, impl.bytes.size() - static_cast<size_t>(impl.position));
      std::memcpy(buffer, impl.bytes.data() + impl.position, got);
    }
    // A body shorter than announced ends the transfer as failed, never as a short upload.
    if (got == 0) {
      impl.bodyFailed = true;
      return CURL_READFUNC_ABORT;
    }
    impl.position += got;
    return got;
  }

  // The body from the run-loop stream: what it holds now, a pause while it waits for its
  // writer (resumed by the stream's next event), the end where it ends.
  size_t ReadInputStream(char* buffer, size_t room) {
    if (room == 0) return 0;
    if (!inputStream && !OpenBody(position)) {
      bodyFailed = true;
      return CURL_READFUNC_ABORT;
    }
    const int64_t got = inputStream->Read(reinterpret_cast<uint8_t*>(buffer), room);
    if (got > 0) {
      position += static_cast<uint64_t>(got);
      chunks.push_back(static_cast<uint64_t>(got));
      return static_cast<size_t>(got);
    }
    if (got == 0) return 0;
    if (got == fnd::kStreamWouldBlock) {
      paused = true;
      return CURL_READFUNC_PAUSE;
    }
    bodyFailed = true;
    return CURL_READFUNC_ABORT;
  }

  void StreamHandleEvent(fnd::Stream_t& source, fnd::StreamEvent_t event) override {
    if (&source != inputStream.get() || !paused || !running) return;
    if (event == fnd::kStreamEventOpenCompleted) return;
    paused = false;
    lastActivity = fnd::RunLoopClock_t::now();
    curl_easy_pause(handle, CURLPAUSE_CONT);
  }

  static int SeekBody(void* user, curl_off_t offset, int origin) {
    auto& impl = *static_cast<Impl_t*>(user);
    if (origin != SEEK_SET || offset < 0) return CURL_SEEKFUNC_CANTSEEK;
    if (!impl.OpenBody(static_cast<uint64_t>(offset))) {
      impl.bodyFailed = true;
      return CURL_SEEKFUNC_FAIL;
    }
    return CURL_SEEKFUNC_OK;
  }

  static size_t WriteAnswer(char* data, size_t size, size_t count, void* user) {
    auto& impl = *static_cast<Impl_t*>(user);
    const size_t n = size * count;
    if (n > kMaxAnswerBytes - impl.response.body.size()) {
      impl.tooLarge = true;
      return 0;
    }
    impl.response.body.append(data, n);
    return n;
  }

  static size_t HeaderLine(char* data, size_t size, size_t count, void* user) {
    auto& impl = *static_cast<Impl_t*>(user);
    const size_t n = size * count;
    const std::string line(data, n);
    impl.lastActivity = fnd::RunLoopClock_t::now();
    if (line.rfind("HTTP/", 0) == 0) {
      // A new answer (after a redirect or an interim 100): only the last one's fields count.
      impl.response.headers.clear();
      impl.response.body.clear();
    } else if (const auto colon = line.find(':'); colon != std::string::npos) {
      impl.response.headers.emplace_back(nahr::Trim(line.substr(0, colon)), nahr::Trim(line.substr(colon + 1)));
    }
    return n;
  }

  static int Progressed(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
    auto& impl = *static_cast<Impl_t*>(user);
    uint64_t up = uploaded >= 0 ? static_cast<uint64_t>(uploaded) : impl.sent;
    if (impl.inputFactory && uploaded >= 0) up = impl.ChunkedBodySent(up);
    const uint64_t down = downloaded >= 0 ? static_cast<uint64_t>(downloaded) : impl.received;
    if (up != impl.sent || down != impl.received) impl.lastActivity = fnd::RunLoopClock_t::now();
    impl.sent = up;
    impl.received = down;
    return 0;
  }

  // Fails the transfer when no byte has moved for the idle time-out, however long the
  // transfer has run as a whole.
  void CheckIdle() {
    if (!running || finished) return;
    if (fnd::RunLoopClock_t::now() - lastActivity < std::chrono::seconds(idleSeconds)) return;
    std::snprintf(errorBuffer, sizeof errorBuffer, "no data moved for %ld seconds", idleSeconds);
    Finished(CURLE_OPERATION_TIMEDOUT);
    Deliver();
  }

  void Finished(int code) override {
    result = static_cast<CURLcode>(code);
    finished = true;
  }

  bool Pending() const override { return finished || (progress && sent != reportedSent); }

  void Deliver() override {
    const std::shared_ptr<AsyncHttpRequest_t> keep = self;
    if (progress && sent != reportedSent) {
      reportedSent = sent;
      progress(sent, length);
      if (!running) return;  // cancelled by the progress handler
    }
    if (!finished) return;
    driver->Stop(handle);
    running = false;
    if (idleTimer) idleTimer->Invalidate();

    AsyncHttpError_t error;
    if (tooLarge) {
      error.kind = AsyncHttpErrorKind_t::TooLarge;
    } else if (bodyFailed) {
      error.kind = AsyncHttpErrorKind_t::BodyFailed;
    } else if (result == CURLE_OPERATION_TIMEDOUT) {
      error.kind = AsyncHttpErrorKind_t::TimedOut;
    } else if (result != CURLE_OK) {
      error.kind = AsyncHttpErrorKind_t::ConnectionFailed;
    }
    if (error.kind != AsyncHttpErrorKind_t::None) {
      error.description = errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(result));
      response = AsyncHttpResponse_t();
    } else {
      curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.status);
    }
    stream.reset();
    DropInputStream();
    Completion_t done = std::move(completion);
    progress = nullptr;
    self.reset();
    if (done) done(response, error);
  }

  void Configure() {
    handle = curl_easy_init();
    ApplyTransferPolicy(handle, address, tls, errorBuffer);
    const bool upload = hasBody || method == "PUT" || method == "POST" || method == "PATCH";
    if (method == "GET") {
      curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
      curl_easy_setopt(handle, CURLOPT_NOBODY, 1L);
    } else {
      curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    if (upload) {
      curl_easy_setopt(handle, CURLOPT_UPLOAD, 1L);
      // A body of unknown length goes chunked.
      curl_easy_setopt(handle, CURLOPT_INFILESIZE_LARGE,
                       inputFactory ? curl_off_t{-1} : static_cast<curl_off_t>(length));
      curl_easy_setopt(handle, CURLOPT_READFUNCTION, &Impl_t::ReadBody);
      curl_easy_setopt(handle, CURLOPT_READDATA, this);
      curl_easy_setopt(handle, CURLOPT_SEEKFUNCTION, &Impl_t::SeekBody);
      curl_easy_setopt(handle, CURLOPT_SEEKDATA, this);
      curl_easy_setopt(handle, CURLOPT_UPLOAD_BUFFERSIZE, nahr::kUploadBufferBytes);
      // The body goes at once rather than after a wait for "100 Continue".
      headerList = curl_slist_append(headerList, "Expect:");
    }
    for (const auto& [name, value] : headers) {
      headerList = curl_slist_append(headerList, (name + ": " + value).c_str());
    }
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headerList);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Impl_t::WriteAnswer);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &Impl_t::HeaderLine);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Impl_t::Progressed);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, idleSeconds);
  }
};

std::shared_ptr<AsyncHttpRequest_t> AsyncHttpRequest_t::Create(std::string method, std::string address,
                                                               TlsOptions_t tls) {
  return std::shared_ptr<AsyncHttpRequest_t>(
      new AsyncHttpRequest_t(std::move(method), std::move(address), std::move(tls)));
}

AsyncHttpRequest_t::AsyncHttpRequest_t(std::string method, std::string address, TlsOptions_t tls)
    : mImpl(std::make_unique<Impl_t>()) {
  mImpl->method = std::move(method);
  mImpl->address = std::move(address);
  mImpl->tls = std::move(tls);
}

AsyncHttpRequest_t::~AsyncHttpRequest_t() = default;

void AsyncHttpRequest_t::AddHeader(const std::string& name, const std::string& value) {
  mImpl->headers.emplace_back(name, value);
}

void AsyncHttpRequest_t::SetBody(std::string bytes) {
  mImpl->hasBody = true;
  mImpl->factory = nullptr;
  mImpl->inputFactory = nullptr;
  mImpl->length = bytes.size();
  mImpl->bytes = std::move(bytes);
}

void AsyncHttpRequest_t::SetBodyStream(BodyStreamFactory_t factory, uint64_t length) {
  mImpl->hasBody = true;
  mImpl->bytes.clear();
  mImpl->factory = std::move(factory);
  mImpl->inputFactory = nullptr;
  mImpl->length = length;
}

void AsyncHttpRequest_t::SetBodyInputStream(BodyInputStreamFactory_t factory) {
  mImpl->hasBody = true;
  mImpl->bytes.clear();
  mImpl->factory = nullptr;
  mImpl->inputFactory = std::move(factory);
  mImpl->length = 0;
}

void AsyncHttpRequest_t::SetIdleTimeout(double seconds) {
  mImpl->idleSeconds = seconds >= 1.0 && seconds < 1e6 ? static_cast<long>(seconds) : 1L;
}

void AsyncHttpRequest_t::SetProgress(Progress_t progress) { mImpl->progress = std::move(progress); }

void AsyncHttpRequest_t::Start(Completion_t completion) {
  Impl_t& impl = *mImpl;
  if (impl.started) return;
  impl.started = true;
  impl.completion = std::move(completion);
  impl.self = shared_from_this();
  impl.driver = TransferDriver_t::ForCurrentLoop();
  if (!IsHttpAddress(impl.address)) {
    PostFailure(AsyncHttpErrorKind_t::InvalidAddress, "not an http or https address");
    return;
  }
  impl.Configure();
  // A run-loop body is opened now, so that its writer can fill it while the connection is
  // made.
  if (impl.inputFactory && !impl.OpenBody(0)) {
    impl.DropInputStream();
    PostFailure(AsyncHttpErrorKind_t::BodyFailed, "the body stream could not be opened");
    return;
  }
  impl.lastActivity = fnd::RunLoopClock_t::now();
  impl.running = impl.driver->Start(impl.handle, impl);
  if (!impl.running) {
    PostFailure(AsyncHttpErrorKind_t::ConnectionFailed, "the transfer could not be started");
    return;
  }
  // The transfer library's own low-speed check averages over several seconds, so a burst
  // followed by silence would pass; the idle time is watched here instead.
  std::weak_ptr<AsyncHttpRequest_t> weak = impl.self;
  impl.idleTimer = fnd::RunLoop_t::Current().AddTimer(std::chrono::milliseconds(200), true, [weak] {
    if (const std::shared_ptr<AsyncHttpRequest_t> request = weak.lock()) request->mImpl->CheckIdle();
  });
}

// An end that comes before any transfer, reported on the loop like every other end,
// never from inside Start.
void AsyncHttpRequest_t::PostFailure(AsyncHttpErrorKind_t kind, std::string description) {
  std::weak_ptr<AsyncHttpRequest_t> weak = mImpl->self;
  fnd::RunLoop_t::Current().Post([weak, kind, description] {
    const std::shared_ptr<AsyncHttpRequest_t> request = weak.lock();
    if (!request || !request->mImpl->self) return;  // cancelled meanwhile
    Completion_t done = std::move(request->mImpl->completion);
    request->mImpl->self.reset();
    AsyncHttpError_t error;
    error.kind = kind;
    error.description = description;
    if (done) done(AsyncHttpResponse_t(), error);
  });
}

void AsyncHttpRequest_t::Cancel() {
  Impl_t& impl = *mImpl;
  const std::shared_ptr<AsyncHttpRequest_t> keep = std::move(impl.self);
  impl.completion = nullptr;
  impl.progress = nullptr;
  if (impl.running && impl.driver) impl.driver->Stop(impl.handle);
  impl.running = false;
  if (impl.idleTimer) impl.idleTimer->Invalidate();
  impl.stream.reset();
  impl.DropInputStream();
}

bool AsyncHttpRequest_t::Running() const { return mImpl->running; }

bool StartAndWait(AsyncHttpRequest_t& request, std::chrono::steady_clock::time_point deadline,
                  AsyncHttpResponse_t& answer, AsyncHttpError_t& error) {
  bool done = false;
  request.Start([&](const AsyncHttpResponse_t& r, const AsyncHttpError_t& e) {
    answer = r;
    error = e;
    done = true;
  });
  if (fnd::RunLoop_t::Current().RunUntil([&] { return done; }, deadline)) return true;
  request.Cancel();
  return false;
}

}  // namespace network
