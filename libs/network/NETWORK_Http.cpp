#include "NETWORK_Http.h"
#include "NETWORK_TransferPolicy.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <iconv.h>
#include <openssl/crypto.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <thread>

#include "BASE_String.h"
#include "FND_RunLoop.h"
#include "THR_ExitGate.h"

namespace network {

HttpResponseIntf_t::~HttpResponseIntf_t() = default;
HttpRequestIntf_t::~HttpRequestIntf_t() = default;
HttpFileDownloaderDelegateIntf_t::~HttpFileDownloaderDelegateIntf_t() = default;
HttpFileDownloaderIntf_t::~HttpFileDownloaderIntf_t() = default;
FactoryIntf_t::~FactoryIntf_t() = default;

namespace network_http {

void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter_t {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using Easy_t = std::unique_ptr<CURL, EasyDeleter_t>;

struct ListDeleter_t {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using List_t = std::unique_ptr<curl_slist, ListDeleter_t>;

// The scheme of an address that parses as a URL, lower-cased; empty otherwise.
std::string SchemeOf(const std::string& address) {
  CURLU* url = curl_url();
  if (!url) return std::string();
  char* scheme = nullptr;
  std::string result;
  if (curl_url_set(url, CURLUPART_URL, address.c_str(), 0) == CURLUE_OK &&
      curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK && scheme) {
    result = scheme;
    for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  curl_free(scheme);
  curl_url_cleanup(url);
  return result;
}

void CommonOptions(CURL* curl, const std::string& address, const TlsOptions_t& tls, char* errorBuffer) {
  ApplyTransferPolicy(curl, address, tls, errorBuffer);
}

bool IsHttpAddress(const std::string& address) { return network::IsHttpAddress(address); }

// An answer's body as it arrives, decompressed, up to its limit.
struct Body_t {
  std::string data;
  size_t limit = 0;
  bool tooLarge = false;
};

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
  auto& body = *static_cast<Body_t*>(user);
  const size_t bytes = size * count;
  if (bytes > body.limit - body.data.size()) {
    // Taking less than was given ends the transfer before anything more is expanded.
    body.tooLarge = true;
    return 0;
  }
  body.data.append(data, bytes);
  return bytes;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The "charset" parameter of a Content-Type value, lower-cased and unquoted.
std::string CharsetOf(const char* contentType) {
  if (!contentType) return std::string();
  const std::string type = Lower(contentType);
  const auto at = type.find("charset=");
  if (at == std::string::npos) return std::string();
  std::string charset = type.substr(at + 8);
  const auto end = charset.find_first_of("; \t");
  if (end != std::string::npos) charset.erase(end);
  if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"') charset = charset.substr(1, charset.size() - 2);
  return charset;
}

// The body converted to UTF-8 from the named character set; unchanged when it names
// UTF-8 or none, or when the conversion is unknown or fails. The text is converted a
// block at a time, so the result takes only the room it needs.
std::string ToUtf8(const std::string& body, const std::string& charset) {
  if (charset.empty() || charset == "utf-8" || charset == "utf8" || charset == "us-ascii") return body;
  iconv_t cd = iconv_open("UTF-8", charset.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return body;
  std::string out;
  char block[16384];
  char* in = const_cast<char*>(body.data());
  size_t inLeft = body.size();
  bool failed = false;
  for (bool flushed = false; !flushed && !failed;) {
    char* outPtr = block;
    size_t outLeft = sizeof block;
    // Once the input is used up, a last call writes what a stateful encoding still holds.
    const size_t result = inLeft > 0 ? iconv(cd, &in, &inLeft, &outPtr, &outLeft)
                                     : iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    if (result == static_cast<size_t>(-1) && errno != E2BIG) failed = true;
    out.append(block, static_cast<size_t>(outPtr - block));
    if (result != static_cast<size_t>(-1) && inLeft == 0 && outPtr == block) flushed = true;
  }
  iconv_close(cd);
  if (failed) return body;
  return out;
}

class HttpResponse_t : public HttpResponseIntf_t {
 public:
  HttpResponse_t(unsigned status, std::string data) : mStatus(status), mData(std::move(data)) {}
  unsigned StatusCode() const override { return mStatus; }
  std::string Data() const override { return mData; }

 private:
  unsigned mStatus;
  std::string mData;
};

class HttpRequest_t : public HttpRequestIntf_t {
 public:
  HttpRequest_t(std::string address, HttpMethod_t method, std::string body, TlsOptions_t tls, size_t limit)
      : mAddress(std::move(address)), mMethod(method), mBody(std::move(body)), mTls(std::move(tls)), mLimit(limit) {}

  std::unique_ptr<HttpResponseIntf_t> SendSynchronously(unsigned timeoutSeconds) override {
    GlobalInit();
    Easy_t curl(curl_easy_init());
    if (!curl || !IsHttpAddress(mAddress)) return nullptr;
    char errorBuffer[CURL_ERROR_SIZE];
    CommonOptions(curl.get(), mAddress, mTls, errorBuffer);
    List_t headers(curl_slist_append(nullptr, "Accept-Encoding: *"));
    curl_slist_append(headers.get(), "Accept-Language: *");
    // Decode compressed answers; the header above replaces the one this would send.
    curl_easy_setopt(curl.get(), CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    if (timeoutSeconds > 0) curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));
    switch (mMethod) {
      case HttpMethod_t::Get:
        curl_easy_setopt(curl.get(), CURLOPT_HTTPGET, 1L);
        break;
      case HttpMethod_t::Head:
        curl_easy_setopt(curl.get(), CURLOPT_NOBODY, 1L);
        break;
      default:
        curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, MethodName(mMethod));
        break;
    }
    if (mMethod != HttpMethod_t::Get && mMethod != HttpMethod_t::Head && !mBody.empty()) {
      curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, mBody.data());
      curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(mBody.size()));
    }
    Body_t body;
    body.limit = mLimit;
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
    // The transfer stops when the process's exit begins: a background thread waiting here
    // would otherwise go on inside the TLS library while the exit cleans it up.
    curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, &StopAtExit);
    const CURLcode result = curl_easy_perform(curl.get());
    if (result != CURLE_OK || body.tooLarge) return std::make_unique<HttpResponse_t>(0, std::string());
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    // A status line the transfer could not read as a status (a damaged answer) is no answer:
    // status 0, and no body either.
    if (status < 100 || status > 599) return std::make_unique<HttpResponse_t>(0, std::string());
    const char* contentType = nullptr;
    curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_TYPE, &contentType);
    return std::make_unique<HttpResponse_t>(static_cast<unsigned>(status),
                                            ToUtf8(body.data, CharsetOf(contentType)));
  }

 private:
  static int StopAtExit(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A non-zero answer stops the transfer at once.
    return thr::exit_gate::Closing() ? 1 : 0;
  }

  static const char* MethodName(HttpMethod_t method) {
    switch (method) {
      case HttpMethod_t::Get: return "GET";
      case HttpMethod_t::Head: return "HEAD";
      case HttpMethod_t::Post: return "POST";
      case HttpMethod_t::Put: return "PUT";
      case HttpMethod_t::Delete: return "DELETE";
      case HttpMethod_t::Trace: return "TRACE";
      case HttpMethod_t::Connect: return "CONNECT";
    }
    return "GET";
  }

  std::string mAddress;
  HttpMethod_t mMethod;
  std::string mBody;
  TlsOptions_t mTls;
  size_t mLimit;
};

// Shared by a downloader, its transfer thread and the report posted to the run loop.
struct DownloadState_t {
  std::atomic<bool> cancel{false};
  std::atomic<bool> alive{true};
};

struct Outcome_t {
  HttpFileDownloaderDelegateIntf_t::ErrorType_t type = HttpFileDownloaderDelegateIntf_t::None;
  std::string description;
};

// One transfer into a file: the body of a 200 replaces the file, the body of a 206 is
// written at the offset its Content-Range names. The file never grows beyond the limit.
class Transfer_t {
 public:
  Transfer_t(std::string address, std::string path, TlsOptions_t tls, unsigned long long limit,
             std::shared_ptr<DownloadState_t> state)
      : mAddress(std::move(address)),
        mPath(std::move(path)),
        mTls(std::move(tls)),
        mLimit(limit),
        mState(std::move(state)) {}
  ~Transfer_t() {
    if (mFd >= 0) close(mFd);
  }

  Outcome_t Run() {
    GlobalInit();
    struct stat info {};
    const bool exists = lstat(mPath.c_str(), &info) == 0;
    if (exists) {
      // Only a regular file is resumed; a link planted at the path is never followed.
      mFd = open(mPath.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
      if (mFd < 0) return {HttpFileDownloaderDelegateIntf_t::Failed, std::strerror(errno)};
      if (fstat(mFd, &info) != 0) return {HttpFileDownloaderDelegateIntf_t::Failed, std::strerror(errno)};
      if (!S_ISREG(info.st_mode)) return {HttpFileDownloaderDelegateIntf_t::Failed, std::strerror(EINVAL)};
      mExistingSize = static_cast<unsigned long long>(info.st_size);
    } else {
      std::error_code error;
      const auto parent = std::filesystem::path(mPath).parent_path();
      if (!parent.empty()) std::filesystem::create_directories(parent, error);
      // A new file is the user's alone, and one that appeared since the check is not ours.
      mFd = open(mPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
      if (mFd < 0) return {HttpFileDownloaderDelegateIntf_t::Failed, std::strerror(errno)};
    }

    Easy_t curl(curl_easy_init());
    if (!curl) return {HttpFileDownloaderDelegateIntf_t::Failed, "The transfer could not be set up."};
    mCurl = curl.get();
    char errorBuffer[CURL_ERROR_SIZE];
    CommonOptions(mCurl, mAddress, mTls, errorBuffer);
    curl_easy_setopt(mCurl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(mCurl, CURLOPT_CONNECTTIMEOUT, 30L);
    // The 30-second time-out bounds the silence on the line, not the whole transfer.
    curl_easy_setopt(mCurl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(mCurl, CURLOPT_LOW_SPEED_TIME, 30L);
    List_t headers;
    std::string range;
    if (exists) {
      range = "Range: bytes=" + std::to_string(mExistingSize) + "-";
      headers.reset(curl_slist_append(nullptr, range.c_str()));
      curl_easy_setopt(mCurl, CURLOPT_HTTPHEADER, headers.get());
    }
    curl_easy_setopt(mCurl, CURLOPT_HEADERFUNCTION, &Transfer_t::OnHeader);
    curl_easy_setopt(mCurl, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(mCurl, CURLOPT_WRITEFUNCTION, &Transfer_t::OnBody);
    curl_easy_setopt(mCurl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(mCurl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(mCurl, CURLOPT_XFERINFOFUNCTION, &Transfer_t::OnProgress);
    curl_easy_setopt(mCurl, CURLOPT_XFERINFODATA, this);

    const CURLcode result = curl_easy_perform(mCurl);
    if (mState->cancel.load()) return {HttpFileDownloaderDelegateIntf_t::Cancelled, kDownloadCanceledText};
    if (mBadRange) return {HttpFileDownloaderDelegateIntf_t::Failed, kUnexpectedStatusText};
    if (mWriteError) return {HttpFileDownloaderDelegateIntf_t::Failed, mWriteErrorText};
    if (result != CURLE_OK) {
      return {HttpFileDownloaderDelegateIntf_t::Failed, errorBuffer[0] ? errorBuffer : curl_easy_strerror(result)};
    }
    long status = 0;
    curl_easy_getinfo(mCurl, CURLINFO_RESPONSE_CODE, &status);
    if (status == 200) {
      // An empty body never reached OnBody: the file must still end up empty.
      if (!mPrepared && ftruncate(mFd, 0) != 0) return {HttpFileDownloaderDelegateIntf_t::Failed, std::strerror(errno)};
      return {};
    }
    if (status == 206) {
      curl_off_t length = -1;
      curl_easy_getinfo(mCurl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
      if (length == 0 || mRangeTotal == 0) return {HttpFileDownloaderDelegateIntf_t::Failed, kZeroFileSizeText};
      return {};
    }
    if (status == 416) return {};
    return {HttpFileDownloaderDelegateIntf_t::Failed, kUnexpectedStatusText};
  }

 private:
  static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& self = *static_cast<Transfer_t*>(user);
    const std::string line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
      self.mContentRange.clear();
    } else if (Lower(line.substr(0, 14)) == "content-range:") {
      self.mContentRange = line.substr(14);
    }
    return size * count;
  }

  // Reads "bytes <first>-<last>/<total>"; false when the value does not have that form.
  bool ParseContentRange(unsigned long long& first) {
    const auto at = mContentRange.find("bytes");
    if (at == std::string::npos) return false;
    const char* text = mContentRange.c_str() + at + 5;
    char* end = nullptr;
    errno = 0;
    first = std::strtoull(text, &end, 10);
    if (end == text || errno != 0 || *end != '-') return false;
    const auto slash = mContentRange.find('/', at);
    if (slash != std::string::npos) {
      const char* total = mContentRange.c_str() + slash + 1;
      if (*total != '*') mRangeTotal = static_cast<long long>(std::strtoull(total, nullptr, 10));
    }
    return true;
  }

  // Whether a file that ends at `end` fits the limit and the free space of the volume;
  // the file is left as it is when not.
  bool Fits(unsigned long long end) {
    if (end > mLimit) return Fail(kTooLargeText);
    if (end <= mExistingSize) return true;
    struct statvfs volume {};
    if (fstatvfs(mFd, &volume) != 0) return true;  // nothing known: writing will tell
    const unsigned long long available = static_cast<unsigned long long>(volume.f_bavail) * volume.f_frsize;
    if (end - mExistingSize > available) return Fail(kNoSpaceText);
    return true;
  }

  // Makes the file ready for the body of the answer whose headers just ended.
  bool Prepare() {
    mPrepared = true;
    long status = 0;
    curl_easy_getinfo(mCurl, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t length = -1;
    curl_easy_getinfo(mCurl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (status == 200) {
      if (length > 0 && !Fits(static_cast<unsigned long long>(length))) return false;
      mWriting = true;
      mOffset = 0;
      return ftruncate(mFd, 0) == 0 || Fail();
    }
    if (status == 206) {
      unsigned long long first = 0;
      // A part that starts beyond what is on disk would leave a hole in the file.
      if (!ParseContentRange(first) || first > mExistingSize) {
        mBadRange = true;
        return false;
      }
      if (length > 0 && !Fits(first + static_cast<unsigned long long>(length))) return false;
      mWriting = true;
      mOffset = first;
      return ftruncate(mFd, static_cast<off_t>(first)) == 0 || Fail();
    }
    return true;  // another status: the body is read and dropped
  }

  bool Fail(const char* text = nullptr) {
    mWriteError = true;
    mWriteErrorText = text ? text : std::strerror(errno);
    return false;
  }

  static size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& self = *static_cast<Transfer_t*>(user);
    const size_t bytes = size * count;
    if (!self.mPrepared && !self.Prepare()) return 0;
    if (!self.mWriting) return bytes;
    // A body longer than announced, or with no length at all, stops at the limit.
    if (bytes > self.mLimit || self.mOffset > self.mLimit - bytes) {
      self.Fail(kTooLargeText);
      return 0;
    }
    size_t done = 0;
    while (done < bytes) {
      const ssize_t written = pwrite(self.mFd, data + done, bytes - done, static_cast<off_t>(self.mOffset));
      if (written < 0) {
        if (errno == EINTR) continue;
        self.Fail();
        return 0;
      }
      done += static_cast<size_t>(written);
      self.mOffset += static_cast<unsigned long long>(written);
    }
    return bytes;
  }

  static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A non-zero answer stops the transfer at once.
    return static_cast<Transfer_t*>(user)->mState->cancel.load() ? 1 : 0;
  }

  std::string mAddress;
  std::string mPath;
  TlsOptions_t mTls;
  unsigned long long mLimit;
  std::shared_ptr<DownloadState_t> mState;
  CURL* mCurl = nullptr;
  int mFd = -1;
  unsigned long long mExistingSize = 0;
  unsigned long long mOffset = 0;
  long long mRangeTotal = -1;
  std::string mContentRange;
  bool mPrepared = false;
  bool mWriting = false;
  bool mBadRange = false;
  bool mWriteError = false;
  std::string mWriteErrorText;
};

class HttpFileDownloader_t : public HttpFileDownloaderIntf_t {
 public:
  HttpFileDownloader_t(std::string address, std::string path, TlsOptions_t tls, unsigned long long limit)
      : mId(base::system::CreateStringGUID()),
        mAddress(std::move(address)),
        mPath(std::move(path)),
        mTls(std::move(tls)),
        mLimit(limit),
        mState(std::make_shared<DownloadState_t>()) {}

  // Stops a running transfer and waits for its thread; a report already posted to the
  // run loop then reaches nothing.
  ~HttpFileDownloader_t() override {
    mState->cancel.store(true);
    if (mThread.joinable()) mThread.join();
    mState->alive.store(false);
  }

  std::string const& Id() const override { return mId; }

  void Start(HttpFileDownloaderDelegateIntf_t& delegate) override {
    if (mThread.joinable()) return;
    auto loop = fnd::RunLoop_t::CurrentRef();
    mThread = std::thread([this, loop, state = mState, delegate = &delegate] {
      Transfer_t transfer(mAddress, mPath, mTls, mLimit, state);
      Outcome_t outcome = transfer.Run();
      loop->Post([state, delegate, outcome, id = mId, path = mPath] {
        if (!state->alive.load()) return;
        // A cancel that came after the transfer ended still ends it as cancelled.
        if (state->cancel.load()) {
          delegate->DownloadFailed(id, HttpFileDownloaderDelegateIntf_t::Cancelled, kDownloadCanceledText);
        } else if (outcome.type == HttpFileDownloaderDelegateIntf_t::None) {
          delegate->DownloadCompleted(id, path);
        } else {
          delegate->DownloadFailed(id, outcome.type, outcome.description);
        }
      });
    });
  }

  void Cancel() override { mState->cancel.store(true); }

 private:
  const std::string mId;
  const std::string mAddress;
  const std::string mPath;
  const TlsOptions_t mTls;
  const unsigned long long mLimit;
  std::shared_ptr<DownloadState_t> mState;
  std::thread mThread;
};

// The body of a synchronous download into an open file, up to its limit.
struct FileBody_t {
  int fd = -1;
  unsigned long long written = 0;
  unsigned long long limit = 0;
  bool tooLarge = false;
  bool writeError = false;
};

size_t WriteFileBody(char* data, size_t size, size_t count, void* user) {
  auto& body = *static_cast<FileBody_t*>(user);
  const size_t bytes = size * count;
  if (bytes > body.limit || body.written > body.limit - bytes) {
    body.tooLarge = true;
    return 0;
  }
  size_t done = 0;
  while (done < bytes) {
    const ssize_t n = write(body.fd, data + done, bytes - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      body.writeError = true;
      return 0;
    }
    done += static_cast<size_t>(n);
  }
  body.written += bytes;
  return bytes;
}

}  // namespace network_http

void InitTransferLibrary() { network_http::GlobalInit(); }

void ReleaseThreadTlsState() { OPENSSL_thread_stop(); }

bool DownloadToFile(std::string const& address, std::string const& path, TlsOptions_t const& tls,
                    unsigned long long limitBytes, unsigned stallSeconds, std::string* error) {
  auto fail = [&](std::string const& text) {
    if (error) *error = text;
    return false;
  };
  if (!IsHttpAddress(address)) return fail("Only http and https addresses are fetched.");
  network_http::GlobalInit();
  network_http::Easy_t curl(curl_easy_init());
  if (!curl) return fail("The transfer could not be set up.");
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return fail(std::strerror(errno));
  network_http::FileBody_t body;
  body.fd = fd;
  body.limit = limitBytes;
  char errorBuffer[CURL_ERROR_SIZE];
  ApplyTransferPolicy(curl.get(), address, tls, errorBuffer);
  curl_easy_setopt(curl.get(), CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, static_cast<long>(stallSeconds));
  // The time-out bounds the silence on the line, not the whole transfer.
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, static_cast<long>(stallSeconds));
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &network_http::WriteFileBody);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &body);
  const CURLcode result = curl_easy_perform(curl.get());
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  std::string text;
  if (body.tooLarge) {
    text = kTooLargeText;
  } else if (body.writeError) {
    text = std::strerror(errno);
  } else if (result != CURLE_OK) {
    text = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
  } else if (status < 200 || status > 299) {
    text = kUnexpectedStatusText;
  }
  if (!text.empty()) {
    // Nothing of a failed download is kept.
    if (ftruncate(fd, 0) != 0) text += " (the file could not be emptied)";
    close(fd);
    return fail(text);
  }
  if (close(fd) != 0) return fail(std::strerror(errno));
  return true;
}

// What every transfer shares: http and https only, at most 7 redirects, peer and host
// name verified, no signals from the resolver. A redirect never leaves TLS: only an
// address that is plainly http may be sent on to http.
void ApplyTransferPolicy(void* handle, const std::string& address, const TlsOptions_t& tls, char* errorBuffer) {
  CURL* curl = static_cast<CURL*>(handle);
  curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, network_http::SchemeOf(address) == "http" ? "http,https" : "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 7L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!tls.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, tls.caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  errorBuffer[0] = 0;
}

bool IsHttpAddress(const std::string& address) {
  const std::string scheme = network_http::SchemeOf(address);
  return scheme == "http" || scheme == "https";
}

Factory_t::Factory_t() { network_http::GlobalInit(); }

Factory_t::Factory_t(TlsOptions_t tls) : mTls(std::move(tls)) { network_http::GlobalInit(); }

Factory_t::Factory_t(TlsOptions_t tls, TransferLimits_t limits) : mTls(std::move(tls)), mLimits(limits) {
  network_http::GlobalInit();
}

std::unique_ptr<HttpRequestIntf_t> Factory_t::CreateHttpRequest(std::string const& address, HttpMethod_t method,
                                                                 std::string const& body) const {
  return std::make_unique<network_http::HttpRequest_t>(address, method, body, mTls, mLimits.answerBytes);
}

std::unique_ptr<HttpFileDownloaderIntf_t> Factory_t::CreateHttpFileDownloader(std::string const& address,
                                                                             std::string const& path) const {
  return std::make_unique<network_http::HttpFileDownloader_t>(address, path, mTls, mLimits.downloadBytes);
}

}  // namespace network
