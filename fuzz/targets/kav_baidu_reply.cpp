// A reply body of the China map provider's conversion service, read as the conversion
// worker reads it at the end of a transfer (first byte: bit 0 marks the body "gzip", bit 1
// marks it "GZIP", which is not unpacked; bits 2-4 the number of positions in the batch).
// The body is unpacked or taken as it came, then read into a job: a refused reply leaves
// the job's texts as they were; an accepted one holds as many latitudes as longitudes, each
// a number, and the positions cache pairs them with at most that many positions.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "GDB_Track.h"
#include "KAV_BaiduGeoConvertWorker.h"
#include "KAV_GeoPositionsCache.h"
#include "TLX_FuzzSupport.h"

namespace kav_baidu_reply_fuzz {

class Client_t : public kav::BaiduGeoConverterClientIntf_t {
 public:
  void ResponseReceived(bool, std::string const&, kav::BaiduGeoConvertJob_t&) override {}
  void AuthenticationFailed() override {}
  void ConnectionFailed() override {}
  void ConnectionTimedOut() override {}
  void RequestCancelled() override {}
};

size_t Count(std::wstring const& text, wchar_t c) {
  size_t count = 0;
  for (wchar_t x : text) count += x == c ? 1 : 0;
  return count;
}

}  // namespace kav_baidu_reply_fuzz

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size) {
  if (size == 0) return 0;
  const uint8_t options = data[0];
  const std::vector<unsigned char> received(data + 1, data + size);
  net::AsyncHttpFile_t::HeaderMap_t headers;
  if (options & 1) headers[L"CONTENT-ENCODING"] = L"gzip";
  if (options & 2) headers[L"CONTENT-ENCODING"] = L"GZIP";
  const std::string reply = kav::BaiduGeoConvertWorker_t::ReplyText(headers, received);
  if (!(options & 1)) tlx::fuzz::Check(reply == std::string(received.begin(), received.end()), "unpacked only for gzip");

  kav::BaiduGeoConvertJob_t job;
  job.segment = 1;
  job.batch = 2;
  job.lats = L"before";
  job.lons = L"before";
  const int positions = (options >> 2) & 7;
  for (int i = 0; i < positions; ++i) {
    gdb::Trackpoint_t point;
    point.Position = geo::Position_t(i * 1000, i * 2000);
    job.batchTrack.push_back(point);
  }
  kav_baidu_reply_fuzz::Client_t client;
  kav::BaiduGeoConvertWorker_t worker(job, client, 3000, 12000);
  if (reply.empty()) return 0;  // the worker reports failure without reading
  if (!worker.ParsingJsonResponse(reply, job)) {
    tlx::fuzz::Check(job.lats == L"before" && job.lons == L"before", "a refused reply leaves the texts");
    return 0;
  }
  tlx::fuzz::Check(kav_baidu_reply_fuzz::Count(job.lats, L',') == kav_baidu_reply_fuzz::Count(job.lons, L','), "as many latitudes as longitudes");
  size_t start = 0;
  while (!job.lats.empty() && start <= job.lats.size()) {
    const size_t end = job.lats.find(L',', start);
    bool number = false;
    kav::BaiduLeadingNumber(job.lats.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start),
                            &number);
    tlx::fuzz::Check(number, "every latitude is a number");
    if (end == std::wstring::npos) break;
    start = end + 1;
  }
  kav::GeoPositionsCache_t cache;
  cache.SaveToCache(job);
  const size_t values = job.lats.empty() ? 0 : kav_baidu_reply_fuzz::Count(job.lats, L',') + 1;
  tlx::fuzz::Check(cache.Size() <= std::min<size_t>(values, static_cast<size_t>(positions)), "paired with positions");
  return 0;
}
