// One batch of the coordinate conversion service: the batch job shared by the converter,
// its worker and the positions cache, the interface through which a worker reports, and
// the worker that sends the batch's request and reads the service's JSON reply.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "GDB_Track.h"
#include "NET_AsyncHttpFile.h"

namespace net {
class ServerSession_t;
}

namespace kav {

// One batch of positions and, once its reply has been read, their converted values.
struct BaiduGeoConvertJob_t {
  // 0 for a single position, otherwise the number of the segment.
  uint32_t segment = 0;
  // 0 for a single position, otherwise 1, 2, 3 ... within the segment.
  uint32_t batch = 0;
  // The complete request address, the batch's positions included.
  std::wstring requestUrl;
  // The batch's positions, in the order of the request.
  gdb::Track_t batchTrack;
  // Converted latitudes and longitudes joined by ","; empty until the reply was read.
  std::wstring lats;
  std::wstring lons;
  // The job's number within its conversion.
  uint32_t jobId = 0;
};

// What a worker reports.
class BaiduGeoConverterClientIntf_t {
 public:
  virtual ~BaiduGeoConverterClientIntf_t();
  // The transfer ended: success with the reply read into the job, or not.
  virtual void ResponseReceived(bool success, std::string const& reply, BaiduGeoConvertJob_t& job) = 0;
  virtual void AuthenticationFailed() = 0;
  virtual void ConnectionFailed() = 0;
  virtual void ConnectionTimedOut() = 0;
  virtual void RequestCancelled() = 0;
};

class BaiduGeoConvertWorker_t : public virtual net::AsyncHttpClientIntf_t {
 public:
  // The converter passes 3000 and 12000 milliseconds.
  BaiduGeoConvertWorker_t(BaiduGeoConvertJob_t const& job, BaiduGeoConverterClientIntf_t& client,
                          unsigned connectionTimeoutMs, unsigned secondDurationMs);
  ~BaiduGeoConvertWorker_t() override;
  BaiduGeoConvertWorker_t(const BaiduGeoConvertWorker_t&) = delete;
  BaiduGeoConvertWorker_t& operator=(const BaiduGeoConvertWorker_t&) = delete;

  // The transfer's reports (see net::AsyncHttpClientIntf_t).
  void ResponseAvailable(net::HttpStatus_t const& status,
                         glo::Optional_t<unsigned long long> const& contentLength) override;
  void DataAvailable(unsigned char const* bytes, long count) override;
  void DownloadComplete(bool ok) override;
  void AuthenticationFailed() override;
  void ConnectionFailed() override;
  void ConnectionTimedOut() override;
  void RequestCancelled() override;

  // Sends the job's request: a GET with the "appid", "protocol" and "accept-encoding"
  // header fields, on a new session.
  void StartAsyncRequest();
  // Takes over the new job and its address, then sends as above.
  void StartAsyncRequest(BaiduGeoConvertJob_t const& job);
  // Stops the request; the client hears RequestCancelled.
  void CancelRequest();
  // Reads the service's reply into the job's latitude and longitude texts; false (the
  // texts as they were) when the reply is unreadable or the service refused the batch.
  bool ParsingJsonResponse(std::string const& reply, BaiduGeoConvertJob_t& job);
  // Gives up the session and both requests now, as the destructor would, so that a
  // worker whose release must wait (its callback is still running) hears nothing more.
  void ReleaseRequests();

  // The reply body as read: gunzipped when the answer's "CONTENT-ENCODING" is exactly
  // "gzip" (empty when that fails), otherwise the bytes as they came.
  static std::string ReplyText(net::AsyncHttpFile_t::HeaderMap_t const& headers,
                               std::vector<unsigned char> const& received);

  BaiduGeoConvertJob_t const& Job() const { return mJob; }
  int Running() const { return mRunning; }

 private:
  BaiduGeoConverterClientIntf_t& mClient;
  std::wstring mRequestUrl;
  glo::SmartPtr_t<net::AsyncHttpFile_t> mRequest;
  int mRunning = 0;
  std::string mReplyText;
  std::vector<unsigned char> mReceived;
  unsigned mConnectionTimeoutMs;
  unsigned mSecondDurationMs;
  BaiduGeoConvertJob_t mJob;
  glo::SmartPtr_t<net::AsyncHttpFile_t> mPreviousRequest;
  std::unique_ptr<net::ServerSession_t> mSession;
};

// Degrees with at most 14 significant digits in the general floating-point format
// (fixed unless the exponent is below -4 or at least 14; no trailing zeros), independent
// of the process locale.
std::wstring BaiduDegreesText(double degrees);
// The leading number of a converted value's text (after white space); 0 when the text
// starts with none. `found` tells whether it started with a number.
double BaiduLeadingNumber(std::wstring const& text, bool* found = nullptr);

}  // namespace kav
