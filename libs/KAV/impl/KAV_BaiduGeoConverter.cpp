#include "KAV_BaiduGeoConverter.h"

#include <iterator>
#include <limits>

#include "FND_RunLoop.h"
#include "GEO_Position.h"
#include "KAV_BaiduUtilities.h"
#include "KAV_GeoPositionsCache.h"
#include "NET_ServerSession.h"
#include "NET_Url.h"
#include "WIN_SystemInfo.h"

namespace kav_baidugeoconverter {

// Semicircles per degree (2^31 / 180).
constexpr double cSemicirclesPerDegree = 11930464.711111112;

std::wstring Degrees(int32_t semicircles) {
  return kav::BaiduDegreesText(static_cast<double>(semicircles) / cSemicirclesPerDegree);
}

std::wstring Lower(std::wstring text) {
  for (wchar_t& c : text) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return text;
}

}  // namespace kav_baidugeoconverter

namespace kav {

BaiduGeoConverterListener_t::~BaiduGeoConverterListener_t() = default;

struct BaiduGeoConverter_t::Report_t {
  enum class Kind_t { Position, Segment, Track };
  Kind_t kind = Kind_t::Track;
  double latitude = 0.0;
  double longitude = 0.0;
  LatsLonsJson_t segment;
  std::list<LatsLonsJson_t> track;
};

bool BaiduGeoConverter_t::Tables_t::Complete() const {
  if (!Active()) return false;
  for (const auto& [segment, count] : batchCount) {
    const auto filed = finished.find(segment);
    const size_t back = filed == finished.end() ? 0 : filed->second.size();
    if (back != count) return false;
  }
  return true;
}

BaiduGeoConverter_t::BaiduGeoConverter_t(BaiduGeoConverterListener_t* listener)
    : mListener(listener), mAlive(std::make_shared<bool>(true)) {}

BaiduGeoConverter_t::~BaiduGeoConverter_t() {
  // Destroying the workers drops their requests: nothing reports any more.
  mWorkers.clear();
  mRetired.clear();
}

std::vector<uint32_t> BaiduGeoConverter_t::RunningJobKeys() const {
  std::vector<uint32_t> keys;
  for (const auto& [key, job] : mTrack.running) keys.push_back(key);
  return keys;
}

// Every position of the user's tracks and the service's key travel in the request's
// address: only an https service is used (plain http only to this machine, for tests).
bool BaiduGeoConverter_t::IsAllowedServiceUrl(std::wstring const& url) {
  std::wstring host, folder, file;
  const std::wstring lower = kav_baidugeoconverter::Lower(url);
  const bool parsed = net::CrackUrl(url, host, folder, file) && !host.empty();
  return parsed && (lower.rfind(L"https://", 0) == 0 || (lower.rfind(L"http://", 0) == 0 && net::IsLoopbackHost(host)));
}

bool BaiduGeoConverter_t::ServiceAddressAllowed() {
  const bool allowed = IsAllowedServiceUrl(GetBaiduGeoConverterUrl(1, 5));
  if (!allowed && !mRefusalLogged) {
    mRefusalLogged = true;
    win::Log(L"BaiduGeoConverter_t The conversion service's address is not an https address; nothing is sent.");
  }
  return allowed;
}

void BaiduGeoConverter_t::TransformGPS2Baidu(geo::Position_t const& position, double& latitude, double& longitude) {
  const std::pair<double, double> cached = GeoPositionsCache_t::Instance().SearchCacheForPosition(position);
  const bool found = cached.first != std::numeric_limits<double>::max();
  if (mBusy || found) {
    latitude = cached.first;
    longitude = cached.second;
    return;
  }
  if (!ServiceAddressAllowed()) return;
  mSegmentCount = 0;
  mBusy = true;
  BaiduGeoConvertJob_t job;
  job.segment = 0;
  job.batch = 0;
  job.requestUrl = GetBaiduGeoConverterUrl(1, 5) + kav_baidugeoconverter::Degrees(position.Lon()) + L"," +
                   kav_baidugeoconverter::Degrees(position.Lat());
  gdb::Trackpoint_t point;
  point.Position = position;
  job.batchTrack.push_back(point);
  job.jobId = ++mJobCounter;
  mTrack.batchCount[0] = 1;
  StartRequest(job, mTrack);
}

std::list<LatsLonsJson_t> BaiduGeoConverter_t::JsonFromTrack(gdb::Track_t const& track) {
  std::list<LatsLonsJson_t> cached = GeoPositionsCache_t::Instance().SearchCacheForTrack(track);
  if (mBusy || !cached.empty() || track.empty()) return cached;
  if (!ServiceAddressAllowed()) return cached;
  mBusy = true;
  mWholeTrack = true;
  mCuttingTrack = true;
  gdb::Track_t segment;
  uint32_t number = 0;
  for (auto point = track.begin(); point != track.end(); ++point) {
    segment.push_back(*point);
    const auto next = std::next(point);
    if ((next == track.end() || next->NewSegment) && !segment.empty()) {
      JsonFromTrackSegment(segment, ++number);
      segment.clear();
    }
  }
  mCuttingTrack = false;
  StartHeldBack();
  return cached;
}

LatsLonsJson_t BaiduGeoConverter_t::JsonFromTrackSegment(gdb::Track_t const& segment, uint32_t segmentNumber) {
  std::lock_guard<std::recursive_mutex> lock(mSegmentLock);
  if (mBusy && !mWholeTrack) return LatsLonsJson_t();
  // A segment request from outside during a whole-track conversion is kept apart from
  // the track's segments, whose numbers it may share.
  const bool lone = mBusy && mWholeTrack && !mCuttingTrack;
  if (lone && mLone.Active()) return LatsLonsJson_t();
  if (segment.empty()) return LatsLonsJson_t();
  if (!mBusy && !ServiceAddressAllowed()) return LatsLonsJson_t();
  mBusy = true;
  if (!lone) ++mSegmentCount;
  Tables_t& tables = lone ? mLone : mTrack;

  const std::wstring prefix = GetBaiduGeoConverterUrl(1, 5);
  std::wstring buffer = prefix;
  uint32_t batch = 1;
  unsigned tally = 0;
  gdb::Track_t batchTrack;
  size_t inBatch = 0;
  for (gdb::Trackpoint_t const& point : segment) {
    batchTrack.push_back(point);
    ++inBatch;
    buffer += kav_baidugeoconverter::Degrees(point.Position.Lon()) + L"," +
              kav_baidugeoconverter::Degrees(point.Position.Lat()) + L";";
    if (inBatch == cBatchSize) {
      CutJob(prefix, buffer, segmentNumber, batch, batchTrack, tables, lone);
      ++tally;
      ++batch;
      inBatch = 0;
    }
  }
  if (inBatch > 0) {
    CutJob(prefix, buffer, segmentNumber, batch, batchTrack, tables, lone);
    ++tally;
  }
  tables.batchCount[segmentNumber] = tally;
  if (!mCuttingTrack) StartHeldBack();
  return LatsLonsJson_t();
}

void BaiduGeoConverter_t::CutJob(std::wstring const& prefix, std::wstring& buffer, uint32_t segmentNumber,
                                 uint32_t batch, gdb::Track_t& batchTrack, Tables_t& tables, bool lone) {
  BaiduGeoConvertJob_t job;
  job.segment = segmentNumber;
  job.batch = batch;
  job.requestUrl = buffer.substr(0, buffer.size() - 1);  // without the final ";"
  job.batchTrack = batchTrack;
  job.jobId = ++mJobCounter;
  if (lone) mLoneJobIds.insert(job.jobId);
  Queue(job, tables);
  buffer = prefix;
  batchTrack.clear();
}

// Every batch is cut before the first of them is sent (StartHeldBack, once the cutting is
// done): a request's connection time-out runs from its start, and cutting a huge track takes
// long enough on a slow machine that the first requests would time out unanswered while the
// thread that takes their answers was still cutting.
void BaiduGeoConverter_t::Queue(BaiduGeoConvertJob_t const& job, Tables_t& tables) {
  tables.heldBack[JobKey(job.segment, job.batch)] = job;
}

void BaiduGeoConverter_t::StartRequest(BaiduGeoConvertJob_t const& job, Tables_t& tables) {
  auto worker = std::make_shared<BaiduGeoConvertWorker_t>(job, *this, cConnectionTimeoutMs, cSecondDurationMs);
  mWorkers[job.jobId] = worker;
  tables.running[JobKey(job.segment, job.batch)] = job;
  try {
    worker->StartAsyncRequest();
  } catch (base::except::Exception_t const&) {
    // The request could not even be made: the conversion fails as a failed connection
    // would, once the caller's call has returned.
    std::weak_ptr<bool> alive = mAlive;
    fnd::RunLoop_t::Current().Post([alive, this] {
      if (alive.lock()) ConnectionFailed();
    });
  }
}

// Starts waiting batches while fewer than the most requests are open; the lone segment's
// batches first, since the user waits for that segment.
void BaiduGeoConverter_t::StartHeldBack() {
  while (mWorkers.size() < cMaxOpenRequests) {
    Tables_t* tables = !mLone.heldBack.empty() ? &mLone : !mTrack.heldBack.empty() ? &mTrack : nullptr;
    if (!tables) return;
    const BaiduGeoConvertJob_t job = tables->heldBack.begin()->second;
    tables->heldBack.erase(tables->heldBack.begin());
    StartRequest(job, *tables);
  }
}

void BaiduGeoConverter_t::Retire(uint32_t jobId) {
  const auto found = mWorkers.find(jobId);
  if (found == mWorkers.end()) return;
  found->second->ReleaseRequests();
  const bool posted = !mRetired.empty();
  mRetired.push_back(std::move(found->second));
  mWorkers.erase(found);
  if (posted) return;
  // The worker may be the one whose callback is running: it goes once that has returned.
  std::weak_ptr<bool> alive = mAlive;
  fnd::RunLoop_t::Current().Post([alive, this] {
    if (alive.lock()) mRetired.clear();
  });
}

void BaiduGeoConverter_t::RetireAll() {
  while (!mWorkers.empty()) Retire(mWorkers.begin()->first);
}

void BaiduGeoConverter_t::ResponseReceived(bool success, std::string const&, BaiduGeoConvertJob_t& job) {
  std::lock_guard<std::recursive_mutex> lock(mReplyLock);
  // A worker of a conversion that has ended reports nothing.
  if (mWorkers.find(job.jobId) == mWorkers.end()) return;
  if (success && job.segment == 0 && job.batch == 0) {
    // A single position whose reply holds no number ends like a failed one.
    bool latitude = false;
    bool longitude = false;
    BaiduLeadingNumber(job.lats, &latitude);
    BaiduLeadingNumber(job.lons, &longitude);
    success = latitude && longitude;
  }
  if (!success) {
    Fail(L"ResponseReceived Error for Batch: " + std::to_wstring(job.batch));
    return;
  }
  GeoPositionsCache_t::Instance().SaveToCache(job);
  const bool lone = mLoneJobIds.count(job.jobId) > 0;
  Tables_t& tables = lone ? mLone : mTrack;
  tables.running.erase(JobKey(job.segment, job.batch));
  tables.finished[job.segment][job.batch] = job;
  Retire(job.jobId);
  StartHeldBack();
  CheckForCompletion();
}

void BaiduGeoConverter_t::CheckForCompletion() {
  std::vector<Report_t> reports;
  if (mTrack.Complete()) {
    reports.emplace_back();
    ProcessConvertedCoords(mTrack, false, reports.back());
    mTrack = Tables_t();
  }
  if (mLone.Complete()) {
    reports.emplace_back();
    ProcessConvertedCoords(mLone, true, reports.back());
    mLone = Tables_t();
    mLoneJobIds.clear();
  }
  if (reports.empty()) return;
  if (!mTrack.Active() && !mLone.Active()) Reset();
  // The listener hears of the results once the converter is ready for the next request.
  for (Report_t& report : reports) Deliver(report);
}

void BaiduGeoConverter_t::ProcessConvertedCoords(Tables_t const& tables, bool lone, Report_t& report) const {
  const auto joined = [](std::map<uint32_t, BaiduGeoConvertJob_t> const& batches) {
    LatsLonsJson_t json{L"[ ", L"[ "};
    bool first = true;
    for (const auto& [batch, job] : batches) {
      // A batch the service answered with no positions adds nothing: joining its empty
      // texts would leave an empty place in the list, which the map page cannot read.
      if (job.lats.empty() && job.lons.empty()) continue;
      if (!first) {
        json.lats += L',';
        json.lons += L',';
      }
      first = false;
      json.lats += job.lats;
      json.lons += job.lons;
    }
    json.lats += L" ]";
    json.lons += L" ]";
    return json;
  };
  if (!lone && mSegmentCount == 0) {
    report.kind = Report_t::Kind_t::Position;
    const auto segment = tables.finished.find(0);
    if (segment != tables.finished.end() && !segment->second.empty()) {
      const BaiduGeoConvertJob_t& job = segment->second.begin()->second;
      report.latitude = BaiduLeadingNumber(job.lats);
      report.longitude = BaiduLeadingNumber(job.lons);
    }
    return;
  }
  if (lone || (mSegmentCount == 1 && !mWholeTrack)) {
    report.kind = Report_t::Kind_t::Segment;
    if (!tables.finished.empty()) report.segment = joined(tables.finished.begin()->second);
    return;
  }
  report.kind = Report_t::Kind_t::Track;
  for (const auto& [segment, batches] : tables.finished) report.track.push_back(joined(batches));
}

void BaiduGeoConverter_t::Deliver(Report_t& report) {
  if (!mListener) return;
  switch (report.kind) {
    case Report_t::Kind_t::Position:
      mListener->LatLonReady(report.latitude, report.longitude);
      break;
    case Report_t::Kind_t::Segment:
      mListener->TrackSegmentReady(report.segment);
      break;
    case Report_t::Kind_t::Track:
      mListener->TrackReady(report.track);
      break;
  }
}

void BaiduGeoConverter_t::Fail(std::wstring const& line) {
  win::Log(line);
  Reset();
}

void BaiduGeoConverter_t::Reset() {
  mSegmentCount = 0;
  mJobCounter = 0;
  mTrack = Tables_t();
  mLone = Tables_t();
  mLoneJobIds.clear();
  RetireAll();
  mBusy = false;
  mWholeTrack = false;
}

void BaiduGeoConverter_t::AuthenticationFailed() { Fail(L"BaiduGeoConverter_t AuthenticationFailed."); }
void BaiduGeoConverter_t::ConnectionFailed() { Fail(L"BaiduGeoConverter_t ConnectionFailed."); }
void BaiduGeoConverter_t::ConnectionTimedOut() { Fail(L"BaiduGeoConverter_t ConnectionTimedOut."); }
void BaiduGeoConverter_t::RequestCancelled() { Fail(L"BaiduGeoConverter_t RequestCancelled."); }

}  // namespace kav
