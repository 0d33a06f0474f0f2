#include "KAV_BaiduGeoConvertWorker.h"

#include <json/reader.h>
#include <json/value.h>

#include <charconv>
#include <sstream>

#include "BASE_System.h"
#include "BASE_Utf.h"
#include "GLO_Exception.h"
#include "NET_ServerSession.h"
#include "WIN_SystemInfo.h"
#include "ZIP_Gzip.h"

namespace kav_baidugeoconvertworker {

// Whether the value is an integral number in the JSON reader's sense, booleans included.
bool IsIntegralStatus(Json::Value const& value) {
  return value.type() == Json::intValue || value.type() == Json::uintValue || value.type() == Json::booleanValue;
}

std::wstring StatusText(Json::Value const& value) {
  if (value.type() == Json::booleanValue) return value.asBool() ? L"1" : L"0";
  if (value.type() == Json::uintValue) return std::to_wstring(value.asLargestUInt());
  return std::to_wstring(value.asLargestInt());
}

}  // namespace kav_baidugeoconvertworker

namespace kav {

BaiduGeoConverterClientIntf_t::~BaiduGeoConverterClientIntf_t() = default;

std::wstring BaiduDegreesText(double degrees) {
  char digits[40];
  const auto written = std::to_chars(digits, digits + sizeof digits, degrees, std::chars_format::general, 14);
  return std::wstring(digits, written.ptr);
}

double BaiduLeadingNumber(std::wstring const& text, bool* found) {
  std::string narrow;
  size_t i = 0;
  while (i < text.size() && (text[i] == L' ' || text[i] == L'\t' || text[i] == L'\n' || text[i] == L'\r')) ++i;
  if (i < text.size() && text[i] == L'+') ++i;
  for (; i < text.size() && text[i] > 0 && text[i] < 128; ++i) narrow += static_cast<char>(text[i]);
  double value = 0.0;
  const auto parsed = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
  const bool ok = parsed.ec == std::errc() && parsed.ptr != narrow.data();
  if (found) *found = ok;
  return ok ? value : 0.0;
}

BaiduGeoConvertWorker_t::BaiduGeoConvertWorker_t(BaiduGeoConvertJob_t const& job,
                                                 BaiduGeoConverterClientIntf_t& client,
                                                 unsigned connectionTimeoutMs, unsigned secondDurationMs)
    : mClient(client),
      mRequestUrl(job.requestUrl),
      mConnectionTimeoutMs(connectionTimeoutMs),
      mSecondDurationMs(secondDurationMs),
      mJob(job) {}

BaiduGeoConvertWorker_t::~BaiduGeoConvertWorker_t() { ReleaseRequests(); }

void BaiduGeoConvertWorker_t::ReleaseRequests() {
  mSession.reset();
  mRequest = nullptr;
  mPreviousRequest = nullptr;
}

void BaiduGeoConvertWorker_t::StartAsyncRequest() {
  mRunning = 1;
  mSession = std::make_unique<net::ServerSession_t>();
  const net::AsyncHttpFile_t::HeaderMap_t headers = {
      {L"appid", L"Mac " + base::system::AppMetaData().ProductName()},
      {L"protocol", L"proto"},
      {L"accept-encoding", L"gzip"},
  };
  if (mRequest.Get()) mPreviousRequest = mRequest;
  mRequest = new net::AsyncHttpFile_t(mSession->Connection(), *this, mConnectionTimeoutMs, mSecondDurationMs);
  mRequest->OpenURL(mRequestUrl, net::HttpCommand_t::Get);
  mRequest->RequestHeaders(headers);
  mReplyText.clear();
  mReceived.clear();
  mRequest->SendRequest();
}

void BaiduGeoConvertWorker_t::StartAsyncRequest(BaiduGeoConvertJob_t const& job) {
  mJob = job;
  mRequestUrl = job.requestUrl;
  StartAsyncRequest();
}

void BaiduGeoConvertWorker_t::CancelRequest() {
  mRunning = 0;
  glo::SmartPtr_t<net::AsyncHttpFile_t> request = mRequest;
  if (request.Get()) request->CancelRequest();
  mPreviousRequest = request;
  mRequest = nullptr;
  mReplyText.clear();
  mReceived.clear();
}

void BaiduGeoConvertWorker_t::ResponseAvailable(net::HttpStatus_t const&, glo::Optional_t<unsigned long long> const&) {}

void BaiduGeoConvertWorker_t::DataAvailable(unsigned char const* bytes, long count) {
  if (count <= 0 || !bytes) return;
  mReceived.insert(mReceived.end(), bytes, bytes + count);
}

std::string BaiduGeoConvertWorker_t::ReplyText(net::AsyncHttpFile_t::HeaderMap_t const& headers,
                                               std::vector<unsigned char> const& received) {
  const auto encoding = headers.find(L"CONTENT-ENCODING");
  if (encoding == headers.end() || encoding->second != L"gzip") {
    return std::string(received.begin(), received.end());
  }
  std::string text;
  try {
    zip::UncompressString(received, text);
  } catch (glo::Exception_t const&) {
    text.clear();
  }
  return text;
}

void BaiduGeoConvertWorker_t::DownloadComplete(bool ok) {
  if (ok) {
    const net::AsyncHttpFile_t::HeaderMap_t headers =
        mRequest.Get() ? mRequest->ResponseHeaders() : net::AsyncHttpFile_t::HeaderMap_t();
    mReplyText = ReplyText(headers, mReceived);
  }
  const bool success = ok && !mReplyText.empty() && ParsingJsonResponse(mReplyText, mJob);
  if (mRunning != 1) return;
  mRunning = 0;
  mClient.ResponseReceived(success, mReplyText, mJob);
}

void BaiduGeoConvertWorker_t::AuthenticationFailed() {
  mRunning = 0;
  mClient.AuthenticationFailed();
}

void BaiduGeoConvertWorker_t::ConnectionFailed() {
  mRunning = 0;
  mClient.ConnectionFailed();
}

void BaiduGeoConvertWorker_t::ConnectionTimedOut() {
  mRunning = 0;
  mClient.ConnectionTimedOut();
}

void BaiduGeoConvertWorker_t::RequestCancelled() {
  mRunning = 0;
  mClient.RequestCancelled();
}

bool BaiduGeoConvertWorker_t::ParsingJsonResponse(std::string const& reply, BaiduGeoConvertJob_t& job) {
  using kav_baidugeoconvertworker::IsIntegralStatus;
  Json::Value root;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  try {
    if (!reader->parse(reply.data(), reply.data() + reply.size(), &root, &errors)) return false;
  } catch (Json::Exception const&) {
    return false;  // nesting deeper than the reader allows
  }
  // A reply that is no object carries no status.
  if (!root.isObject()) return false;
  const Json::Value& object = root;
  const Json::Value& status = object["status"];
  if (!IsIntegralStatus(status)) return false;
  const bool zero = status.type() == Json::booleanValue ? !status.asBool()
                    : status.type() == Json::uintValue  ? status.asLargestUInt() == 0
                                                        : status.asLargestInt() == 0;
  if (!zero) {
    const Json::Value& message = object["message"];
    if (message.isString()) {
      win::Log(L"ParsingJsonResponse Convert failed for BatchId: " + std::to_wstring(job.batch) + L" ErrorCode=" +
               kav_baidugeoconvertworker::StatusText(status) + L" Message= " +
               std::wstring(base::string::FromUtf8(message.asString())));
    }
    return false;
  }
  const Json::Value& result = object["result"];
  const std::wstring batch = std::to_wstring(job.batch);
  if (!result.isArray()) {
    win::Log(L"ParsingJsonResponse Got invalid response for Batch: " + batch);
    return false;
  }
  std::wstring lats;
  std::wstring lons;
  for (Json::ArrayIndex i = 0; i < result.size(); ++i) {
    const Json::Value& element = result[i];
    if (!element.isObject()) {
      win::Log(L"ParsingJsonResponse Got invalid response for Batch: " + batch);
      return false;
    }
    if (i > 0) {
      lats += L',';
      lons += L',';
    }
    // Only a number written with a fraction or an exponent counts as a coordinate.
    const Json::Value& y = element["y"];
    if (y.type() != Json::realValue) {
      win::Log(L"ParsingJsonResponse Got invalid LAT data for Batch: " + batch);
      return false;
    }
    lats += BaiduDegreesText(y.asDouble());
    const Json::Value& x = element["x"];
    if (x.type() != Json::realValue) {
      win::Log(L"ParsingJsonResponse Got invalid LON data for Batch: " + batch);
      return false;
    }
    lons += BaiduDegreesText(x.asDouble());
  }
  job.lats = lats;
  job.lons = lons;
  return true;
}

}  // namespace kav
