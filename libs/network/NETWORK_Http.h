// The HTTP transport: synchronous requests and a file downloader that resumes partly
// written files, both made by a network factory. Built over libcurl; only http and https
// addresses are fetched, TLS certificates and host names are always verified, an https
// request follows redirects only to https, and every answer has a size limit.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace network {

// Request methods, by their numbers.
enum class HttpMethod_t : int {
  Get = 0,
  Head = 1,
  Post = 2,
  Put = 3,
  Delete = 4,
  Trace = 5,
  Connect = 6,
};

class HttpResponseIntf_t {
 public:
  virtual ~HttpResponseIntf_t();
  // The HTTP status; 0 when no HTTP answer came (no connection, time-out).
  virtual unsigned StatusCode() const = 0;
  // The body as UTF-8 text, converted from the character set the answer names.
  virtual std::string Data() const = 0;
};

class HttpRequestIntf_t {
 public:
  virtual ~HttpRequestIntf_t();
  // Sends the request with "Accept-Encoding" and "Accept-Language" both "*", blocking the
  // calling thread for at most the time-out. No response only when the request could not
  // be made at all (an address that is no http or https URL). A body larger than the
  // factory's answer limit (counted after decompression) ends the transfer at once and
  // gives status 0 with no body, like an answer that never came.
  virtual std::unique_ptr<HttpResponseIntf_t> SendSynchronously(unsigned timeoutSeconds) = 0;
};

class HttpFileDownloaderDelegateIntf_t {
 public:
  enum ErrorType_t : int {
    None = 0,
    Failed = 1,
    Cancelled = 2,
  };

  virtual ~HttpFileDownloaderDelegateIntf_t();
  virtual void DownloadCompleted(std::string const& id, std::string const& path) = 0;
  virtual void DownloadFailed(std::string const& id, ErrorType_t type, std::string const& description) = 0;
  virtual void DownloadProgressChanged(std::string const& id, double fraction) = 0;
};

class HttpFileDownloaderIntf_t {
 public:
  virtual ~HttpFileDownloaderIntf_t();
  // The downloader's identifier, a new GUID text.
  virtual std::string const& Id() const = 0;
  // Starts the transfer in the background; the delegate is told of its end on the run
  // loop of the thread that called Start, and must stay alive until then. A second Start
  // is ignored. A missing file is created with mode 0600, never through a link and never
  // over a file that appears meanwhile; an existing one is resumed only when it is a
  // regular file. A file that would grow beyond the factory's download limit, or an
  // answer that announces more than the free space of the file's volume, fails the
  // download (kTooLargeText, kNoSpaceText).
  virtual void Start(HttpFileDownloaderDelegateIntf_t& delegate) = 0;
  // Stops a running transfer; the delegate then hears DownloadFailed with Cancelled.
  virtual void Cancel() = 0;
};

class FactoryIntf_t {
 public:
  virtual ~FactoryIntf_t();
  virtual std::unique_ptr<HttpRequestIntf_t> CreateHttpRequest(std::string const& address, HttpMethod_t method,
                                                               std::string const& body) const = 0;
  virtual std::unique_ptr<HttpFileDownloaderIntf_t> CreateHttpFileDownloader(std::string const& address,
                                                                             std::string const& path) const = 0;
};

// How the factory's transfers check TLS peers. Verification is never switched off; a
// further trusted certificate file may be named (a private service's own authority).
struct TlsOptions_t {
  // A PEM file of certificates trusted instead of the system's store; empty for the
  // system's store.
  std::string caFile;
};

// How much a transfer takes in. An answer that goes beyond its limit is cut off at once,
// so that neither memory nor the disk fill up with what a server keeps sending.
struct TransferLimits_t {
  // The largest body of a synchronous request's answer (searches, addresses), counted
  // after decompression.
  size_t answerBytes = size_t{8} << 20;
  // The largest file a downloader writes, what a resumed file already holds included.
  unsigned long long downloadBytes = 512ull << 20;
};

class Factory_t : public FactoryIntf_t {
 public:
  // The first factory sets up the transfer library for the process; make it on the main
  // thread before transfers run elsewhere.
  Factory_t();
  explicit Factory_t(TlsOptions_t tls);
  Factory_t(TlsOptions_t tls, TransferLimits_t limits);

  std::unique_ptr<HttpRequestIntf_t> CreateHttpRequest(std::string const& address, HttpMethod_t method,
                                                       std::string const& body) const override;
  std::unique_ptr<HttpFileDownloaderIntf_t> CreateHttpFileDownloader(std::string const& address,
                                                                     std::string const& path) const override;

 private:
  TlsOptions_t mTls;
  TransferLimits_t mLimits;
};

// Fetches an http or https address into the file at `path` on the calling thread: the body
// of a 2xx answer, byte for byte as it comes (nothing is asked to be compressed), replaces
// what the file held; the file is created with mode 0600 and never through a link. The
// download fails when the address is not http or https, no byte arrives for
// `stallSeconds`, the body would grow beyond `limitBytes` or the answer is no 2xx; the
// file is then left empty. False on failure, with the reason in `error` when given.
bool DownloadToFile(std::string const& address, std::string const& path, TlsOptions_t const& tls,
                    unsigned long long limitBytes, unsigned stallSeconds, std::string* error = nullptr);

// Texts of the downloader's failure reports.
inline constexpr char kUnexpectedStatusText[] = "Unexpected response status code recieved in downloader.";
inline constexpr char kZeroFileSizeText[] = "Server responded with a filesize of 0";
inline constexpr char kDownloadCanceledText[] = "Download Canceled";
inline constexpr char kTooLargeText[] = "The download is larger than allowed.";
inline constexpr char kNoSpaceText[] = "Not enough free space for the download.";

}  // namespace network
