// The China map provider's positions of tracks and single positions, obtained from the
// provider's coordinate conversion web service: a track is cut into batches of up to 100
// positions, each batch is one asynchronous request run by a worker, and once every batch
// of a conversion is back the converted values are handed to a listener in the map
// page's track text. Every converted position goes into the process-wide positions cache,
// so a position or a track that the cache covers is answered at once.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "KAV_BaiduGeoConvertWorker.h"
#include "KAV_TrackJson.h"

namespace geo {
class Position_t;
}

namespace kav {

// Receives what a conversion gives.
class BaiduGeoConverterListener_t {
 public:
  virtual ~BaiduGeoConverterListener_t();
  // The converted texts of a lone segment.
  virtual void TrackSegmentReady(LatsLonsJson_t& json) = 0;
  // One item per segment of a track, in segment order.
  virtual void TrackReady(std::list<LatsLonsJson_t>& json) = 0;
  // One converted position.
  virtual void LatLonReady(double const& latitude, double const& longitude) = 0;
};

class BaiduGeoConverter_t : public virtual BaiduGeoConverterClientIntf_t {
 public:
  // Positions in one request.
  static constexpr size_t cBatchSize = 100;
  // Requests of a conversion open at once; its other batches wait their turn.
  static constexpr size_t cMaxOpenRequests = 8;
  // The durations handed to every worker.
  static constexpr unsigned cConnectionTimeoutMs = 3000;
  static constexpr unsigned cSecondDurationMs = 12000;

  // The key of a batch in the held-back and running tables (unsigned 32-bit arithmetic).
  static uint32_t JobKey(uint32_t segment, uint32_t batch) { return segment * 199933u + batch; }

  // The listener may be null: nothing is then reported.
  explicit BaiduGeoConverter_t(BaiduGeoConverterListener_t* listener);
  ~BaiduGeoConverter_t() override;
  BaiduGeoConverter_t(const BaiduGeoConverter_t&) = delete;
  BaiduGeoConverter_t& operator=(const BaiduGeoConverter_t&) = delete;

  // The cached texts of the whole track, one item per segment; otherwise an empty list,
  // and a conversion starts unless one is running. The texts then come through TrackReady.
  std::list<LatsLonsJson_t> JsonFromTrack(gdb::Track_t const& track);
  // Starts converting one segment (or, during a whole-track conversion, joins it, filed
  // apart from the track's own segments); the texts come through TrackSegmentReady, or
  // through TrackReady for a segment of JsonFromTrack. Refused (nothing starts) while
  // another conversion runs, and for a segment without points. Always two empty texts.
  LatsLonsJson_t JsonFromTrackSegment(gdb::Track_t const& segment, uint32_t segmentNumber);
  // Writes the converted position when the cache knows it, or the largest finite double
  // twice while a conversion runs; otherwise starts converting the position (the result
  // comes through LatLonReady) and leaves the outputs as they were.
  void TransformGPS2Baidu(geo::Position_t const& position, double& latitude, double& longitude);

  // The workers' reports.
  void ResponseReceived(bool success, std::string const& reply, BaiduGeoConvertJob_t& job) override;
  void AuthenticationFailed() override;
  void ConnectionFailed() override;
  void ConnectionTimedOut() override;
  void RequestCancelled() override;

  // The conversion's state as far as callers may look at it.
  bool Busy() const { return mBusy; }
  size_t OpenRequests() const { return mWorkers.size(); }
  size_t HeldBackBatches() const { return mTrack.heldBack.size() + mLone.heldBack.size(); }
  std::vector<uint32_t> RunningJobKeys() const;
  std::map<uint32_t, unsigned> BatchCounts() const { return mTrack.batchCount; }
  // Jobs made in the current conversion (the last job id).
  uint32_t JobCount() const { return mJobCounter; }

  // Whether positions may be sent to the service at this request address: an https
  // address, or plain http to this machine's loopback host (a local test service).
  static bool IsAllowedServiceUrl(std::wstring const& url);

 private:
  // The tables of one request: the whole conversion, or a lone segment that joined a
  // whole-track conversion (filed apart, with its own keys and batch count).
  struct Tables_t {
    std::map<uint32_t, BaiduGeoConvertJob_t> heldBack;
    std::map<uint32_t, BaiduGeoConvertJob_t> running;
    std::map<uint32_t, std::map<uint32_t, BaiduGeoConvertJob_t>> finished;
    std::map<uint32_t, unsigned> batchCount;
    bool Active() const { return !batchCount.empty(); }
    bool Complete() const;
  };
  // A report to hand to the listener once the converter is in order again.
  struct Report_t;

  bool ServiceAddressAllowed();
  void CutJob(std::wstring const& prefix, std::wstring& buffer, uint32_t segmentNumber, uint32_t batch,
              gdb::Track_t& batchTrack, Tables_t& tables, bool lone);
  void Queue(BaiduGeoConvertJob_t const& job, Tables_t& tables);
  void StartRequest(BaiduGeoConvertJob_t const& job, Tables_t& tables);
  void StartHeldBack();
  void Retire(uint32_t jobId);
  void RetireAll();
  void CheckForCompletion();
  void ProcessConvertedCoords(Tables_t const& tables, bool lone, Report_t& report) const;
  void Deliver(Report_t& report);
  void Fail(std::wstring const& line);
  void Reset();

  BaiduGeoConverterListener_t* mListener;
  bool mBusy = false;
  bool mWholeTrack = false;
  std::recursive_mutex mSegmentLock;
  std::recursive_mutex mReplyLock;
  Tables_t mTrack;
  Tables_t mLone;
  std::set<uint32_t> mLoneJobIds;
  std::map<uint32_t, std::shared_ptr<BaiduGeoConvertWorker_t>> mWorkers;
  uint32_t mSegmentCount = 0;
  uint32_t mJobCounter = 0;

  // Set while JsonFromTrack cuts the track into its segments.
  bool mCuttingTrack = false;
  bool mRefusalLogged = false;
  // Workers released from inside their own callbacks, destroyed once that has returned.
  std::vector<std::shared_ptr<BaiduGeoConvertWorker_t>> mRetired;
  std::shared_ptr<bool> mAlive;
};

}  // namespace kav
