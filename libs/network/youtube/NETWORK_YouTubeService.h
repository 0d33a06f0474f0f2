// A small client of the YouTube data API over the program's asynchronous transport: the
// service object that holds the authorizer and executes queries, the category list query
// (all pages), and the video insert with a resumable upload. The insert sends the video's
// metadata first and is answered with the upload's address; the file is then sent there
// from disk in pieces, never whole in memory. When the transfer breaks off (the connection
// fails, the server answers 5xx or 308) the client asks the upload's address how much
// arrived ("Content-Range: bytes */<size>", answered 308 with a Range) and sends the rest,
// a bounded number of times; an upload started with a stored address begins with that
// question. Everything runs on the run loop of the thread that starts it, and every
// callback arrives there.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NETWORK_AsyncHttpRequest.h"
#include "youtube/NETWORK_YouTubeAnswers.h"

namespace network::youtube {

// Why a query failed.
struct ApiError_t {
  enum Kind_t {
    kTransport,  // no answer: `transport` says why
    kStatus,     // the server answered with an unexpected `status`
    kAnswer,     // the answer could not be read
    kFile,       // the file could not be read
  };
  Kind_t kind = kTransport;
  long status = 0;
  AsyncHttpErrorKind_t transport = AsyncHttpErrorKind_t::None;
  // The answer's error text (ParseErrorText); empty when it had none.
  std::string errorText;
  // The transport's or the client's description (host names at most, never a token).
  std::string description;
};

// A file opened for reading, read at any offset without moving a shared position, so that
// each attempt of an upload gets a stream of its own over the one open file.
class UploadFile_t {
 public:
  // Nothing (and the system's reason in `error`) when the file cannot be opened.
  static std::shared_ptr<UploadFile_t> Open(const std::string& path, std::string* error = nullptr);
  ~UploadFile_t();
  UploadFile_t(const UploadFile_t&) = delete;
  UploadFile_t& operator=(const UploadFile_t&) = delete;

  uint64_t Size() const { return mSize; }
  // A stream over the file's bytes from `offset` on, reading through a small buffer.
  std::unique_ptr<std::istream> StreamFrom(uint64_t offset) const;

 private:
  UploadFile_t(int fd, uint64_t size) : mFd(fd), mSize(size) {}
  int mFd = -1;
  uint64_t mSize = 0;
};

// The upload of an insert: the open file, its media type, and the address to resume at
// (empty for a fresh upload).
struct UploadParameters_t {
  std::shared_ptr<UploadFile_t> file;
  std::string mimeType = "video/mp4";
  std::string uploadLocation;
};

// A query under way. Cancel stops it; nothing is reported after it.
class Ticket_t {
 public:
  virtual ~Ticket_t();
  virtual void Cancel() = 0;
};

struct InsertCallbacks_t {
  // (bytes of the file the server holds or has been sent, the file's size)
  std::function<void(uint64_t, uint64_t)> progress;
  // The upload's address changed (set at the insert's first answer, emptied when the
  // server forgot the upload and a new one starts).
  std::function<void(const std::string&)> locationChanged;
  // The created video's id (empty when the answer names none) and the final answer's
  // text, or the error.
  std::function<void(const std::string& videoId, const std::string& answer, const std::optional<ApiError_t>& error)>
      completion;
};

class Service_t {
 public:
  Service_t();
  ~Service_t();
  Service_t(const Service_t&) = delete;
  Service_t& operator=(const Service_t&) = delete;

  // The "Authorization" value of every API request ("Bearer <token>"); empty for none.
  void SetAuthorization(std::string value) { mAuthorization = std::move(value); }
  const std::string& Authorization() const { return mAuthorization; }
  // Retries: how many times a broken upload is resumed without progress in between, and
  // the wait before the first retry (doubled for each further one).
  void SetRetries(int attempts, int firstDelayMs) {
    mRetryAttempts = attempts;
    mRetryDelayMs = firstDelayMs;
  }
  // The idle time-out of every request, in seconds.
  void SetIdleTimeout(double seconds) { mIdleSeconds = seconds; }
  // The most category pages followed.
  static constexpr int kMaxCategoryPages = 20;

  // Lists the video categories for `parts` with display language `hl` and, when not
  // empty, region `regionCode`, following the next pages.
  std::shared_ptr<Ticket_t> ListCategories(
      const std::string& parts, const std::string& hl, const std::string& regionCode,
      std::function<void(const std::vector<Category_t>&, const std::optional<ApiError_t>&)> completion);

  // Inserts a video with `parts` ("snippet,status") and uploads the file.
  std::shared_ptr<Ticket_t> InsertVideo(const std::string& parts, const Video_t& video, UploadParameters_t upload,
                                        InsertCallbacks_t callbacks);

  struct Settings_t {
    std::string authorization;
    int retryAttempts = 3;
    int retryDelayMs = 1000;
    double idleSeconds = 60;
  };

 private:
  Settings_t Current() const;
  std::string mAuthorization;
  int mRetryAttempts = 3;
  int mRetryDelayMs = 1000;
  double mIdleSeconds = 60;
};

}  // namespace network::youtube
