/*
 * Runs the category listing and the resumable video upload as chains of asynchronous requests, in
 * which each answer handler starts the next request or ends the query. Service_t copies its
 * settings into a query object, starts it and hands it out as a ticket. A running query owns
 * itself through mSelf, while requests, timers and posted tasks hold it weakly; Finish, Complete
 * or Cancel drops that ownership. An upload moves from metadata to sending bytes, and after a
 * break it waits, asks for the upload's status and sends the remainder.
 */
#include "youtube/NETWORK_YouTubeService.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <istream>
#include <streambuf>
#include <vector>

#include "FND_RunLoop.h"
#include "NETWORK_TransferPolicy.h"

namespace network::youtube {

namespace network_youtube_service {

constexpr size_t kReadBufferBytes = 256 * 1024;

// Reads a file from an offset with pread, so streams over one open file do not disturb
// each other.
class FileBuffer_t : public std::streambuf {
 public:
  // The descriptor is borrowed and not closed here, so the UploadFile_t it came from must outlive
  // this buffer.
  FileBuffer_t(int fd, uint64_t offset) : mFd(fd), mOffset(offset), mBuffer(kReadBufferBytes) {}

 protected:
  // Refills the buffer once it has been read to its end and moves mOffset past the bytes fetched.
  // With full reads, a 600000-byte file arrives as 262144, 262144 and 75712 bytes. Seeking is not
  // supported, so sending again takes a new stream.
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    ssize_t got = 0;
    // A signal may interrupt the read before any byte arrives; that is no end of file, so the read
    // is repeated.
    do {
      got = pread(mFd, mBuffer.data(), mBuffer.size(), static_cast<off_t>(mOffset));
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return traits_type::eof();
    mOffset += static_cast<uint64_t>(got);
    setg(mBuffer.data(), mBuffer.data(), mBuffer.data() + got);
    return traits_type::to_int_type(*gptr());
  }

 private:
  int mFd;
  uint64_t mOffset;
  std::vector<char> mBuffer;
};

class FileStream_t : public std::istream {
 public:
  // The istream base is constructed before mBuffer exists, so it starts with no buffer and gets
  // the real one in the body. Calling rdbuf also clears the error state that the null buffer set.
  FileStream_t(int fd, uint64_t offset) : std::istream(nullptr), mBuffer(fd, offset) { rdbuf(&mBuffer); }

 private:
  FileBuffer_t mBuffer;
};

// The scheme, host and port of an address ("https://host:443"), for telling whether an
// address belongs to the API's own host.
std::string Origin(const std::string& url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return std::string();
  const size_t end = url.find_first_of("/?#", scheme + 3);
  return url.substr(0, end);
}

ApiError_t TransportError(const AsyncHttpError_t& error) {
  ApiError_t result;
  result.kind = ApiError_t::kTransport;
  result.transport = error.kind;
  result.description = error.description;
  return result;
}

// The server's own words go to errorText, while description carries just the status number.
ApiError_t StatusError(const AsyncHttpResponse_t& response) {
  ApiError_t result;
  result.kind = ApiError_t::kStatus;
  result.status = response.status;
  result.errorText = ParseErrorText(response.body);
  result.description = "the server answered with status " + std::to_string(response.status);
  return result;
}

bool IsServerTrouble(long status) { return status >= 500 && status <= 599; }

}  // namespace network_youtube_service

namespace nys = network_youtube_service;

// ---- The file ----

std::shared_ptr<UploadFile_t> UploadFile_t::Open(const std::string& path, std::string* error) {
  // Opening a directory for reading succeeds too, which is why the kind of file is checked as well
  // as the descriptor.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (error) *error = fd < 0 ? std::strerror(errno) : "not a regular file";
    if (fd >= 0) close(fd);
    return nullptr;
  }
  // The constructor is private, so make_shared cannot reach it. The size is taken once here, and
  // an upload counts with this value throughout.
  return std::shared_ptr<UploadFile_t>(new UploadFile_t(fd, static_cast<uint64_t>(info.st_size)));
}

UploadFile_t::~UploadFile_t() {
  if (mFd >= 0) close(mFd);
}

std::unique_ptr<std::istream> UploadFile_t::StreamFrom(uint64_t offset) const {
  return std::make_unique<nys::FileStream_t>(mFd, offset);
}

Ticket_t::~Ticket_t() = default;

// ---- The category list ----

namespace network_youtube_service {

// Collects the pages one after another and reports them together at the end. It must be owned by a
// shared_ptr before Start, since Start calls shared_from_this.
class CategoryQuery_t : public Ticket_t, public std::enable_shared_from_this<CategoryQuery_t> {
 public:
  using Completion_t = std::function<void(const std::vector<Category_t>&, const std::optional<ApiError_t>&)>;

  CategoryQuery_t(Service_t::Settings_t settings, std::string parts, std::string hl, std::string region,
                  Completion_t completion)
      : mSettings(std::move(settings)),
        mParts(std::move(parts)),
        mHl(std::move(hl)),
        mRegion(std::move(region)),
        mCompletion(std::move(completion)) {}

  void Start() {
    // From here the query keeps itself alive, so a caller may drop the ticket without stopping it.
    mSelf = shared_from_this();
    Fetch(std::string());
  }

  // The completion goes first, so nothing can be reported while the request is being stopped. The
  // self-reference goes last, as it may be what keeps the object alive.
  void Cancel() override {
    mCompletion = nullptr;
    if (mRequest) mRequest->Cancel();
    mRequest.reset();
    mSelf.reset();
  }

 private:
  void Fetch(const std::string& pageToken) {
    ++mPages;
    mRequest = AsyncHttpRequest_t::Create("GET", CategoryListUrl(mParts, mHl, mRegion, pageToken));
    if (!mSettings.authorization.empty()) mRequest->AddHeader("Authorization", mSettings.authorization);
    mRequest->SetIdleTimeout(mSettings.idleSeconds);
    // The query holds the request and the request holds this callback; a strong pointer here would
    // close a cycle.
    std::weak_ptr<CategoryQuery_t> weak = weak_from_this();
    mRequest->Start([weak](const AsyncHttpResponse_t& response, const AsyncHttpError_t& error) {
      if (const std::shared_ptr<CategoryQuery_t> self = weak.lock()) self->Answered(response, error);
    });
  }

  void Answered(const AsyncHttpResponse_t& response, const AsyncHttpError_t& error) {
    mRequest.reset();
    if (error.kind != AsyncHttpErrorKind_t::None) return Finish(TransportError(error));
    if (response.status != 200) return Finish(StatusError(response));
    const std::optional<CategoryPage_t> page = ParseCategoryList(response.body);
    if (!page) {
      ApiError_t unreadable;
      unreadable.kind = ApiError_t::kAnswer;
      unreadable.status = response.status;
      unreadable.description = "the category list could not be read";
      return Finish(unreadable);
    }
    mItems.insert(mItems.end(), page->items.begin(), page->items.end());
    // Stopping at the page limit is a success: with a limit of 20, the twentieth answer ends the
    // query with the items gathered so far, even if it names another page.
    if (!page->nextPageToken.empty() && mPages < Service_t::kMaxCategoryPages) return Fetch(page->nextPageToken);
    Finish(std::nullopt);
  }

  // Ends the query and reports at most once, because the completion is moved out before it is
  // called. The local owner keeps the object alive until the call returns. On an error the pages
  // already gathered are dropped and the caller gets an empty list.
  void Finish(const std::optional<ApiError_t>& error) {
    const std::shared_ptr<CategoryQuery_t> keep = std::move(mSelf);
    Completion_t done = std::move(mCompletion);
    mCompletion = nullptr;
    if (done) done(error ? std::vector<Category_t>() : mItems, error);
  }

  Service_t::Settings_t mSettings;
  std::string mParts;
  std::string mHl;
  std::string mRegion;
  Completion_t mCompletion;
  std::shared_ptr<AsyncHttpRequest_t> mRequest;
  std::shared_ptr<CategoryQuery_t> mSelf;
  std::vector<Category_t> mItems;
  // Pages requested so far, counted before each request goes out.
  int mPages = 0;
};

// ---- The resumable insert ----

class InsertQuery_t : public Ticket_t, public std::enable_shared_from_this<InsertQuery_t> {
 public:
  InsertQuery_t(Service_t::Settings_t settings, std::string parts, Video_t video, UploadParameters_t upload,
                InsertCallbacks_t callbacks)
      : mSettings(std::move(settings)),
        mParts(std::move(parts)),
        mVideo(std::move(video)),
        mUpload(std::move(upload)),
        mCallbacks(std::move(callbacks)),
        mSize(mUpload.file ? mUpload.file->Size() : 0) {}

  void Start() {
    mSelf = shared_from_this();
    if (!mUpload.file) {
      ApiError_t error;
      error.kind = ApiError_t::kFile;
      error.description = "no file to upload";
      // Posted rather than called directly, so the completion does not run before InsertVideo has
      // returned its ticket.
      PostFinish(error);
      return;
    }
    if (mUpload.uploadLocation.empty()) {
      SendMetadata();
    } else {
      mLocation = mUpload.uploadLocation;
      // A stored address says nothing about how much arrived, so the server is asked before any
      // byte is sent.
      AskStatus();
    }
  }

  void Cancel() override {
    mCallbacks = InsertCallbacks_t();
    if (mRequest) mRequest->Cancel();
    mRequest.reset();
    if (mRetryTimer) mRetryTimer->Invalidate();
    mRetryTimer.reset();
    mSelf.reset();
  }

 private:
  std::shared_ptr<AsyncHttpRequest_t> NewRequest(const std::string& method, const std::string& url) {
    auto request = AsyncHttpRequest_t::Create(method, url);
    // The token goes only to the API's own host: an upload address elsewhere is a
    // capability of its own and gets no sign-in.
    if (!mSettings.authorization.empty() && Origin(url) == Origin(BaseUrl())) {
      request->AddHeader("Authorization", mSettings.authorization);
    }
    request->SetIdleTimeout(mSettings.idleSeconds);
    return request;
  }

  // Starts the request and passes its answer to the given member function. The locked pointer
  // keeps the query alive while the handler runs, even if the handler ends it.
  template <typename Handler_t>
  void Send(const std::shared_ptr<AsyncHttpRequest_t>& request, Handler_t handler) {
    mRequest = request;
    std::weak_ptr<InsertQuery_t> weak = weak_from_this();
    request->Start([weak, handler](const AsyncHttpResponse_t& response, const AsyncHttpError_t& error) {
      const std::shared_ptr<InsertQuery_t> self = weak.lock();
      if (!self) return;
      // Released before the handler runs, because the handler may store the next request here and
      // a later reset would drop that one.
      self->mRequest.reset();
      (self.get()->*handler)(response, error);
    });
  }

  // The first request: the metadata, answered with the upload's address.
  void SendMetadata() {
    auto request = NewRequest("POST", VideoInsertUrl(mParts));
    request->AddHeader("Content-Type", "application/json; charset=UTF-8");
    request->AddHeader("X-Upload-Content-Length", std::to_string(mSize));
    request->AddHeader("X-Upload-Content-Type", mUpload.mimeType);
    request->SetBody(VideoBody(mVideo));
    Send(request, &InsertQuery_t::MetadataAnswered);
  }

  void MetadataAnswered(const AsyncHttpResponse_t& response, const AsyncHttpError_t& error) {
    if (error.kind != AsyncHttpErrorKind_t::None) return Finish(TransportError(error));
    if (response.status != 200 && response.status != 201) return Finish(StatusError(response));
    std::string location = response.Header("Location");
    // A location given as a path is completed with the base address, so "/upload/x" becomes the
    // base followed by "/upload/x".
    if (location.rfind("/", 0) == 0) location = BaseUrl() + location;
    if (!IsHttpAddress(location)) {
      ApiError_t unreadable;
      unreadable.kind = ApiError_t::kAnswer;
      unreadable.status = response.status;
      unreadable.description = "the insert's answer names no upload address";
      return Finish(unreadable);
    }
    // Announced before the first byte goes out, so the caller can store the address and resume
    // even if the transfer breaks at once.
    SetLocation(location);
    SendFrom(0);
  }

  // Sends the file's bytes from `offset` to its end.
  void SendFrom(uint64_t offset) {
    mOffset = offset;
    auto request = NewRequest("PUT", mLocation);
    request->AddHeader("Content-Type", mUpload.mimeType);
    // A send from 0 covers the whole file and needs no range. Skipping it also keeps mSize - 1
    // from wrapping around for an empty file.
    if (offset > 0) {
      request->AddHeader("Content-Range", "bytes " + std::to_string(offset) + "-" + std::to_string(mSize - 1) + "/" +
                                              std::to_string(mSize));
    }
    const std::shared_ptr<UploadFile_t> file = mUpload.file;
    // A function is passed and not a stream, so each call opens a fresh one at the same offset.
    // The captured file keeps the descriptor open while the function exists.
    request->SetBodyStream([file, offset]() { return file->StreamFrom(offset); }, mSize - offset);
    std::weak_ptr<InsertQuery_t> weak = weak_from_this();
    request->SetProgress([weak](uint64_t sent, uint64_t) {
      // The transport counts from the start of this request, so the offset is added: 250 bytes
      // sent after an offset of 400 are reported as 650.
      if (const std::shared_ptr<InsertQuery_t> self = weak.lock()) self->Progress(self->mOffset + sent);
    });
    Send(request, &InsertQuery_t::BytesAnswered);
  }

  void BytesAnswered(const AsyncHttpResponse_t& response, const AsyncHttpError_t& error) {
    if (error.kind != AsyncHttpErrorKind_t::None) return Retry(TransportError(error));
    if (response.status == 200 || response.status == 201) return Complete(response);
    // Status 308 means the upload is still incomplete. It takes the same path as a server failure,
    // so it counts against the retries too, and the status query then finds where to go on.
    if (response.status == 308 || IsServerTrouble(response.status)) return Retry(StatusError(response));
    if (response.status == 404 || response.status == 410) return StartAgain(StatusError(response));
    Finish(StatusError(response));
  }

  // Asks the upload's address how much of the file arrived.
  void AskStatus() {
    auto request = NewRequest("PUT", mLocation);
    request->AddHeader("Content-Range", "bytes */" + std::to_string(mSize));
    request->SetBody(std::string());
    Send(request, &InsertQuery_t::StatusAnswered);
  }

  void StatusAnswered(const AsyncHttpResponse_t& response, const AsyncHttpError_t& error) {
    if (error.kind != AsyncHttpErrorKind_t::None) return Retry(TransportError(error));
    // The upload may have finished although the answer to the last send was lost; the status query
    // then brings the final answer itself.
    if (response.status == 200 || response.status == 201) return Complete(response);
    if (response.status == 404 || response.status == 410) return StartAgain(StatusError(response));
    if (IsServerTrouble(response.status)) return Retry(StatusError(response));
    if (response.status != 308) return Finish(StatusError(response));
    const std::optional<uint64_t> received = ParseReceivedBytes(response.Header("Range"), mSize);
    if (!received) {
      ApiError_t unreadable;
      unreadable.kind = ApiError_t::kAnswer;
      unreadable.status = response.status;
      unreadable.description = "the upload's status names an unreadable range";
      return Finish(unreadable);
    }
    // Only growth beyond the last known amount resets the count. If mHeld is 400, an answer of 700
    // clears the failures, while another 400 leaves them, so an upload that stands still runs out
    // of retries.
    if (*received > mHeld) mFailures = 0;  // progress: the retries start again
    mHeld = *received;
    Progress(*received);
    // For an empty file 0 equals 0 before anything was sent, so that case goes on to SendFrom
    // instead of ending here.
    if (*received == mSize && mSize > 0) {
      // Everything arrived, yet the server names no video: a success without an id.
      AsyncHttpResponse_t none;
      return Complete(none);
    }
    SendFrom(*received);
  }

  // The server forgot the upload: a new one starts with the metadata, once.
  void StartAgain(const ApiError_t& error) {
    if (mStartedAgain) return Finish(error);
    mStartedAgain = true;
    SetLocation(std::string());
    mHeld = 0;
    SendMetadata();
  }

  // Waits and then asks for the status instead of sending again, since after a break the amount
  // that arrived is unknown. The given error is reported only when no retry is left.
  void Retry(const ApiError_t& error) {
    if (mLocation.empty() || mFailures >= mSettings.retryAttempts) return Finish(error);
    // The wait doubles with each failure: 1000 ms gives 1000, 2000 and 4000, and with 3 attempts
    // the fourth failure in a row ends the query. The shift stops at 10, a factor of 1024.
    const int delay = mSettings.retryDelayMs << std::min(mFailures, 10);
    ++mFailures;
    std::weak_ptr<InsertQuery_t> weak = weak_from_this();
    // Kept in a member so that Cancel can invalidate a retry that is still waiting.
    mRetryTimer = fnd::RunLoop_t::Current().AddTimer(std::chrono::milliseconds(delay), false, [weak] {
      if (const std::shared_ptr<InsertQuery_t> self = weak.lock()) {
        self->mRetryTimer.reset();
        self->AskStatus();
      }
    });
  }

  void SetLocation(const std::string& location) {
    mLocation = location;
    if (mCallbacks.locationChanged) mCallbacks.locationChanged(location);
  }

  void Progress(uint64_t bytes) {
    if (mCallbacks.progress) mCallbacks.progress(bytes, mSize);
  }

  // The success end, matching Finish. Emptying the callbacks before the call means that no second
  // end is reported and that whatever they captured is let go, even a reference to this ticket.
  void Complete(const AsyncHttpResponse_t& response) {
    const std::shared_ptr<InsertQuery_t> keep = std::move(mSelf);
    auto done = std::move(mCallbacks.completion);
    mCallbacks = InsertCallbacks_t();
    if (done) done(ParseVideoId(response.body), response.body, std::nullopt);
  }

  void Finish(const ApiError_t& error) {
    const std::shared_ptr<InsertQuery_t> keep = std::move(mSelf);
    auto done = std::move(mCallbacks.completion);
    mCallbacks = InsertCallbacks_t();
    if (done) done(std::string(), std::string(), error);
  }

  // An end before any request, reported from the run loop like every other end.
  void PostFinish(const ApiError_t& error) {
    std::weak_ptr<InsertQuery_t> weak = weak_from_this();
    fnd::RunLoop_t::Current().Post([weak, error] {
      // After a Cancel this finds either no object or empty callbacks, so nothing is reported.
      if (const std::shared_ptr<InsertQuery_t> self = weak.lock()) self->Finish(error);
    });
  }

  Service_t::Settings_t mSettings;
  std::string mParts;
  Video_t mVideo;
  UploadParameters_t mUpload;
  InsertCallbacks_t mCallbacks;
  uint64_t mSize = 0;
  std::string mLocation;
  uint64_t mOffset = 0;  // where the running PUT started
  uint64_t mHeld = 0;    // what the server last said it holds
  int mFailures = 0;     // retries since the last progress
  bool mStartedAgain = false;
  std::shared_ptr<AsyncHttpRequest_t> mRequest;
  std::shared_ptr<fnd::RunLoopTimer_t> mRetryTimer;
  // Set while the query runs; it is the reason a dropped ticket does not end an upload.
  std::shared_ptr<InsertQuery_t> mSelf;
};

}  // namespace network_youtube_service

// ---- The service object ----

Service_t::Service_t() = default;
// Queries under way go on after the service is gone, because they hold their own settings and own
// themselves.
Service_t::~Service_t() = default;

// Takes a snapshot for one query, so later calls to the setters affect only queries started
// afterwards.
Service_t::Settings_t Service_t::Current() const {
  Settings_t settings;
  settings.authorization = mAuthorization;
  settings.retryAttempts = mRetryAttempts;
  settings.retryDelayMs = mRetryDelayMs;
  settings.idleSeconds = mIdleSeconds;
  return settings;
}

std::shared_ptr<Ticket_t> Service_t::ListCategories(
    const std::string& parts, const std::string& hl, const std::string& regionCode,
    std::function<void(const std::vector<Category_t>&, const std::optional<ApiError_t>&)> completion) {
  auto query = std::make_shared<nys::CategoryQuery_t>(Current(), parts, hl, regionCode, std::move(completion));
  query->Start();
  return query;
}

std::shared_ptr<Ticket_t> Service_t::InsertVideo(const std::string& parts, const Video_t& video,
                                                 UploadParameters_t upload, InsertCallbacks_t callbacks) {
  // The query stores its own copies of the parts and the video, so the caller's objects may go
  // away once this returns.
  auto query = std::make_shared<nys::InsertQuery_t>(Current(), parts, video, std::move(upload), std::move(callbacks));
  query->Start();
  return query;
}

}  // namespace network::youtube
