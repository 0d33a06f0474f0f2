/*
 * Downloads one resource with a blocking libcurl transfer and streams its body straight to disk.
 * The constructor fixes the address and SendRequest only stores an offset; ReadFile opens the
 * file, runs the transfer and judges the outcome. During the transfer libcurl calls OnHeader,
 * OnBody and OnProgress on the calling thread, and all three share one Transfer_t on ReadFile's
 * stack. A callback can stop the transfer only through its return value, so it first sets a flag
 * there that tells ReadFile the real cause.
 */
#include "NET_BinaryHttpFile.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "BASE_Utf.h"
#include "NETWORK_TransferPolicy.h"
#include "NET_HttpExceptions.h"
#include "THR_Cancel.h"

namespace net_binaryhttpfile {

// Borrows everything it points to: ReadFile opens and closes fd, and the progress, cancel and curl
// objects must last until curl_easy_perform returns.
struct Transfer_t {
  int fd = -1;
  thr::PhasedProgress_t<net::Phase_t>* progress = nullptr;
  const thr::CancelRequested_t* cancel = nullptr;
  uint64_t maxBytes = 0;
  // Stays at or below maxBytes, since OnBody checks each block before writing it.
  uint64_t written = 0;
  bool headerDone = false;
  bool tooLarge = false;
  bool writeFailed = false;
  bool cancelled = false;
  CURL* curl = nullptr;
};

// The answer's headers are complete at the blank line: note a known length.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  // libcurl hands over one header line per call, and the blank line arrives as "\r\n" or "\n",
  // hence the limit of 2 bytes. A 3xx block is passed over, as its length belongs to the redirect
  // and not to the file.
  auto& t = *static_cast<Transfer_t*>(user);
  const size_t bytes = size * count;
  if (bytes <= 2 && (data[0] == '\r' || data[0] == '\n')) {
    long status = 0;
    curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 300 || status >= 400) {
      curl_off_t length = -1;
      curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
      if (status == 200 && length >= 0) {
        // An announced length above the bound ends the transfer here, before a body byte is
        // written. With no length announced (-1) the phase does not change, and the bound is left
        // to OnBody.
        if (static_cast<uint64_t>(length) > t.maxBytes) {
          t.tooLarge = true;
          return 0;
        }
        t.progress->Phase(net::ePhaseReceiving, static_cast<unsigned int>(length));
      }
      t.headerDone = true;
    }
  }
  return bytes;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer_t*>(user);
  const size_t bytes = size * count;
  long status = 0;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200) return 0;  // the status alone fails the transfer: nothing is written
  // Comparing bytes first keeps the subtraction from wrapping. With maxBytes 100, 90 written and a
  // block of 20, 90 > 80 holds and the block is refused whole.
  if (bytes > t.maxBytes || t.written > t.maxBytes - bytes) {
    t.tooLarge = true;
    return 0;
  }
  size_t done = 0;
  // write may take only part of the block or be interrupted by a signal, so the loop goes on from
  // the first byte not yet written.
  while (done < bytes) {
    const ssize_t n = write(t.fd, data + done, bytes - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      t.writeFailed = true;
      return 0;
    }
    done += static_cast<size_t>(n);
  }
  t.written += bytes;
  t.progress->Increment(static_cast<unsigned int>(bytes));
  return bytes;
}

// libcurl also calls this while no data flows, so a cancel is noticed during a stall; a nonzero
// result aborts the transfer.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& t = *static_cast<Transfer_t*>(user);
  if (t.cancel != nullptr && (*t.cancel)()) {
    t.cancelled = true;
    return 1;
  }
  return 0;
}

struct EasyDeleter_t {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct ListDeleter_t {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace net_binaryhttpfile

namespace net {

BinaryHttpFile_t::BinaryHttpFile_t(const HttpConnection_t& connection, std::wstring resourcePath, unsigned serverWaitMs,
                                   unsigned transferWaitMs)
    : mUserAgent(base::string::ToUtf8(connection.UserAgent())),
      mServerWaitMs(serverWaitMs),
      mTransferWaitMs(transferWaitMs) {
  std::wstring address = connection.ServerUrl();
  if (resourcePath.empty() || resourcePath[0] != L'/') address += L"/";
  mAddress = base::string::ToUtf8(address + resourcePath);
}

BinaryHttpFile_t::~BinaryHttpFile_t() = default;

// Sends nothing; the offset must be stored before ReadFile, which turns it into a request header.
// Cancelling works through the object given to ReadFile.
void BinaryHttpFile_t::SendRequest(const thr::CancelRequested_t& /*cancel*/, const glo::Optional_t<uint64_t>& offset) {
  mOffset = offset;
}

void BinaryHttpFile_t::ReadFile(const std::string& path, thr::PhasedProgress_t<Phase_t>& progress,
                                const thr::CancelRequested_t& cancel) {
  using namespace net_binaryhttpfile;
  network::InitTransferLibrary();
  const std::wstring where = base::string::FromUtf8(mAddress);
  // Checked before the unlink, so a bad address leaves an existing file in place.
  if (!network::IsHttpAddress(mAddress)) BASE_THROW(InvalidFileUrl_t, where);
  unlink(path.c_str());
  Transfer_t t;
  // O_EXCL makes the open fail if something has appeared at the path since the unlink, so the
  // descriptor always belongs to a file created here.
  t.fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (t.fd < 0) BASE_THROW(HttpCommError_t, L"Cannot write the download " + base::string::FromUtf8(path));
  t.progress = &progress;
  t.cancel = &cancel;
  t.maxBytes = mMaxBytes;

  std::unique_ptr<CURL, EasyDeleter_t> curl(curl_easy_init());
  t.curl = curl.get();
  char errorBuffer[CURL_ERROR_SIZE] = {};
  network::ApplyTransferPolicy(curl.get(), mAddress, network::TlsOptions_t(), errorBuffer);
  curl_easy_setopt(curl.get(), CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(mServerWaitMs));
  // libcurl counts this limit in whole seconds and 0 would switch it off: 2500 ms becomes 2, and
  // 400 ms becomes 1. The transfer times out when it stays below 1 byte per second for that long.
  const long pauseSeconds = static_cast<long>(mTransferWaitMs < 1000 ? 1 : mTransferWaitMs / 1000);
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, pauseSeconds);
  if (!mUserAgent.empty()) curl_easy_setopt(curl.get(), CURLOPT_USERAGENT, mUserAgent.c_str());
  std::string range;
  if (mOffset.IsKnown()) {
    range = std::to_string(mOffset.Value()) + "-";
    curl_easy_setopt(curl.get(), CURLOPT_RANGE, range.c_str());
  }
  curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &t);
  // Without this libcurl never calls OnProgress, and a cancel would go unnoticed.
  curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &t);
  const CURLcode result = curl_easy_perform(curl.get());
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  // Stored before any throw, so a caller that catches the error can still ask for the status; it
  // is 0 when no answer came.
  mStatus = static_cast<unsigned>(status);
  // Closed on success and failure alike, and before the verdict, because some file systems report
  // a failed write only at close.
  const bool closed = close(t.fd) == 0;

  std::wstring failure;
  bool timedOut = false;
  // The flags come before the libcurl result, which would show a cancel or an oversized body only
  // as a general abort or write error.
  if (t.cancelled) {
    failure = L"Download cancelled: ";
  } else if (t.tooLarge) {
    failure = L"Download larger than offered: ";
  } else if (t.writeFailed || !closed) {
    failure = L"Download could not be written: ";
  } else if (result == CURLE_OPERATION_TIMEDOUT) {
    timedOut = true;
    failure = L"Download timed out: ";
  } else if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && status != 200)) {
    // A write error with a status other than 200 does not come here: for a 404 with a body, OnBody
    // returns 0, and the message below names the status instead.
    failure = L"Download failed (" + base::string::FromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(result)) +
              L"): ";
  } else if (status != 200) {
    failure = L"Download answered with status " + std::to_wstring(status) + L": ";
  }
  if (failure.empty()) return;
  // Removes the partial file, so a file left at the path after this call is a complete download.
  unlink(path.c_str());
  if (timedOut) BASE_THROW(ConnectionTimeout_t, failure + where);
  BASE_THROW(HttpCommError_t, failure + where);
}

}  // namespace net
